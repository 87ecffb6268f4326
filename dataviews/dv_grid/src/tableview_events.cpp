// The table view's event entry and command dispatcher: the notifications
// and the subclass's codes first, the repaint of an array formula's
// cells, an embedded DataView taken out for editing and put back, drops,
// the keys translated, the cursor keys, typing into cells and the left
// button (on a frame or its handles first), then the structural commands
// (layers, rows and columns, sizes, titles and frames),
// the commands the view serves itself (undo and redo with their enabling,
// clearing all layers, the page breaks, the properties sheet, marking an
// area on request, the clipboard,
// sorting, find and replace); the rest goes on to the framework.
#include "dv_grid/dlg_print.h"
#include "dv_grid/tableview.h"

#include "dv_grid/texts.h"
#include "views/vdlg.h"

namespace dv_grid {

void CTableView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  // A press ends the editing in the edit line first (a refused entry keeps
  // it there), then takes the focus.
  if (event->Kind == vcore::evMouseDown) {
    if (PToolBox != nullptr && PEditLine != nullptr && PEditLine->Box() != nullptr && PEditLine->Box()->Editing) {
      vcore::TEvent end;
      end.Kind = evCommand;
      end.Code = cmEndEditLine;
      PEditLine->ReceiveEvent(&end);
      if (PEditLine->Box()->Editing) {
        StopEvent(event);
        return;
      }
    }
    Select();
  }
  // A close, Exit, New, Open or a stop takes the value still being typed
  // into its cell first, asking nothing (a formula that does not compile
  // is kept as an erroneous entry); the broadcast goes on.
  if (event->Kind == vcore::evBroadcast && event->Code == vdata::cmTakeTypedEdits && PEditLine != nullptr)
    PEditLine->KeepTyped();
  if ((event->Kind & evNotify) && event->Code == kCmDocumentChanged && event->Data != static_cast<void*>(this)) {
    PaintModified(true);
    StopEvent(event);
    return;
  }
  if ((event->Kind & evCommands) && (event->Code == kEvCell || event->Code == kEvDataChanged)) {
    SendEvent(event->Code);
    StopEvent(event);
    return;
  }
  // An embedded DataView taken out for editing, and put back.
  if ((event->Kind & evCommands) && event->Code == kEvTakeOutDataView) {
    TakeOutDataView(event);
    if (event->Kind == 0) return;
  }
  if ((event->Kind & evCommands) && event->Code == kEvPutBackDataView && PEditDataView != nullptr) {
    PutBackDataView(event);
    if (event->Kind == 0) return;
  }
  const bool editable = Editable && !(vdata::CDataView::State & view::sfPrinting);
  // An array formula wrote or cleared the cells of its extent: they are
  // painted anew, every cell of each row.
  if (editable && (event->Kind & evCommands) && event->Code == sw_expr::kEventMatrixCleared) {
    const auto* e = static_cast<const sw_expr::CExprListElem2*>(event->Data);
    if (e != nullptr && e->layer == ActualLayer && e->matrixRows > 0 && e->matrixCols > 0) {
      State |= stLineRegion;
      PaintViewRegion(e->row, e->col, e->row + e->matrixRows - 1, e->col + e->matrixCols - 1);
      State &= ~stLineRegion;
    }
    StopEvent(event);
    return;
  }
  // A drop on a view that cannot take it ends here.
  if (event->Kind == evDrop) {
    if (editable && (view::CView::Options & kNoDropOption) == 0) ReceiveDrop(event);
    StopEvent(event);
    return;
  }
  const bool key = (event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) != 0;
  if ((key || (event->Kind & evCommands)) && (view::CView::Options & view::ofSelectable)) {
    TranslateKey(event);
    if (event->Kind == 0) return;
  }
  const bool printable = (event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) != 0 &&
                         vcore::KeyChar(event->Code) >= kFirstPrintable;
  if (printable && LayerLocked(ActualLayer)) {
    RO(roLayer);
    StopEvent(event);
    return;
  }
  if (event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) {
    ReceiveMoveKey(event);
  } else if (event->Kind == evCommand || event->Kind == evBroadcast) {
    if (!ReceiveLayerCommand(event)) ReceiveCommonCommand(event);
  } else if (!editable && event->Kind == vcore::evMouseDown && event->Button() == vcore::mbLeft) {
    ClickItem(event);
    StopEvent(event);
  }
  if (event->Kind == 0) return;
  if (!editable) {
    vdata::CDataView::ReceiveEvent(event);
    return;
  }
  if (printable) {
    if (PDTA != nullptr) PDTA->ReadLayerElem(ActualLayer, ActualRow, ActualCol);
    if (PDTA != nullptr && (PDTA->item.attrib & kWriteProtected)) RO(roCell);
    else if (PEditLine != nullptr && (PaintStatus & psToolBox)) EditInInputLine(event);
    else EditItemInPlace(event);
    StopEvent(event);
    return;
  }
  if (event->Kind & vcore::evKeyboard) {
    if (vcore::FoldShift(event->Code) & vcore::kcCtrl) Options |= opAddArea;
    ReceiveFunctionKey(event);
    return;
  }
  if (event->Kind == evCommand || event->Kind == evBroadcast) {
    ReceiveEditCommand(event);
    return;
  }
  if (event->Kind == vcore::evMouseDown && event->Button() == vcore::mbLeft && FramePress(event)) {
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseDown && event->Button() == vcore::mbLeft) {
    if (event->Info & vcore::kcCtrl) Options |= opAddArea;
    else Options &= ~opAddArea;
    ReceiveLeftDown(event);
    StopEvent(event);
    return;
  }
  if (event->Kind == vcore::evMouseMove && OnFillHandle(event->X(), event->Y)) {
    vgr::SetStockMouse(kFillMouse);
    StopEvent(event);
    return;
  }
  vdata::CDataView::ReceiveEvent(event);
}

void CTableView::ReceiveEditCommand(vcore::TEvent* event) {
  switch (event->Code) {
    case cmUndo:
      UndoCommand(false);
      break;
    case cmRedo:
      UndoCommand(true);
      break;
    case cmUndoState:
      UpdateUndoState(false);
      break;
    case cmClearAllLayers:
      if (vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_DeleteLayer1, dv_grid_::_Continue, nullptr,
                             vdlg::mbYesNo, vdlg::miExclamation) == vdlg::cmYes)
        ClearAllLayers(false);
      break;
    case cmCornerClick:
      break;
    case cmClearUserBreaks:
      ClearUserBreaks();
      break;
    case cmDeselect:
      DeselectArea();
      break;
    case cmProperties:
      PropertiesCommand();
      break;
    case cmHeaderFooter:
      sw_dlg::SetPrintPage(this, PDTA != nullptr ? PDTA->fontList : nullptr, &PrintPage, &PrintSel);
      CalcPageBreaks(ActualLayer);
      break;
    case cmMarkItem:
      MarkItemCommand(static_cast<const std::int32_t*>(event->Data));
      break;
    case cmLayerAppended:
      CalcPageBreaks(std::int32_t(event->Info));
      break;
    case cmAutoBreaks:
      SetPageBreaks();
      break;
    case cmSetPageBreak:
    case cmRemovePageBreak:
      SetUserPageBreak(ActualRow, ActualCol, event->Code == cmSetPageBreak);
      break;
    case cmRecalculate:
      Recalculate(true);
      break;
    case cmMultiLine:
      ToggleParagraph((TextAttr & (1u << 7)) == 0);
      break;
    case cmCut:
      ClipCut();
      break;
    case cmCopy:
      ClipCopy();
      break;
    case cmPaste:
      ClipPaste();
      break;
    case cmSort:
      Sort();
      break;
    case cmFind:
      FindCommand(false);
      break;
    case cmReplace:
      FindCommand(true);
      break;
    case cmFindAgain:
      FindAgain();
      break;
    case cmGoTo:
      GoToCommand();
      break;
    default: {
      if (ReceiveStructureCommand(event)) break;
      if (ReceiveCellCommand(event)) break;
      // The file commands are the framework's; a save that succeeds clears
      // the change mark itself (SaveNative), one that fails or is given up
      // leaves the table changed.
      vdata::CDataView::ReceiveEvent(event);
      return;
    }
  }
  StopEvent(event);
}

void CTableView::UndoCommand(bool redo) {
  if (PDTA == nullptr) return;
  const std::uint32_t group = redo ? PDTA->RedoSerial() : PDTA->UndoSerial();
  if (redo) PDTA->Redo(&Expression);
  else PDTA->Undo(&Expression);
  PastedFramesFollowUndo(group, redo);
  // The formulas follow the restored cells, the marks go, and the cursor
  // cell is read again.
  if (AutoCalc) Recalculate(false);
  DeselectArea();
  GetElem();
  DisplayUpdate();
  if (PDTA->undoEnabled) UpdateUndoState(redo);
}

void CTableView::UpdateUndoState(bool afterRedo) {
  if (PDTA == nullptr) return;
  const bool canUndo = !PDTA->UndoEmpty();
  const bool canRedo = !PDTA->RedoEmpty();
  // The same rule for the tool box and the menu bar.
  auto apply = [&](auto* target) {
    if (target == nullptr) return;
    if (canUndo) target->Enable(cmUndo);
    else if (!afterRedo) target->Disable(cmUndo);
    if (!canRedo) target->Disable(cmRedo);
    else if (!afterRedo) target->Enable(cmRedo);
  };
  apply(PToolBox);
  apply(PMenuBar);
}

void CTableView::ClearUserBreaks() {
  const bool cols = ColSize.ClrSeriesBit(0, ColSize.Count(), kUserBreakBit);
  const bool rows = RowSize.ClrSeriesBit(0, RowSize.Count(), kUserBreakBit);
  if (!cols && !rows) return;
  CalcPageBreaks(ActualLayer);
  InvalidateView();
  Paint();
}

void CTableView::OnCell() {
  SendEvent(kEvCell);
  if (PDTA != nullptr && PDTA->DataChanged()) SendEvent(kEvDataChanged);
}

}  // namespace dv_grid
