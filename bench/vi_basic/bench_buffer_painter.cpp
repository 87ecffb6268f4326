// The buffer painter against plain QPainter drawing. Five buffers of 2,000
// values (10,000 points) in a 600 x 300 graph with a grid and both limit
// lines: the painter's full paint against QPainter drawing the same
// background, grid, limit lines and polylines on the same image without
// antialiasing; and one step of the flowing graph against that plain full
// redraw. With 2,000 values on 600 pixels the flowing step paints the
// graph whole (the graph is narrower than its values), so a second line
// gives the scrolling step itself, with 600 values per buffer.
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
#include "scene.h"
#include "vi_basic/buffer_painter.h"

namespace painter_bench {

using vi_basic::CBufferPainter;

constexpr int kBuffers = 5;
constexpr int kValues = 2000;
constexpr int kX0 = 10, kY0 = 10, kW = 600, kH = 300;
constexpr int kImageW = kX0 + kW + 10, kImageH = kY0 + kH + 10;
constexpr double kMin = 0, kMax = 100, kLow = 15, kHigh = 90;
constexpr int kHGrid = 5, kVGrid = 10;
constexpr vgr::TColor kColors[kBuffers] = {0x00FF00, 0xFF00FF, 0x00FFFF, 0xFFFF00, 0x0080FF};

QColor Q(vgr::TColor c) { return QColor(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }

struct TData {
  std::vector<std::vector<double>> Buffers;
  explicit TData(int values) : Buffers(kBuffers, std::vector<double>(std::size_t(values) + 1)) {
    for (int b = 0; b < kBuffers; ++b)
      for (int k = 0; k <= values; ++k) Buffers[b][std::size_t(k)] = 50 + 45 * std::sin(k * 0.05 + b) * std::cos(k * 0.013);
  }
  void Push(int step) {
    for (int b = 0; b < kBuffers; ++b) {
      auto& v = Buffers[std::size_t(b)];
      for (std::size_t i = 0; i + 1 < v.size(); ++i) v[i] = v[i + 1];
      v.back() = 50 + 45 * std::sin(step * 0.05 + b);
    }
  }
};

void SetUp(CBufferPainter& p, TData& data, int values, view::CView* owner) {
  p.SetOwner(owner);
  p.SetMode(vi_basic::bpFlowGraph);
  p.SetRange(kMin, kMax, kLow, kHigh);
  p.SetRect(kX0, kY0, kW, kH);
  p.HGridLines = kHGrid;
  p.VGridLines = kVGrid;
  for (int b = 0; b < kBuffers; ++b) p.RegisterBuffer(data.Buffers[std::size_t(b)].data(), vi_basic::DWORD(values), kColors[b]);
  p.CreateStructure();
}

// The plain drawing: the same picture with QPainter's own calls.
void PlainFullPaint(QImage& image, const TData& data, int values) {
  QPainter q(&image);
  q.setRenderHint(QPainter::Antialiasing, false);
  q.fillRect(kX0, kY0 - 2, kW, kH + 4, Q(vi_basic::kBufferPaperColor));
  const double scale = (kH + 1) / (kMax - kMin);
  auto y = [&](double v) { return kY0 + kH - int(std::trunc(scale * (v - kMin))); };
  q.setPen(Q(vi_basic::kBufferLowLimitColor));
  q.drawLine(kX0, y(kLow), kX0 + kW - 1, y(kLow));
  q.setPen(Q(vi_basic::kBufferHighLimitColor));
  q.drawLine(kX0, y(kHigh), kX0 + kW - 1, y(kHigh));
  q.setPen(Q(vi_basic::kBufferGridColor));
  for (int i = 1; i <= kHGrid; ++i) {
    const int gy = kY0 + i * (kH + 1) / (kHGrid + 1);
    q.drawLine(kX0, gy, kX0 + kW - 1, gy);
  }
  const int step = (kW - 1) / kVGrid;
  for (int x = kX0; x <= kX0 + kW - 1; x += step) q.drawLine(x, kY0 - 2, x, kY0 + kH);
  QPolygon line(values);
  for (int b = 0; b < kBuffers; ++b) {
    const auto& v = data.Buffers[std::size_t(b)];
    for (int k = 1; k <= values; ++k) line.setPoint(k - 1, kX0 + (k - 1) * (kW - 1) / (values - 1), y(v[std::size_t(k)]));
    q.setPen(Q(kColors[b]));
    q.drawPolyline(line);
  }
}

struct TFull {
  TData Data{kValues};
  CBufferPainter Painter;
  QImage Ours{kImageW, kImageH, QImage::Format_RGB32};
  QImage Theirs{kImageW, kImageH, QImage::Format_RGB32};
  vgr::TGContext Gc;
  TFull() { SetUp(Painter, Data, kValues, nullptr); }
  void OursPaint() {
    vgr::SetGContext(&Gc);
    vgr::InitDeviceGC(&Ours);
    Painter.AllPaint(1);
    vgr::DoneDeviceGC();
    vgr::SetGContext(nullptr);
  }
  void TheirsPaint() { PlainFullPaint(Theirs, Data, kValues); }
};

TFull& Full() {
  static TFull f;
  return f;
}

// A flowing graph owned by a window: one new value per step.
struct TFlow {
  TData Data;
  int Values;
  CBufferPainter Painter;
  vi_basic_test::TPaintedScene Scene{kImageW, kImageH};
  QImage Theirs{kImageW, kImageH, QImage::Format_RGB32};
  int StepCount = 0;
  explicit TFlow(int values) : Data(values), Values(values) {
    SetUp(Painter, Data, values, &Scene.Window);
    Scene.Window.OnPaint = [this] { Painter.AllPaint(1); };
    Scene.Repainted();
  }
  void OursStep() {
    Data.Push(++StepCount);
    Scene.Draw([this] { Painter.AllPaint(0); });
  }
  void TheirsFull() { PlainFullPaint(Theirs, Data, Values); }
};

// The two flowing graphs, ended with the program's shared scenes while
// the framework still runs (their windows cannot end in the exit handlers).
struct TWideFlow : TFlow {
  TWideFlow() : TFlow(kValues) {}
};
struct TNarrowFlow : TFlow {
  TNarrowFlow() : TFlow(kW) {}
};
TFlow& Flow(int values) {
  if (values == kValues) return qkbench::SharedScene<TWideFlow>();
  return qkbench::SharedScene<TNarrowFlow>();
}

int Framework() { return vi_basic_bench::StartHeadlessFramework() ? 1 : 0; }

void BM_PainterFullPaint(benchmark::State& state) {
  Framework();
  for (auto _ : state) Full().OursPaint();
}
BENCHMARK(BM_PainterFullPaint);

void BM_QPainterFullPaint(benchmark::State& state) {
  Framework();
  for (auto _ : state) Full().TheirsPaint();
}
BENCHMARK(BM_QPainterFullPaint);

void BM_PainterFlowStep(benchmark::State& state) {
  Framework();
  for (auto _ : state) Flow(int(state.range(0))).OursStep();
}
BENCHMARK(BM_PainterFlowStep)->Arg(kValues)->Arg(kW);

void OursFull() {
  Framework();
  Full().OursPaint();
}
void TheirsFull() { Full().TheirsPaint(); }
void OursFlowStep() {
  Framework();
  Flow(kValues).OursStep();
}
void TheirsFlowFull() { Flow(kValues).TheirsFull(); }
void OursScrollStep() {
  Framework();
  Flow(kW).OursStep();
}
void TheirsScrollFull() { Flow(kW).TheirsFull(); }

QK_RATIO("buffer_paint_full_vs_qpainter", OursFull, TheirsFull);
QK_RATIO("buffer_flow_step_vs_qpainter_full", OursFlowStep, TheirsFlowFull);
QK_RATIO("buffer_flow_step_600_values_vs_qpainter_full", OursScrollStep, TheirsScrollFull);

}  // namespace painter_bench
