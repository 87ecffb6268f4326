// The table mode's live row buffer: 1,000 rows of 16 series take 100,000
// time-stamped values (16 a time stamp, so that every 16th value opens a
// row), each new row dropping the oldest one of the full buffer, against
// a std::deque of the same fixed-size rows doing the same: the row of the
// time stamp looked for from the newest row, a new row appended after the
// oldest was popped, the value's cell written by the same formatter.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <deque>

#include "qk_net/value.h"
#include "ratio.h"
#include "vi_deview/rowbuffer.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/readers.h"

namespace deview_bench {

constexpr int kTableRows = 1000;
constexpr int kTableSeries = 16;
constexpr int kTableValues = 100000;
constexpr double kTableStartJD = 2460310.5;
constexpr double kStampSpacing = 1.0 / 86400.0 / 10.0;  // 100 ms
constexpr int kTableDecimals = 2;

qk_def::CUTC StampOf(int k) {
  qk_def::CUTC t;
  t.JulianDate = kTableStartJD + (k / kTableSeries) * kStampSpacing;
  t.Sequence = 0;
  return t;
}

void WriteCell(vi_deview::TRowCell& cell, int k) {
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, double(k % 1000) / 7.0);
  vdstr::TDStringA* noDisplayFormat = nullptr;
  vi_dlg::FormatSampleCell(0, "", noDisplayFormat, v, kTableDecimals, cell.Filled, cell.Kind, cell.Text);
}

struct TRowsOurs {
  CDataViewerChart chart;
  vi_deview::CViewerRowBuffer rows;
  void Run() {
    rows.Init(&chart);
    rows.FreeCells();
    rows.Resize(kTableRows, kTableSeries, false, 20 * kTableRows, 20);
    for (int k = 0; k < kTableValues; ++k) {
      const int row = rows.LiveRow(StampOf(k));
      WriteCell(*rows.Cell(row, 1 + k % kTableSeries), k);
    }
    qkbench::Keep(rows.LastRow);
  }
};

struct TRowsTheirs {
  using TRow = std::array<vi_deview::TRowCell, kTableSeries + 1>;
  std::deque<TRow> rows;
  void Run() {
    rows.clear();
    for (int k = 0; k < kTableValues; ++k) {
      const qk_def::CUTC t = StampOf(k);
      TRow* found = nullptr;
      for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if ((*it)[0].Time().Equal(t)) {
          found = &*it;
          break;
        }
      if (found == nullptr) {
        if (int(rows.size()) == kTableRows) rows.pop_front();
        rows.emplace_back();
        std::memset(static_cast<void*>(rows.back().data()), 0, sizeof(TRow));
        rows.back()[0].SetTime(t);
        found = &rows.back();
      }
      WriteCell((*found)[1 + k % kTableSeries], k);
    }
    qkbench::Keep(rows.size());
  }
};

TRowsOurs& RowsOurs() {
  static TRowsOurs o;
  return o;
}
TRowsTheirs& RowsTheirs() {
  static TRowsTheirs t;
  return t;
}

void BM_RowBufferLive(benchmark::State& state) {
  for (auto _ : state) RowsOurs().Run();
}
BENCHMARK(BM_RowBufferLive)->Unit(benchmark::kMillisecond);

void BM_DequeRows(benchmark::State& state) {
  for (auto _ : state) RowsTheirs().Run();
}
BENCHMARK(BM_DequeRows)->Unit(benchmark::kMillisecond);

QK_RATIO("row_buffer_vs_deque", [] { RowsOurs().Run(); }, [] { RowsTheirs().Run(); });

}  // namespace deview_bench
