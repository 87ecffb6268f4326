// Drawing through the graphics context against the same QPainter calls on
// the same image: a mix of fills, frames, lines, circles, polygons and text.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cstdlib>

#include "ratio.h"
#include "views/vgr.h"
#include "views/view.h"
#include "scene.h"

namespace {

// The offsets are reduced by 60 and 40, so x stays below 340 and y below 360. The line to x + 50,
// y + 30 then ends at 389 at most, inside the image.
constexpr int kSide = 400;
// Below 256, so the byte casts in Ours and the masks in Theirs lose nothing and both sides use the
// same colours.
constexpr int kShapes = 200;
const char kText[] = "Teplota 23.5 C  Tlak 101.3 kPa";

QImage& Canvas() {
  static QImage img(kSide, kSide, QImage::Format_RGB32);
  return img;
}

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
const int benchDrawSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 1);
});

// Both measured functions call this, so whichever runs first does the start and the other only
// tests the flag.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  view::Init_();
  Canvas().fill(Qt::white);
}

void Ours() {
  Setup();
  vgr::TGContext gc;
  gc.Font = vgr::DefaultFont();
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(&Canvas());
  const std::int32_t xs[] = {0, 20, 10}, ys[] = {0, 4, 16};
  for (int i = 0; i < kShapes; ++i) {
    const int x = (i * 37) % (kSide - 60), y = (i * 53) % (kSide - 40);
    gc.PaperColor = vgr::MakeRGB(static_cast<std::uint8_t>(i), 100, 200);
    gc.InkColor = vgr::MakeRGB(0, static_cast<std::uint8_t>(i), 0);
    vgr::Rectangle(x, y, 40, 20);
    vgr::Frame(x, y, 40, 20, 1);
    vgr::Line(x, y, x + 50, y + 30);
    vgr::CircleFill(x + 20, y + 20, 8, true);
    vgr::PolygonFill(3, x, xs, y, ys, true);
    vgr::OutTextXY(x, y + 22, 0xFFFF, kText);
  }
  vgr::DoneDeviceGC();
  // The context is a local of this function, so the pointer to it is withdrawn before it goes out
  // of scope.
  vgr::SetGContext(nullptr);
}

void Theirs() {
  Setup();
  QPainter p(&Canvas());
  p.setRenderHint(QPainter::Antialiasing, false);
  QFont font("Liberation Sans");
  font.setPixelSize(13);
  font.setStyleStrategy(QFont::NoAntialias);
  p.setFont(font);
  const QPolygon tri(QList<QPoint>{QPoint(0, 0), QPoint(20, 4), QPoint(10, 16)});
  for (int i = 0; i < kShapes; ++i) {
    const int x = (i * 37) % (kSide - 60), y = (i * 53) % (kSide - 40);
    const QColor paper(i & 0xFF, 100, 200), ink(0, i & 0xFF, 0);
    p.fillRect(QRect(x, y, 40, 20), paper);
    p.setPen(ink);
    p.setBrush(Qt::NoBrush);
    // Qt's one-pixel outline covers one pixel more than the given size, so 39 by 19 outlines the
    // same 40 by 20 area that was filled.
    p.drawRect(QRect(x, y, 39, 19));
    p.drawLine(x, y, x + 50, y + 30);
    p.setBrush(paper);
    // The box from x + 12 to x + 28 is the circle of radius 8 around x + 20.
    p.drawEllipse(QRect(x + 12, y + 12, 16, 16));
    p.drawPolygon(tri.translated(x, y));
    p.setPen(Qt::black);
    // Qt places text by its baseline, hence 12 pixels more than the y + 22 given in Ours.
    p.drawText(x, y + 22 + 12, QString::fromLatin1(kText));
  }
}

void BM_DrawMix(benchmark::State& state) {
  for (auto _ : state) Ours();
}
BENCHMARK(BM_DrawMix);

}  // namespace

QK_RATIO("draw_vs_qpainter", Ours, Theirs);
