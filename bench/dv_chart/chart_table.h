// The table both graph benchmarks read: column 0 the row numbers, columns 1
// to series the values of a function of the row and the series, in the
// table engine's cell storage of one layer.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "dv_grid/datatable.h"
#include "dv_grid/items.h"
#include "dv_grid/layers.h"
#include "views/view.h"
#include "scene.h"

namespace dv_chart_bench {

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
inline const int chartTableSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
});

// The framework started offscreen, once per program.
inline void StartViews() {
  view::Init_();
}

template <class ValueOf>
void FillTable(sw_dta::CLayerList& layers, sw_dta::CDataTable& table, std::int32_t rows, std::int32_t series,
               ValueOf valueOf) {
  layers.AppendLayer(0, "");
  table.Init(nullptr, rows, 256);
  table.layerList = &layers;
  auto put = [&](std::int32_t row, std::int32_t col, double v) {
    table.ReadElem(row, col);
    table.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(table.item, v);
    table.PutElem();
  };
  for (std::int32_t row = 0; row < rows; ++row) {
    put(row, 0, row);
    for (std::int32_t s = 0; s < series; ++s) put(row, s + 1, valueOf(row, s));
  }
}

}  // namespace dv_chart_bench
