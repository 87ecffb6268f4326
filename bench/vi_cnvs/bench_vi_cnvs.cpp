// The draw objects' fills against plain QPainter drawing: a three-stop
// gradient painted line by line into a 1000 x 1000 image, against QPainter
// filling the same 1000 lines with the same colours; and a gradient fill
// of a 500 x 300 ellipse painted through a mask of the shape, against
// QPainter filling the same ellipse with a linear gradient clipped to it.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <vector>

#include "headless_framework.h"
#include "ratio.h"
#include "vi_cnvso/attributes.h"
#include "vi_cnvso/complex_fill.h"
#include "views/vgr.h"

namespace cnvs_bench {

constexpr int kSide = 1000;
constexpr int kEllipseW = 500, kEllipseH = 300;

struct TScene {
  vi_cnvso::CObjectCommon Lines;    // three stops, line by line
  vi_cnvso::CObjectCommon Ellipse;  // two stops, through the mask
  QImage OursImage{kSide, kSide, QImage::Format_RGB32};
  QImage TheirsImage{kSide, kSide, QImage::Format_RGB32};
  QImage OursEllipse{kEllipseW, kEllipseH, QImage::Format_RGB32};
  QImage TheirsEllipse{kEllipseW, kEllipseH, QImage::Format_RGB32};
  std::vector<QColor> Colours;  // the lines' colours, as painted once
  vgr::TGContext Gc;

  static void Stops(vi_cnvso::CObjectCommon& r, std::initializer_list<vgr::TColor> colours) {
    r.SetPaperType(vi_cnvso::kPaperGradient);
    for (vgr::TColor c : colours) {
      r.Gradient->AddColor();
      r.Gradient->SetColor(c);
    }
  }
  TScene() {
    Stops(Lines, {0x0000FF, 0x00FF00, 0xFF0000});
    Stops(Ellipse, {0x0000FF, 0xFF0000});
    OursLines();
    for (int x = 0; x < kSide; ++x) Colours.push_back(QColor(OursImage.pixel(x, 0)));
  }
  void OursLines() {
    vgr::SetGContext(&Gc);
    vgr::InitDeviceGC(&OursImage);
    Lines.PaintFill({0, 0, kSide, kSide}, false);
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    vgr::SetGContext(nullptr);
    benchmark::DoNotOptimize(OursImage.constBits());
  }
  void TheirsLines() {
    QPainter q(&TheirsImage);
    for (int x = 0; x < kSide; ++x) q.fillRect(x, 0, 1, kSide, Colours[std::size_t(x)]);
    q.end();
    benchmark::DoNotOptimize(TheirsImage.constBits());
  }
  void OursMasked() {
    vgr::SetGContext(&Gc);
    vgr::InitDeviceGC(&OursEllipse);
    const vcore::TRect r{0, 0, kEllipseW, kEllipseH};
    vi_cnvso::PaintComplexFill(&Ellipse, r, r, vi_cnvso::kFillThroughMask,
                               [] { vgr::EllipseFill(kEllipseW / 2, kEllipseH / 2, kEllipseW / 2, kEllipseH / 2, false); });
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    vgr::SetGContext(nullptr);
    benchmark::DoNotOptimize(OursEllipse.constBits());
  }
  void TheirsClipped() {
    QPainter q(&TheirsEllipse);
    QPainterPath shape;
    shape.addEllipse(0, 0, kEllipseW, kEllipseH);
    q.setClipPath(shape);
    QLinearGradient g(0, 0, kEllipseW, 0);
    g.setColorAt(0, QColor(255, 0, 0));
    g.setColorAt(1, QColor(0, 0, 255));
    q.fillRect(0, 0, kEllipseW, kEllipseH, g);
    q.end();
    benchmark::DoNotOptimize(TheirsEllipse.constBits());
  }
};

// Made once and kept for the life of the process: the framework's state
// it rests on ends before static objects would.
TScene& Scene() {
  static TScene* s = [] {
    vi_basic_bench::StartHeadlessFramework();
    return new TScene;
  }();
  return *s;
}

void BM_GradientLines(benchmark::State& state) {
  for (auto _ : state) Scene().OursLines();
}
BENCHMARK(BM_GradientLines);

void BM_QPainterLines(benchmark::State& state) {
  for (auto _ : state) Scene().TheirsLines();
}
BENCHMARK(BM_QPainterLines);

void BM_MaskedFill(benchmark::State& state) {
  for (auto _ : state) Scene().OursMasked();
}
BENCHMARK(BM_MaskedFill);

void BM_QPainterClip(benchmark::State& state) {
  for (auto _ : state) Scene().TheirsClipped();
}
BENCHMARK(BM_QPainterClip);

QK_RATIO("gradient_paint_vs_qpainter_lines", [] { Scene().OursLines(); }, [] { Scene().TheirsLines(); });
QK_RATIO("masked_fill_vs_qpainter_clip", [] { Scene().OursMasked(); }, [] { Scene().TheirsClipped(); });

}  // namespace cnvs_bench
