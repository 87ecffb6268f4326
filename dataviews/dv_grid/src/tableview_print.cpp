// Printing of the table view and its page breaks: document printing on
// and off (the first rows and columns up to the title edge repeat on every
// page unless a print area is set), the page sequence (layers from the
// first to the last, bands of rows down, pages across first), the sizing
// of a page by the user breaks and the page size, the frame, header and
// footer of a printed page, the automatic breaks computed from the page
// size and the commands that switch them and set the user breaks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "dv_grid/tableview.h"

namespace dv_grid {

namespace {

// The header's and footer's text justification (left, top) and their bits.
constexpr std::uint32_t kPrintTextJustify = vgr::tjLeft | vgr::tjTop;
constexpr std::uint32_t kJustifyCenter = 1u << 2;
constexpr std::uint32_t kJustifyRight = 1u << 3;
constexpr std::size_t kPrintTextHigh = 255;
constexpr std::size_t kNameField = 12;

// Cuts the string at high characters and terminates it, so out must have room for high + 1. A name
// of 20 characters copied with a limit of 12 keeps its first 12.
void CopyField(char* out, std::size_t high, const std::string& s) {
  const std::size_t n = std::min(s.size(), high);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// Replaces the first occurrence of a placeholder.
void ReplaceOnce(std::string& s, const char* key, const std::string& by) {
  if (const std::size_t at = s.find(key); at != std::string::npos) s.replace(at, std::strlen(key), by);
}

// The name part of a path: what follows its last separator.
std::string NamePart(const char* path) {
  // A null path gives an empty name, and so does a path that ends in a separator.
  std::string s = path != nullptr ? path : "";
  const std::size_t at = s.find_last_of("/\\");
  return at == std::string::npos ? s : s.substr(at + 1);
}

}  // namespace

// The layer's parameters into the view and the layer shown; a view that
// was not editable stays so.
void CTableView::ShowLayer(std::int32_t layer) {
  if (layer < 1 || layer > std::int32_t(sw_dta::kMaxLayers)) return;
  // Loading the layer's parameters can switch editing on, so the former state is kept and a view
  // that was closed to editing is closed again.
  const bool editable = Editable;
  ActualLayer = layer;
  SetLayerParams(layer);
  if (!editable && Editable) SetEditable(false);
  if (PDTA != nullptr) PDTA->SeekLayer(layer);
}

// --- Document printing --------------------------------------------------------------------------

void CTableView::SetDocumentPrinting(bool printing) {
  vdata::CDataView::SetDocumentPrinting(printing);
  if (PDTA == nullptr) return;
  // The tool box, its edit line and the line's box.
  view::CView* const bars[] = {PToolBox, PEditLine, PEditLine != nullptr ? PEditLine->Box() : nullptr};
  if (printing) {
    PageRect = {};
    // The shown layer's parameters are stored before the titles and sizes are changed for the job.
    SaveLayerParams(ActualLayer);
    // Neither the selected frame's handles nor the graph area's reach
    // the pages.
    HidePoints();
    DoneGV();
    HeaderSpace = FooterSpace = 0;
    PrintOffsetX = 0;
    // An embedded view gets no space for header and footer unless it is registered;
    // PrintCurrentPage makes the same test before it draws them.
    if ((Options & opEmbedded) == 0 || (Options & opRegistered) != 0) {
      // The space is twice the text height: one line of text with half a line above and below it.
      if (PrintPage.headerShown) HeaderSpace = 2 * vgr::GetTextD(PDTA->fontList->GetPackFont(PrintPage.headerFont, 0));
      if (PrintPage.footerShown) FooterSpace = 2 * vgr::GetTextD(PDTA->fontList->GetPackFont(PrintPage.footerFont, 0));
    }
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%d.%d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    CopyField(PrintPage.date, kNameField, buf);
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    CopyField(PrintPage.time, kNameField, buf);
    CopyField(PrintPage.name, kNameField, NamePart(FileName));
    // The titles, the rectangle and the layer are saved before the lines below change them. The
    // trailing 0 is the empty set of selected bars.
    PrintSave = {ActualLayer, TitleCol, TitleRow, TitleCols, TitleRows, TitleWidth, TitleHeight, Rect, 0};
    for (std::uint32_t i = 0; i < std::size(bars); ++i)
      if (bars[i] != nullptr && (bars[i]->State & view::sfSelected) != 0) {
        // Bit i stands for entry i of the bars, and the same order is used to give the selection
        // back after the job.
        PrintSave.selected |= 1u << i;
        bars[i]->State &= ~view::sfSelected;
      }
    // Titles that were scrolled start from index 0 on paper, so their width and height are
    // measured anew. A print area drops them, and its pages then hold just the area.
    TitleCol = TitleRow = 0;
    if (PrintAreaSet) TitleCols = TitleRows = TitleWidth = TitleHeight = 0;
    if (TitleCols != 0) TitleWidth = ColSize.GetAbsDist(0, std::uint32_t(TitleCols));
    if (TitleRows != 0) TitleHeight = RowSize.GetAbsDist(0, std::uint32_t(TitleRows));
    State |= stPrinting;
    return;
  }
  State &= ~stPrinting;
  HeaderSpace = FooterSpace = PrintOffsetX = 0;
  // The layer is shown first, because it loads its own parameters; the saved titles and rectangle
  // are written after it and so are the ones that stay.
  ShowLayer(PrintSave.layer);
  TitleCol = PrintSave.titleCol;
  TitleRow = PrintSave.titleRow;
  TitleCols = PrintSave.titleCols;
  TitleRows = PrintSave.titleRows;
  TitleWidth = PrintSave.titleWidth;
  TitleHeight = PrintSave.titleHeight;
  NewRect(PrintSave.rect);
  // The handles back (a graph's area with them) on the layer repainted.
  ShowPoints();
  PaintActiveLayer();
  for (std::uint32_t i = 0; i < std::size(bars); ++i)
    if (bars[i] != nullptr && (PrintSave.selected & (1u << i)) != 0) bars[i]->State |= view::sfSelected;
  PrintSave.selected = 0;
  PageRect = {};
  // The overwrite map still describes the last printed page and is set up afresh before the view
  // is painted again.
  Overwrite.InitData();
  InvalidateView();
}

bool CTableView::FirstPrintLogPos(vdata::TLogCoord& pos) {
  if (PDTA == nullptr) return false;
  SaveLayerParams(ActualLayer);
  // Layers are counted from 1, so a lower start is raised to 1.
  PrintLayer = std::max(PrintLayerFrom, 1);
  ShowLayer(PrintLayer);
  if (!PrintSel) HGrid.shown = VGrid.shown = 0;
  // The full page is kept here, since SizePrintPage shrinks both PageRect and Rect to what the
  // page holds.
  PrintRect = Rect;
  bool found = InitPrint();
  // Layers with nothing to print are passed over. The grids are switched off again after each
  // ShowLayer, which loads the layer's own settings.
  while (!found && PrintLayer < PrintLayerTo) {
    ShowLayer(++PrintLayer);
    if (!PrintSel) HGrid.shown = VGrid.shown = 0;
    found = InitPrint();
  }
  if (found) RecalcPrintFrames(FrameList, LogPos);
  PrintPageNo = PrintPage.firstPage;
  // The position and extent of this page are remembered; NextPrintLogPos computes the next page
  // from them and not from the view's present position.
  PagePos = {LogPos.x, LogPos.y, LogSize.x, LogSize.y};
  pos = LogPos;
  return found;
}

bool CTableView::InitPrint() {
  PDTA->SeekLayer(PrintLayer);
  if (PrintAreaSet) {
    PrintRowFrom = PrintArea.firstRow;
    PrintRowTo = PrintArea.lastRow;
    PrintColFrom = PrintArea.firstCol;
    PrintColTo = PrintArea.lastCol;
  } else {
    // A frame can reach further down than the last row with data, so the frames of this layer
    // extend the print range.
    std::int32_t last = PDTA->GetLastPrintRow();
    for (const auto& f : FrameList.Elements())
      if (f && f->layer == std::uint32_t(PrintLayer)) last = std::max(last, f->lastRow);
    PrintRowFrom = 0;
    PrintRowTo = last;
    // Both ends start at the first column after the titles; SizePrintPage finds the real last
    // column for each band of rows.
    PrintColFrom = PrintColTo = TitleCols;
  }
  // False means that the layer has nothing to print, and the callers go on to the next one.
  if (PrintRowTo < 0 || PrintRowTo < PrintRowFrom) return false;
  PageRect = {0, 0, PrintRect.w, PrintRect.h - (HeaderSpace + FooterSpace)};
  NewLogPos({PrintColFrom, PrintRowFrom});
  SizePrintPage();
  return true;
}

void CTableView::SizePrintPage() {
  const std::int32_t c0 = LogPos.x, r0 = LogPos.y;
  std::int32_t pageW = PageRect.w, pageH = PageRect.h;
  std::uint32_t at = std::uint32_t(c0);
  // A user break ahead narrows the page so that it ends with the break's column. With columns of
  // 60, a start at 3 and a break at 5, the width is 180 plus the titles and one grid line.
  if (ColSize.FindBit(at, sw_dlg::ebUserBreak))
    pageW = std::min(pageW, ColSize.GetAbsDist(std::uint32_t(c0), at + 1) + TitleWidth + VGridWidth);
  at = std::uint32_t(r0);
  if (RowSize.FindBit(at, sw_dlg::ebUserBreak))
    pageH = std::min(pageH, RowSize.GetAbsDist(std::uint32_t(r0), at + 1) + TitleHeight + HGridWidth);
  vdata::TLogCoord n;
  CalcLogSize(pageW, pageH, n);
  // n holds the offset of the last row, not a count: 0 still means one row. The rows are cut
  // first, because the last column is looked for within them.
  n.y = std::min(n.y, std::max(PrintRowTo - r0, 0));
  PrintColTo = GetLastPrintCol(r0, r0 + n.y);
  n.x = std::min(n.x, std::max(PrintColTo - c0, 0));
  auto need = [](const sw_dlg::CElemSize& s, std::int32_t first, std::int32_t& count, std::int32_t extra,
                 std::int32_t page) {
    std::int32_t w = s.GetAbsDist(std::uint32_t(first), std::uint32_t(first + count + 1)) + extra;
    // Takes off elements until the rest fits, and changes the count itself. With three columns of
    // 100, an extra of 1 and a page of 250, 301 is too wide, so two columns remain and 201 is
    // needed. A single element that is too large is cut at the page.
    while (w > page && count > 0) {
      --count;
      w = s.GetAbsDist(std::uint32_t(first), std::uint32_t(first + count + 1)) + extra;
    }
    return std::min(w, page);
  };
  const std::int32_t needW = need(ColSize, c0, n.x, TitleWidth + VGridWidth, pageW);
  const std::int32_t needH = need(RowSize, r0, n.y, TitleHeight + HGridWidth, pageH);
  PageRect.w = needW;
  PageRect.h = needH;
  NewRect(PageRect);
  NewLogSize(n);
  Overwrite.InitData();
}

bool CTableView::NextPrintLogPos(vdata::TLogCoord& pos) {
  if (PrintRowTo < 0) return false;
  // Returns to the last page's position, which the view may have left since, before the next page
  // is measured.
  NewLogPos({PagePos.col, PagePos.row});
  ++PrintPageNo;
  // The page starts again at its full size; the last one had been shrunk to its content.
  PageRect = {0, 0, PrintRect.w, PrintRect.h - (HeaderSpace + FooterSpace)};
  bool found = false;
  // Titles that fill the page leave no room for cells, so the rest of this layer is passed over.
  if (TitleWidth >= PageRect.w || TitleHeight >= PageRect.h) {
    found = NextPrintLayer();
  } else {
    // Pages go across first. A page from column 0 with an offset of 4 is followed by column 5;
    // once that passes the last column, the walk returns to the first column and the row after the
    // band.
    std::int32_t col = PagePos.col + PagePos.cols + 1, row = PagePos.row;
    if (col > PrintColTo) {
      col = PrintColFrom;
      row = PagePos.row + PagePos.rows + 1;
    }
    if (row > PrintRowTo) {
      found = NextPrintLayer();
    } else {
      NewLogPos({col, row});
      SizePrintPage();
      RecalcPrintFrames(FrameList, LogPos);
      found = true;
    }
  }
  if (!found) {
    // The number was raised in advance and is taken back when no page follows.
    --PrintPageNo;
    return false;
  }
  PagePos = {LogPos.x, LogPos.y, LogSize.x, LogSize.y};
  pos = LogPos;
  return true;
}

bool CTableView::NextPrintLayer() {
  while (PrintLayer < PrintLayerTo) {
    SaveLayerParams(ActualLayer);
    ShowLayer(++PrintLayer);
    if (!PrintSel) HGrid.shown = VGrid.shown = 0;
    if (InitPrint()) {
      RecalcPrintFrames(FrameList, LogPos);
      return true;
    }
  }
  return false;
}

std::int32_t CTableView::GetLastPrintCol(std::int32_t r1, std::int32_t r2) {
  // The last column is looked for on the first page of a band; the pages to its right use the
  // value found there. A print area has a fixed last column.
  if (PrintAreaSet || LogPos.x != PrintColFrom) return PrintColTo;
  // The search reads through many rows, so the table's position and item are saved and are put
  // back before the result is returned.
  sw_dta::TBakElem saved;
  PDTA->Push2(saved);
  const gr_dta::TItem savedItem = PDTA->item;
  auto lastText = [&](std::int32_t from, std::int32_t to) {
    std::int32_t best = -1;
    for (std::int32_t r = from; r <= to; ++r) {
      if (!PDTA->SeekRow(r)) continue;
      const std::int32_t c = PDTA->GetLastPrintCol();
      if (c < 0) continue;
      std::int32_t last = c;
      if (PDTA->ReadCol(c) && (PDTA->item.type == gr_dta::ctText || PDTA->item.type == gr_dta::ctFormulaText)) {
        const std::uint32_t j = PDTA->item.justify;
        const bool right = (j & kJustifyRight) != 0, centred = !right && (j & kJustifyCenter) && !(j & 2u);
        // A text can run over the columns to its right unless it is justified to the right, so its
        // end is measured and may push the last column outwards.
        if (!right) {
          vgr::HFONT font = PDTA->fontList->GetPackFont(PDTA->item.font, j);
          const char* text = gr_dta::ItemText(PDTA->item);
          // The width call takes the index of the last character, so an empty text must not reach
          // it: its length less one would wrap around.
          const std::int32_t tw = *text ? vgr::GetTextW(font, std::uint32_t(std::strlen(text)) - 1, text) : 0;
          const std::int32_t left = ColSize.GetAbsPos(std::uint32_t(c), 0);
          // With a column at 200 that is 80 wide and a text of 120, a text on the left ends at 320
          // and a centred one at 300.
          const std::int32_t end = centred ? left + ColSize.GetSize(std::uint32_t(c)) / 2 + tw / 2 : left + tw;
          last = std::max(last, std::int32_t(ColSize.GetAbsIndex(end)));
        }
      }
      best = std::max(best, last);
    }
    return best;
  };
  std::int32_t best = lastText(r1, r2);
  // The title rows repeat on the page, so their texts count as well as those of the band.
  if (TitleRows != 0) best = std::max(best, lastText(0, TitleRows - 1));
  for (const auto& f : FrameList.Elements())
    if (f && f->layer == std::uint32_t(ActualLayer) && f->firstRow <= r2 && f->lastRow >= r1)
      best = std::max(best, f->lastCol);
  PDTA->Pop2(saved);
  PDTA->item = savedItem;
  return best;
}

// --- A printed page -----------------------------------------------------------------------------

std::string CTableView::ExpandPrintText(const char* text) const {
  std::string s(text != nullptr ? text : "");
  if (s.size() > kPrintTextHigh) s.resize(kPrintTextHigh);
  // The order matters: the name goes in last, so a "#" or "@D" within a file name is printed as it
  // is. One occurrence of each placeholder is replaced.
  ReplaceOnce(s, "#", std::to_string(PrintPageNo));
  ReplaceOnce(s, "@D", PrintPage.date);
  ReplaceOnce(s, "@T", PrintPage.time);
  ReplaceOnce(s, "@N", PrintPage.name);
  // The inserted values can lengthen the text past the limit, so it is cut a second time.
  if (s.size() > kPrintTextHigh) s.resize(kPrintTextHigh);
  return s;
}

void CTableView::PrintCurrentPage() {
  if ((Options & opEmbedded) == 0 || (Options & opRegistered) != 0) {
    if (PrintPage.frame) {
      SetInk(0, vgr::isSolid);
      // The frame is drawn in device units one unit wide, so its corners are converted from
      // points, and the display units are set again before any text.
      vgr::SetDeviceUnits();
      vgr::Frame(vgr::PtToPxH(0), vgr::PtToPxV(HeaderSpace), vgr::PtToPxH(PageRect.w), vgr::PtToPxV(PageRect.h), 1);
      vgr::SetDisplayUnits();
    }
    auto line = [&](const char* text, std::uint32_t fontIndex, std::uint32_t justify, bool footer) {
      const std::string s = ExpandPrintText(text);
      if (s.empty()) return;
      vgr::HFONT font = PDTA->fontList->GetPackFont(fontIndex, 0);
      SetPaintFont(font);
      SetTextColor(0);
      SetWriteMode(vgr::wmPaint);
      vgr::SetGCTextJustify(kPrintTextJustify);
      const std::int32_t tw = vgr::GetTextW2(font, std::uint32_t(s.size()), s.data());
      const std::int32_t th = vgr::GetTextD(font);
      // Right wins over centred when both bits are set. With a page of 500 and a text of 100, x is
      // 398 for right, 200 for centred and 0 for left.
      const std::int32_t x = (justify & kJustifyRight) ? PrintRect.w - tw - 2
                             : (justify & kJustifyCenter) ? (PrintRect.w - tw) / 2
                                                          : 0;
      // With a text height of 12 the header starts at 6 and the footer 18 above the page's end,
      // which centres each line in the space reserved for it.
      const std::int32_t y = footer ? PrintRect.h - 3 * th / 2 : th / 2;
      vgr::OutTextXY2(x, y, std::uint32_t(s.size()), s.data());
    };
    if (PrintPage.headerShown) line(PrintPage.header, PrintPage.headerFont, PrintPage.headerJustify, false);
    if (PrintPage.footerShown) line(PrintPage.footer, PrintPage.footerFont, PrintPage.footerJustify, true);
  }
  // The origin moves below the header, so PaintView can paint from 0 as on screen. It goes back to
  // 0 afterwards for the next page's header.
  vgr::SetPrintOrigin(-PrintOffsetX, HeaderSpace);
  inPagePrint_ = true;
  PaintView();
  inPagePrint_ = false;
  vgr::SetPrintOrigin(0, 0);
}

// --- Page breaks --------------------------------------------------------------------------------

namespace {

// Marks the automatic breaks of one size table for a usable extent.
void MarkBreaks(sw_dlg::CElemSize& s, std::int32_t usable) {
  // The old automatic breaks are removed first; the user breaks stay and split the run anew.
  s.ClrOption(sw_dlg::ebAutoBreak);
  const std::uint32_t count = s.Count();
  for (std::uint32_t pos = 0; pos < count;) {
    std::uint32_t next = pos + s.ElemsInDist(pos, usable);
    std::uint32_t user = pos;
    // The page ends after the nearest user break if that comes before the page is full. With ten
    // columns, four to a page and a user break at 5, the pages end at 3, 5 and 9, and just 3 and 9
    // are marked as automatic.
    if (s.FindBit(user, sw_dlg::ebUserBreak)) next = std::min(next, user + 1);
    next = std::min(next, count);
    if (next > 0 && !s.InBS(next - 1, sw_dlg::ebUserBreak)) s.SetBit(next - 1, sw_dlg::ebAutoBreak);
    pos = next;
  }
}

// The usable page extent in display units of a print job (points), so the
// breaks shown fall where the printed pages end.
bool UsablePageExtent(CTableView& v, bool columns, std::int32_t& usable) {
  vgr::TPrintParam* p = v.InitDefaultPrintPageParam();
  if (p == nullptr) return false;
  std::int32_t w = 0, h = 0;
  vgr::PrintParamArea(*p, w, h);
  usable = columns ? w : h;
  // The header and footer take height from a page but no width, so the columns skip this.
  if (!columns && v.PDTA != nullptr) {
    if (v.PrintPage.headerShown) usable -= 2 * vgr::GetTextD(v.PDTA->fontList->GetPackFont(v.PrintPage.headerFont, 0));
    if (v.PrintPage.footerShown) usable -= 2 * vgr::GetTextD(v.PDTA->fontList->GetPackFont(v.PrintPage.footerFont, 0));
  }
  // When header and footer leave no room, the answer is false and the existing breaks stay as they
  // are.
  return usable > 0;
}

}  // namespace

void CTableView::CalcPageBreaks(std::int32_t layer) {
  CalcColPageBreaks(layer);
  CalcRowPageBreaks(layer);
}

void CTableView::CalcBreaksOf(std::int32_t layer, bool columns) {
  if ((PageBreaks & 1) == 0) return;
  std::int32_t usable = 0;
  if (!UsablePageExtent(*this, columns, usable)) return;
  sw_dlg::CElemSize& sizes = columns ? ColSize : RowSize;
  // Layer 0 stands for the shown one, whose sizes are already in the view's table. A negative
  // number means all layers, and any other number that one layer.
  if (layer == 0 || layer == ActualLayer) {
    MarkBreaks(sizes, usable);
    return;
  }
  // Other layers: their sizes unpacked into the view's table, processed
  // and packed back; the shown layer's sizes come back last.
  SaveLayerParams(ActualLayer);
  const std::int32_t last = layer < 0 ? LayerList.GetLastIndex() : layer;
  for (std::int32_t l = layer < 0 ? 1 : layer; l <= last && l <= std::int32_t(sw_dta::kMaxLayers); ++l) {
    sw_dlg::TElemRec& rec = columns ? LayerParams.Layer(l).cols : LayerParams.Layer(l).rows;
    // A layer without stored sizes has nothing to unpack and is passed over.
    if (rec.sizes.empty() && l != ActualLayer) continue;
    if (!rec.sizes.empty()) sizes.Unpack(rec);
    MarkBreaks(sizes, usable);
    sizes.Pack(rec, false);
  }
  const sw_dlg::TElemRec& shown = columns ? LayerParams.Layer(ActualLayer).cols : LayerParams.Layer(ActualLayer).rows;
  if (!shown.sizes.empty()) sizes.Unpack(shown);
}

void CTableView::CalcColPageBreaks(std::int32_t layer) { CalcBreaksOf(layer, true); }
void CTableView::CalcRowPageBreaks(std::int32_t layer) { CalcBreaksOf(layer, false); }

void CTableView::SetPageBreaks() {
  // Switching off clears the bit and computes nothing; switching on must compute the breaks of all
  // layers, because CalcBreaksOf does nothing while the bit is clear.
  if (PageBreaks & 1) {
    if (PMenuBar != nullptr) PMenuBar->Uncheck(cmAutoBreaks);
    PageBreaks &= ~1u;
  } else {
    if (PMenuBar != nullptr) PMenuBar->Check(cmAutoBreaks);
    PageBreaks |= 1u;
    CalcPageBreaks(-1);
  }
  InvalidateView();
}

void CTableView::SetUserPageBreak(std::int32_t row, std::int32_t col, bool set) {
  bool changed = false;
  auto apply = [&](sw_dlg::CElemSize& s, std::int32_t index) {
    // A break before an element is stored on the element ahead of it: a break at column 5 sets the
    // bit of column 4. Index 0 has nothing before it, so that axis is left alone.
    if (index <= 0) return;
    const std::uint32_t i = std::uint32_t(index - 1);
    // The bit call stands before the "or", so it is carried out even when the other axis has
    // already changed.
    if (set && !s.InBS(i, sw_dlg::ebUserBreak)) changed = s.SetBit(i, sw_dlg::ebUserBreak) || changed;
    else if (!set && s.InBS(i, sw_dlg::ebUserBreak)) changed = s.ClrBit(i, sw_dlg::ebUserBreak) || changed;
  };
  apply(ColSize, col);
  apply(RowSize, row);
  if (!changed) return;
  if (PMenuBar != nullptr) {
    if (set) {
      PMenuBar->Disable(cmSetPageBreak);
      PMenuBar->Enable(cmRemovePageBreak);
    } else {
      PMenuBar->Enable(cmSetPageBreak);
      PMenuBar->Disable(cmRemovePageBreak);
    }
  }
  // A user break moves the automatic breaks behind it, so those of the shown layer are computed
  // again before the repaint.
  CalcPageBreaks(0);
  InvalidateView();
}

}  // namespace dv_grid
