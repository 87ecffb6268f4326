// One cell of the table view: where its display text goes (horizontally,
// with the run of a text over empty neighbours, and vertically by the
// layout mode), which columns the text covers, and the output of the cell
// by its type (background, borders, text, the inversion of marked cells),
// with the overwrite map that records which shown cell carries the text
// of which column. Also the text being typed into a cell.
#include <algorithm>
#include <cstring>
#include <string>

#include "dv_grid/tableview.h"

namespace dv_grid {

namespace {

// Justification bits of a cell.
enum : std::uint32_t {
  jbLeft = 1u << 1,
  jbCenter = 1u << 2,
  jbRight = 1u << 3,
  jbMiddle = 1u << 5,
  jbBottom = 1u << 7,
  // The mode bits are tested in a fixed order, so when several are set SetXWRect takes jbLines
  // before jbStacked, jbUp and jbDown. A cell with none of the four is one horizontal line of
  // text.
  jbLines = 1u << 9,
  jbStacked = 1u << 10,
  jbUp = 1u << 11,
  jbDown = 1u << 12,
};
constexpr char kAsterisks[] = "********";
constexpr std::int32_t kRunMargin = 4;
constexpr std::int32_t kTextInset = 2;

std::int32_t TextW(vgr::HFONT font, const std::string& s) {
  return s.empty() ? 0 : vgr::GetTextW2(font, std::uint32_t(s.size()), s.data());
}

// A border's width in pixels: three lines for a double one.
std::int32_t SideWidth(const gr_dta::TItem& item, std::uint32_t side) {
  // Bit 0 of the flags marks a double border: line, gap and line of equal width. A width of 2
  // gives 2 pixels single and 6 double; a negative width counts as 0.
  const gr_dta::TItemBorder& b = item.borders.side[side];
  const std::int32_t w = std::max<std::int32_t>(b.width, 0);
  return (b.flags & 1) ? 3 * w : w;
}

// The copy is cut to kTextHigh characters and ends with a zero, so the output methods can take its
// length with strlen.
void CopyEditText(char (&out)[kTextHigh + 1], const std::string& s) {
  const std::size_t n = std::min<std::size_t>(s.size(), kTextHigh);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// Shortens a text from its end until it fits the width.
void FitEnd(vgr::HFONT font, std::string& s, std::int32_t width) {
  while (!s.empty() && TextW(font, s) > width) s.pop_back();
}

bool IsTextType(std::uint32_t type) {
  return type == gr_dta::ctText || type == gr_dta::ctFormulaText || type == 13;
}

}  // namespace

// --- Horizontal layout --------------------------------------------------------------------------

void CTableView::SetXWInnerRect(std::int32_t col, vcore::TRect& rect) {
  // Needs the cell's item in PDTA->item, since the border widths come from there. A column of 80
  // with a grid line of 1 and no borders leaves 80 - 1 - 4 = 75 pixels; a double right border of
  // width 1 takes 3 more, leaving 72.
  const gr_dta::TItem& item = PDTA->item;
  const std::int32_t l = SideWidth(item, bsLeft), r = SideWidth(item, bsRight);
  rect.x = GetXPos(col) + kTextInset + l;
  rect.w = ColSize.GetSize(std::uint32_t(col)) - VGridWidth - 2 * kTextInset - l - r;
}

// Needs PDTA->item and PaintFont set for the cell. It fills the horizontal half of the rectangle,
// EditX and EditText; SetYDRect must follow for the vertical half, as it measures the text left
// here. Only the last branch, with no mode bit and fit off, can move first and last away from col.
void CTableView::SetXWRect(std::int32_t col, std::uint32_t capacity, const char* text, bool fit, bool asterisks,
                           vcore::TRect& rect, std::int32_t& first, std::int32_t& last) {
  first = last = col;
  EditX = 0;
  // A hidden column gets width 0 and an empty text; SetYDRect takes that width as its sign to set
  // the height to 0 too.
  if (ColSize.GetSize(std::uint32_t(col)) == 0) {
    rect.x = GetXPos(col);
    rect.w = 0;
    EditText[0] = '\0';
    return;
  }
  std::string s(text != nullptr ? text : "", 0, std::min<std::uint32_t>(capacity, kTextHigh));
  if (const std::size_t z = s.find('\0'); z != std::string::npos) s.resize(z);
  // One leading quote character is a prefix and not shown: '123 appears as 123. Only the first is
  // dropped, so a second one stays visible.
  if (!s.empty() && (s[0] == '\'' || s[0] == '"')) s.erase(0, 1);
  const std::uint32_t justify = PDTA->item.justify;
  vgr::HFONT font = PaintFont;
  const std::int32_t fontH = vgr::GetTextD(font);
  // The horizontal place of a text of width tw in the inner rectangle.
  auto place = [&](std::int32_t tw) {
    // The right bit wins over the centre bit. With an inner width of 75 and a text of 30, EditX is
    // 45 for right, 37 - 15 = 22 for centred and 0 for left.
    if (justify & jbRight) EditX = rect.w - tw;
    else if (justify & jbCenter) EditX = rect.w / 2 - tw / 2;
    else EditX = 0;
  };
  auto fitInner = [&] {
    if (TextW(font, s) <= rect.w) return;
    // The asterisks are put in before the trimming, so a cell too narrow for eight of them shows
    // as many as fit.
    if (asterisks) s = kAsterisks;
    FitEnd(font, s, rect.w);
  };
  // In line mode without fit the text is neither trimmed nor placed: PutBufferString hands the
  // width and the justification to OutParagraph.
  if (justify & jbLines) {
    SetXWInnerRect(col, rect);
    if (fit) {
      fitInner();
      place(TextW(font, s));
    }
  } else if (justify & jbStacked) {
    SetXWInnerRect(col, rect);
    const std::int32_t w = vgr::GetCharW(font, 'W');
    // For stacked text EditX is the middle of the letter column, half a W away from the edge. With
    // a W of 10 and an inner width of 75 it is 5, 37 or 70 for left, centred and right.
    EditX = (justify & jbRight) ? rect.w - w / 2 : (justify & jbCenter) ? rect.w / 2 : w / 2;
  } else if (justify & jbUp) {
    SetXWInnerRect(col, rect);
    // Text running up is placed by the left side of its line, text running down by the right side,
    // so the two differ by one font height. With a height of 12 and a width of 75, up gives 0, 31
    // or 63 and down gives 12, 43 or 75.
    EditX = (justify & jbRight) ? rect.w - fontH : (justify & jbCenter) ? rect.w / 2 - fontH / 2 : 0;
  } else if (justify & jbDown) {
    SetXWInnerRect(col, rect);
    EditX = (justify & jbRight) ? rect.w : (justify & jbCenter) ? rect.w / 2 + fontH / 2 : fontH;
  } else if (fit) {
    SetXWInnerRect(col, rect);
    fitInner();
    place(TextW(font, s));
  } else {
    // LayoutRun puts the start of the text itself into rect.x, so EditX stays 0 on this path.
    LayoutRun(col, s, rect, first, last);
    CopyEditText(EditText, s);
    return;
  }
  CopyEditText(EditText, s);
}

// A text cell's run over its empty neighbours (left, centred or right;
// without a horizontal bit the text is laid out left).
void CTableView::LayoutRun(std::int32_t col, std::string& s, vcore::TRect& rect, std::int32_t& first,
                           std::int32_t& last) {
  // This has to be a copy: looking at the neighbours loads their items into PDTA->item, and the
  // borders and justification of the text cell are still needed afterwards.
  const gr_dta::TItem own = PDTA->item;
  const std::uint32_t justify = own.justify;
  vgr::HFONT font = PaintFont;
  // A run stays on its own side of the locked title columns. With TitleCol 0, TitleCols 2 and Cols
  // 10, a title cell may run over columns 0 to 1 and a scrolled one over 2 to 9. pixelEnd is the
  // matching limit in pixels on the right.
  const bool titleCell = TitleCols != 0 && col < TitleCols;
  const std::int32_t lowCol = titleCell ? TitleCol : TitleCols;
  const std::int32_t highCol = titleCell ? TitleCols - 1 : Cols - 1;
  const std::int32_t pixelEnd = titleCell ? VGridWidth + TitleWidth : Rect.w;
  // Whether the run goes on into column c: a hidden column is run over, a
  // shown one with a value stops it.
  auto open = [&](std::int32_t c) {
    if (ColSize.GetSize(std::uint32_t(c)) == 0) return true;
    PDTA->ReadCol(c);
    // Types up to ctFormat count as free, so this test depends on the numeric order of the cell
    // types.
    const bool free = PDTA->item.type <= gr_dta::ctFormat;
    return free;
  };
  // Has to run after each search that may have called open, because SetYDRect and the code below
  // read PDTA->item as the item of the text cell.
  auto restore = [&] {
    PDTA->SeekCol(col);
    PDTA->item = own;
  };
  const std::int32_t x0 = GetXPos(col);
  const std::int32_t cellW = ColSize.GetSize(std::uint32_t(col));
  std::int32_t room = cellW - kRunMargin;
  std::int32_t tw = TextW(font, s);
  if (justify & jbRight) {
    // Right-aligned text keeps only 2 of the 4 margin pixels. For a cell at 100 with width 50 the
    // room is 48 and the text ends at 148. A text of 70 needs the left neighbour; if that is 60
    // wide, the room becomes 108 and the text starts at 78.
    room += kTextInset;
    const std::int32_t right = x0 + room;
    // The conditions are tested left to right, so a neighbour is read only while the room is still
    // short and the column is in range. A hidden column adds nothing and does not become the first
    // one.
    for (std::int32_t c = col - 1; tw >= room && c >= lowCol && open(c); --c) {
      room += ColSize.GetSize(std::uint32_t(c));
      if (ColSize.GetSize(std::uint32_t(c)) != 0) first = c;
    }
    restore();
    while (!s.empty() && TextW(font, s) > room) s.erase(0, 1);
    // The characters were dropped from the front, so the right edge stays in place and the end of
    // the text remains visible.
    tw = TextW(font, s);
    rect.x = right - tw;
    rect.w = tw;
  } else if ((justify & jbCenter) && !(justify & jbLeft)) {
    if (tw <= room) {
      rect.x = x0 + (room - tw) / 2 + kTextInset;
      rect.w = tw;
    } else {
      // The excess is split between the sides, and each side collects columns until it has covered
      // its half. With a room of 46 and a text of 106, half is 30, so one free neighbour of 60 on
      // each side is enough.
      const std::int32_t half = (tw - room) / 2;
      std::int32_t added = 0;
      for (std::int32_t c = col - 1; added < half && c >= lowCol && open(c); --c) {
        added += ColSize.GetSize(std::uint32_t(c));
        if (ColSize.GetSize(std::uint32_t(c)) != 0) first = c;
      }
      // The left gain is kept apart because the right side has to cover its own half; spare room
      // on the left does not shorten the search on the right.
      const std::int32_t addedLeft = added;
      added = 0;
      for (std::int32_t c = col + 1; added < half && c <= highCol && open(c); ++c) {
        if (GetXPos(c) >= pixelEnd) break;
        added += ColSize.GetSize(std::uint32_t(c));
        if (ColSize.GetSize(std::uint32_t(c)) != 0) last = c;
      }
      restore();
      room += addedLeft + added;
      const std::int32_t x = GetXPos(first) + kTextInset;
      // The text stays centred on its own cell; what falls outside the
      // run is cut.
      std::int32_t start = x0 + cellW / 2 - tw / 2;
      // Each character dropped in front moves the start by its own width, so the rest of the text
      // does not shift.
      while (!s.empty() && start < x) {
        start += vgr::GetCharW(font, std::uint8_t(s.front()));
        s.erase(0, 1);
      }
      // The last character's width is left out of the comparison, so a character that starts
      // within the limit is kept even if it reaches beyond it.
      while (!s.empty() && start + TextW(font, s) - vgr::GetCharW(font, std::uint8_t(s.back())) > x + room - kRunMargin)
        s.pop_back();
      rect.x = start;
      rect.w = TextW(font, s);
    }
  } else {
    const std::int32_t l = SideWidth(own, bsLeft);
    rect.x = x0 + kTextInset + l;
    room -= l;
    for (std::int32_t c = col + 1; tw >= room && c <= highCol && open(c); ++c) {
      if (GetXPos(c) >= pixelEnd) break;
      room += ColSize.GetSize(std::uint32_t(c));
      if (ColSize.GetSize(std::uint32_t(c)) != 0) last = c;
    }
    restore();
    // The last column of the run may be only partly in view, so the room is also limited by the
    // pixels up to the edge.
    room = std::min(room, pixelEnd - rect.x);
    if (tw > room) {
      // The longest beginning that fits, and one more character cut.
      std::size_t n = 0;
      while (n < s.size() && TextW(font, s.substr(0, n + 1)) <= room) ++n;
      // With a room of 46 and characters 8 wide, five fit in 40 pixels and six are kept, 48 wide.
      // PutBufferString sees that the text is wider than the rectangle and clips the sixth at 46.
      s.resize(std::min(s.size(), n + 1));
    }
    // The width here is the room of the run, not that of the text as in the other two cases; the
    // clipping in PutBufferString relies on it.
    rect.w = std::max(room, 0);
  }
  // A tall text of a scrolled cell is not drawn under the locked titles.
  if (!Printing() && TitleCols != 0 && col >= TitleCols &&
      vgr::GetTextD(font) > RowSize.GetSize(std::uint32_t(PDTA->GetActualRow())) - HGridWidth &&
      rect.x < TitleWidth) {
    // The branch for tall text in PutBufferString clips to this rectangle and not at the title
    // edge, so the characters under the titles have to go here. The start moves with them and the
    // rest stays in place.
    while (!s.empty() && rect.x < TitleWidth) {
      const std::int32_t w = vgr::GetCharW(font, std::uint8_t(s.front()));
      rect.x += w;
      rect.w -= w;
      s.erase(0, 1);
    }
    first = LogPos.x;
  }
}

// --- Vertical layout ----------------------------------------------------------------------------

void CTableView::SetYDRect(std::int32_t row, bool asterisks, vcore::TRect& rect) {
  // Runs after SetXWRect, whose width, EditText and item it uses.
  EditY = 0;
  if (rect.w == 0) {
    rect.y = GetYPos(row);
    rect.h = 0;
    return;
  }
  const gr_dta::TItem& item = PDTA->item;
  // One pixel is kept free above and below, inside the borders. A row of 20 with a single top
  // border of 1 and a double bottom one of 1 starts 2 pixels down and has 20 - 2 - 1 - 3 = 14
  // left.
  rect.y = GetYPos(row) + 1 + SideWidth(item, bsTop);
  rect.h = RowSize.GetSize(std::uint32_t(row)) - 2 - SideWidth(item, bsTop) - SideWidth(item, bsBottom);
  const std::uint32_t j = item.justify;
  vgr::HFONT font = PaintFont;
  const std::int32_t H = vgr::GetTextD(font);
  std::string s = EditText;
  const std::int32_t n = std::int32_t(s.size());
  const std::int32_t T = TextW(font, s);
  const bool bottom = (j & jbBottom) != 0, middle = !bottom && (j & jbMiddle) != 0;
  if (j & jbLines) {
    EditY = 0;
  } else if (j & jbStacked) {
    // Each of the n characters takes one font height. Five of 12 in a height of 100 start at 40
    // for bottom, 20 for middle and 0 for top.
    EditY = bottom ? rect.h - n * H : middle ? rect.h / 2 - n * H / 2 : 0;
    if (asterisks && n * H > rect.h) {
      s = kAsterisks;
      while (!s.empty() && std::int32_t(s.size()) * H > rect.h) s.pop_back();
    }
  } else if (j & (jbUp | jbDown)) {
    // Text running up starts at its lower end, text running down at its upper end. For a text of
    // 40 in a height of 100, up gives 100, 70 or 40 and down gives 60, 30 or 0 for bottom, middle
    // and top.
    if (j & jbUp) EditY = bottom ? rect.h : middle ? rect.h / 2 + T / 2 : T;
    else EditY = bottom ? rect.h - T : middle ? rect.h / 2 - T / 2 : 0;
    if (asterisks && T > rect.h) {
      s = kAsterisks;
      FitEnd(font, s, rect.h);
    }
  } else {
    EditY = bottom ? rect.h - H : middle ? rect.h / 2 - H / 2 : 0;
  }
  CopyEditText(EditText, s);
}

// --- Column spans without painting --------------------------------------------------------------

bool CTableView::CalcTextCols(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t& first,
                              std::int32_t& last) {
  // Lays the cell out only to learn its columns, so the data position, item, font, text and EditX
  // are saved first and put back at the end. The result tells whether the cell exists, not whether
  // its text runs over others.
  first = last = col;
  sw_dta::TBakElem saved;
  PDTA->Push2(saved);
  const gr_dta::TItem savedItem = PDTA->item;
  vgr::HFONT savedFont = PaintFont;
  char savedText[kTextHigh + 1];
  std::memcpy(savedText, EditText, sizeof savedText);
  const std::int32_t savedX = EditX;
  const bool exists = PDTA->ReadLayerElem(layer, row, col);
  if (exists && IsTextType(PDTA->item.type)) {
    const bool otherLayer = layer != 0 && layer != ActualLayer;
    sw_dlg::TElemRec keep;
    // Positions and runs are computed from ColSize, so the column sizes of another layer are
    // swapped in for the layout. This happens only if the current ones could be packed, as they
    // have to be unpacked again below.
    if (otherLayer && ColSize.Pack(keep, false)) ColSize.Unpack(LayerParams.Layer(layer).cols);
    bool error = false;
    // A formula with an error is not laid out as text, so it covers just its own column.
    if (PDTA->item.type != gr_dta::ctText) {
      char msg[kTextHigh + 1] = {};
      error = ItemFormulaError(kTextHigh, msg);
    }
    if (!error) {
      PaintFont = PDTA->fontList ? PDTA->fontList->GetPackFont(PDTA->item.font, PDTA->item.justify) : vgr::DefaultFont();
      SetXWRect(col, kTextHigh, gr_dta::ItemText(PDTA->item), false, false, EditRect, first, last);
    }
    if (otherLayer && !keep.sizes.empty()) ColSize.Unpack(keep);
  }
  PDTA->Pop2(saved);
  PDTA->item = savedItem;
  PaintFont = savedFont;
  std::memcpy(EditText, savedText, sizeof savedText);
  EditX = savedX;
  return exists;
}

bool CTableView::CalcElemCols(std::int32_t layer, std::int32_t row, std::int32_t col, std::int32_t& first,
                              std::int32_t& last) {
  // False means that the cell covers no column but its own; first and last are then both col, also
  // for an item that is not visible.
  first = last = col;
  if (!IsVisibleItem(layer, row, col)) return false;
  CalcTextCols(layer, row, col, first, last);
  return first != col || last != col;
}

// --- Output -------------------------------------------------------------------------------------

void CTableView::PutBuffer() {
  switch (PDTA->item.type) {
    case gr_dta::ctEmpty:
    case gr_dta::ctFormat: PutBufferFormat(); break;
    case gr_dta::ctNumber:
    case gr_dta::ctLogical:
    case gr_dta::ctFormulaNumber:
    case gr_dta::ctFormulaLogical:
    case gr_dta::ctArrayNumber:
    case 12:
    case gr_dta::ctArrayError: PutBufferValue(); break;
    case gr_dta::ctText:
    case gr_dta::ctFormulaText:
    case 13: PutBufferString(); break;
    default: return;
  }
  // The inversion comes after the output, as it works on the finished pixels of the columns the
  // output covered. Types without a case have returned already.
  if (Printing() || SelectAreas.IsEmpty()) return;
  const std::int32_t row = PDTA->GetActualRow();
  const std::uint32_t mode = vgr::GetGCWriteMode();
  for (std::int32_t c = PaintCol; c <= PaintLastCol; ++c) {
    if (!SelectAreas.InArea(row, c)) continue;
    SetWriteMode(vgr::wmXor);
    vgr::SetGCSolidPaper(true);
    // XOR with white flips each colour bit, so black turns white, and a second pass would flip it
    // back. Each marked cell may therefore be inverted only once after it is painted.
    vgr::SetGCPaperColor(0xFFFFFF);
    vgr::Rectangle(GetXPos(c) - VGridWidth, GetYPos(row) - HGridWidth, ColSize.GetSize(std::uint32_t(c)),
                   RowSize.GetSize(std::uint32_t(row)));
  }
  SetWriteMode(mode);
}

std::int32_t CTableView::CellWidth(std::int32_t col) {
  std::int32_t w = ColSize.GetSize(std::uint32_t(col)) - VGridWidth;
  // Without a grid line a page-break line still needs a pixel at the end of the cell. A column of
  // 80 gives 79 both with a grid of 1 and with no grid but a shown break.
  if (VGridWidth == 0 && BreakShown(ColSize, col)) --w;
  return w;
}

std::int32_t CTableView::CellHeight(std::int32_t row) {
  std::int32_t h = RowSize.GetSize(std::uint32_t(row)) - HGridWidth;
  if (HGridWidth == 0 && BreakShown(RowSize, row)) --h;
  return h;
}

void CTableView::MarkOverwrite() {
  const std::int32_t row = PDTA->GetActualRow();
  const std::int32_t own = PDTA->GetActualCol();
  const bool scrolledText = own >= TitleCols;
  const bool shownRow = row >= LogPos.y && row <= LogPos.y + LogSize.y;
  const std::int32_t y = GetYPos(row), h = CellHeight(row);
  for (std::int32_t c = PaintCol; c <= PaintLastCol; ++c) {
    if (ColSize.GetSize(std::uint32_t(c)) == 0) continue;
    PDTA->ReadCol(c);
    const std::int32_t x = GetXPos(c);
    // Cells of a scrolled text that lie under the locked titles are not cleared, as that would
    // wipe the titles.
    if (!(scrolledText && TitleCols != 0 && x < VGridWidth + TitleWidth)) {
      // Every covered cell but the last loses its grid line too.
      const std::int32_t w = c < PaintLastCol ? ColSize.GetSize(std::uint32_t(c)) : CellWidth(c);
      ClearBuffer(x, y, w, h);
    }
    if (shownRow && c >= LogPos.x && c <= LogPos.x + LogSize.x)
      Overwrite.SetValue(row - LogPos.y, c - LogPos.x, std::uint16_t(own));
  }
  // The text cell has to be the current one again, because PutTextBorders and PutBufferString go
  // on with its column and item.
  PDTA->ReadCol(own);
}

void CTableView::PutTextBorders() {
  const std::int32_t row = PDTA->GetActualRow();
  const std::int32_t own = PDTA->GetActualCol();
  const bool scrolledText = own >= TitleCols;
  const std::int32_t y = GetYPos(row), h = CellHeight(row);
  SetWriteMode(vgr::wmPaint);
  if (PaintCol == PaintLastCol) {
    PutBorder(GetXPos(own), y, CellWidth(own), h);
    return;
  }
  // Each covered cell gives its own top and bottom border, but the vertical ones are drawn only at
  // the two ends, so no line cuts through the text. The corner joins are likewise limited to the
  // ends.
  for (std::int32_t c = PaintCol; c <= PaintLastCol; ++c) {
    const std::int32_t x = GetXPos(c);
    if (scrolledText && TitleCols != 0 && x < VGridWidth + TitleWidth) continue;
    PDTA->ReadCol(c);
    const std::int32_t w = CellWidth(c);
    PutTopBorder(x, y, w, h, c == PaintCol, c == PaintLastCol);
    PutBottomBorder(x, y, w, h, c == PaintCol, c == PaintLastCol);
    if (c == PaintCol) PutLeftBorder(x, y, w, h);
    if (c == PaintLastCol) PutRightBorder(x, y, w, h);
  }
  PDTA->ReadCol(own);
}

void CTableView::PutBufferString() {
  // Background first, then borders, then text: clearing later would wipe what is already drawn.
  ClearAroundItem();
  MarkOverwrite();
  PutTextBorders();
  const gr_dta::TItem& item = PDTA->item;
  SetTextColor(item.textColor);
  SetWriteMode(vgr::wmPaint);
  SetPaintFont(PaintFont);
  // The output calls below take the length less one, which would wrap round to a huge count for an
  // empty text. Background and borders are already done by then.
  if (EditText[0] == '\0') return;
  const std::uint32_t j = item.justify;
  const std::uint32_t n = std::uint32_t(std::strlen(EditText));
  const vcore::TRect r = EditRect;
  vgr::SetGCTextJustify(0);
  if (j & jbLines) {
    const std::uint32_t h = j & (jbLeft | jbCenter | jbRight);
    vgr::SetGCTextJustify(h != 0 ? h : std::uint32_t(jbLeft));
    vgr::OutParagraph(r.x, r.y + EditY, r.w, r.h - EditY, n - 1, EditText);
  } else if (j & (jbUp | jbDown)) {
    vgr::OutTextXYClip(r.x + EditX, r.y + EditY, r.x, r.y, r.w, r.h, n - 1, EditText);
  } else if (j & jbStacked) {
    gr_dta::OutVTextXYWDEx(r.x + EditX, r.y + EditY, r.x, r.y, r.w, r.h, PaintFont, n - 1, EditText);
  } else if (vgr::GetTextD(PaintFont) > r.h) {
    vcore::TRect c = r;
    std::string s = EditText;
    // On a printed page a tall text is cut to whole characters at the right edge.
    if (Printing() && c.x + c.w > Rect.w) {
      c.w = Rect.w - c.x;
      FitEnd(PaintFont, s, c.w);
    }
    if (!s.empty()) vgr::OutTextXYClip(c.x, c.y + EditY, c.x, c.y, c.w, c.h, std::uint32_t(s.size()) - 1, s.c_str());
  } else if (PDTA->GetActualCol() >= TitleCols && TitleCols != 0 && r.x < VGridWidth + TitleWidth) {
    // The text is drawn from its real start, but the clip begins at the title edge. With the edge
    // at 101, a start at 80 and a width of 60, the clip covers the 39 pixels from 101 to 140.
    const std::int32_t edge = VGridWidth + TitleWidth;
    const std::int32_t end = r.x + std::max(r.w, TextW(PaintFont, EditText));
    if (end > edge) vgr::OutTextXYClip(r.x, r.y + EditY, edge, r.y, end - edge, r.h, n - 1, EditText);
  } else if (TextW(PaintFont, EditText) > r.w) {
    // The cut last character of a run ends at the run's room.
    vgr::OutTextXYClip(r.x, r.y + EditY, r.x, r.y, r.w, r.h, n - 1, EditText);
  } else {
    vgr::OutTextXY(r.x, r.y + EditY, n - 1, EditText);
  }
}

void CTableView::PutBufferValue() {
  const std::int32_t row = PDTA->GetActualRow(), col = PDTA->GetActualCol();
  if (!IsVisibleItem(0, row, col)) return;
  ClearAroundItem();
  if (row >= LogPos.y && row <= LogPos.y + LogSize.y && col >= LogPos.x && col <= LogPos.x + LogSize.x)
    Overwrite.SetValue(row - LogPos.y, col - LogPos.x, std::uint16_t(col));
  const std::int32_t x = GetXPos(col), y = GetYPos(row), w = CellWidth(col), h = CellHeight(row);
  ClearBuffer(x, y, w, h);
  SetWriteMode(vgr::wmPaint);
  PutBorder(x, y, w, h);
  const gr_dta::TItem& item = PDTA->item;
  SetWriteMode(vgr::wmPaint);
  SetTextColor(item.textColor);
  SetPaintFont(PaintFont);
  const std::uint32_t n = std::uint32_t(std::strlen(EditText));
  if (n == 0) return;
  vgr::SetGCTextJustify(0);
  const vcore::TRect& r = EditRect;
  // Turned, stacked or too tall texts are clipped to the rectangle. Others are drawn without a
  // clip and depend on the layout having trimmed them to the width.
  const bool clipped = (item.justify & (jbUp | jbDown | jbStacked)) != 0 || vgr::GetTextD(PaintFont) > r.h;
  if (item.justify & jbStacked)
    gr_dta::OutVTextXYWDEx(r.x + EditX, r.y + EditY, r.x, r.y, r.w, r.h, PaintFont, n - 1, EditText);
  else if (clipped)
    vgr::OutTextXYClip(r.x + EditX, r.y + EditY, r.x, r.y, r.w, r.h, n - 1, EditText);
  else
    vgr::OutTextXY(r.x + EditX, r.y + EditY, n - 1, EditText);
}

void CTableView::PutBufferFormat() {
  const std::int32_t row = PDTA->GetActualRow(), col = PDTA->GetActualCol();
  if (!IsVisibleItem(0, row, col)) return;
  PaintLastCol = col;
  const std::int32_t x = GetXPos(col), y = GetYPos(row), w = CellWidth(col), h = CellHeight(row);
  ClearBuffer(x, y, w, h);
  SetWriteMode(vgr::wmPaint);
  PutBorder(x, y, w, h);
  if (row < LogPos.y || row > LogPos.y + LogSize.y || col < LogPos.x || col > LogPos.x + LogSize.x) return;
  // Clearing this cell may have wiped part of a text that runs over it. If the text of column 3
  // covers 3 to 5 and the empty cell 5 is painted, the map gives 3 here and that text is painted
  // again.
  const std::uint32_t owner = Overwrite.GetValue(row - LogPos.y, col - LogPos.x);
  if (owner == sw_dlg::COverwrite::kFree || std::int32_t(owner) == col) return;
  const gr_dta::TItem own = PDTA->item;
  vgr::HFONT ownFont = PaintFont;
  const std::int32_t ownLast = PaintLastCol;
  if (PDTA->ReadCol(std::int32_t(owner)) &&
      (PDTA->item.type == gr_dta::ctText || PDTA->item.type == gr_dta::ctFormulaText)) {
    const std::uint32_t keep = Options;
    Options &= ~opAreaCommand;
    BPaint(row, std::int32_t(owner));
    PutBufferString();
    Options = keep;
    // The selection loop in PutBuffer runs up to PaintLastCol, so it must still reach this cell
    // after the other text was painted.
    PaintLastCol = std::max(PaintLastCol, ownLast);
  }
  PDTA->ReadCol(col);
  // Puts this cell's item back after the owner's was loaded, as the caller goes on with it.
  PDTA->item = own;
  PaintFont = ownFont;
  SetPaintFont(PaintFont);
}

void CTableView::PutEditBuffer(std::uint32_t length, const char* text) {
  if (EditRect.w <= 0 || EditRect.h <= 0 || text == nullptr) return;
  if (!InitGC()) return;
  const gr_dta::TItem& item = PDTA->item;
  PaintFont = PDTA->fontList ? PDTA->fontList->GetPackFont(item.font, item.justify) : vgr::DefaultFont();
  SetPaintFont(PaintFont);
  const std::string s(text, std::min<std::size_t>(length, std::strlen(text)));
  // The typed text is aligned to the right. In a field of 75 a text of 30 starts at 45 and one of
  // 90 at -15, so the start is clipped and the end being typed stays in view.
  EditX = EditRect.w - TextW(PaintFont, s);
  SetTextColor(item.textColor);
  ClearBuffer(EditRect.x, EditRect.y, EditRect.w, EditRect.h);
  SetWriteMode(vgr::wmPaint);
  vgr::SetGCTextJustify(0);
  if (!s.empty())
    vgr::OutTextXYClip(EditRect.x + EditX, EditRect.y, EditRect.x, EditRect.y, EditRect.w, EditRect.h,
                       std::uint32_t(s.size()) - 1, s.c_str());
  DoneGC();
}

}  // namespace dv_grid
