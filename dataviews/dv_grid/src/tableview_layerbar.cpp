// The table view's side of its layer bar: making the bar among the friend
// views, switching layers when the bar (or the keyboard) asks, and
// showing a renamed layer's name.
#include "dv_grid/dlg_layerbar.h"
#include "dv_grid/dlg_layers.h"
#include "dv_grid/status.h"
#include "dv_grid/tableview.h"

namespace dv_grid {

view::CView* CTableView::InitFriendLayerBar(vcore::TRect& rect) {
  if (PLayerBar != nullptr || !Table3D || (PaintStatus & psLayerBar) == 0) return nullptr;
  auto* bar = new sw_dlg2::CLayerBar;
  bar->Init(vcore::TRect{rect.x, rect.y + rect.h, rect.w, 0}, &LayerList, &Expression, this);
  bar->RenameAllowed = &Editable;
  rect.h -= bar->Rect.h;
  bar->NewRect(vcore::TRect{rect.x, rect.y + rect.h, rect.w, bar->Rect.h});
  bar->SetCurrent(ActualLayer);
  bar->SetLayerW();
  PLayerBar = bar;
  madeViews_.push_back(bar);
  return bar;
}

bool CTableView::ReceiveLayerCommand(vcore::TEvent* event) {
  switch (event->Code) {
    case sw_dlg2::cmLayerChosen:
      ChangedLayer(std::int32_t(event->Info));
      return false;
    case sw_dlg2::cmLayerRenamed:
      CreateTitle();
      PaintModified(true);
      return true;
    case cmNextLayer:
      SetNextLayer();
      return false;
    case cmPrevLayer:
      SetPrevLayer();
      return false;
    case cmLayerSetup:
      SetLayerNames();
      return true;
    default:
      return false;
  }
}

void CTableView::ChangedLayer(std::int32_t layer) {
  if (layer < 1 || layer > LayerList.GetLastIndex() || layer == ActualLayer) return;
  PaintViewSelectBorder(false);
  SaveLayerParams(ActualLayer);
  ActualLayer = layer;
  SetLayerParams(layer);
  if (PDTA != nullptr) {
    PDTA->SeekLayer(layer);
    const sw_dlg::TLayerInterval& l = LayerParams.Layer(layer);
    NewLogPos(vdata::TLogCoord{l.state.firstCol, l.state.firstRow});
    Overwrite.InitData();
    vdata::TLogCoord size;
    CalcLogSize(Rect.w, Rect.h, size);
    NewLogSize(size);
    RecalcFrames(FrameList, LogPos, false);
    ShowLayerFrames();
    PDTA->SeekLayerElem(ActualLayer, ActualRow, ActualCol);
    GetElem();
    PaintViewSelectBorder(true);
    DisplayUpdate();
  }
  SetLockItems();
  if (auto* bar = dynamic_cast<sw_dlg2::CLayerBar*>(PLayerBar)) {
    bar->SetCurrent(ActualLayer);
    bar->SetLayerW();
    bar->PaintViewLayer();
  }
  CreateTitle();
}

namespace {

// Asks the layer bar to step, as its own button would.
void StepLayerBar(view::CView* bar, std::uint32_t command) {
  if (bar == nullptr) return;
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = command;
  bar->ReceiveEvent(&e);
}

}  // namespace

void CTableView::SetLayerNames() {
  std::int32_t layer = ActualLayer;
  sw_dlg2::DoLayerNames(this, &LayerList, &Expression, &layer);
  if (layer != ActualLayer) ChangedLayer(layer);
  if (auto* bar = dynamic_cast<sw_dlg2::CLayerBar*>(PLayerBar)) {
    bar->SetCurrent(ActualLayer);
    bar->SetLayerW();
    bar->PaintViewLayer();
  }
  CreateTitle();
}

void CTableView::SetPrevLayer() {
  if (ActualLayer > 1) StepLayerBar(PLayerBar, sw_dlg2::cmPrevLayerTab);
}

void CTableView::SetNextLayer() {
  if (ActualLayer < LayerList.GetLastIndex()) StepLayerBar(PLayerBar, sw_dlg2::cmNextLayerTab);
}

}  // namespace dv_grid
