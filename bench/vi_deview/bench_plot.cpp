// Painting the chart's plot against plain QPainter drawing: eight series
// of 800 samples with the time and value grids and the two limit lines in
// an 800 x 400 plot, painted whole, against QPainter drawing the same
// background, grid lines, limit lines and polylines on an image of the
// same size without antialiasing; and one scroll step of the plot (the
// painted pixels shifted, the uncovered strip painted) against the same
// plain full redraw.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench_chart.h"
#include "ratio.h"
#include "scene.h"
#include "vchart/chart.h"
#include "vchart/plot.h"
#include "vchtool/chtool.h"
#include "views/view.h"
#include "views/vwin.h"

namespace deview_bench {

using vchart::INT;

constexpr INT kPlotW = 800, kPlotH = 400;
constexpr int kPlotSeries = 8;
constexpr int kSamples = 800;
constexpr double kJan2024 = 2460310.5;
constexpr std::int64_t kStepMs = 100;  // one sample a pixel over 80 s

double PlotValue(int s, int k) { return 50 + 40 * std::sin(k * 0.02 + s * 0.7); }

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchPlotSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
});

struct TPlotScene {
  view::CBackground Background;
  vwin::CWindow Window;
  vchart::CChart Chart;
  vchart::CPlotView* Plot = nullptr;
  QImage Theirs{kPlotW, kPlotH, QImage::Format_RGB32};
  std::vector<QPolygon> Lines;
  int Next = kSamples;

  TPlotScene() {
    (void)view::Init_();
    vchart::CChart& c = Chart;
    c.Init();
    c.Content |= vchart::kContentGrid | vchart::kContentLimits;
    c.Options.PaperColor = 0x202020;
    c.Grid.GridColor = 0x808080;
    c.Grid.LowLimitColor = 0x00FFFF;
    c.Grid.HighLimitColor = 0xFF00FF;
    c.TimeAxis.Interval = double(kSamples) * kStepMs / 1000.0;
    c.TimeAxis.GridCount = 10;
    c.TimeAxis.ScrollStep = 8 * kStepMs;  // eight pixels a step
    c.MainAxis->RangeFrom = 0;
    c.MainAxis->RangeTo = 100;
    c.MainAxis->MajorIncrement = 10;
    c.MainAxis->MinorIncrement = 5;
    AddBenchSeries(c, kPlotSeries);
    c.TimeAxis.Layout(kPlotW);
    c.Start();
    c.TimeAxis.SetStart(kJan2024);
    c.LayoutAxes(kPlotH, true);
    c.SetBufferSize(kPlotW);
    for (int k = 0; k < kSamples; ++k) Append(k);
    Window.Init(view::TRect{0, 0, kPlotW + 10, kPlotH + 30}, 0, "");
    Plot = new vchart::CPlotView(&c, c.MainAxis);
    Plot->Init(view::TRect{0, 0, kPlotW, kPlotH});
    Window.Register(Plot);
    Background.Register(&Window);
    view::ProcessPending();
    Lines.assign(kPlotSeries, QPolygon(kSamples));
  }
  ~TPlotScene() {
    Window.Done();
    delete Plot;
    Chart.ClearSeries();
    Chart.Done();
  }
  void Append(int k) {
    const double date = vchtool::JDAdd(0, kJan2024, k * kStepMs);
    int s = 0;
    for (vlist::CListElem* e = Chart.Series->first; e != nullptr; e = e->next, ++s)
      vchart::SeriesOf(e)->AppendValue(date, PlotValue(s, k));
  }
  void OursFull() {
    if (!Plot->InitGC()) return;
    Plot->PaintView();
    Plot->DoneGC();
  }
  // One scroll step on: the window moves, the series follow, the plot
  // shifts its pixels and paints the strip of the new samples.
  void OursStep() {
    INT shift = 0;
    Chart.TimeAxis.ScrollSteps(true, 1, shift);
    Chart.Series->ShiftPixelsAll(-shift);
    for (int i = 0; i < 8; ++i) Append(Next++);
    Plot->ScrollPlot(shift);
    view::ProcessPending();
  }
  void TheirsFull() {
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.fillRect(0, 0, kPlotW, kPlotH, QColor(0x20, 0x20, 0x20));
    q.setPen(QColor(0x80, 0x80, 0x80));
    for (int i = 0; i <= 10; ++i) q.drawLine(i * kPlotW / 10, 0, i * kPlotW / 10, kPlotH - 1);
    for (int i = 0; i <= 10; ++i) q.drawLine(0, i * kPlotH / 10, kPlotW - 1, i * kPlotH / 10);
    q.setPen(QColor(0xFF, 0xFF, 0x00));
    q.drawLine(0, kPlotH * 3 / 4, kPlotW - 1, kPlotH * 3 / 4);
    q.setPen(QColor(0xFF, 0x00, 0xFF));
    q.drawLine(0, kPlotH / 4, kPlotW - 1, kPlotH / 4);
    for (int s = 0; s < kPlotSeries; ++s) {
      QPolygon& line = Lines[std::size_t(s)];
      for (int k = 0; k < kSamples; ++k)
        line.setPoint(k, k, kPlotH - int(std::trunc(PlotValue(s, k + Next) * kPlotH / 100 + 0.5)));
      q.setPen(QColor(0, 0xFF, s * 0x1F));
      q.drawPolyline(line);
    }
  }
};

// Ended with the program's shared scenes, while the framework still runs.
TPlotScene& PlotScene() { return qkbench::SharedScene<TPlotScene>(); }

void BM_PlotPaintFull(benchmark::State& state) {
  for (auto _ : state) PlotScene().OursFull();
}
BENCHMARK(BM_PlotPaintFull)->Unit(benchmark::kMicrosecond);

void BM_PlotScrollStep(benchmark::State& state) {
  for (auto _ : state) PlotScene().OursStep();
}
BENCHMARK(BM_PlotScrollStep)->Unit(benchmark::kMicrosecond);

void BM_QPainterPlotFull(benchmark::State& state) {
  for (auto _ : state) PlotScene().TheirsFull();
}
BENCHMARK(BM_QPainterPlotFull)->Unit(benchmark::kMicrosecond);

QK_RATIO("plot_paint_full_vs_qpainter", [] { PlotScene().OursFull(); }, [] { PlotScene().TheirsFull(); });
QK_RATIO("plot_scroll_step_vs_qpainter_full", [] { PlotScene().OursStep(); }, [] { PlotScene().TheirsFull(); });

}  // namespace deview_bench
