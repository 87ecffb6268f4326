// Controls against plain QPainter drawing. One hundred knobs of 80 x 80
// points (content min) in an offscreen window: one step gives every knob
// a new value, whose mark it moves in place; the plain side draws the same
// hundred knob faces whole (frame, scale ticks and arc, body with its two
// shaded halves, cap and mark) on an image of the same size with
// QPainter. The full painting of the window is measured against the same
// plain drawing.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "headless_framework.h"
#include "painted_window.h"
#include "ratio.h"
#include "vi_cont/control.h"

namespace control_bench {

using vi_cont::CAnalogControl;

constexpr int kKnobs = 100;
constexpr int kColumns = 10;
constexpr int kCell = 80;
constexpr int kImageW = kColumns * kCell, kImageH = (kKnobs / kColumns) * kCell;

QColor Q(vgr::TColor c) { return QColor(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }

double ValueAt(int knob, int step) { return 50 + 45 * std::sin(step * 0.21 + knob * 0.7); }

struct TPanel {
  vi_basic_test::TPaintedScene Scene{kImageW, kImageH};
  std::vector<CAnalogControl*> Knobs;
  QImage Theirs{kImageW, kImageH, QImage::Format_RGB32};
  int Step = 0;

  TPanel() {
    for (int i = 0; i < kKnobs; ++i) {
      auto* c = new CAnalogControl;
      c->BuildFace(view::TRect{(i % kColumns) * kCell, (i / kColumns) * kCell, kCell, kCell});
      Scene.Window.Register(c);
      c->RealizeOutput(ValueAt(i, 0), false, false, false);
      Knobs.push_back(c);
    }
    Scene.Repainted();
  }
  ~TPanel() {
    for (CAnalogControl* c : Knobs) {
      Scene.Window.Forget(c);
      qk_vinst::DestroyInstrument(c);
    }
  }

  void OursStep() {
    ++Step;
    for (int i = 0; i < kKnobs; ++i) Knobs[std::size_t(i)]->RealizeOutput(ValueAt(i, Step), false, false, false);
    vgr::ReleaseResources();
  }
  void OursFull() {
    Scene.Window.Paint();
    vgr::ReleaseResources();
  }

  void TheirsFull() {
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < kKnobs; ++i) {
      const CAnalogControl& c = *Knobs[std::size_t(i)];
      const vi_cont::TControlColors& k = c.NormalColors;
      const int x0 = (i % kColumns) * kCell, y0 = (i / kColumns) * kCell;
      const int cx = x0 + c.Knob.Cx, cy = y0 + c.Knob.Cy, r = c.Knob.R, R = r + r / 2, g = c.Knob.G, l = c.Knob.L;
      q.setPen(Q(k.BorderInk));
      q.setBrush(Q(k.BorderPaper));
      q.drawRect(x0, y0, kCell - 1, kCell - 1);
      q.setBrush(Qt::NoBrush);
      for (int t = 0; t < 7; ++t) {
        const double a = -M_PI / 4 + t * M_PI / 4;
        q.drawLine(cx - int(std::cos(a) * (R + g)), cy - int(std::sin(a) * (R + g)), cx - int(std::cos(a) * (R + g + l)),
                   cy - int(std::sin(a) * (R + g + l)));
      }
      q.drawArc(cx - R - g, cy - R - g, 2 * (R + g), 2 * (R + g), -45 * 16, 270 * 16);
      q.setPen(Qt::NoPen);
      q.setBrush(Q(k.Paper));
      q.drawEllipse(QPoint(cx, cy), R, R);
      q.setBrush(Q(k.TopShadow));
      q.drawPie(cx - R, cy - R, 2 * R, 2 * R, 62 * 16, 180 * 16);
      q.setBrush(Q(k.BottomShadow));
      q.drawPie(cx - R - 1, cy - R - 1, 2 * R + 2, 2 * R + 2, 242 * 16, 180 * 16);
      q.setPen(Q(k.Ink));
      q.setBrush(Qt::NoBrush);
      q.drawEllipse(QPoint(cx, cy), R, R);
      q.setBrush(Q(k.Paper));
      q.drawEllipse(QPoint(cx, cy), r + 1, r + 1);
      const double a = 3 * M_PI / 2 * (c.Value - c.RangeFrom) / (c.RangeTo - c.RangeFrom) - M_PI / 4;
      q.setPen(Q(k.Mark));
      q.setBrush(Q(k.Mark));
      q.drawLine(cx, cy, cx - int(std::cos(a) * (r - 1)), cy - int(std::sin(a) * (r - 1)));
      q.drawEllipse(QPoint(cx - int(std::cos(a) * (r - 3)), cy - int(std::sin(a) * (r - 3))), 3, 3);
    }
  }
};

TPanel& Panel() {
  (void)vi_basic_bench::StartHeadlessFramework();
  static TPanel* panel = new TPanel;  // lives as long as the framework
  return *panel;
}

void BM_ControlStep100(benchmark::State& state) {
  for (auto _ : state) Panel().OursStep();
}
BENCHMARK(BM_ControlStep100);

void BM_ControlPaint100(benchmark::State& state) {
  for (auto _ : state) Panel().OursFull();
}
BENCHMARK(BM_ControlPaint100);

void BM_QPainterKnobFaces100(benchmark::State& state) {
  for (auto _ : state) Panel().TheirsFull();
}
BENCHMARK(BM_QPainterKnobFaces100);

void OursStep() { Panel().OursStep(); }
void OursFull() { Panel().OursFull(); }
void TheirsFull() { Panel().TheirsFull(); }

QK_RATIO("control_step_100_vs_qpainter", OursStep, TheirsFull);
QK_RATIO("control_paint_100_vs_qpainter", OursFull, TheirsFull);

}  // namespace control_bench
