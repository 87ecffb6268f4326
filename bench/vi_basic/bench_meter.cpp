// Meters against plain QPainter drawing. Two hundred meters of content med
// (50 each of pointer, digital, vertical_bar and text_display) in cells of
// 100 x 70 points of an offscreen window: one time step gives every meter
// a new value, which it draws in place; the plain side draws the same 200
// faces whole (frame, scale ticks, arm or bar or lit cells, value text) on
// an image of the same size with QPainter. The full painting of the window
// is measured against the same plain drawing.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "headless_framework.h"
#include "painted_window.h"
#include "ratio.h"
#include "vi_meter/meter.h"

namespace meter_bench {

using vi_meter::CMeter;

constexpr int kKinds = 4;
constexpr int kEach = 50;
constexpr int kMeters = kKinds * kEach;
constexpr int kColumns = 20;
constexpr int kCellW = 100, kCellH = 70;
constexpr int kImageW = kColumns * kCellW, kImageH = (kMeters / kColumns) * kCellH;
constexpr qk::DWORD kModes[kKinds] = {vi_meter::mdPointer, vi_meter::mdDigital, vi_meter::mdVerticalBar,
                                      vi_meter::mdTextDisplay};

QColor Q(vgr::TColor c) { return QColor(vgr::GetRed(c), vgr::GetGreen(c), vgr::GetBlue(c)); }

double ValueAt(int meter, int step) { return 50 + 45 * std::sin(step * 0.21 + meter * 0.7); }

struct TPanel {
  vi_basic_test::TPaintedScene Scene{kImageW, kImageH};
  std::vector<CMeter*> Meters;
  QImage Theirs{kImageW, kImageH, QImage::Format_RGB32};
  int Step = 0;

  TPanel() {
    for (int i = 0; i < kMeters; ++i) {
      auto* m = new CMeter;
      m->Mode = kModes[i / kEach];
      m->Content = vi_meter::ctMed;
      m->BuildSelf(view::TRect{(i % kColumns) * kCellW, (i / kColumns) * kCellH, kCellW, kCellH});
      Scene.Window.Register(m);
      m->SetValue(ValueAt(i, 0), false, false, false);
      Meters.push_back(m);
    }
    Scene.Repainted();
  }
  ~TPanel() {
    for (CMeter* m : Meters) {
      Scene.Window.Forget(m);
      qk_vinst::DestroyInstrument(m);
    }
  }

  // One time step: every meter draws its new value in place.
  void OursStep() {
    ++Step;
    for (int i = 0; i < kMeters; ++i) Meters[std::size_t(i)]->SetValue(ValueAt(i, Step), false, false, false);
    vgr::ReleaseResources();
  }
  // The window painted whole now: its face and the 200 meters.
  void OursFull() {
    Scene.Window.Paint();
    vgr::ReleaseResources();
  }

  // The same faces with QPainter's own calls.
  void TheirsFull() {
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.fillRect(0, 0, kImageW, kImageH, Qt::white);
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    q.setFont(font);
    for (int i = 0; i < kMeters; ++i) {
      const CMeter& m = *Meters[std::size_t(i)];
      const int x0 = (i % kColumns) * kCellW, y0 = (i / kColumns) * kCellH;
      const vi_meter::TMeterColors& c = m.NormalColors;
      const view::TRect& sc = m.Geometry.ScaleRect;
      const double part = (m.Value - m.RangeFrom) / (m.RangeTo - m.RangeFrom);
      q.fillRect(x0, y0, kCellW, kCellH, Q(c.BorderPaper));
      q.fillRect(x0 + m.Geometry.FrameRect.x, y0 + m.Geometry.FrameRect.y, m.Geometry.FrameRect.w,
                 m.Geometry.FrameRect.h, Q(c.Paper));
      q.setPen(Q(c.TopShadow));
      q.drawRect(x0 + m.Geometry.FrameRect.x, y0 + m.Geometry.FrameRect.y, m.Geometry.FrameRect.w - 1,
                 m.Geometry.FrameRect.h - 1);
      switch (m.Mode) {
        case vi_meter::mdPointer: {
          const int cx = x0 + m.Geometry.Cx, cy = y0 + m.Geometry.Cy, r = m.Geometry.Radius;
          q.setPen(Q(c.Ink));
          for (int k = 0; k < 21; ++k) {
            const double a = 3 * M_PI / 4 - k * M_PI / 40;
            const double outer = (k % 10 == 0) ? 1.3 : 1.2;
            q.drawLine(cx + int(1.1 * r * std::cos(a)), cy - int(1.1 * r * std::sin(a)),
                       cx + int(outer * r * std::cos(a)), cy - int(outer * r * std::sin(a)));
          }
          const double a = 3 * M_PI / 4 - part * M_PI / 2;
          for (int s = -1; s <= 1; ++s)
            q.drawLine(cx + s, cy, cx + s + int(r * std::cos(a)), cy - int(r * std::sin(a)));
          q.setBrush(Q(c.BorderPaper));
          q.drawEllipse(QPoint(cx, cy), r / 20, r / 20);
          q.setBrush(Qt::NoBrush);
          break;
        }
        case vi_meter::mdDigital: {
          const double cw = double(sc.w) / 41, cd = double(sc.h) / 8;
          for (int col = 0; col < 41; ++col)
            for (int row = 1; row <= 8; ++row)
              if (m.CurrentDots[col] & (1u << row))
                q.fillRect(x0 + sc.x + int(col * cw), y0 + sc.y + int((row - 1) * cd), int(cw) + 1, int(cd) + 1,
                           Q(c.Value));
          break;
        }
        case vi_meter::mdVerticalBar: {
          const int top = sc.h - int(sc.h * part);
          q.fillRect(x0 + sc.x, y0 + sc.y + top, sc.w, sc.h - top, Q(c.Value));
          q.setPen(Q(c.BorderInk));
          for (int k = 0; k < 21; ++k) q.drawLine(x0 + 60, y0 + sc.y + k * sc.h / 20, x0 + sc.x - 5, y0 + sc.y + k * sc.h / 20);
          break;
        }
        default:
          q.fillRect(x0, y0, kCellW, kCellH, Q(c.Value));
          break;
      }
      q.setPen(Q(c.Ink));
      q.drawText(QRect(x0 + m.Geometry.Cx - 40, y0 + kCellH - 18, 75, 17), Qt::AlignRight, QString::fromLatin1(m.ValueText));
    }
  }
};

TPanel& Panel() {
  (void)vi_basic_bench::StartHeadlessFramework();
  static TPanel* panel = new TPanel;  // lives as long as the framework
  return *panel;
}

void BM_MeterStep200(benchmark::State& state) {
  for (auto _ : state) Panel().OursStep();
}
BENCHMARK(BM_MeterStep200);

void BM_MeterPaint200(benchmark::State& state) {
  for (auto _ : state) Panel().OursFull();
}
BENCHMARK(BM_MeterPaint200);

void BM_QPainterMeterFaces200(benchmark::State& state) {
  for (auto _ : state) Panel().TheirsFull();
}
BENCHMARK(BM_QPainterMeterFaces200);

void OursStep() { Panel().OursStep(); }
void OursFull() { Panel().OursFull(); }
void TheirsFull() { Panel().TheirsFull(); }

QK_RATIO("meter_step_200_vs_qpainter", OursStep, TheirsFull);
QK_RATIO("meter_paint_200_vs_qpainter", OursFull, TheirsFull);

}  // namespace meter_bench
