// The table instrument's activation against plain writes: a table of
// 2,000 item_expr bindings (each with its condition, row, column and
// expression, the values changing with an element the benchmark steps)
// activated once, against a plain loop that writes the same values into
// the same cells through the table engine's PutValue and repaints the
// view once. The element x stays 0, so both sides write the same values
// at every round.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame_host.h"
#include "headless_framework.h"
#include "qk_expr/element.h"
#include "ratio.h"
#include "section_compiler.h"
#include "vi_gridbox/table_instrument.h"

namespace gridbox_bench {

constexpr int kRows = 50, kCols = 40;  // 2,000 bindings
// The table engine's value kind of a real.
constexpr std::uint32_t kEngineReal = 9;

struct TBench {
  vi_basic_test::CTestHost Host;
  vi_gridbox::CTableInstrument* Table = nullptr;

  TBench() {
    std::string items;
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c)
        items += "    item_expr; condition = on; row = " + std::to_string(r) + "; column = " + std::to_string(c) +
                 "; expression = x + " + std::to_string(r * 100 + c) + "; recalculate = false; end_item_expr;\n";
    const std::string app =
        "var\n  x : real {init_value = 0};\n  on : boolean {init_value = true};\nend_var;\n"
        "instrument\n  panel main; owner = background; position = 0, 0, 640, 480; end_panel;\n"
        "  table sheet; owner = main; position = 0, 0, 640, 480;\n" +
        items + "  end_table;\nend_instrument;\n";
    std::string error;
    // The table engine and the graph view beside the plug-in, as an
    // installation has them.
    if (!Host.Start() || !vi_frame_test::AddLibraries(Host, {"dv_grid.so", "dv_chart.so", "vi_gridbox.so"}, error) ||
        !vi_basic_test::RunText(Host, "tabulka", app)) {
      std::fprintf(stderr, "bench_vi_gridbox: the application does not run: %s %s\n", Host.Error.c_str(),
                   error.c_str());
      std::exit(1);
    }
    Table = static_cast<vi_gridbox::CTableInstrument*>(
        vi_basic_test::FindInstrument(Host.TopInstrument("main"), "sheet"));
    if (Table == nullptr || Table->TableView == nullptr) {
      std::fprintf(stderr, "bench_vi_gridbox: the application has no table\n");
      std::exit(1);
    }
  }
  // One activation: every binding's condition, position and expression.
  void Ours() {
    Table->Action(qk_vinst::rsByTimer);
    Table->TableView->Paint();
  }
  // The same values into the same cells, one repaint.
  void Theirs() {
    dv_grid::CTableView& v = *Table->TableView;
    for (int r = 1; r <= kRows; ++r)
      for (int c = 1; c <= kCols; ++c) {
        sw_expr::TValue value{};
        value.type = kEngineReal;
        value.real = r * 100 + c;
        (void)v.PutValue(0, r - 1, c - 1, value);
      }
    v.InvalidateView();
    v.Paint();
  }
};

TBench& Get() {
  static TBench* bench = [] {
    (void)vi_basic_bench::StartHeadlessFramework();
    return new TBench;
  }();
  return *bench;
}

void BM_Activation(benchmark::State& state) {
  for (auto _ : state) Get().Ours();
}
BENCHMARK(BM_Activation)->Unit(benchmark::kMillisecond);

void BM_DirectWrites(benchmark::State& state) {
  for (auto _ : state) Get().Theirs();
}
BENCHMARK(BM_DirectWrites)->Unit(benchmark::kMillisecond);

QK_RATIO("activation_vs_direct_writes", [] { Get().Ours(); }, [] { Get().Theirs(); });

}  // namespace gridbox_bench
