// The trend's graph against plain QPainter drawing, on images of 600 x 300
// pixels without antialiasing: one sample of 16 items (every buffer of
// 65,536 samples moved by one, the new value stored) with the graph's
// incremental paint, against QPainter drawing the same 16 polylines of
// 65,536 points in full; and the graph's full paint against that drawing.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "headless_framework.h"
#include "ratio.h"
#include "vi_trace/graph.h"
#include "views/vgr.h"

namespace trace_bench {

constexpr int kW = 600, kH = 300;
constexpr qk::DWORD kSamples = 65536;
constexpr int kSeries = 16;

// Swings between 5 and 95, inside the 0 to 100 range given to AddSerie; serie shifts the phase by
// one radian each, so the curves differ.
double Value(int serie, long k) { return 50 + 45 * std::sin(0.001 * double(k) + serie); }

// Both painters read the same Buffers, but only OursSample changes them. After each step entry i
// of series s holds Value(s, Step - kSamples + i).
struct TScene {
  vi_trace::CTrendGraph Graph;
  std::vector<std::vector<double>> Buffers;
  QImage Ours{kW, kH, QImage::Format_RGB32};
  QImage Theirs{kW, kH, QImage::Format_RGB32};
  long Step = 0;
  TScene() {
    Graph.Rect = view::TRect{0, 0, kW, kH};
    Graph.Background = 0;
    Buffers.assign(kSeries, std::vector<double>(kSamples + 1));
    for (int s = 0; s < kSeries; ++s) {
      for (qk::DWORD i = 0; i <= kSamples; ++i) Buffers[s][i] = Value(s, long(i));
      // The graph gets a raw pointer into the vector, so Buffers must not be resized after this.
      Graph.AddSerie(Buffers[s].data(), 0, 100, kSamples, qk::DWORD(0x00FF00 + s * 0x0F0F));
    }
    Graph.BuildSeries();
    // The index of the last value filled in, so the first OursSample continues the curve with
    // Value(s, 65537).
    Step = kSamples;
    // A full paint first, so that later incremental paints start from a complete picture in Ours.
    Paint(true);
  }
  void Paint(bool full) {
    vgr::InitDeviceGCRect(&Ours, 0, 0, 0, 0, kW, kH);
    Graph.FullRepaint = full ? 1 : 0;
    Graph.PaintView();
    // Full repaint is the resting state; an incremental paint clears the flag for its own
    // PaintView only.
    Graph.FullRepaint = 1;
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
  }
  void OursSample() {
    ++Step;
    for (int s = 0; s < kSeries; ++s) {
      double* b = Buffers[s].data();
      // Source and destination overlap, which memmove allows and memcpy does not.
      std::memmove(b, b + 1, sizeof(double) * kSamples);
      b[kSamples] = Value(s, Step);
    }
    Paint(false);
  }
  void OursFull() { Paint(true); }
  void TheirsFull() {
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.fillRect(0, 0, kW, kH, Qt::black);
    QPolygon line(static_cast<int>(kSamples));
    for (int s = 0; s < kSeries; ++s) {
      const double* b = Buffers[s].data();
      // Draws entries 1 to kSamples, skipping the oldest. x runs from 0 to 599 at i = 65535; a
      // value of 50 gives 300 - trunc(150.5) = 150.
      for (qk::DWORD i = 0; i < kSamples; ++i)
        line.setPoint(int(i), int(std::int64_t(i) * (kW - 1) / (kSamples - 1)),
                      kH - int(std::trunc((kH + 1) / 100.0 * b[i + 1])));
      q.setPen(QColor(0, 0xFF, s * 0x0F));
      q.drawPolyline(line);
    }
  }
};

TScene& Scene() {
  static std::unique_ptr<TScene> s;
  if (!s) {
    // The framework must run before TScene is built, since its constructor already paints.
    vi_basic_bench::StartHeadlessFramework();
    s = std::make_unique<TScene>();
  }
  return *s;
}

void BM_TrendSample(benchmark::State& state) {
  for (auto _ : state) Scene().OursSample();
}
BENCHMARK(BM_TrendSample);

void BM_TrendFullPaint(benchmark::State& state) {
  for (auto _ : state) Scene().OursFull();
}
BENCHMARK(BM_TrendFullPaint);

void BM_QPainterFull(benchmark::State& state) {
  for (auto _ : state) Scene().TheirsFull();
}
BENCHMARK(BM_QPainterFull);

QK_RATIO("sample_step_vs_qpainter_full", [] { Scene().OursSample(); }, [] { Scene().TheirsFull(); });
QK_RATIO("graph_full_paint_vs_qpainter", [] { Scene().OursFull(); }, [] { Scene().TheirsFull(); });

}  // namespace trace_bench
