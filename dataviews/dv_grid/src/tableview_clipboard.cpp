// The table view's clipboard: the block copy between two table views
// (CopyCutData) with its formulas shifted and its fonts, styles and number
// formats translated into the target's lists; Copy, which puts the marked
// areas on the clipboard as a table block (a small table document in the
// embedded image form with the list of the areas) and as text; Cut; and
// Paste of a table block, of a graph or a bitmap (each a new frame at the
// cursor cell) or of text (its lines down the rows, its TAB-separated
// cells across the columns, as the copy writes them).
//
// The table block: u32 size, u32 rows, u32 columns, the embedded document
// and the area chunk "t029". It is read back only through the checked
// reader of the embedded form and of the area chunk; a block that does not
// read pastes nothing.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dv_grid/cellcmd.h"
#include "dv_grid/gr_const.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "rtbase/storage.h"
#include "utilkit/clipboard.h"
#include "views/vdlg.h"
#include "w32/clipboard.h"
#include "view_input.h"

namespace dv_grid {

namespace {

constexpr std::uint32_t kClipHeaderBytes = 12;
// A pasted text's cell is cut to this many characters.
constexpr std::size_t kPasteLineChars = 255;
constexpr std::uint32_t kClipMsgHigh = 80;
// The graph's command that pastes its clipboard format at the pasted size.
constexpr std::uint32_t kEvGraphPasteSized = 1024;

// Pasted text as rows of cells, the form the copy writes: a line ends at
// CR LF, LF or CR (one at the very end starts no further row) and its
// cells are separated by TAB.
std::vector<std::vector<std::string>> TextCells(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string>& cells = rows.emplace_back();
    for (std::size_t from = at;;) {
      const std::size_t tab = std::min(text.find('\t', from), end);
      cells.push_back(text.substr(from, tab - from));
      if (tab == end) break;
      from = tab + 1;
    }
    at = end;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return rows;
}

// The scratch table of one clipboard command: a table of the block's size
// that does not recalculate, disposed with the command.
struct TClipScratch {
  std::unique_ptr<CTableView> view;
  TClipScratch(std::int32_t rows, std::int32_t cols) : view(std::make_unique<CTableView>()) {
    view->Options |= opNoClipRecalc;
    view->AutoCalc = 0;
    view->Init(rows, cols, vdata::TRect{0, 0, 400, 200});
    view->AutoCalc = 0;
    // Its frames are placed by the command, never selected.
    view->Options = (view->Options & ~opSelectNewFrame) | opProgramFrames;
  }
  ~TClipScratch() { view->Done(); }
  TClipScratch(const TClipScratch&) = delete;
  TClipScratch& operator=(const TClipScratch&) = delete;
};

// The marked areas: the list's, or the one block.
std::vector<sw_dlg::TTableArea> MarkedAreas(const CTableView& v) {
  std::vector<sw_dlg::TTableArea> out;
  for (vlist::CBListElem* p = v.SelectAreas.first; p != nullptr; p = p->next)
    out.push_back(static_cast<sw_dlg::CTableAreaListElem*>(p)->area);
  if (out.empty()) out.push_back(v.CurrentBlock());
  return out;
}

sw_dlg::TTableArea Enclosing(const std::vector<sw_dlg::TTableArea>& areas) {
  sw_dlg::TTableArea all = areas.front();
  for (const sw_dlg::TTableArea& a : areas)
    sw_dlg::MakeTArea(all, std::min(all.firstRow, a.firstRow), std::min(all.firstCol, a.firstCol),
                      std::max(all.lastRow, a.lastRow), std::max(all.lastCol, a.lastCol));
  return all;
}

// The clipboard open for one command, closed on every way out.
struct TOpenClipboard {
  bool open = w32::OpenClipboard(nullptr) != 0;
  ~TOpenClipboard() {
    if (open) w32::CloseClipboard();
  }
};

// Puts bytes on the clipboard as one block of the format; FALSE when the
// memory cannot be had.
bool PutClipBlock(std::uint32_t format, const void* bytes, std::size_t size) {
  w32::HGLOBAL mem = w32::GlobalAlloc(w32::GMEM_MOVEABLE | w32::GMEM_DDESHARE, size);
  if (mem == nullptr) return false;
  void* at = w32::GlobalLock(mem);
  if (at == nullptr) {
    w32::GlobalFree(mem);
    return false;
  }
  std::memcpy(at, bytes, size);
  w32::GlobalUnlock(mem);
  if (w32::SetClipboardData(format, mem) == nullptr) {
    w32::GlobalFree(mem);
    return false;
  }
  return true;
}

// The index in the target's number list of the source's format (appended
// when the target lacks it); the source's own word when neither list can
// tell.
std::uint16_t TranslateNumberFormat(const gr_dta::CNumberList* from, gr_dta::CNumberList* to, std::uint16_t word) {
  if (from == nullptr || to == nullptr) return word;
  const std::uint32_t category = word >> 8;
  gr_dta::TNumberListElem elem{};
  from->GetElem(word, elem);
  std::uint32_t index = to->Find(category, elem);
  if (index == gr_dta::kNoFormat) index = to->AppendElem(category, elem);
  if (index == gr_dta::kNoFormat) index = 0;
  return std::uint16_t(category * 256 + (index & 0xFF));
}

std::uint16_t TranslateFont(gr_dta::CFontList* from, gr_dta::CFontList* to, std::uint16_t font) {
  if (font == 0 || from == nullptr || to == nullptr) return 0;
  char name[81] = {};
  if (!from->GetName(font, name) || !to->AddFontName(name)) return 0;
  gr_dta::CFontTreeElem* e = to->FindName(name);
  return e != nullptr ? std::uint16_t(e->handle) : 0;
}

std::uint16_t TranslateStyle(sw_dta::CStyleList* from, sw_dta::CStyleList* to, std::uint16_t style) {
  if (style == 0 || from == nullptr || to == nullptr) return 0;
  sw_dta::CStyleTreeElem* s = from->FindIndex(style);
  if (s == nullptr) return 0;
  const std::uint32_t high = std::uint32_t(std::strlen(s->style.name));
  if (sw_dta::CStyleTreeElem* t = to->FindName(high, s->style.name)) return std::uint16_t(t->handle);
  sw_dta::TStyle copy = s->style;
  copy.font = TranslateFont(from->fontList, to->fontList, copy.font);
  if (!to->AppendStyle(copy)) return 0;
  sw_dta::CStyleTreeElem* t = to->FindName(high, s->style.name);
  return t != nullptr ? std::uint16_t(t->handle) : 0;
}

// A relative reference of the formula would leave the table when shifted
// by (rows, cols). Quoted texts are skipped; a layer name before a "." is
// not part of the reference.
bool ShiftLeavesTable(const char* formula, std::int32_t rows, std::int32_t cols) {
  const std::string text = formula;
  auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_'; };
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      i = close == std::string::npos ? text.size() : close + 1;
      continue;
    }
    if (!part(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && part(text[end])) ++end;
    const std::string token = text.substr(i, end - i);
    i = end;
    std::int32_t row = 0, col = 0;
    bool rowAbs = false, colAbs = false;
    if (!sw_dlg::IsTableItem2(std::uint32_t(token.size() - 1), token.c_str(), row, col, rowAbs, colAbs)) continue;
    if (!rowAbs && (row + rows < 1 || row + rows > kMaxRows)) return true;
    if (!colAbs && (col + cols < 0 || col + cols >= kMaxCols)) return true;
  }
  return false;
}

std::uint8_t ClipFormulaType(std::uint32_t kind, std::uint8_t fallback) {
  switch (kind) {
    case sw_expr::vtBoolean: return gr_dta::ctFormulaLogical;
    case sw_expr::vtReal: return gr_dta::ctFormulaNumber;
    case sw_expr::vtString: return gr_dta::ctFormulaText;
    default: return fallback;
  }
}

// What Paste takes, in the order it looks for it.
enum class TClipKind { none, table, graph, text, picture };

// The cursor cell scrolled into the view when it is not visible.
void ShowActualItem(CTableView& v) {
  if (v.IsVisibleItem(0, v.ActualRow, v.ActualCol)) return;
  v.NewLogPos(vdata::TLogCoord{v.ActualCol, v.ActualRow});
  v.DisplayUpdate();
}

// The view position of a point in table coordinates (pixels from the
// corner of the first cell).
void ViewPosOf(CTableView& v, std::int32_t absX, std::int32_t absY, std::int32_t& x, std::int32_t& y) {
  x = absX - v.ColSize.GetAbsPos(std::uint32_t(v.LogPos.x), 0) + v.TitleWidth;
  y = absY - v.RowSize.GetAbsPos(std::uint32_t(v.LogPos.y), 0) + v.TitleHeight;
}

std::int32_t AbsX(const CTableView& v, std::int32_t col) { return v.ColSize.GetAbsPos(std::uint32_t(col), 0); }
std::int32_t AbsY(const CTableView& v, std::int32_t row) { return v.RowSize.GetAbsPos(std::uint32_t(row), 0); }

// The frames of the source's current layer that lie inside the area, into
// the scratch view at their place relative to the area, which starts at
// (col, row) of the scratch. A graph stays bound to the source's cells.
void CopyFrames(CTableView& source, CTableView& scratch, const sw_dlg::TTableArea& a, std::int32_t col,
                std::int32_t row) {
  const std::int32_t left = AbsX(source, a.firstCol), right = AbsX(source, a.lastCol + 1);
  const std::int32_t top = AbsY(source, a.firstRow), bottom = AbsY(source, a.lastRow + 1);
  for (const auto& f : source.FrameList.Elements()) {
    if (f->layer != std::uint32_t(source.ActualLayer) || f->x < left || f->y < top || f->x + f->width > right ||
        f->y + f->height > bottom)
      continue;
    vdata::CDataView* made = gr_dta::CopyOfFrame(*f);
    if (made == nullptr) continue;
    if (f->kind == gr_dta::fkGraph) {
      gr_dta::TGraphArea range{};
      gr_dta::SendGraphEvent(f->DataView(), gr_dta::kEvGraphGetArea, &range, gr_dta::kGraphAreaBytes);
      gr_dta::SendGraphEvent(f->DataView(), gr_dta::kEvGraphLoaded, &range, gr_dta::kGraphAreaBytes);
      gr_dta::TGraphAttach attach{source.PDTA, &range};
      gr_dta::SendGraphEvent(made, gr_dta::kEvGraphBind, &attach);
    }
    std::int32_t x = 0, y = 0;
    ViewPosOf(scratch, AbsX(scratch, col) + f->x - left, AbsY(scratch, row) + f->y - top, x, y);
    scratch.InitDV(made, x, y);
  }
}

// After a change by the clipboard: the formulas recalculated, the graphs
// over the changed cells read again, the cursor cell read again, the tools
// in step, the view modified and repainted.
void ClipChanged(CTableView& v, const std::vector<sw_dlg::TTableArea>& changed) {
  if (v.AutoCalc) v.Recalculate(false);
  v.DisplayUpdateGraph(changed);
  v.PDTA->SeekLayer(v.ActualLayer);
  v.SeekActualItem(true);
  v.SetToolBar();
  v.PaintModified(true);
  v.DisplayUpdate();
}

}  // namespace

// --- The block copy ------------------------------------------------------------------------------

void CTableView::CopyCutData(std::int32_t layer, std::int32_t c1, std::int32_t r1, std::int32_t c2, std::int32_t r2,
                             std::int32_t col, std::int32_t row, CTableView* source, std::uint32_t what) {
  if (!(what & (pmValues | pmAttributes)) || source == nullptr || source->PDTA == nullptr || PDTA == nullptr) return;
  sw_dta::CDataTable& from = *source->PDTA;
  const std::int32_t fromLayer = layer == 0 ? source->ActualLayer : layer;
  if (!from.SeekLayer(fromLayer)) return;
  const std::int32_t lastRow = std::min(r2, from.GetLastRow());
  std::vector<TCopiedFormula> formulas;
  for (std::int32_t r = std::max(r1, 0); r <= lastRow; ++r) {
    const std::int32_t tr = row + (r - r1);
    if (tr < 0) continue;
    if (tr >= Rows) break;
    for (std::int32_t c = std::max(c1, 0); c <= c2; ++c) {
      const std::int32_t tc = col + (c - c1);
      if (tc < 0) continue;
      if (tc >= Cols) break;
      if (!from.ReadLayerElem(fromLayer, r, c)) continue;
      const gr_dta::TItem s = from.item;
      PDTA->ReadLayerElem(ActualLayer, tr, tc);
      gr_dta::TItem& t = PDTA->item;
      const sw_expr::CExprListElem2* formula = nullptr;
      if (what & pmValues) {
        gr_dta::CopyValue(s, &t);
        t.exprRef = 0;
        formula = gr_dta::IsExpression(s.type) ? source->Expression.ElemOfRef(s.exprRef) : nullptr;
      }
      if (what & pmAttributes) {
        gr_dta::CopyFormat(s, &t);
        t.font = TranslateFont(from.fontList, PDTA->fontList, s.font);
        t.style = TranslateStyle(from.styleList, PDTA->styleList, s.style);
        t.numberFormat = TranslateNumberFormat(from.numberList, PDTA->numberList, s.numberFormat);
      }
      PDTA->SeekLayerElem(ActualLayer, tr, tc);
      PDTA->PutElem();
      // A formula cell tells of itself once its formula is linked.
      if (formula != nullptr) formulas.push_back({formula, tr, tc, r, c});
      else if (what & pmValues) PDTA->SendEvent();
    }
  }
  if (!formulas.empty()) CopyFormulas(*source, formulas);
  if (what & pmSizes) {
    for (std::int32_t c = c1; c <= c2 && col + (c - c1) < Cols; ++c)
      ColSize.SetSize(std::uint32_t(col + (c - c1)), source->ColSize.GetSize(std::uint32_t(c)));
    for (std::int32_t r = r1; r <= r2 && row + (r - r1) < Rows; ++r)
      RowSize.SetSize(std::uint32_t(row + (r - r1)), source->RowSize.GetSize(std::uint32_t(r)));
  }
  InitStyle();
  SetSaved(true);
  PDTA->SeekLayer(ActualLayer);
}

void CTableView::CopyFormulas(CTableView& source, const std::vector<TCopiedFormula>& formulas) {
  std::vector<sw_expr::CExprListElem2*> evaluate;
  for (const TCopiedFormula& c : formulas) {
    const std::int32_t dRow = c.row - c.fromRow, dCol = c.col - c.fromCol;
    // The formula's references shifted by the offset; a shifted text that
    // no longer parses makes an error cell.
    char text[kTextHigh + 1] = {};
    std::snprintf(text, sizeof text, "%s", c.source->formula);
    Expression.CopyElements(kTextHigh, text, source.Expression);
    const bool off = ShiftLeavesTable(text, dRow, dCol);
    Expression.ChangeExprString(dRow, dCol, kTextHigh, text);
    char msg[kClipMsgHigh + 1] = {};
    sw_expr::CExprListElem2* e =
        Expression.AddExpressionElem(ActualLayer, c.row, c.col, kTextHigh, text, kClipMsgHigh, msg, 0);
    PDTA->ReadLayerElem(ActualLayer, c.row, c.col);
    gr_dta::TItem& t = PDTA->item;
    if (e != nullptr) {
      t.exprRef = e->handle;
      if (off || e->error != 0 || e->tree == nullptr) {
        if (e->tree != nullptr) Expression.DisposeExpression(e->tree);
        e->kind = sw_expr::vtBoolean;
        e->error = sw_expr::ecExpr;
        t.type = gr_dta::ctFormulaLogical;
        std::memset(t.value, 0, sizeof t.value);
      } else {
        t.type = ClipFormulaType(e->kind, t.type);
        if (AutoCalc) evaluate.push_back(e);
      }
    } else {
      t.type = gr_dta::ctEmpty;
    }
    PDTA->SeekLayerElem(ActualLayer, c.row, c.col);
    PDTA->PutElem();
    PDTA->SendEvent();
  }
  bool changed = false;
  for (sw_expr::CExprListElem2* e : evaluate) EvaluateListElem(e, changed);
}

// --- Copy and cut --------------------------------------------------------------------------------

bool CTableView::ClipCopy() {
  if (PDTA == nullptr || SelFrom.firstCol == sw_dlg::kAreaUndefined) return false;
  const std::vector<sw_dlg::TTableArea> areas = MarkedAreas(*this);
  const sw_dlg::TTableArea all = Enclosing(areas);
  TOpenClipboard clip;
  if (!clip.open || !w32::EmptyClipboard()) return false;
  vgr::SetStockMouse(kWaitMouse);
  const std::int32_t rows = all.lastRow - all.firstRow + 1, cols = all.lastCol - all.firstCol + 1;
  TClipScratch scratch(rows, cols);
  CTableView& s = *scratch.view;
  if (!SelectAreas.IsEmpty()) {
    s.SelectAreas.CopyList(&SelectAreas);
    s.SelectAreas.IncArea(-all.firstRow, -all.firstCol);
  }
  // The document's formulas are not recalculated while the block is written.
  Options |= opNoClipRecalc;
  for (const sw_dlg::TTableArea& a : areas)
    s.CopyCutData(0, a.firstCol, a.firstRow, a.lastCol, a.lastRow, a.firstCol - all.firstCol,
                  a.firstRow - all.firstRow, this, pmAll);
  Options &= ~opNoClipRecalc;
  for (const sw_dlg::TTableArea& a : areas)
    CopyFrames(*this, s, a, a.firstCol - all.firstCol, a.firstRow - all.firstRow);

  // The sizes travel in the layer's record.
  s.SaveLayerParams(s.ActualLayer);
  bool table = false;
  vstream::CMemoryStream block;
  block.WrCard32(0);
  block.WrCard32(std::uint32_t(rows));
  block.WrCard32(std::uint32_t(cols));
  if (block.IOresult() == 0 && s.SaveDoc(&block) && s.SelectAreas.SaveDoc(block)) {
    const std::uint32_t size = block.GetPos();
    block.Seek(0);
    block.WrCard32(size);
    table = block.IOresult() == 0 && PutClipBlock(TableClipFormat, block.Data(), size);
  }
  if (table) {
    vstream::CMemoryStream text;
    const std::uint32_t units = s.TextSize();
    text.Resize(2 * (units + 1));
    s.SaveText(&text, true);
    std::vector<char16_t> wide(units + 1, u'\0');
    std::memcpy(wide.data(), text.Data(), std::min<std::size_t>(text.Size(), 2 * std::size_t(units)));
    PutClipBlock(w32::CF_UNICODETEXT, wide.data(), 2 * wide.size());
  }
  vgr::SetStockMouse(kNormalMouse);
  SetToolBar();
  return table;
}

void CTableView::ClipCut() {
  if (PDTA == nullptr) return;
  const sw_dlg::TTableArea b = CurrentBlock();
  if (PDTA->SeekLayer(ActualLayer) && PDTA->IsRO(b.firstRow, b.firstCol, b.rowSpan + 1, b.colSpan + 1)) {
    RO(roBlock);
    return;
  }
  if (!ClipCopy()) return;
  PDTA->SeekLayer(ActualLayer);
  PDTA->UndoStart(ActualLayer, ActualRow, ActualCol, b.firstRow, b.firstCol, b.lastRow, b.lastCol, sw_dta::ukCut, 0,
                  &Expression);
  PDTA->AppendElem(0, &Expression);
  PDTA->UndoFinish();
  vgr::SetStockMouse(kWaitMouse);
  Expression.ClearArea(ActualLayer, b.firstRow, b.firstCol, b.lastRow, b.lastCol);
  PDTA->ClearArea(b.firstRow, b.firstCol, b.rowSpan + 1, b.colSpan + 1, pmValues | pmAttributes);
  vgr::SetStockMouse(kNormalMouse);
  ClipChanged(*this, {b});
}

// --- Paste ---------------------------------------------------------------------------------------

void CTableView::ClipPaste() {
  if (PDTA == nullptr) return;
  std::vector<std::uint8_t> bytes;
  TClipKind kind = TClipKind::none;
  {
    TOpenClipboard clip;
    if (!clip.open) return;
    if (w32::IsClipboardFormatAvailable(TableClipFormat)) {
      if (w32::HGLOBAL mem = w32::GetClipboardData(TableClipFormat)) {
        const std::size_t size = w32::GlobalSize(mem);
        if (const void* at = w32::GlobalLock(mem)) {
          bytes.assign(static_cast<const std::uint8_t*>(at), static_cast<const std::uint8_t*>(at) + size);
          w32::GlobalUnlock(mem);
        }
      }
      kind = TClipKind::table;
    } else if (GraphClipFormat != 0 && w32::IsClipboardFormatAvailable(GraphClipFormat)) {
      kind = TClipKind::graph;
    } else if (w32::IsClipboardFormatAvailable(w32::CF_TEXT) || w32::IsClipboardFormatAvailable(w32::CF_UNICODETEXT)) {
      kind = TClipKind::text;
    } else if (w32::IsClipboardFormatAvailable(w32::CF_DIB)) {
      kind = TClipKind::picture;
    }
  }
  // The graph and the picture DataView open the clipboard themselves.
  switch (kind) {
    case TClipKind::table: PasteTable(bytes.data(), bytes.size()); break;
    case TClipKind::graph: PasteGraph(); break;
    case TClipKind::text: PasteText(); break;
    case TClipKind::picture: PastePicture(); break;
    case TClipKind::none: break;
  }
}

void CTableView::BindGraph(vdata::CDataView* graph) {
  if (graph == nullptr || PDTA == nullptr) return;
  gr_dta::TGraphArea area{};
  gr_dta::SendGraphEvent(graph, gr_dta::kEvGraphGetArea, &area, gr_dta::kGraphAreaBytes);
  gr_dta::SendGraphEvent(graph, gr_dta::kEvGraphLoaded, &area, gr_dta::kGraphAreaBytes);
  // The range came from another table: a layer this one lacks is the
  // current one.
  if (area.layer < 1 || area.layer > PDTA->LayerCount()) area.layer = ActualLayer;
  gr_dta::TGraphAttach attach{PDTA, &area};
  gr_dta::SendGraphEvent(graph, gr_dta::kEvGraphBind, &attach);
  char name[gr_dta::kGraphNameHigh + 1] = {};
  gr_dta::GetGraphName(graph, name);
  if (FrameList.CheckGraphName(gr_dta::kGraphNameHigh, name, nullptr)) FrameList.InitGraphName(graph);
}

void CTableView::PasteGraph() {
  DonePoints();
  vdata::CDataView* graph =
      vdata::DataViewBase != nullptr ? vdata::DataViewBase->InitDataView(gr_const::cGraphId) : nullptr;
  if (graph == nullptr) {
    vdlg::DoMessageBox(this, dv_grid_::_Warning, ".GRA", dv_grid_::_DataViewInitError, nullptr, vdlg::mbOK,
                       vdlg::miExclamation);
    return;
  }
  // The graph pastes its own format, keeping the pasted size; one that
  // refused the block is still without a size and is dropped.
  graph->NewRect({0, 0, 0, 0});
  gr_dta::SendGraphEvent(graph, kEvGraphPasteSized, nullptr);
  if (graph->Rect.w <= 0 || graph->Rect.h <= 0) {
    graph->Done();
    delete graph;
    return;
  }
  BindGraph(graph);
  std::int32_t x = 0, y = 0;
  ViewPosOf(*this, AbsX(*this, ActualCol), AbsY(*this, ActualRow), x, y);
  InitDV(graph, x, y);
  ShowActualItem(*this);
}

void CTableView::PastePicture() {
  std::int32_t x = 0, y = 0;
  ViewPosOf(*this, AbsX(*this, ActualCol), AbsY(*this, ActualRow), x, y);
  const bool saved = Saved;
  const std::size_t before = FrameList.Count();
  LoadImageA(vcore::TRect{x, y, 0, 0}, vdata::cmEditPaste);
  if (FrameList.Count() == before) return;
  // A bitmap the picture refused leaves no empty frame behind.
  auto& list = FrameList.Elements();
  vdata::CDataView* picture = list.front()->DataView();
  if (picture != nullptr && picture->DataEmpty()) {
    DonePoints();
    if (PActFrame == list.front().get()) PActFrame = nullptr;
    list.front()->frameView->Done();
    list.pop_front();
    PaintModified(!saved);
    InvalidateView();
    return;
  }
  ShowActualItem(*this);
}

bool CTableView::PasteTable(const std::uint8_t* block, std::size_t size) {
  if (block == nullptr || size < kClipHeaderBytes || size > 0xFFFFFFFFu) return false;
  sw_dlg::CBMemoryStream s;
  s.Init(block, std::uint32_t(size));
  s.RdCard32();
  const std::uint32_t rows = s.RdCard32(), cols = s.RdCard32();
  if (s.IOresult() != 0 || rows < 1 || rows > std::uint32_t(kMaxRows) || cols < 1 ||
      cols > std::uint32_t(kMaxCols))
    return false;
  const std::int32_t nRows = std::min(std::int32_t(rows), Rows - ActualRow);
  const std::int32_t nCols = std::min(std::int32_t(cols), Cols - ActualCol);
  if (nRows <= 0 || nCols <= 0) return false;
  PDTA->SeekLayer(ActualLayer);
  if (PDTA->IsRO(ActualRow, ActualCol, nRows, nCols)) {
    RO(roBlock);
    return false;
  }
  vgr::SetStockMouse(kWaitMouse);
  TClipScratch scratch{std::int32_t(rows), std::int32_t(cols)};
  CTableView& from = *scratch.view;
  bool read = from.OpenDoc(&s);
  // The sizes come with the layer's record.
  if (read) from.SetLayerParams(from.ActualLayer);
  from.SelectAreas.Clear();
  if (read && s.BytesBefore(s.Size()) >= 4) {
    gr_const::TStr3_ id = gr_const::cNilId;
    const std::uint32_t at = s.GetPos();
    s.RdBin(4, id.data(), 4);
    if (s.IOresult() == 0 && id == gr_const::cSelectListId) read = from.SelectAreas.OpenDoc(s, 0);
    else s.Seek(at);
  }
  vgr::SetStockMouse(kNormalMouse);
  if (!read) return false;

  TCellDialogRequest request;
  request.which = TCellDialog::Paste;
  request.mode = PasteMode;
  if (RunCellDialog(*this, request) != kDialogOK || (request.mode & pmAll) == 0) return false;
  PasteMode = request.mode & pmAll;

  vgr::SetStockMouse(kWaitMouse);
  PDTA->SeekLayer(ActualLayer);
  PDTA->UndoStart(ActualLayer, ActualRow, ActualCol, ActualRow, ActualCol, ActualRow + nRows - 1,
                  ActualCol + nCols - 1, (PasteMode & pmAttributes) ? sw_dta::ukAreaValues : sw_dta::ukArea, 0,
                  &Expression);
  PDTA->AppendElem(0, &Expression);
  PDTA->UndoFinish();
  const std::uint32_t undoGroup = PDTA->UndoSerial();
  std::vector<sw_dlg::TTableArea> areas, changed;
  for (vlist::CBListElem* p = from.SelectAreas.first; p != nullptr; p = p->next)
    areas.push_back(static_cast<sw_dlg::CTableAreaListElem*>(p)->area);
  if (areas.empty()) {
    sw_dlg::TTableArea whole;
    sw_dlg::MakeTArea(whole, 0, 0, std::int32_t(rows) - 1, std::int32_t(cols) - 1);
    areas.push_back(whole);
  }
  const std::uint32_t clear = PasteMode & (pmValues | pmAttributes);
  for (sw_dlg::TTableArea a : areas) {
    // An area reaches no further than the block, which the checks above cover.
    a.lastRow = std::min(a.lastRow, nRows - 1);
    a.lastCol = std::min(a.lastCol, nCols - 1);
    const std::int32_t r1 = ActualRow + a.firstRow, c1 = ActualCol + a.firstCol;
    const std::int32_t r2 = ActualRow + a.lastRow, c2 = ActualCol + a.lastCol;
    if (r1 > r2 || c1 > c2) continue;
    changed.emplace_back();
    sw_dlg::MakeTArea(changed.back(), r1, c1, r2, c2);
    if (PasteMode & pmValues) Expression.ClearArea(ActualLayer, r1, c1, r2, c2);
    if (clear != 0) PDTA->ClearArea(r1, c1, r2 - r1 + 1, c2 - c1 + 1, clear);
    CopyCutData(0, a.firstCol, a.firstRow, a.lastCol, a.lastRow, c1, r1, &from, (PasteMode & ~pmSizes) | pmPaste);
  }
  if (PasteMode & pmValues) Expression.SortExprList();
  // The frames go with the paste's undo group.
  RecordPastedFrames(undoGroup, PasteFrames(from));
  PasteSizes(from, nRows, nCols);
  vgr::SetStockMouse(kNormalMouse);
  ClipChanged(*this, changed);
  UpdateStyleBox((PasteMode & pmAttributes) != 0);
  return true;
}

std::vector<gr_dta::CFrameListElem*> CTableView::PasteFrames(CTableView& scratch) {
  // The frames keep their offsets from the block's corner.
  std::vector<gr_dta::CFrameListElem*> pasted;
  for (const auto& f : scratch.FrameList.Elements()) {
    vdata::CDataView* made = gr_dta::CopyOfFrame(*f);
    if (made == nullptr) continue;
    if (f->kind == gr_dta::fkGraph) BindGraph(made);
    std::int32_t x = 0, y = 0;
    ViewPosOf(*this, AbsX(*this, ActualCol) + f->x, AbsY(*this, ActualRow) + f->y, x, y);
    const std::size_t before = FrameList.Count();
    InitDV(made, x, y);
    if (FrameList.Count() > before) pasted.push_back(FrameList.Elements().front().get());
  }
  return pasted;
}

void CTableView::PasteSizes(CTableView& scratch, std::int32_t rows, std::int32_t cols) {
  if ((PasteMode & pmSizes) == 0) return;
  for (std::int32_t c = 0; c < cols; ++c)
    ColSize.SetSize(std::uint32_t(ActualCol + c), scratch.ColSize.GetSize(std::uint32_t(c)));
  for (std::int32_t r = 0; r < rows; ++r)
    RowSize.SetSize(std::uint32_t(ActualRow + r), scratch.RowSize.GetSize(std::uint32_t(r)));
}

void CTableView::UpdateStyleBox(bool refill) {
  if (PToolBox == nullptr || PDTA == nullptr) return;
  if (refill) InitStyle();
  SelectStyleInBox(PDTA->item.style);
  DisplayELine();
}

void CTableView::PasteText() {
  void* block = nullptr;
  qk::DWORD length = 0;
  if (!utilkit::GetClipboardTextAlloc(block, length) || block == nullptr) return;
  std::string text(static_cast<const char*>(block), length);
  rtbase::StorageFree(block);
  text.resize(std::min(text.size(), text.find('\0')));
  const std::vector<std::vector<std::string>> lines = TextCells(text);
  if (lines.empty()) return;
  const std::int32_t cursorRow = ActualRow, cursorCol = ActualCol;
  const std::int32_t rows = std::min(std::int32_t(lines.size()), Rows - cursorRow);
  std::int32_t cols = 1;
  for (const std::vector<std::string>& cells : lines) cols = std::max(cols, std::int32_t(cells.size()));
  cols = std::min(cols, Cols - cursorCol);
  PDTA->SeekLayer(ActualLayer);
  // The cells the text reaches must all be writable.
  if (PDTA->IsRO(cursorRow, cursorCol, rows, cols)) {
    RO(roBlock);
    return;
  }
  // One undo step holding every cell the text reaches.
  PDTA->UndoStart(ActualLayer, ActualRow, ActualCol, ActualRow, ActualCol, ActualRow, ActualCol, sw_dta::ukValues, 0,
                  &Expression);
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::vector<std::string>& cells = lines[std::size_t(r)];
    for (std::int32_t c = 0; c < cols && c < std::int32_t(cells.size()); ++c) {
      // An empty cell of the text leaves the table's cell as it is.
      const std::string& cell = cells[std::size_t(c)];
      if (cell.empty()) continue;
      ActualRow = cursorRow + r;
      ActualCol = cursorCol + c;
      PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
      PDTA->AppendElem(0, &Expression);
      PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
      char buf[kTextHigh + 1] = {};
      std::memcpy(buf, cell.data(), std::min({cell.size(), kPasteLineChars, std::size_t(kTextHigh)}));
      if (MakeActualItem(kTextHigh, buf, false)) {
        PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
        PDTA->PutElem();
        PDTA->SendEvent();
      }
    }
  }
  PDTA->UndoFinish();
  ActualRow = cursorRow;
  ActualCol = cursorCol;
  sw_dlg::TTableArea reached;
  sw_dlg::MakeTArea(reached, cursorRow, cursorCol, cursorRow + rows - 1, cursorCol + cols - 1);
  ClipChanged(*this, {reached});
  UpdateStyleBox(false);
}

}  // namespace dv_grid
