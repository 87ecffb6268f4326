// The graph's data scan against a plain loop: SetDataExtremes over 64
// series of 8192 rows of the table engine's cell storage (every cell read
// through the source's seek and get calls, which decode the whole cell)
// against a loop computing the same extremes, stacks, shares and sums from
// a std::vector<double> of the same values.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dv_chart/dv_chart.h"
#include "dv_grid/datatable.h"
#include "dv_grid/items.h"
#include "dv_grid/layers.h"
#include "chart_table.h"
#include "ratio.h"
#include "views/vdata.h"
#include "views/view.h"

namespace dv_chart_bench {

constexpr std::int32_t kRows = 8192;
constexpr std::int32_t kSeries = 64;

double ValueOf(std::int32_t row, std::int32_t series) { return ((row * 37 + series * 11) % 201) - 60.5; }

// The plain loop's results, for the comparison to keep.
struct TPlain {
  double dataMax = 0, dataMin = 0, stackMax = 0, stackMin = 0, percentMax = -100, percentMin = 100;
  double sums[kSeries] = {};
};

struct Data {
  sw_dta::CLayerList layers;
  sw_dta::CDataTable table;
  std::vector<double> values;  // row by row, kSeries a row
  dv_chart::CGraphView* graph = nullptr;
  Data() {
    StartViews();
    FillTable(layers, table, kRows, kSeries, ValueOf);
    for (std::int32_t row = 0; row < kRows; ++row)
      for (std::int32_t s = 0; s < kSeries; ++s) values.push_back(ValueOf(row, s));
    graph = static_cast<dv_chart::CGraphView*>(dv_chart::InitDataView());
    graph->SetGraph(&table, 1, 0, 0, kRows - 1, kSeries);
  }
};

Data& D() {
  static Data d;
  return d;
}

void ScanOurs() {
  Data& d = D();
  d.graph->SetDataExtremes();
  qkbench::Keep(d.graph->stackMax);
}

void ScanPlain() {
  Data& d = D();
  TPlain p;
  bool first = true;
  for (std::int32_t row = 0; row < kRows; ++row) {
    double pos = 0, neg = 0;
    const double* v = d.values.data() + static_cast<std::size_t>(row) * kSeries;
    for (std::int32_t s = 0; s < kSeries; ++s) {
      p.sums[s] += v[s];
      (v[s] <= 0 ? neg : pos) += v[s];
      if (first) {
        p.dataMax = p.dataMin = v[s];
        first = false;
      } else {
        p.dataMax = std::max(p.dataMax, v[s]);
        p.dataMin = std::min(p.dataMin, v[s]);
      }
    }
    p.stackMax = row == 0 ? pos : std::max(p.stackMax, pos);
    p.stackMin = row == 0 ? neg : std::min(p.stackMin, neg);
    if (pos - neg != 0) {
      p.percentMax = std::max(p.percentMax, pos / (pos - neg) * 100);
      p.percentMin = std::min(p.percentMin, neg / (pos - neg) * 100);
    }
  }
  qkbench::Keep(p.stackMax);
  qkbench::Keep(p.sums[0]);
}

void BM_DataScan(benchmark::State& state) {
  for (auto _ : state) ScanOurs();
}
BENCHMARK(BM_DataScan)->Unit(benchmark::kMillisecond);

QK_RATIO("data_scan_vs_plain_loop", ScanOurs, ScanPlain);

}  // namespace dv_chart_bench
