// What the frame tests ask of frames and embedded graphs: a graph's range
// (event 1004), the frame that holds a DataView, and a small picture file
// for the image DataView.
#pragma once

#include <string>

#include "dv_grid/tableview.h"
#include "grid_test.h"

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

// A 3 x 2 picture of 24-bit pixels.
inline void WriteBmp(const std::string& path) {
  gridtest::TBytes b = {'B', 'M'};
  auto u32 = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&b](std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const std::uint32_t row = 12, data = row * 2;
  u32(54 + data), u32(0), u32(54);
  u32(40), u32(3), u32(2), u16(1), u16(24), u32(0), u32(data), u32(2835), u32(2835), u32(0), u32(0);
  for (std::uint32_t i = 0; i < data; ++i) b.push_back(static_cast<std::uint8_t>(i * 37));
  gridtest::WriteBytes(path, b);
}

}  // namespace dv_grid_frames
