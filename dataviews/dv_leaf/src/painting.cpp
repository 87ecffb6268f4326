// The sheet's painting on the screen and on paper: the rows of the shown
// table read in one batch where the clip needs them, title rows, data rows
// with their icons and shortened texts, the grid lines of the flat effect
// and the frames of the raised and sunken ones, the dotted grid below the
// rows, the repeated column titles of a printed page, the inversion of the
// selection and the steps from printed page to printed page.
//
// Everything is drawn through vgr into the device the caller opened
// (PaintView by the framework, the selection painters inside InitGC). The
// sheet's own context is never changed while painting: a copy with the
// effect's shadows is drawn with, and the sheet's context is set again
// after every call that may have set another.
#include <algorithm>
#include <cstring>
#include <string>

#include "dv_leaf/sheet.h"
#include "views/vview.h"

namespace dv_leaf {

namespace {

// Cell texts: the margin left and right of the text, and above and below it.
constexpr std::int32_t kTextMarginX = 4;
constexpr std::int32_t kTextMarginY = 1;
// An icon is drawn when it is narrower than the cell less this.
constexpr std::int32_t kIconRoom = 2;
// A title row is plain on displays of at most this many colours.
constexpr std::uint32_t kGradientColors = 256;
// Highest index of a title row's text.
constexpr DWORD kTitleRowHigh = 511;
// The paper beyond the table on a printed page.
constexpr vgr::TColor kPrintPaper = 0xFFFFFF;
// The paper of the inversion (exclusive-or with white inverts).
constexpr vgr::TColor kInvertPaper = 0xFFFFFF;
constexpr char kEllipsis[] = "...";

// The text without leading and trailing blanks and tabs.
std::string Trimmed(const char* text) {
  std::string s(text);
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

// Shortens a text until it fits: the last character goes and "..." is
// appended to the rest, again and again, until the measure fits or no
// character is left; the last "text..." is the answer.
template <class Fits>
std::string Shortened(std::string text, Fits fits) {
  std::string out;
  do {
    if (!text.empty()) text.pop_back();
    out = text + kEllipsis;
  } while (!text.empty() && !fits(out));
  return out;
}

// The stock dotted pattern moved so that its first row and column fall on
// (x, y): the pattern has dots only on every other row and column, so a
// one-pixel bar on a row or column without them would show nothing.
vgr::TPattern DotsFrom(std::int32_t x, std::int32_t y) {
  const vgr::TPattern& dotted = vgr::GetStockPattern(vgr::spDotted);
  const unsigned shift = static_cast<unsigned>(x) & 7u;
  vgr::TPattern moved;
  for (unsigned i = 0; i < 8; ++i) {
    const unsigned bits = dotted.Rows[i];
    moved.Rows[(static_cast<unsigned>(y) + i) & 7u] = static_cast<std::uint8_t>((bits >> shift) | (bits << (8 - shift)));
  }
  return moved;
}

// A one-pixel bar of the stock dotted pattern in a colour over the paper,
// its dots starting at the bar's first pixel.
void DottedBar(const vgr::TGContext& look, vgr::TColor dots, std::int32_t x, std::int32_t y, std::int32_t w,
               std::int32_t h) {
  vgr::TGContext bar = look;
  bar.PaperMode = vgr::pmPattern;
  bar.Pattern = DotsFrom(x, y);
  bar.PaperFColor = dots;
  bar.WriteMode = vgr::wmPaint;
  vgr::SetGContext(&bar);
  vgr::Rectangle(x, y, w, h);
  vgr::SetGContext(const_cast<vgr::TGContext*>(&look));
}

// A solid fill in a colour, the context's paper restored.
void Fill(vgr::TGContext& look, vgr::TColor colour, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  const vgr::TColor paper = look.PaperColor;
  const std::uint32_t mode = look.PaperMode;
  look.PaperColor = colour;
  look.PaperMode = vgr::pmSolid;
  vgr::Rectangle(x, y, w, h);
  look.PaperColor = paper;
  look.PaperMode = mode;
}

}  // namespace

// What one paint needs of the view: the look it draws with, the clip, the
// origin of the columns and whether it paints a printed page.
struct CSheetDataView::TPaint {
  vgr::TGContext look;
  std::int32_t x0 = 0;
  std::int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool printing = false;  // the printing state is on
  bool paper = false;     // a printed page of a document that is not embedded
};

void CSheetDataView::PaintView() {
  TPaint p;
  p.look = *gc;
  // Step 1: the sunken effect paints with the shadows swapped.
  if (cellEffect == ceSunken) std::swap(p.look.TShadow, p.look.BShadow);
  vgr::SetGContext(&p.look);
  // Step 2: the paper over the whole view.
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (currentTable == nullptr || currentTable->columns.IsEmpty()) {
    vgr::SetGContext(gc);
    return;
  }
  p.printing = (State & view::sfPrinting) != 0;
  p.paper = p.printing && !embedded;
  p.minX = vgr::GetMinX();
  p.minY = vgr::GetMinY();
  p.maxX = vgr::GetMaxX();
  p.maxY = vgr::GetMaxY();
  p.x0 = -kLogUnit * LogPos.x;
  const bool flat = cellEffect == ceFlat;
  const std::int32_t totalWidth = currentTable->totalWidth;
  const std::int64_t rows = RowCount();

  // Step 4: the rows of the page, and on the screen only from the clip's top.
  std::int32_t y = 0;
  std::int64_t first = std::int64_t(LogPos.y) + 1;
  std::int64_t last = std::int64_t(LogPos.y) + LogSize.y + 1;
  if (!p.paper) {
    last = std::min(last, rows);
    const std::int32_t above = p.minY - rowHeight;
    if (above > 0 && rowHeight > 0) {
      const std::int32_t skip = (above + rowHeight - 1) / rowHeight;
      first += skip;
      y += skip * rowHeight;
    }
  } else {
    last = last > rows ? rows : last - 1;
  }
  const std::int32_t top = y;
  if (p.paper) {
    PaintHeaderRow(p, y);
    y += rowHeight;
  }

  // Step 5: the rows, read in one batch.
  std::int32_t bottom = y;
  if (DS_PrepareForRead(currentHandle)) {
    p.look.InkStyle = vgr::isSolid;
    const bool titles = (currentTable->flags & tfTitleRows) != 0;
    for (std::int64_t r = first; r <= last && y <= p.maxY && rowHeight > 0; ++r, y += rowHeight) {
      DS_ReadRowData(currentHandle, DWORD(r));
      if (titles && DS_IsTitleRow(currentHandle, DWORD(r))) PaintTitleRow(p, DWORD(r), y);
      else PaintDataRow(p, DWORD(r), y);
    }
    bottom = y;
    DS_FinishRead(currentHandle);
  } else {
    bottom = top;
  }
  vgr::SetGContext(&p.look);

  // Step 6: the grid lines of the flat effect.
  if (flat) {
    if ((drawFlags & dfRowLines) != 0) {
      if (p.printing) vgr::Line(p.x0, 0, totalWidth - 1, 0);
      vgr::Line(p.x0, bottom - 1, totalWidth - 1, bottom - 1);
    }
    if ((drawFlags & dfColumnLines) != 0) {
      if ((currentTable->flags & tfTitleRows) != 0) {
        if (p.printing) vgr::Line(0, top, 0, bottom);
        const auto* lastColumn = static_cast<const CColumnListElem*>(currentTable->columns.last);
        const std::int32_t edge = p.x0 + lastColumn->x + lastColumn->width - 1;
        vgr::Line(edge, top, edge, bottom);
      } else {
        if (p.printing && LogPos.x == 0) vgr::Line(0, top, 0, bottom - 2);
        for (CColumnListElem* c : Elems<CColumnListElem>(currentTable->columns)) {
          if (c->Hidden()) continue;
          const std::int32_t edge = p.x0 + c->x + c->width - 1;
          vgr::Line(edge, top, edge, bottom - 2);
        }
      }
    }
  }

  // Step 7: on paper, white below and right of the table, and no selection.
  if (p.printing) {
    Fill(p.look, kPrintPaper, 0, bottom - 1, Rect.w, p.maxY - bottom + 1);
    Fill(p.look, kPrintPaper, totalWidth - 1, 0, Rect.w - totalWidth + 1, y);
    vgr::SetGContext(gc);
    return;
  }

  // Step 8: the dotted grid below the rows.
  if (flat && (options & soNoGrid) == 0 && rowHeight > 0) {
    if ((drawFlags & dfRowLines) != 0)
      for (std::int32_t ly = bottom + rowHeight - 1; ly <= p.maxY; ly += rowHeight)
        DottedBar(p.look, p.look.InkColor, 0, ly, Rect.w, 1);
    if ((drawFlags & dfColumnLines) != 0)
      for (CColumnListElem* c : Elems<CColumnListElem>(currentTable->columns)) {
        if (c->Hidden()) continue;
        DottedBar(p.look, p.look.InkColor, p.x0 + c->x + c->width - 1, bottom, 1, p.maxY - bottom + 1);
      }
  }

  // Step 9: the selection.
  vgr::SetGContext(gc);
  PaintSelection();
}

void CSheetDataView::PaintHeaderRow(TPaint& p, std::int32_t y) {
  vgr::SetGContext(&p.look);
  const std::uint32_t justify = p.look.TextJustify;
  p.look.TextJustify = vgr::tjLeft | vgr::tjBaseline;
  std::int32_t right = p.x0;
  for (CColumnListElem* c : Elems<CColumnListElem>(currentTable->columns)) {
    if (c->Hidden()) continue;
    right += c->width;
    const std::int32_t cx = p.x0 + c->x;
    if ((currentTable->flags & tfColumnTitles) != 0) {
      vgr::OutTextXYWD(cx + kTextMarginX, y + kTextMarginY, c->width - 2 * kTextMarginX, rowHeight - 2 * kTextMarginY,
                       kNameHigh, c->title);
      // A title wider than its column: the overflow is cut before the next title.
      if (vgr::GetTextW(p.look.Font, kNameHigh, c->title) > c->width - 2 * kTextMarginX)
        vgr::Rectangle(right - 1, y, Rect.w - right + 1, rowHeight);
    }
    if (cellEffect != ceFlat) vgr::ShadedFrame(cx, y, c->width, rowHeight, 1);
  }
  if (cellEffect == ceFlat && (drawFlags & dfRowLines) != 0)
    vgr::Line(p.x0, y + cellHeight, currentTable->totalWidth - 1, y + cellHeight);
  p.look.TextJustify = justify;
}

void CSheetDataView::PaintTitleRow(TPaint& p, DWORD row, std::int32_t y) {
  char text[kTitleRowHigh + 1] = {};
  vgr::TIcon icon = nullptr;
  vgr::HFONT font = nullptr;
  DWORD textColour = kDefaultColour, paper = gc->PaperColor, secondPaper = gc->PaperColor;
  if (!DS_ReadTitleRow(currentHandle, row, icon, kTitleRowHigh, text, font, textColour, paper, secondPaper)) return;
  text[kTitleRowHigh] = '\0';
  vgr::TGContext look = p.look;
  look.Font = font != nullptr ? font : p.look.Font;
  look.TextColor = textColour != kDefaultColour ? textColour : p.look.TextColor;
  vgr::SetGContext(&look);
  const std::int32_t totalWidth = currentTable->totalWidth;
  if (paper == secondPaper || vgr::GetColors() <= kGradientColors)
    Fill(look, paper, p.x0, y, totalWidth - p.x0, rowHeight);
  else
    vgr::GradientRectangle(p.x0, y, totalWidth - p.x0, rowHeight, paper, secondPaper, false);
  vgr::OutTextXYWD(p.x0 + kTextMarginX, y + kTextMarginY, totalWidth - p.x0 - 2 * kTextMarginX,
                   rowHeight - 2 * kTextMarginY, kTitleRowHigh, text);
  vgr::SetGContext(&p.look);
  if (cellEffect == ceFlat && (drawFlags & dfRowLines) != 0) {
    const std::int32_t ly = y + rowHeight - 1;
    vgr::Line(p.x0, ly, totalWidth - 1, ly);
    if (!p.printing && totalWidth - 1 < p.maxX && (options & soNoGrid) == 0)
      DottedBar(p.look, p.look.BShadow, totalWidth - 1, ly, Rect.w - p.x0 + 1, 1);
  }
}

void CSheetDataView::PaintDataRow(TPaint& p, DWORD row, std::int32_t y) {
  char text[kCellTextHigh + 1];
  const bool flat = cellEffect == ceFlat;
  DWORD position = 0;
  for (CColumnListElem* c : Elems<CColumnListElem>(currentTable->columns)) {
    ++position;
    if (c->Hidden()) continue;
    const std::int32_t cellX = p.x0 + c->x, textX = cellX + kTextMarginX, right = cellX + c->width;
    const bool inClip = (textX >= p.minX && textX <= p.maxX) || (cellX < p.minX && right > p.minX);
    if (!p.printing && !inClip) continue;

    if ((c->contentFlags & cfOwnPaint) != 0) {
      const bool focused = row == selRow && position == selColumn;
      DS_PaintDataCell(currentHandle, row, c->handle, {cellX, y, c->width, rowHeight}, focused);
      vgr::SetGContext(&p.look);
    }

    vgr::TIcon icon = nullptr;
    std::int32_t iw = 0, ih = 0, ix = textX, iy = y;
    if ((c->contentFlags & cfIcon) != 0 && DS_ReadDataPIcon(currentHandle, row, c->handle, icon) && icon != nullptr) {
      vgr::GetIconSize(icon, iw, ih);
      if ((c->iconJustify & vgr::tjRight) != 0) ix = right - iw - kIconGap;
      else if ((c->iconJustify & vgr::tjCenter) != 0) ix = cellX + (c->width - iw) / 2;
      iy = (rowHeight - ih) / 2 + y;
    } else {
      icon = nullptr;
    }

    if ((c->contentFlags & cfIconOnly) == 0) {
      text[0] = '\0';
      DWORD colour = kDefaultColour;
      DS_ReadDataString(currentHandle, row, c->handle, kCellTextHigh, text, colour);
      text[kCellTextHigh] = '\0';
      std::string s = Trimmed(text);
      vgr::TGContext look = p.look;
      look.TextJustify = c->textJustify;
      look.Font = c->font != nullptr ? c->font : p.look.Font;
      look.TextColor = colour != kDefaultColour ? colour : c->colour != kDefaultColour ? c->colour : p.look.TextColor;
      vcore::TRect box{textX, y + kTextMarginY, c->width - 2 * kTextMarginX, rowHeight - 2 * kTextMarginY};
      if (icon != nullptr) {
        if ((c->iconJustify & vgr::tjLeft) != 0) {
          box.x += iw + kIconGap;
          box.w -= iw + kIconGap;
        } else if ((c->iconJustify & vgr::tjRight) != 0) {
          box.w -= iw + kIconGap;
        }
      }
      vgr::SetGContext(&look);
      if ((drawFlags & dfWordWrap) != 0) {
        const auto fits = [&](const std::string& t) {
          return vgr::GetParagraphD(look.Font, box.w, std::uint32_t(t.size()), t.c_str()) <= box.h;
        };
        if (!fits(s)) s = Shortened(s, fits);
        vgr::OutParagraph(box.x, box.y, box.w, box.h, std::uint32_t(s.size()), s.c_str());
      } else {
        const auto fits = [&](const std::string& t) {
          return vgr::GetTextW2(look.Font, std::uint32_t(t.size()), t.c_str()) < box.w;
        };
        if (vgr::GetTextW2(look.Font, std::uint32_t(s.size()), s.c_str()) > box.w) s = Shortened(s, fits);
        vgr::OutTextXYWD(box.x, box.y, box.w, box.h, std::uint32_t(s.size()), s.c_str());
      }
      vgr::SetGContext(&p.look);
    }

    if (icon != nullptr && iw < c->width - kIconRoom) vgr::PutIcon(ix, iy, icon);

    if (!flat) vgr::ShadedFrame(cellX, y, c->width, rowHeight, 1);
    else if ((currentTable->flags & tfTitleRows) != 0 && (drawFlags & dfColumnLines) != 0)
      vgr::Line(right - 1, y, right - 1, y + rowHeight);
  }
  if (flat && (drawFlags & dfRowLines) != 0) {
    const std::int32_t ly = y + rowHeight - 1, totalWidth = currentTable->totalWidth;
    vgr::Line(p.x0, ly, totalWidth - 1, ly);
    if (!p.printing && totalWidth - 1 < p.maxX && (options & soNoGrid) == 0)
      DottedBar(p.look, p.look.InkColor, totalWidth - 1, ly, Rect.w - p.x0 + 1, 1);
  }
  vgr::SetGContext(&p.look);
}

// --- The selection --------------------------------------------------------------------------------------

namespace {

// Inverts a rectangle: exclusive-or with white paper, the mode and paper restored.
void Invert(const vcore::TRect& r) {
  vgr::TGContext* g = vgr::GetPGraphicsContext();
  const std::uint32_t mode = g->WriteMode, paperMode = g->PaperMode;
  const vgr::TColor paper = g->PaperColor;
  g->WriteMode = vgr::wmXor;
  g->PaperMode = vgr::pmSolid;
  g->PaperColor = kInvertPaper;
  vgr::Rectangle(r.x, r.y, r.w, r.h);
  g->WriteMode = mode;
  g->PaperMode = paperMode;
  g->PaperColor = paper;
}

}  // namespace

void CSheetDataView::PaintSelection() {
  if (currentTable == nullptr) return;
  const DWORD kind = currentTable->state & tsSelectionKinds;
  if (kind == tsRowSelected) PaintSelRow(selRow, true);
  else if (kind == tsColumnSelected) PaintSelColumn(selColumn, true);
  else if (kind == tsCellSelected) PaintSelCell(selRow, selColumn, true);
}

void CSheetDataView::PaintSelRow(DWORD row, bool) {
  if (embedded || cellEditor != nullptr || selRow == 0 || currentTable == nullptr) return;
  const std::int32_t shown = currentTable->totalWidth - kLogUnit * LogPos.x;
  Invert({0, (std::int32_t(row) - LogPos.y - 1) * rowHeight, shown - 1, rowHeight});
}

void CSheetDataView::PaintSelColumn(DWORD position, bool) {
  if (embedded || cellEditor != nullptr || selColumn == 0 || currentTable == nullptr) return;
  const CColumnListElem* c = ColumnAt(position);
  if (c == nullptr) return;
  Invert({c->x - kLogUnit * LogPos.x, 0, c->width, (std::int32_t(RowCount()) - LogPos.y) * rowHeight});
}

void CSheetDataView::PaintSelCell(DWORD row, DWORD position, bool) {
  if (currentTable == nullptr) return;
  const CColumnListElem* c = ColumnAt(position);
  if (c == nullptr) return;
  Invert({c->x - kLogUnit * LogPos.x, (std::int32_t(row) - LogPos.y - 1) * rowHeight, c->width, rowHeight});
}

// --- Printed pages --------------------------------------------------------------------------------------

bool CSheetDataView::FirstPrintPage() { return vdata::CDataView::FirstPrintPage(); }
bool CSheetDataView::NextPrintPage() { return vdata::CDataView::NextPrintPage(); }
bool CSheetDataView::PrevPrintPage() { return vdata::CDataView::PrevPrintPage(); }

bool CSheetDataView::FirstPrintLogPos(vdata::TLogCoord& pos) {
  pos = {0, 0};
  vdata::CDataView::NewLogPos(pos);
  vdata::TLogCoord size;
  CalcLogSize(Rect.w, Rect.h, size);
  NewLogSize(size);
  return true;
}

bool CSheetDataView::NextPrintLogPos(vdata::TLogCoord& pos) {
  // A page shows at least one unit each way, so the paging always ends.
  const std::int64_t stepX = std::max(1, LogSize.x), stepY = std::max(1, LogSize.y);
  std::int64_t x = std::int64_t(LogPos.x) + stepX, y = LogPos.y;
  if (x >= LogDim.x) {
    y += stepY;
    if (y >= LogDim.y) return false;
    x = 0;
  }
  pos = {std::int32_t(x), std::int32_t(y)};
  NewLogPos(pos);
  return true;
}

bool CSheetDataView::PrevPrintLogPos(vdata::TLogCoord& pos) {
  if (LogPos.x == 0 && LogPos.y == 0) return false;
  const std::int32_t stepX = std::max(1, LogSize.x), stepY = std::max(1, LogSize.y);
  if (LogPos.x > 0) {
    pos = {std::max(0, LogPos.x - stepX), LogPos.y};
  } else {
    // The last page column of the page row above.
    const std::int32_t x = LogDim.x > 0 ? ((LogDim.x - 1) / stepX) * stepX : 0;
    pos = {x, std::max(0, LogPos.y - stepY)};
  }
  NewLogPos(pos);
  return true;
}

}  // namespace dv_leaf
