// The move and copy box of an embedded DataView: one layer spin box.
#include "dv_grid/dlg_dvmove.h"
#include "dv_grid/dlg_struct_texts.h"

namespace sw_dlg {

namespace {

// Lets the user pick one layer number and stores it through the caller's pointer; the moving or
// copying itself is left to the caller. Each change of the spin box comes back to the dialog,
// which sets the value again within 1 and the last layer index.
constexpr std::int32_t kMoveBoxW = 210, kMoveBoxH = 90;

std::int32_t LastFrameLayer(const sw_dta::CLayerList* layers) { return layers ? layers->GetLastIndex() : 1; }

}  // namespace

// The flag only picks the title. The value behind the layer pointer is not read here; Accept
// writes it, so the variable must outlive the box.
void CFrameMove::Init(const vcom::CRect&, std::int32_t* layer, sw_dta::CLayerList* layers, bool move) {
  layer_ = layer;
  layers_ = layers;
  InitBody(vcom::CRect(), kMoveBoxW, kMoveBoxH, move ? dv_grid_::_MoveLayerTitle : dv_grid_::_CopyLayerTitle);
  Layer = Make<CLayerCountBox>();
  Layer->Init(Scaled(5, 30, 200, 0, kComboHeight), 1, 1, LastFrameLayer(layers), layers);
  Layer->Receiver = this;
  Label(5, 10, 200, dv_grid_::_Layer, Layer);
  Body->Register(Layer);
  AddButtons(Body, 20, 60, 120, 60, 70);
  OK->Select();
}

void CFrameMove::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evCommand && event->Data == Layer &&
      (event->Code == vcont::ncTextChanged || event->Code == vcont::ncStepUp || event->Code == vcont::ncStepDown)) {
    // Without a layer list the range is 1 to 1.
    Layer->SetValue(Layer->Value(), 1, LastFrameLayer(layers_));
    StopEvent(event);
    return;
  }
  CDialogBox::ReceiveEvent(event);
}

bool CFrameMove::Accept() {
  if (layer_) *layer_ = Layer->Value();
  return true;
}

bool DoFrameMove(view::CNodeView* owner, std::int32_t* layer, sw_dta::CLayerList* layers, bool move) {
  return RunBox<CFrameMove>(owner, layer, layers, move) == vcore::cmOK;
}

}  // namespace sw_dlg
