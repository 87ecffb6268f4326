// The table view's side of its layer bar: making the bar among the friend
// views. Switching layers when the bar (or the keyboard) asks, and the
// renamed layer's name, are the layer commands' (tableview_layers.cpp).
#include "dv_grid/dlg_layerbar.h"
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

}  // namespace dv_grid
