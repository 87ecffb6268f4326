// The left mouse button on the table view: a click moves the cursor
// (without scrolling inside the locked titles), a drag marks an area
// (Shift stretches the newest one, Ctrl adds one in front of the others)
// and scrolls across the titles and the view's edges, and a drag of the
// fill handle stretches the block along its longer axis and fills it from
// the cursor cell (a series, or a copy with Ctrl) as one undo step.
#include <algorithm>
#include <cstdlib>

#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "views/vdlg.h"
#include "w32/msgbox.h"
#include "view_input.h"

namespace dv_grid {

namespace {

// How far the pointer may move from the press before marking starts.
constexpr std::int32_t kMarkThreshold = 3;
// The fill handle's hit square reaches this far around its corner.
constexpr std::int32_t kHandleReach = 3;

bool ShiftHeld(const vcore::TEvent& e) { return (vcore::FoldShift(e.Info) & vcore::kcShift) != 0; }
bool CtrlHeld(const vcore::TEvent& e) { return (e.Info & vcore::kcCtrl) != 0; }

}  // namespace

bool CTableView::OnFillHandle(std::int32_t x, std::int32_t y) {
  const sw_dlg::TTableArea b = CurrentBlock();
  const std::int32_t right = GetXPos(b.lastCol) + ColSize.GetSize(std::uint32_t(b.lastCol));
  const std::int32_t bottom = GetYPos(b.lastRow) + RowSize.GetSize(std::uint32_t(b.lastRow));
  return std::abs(x - right) <= kHandleReach && std::abs(y - bottom) <= kHandleReach;
}

void CTableView::ReceiveLeftDown(vcore::TEvent* event) {
  if (OnFillHandle(event->X(), event->Y)) {
    SetSelect(true);
    FillByHandle(event);
    return;
  }
  if (PToolBox != nullptr && PEditLine != nullptr && PEditLine->IsSelected()) EditLineEntry = 1;
  MarkByMouse(event);
}

void CTableView::ClickItem(vcore::TEvent* event) {
  const std::int32_t col = GetAbsCol(event->X()), row = GetAbsRow(event->Y);
  if ((TitleCols == 0 || col >= TitleCols) && (TitleRows == 0 || row >= TitleRows)) {
    SetItem(col, row);
    return;
  }
  BeginCursorMove();
  ActualCol = std::clamp(col, 0, std::max(Cols - 1, 0));
  ActualRow = std::clamp(row, 0, std::max(Rows - 1, 0));
  SetBlock(ActualRow, ActualCol, ActualRow, ActualCol);
  EndCursorMove(true, true);
  SetSelect(true);
}

void CTableView::ExtendBlockTo(vcore::TEvent* event, bool convert) {
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  std::int32_t x = event->X(), y = event->Y;
  if (convert) ConvertToRel(x, y);
  std::int32_t row = 0, col = 0;
  GetAbsPos(x, y, row, col);
  sw_dlg::TTableArea old;
  const bool hadArea = SelectAreas.GetFirstArea(old);
  sw_dlg::TTableArea a;
  sw_dlg::MakeTArea(a, ActualRow, ActualCol, row, col);
  // An area stretched from the cursor at its corner changes as a drag
  // changes it: the cells that leave it or join it are inverted (a region
  // repaint leaves an empty row's cells outside the marks as they are).
  sw_dlg::TTableArea shown = old;
  if (hadArea) MarkItem(ActualRow, ActualCol, row, col, shown);
  const bool inverted = hadArea && shown.firstRow == a.firstRow && shown.firstCol == a.firstCol &&
                        shown.lastRow == a.lastRow && shown.lastCol == a.lastCol;
  SelectAreas.SetFirstArea(a);
  SetBlock(a.firstRow, a.firstCol, a.lastRow, a.lastCol);
  // Otherwise the cells the old area held and the new one does not are
  // repainted too.
  if (hadArea && !inverted)
    PaintViewRegion(std::min(old.firstRow, a.firstRow), std::min(old.firstCol, a.firstCol),
                    std::max(old.lastRow, a.lastRow), std::max(old.lastCol, a.lastCol));
  else PaintViewRegion(a.firstRow, a.firstCol, a.lastRow, a.lastCol);
  PaintViewPrintBorder();
  PaintViewSelectBorder(true);
}

void CTableView::MarkByMouse(vcore::TEvent* event) {
  const bool shift = ShiftHeld(*event);
  if ((Options & opAddArea) == 0 && !shift) DeselectArea();
  Options |= opMouseMarking;
  const std::int32_t pressX = event->X(), pressY = event->Y;
  if (shift) {
    if (SelectAreas.first == nullptr) {
      sw_dlg::TTableArea cursor;
      sw_dlg::MakeTArea(cursor, ActualRow, ActualCol, ActualRow, ActualCol);
      SelectAreas.MkFirstArea(cursor);
    }
    ExtendBlockTo(event, false);
    PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
    AreaListOn = 1;
  } else {
    ClickItem(event);
  }
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  std::int32_t row = 0, col = 0;
  GetAbsPos(pressX, pressY, row, col);
  // A plain press puts its cell in front of the list once marking starts:
  // what the list holds is painted marked.
  sw_dlg::TTableArea area;
  if (shift) SelectAreas.GetFirstArea(area);
  else sw_dlg::MakeTArea(area, row, col, row, col);
  TDrag drag = StartDrag(*this, row, col);
  vgr::SetStockMouse(kMarkMouse);
  {
    CInputHold hold(*this);
    // A move (or a capture tick) of the drag.
    auto track = [&](const vcore::TEvent& e) {
      if (e.Kind != vcore::evMouseMove && e.Kind != vcore::evMouseAuto) return;
      if (!AreaListOn) {
        if (e.Kind != vcore::evMouseMove ||
            (std::abs(e.X() - pressX) <= kMarkThreshold && std::abs(e.Y - pressY) <= kMarkThreshold))
          return;
        SelectAreas.MkFirstArea(area);
        PaintViewSelectRegion(area.firstRow, area.firstCol, area.lastRow, area.lastCol);
        AreaListOn = 1;
      }
      std::int32_t r = 0, c = 0;
      if (!DragCell(*this, e, drag, r, c)) return;
      MarkItem(ActualRow, ActualCol, r, c, area);
      SelectAreas.SetFirstArea(area);
    };
    vcore::TEvent e;
    // The press stretched the area: while Shift stays held each further
    // press stretches it again, and a move with the button held drags on
    // from there. The first event without Shift ends the wait at a move
    // or a release.
    bool dragging = true;
    if (shift) {
      bool held = true, extending = true;
      for (;;) {
        if (!NextViewEvent(*this, e)) {
          dragging = false;
          break;
        }
        // A release while the button is up already (the capture's own
        // word that the buttons went up) tells nothing new.
        if (e.Kind == vcore::evMouseUp && !held) continue;
        if ((e.Kind & (vcore::evMouseDown | vcore::evMouseUp | vcore::evMouseMove)) != 0 && !ShiftHeld(e))
          extending = false;
        if (extending && e.Kind == vcore::evMouseDown) {
          ExtendBlockTo(&e, false);
          PaintViewSelectBorder(false);  // hidden while marking goes on
          SelectAreas.GetFirstArea(area);
          held = true;
        } else if (extending && e.Kind == vcore::evMouseUp) {
          held = false;
        } else if ((e.Kind == vcore::evMouseMove && (held || !extending)) || e.Kind == vcore::evMouseUp) {
          dragging = held && e.Kind == vcore::evMouseMove;
          break;
        }
      }
      if (dragging) track(e);
    }
    while (dragging && NextViewEvent(*this, e) && e.Kind != vcore::evMouseUp) track(e);
    if (AreaListOn && SelectAreas.IsAnyAndWidthFirstArea())
      PaintViewRegion(area.firstRow, area.firstCol, area.lastRow, area.lastCol);
    if (AreaListOn) SelectAreas.SetFirstArea2(area);
    Options &= ~opMouseMarking;
    if (PToolBox != nullptr && PEditLine != nullptr) PEditLine->InvalidateView();
    PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
    if (AreaListOn) {
      SetBlock(area.firstRow, area.firstCol, area.lastRow, area.lastCol);
      EnableMarkedCommands(*this);
    }
    AreaListOn = 0;
    PaintViewPrintBorder();
    PaintViewSelectBorder(true);
    Options &= ~opAddArea;
  }
  vgr::SetStockMouse(kNormalMouse);
  CalcSelectArea();
}

void CTableView::StretchFillBlock(std::int32_t row, std::int32_t col) {
  sw_dlg::TTableArea a;
  if (std::abs(row - ActualRow) > std::abs(col - ActualCol)) sw_dlg::MakeTArea(a, ActualRow, ActualCol, row, ActualCol);
  else sw_dlg::MakeTArea(a, ActualRow, ActualCol, ActualRow, col);
  const sw_dlg::TTableArea b = CurrentBlock();
  if (a.firstRow == b.firstRow && a.firstCol == b.firstCol && a.lastRow == b.lastRow && a.lastCol == b.lastCol) return;
  PaintViewSelectBorder(false);
  PaintViewPrintBorder();
  SetBlock(a.firstRow, a.firstCol, a.lastRow, a.lastCol);
  PaintViewPrintBorder();
  PaintViewSelectBorder(true);
}

void CTableView::FillByHandle(vcore::TEvent* event) {
  if (PDTA == nullptr) return;
  const bool copy = CtrlHeld(*event);
  const sw_dlg::TTableArea source = CurrentBlock();
  DeselectArea();
  vgr::SetStockMouse(kFillMouse);
  {
    CInputHold hold(*this);
    TDrag drag = StartDrag(*this, source.lastRow, source.lastCol);
    vcore::TEvent e;
    while (NextViewEvent(*this, e) && e.Kind != vcore::evMouseUp) {
      if (e.Kind != vcore::evMouseMove && e.Kind != vcore::evMouseAuto) continue;
      std::int32_t r = 0, c = 0;
      if (DragCell(*this, e, drag, r, c)) StretchFillBlock(r, c);
    }
  }
  const sw_dlg::TTableArea b = CurrentBlock();
  const bool cursorCell = PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
  const gr_dta::TItem cursor = PDTA->item;
  PDTA->SeekLayer(ActualLayer);
  if (PDTA->IsRO(b.firstRow, b.firstCol, b.rowSpan + 1, b.colSpan + 1)) {
    RO(roBlock);
    SeekActualItem(true);
  } else if (cursorCell && Expression.AreaInPMatrix(ActualLayer, b.firstRow, b.firstCol, b.lastRow, b.lastCol)) {
    vcore::MessageBeep(w32::MB_OK);
    vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_DoNotChangeArea, nullptr, nullptr, vdlg::mbOK,
                       vdlg::miExclamation);
  } else if (cursorCell) {
    if (Options & opUndo) {
      PDTA->UndoStart(ActualLayer, ActualRow, ActualCol, b.firstRow, b.firstCol, b.lastRow, b.lastCol,
                      sw_dta::ukFill, 0, &Expression);
      PDTA->AppendElem(0, &Expression);
      PDTA->UndoFinish();
    }
    // The step: from the cursor's number to the source block's last one
    // in the cursor's row (column) over the source's span.
    double step = 1.0;
    const bool number = cursor.type == gr_dta::ctNumber;
    auto stepTo = [&](std::int32_t row, std::int32_t col, std::int32_t span) {
      if (!number || span <= 0) return;
      PDTA->ReadLayerElem(ActualLayer, row, col);
      if (PDTA->item.type == gr_dta::ctNumber)
        step = (gr_dta::ItemReal(PDTA->item) - gr_dta::ItemReal(cursor)) / double(span);
    };
    std::uint32_t direction = 0;
    if (b.rowSpan == 0) {
      direction = ActualCol == b.firstCol ? sw_dta::fdRight : sw_dta::fdLeft;
      stepTo(ActualRow, source.lastCol, source.colSpan);
    } else {
      direction = ActualRow == b.firstRow ? sw_dta::fdDown : sw_dta::fdUp;
      stepTo(source.lastRow, ActualCol, source.rowSpan);
    }
    PDTA->FillArea(ActualLayer, b.firstRow, b.firstCol, b.lastRow, b.lastCol, direction, copy ? 1 : 0,
                   sw_dta::fmWhole, step, &Expression);
    if (AutoCalc) Recalculate(true);
    PaintViewSelectBorder(false);
    PaintViewPrintBorder();
    if (TitleCols > 0) PaintViewRegion(b.firstRow, TitleCol, b.lastRow, TitleCols - 1);
    PaintViewRegion(b.firstRow, LogPos.x, b.lastRow, LogPos.x + LogSize.x);
    PaintViewPrintBorder();
    PaintViewSelectBorder(true);
    SeekActualItem(true);
    PaintModified(true);
  }
  vgr::SetStockMouse(kNormalMouse);
}

}  // namespace dv_grid
