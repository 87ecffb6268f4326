// The table view's layers: making a layer current and bringing the screen,
// the frames and the graph area in line with it; inserting, deleting and
// exchanging layers with everything numbered by layer (view parameters,
// the data table's records, names, frames, graph ranges and formulas);
// stepping through the layer bar, the layer settings box and the 3D
// question; and the dispatch of the view's structural commands (layers,
// rows and columns, sizes, titles and frames).
#include <algorithm>
#include <utility>

#include "dv_grid/dlg_layerbar.h"
#include "dv_grid/status.h"
#include "dv_grid/tableview.h"
#include "dv_grid/texts.h"
#include "dv_grid/undo.h"
#include "views/vdlg.h"

namespace dv_grid {

namespace {

// Commands of the layer bar and the layer settings box.
constexpr std::uint32_t cmLayerBarPrev = 2345;
constexpr std::uint32_t cmLayerBarNext = 2346;
constexpr std::uint32_t cmShowLayer = 2347;
constexpr std::uint32_t cmLayerRenamed = 2348;
constexpr std::uint32_t cmInsertLayer = 2353;
constexpr std::uint32_t cmDeleteLayer = 2354;
constexpr std::uint32_t cmExchangeLayers = 2357;
// The commands the 3D question switches off with the layers.
constexpr std::uint32_t k3DCommands[] = {cmLayerTabs, cmLayerSetup, cmClearAllLayers, cmFrameMove};
// Redo replays of rows and columns (the data table sends them).
constexpr std::uint32_t cmRedoDeleteRows = sw_dta::kEventRedoRows + sw_dta::ukDeleteRows;
constexpr std::uint32_t cmRedoInsertRows = sw_dta::kEventRedoRows + sw_dta::ukInsertRows;
constexpr std::uint32_t cmRedoDeleteCols = sw_dta::kEventRedoRows + sw_dta::ukDeleteCols;
constexpr std::uint32_t cmRedoInsertCols = sw_dta::kEventRedoRows + sw_dta::ukInsertCols;
constexpr std::uint32_t cmRedoCellsRight = sw_dta::kEventRedoCells + sw_dta::ukInsertCellsRight;
constexpr std::uint32_t cmRedoCellsLeft = sw_dta::kEventRedoCells + sw_dta::ukDeleteCellsLeft;
constexpr std::uint32_t cmRedoCellsDown = sw_dta::kEventRedoCells + sw_dta::ukInsertCellsDown;
constexpr std::uint32_t cmRedoCellsUp = sw_dta::kEventRedoCells + sw_dta::ukDeleteCellsUp;
// The modes of the commands (see InsertRows).
constexpr std::uint32_t kModeMenuInsert = 13, kModeMenuDelete = 12;
// Insert modes are odd and the matching delete mode is one less, as with the modes 0 to 3 that the
// redo commands pass.
constexpr std::uint32_t kModeToolInsert = 9, kModeToolDelete = 8;
// The Insert pop-up's DataView kinds: 2200 .. 2279.
constexpr std::uint32_t kDataViewKinds = 80;

// One parameter record over another, whole.
void CopyParams(sw_dlg::TLayerInterval& to, sw_dlg::TLayerInterval& from) {
  to.state = from.state;
  to.cols = from.cols;
  to.rows = from.rows;
  to.selectList.CopyList(&from.selectList);
}

void SwapParams(sw_dlg::TLayerInterval& a, sw_dlg::TLayerInterval& b) {
  std::swap(a.state, b.state);
  std::swap(a.cols, b.cols);
  std::swap(a.rows, b.rows);
  // The selection lists change places by three list copies through a temporary one.
  sw_dlg::CTableAreaList keep;
  keep.CopyList(&a.selectList);
  a.selectList.CopyList(&b.selectList);
  b.selectList.CopyList(&keep);
}

// Callers send graph events to the DataView, so a graph frame that has none must be left out.
bool IsGraphFrame(const gr_dta::CFrameListElem& f) { return f.kind == gr_dta::fkGraph && f.DataView() != nullptr; }

// The layer bar (when shown) told the current layer and repainted.
void ShowLayerOnBar(CTableView& v) {
  // The cast also gives null when there is no bar, so callers need not check for one.
  auto* bar = dynamic_cast<sw_dlg2::CLayerBar*>(v.PLayerBar);
  if (bar == nullptr) return;
  bar->SetCurrent(v.ActualLayer);
  bar->SetLayerW();
  bar->PaintViewLayer();
}

// The layer commands of the menu for a table with layers or without.
void LayerMenu(CTableView& v, bool layered) {
  // Keeps the check mark of cmTable3D and the state of the layer commands in step.
  if (v.PMenuBar == nullptr) return;
  if (layered) v.PMenuBar->Check(cmTable3D);
  else v.PMenuBar->Uncheck(cmTable3D);
  for (const std::uint32_t c : kLayerCommands) {
    if (layered) v.PMenuBar->Enable(c);
    else v.PMenuBar->Disable(c);
  }
}

}  // namespace

// --- The current layer ---------------------------------------------------------------------------

// After a load: the menu's layer commands, and the layer bar on the
// current layer of the document's own layers.
void CTableView::EnableLayerCommands() {
  LayerMenu(*this, true);
  ShowLayerOnBar(*this);
}

void CTableView::DisableLayerCommands() { LayerMenu(*this, false); }

void CTableView::ChangedLayer(std::int32_t layer) {
  // Layers are numbered from 1. Zero, a number past the last layer and the current layer are
  // ignored, so a number from an event can be passed on unchecked.
  if (layer < 1 || layer > LayerList.GetLastIndex() || layer == ActualLayer) return;
  // The border is taken off and the parameters are saved while ActualLayer still names the old
  // layer; after the assignment they would go into the new layer's record.
  PaintViewSelectBorder(false);
  SaveLayerParams(ActualLayer);
  ActualLayer = layer;
  SetLayerParams(ActualLayer);
  PaintActiveLayer();
  SetLockItems();
  ShowLayerOnBar(*this);
  CreateTitle();
}

void CTableView::PaintActiveLayer() {
  if (PDTA == nullptr) return;
  PDTA->SeekLayer(ActualLayer);
  // The position comes from the stored record, so a caller must have brought that record up to
  // date before painting. Negative values are taken as 0.
  const sw_dlg::TLayerInterval& l = LayerParams.Layer(ActualLayer);
  NewLogPos({std::max(l.state.firstCol, 0), std::max(l.state.firstRow, 0)});
  if (Container != nullptr) UpdateScrollBars();
  Overwrite.InitData();
  // An active graph frame has its GV closed and opened again, now that the layer and position have
  // changed.
  if (PActFrame != nullptr && FramePoints.kind == gr_dta::fkGraph) {
    DoneGV();
    InitGV();
  }
  vdata::TLogCoord size;
  // Computed after NewLogPos, because how many rows and columns fit depends on where the view
  // starts.
  CalcLogSize(Rect.w, Rect.h, size);
  NewLogSize(size);
  RecalcFrames(FrameList, LogPos, true);
  // Moves the data table from the layer to the cursor's cell, which GetElem then reads.
  PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
  GetElem();
  PaintViewSelectBorder(true);
  DisplayUpdate();
}

// --- Inserting, deleting and exchanging ----------------------------------------------------------

void CTableView::InsertLayer(std::int32_t layer) {
  const std::int32_t count = LayerList.GetLastIndex();
  // count + 1 is allowed and appends a layer; with kMaxLayerIndex layers in use nothing is
  // inserted.
  if (PDTA == nullptr || layer < 1 || layer > count + 1 || count >= kMaxLayerIndex) return;
  // The current sheet is about to move to the next number, and the loop copies its stored record,
  // so the live values must be in it first.
  if (layer == ActualLayer) SaveLayerParams(ActualLayer);
  // Runs downwards so that no record is overwritten before it has moved: inserting at 2 of 3
  // layers copies 3 to 4, then 2 to 3.
  for (std::int32_t i = count; i >= layer; --i) {
    CopyParams(LayerParams.Layer(i + 1), LayerParams.Layer(i));
    PDTA->layers[i + 1] = PDTA->layers[i];
  }
  // The slot still holds what was copied to the next number; unless emptied, the new layer would
  // start with its neighbour's records.
  PDTA->layers[layer] = {};
  LayerParams.InitLayer(layer);
  CalcPageBreaks(layer);
  ChangeFramesLayer(true, layer);
  // A layer opened below the current one: the same sheet stays current
  // under the next number.
  if (layer < ActualLayer) {
    ++ActualLayer;
    PDTA->SeekLayer(ActualLayer);
  }
  // True only if the insertion was at the current number, since the step above leaves ActualLayer
  // greater than layer. The new empty layer is then shown in place of the old sheet.
  if (layer == ActualLayer) {
    PDTA->LayerInit(layer);
    SetLayerParams(ActualLayer);
    PaintActiveLayer();
  }
  PaintModified(true);
}

void CTableView::DeleteLayer(std::int32_t layer) {
  const std::int32_t count = LayerList.GetLastIndex();
  // The last remaining layer cannot be deleted.
  if (PDTA == nullptr || layer < 1 || layer > count || count <= 1) return;
  // Must come before the loop, which overwrites this layer's entry with the next one.
  PDTA->LayerDone(layer);
  LayerParams.ClearLayer(layer);
  // Runs upwards: deleting 2 of 4 layers copies 3 to 2 and 4 to 3. Slot 4 is then a duplicate and
  // is emptied below.
  for (std::int32_t i = layer; i < count; ++i) {
    CopyParams(LayerParams.Layer(i), LayerParams.Layer(i + 1));
    PDTA->layers[i] = PDTA->layers[i + 1];
  }
  PDTA->layers[count] = {};
  LayerParams.InitLayer(count);
  LayerList.DeleteLayer(layer);
  ChangeFramesLayer(false, layer);
  // Deleting below the current layer keeps the same sheet current under its new number: 3 becomes
  // 2.
  if (layer < ActualLayer) --ActualLayer;
  // Relies on LayerList being one shorter by now: when layer 4 of 4 was current and is deleted,
  // layer 3 becomes current.
  ActualLayer = std::min(ActualLayer, LayerList.GetLastIndex());
  PDTA->LayerInit(ActualLayer);
  SetLayerParams(ActualLayer);
  Expression.DeleteLayer(layer);
  PaintActiveLayer();
  PaintModified(true);
}

void CTableView::ExchangeLayers(std::int32_t from, std::int32_t to) {
  const std::int32_t count = LayerList.GetLastIndex();
  if (PDTA == nullptr || from == to || from < 1 || to < 1 || from > count || to > count) return;
  // ActualLayer keeps its number, so if it is one of the two, the screen changes to the other
  // sheet: exchanging 2 and 4 while on 2 shows the former layer 4. Otherwise the live parameters
  // need no saving or loading.
  const bool current = ActualLayer == from || ActualLayer == to;
  if (current) SaveLayerParams(ActualLayer);
  SwapParams(LayerParams.Layer(from), LayerParams.Layer(to));
  // Layer numbers start at 1, so slot 0 is free to hold a record during the exchange; it is
  // emptied afterwards.
  PDTA->layers[0] = PDTA->layers[from];
  PDTA->layers[from] = PDTA->layers[to];
  PDTA->layers[to] = PDTA->layers[0];
  PDTA->layers[0] = {};
  LayerList.MoveLayer(from, to);
  MoveFramesLayer(from, to);
  Expression.MoveLayer(from, to);
  if (current) {
    SetLayerParams(ActualLayer);
    PaintActiveLayer();
  }
  DisplayUpdate();
  if (PStatusBar != nullptr) PStatusBar->InvalidateView();
  PaintModified(true);
}

void CTableView::ChangeFramesLayer(bool inserted, std::int32_t layer) {
  const auto l = std::uint32_t(layer);
  auto& list = FrameList.Elements();
  for (auto it = list.begin(); it != list.end();) {
    gr_dta::CFrameListElem& f = **it;
    if (!inserted && f.layer == l) {
      // The active and the hidden frame are dealt with before the erase, which would leave
      // pointers to a destroyed element.
      if (PActFrame == &f) DonePoints();
      if (PHiddenFrame == &f) PHiddenFrame = nullptr;
      if (f.frameView) f.frameView->Done();
      // Erase returns the next element, so continue must skip the increment at the loop's end.
      it = list.erase(it);
      continue;
    }
    if (inserted && f.layer >= l) ++f.layer;
    if (!inserted && f.layer > l) --f.layer;
    if (IsGraphFrame(f)) {
      // A graph can draw its data from another layer than the one its frame lies on, so its area
      // is renumbered separately from f.layer.
      gr_dta::TGraphArea area;
      gr_dta::SendGraphEvent(f.DataView(), gr_dta::kEvGraphGetArea, &area, gr_dta::kGraphAreaBytes);
      // Kept so that the area is sent back only if its layer number changed. When the source layer
      // itself is deleted, the area falls back to the frame's own layer, already renumbered: a
      // frame on layer 1 that drew from layer 2 now draws from layer 1.
      const std::int32_t old = area.layer;
      if (inserted && area.layer >= layer) ++area.layer;
      else if (!inserted && area.layer > layer) --area.layer;
      else if (!inserted && area.layer == layer) area.layer = std::int32_t(f.layer);
      if (area.layer != old)
        gr_dta::SendGraphEvent(f.DataView(), gr_dta::kEvGraphSetArea, &area, gr_dta::kGraphAreaBytes);
    }
    ++it;
  }
}

void CTableView::MoveFramesLayer(std::int32_t from, std::int32_t to) {
  // For 2 and 4: 2 gives 4, 4 gives 2, and other numbers stay. The same mapping serves the frames
  // and the graph areas.
  auto swapped = [from, to](std::int32_t layer) { return layer == from ? to : layer == to ? from : layer; };
  for (auto& f : FrameList.Elements()) {
    f->layer = std::uint32_t(swapped(std::int32_t(f->layer)));
    if (!IsGraphFrame(*f)) continue;
    gr_dta::TGraphArea area;
    gr_dta::SendGraphEvent(f->DataView(), gr_dta::kEvGraphGetArea, &area, gr_dta::kGraphAreaBytes);
    const std::int32_t moved = swapped(area.layer);
    if (moved == area.layer) continue;
    area.layer = moved;
    gr_dta::SendGraphEvent(f->DataView(), gr_dta::kEvGraphSetArea, &area, gr_dta::kGraphAreaBytes);
  }
}

// --- The layer bar, the settings box and the 3D question ------------------------------------------

void CTableView::SetPrevLayer() {
  // ActualLayer is not changed here: the step is broadcast to the layer bar, so without a bar, or
  // on the first layer, nothing happens.
  if (PLayerBar == nullptr || ActualLayer <= 1) return;
  view::CEventHandler::Send(PLayerBar, evBroadcast, cmLayerBarPrev);
}

void CTableView::SetNextLayer() {
  if (PLayerBar == nullptr || ActualLayer >= LayerList.GetLastIndex()) return;
  view::CEventHandler::Send(PLayerBar, evBroadcast, cmLayerBarNext);
}

void CTableView::SetLayerNames() {
  TCellDialogRequest r;
  r.which = TCellDialog::LayerNames;
  r.layer = ActualLayer;
  RunCellDialog(*this, r);
  // The dialog hands its choice back in r.layer. The bar and title are refreshed even without a
  // change of layer, as the names may be different.
  if (r.layer >= 1 && r.layer <= LayerList.GetLastIndex() && r.layer != ActualLayer) ChangedLayer(r.layer);
  ShowLayerOnBar(*this);
  CreateTitle();
}

void CTableView::Set3DTable() {
  // An answer other than Yes leaves the menu, title and status bar as they are.
  if (vdlg::DoMessageBox(this, dv_grid_::_Warning, dv_grid_::_DeleteLayer1, dv_grid_::_Continue, nullptr,
                         vdlg::mbYesNo, vdlg::miExclamation) != vdlg::cmYes)
    return;
  if (PMenuBar != nullptr) {
    PMenuBar->Uncheck(cmTable3D);
    for (std::uint32_t command : k3DCommands) PMenuBar->Disable(command);
  }
  // The title names the layer still (Table3D stays set); the status bar
  // no longer shows it.
  CreateTitle();
  if (auto* status = dynamic_cast<sw_dlg::CStatus*>(PStatusBar)) {
    status->Set3DTable(false);
    status->InvalidateView();
  }
}

// --- Dispatch ------------------------------------------------------------------------------------

bool CTableView::ReceiveLayerCommand(vcore::TEvent* event) {
  switch (event->Code) {
    case cmShowLayer: ChangedLayer(std::int32_t(event->Info)); break;
    case cmNextLayer: SetNextLayer(); break;
    case cmPrevLayer: SetPrevLayer(); break;
    default: return false;
  }
  // Reached only for a command handled above; others return false with the event untouched.
  StopEvent(event);
  return true;
}

bool CTableView::ReceiveStructureCommand(vcore::TEvent* event) {
  const auto info = std::int32_t(event->Info);
  switch (event->Code) {
    case sw_dta::kEventUndoGoTo: {
      if (event->Data == nullptr) return false;
      // Three 16-bit words: layer, row, column. Layer 0 means stay on the current one. The layer
      // is changed before SetItem, which takes the column first.
      const auto* w = static_cast<const std::uint16_t*>(event->Data);
      if (w[0] != 0) ChangedLayer(w[0]);
      SetItem(w[2], w[1]);
      break;
    }
    case cmLayerSetup: SetLayerNames(); break;
    case cmTable3D: Set3DTable(); break;
    case cmLayerRenamed:
      CreateTitle();
      PaintModified(true);
      break;
    case cmInsertLayer: InsertLayer(info); break;
    case cmDeleteLayer: DeleteLayer(info); break;
    // The first layer comes in Info, the second in the event's Y.
    case cmExchangeLayers: ExchangeLayers(info, event->Y); break;
    case cmInsertRow: RowCommand(kModeMenuInsert); break;
    case cmDeleteRow: RowCommand(kModeMenuDelete); break;
    case cmInsertCol: ColCommand(kModeMenuInsert); break;
    case cmDeleteCol: ColCommand(kModeMenuDelete); break;
    case cmToolInsertRow: RowCommand(kModeToolInsert); break;
    case cmToolDeleteRow: RowCommand(kModeToolDelete); break;
    case cmToolInsertCol: ColCommand(kModeToolInsert); break;
    case cmToolDeleteCol: ColCommand(kModeToolDelete); break;
    // Modes 0 and 1 delete and insert whole rows or columns, 2 and 3 cells. Rows are passed as the
    // data table's actual row plus 1, columns without the addition.
    case cmRedoDeleteRows: InsertRows(0, PDTA->GetActualRow() + 1, 0); break;
    case cmRedoInsertRows: InsertRows(1, PDTA->GetActualRow() + 1, 0); break;
    case cmRedoDeleteCols: InsertCols(0, PDTA->GetActualCol(), 0); break;
    case cmRedoInsertCols: InsertCols(1, PDTA->GetActualCol(), 0); break;
    case cmRedoCellsRight: InsertCols(3, PDTA->GetActualCol(), 0); break;
    case cmRedoCellsLeft: InsertCols(2, PDTA->GetActualCol(), 0); break;
    case cmRedoCellsDown: InsertRows(3, PDTA->GetActualRow() + 1, 0); break;
    case cmRedoCellsUp: InsertRows(2, PDTA->GetActualRow() + 1, 0); break;
    case cmColWidth: ColAttrib(0); break;
    case cmHideCols: ColAttrib(1); break;
    case cmShowCols: ColAttrib(2); break;
    case cmRowHeight: RowAttrib(0); break;
    case cmHideRows: RowAttrib(1); break;
    case cmShowRows: RowAttrib(2); break;
    case cmLockTitles: LockTitle(); break;
    case cmFrameUp: FrameUp(); break;
    case cmFrameDown: FrameDown(); break;
    case cmFrameTop: FrameTop(); break;
    case cmFrameBottom: FrameBottom(); break;
    case cmFrameMove: FrameMove(true); break;
    case cmFrameCopy: FrameMove(false); break;
    case cmGraph: {
      DonePoints();
      vcore::TRect r;
      if (NewFrameRect(true, r)) InsertGraph(r);
      break;
    }
    case cmPicture: {
      DonePoints();
      vcore::TRect r;
      if (NewFrameRect(false, r)) {
        // Back to view coordinates, as the frame is placed there.
        r.x = r.x - ColSize.GetAbsPos(std::uint32_t(LogPos.x), VGridWidth) + TitleWidth;
        r.y = r.y - RowSize.GetAbsPos(std::uint32_t(LogPos.y), HGridWidth) + TitleHeight;
        LoadImageA(r, vdata::cmFileOpen);
      }
      break;
    }
    default:
      // The distance from the first code is the kind's index, 0 to 79.
      if (event->Code >= cmFirstDataViewKind && event->Code < cmFirstDataViewKind + kDataViewKinds) {
        InsertDataViewKind(event->Code - cmFirstDataViewKind);
        break;
      }
      return false;
  }
  // The event is not stopped here, unlike in ReceiveLayerCommand; the caller learns from the
  // result that it was handled.
  return true;
}

}  // namespace dv_grid
