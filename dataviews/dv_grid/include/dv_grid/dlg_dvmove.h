// The move and copy box of an embedded DataView (module sw_dlg): "Přesun
// DataView" or "Kopie DataView" asks for the table layer the frame goes
// to, by the layer's name in a spin box (1 to the last layer).
// OK writes the chosen layer; Cancel changes nothing. Ownership, threads
// and errors: sw_dlg.h.
#pragma once

#include <cstdint>

#include "dv_grid/dlg_bodybox.h"
#include "dv_grid/dlg_counts.h"

namespace sw_dlg {

class CFrameMove : public CBodyBox {
 public:
  // The box stands at (0, 0) whatever the rectangle says; the caller's
  // layer is not shown (the box starts at layer 1).
  void Init(const vcom::CRect& rect, std::int32_t* layer, sw_dta::CLayerList* layers, bool move);
  void ReceiveEvent(vcore::TEvent* event) override;
  CLayerCountBox* Layer = nullptr;

 protected:
  bool Accept() override;

 private:
  std::int32_t* layer_ = nullptr;
  sw_dta::CLayerList* layers_ = nullptr;
};

bool DoFrameMove(view::CNodeView* owner, std::int32_t* layer, sw_dta::CLayerList* layers, bool move);

}  // namespace sw_dlg
