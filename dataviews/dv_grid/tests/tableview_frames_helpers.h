// What the table view's frame tests ask of frames and embedded graphs: a
// graph's range (event 1004) and the frame that holds a DataView.
#pragma once

#include "dv_grid/tableview.h"

namespace dv_grid_frames {

inline gr_dta::TGraphArea GraphRange(vdata::CDataView* graph) {
  gr_dta::TGraphArea a;
  gr_dta::SendGraphEvent(graph, gr_dta::kEvGraphGetArea, &a, gr_dta::kGraphAreaBytes);
  return a;
}

inline gr_dta::CFrameListElem* FrameHolding(dv_grid::CTableView& v, vdata::CDataView* dv) {
  for (auto& f : v.FrameList.Elements())
    if (f->DataView() == dv) return f.get();
  return nullptr;
}

}  // namespace dv_grid_frames
