// Feeding the chart's series: 16 series take 100,000 timed values each
// across a scrolling 800-pixel window (dates 10 ms apart, the window of 60
// seconds scrolling in steps of one second), against a plain loop that
// maps the same dates and values to pixels with double arithmetic and
// merges them per column into a std::vector, dropping what leaves the
// window. The series do the exact millisecond date arithmetic through the
// zonal date, the grid's cell table and the summary slot, which the plain
// loop skips.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ratio.h"
#include "vchart/axis.h"
#include "vchart/series.h"
#include "vchart/timeaxis.h"
#include "vchtool/chtool.h"

namespace deview_bench {

constexpr int kSeries = 16;
constexpr int kValues = 100000;
constexpr int kWidth = 800;
constexpr std::int64_t kSpacingMs = 10;
constexpr double kStartJD = 2460310.5;  // 2024-01-01 00:00

double Value(int s, int k) { return 50 + 45 * std::sin(k * 0.001 + s); }

struct TOurs {
  vchart::CTimeAxis time;
  vchart::CAxis axis;
  vchart::CSeriesList list;
  TOurs() {
    time.ScrollStep = 1000;
    for (int s = 0; s < kSeries; ++s) {
      char name[16];
      std::snprintf(name, sizeof name, "S.v%d", s);
      list.AddSeries(name, "");
    }
    list.SetAxes(&time, &axis);
    axis.Layout(400, true);
  }
  void Run() {
    time.Layout(kWidth);
    time.SetStart(kStartJD);
    list.AllocateAll(kWidth / 2);
    double date = kStartJD;
    for (int k = 0; k < kValues; ++k) {
      if (date >= time.End.JulianDate) {
        qk::INT shift = 0;
        time.ScrollTo(date, shift);
        list.ShiftPixelsAll(-shift);
        list.SeekAll(time.Start.JulianDate);
      }
      int s = 0;
      for (vlist::CListElem* e = list.first; e != nullptr; e = e->next, ++s) {
        vchart::SeriesOf(e)->AppendValue(date, Value(s, k));
      }
      date = vchtool::JDAdd(0, date, kSpacingMs);
    }
    qkbench::Keep(static_cast<vchart::CSeries*>(list.first)->LastIndex);
  }
};

struct TPlainSample {
  int x, y, low, high;
  double start, end, value, minimum, maximum, sum;
  unsigned count;
};

struct TTheirs {
  std::vector<TPlainSample> series[kSeries];
  void Run() {
    const double interval = 60.0 / 86400.0, step = 1.0 / 86400.0;
    double start = kStartJD, end = start + interval;
    const double pixelsPerDay = kWidth / interval, scale = 4.0;
    for (auto& v : series) v.clear();
    for (int k = 0; k < kValues; ++k) {
      const double date = kStartJD + k * (kSpacingMs / 86400000.0);
      int shift = 0;
      while (date >= end) {
        start += step;
        end += step;
        shift += int(step * pixelsPerDay);
      }
      for (int s = 0; s < kSeries; ++s) {
        std::vector<TPlainSample>& v = series[s];
        if (shift != 0) {
          for (TPlainSample& p : v) p.x -= shift;
          auto keep = std::find_if(v.begin(), v.end(), [&](const TPlainSample& p) { return p.start >= start; });
          v.erase(v.begin(), keep);
        }
        const double value = Value(s, k);
        const int x = int((date - start) * pixelsPerDay);
        const int y = 400 - int(value * scale);
        if (!v.empty() && v.back().x == x) {
          TPlainSample& p = v.back();
          p.end = date;
          p.low = std::min(p.low, y);
          p.high = std::max(p.high, y);
          p.value = value;
          p.minimum = std::min(p.minimum, value);
          p.maximum = std::max(p.maximum, value);
          p.sum += value;
          ++p.count;
          p.y = 400 - int(p.sum / p.count * scale);
        } else {
          v.push_back({x, y, y, y, date, date, value, value, value, value, 1});
        }
      }
    }
    qkbench::Keep(series[0].size());
  }
};

TOurs& Ours() {
  static TOurs o;
  return o;
}
TTheirs& Theirs() {
  static TTheirs t;
  return t;
}

void BM_SeriesAppend(benchmark::State& state) {
  for (auto _ : state) Ours().Run();
}
BENCHMARK(BM_SeriesAppend)->Unit(benchmark::kMillisecond);

void BM_PlainLoop(benchmark::State& state) {
  for (auto _ : state) Theirs().Run();
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

QK_RATIO("series_append_vs_plain_loop", [] { Ours().Run(); }, [] { Theirs().Run(); });

}  // namespace deview_bench
