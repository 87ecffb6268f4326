// Charts against plain QPainter drawing. A chart of five lines with a
// history of 2,000 values each (10,000 points) fills a 600 x 300 offscreen
// window. One step feeds each line its next value (the shift and the
// store of an activation) and draws the chart's one incremental step, in
// the flowing and in the sweeping graph; the plain side redraws the same
// five polylines with the grid and the two limit lines on an image of the
// same size with QPainter. The bench has no compiled application, so the
// five values come from the feeding procedure instead of five expressions.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "headless_framework.h"
#include "painted_window.h"
#include "ratio.h"
#include "utilkit/storage_new.h"
#include "vi_chart/chart.h"

namespace chart_bench {

using vi_chart::CLineChart;

constexpr int kLines = 5;
constexpr qk::DWORD kHistory = 2000;
constexpr int kWidth = 600, kHeight = 300;
constexpr vgr::TColor kColors[kLines] = {0x00FFFF, 0x0000FF, 0xFFFF00, 0x00FF00, 0xFF00FF};
constexpr int kGridLines = 4;

QColor Q(vgr::TColor c) { return QColor(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }

double ValueAt(int line, int step) { return 50 + 40 * std::sin(step * 0.05 + line * 1.3); }

struct TChartPanel {
  vi_basic_test::TPaintedScene Scene{kWidth, kHeight};
  CLineChart* Chart = new CLineChart;
  QImage Theirs{kWidth, kHeight, QImage::Format_RGB32};
  int Step = 0;

  explicit TChartPanel(qk::DWORD mode) {
    for (int i = 0; i < kLines; ++i) {
      auto* line = utilkit::StorageNew<vi_chart::TChartLine>();
      line->Color = kColors[i];
      line->IsStatic = 1;
      Chart->Lines.Append(line);
    }
    Chart->Mode = mode;
    Chart->History = kHistory;
    Chart->Painter.HGridLines = Chart->Painter.VGridLines = kGridLines;
    Chart->BuildSelf(view::TRect{0, 0, kWidth, kHeight});
    Chart->BuildLines();
    Scene.Window.Register(Chart);
    for (qk::DWORD s = 0; s <= kHistory; ++s) Feed();
    Scene.Repainted();
  }
  ~TChartPanel() {
    Scene.Window.Forget(Chart);
    qk_vinst::DestroyInstrument(Chart);
  }

  void Feed() {
    ++Step;
    for (qk::DWORD i = 0; i < kLines; ++i) {
      qk_def::TValue args[2]{}, result{};
      qk_def::SetValueLongReal(&args[0], double(i));
      qk_def::SetValueLongReal(&args[1], ValueAt(int(i), Step));
      char err[64] = "";
      Chart->Invoke(vi_chart::prSetLineValue, args, result, sizeof err - 1, err);
    }
  }

  // One step: five new values and the chart's incremental paint.
  void OursStep() {
    Feed();
    if (Chart->InitGC()) {
      Chart->PaintGraph(false);
      Chart->DoneGC();
    }
    if (Chart->Mode == vi_meter::mdSweepGraph) Chart->Painter.SetNextPos();
    vgr::ReleaseResources();
  }

  // The same graph whole with QPainter's own calls.
  void TheirsFull() {
    const vi_basic::CBufferPainter& p = Chart->Painter;
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.fillRect(p.X0, p.Y0, p.W, p.H, Q(p.Colors[1]));
    const auto y = [&](double v) { return p.Y0 + p.H - 1 - int((v - p.Min) / (p.Max - p.Min) * (p.H - 1)); };
    q.setPen(Q(p.Colors[4]));
    for (int i = 1; i <= kGridLines; ++i) {
      const int gy = p.Y0 + i * p.H / (kGridLines + 1), gx = p.X0 + i * p.W / (kGridLines + 1);
      q.drawLine(p.X0, gy, p.X0 + p.W - 1, gy);
      q.drawLine(gx, p.Y0, gx, p.Y0 + p.H - 1);
    }
    q.setPen(Q(p.Colors[2]));
    q.drawLine(p.X0, y(p.LowLimit), p.X0 + p.W - 1, y(p.LowLimit));
    q.setPen(Q(p.Colors[3]));
    q.drawLine(p.X0, y(p.HighLimit), p.X0 + p.W - 1, y(p.HighLimit));
    QPolygon polyline(static_cast<int>(kHistory));
    for (qk::DWORD l = 0; l < kLines; ++l) {
      const vi_chart::TChartLine* line = Chart->Line(l);
      for (qk::DWORD k = 1; k <= kHistory; ++k)
        polyline[int(k - 1)] = QPoint(p.X0 + int(std::int64_t(k - 1) * (p.W - 1) / (kHistory - 1)), y(line->Buffer[k]));
      q.setPen(Q(line->Color));
      q.drawPolyline(polyline);
    }
  }
};

TChartPanel& Panel(qk::DWORD mode) {
  (void)vi_basic_bench::StartHeadlessFramework();
  // Each lives as long as the framework.
  static TChartPanel* flow = new TChartPanel(vi_meter::mdFlowGraph);
  static TChartPanel* sweep = new TChartPanel(vi_meter::mdSweepGraph);
  return mode == vi_meter::mdSweepGraph ? *sweep : *flow;
}

void BM_ChartFlowStep(benchmark::State& state) {
  for (auto _ : state) Panel(vi_meter::mdFlowGraph).OursStep();
}
BENCHMARK(BM_ChartFlowStep);

void BM_ChartSweepStep(benchmark::State& state) {
  for (auto _ : state) Panel(vi_meter::mdSweepGraph).OursStep();
}
BENCHMARK(BM_ChartSweepStep);

void BM_QPainterChartFull(benchmark::State& state) {
  for (auto _ : state) Panel(vi_meter::mdFlowGraph).TheirsFull();
}
BENCHMARK(BM_QPainterChartFull);

void FlowStep() { Panel(vi_meter::mdFlowGraph).OursStep(); }
void SweepStep() { Panel(vi_meter::mdSweepGraph).OursStep(); }
void FlowTheirs() { Panel(vi_meter::mdFlowGraph).TheirsFull(); }
void SweepTheirs() { Panel(vi_meter::mdSweepGraph).TheirsFull(); }

QK_RATIO("chart_flow_step_vs_qpainter_full", FlowStep, FlowTheirs);
QK_RATIO("chart_sweep_step_vs_qpainter_full", SweepStep, SweepTheirs);

}  // namespace chart_bench
