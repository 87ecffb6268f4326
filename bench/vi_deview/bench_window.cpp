// A live step of the chart window against plain QPainter: an 800 x 400
// window (title, Y axis, time axis, scroll bar, plot) of eight series,
// each step appending one sample to every series, scrolling the window
// one step and painting what that exposes, against QPainter drawing the
// same chart (background, grid, axis labels and the eight polylines) in
// full on an image of the same size without antialiasing.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_chart.h"
#include "ratio.h"
#include "scene.h"
#include "vchart/window.h"
#include "vchtool/chtool.h"
#include "views/view.h"
#include "views/vwin.h"

namespace deview_window_bench {

using deview_bench::AddBenchSeries;
using vchart::INT;

namespace {

constexpr INT kWinW = 800, kWinH = 400;
constexpr int kWinSeries = 8;
constexpr int kWinSamples = 600;
constexpr double kWinJan2024 = 2460310.5;
constexpr std::int64_t kWinStepMs = 100;
constexpr int kLabels = 10;

double WinValue(int s, int k) { return 50 + 40 * std::sin(k * 0.03 + s * 0.7); }

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchWindowSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
});

struct TWindowScene {
  view::CBackground Background;
  vwin::CWindow Top;
  vchart::CChart Chart;
  vchart::CChartWindow* Window = nullptr;
  QImage Theirs{kWinW, kWinH, QImage::Format_RGB32};
  std::vector<QPolygon> Lines;
  int Next = 0;

  TWindowScene() {
    (void)view::Init_();
    vchart::CChart& c = Chart;
    c.Init();
    c.Content = vchart::kContentTitle | vchart::kContentScrollBar | vchart::kContentXAxis | vchart::kContentYAxis |
                vchart::kContentGrid;
    vchtool::SetText(c.Title.Text, "Kotel");
    c.Options.PaperColor = 0x202020;
    c.Grid.GridColor = 0x808080;
    c.TimeAxis.Interval = double(kWinSamples) * kWinStepMs / 1000.0;
    c.TimeAxis.GridCount = 10;
    c.MainAxis->RangeFrom = 0;
    c.MainAxis->RangeTo = 100;
    c.MainAxis->MajorIncrement = 10;
    AddBenchSeries(c, kWinSeries);
    c.Start();
    Top.Init(view::TRect{0, 0, kWinW, kWinH}, 0, "");
    Window = new vchart::CChartWindow;
    Window->Init(view::TRect{0, 0, kWinW, kWinH}, &c);
    Top.Register(Window);
    Background.Register(&Top);
    c.TimeAxis.ScrollStep = 8 * kWinStepMs;
    c.TimeAxis.SetStart(kWinJan2024);
    c.SetBufferSize(kWinW);
    for (int k = 0; k < kWinSamples - 40; ++k) Append(Next++);
    Window->InvalidateView();
    view::ProcessPending();
    Lines.assign(kWinSeries, QPolygon(kWinSamples));
  }
  ~TWindowScene() {
    Top.Done();
    delete Window;
    Chart.ClearSeries();
    Chart.Done();
  }
  void Append(int k) {
    const double date = vchtool::JDAdd(0, kWinJan2024, k * kWinStepMs);
    int s = 0;
    for (vlist::CListElem* e = Chart.Series->first; e != nullptr; e = e->next, ++s)
      vchart::SeriesOf(e)->AppendValue(date, WinValue(s, k));
  }
  // One live step: a sample for every series, the window one scroll step
  // on, the exposed strip painted.
  void OursStep() {
    Window->InitPendingTime();
    Append(Next++);
    Window->Panel->ScrollSteps(1);
    Window->InvalidateNewData();
    view::ProcessPending();
  }
  void TheirsFull() {
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.setRenderHint(QPainter::TextAntialiasing, false);
    q.fillRect(0, 0, kWinW, kWinH, QColor(0xE0, 0xE0, 0xE0));
    const int x0 = 40, y0 = 20, w = kWinW - x0, h = kWinH - y0 - 60;
    q.fillRect(x0, y0, w, h, QColor(0x20, 0x20, 0x20));
    q.setPen(QColor(0x80, 0x80, 0x80));
    for (int i = 0; i <= kLabels; ++i) q.drawLine(x0 + i * w / kLabels, y0, x0 + i * w / kLabels, y0 + h - 1);
    for (int i = 0; i <= kLabels; ++i) q.drawLine(x0, y0 + i * h / kLabels, x0 + w - 1, y0 + i * h / kLabels);
    q.setPen(Qt::black);
    q.drawText(kWinW / 2 - 20, 14, QStringLiteral("Kotel"));
    char text[32];
    for (int i = 0; i <= kLabels; ++i) {
      std::snprintf(text, sizeof text, "%d", 100 - 10 * i);
      q.drawText(4, y0 + i * h / kLabels + 4, QString::fromLatin1(text));
      std::snprintf(text, sizeof text, "00:%02d:%02d", (Next / 600 + i) % 60, (Next / 10 + i * 6) % 60);
      q.drawText(x0 + i * w / kLabels - 24, y0 + h + 16, QString::fromLatin1(text));
      q.drawText(x0 + i * w / kLabels - 24, y0 + h + 30, QStringLiteral("1.1.2024"));
    }
    for (int s = 0; s < kWinSeries; ++s) {
      QPolygon& line = Lines[std::size_t(s)];
      for (int k = 0; k < kWinSamples; ++k)
        line.setPoint(k, x0 + k * w / kWinSamples, y0 + h - int(std::trunc(WinValue(s, k + Next) * h / 100 + 0.5)));
      q.setPen(QColor(0, 0xFF, s * 0x1F));
      q.drawPolyline(line);
    }
  }
};

// Ended with the program's shared scenes, while the framework still runs.
TWindowScene& WindowScene() { return qkbench::SharedScene<TWindowScene>(); }

}  // namespace

void BM_ChartLiveStep(benchmark::State& state) {
  for (auto _ : state) WindowScene().OursStep();
}
BENCHMARK(BM_ChartLiveStep)->Unit(benchmark::kMicrosecond);

void BM_QPainterChartFull(benchmark::State& state) {
  for (auto _ : state) WindowScene().TheirsFull();
}
BENCHMARK(BM_QPainterChartFull)->Unit(benchmark::kMicrosecond);

QK_RATIO("chart_live_step_vs_qpainter_full", [] { WindowScene().OursStep(); }, [] { WindowScene().TheirsFull(); });

}  // namespace deview_window_bench
