// The start of every graph test suite: a settings folder of the run's own,
// the framework and the library started once; a graph view made and ended
// as the registry's callers make and end it; a three-layer table of the
// real engine.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "dv_chart/dv_chart.h"
#include "dv_grid/datatable.h"
#include "dv_grid/items.h"
#include "dv_grid/layers.h"
#include "views/vini.h"
#include "views/view.h"

namespace dv_chart_test {

inline void StartChartSuite() {
  static const bool started = [] {
    const std::filesystem::path home =
        std::filesystem::path(::testing::TempDir()) / ("qk_dv_chart_" + std::to_string(::getpid()));
    std::filesystem::create_directories(home);
    setenv("QK_HOME", home.c_str(), 1);
    const bool ok = view::Init_();
    dv_chart::Init_();
    return ok;
  }();
  ASSERT_TRUE(started);
  vcore::IniBase.DeleteKey("qk_setup", "dv_read_only");
}

// A graph view as InitDataView makes it, ended with the view.
struct Graph {
  dv_chart::CGraphView* v = static_cast<dv_chart::CGraphView*>(dv_chart::InitDataView());
  Graph() = default;
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  ~Graph() {
    vdata::CDataView* d = v;
    vdata::DoneDataView(d);
  }
  dv_chart::CGraphView* operator->() const { return v; }
};

// The table engine's cell storage with three layers.
struct Table {
  sw_dta::CLayerList layers;
  sw_dta::CDataTable t;
  Table() {
    for (int i = 0; i < 3; ++i) layers.AppendLayer(0, "");
    t.Init(nullptr, 8192, 256);
    t.layerList = &layers;
  }
  ~Table() { t.Done(); }
  void Number(std::int32_t layer, std::int32_t row, std::int32_t col, double v) {
    const std::int32_t noted = t.GetActualLayer();
    t.SeekLayer(layer);
    t.ReadElem(row, col);
    t.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(t.item, v);
    t.PutElem();
    t.SeekLayer(noted);
  }
  void Text(std::int32_t layer, std::int32_t row, std::int32_t col, const char* text) {
    const std::int32_t noted = t.GetActualLayer();
    t.SeekLayer(layer);
    t.ReadElem(row, col);
    t.item.type = gr_dta::ctText;
    gr_dta::SetItemText(t.item, text);
    t.PutElem();
    t.SeekLayer(noted);
  }
};

// The table of the chart-type pictures: on layer 2, column 0 the
// categories 1 to 8, columns 1 to 3 the series, with one empty cell and
// one text cell; the table stays on layer 3.
struct TypesTable : Table {
  static constexpr std::int32_t kLayer = 2;
  static constexpr std::int32_t kCategories = 8;
  static constexpr double kNoCell = -1000;
  static constexpr double kTextCell = -2000;
  static constexpr double kValues[kCategories][3] = {{2, 1, 5}, {4, 3, 2}, {3, kNoCell, 4}, {6, 2, 1},
                                                     {kTextCell, 4, 3}, {5, 3, 6}, {7, 2, 4}, {4, 5, 3}};
  TypesTable() {
    for (int r = 0; r < kCategories; ++r) {
      Number(kLayer, r, 0, r + 1);
      for (int c = 0; c < 3; ++c) {
        const double v = kValues[r][c];
        if (v == kTextCell) Text(kLayer, r, c + 1, "n/a");
        else if (v != kNoCell) Number(kLayer, r, c + 1, v);
      }
    }
    t.SeekLayer(3);
  }
};

}  // namespace dv_chart_test
