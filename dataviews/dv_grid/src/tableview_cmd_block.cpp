// Marking blocks of the table view and the two modal picks: stretching a
// marked rectangle with only the cells whose marking changes inverted, an
// area marked on request (command 2120),
// the mark block box, the lock and hide attributes of the marked cells,
// the edit line taking the keys; marking by Shift with the arrow and page
// keys; and the automatic sum and average, which proposes the run of
// numbers beside the cursor, lets the mouse pick another range under a
// moving dashed frame and enters the formula.
#include <algorithm>
#include <array>
#include <string>

#include "cellcmd_walk.h"
#include "view_input.h"

namespace dv_grid {

namespace {

constexpr std::uint32_t kFormulaHigh = 80;
constexpr std::uint32_t kEnterKey = 0x0D0D;
constexpr std::uint32_t kEscKey = 0x1B1B;
constexpr vgr::TColor kMarqueeInk = 0x7F7F7F;
constexpr std::uint32_t kMarqueePhases = 3;
constexpr std::uint32_t kVirtualShift = 0x10;

bool Inside(const sw_dlg::TTableArea& a, std::int32_t row, std::int32_t col) {
  return row >= a.firstRow && row <= a.lastRow && col >= a.firstCol && col <= a.lastCol;
}

bool IsCorner(const sw_dlg::TTableArea& a, std::int32_t row, std::int32_t col) {
  return (row == a.firstRow || row == a.lastRow) && (col == a.firstCol || col == a.lastCol);
}

// The cell names of an area: "A1:B3".
std::string RangeName(const sw_dlg::TTableArea& a) {
  char from[13] = {}, to[13] = {};
  sw_dlg::GetItemName(a.firstRow + 1, a.firstCol, from);
  sw_dlg::GetItemName(a.lastRow + 1, a.lastCol, to);
  return std::string(from) + ":" + to;
}

bool IsNumberCell(CTableView& v, std::int32_t row, std::int32_t col) {
  if (!v.PDTA->ReadElem(row, col)) return false;
  const std::uint8_t t = v.PDTA->item.type;
  return t == gr_dta::ctNumber || t == gr_dta::ctFormulaNumber || t == gr_dta::ctArrayNumber;
}

// One pick of the automatic sum.
struct FormulaPick {
  std::string prefix;
  std::string formula;
  std::int32_t endRow = 0, endCol = 0;
  vcore::TRect inner{};
  bool accepted = false;
  gr_dta::TItem saved{};
  sw_dlg::TTableArea area{};
};

// The edit line of the tool box, when the view has one.
CEditLine* ToolLine(CTableView& v) { return v.PToolBox != nullptr ? v.PEditLine : nullptr; }

// The edit line's label anew (the size of the area being marked while
// the marking runs, else the cursor cell) and repainted.
void RelabelLine(CTableView& v) {
  if (CEditLine* line = ToolLine(v); line != nullptr) {
    line->UpdateAddressLabel();
    line->InvalidateView();
  }
}

// The formula as it stands, in the edit line and in the cursor cell.
void ShowFormula(CTableView& v, FormulaPick& p) {
  if (CEditLine* line = ToolLine(v); line != nullptr && line->Box() != nullptr) {
    line->Box()->SetText(p.formula.c_str());
    line->InvalidateView();
  }
  if (!v.IsVisibleItem(0, v.ActualRow, v.ActualCol)) return;
  v.EditRect = p.inner;
  v.PDTA->item = p.saved;
  v.PutEditBuffer(kFormulaHigh, p.formula.c_str());
}

}  // namespace

// --- Marking ------------------------------------------------------------------------------------------

void CTableView::MarkItem(std::int32_t anchorRow, std::int32_t anchorCol, std::int32_t row, std::int32_t col,
                          sw_dlg::TTableArea& area) {
  const sw_dlg::TTableArea old = area;
  if (IsCorner(old, anchorRow, anchorCol)) sw_dlg::MakeTArea(area, anchorRow, anchorCol, row, col);
  area.colSpan = area.lastCol - area.firstCol;
  area.rowSpan = area.lastRow - area.firstRow;
  if (old.firstRow == area.firstRow && old.firstCol == area.firstCol && old.lastRow == area.lastRow &&
      old.lastCol == area.lastCol)
    return;
  // The two rectangles cut the plane into at most 3 x 3 pieces; each piece
  // lies wholly inside or outside either, and those inside exactly one of
  // them change their marking. Pieces next to each other in one band are
  // inverted together.
  std::array<std::int32_t, 4> rows = {old.firstRow, old.lastRow + 1, area.firstRow, area.lastRow + 1};
  std::array<std::int32_t, 4> cols = {old.firstCol, old.lastCol + 1, area.firstCol, area.lastCol + 1};
  std::sort(rows.begin(), rows.end());
  std::sort(cols.begin(), cols.end());
  for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
    if (rows[i] == rows[i + 1]) continue;
    std::int32_t runFrom = -1, runTo = -1;
    auto flush = [&] {
      if (runFrom >= 0) PaintViewSelectRegion(rows[i], runFrom, rows[i + 1] - 1, runTo);
      runFrom = -1;
    };
    for (std::size_t j = 0; j + 1 < cols.size(); ++j) {
      if (cols[j] == cols[j + 1]) continue;
      const bool changes = Inside(old, rows[i], cols[j]) != Inside(area, rows[i], cols[j]);
      if (!changes) {
        flush();
        continue;
      }
      if (runFrom < 0) runFrom = cols[j];
      runTo = cols[j + 1] - 1;
    }
    flush();
  }
}

void CTableView::MarkItemCommand(const std::int32_t* words) {
  if (words == nullptr || Rows < 1 || Cols < 1) return;
  auto row = [this](std::int32_t r) { return std::clamp(r, 0, Rows - 1); };
  auto col = [this](std::int32_t c) { return std::clamp(c, 0, Cols - 1); };
  const std::int32_t r1 = row(words[0]), c1 = col(words[1]), r2 = row(words[2]), c2 = col(words[3]);
  // From the anchor cell, marked alone, to the whole area.
  sw_dlg::TTableArea area;
  sw_dlg::MakeTArea(area, r1, c1, r1, c1);
  PaintViewSelectRegion(r1, c1, r1, c1);
  MarkItem(r1, c1, r2, c2, area);
  SelectAreas.SetFirstArea(area);
  AreaListOn = 1;
  if (PEditLine != nullptr)
    PEditLine->ShowAreaSize(area.lastCol - area.firstCol + 1, area.lastRow - area.firstRow + 1);
}

void CTableView::MarkBlockDialog() {
  TCellDialogRequest r;
  r.which = TCellDialog::MarkBlock;
  r.row1 = r.row2 = ActualRow;
  r.col1 = r.col2 = ActualCol;
  r.add = MarkAdd != 0;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  MarkAdd = r.add ? 1 : 0;
  SelectBlock(MarkAdd != 0, 0, r.row1, r.col1, r.row2, r.col2);
  CalcSelectArea();
}

void CTableView::CellAttrib() {
  if (PDTA == nullptr) return;
  PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
  TCellDialogRequest r;
  r.which = TCellDialog::Attributes;
  r.mode = PDTA->item.attrib;
  r.several = SelectAreas.CellsInArea() > 1;
  if (RunCellDialog(*this, r) != kDialogOK) return;
  constexpr std::uint32_t kKeepLock = 1u << 17, kKeepHide = 1u << 16;
  const std::uint32_t set = r.mode;
  CCellWalk walk(*this, CommandAreas(*this), false, sw_dta::ukAttrib, 0, false);
  walk.Cells([&](std::int32_t, std::int32_t) {
    walk.ChangeItem([&](gr_dta::TItem& item) {
      if (!(set & kKeepLock)) item.attrib = std::uint8_t((item.attrib & ~gr_dta::caLocked) | (set & gr_dta::caLocked));
      if (!(set & kKeepHide)) item.attrib = std::uint8_t((item.attrib & ~gr_dta::caHidden) | (set & gr_dta::caHidden));
      if (item.type == gr_dta::ctEmpty && (set & (gr_dta::caLocked | gr_dta::caHidden))) item.type = gr_dta::ctFormat;
      // Only a cell left with no attribute at all and no style goes; a
      // lock or hiding kept by the box's third state keeps its cell.
      else if (item.type == gr_dta::ctFormat && set == 0 && item.attrib == 0 && item.style == 0 &&
               item.privateParts == 0)
        item.type = gr_dta::ctEmpty;
    });
  });
  walk.Finish(false);
  DisplayELine();
}

void CTableView::EditItemCommand() {
  CEditLineBox* box = PEditLine != nullptr ? PEditLine->Box() : nullptr;
  if (PToolBox == nullptr || (PaintStatus & psToolBox) == 0 || box == nullptr) return;
  // Typing goes on in the edit line, after its text.
  EditLineEntry = 1;
  box->Select();
  box->SetCaret(std::uint32_t(box->Text().size()));
}

// --- Marking by keys ----------------------------------------------------------------------------------

void CTableView::MarkBlockByKeys(std::uint32_t startKey) {
  if (PDTA == nullptr) return;
  // A block marked with the cursor at one of its corners grows from its
  // far corner, as a further key of the same hold would move it; with
  // Ctrl a new area starts at the cursor beside it.
  const sw_dlg::TTableArea marked = CurrentBlock();
  const bool cornered = (Options & opAddArea) == 0 &&
                        (marked.firstRow == ActualRow || marked.lastRow == ActualRow) &&
                        (marked.firstCol == ActualCol || marked.lastCol == ActualCol);
  std::int32_t endRow = ActualRow, endCol = ActualCol;
  if (cornered) {
    endRow = marked.firstRow == ActualRow ? marked.lastRow : marked.firstRow;
    endCol = marked.firstCol == ActualCol ? marked.lastCol : marked.firstCol;
  }
  if ((Options & opAddArea) == 0) DeselectArea();
  Options &= ~opAddArea;
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  sw_dlg::TTableArea area;
  sw_dlg::MakeTArea(area, ActualRow, ActualCol, ActualRow, ActualCol);
  SelectAreas.MkFirstArea(area);
  AreaListOn = 1;
  PaintViewSelectRegion(area.firstRow, area.firstCol, area.lastRow, area.lastCol);
  Options |= opMouseMarking;
  // A key moves the corner (any other leaves it); the block is marked
  // anew from the cursor to it.
  auto move = [&](std::uint32_t code) {
    const bool ctrl = (code & vcore::kcCtrl) != 0;
    switch (vcore::KeyVirtual(code)) {
      case vcore::VK_PRIOR: endRow = std::max(endRow - LogSize.y, 0); break;
      case vcore::VK_NEXT: endRow = std::min(endRow + LogSize.y, Rows - 1); break;
      case vcore::VK_LEFT:
        if (ctrl) endCol = std::max(endCol - LogSize.x, 0);
        else if (endCol > TitleCol) --endCol;
        break;
      case vcore::VK_UP:
        if (endRow > TitleRow) --endRow;
        break;
      case vcore::VK_RIGHT: endCol = std::min(endCol + (ctrl ? LogSize.x : 1), Cols - 1); break;
      case vcore::VK_DOWN: endRow = std::min(endRow + 1, Rows - 1); break;
      default: return false;
    }
    return true;
  };
  auto mark = [&] {
    if (endRow < LogPos.y || endRow >= LogPos.y + LogSize.y || endCol < LogPos.x || endCol >= LogPos.x + LogSize.x)
      SetLogPos(endRow, endCol);
    MarkItem(ActualRow, ActualCol, endRow, endCol, area);
    SelectAreas.SetFirstArea2(area);
    RelabelLine(*this);
  };
  move(startKey);
  mark();
  {
    CInputHold hold(*this);
    vcore::TEvent e;
    while (NextViewEvent(*this, e)) {
      if ((e.Kind & vcore::evKeyboard) == 0) continue;
      const std::uint32_t code = vcore::FoldShift(e.Code);
      if ((code & vcore::kcShift) == 0 || vcore::KeyVirtual(code) == kVirtualShift) break;
      if ((e.Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) == 0 || !move(code)) continue;
      mark();
    }
  }
  Options &= ~opMouseMarking;
  AreaListOn = 0;
  RelabelLine(*this);
  EnableMarkedCommands(*this);
  PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
  SetBlock(area.firstRow, area.firstCol, area.lastRow, area.lastCol);
  PaintViewPrintBorder();
  PaintViewSelectBorder(true);
  CalcSelectArea();
}

// --- The automatic sum and average ---------------------------------------------------------------------

void CTableView::StepMarquee() {
  Marquee.phase = (Marquee.phase + 1) % kMarqueePhases;
  const auto phase = std::int32_t(Marquee.phase);
  const std::int32_t lastCol = Marquee.col + Marquee.cols, lastRow = Marquee.row + Marquee.rows;
  const std::int32_t x = GetXPos(Marquee.col), y = GetYPos(Marquee.row);
  const std::int32_t w = GetXPos(lastCol) + ColSize.GetSize(std::uint32_t(lastCol)) - x - VGridWidth;
  const std::int32_t h = GetYPos(lastRow) + RowSize.GetSize(std::uint32_t(lastRow)) - y - HGridWidth;
  if (x < TitleWidth || y < TitleHeight || !InitGC()) return;
  SetInk(kMarqueeInk, vgr::isDot);
  SetWriteMode(vgr::wmXor);
  vgr::Frame(x, y, w, h, 1);
  vgr::Line(x + 1 + phase, y + 1, x + w - 1, y + 1);
  vgr::Line(x + w - 2, y + 1 + phase, x + w - 2, y + h - 2);
  vgr::Line(x + w - phase - 1, y + h - 2, x + 1, y + h - 2);
  vgr::Line(x + 1, y + h - phase - 1, x + 1, y + 1);
  SetWriteMode(vgr::wmPaint);
  SetInk(kMarqueeInk, vgr::isSolid);
  DoneGC();
}

void CTableView::AutoFormula(std::uint32_t length, const char* prefix) {
  if (PDTA == nullptr || prefix == nullptr) return;
  FormulaPick p;
  p.prefix.assign(prefix, std::min<std::size_t>(length, std::char_traits<char>::length(prefix)));
  // The inside of the cursor cell, within its borders.
  InitEditBuffer();
  p.inner = EditRect;
  p.saved = PDTA->item;
  Marquee = {ActualCol, ActualRow, 0, 0, 0};
  DeselectArea();
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  view::RegisterTimer(this, kMarqueePeriod);
  // The run of numbers next to the cursor: upwards, leftwards, downwards,
  // rightwards; the first direction with one wins.
  p.endRow = ActualRow;
  p.endCol = ActualCol;
  for (std::int32_t r = ActualRow - 1; r >= 0 && IsNumberCell(*this, r, ActualCol); --r) p.endRow = r;
  if (p.endRow == ActualRow)
    for (std::int32_t c = ActualCol - 1; c >= 0 && IsNumberCell(*this, ActualRow, c); --c) p.endCol = c;
  if (p.endRow == ActualRow && p.endCol == ActualCol)
    for (std::int32_t r = ActualRow + 1; r <= Rows - 1 && IsNumberCell(*this, r, ActualCol); ++r) p.endRow = r;
  if (p.endRow == ActualRow && p.endCol == ActualCol)
    for (std::int32_t c = ActualCol + 1; c <= Cols - 1 && IsNumberCell(*this, ActualRow, c); ++c) p.endCol = c;
  p.formula = p.prefix;
  bool range = true;
  if (p.endRow < ActualRow) sw_dlg::MakeTArea(p.area, p.endRow, ActualCol, ActualRow - 1, ActualCol);
  else if (p.endRow > ActualRow) sw_dlg::MakeTArea(p.area, ActualRow + 1, ActualCol, p.endRow, ActualCol);
  else if (p.endCol < ActualCol) sw_dlg::MakeTArea(p.area, ActualRow, p.endCol, ActualRow, ActualCol - 1);
  else if (p.endCol > ActualCol) sw_dlg::MakeTArea(p.area, ActualRow, ActualCol + 1, ActualRow, p.endCol);
  else range = false;
  if (range) {
    SelectAreas.AddArea(p.area);
    p.formula += RangeName(p.area);
  }
  p.formula += " )";
  ShowFormula(*this, p);
  p.accepted = true;
  if (range) {
    PaintViewPrintBorder();
    PaintViewSelectRegion(p.area.firstRow, p.area.firstCol, p.area.lastRow, p.area.lastCol);
    PaintViewPrintBorder();
  }
  vgr::SetStockMouse(kPickMouse);
  {
    CInputHold hold(*this);
    vcore::TEvent e;
    bool done = false;
    bool dragging = false;
    std::int32_t anchorRow = 0, anchorCol = 0;
    TDrag drag;
    while (!done && NextViewEvent(*this, e)) {
      if (e.Kind == vcore::evTimer) {
        StepMarquee();
        continue;
      }
      if (e.Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) {
        if (e.Code == kEnterKey) done = true;
        else if (e.Code == kEscKey) done = true, p.accepted = false;
        continue;
      }
      if (e.Kind == vcore::evMouseDown && e.Button() == vcore::mbRight) {
        done = true;
        p.accepted = false;
        continue;
      }
      const std::int32_t x = e.X(), y = e.Y;
      if (e.Kind == vcore::evMouseDown && e.Button() == vcore::mbLeft) {
        if (x < 0 || y < 0 || x >= Rect.w || y >= Rect.h) {
          done = true;
          continue;
        }
        DeselectArea();
        PaintViewSelectBorder(false);
        GetAbsPos(x, y, anchorRow, anchorCol);
        drag = StartDrag(*this, anchorRow, anchorCol);
        sw_dlg::MakeTArea(p.area, anchorRow, anchorCol, anchorRow, anchorCol);
        PaintViewSelectRegion(anchorRow, anchorCol, anchorRow, anchorCol);
        SelectAreas.AddArea(p.area);
        dragging = true;
      } else if (e.Kind == vcore::evMouseUp) {
        dragging = false;
        continue;
      } else if (dragging && (e.Kind == vcore::evMouseMove || e.Kind == vcore::evMouseAuto)) {
        // The view scrolls past its edges and across the locked titles as
        // in any drag.
        std::int32_t row = 0, col = 0;
        bool overTitles = false;
        if (!DragCell(*this, e, drag, row, col, &overTitles)) continue;
        MarkItem(anchorRow, anchorCol, row, col, p.area);
        SelectAreas.SetFirstArea(p.area);
        if (CEditLine* line = ToolLine(*this); line != nullptr && overTitles && e.Kind == vcore::evMouseMove)
          line->ShowAreaSize(p.area.lastCol - p.area.firstCol + 1, p.area.lastRow - p.area.firstRow + 1, true);
      } else {
        continue;
      }
      p.formula = p.prefix + RangeName(p.area) + " )";
      ShowFormula(*this, p);
    }
  }
  auto repaintCell = [this] {
    SeekActualItem(true);
    PaintViewSelectBorder(false);
    PaintViewItem();
    PaintViewSelectBorder(true);
  };
  if (CEditLine* line = ToolLine(*this); line != nullptr && line->Box() != nullptr) line->Box()->StateSet = 0;
  // The label names the cursor cell again.
  RelabelLine(*this);
  // Accepted or not, the pick is a step of the cursor cell.
  PDTA->UndoStart(ActualLayer, ActualRow, ActualCol, ActualRow, ActualCol, ActualRow, ActualCol, sw_dta::ukValues, 0,
                  &Expression);
  PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
  PDTA->AppendElem(0, &Expression);
  if (p.accepted) {
    Expression.DisposeExprList();
    char error[kTextHigh + 1] = {};
    if (!Expression.AddExprList(ActualLayer, ActualRow, ActualCol, kFormulaHigh, p.formula.c_str(), kTextHigh, error)) {
      // A refused formula leaves the number 0.
      PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
      Expression.DisposeExprList();
      PDTA->item.exprRef = 0;
      PDTA->item.type = gr_dta::ctNumber;
      gr_dta::SetItemReal(PDTA->item, 0);
      PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
      PDTA->PutElem();
    }
    PaintModified(true);
    OnCell();
  } else {
    // The cell as it was, in the table and in the edit line.
    repaintCell();
    DisplayELine();
  }
  PDTA->UndoFinish();
  view::ForgetTimer(this);
  PaintViewPrintBorder();
  PaintViewSelectBorder(true);
  DeselectArea();
  if (AutoCalc) Recalculate(true);
  else repaintCell();
  DisplayELine();
  vgr::SetStockMouse(kNormalMouse);
}

}  // namespace dv_grid
