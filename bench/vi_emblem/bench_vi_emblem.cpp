// The level gauges' painting against plain QPainter drawing: twenty shaded
// tanks of 65 x 200 on a window painted whole, against QPainter drawing
// the same shapes on an image of the same size with one line per row in
// the row's shading colour; and a value step's band repaint against the
// full repaint of the same tank; and one flowing step of 200 running
// shaded pipes of 150 x 20 (each slides its picture a step and paints the
// uncovered strip) against QPainter drawing all 200 pipes afresh with
// their dash patterns. The symbols live in the plug-in
// vi_emblem.so, which the benchmark loads by path as the instrument
// manager would, and makes through the library's export.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "headless_framework.h"
#include "painted_window.h"
#include "ratio.h"
#include "vi_emblem/gauge.h"
#include "vi_emblem/runstop.h"
#include "vi_pipe/pipe.h"
#include "views/view.h"
#include "views/vshown.h"
#include "w32/module.h"

namespace emblem_bench {

using vi_emblem::CLevelGauge;

constexpr int kTanks = 20;
constexpr int kTankW = 65, kTankH = 200;
constexpr int kColumns = 10;
constexpr int kW = kColumns * (kTankW + 5), kH = 2 * (kTankH + 5);

using TMake = qk_vinst::CInstrument* (*)(qk::DWORD, const char*);

TMake Maker() {
  const std::string path = std::string(QK_RUN_DIR) + "/vi_emblem.so";
  w32::HMODULE module = w32::LoadLibraryA(path.c_str());
  return module != nullptr ? reinterpret_cast<TMake>(reinterpret_cast<void*>(w32::GetProcAddress(module, "MakeInstrument")))
                           : nullptr;
}

struct TScene {
  vi_basic_test::TPaintedScene Scene{kW, kH};
  vi_basic_test::TPaintedScene Single{kTankW + 10, kTankH + 10};
  std::vector<CLevelGauge*> Tanks;
  CLevelGauge* Stepped = nullptr;
  QImage Theirs{kW, kH, QImage::Format_RGB32};
  bool Up = false;

  TScene() {
    TMake make = Maker();
    if (make == nullptr) return;
    for (int i = 0; i < kTanks; ++i) {
      auto* t = static_cast<CLevelGauge*>(make(3, "tank"));
      t->NewRect({(i % kColumns) * (kTankW + 5), (i / kColumns) * (kTankH + 5), kTankW, kTankH});
      t->value = t->paintedValue = 10 + 4 * i;
      Scene.Window.Register(t);
      Tanks.push_back(t);
    }
    Stepped = static_cast<CLevelGauge*>(make(3, "tank"));
    Stepped->NewRect({0, 0, kTankW, kTankH});
    Stepped->value = Stepped->paintedValue = 50;
    Single.Window.Register(Stepped);
    Single.Repainted();
  }
  void OursTanks() { benchmark::DoNotOptimize(Scene.Repainted()); }
  // The same shapes: round ends and a body, one line a row, each row in a
  // colour of a three-part ramp across the tank.
  void TheirsTanks() {
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.fillRect(0, 0, kW, kH, Qt::white);
    for (int i = 0; i < kTanks; ++i) {
      const int x0 = (i % kColumns) * (kTankW + 5), y0 = (i / kColumns) * (kTankH + 5);
      const int r = kTankW / 2;
      const int level = y0 + kTankH - (kTankH * (10 + 4 * i)) / 100;
      for (int y = 0; y < kTankH; ++y) {
        const int e = y < r ? r - y : (y > kTankH - r - 1 ? y + r - kTankH + 1 : 0);
        const int half = int(std::sqrt(double(r * r - e * e)));
        const int shade = (y * 255) / kTankH;
        q.setPen(y0 + y >= level ? QColor(0, 0, shade) : QColor(shade, shade, shade));
        q.drawLine(x0 + r - half, y0 + y, x0 + r + half, y0 + y);
      }
    }
  }
  void OursStep() {
    Up = !Up;
    Stepped->value = Up ? 52 : 50;
    Single.Draw([&] { Stepped->PaintLevel(false); });
    Stepped->paintedValue = Stepped->value;
  }
  void FullRepaint() { benchmark::DoNotOptimize(Single.Repainted()); }
};

constexpr int kPipes = 200;
constexpr int kPipeW = 150, kPipeH = 20, kPipeColumns = 8, kFlowStep = 10;
constexpr int kPipesW = kPipeColumns * (kPipeW + 4), kPipesH = (kPipes / kPipeColumns) * (kPipeH + 4);

struct TPipes {
  vi_basic_test::TPaintedScene Scene{kPipesW, kPipesH};
  std::vector<vi_emblem::CRunStop*> Pipes;
  QImage Theirs{kPipesW, kPipesH, QImage::Format_RGB32};
  int Phase = 0;

  TPipes() {
    TMake make = Maker();
    if (make == nullptr) return;
    for (int i = 0; i < kPipes; ++i) {
      auto* p = static_cast<vi_emblem::CRunStop*>(make(3, "pipe"));
      p->NewRect({(i % kPipeColumns) * (kPipeW + 4), (i / kPipeColumns) * (kPipeH + 4), kPipeW, kPipeH});
      p->mode = vi_pipe::mdRight;
      Scene.Window.Register(p);
      Pipes.push_back(p);
    }
    Step();  // the first true value only shows the pipes running
    (void)Scene.Repainted();
    // The framework's loop paints what a step uncovered, and the stepped
    // picture is the picture painted whole.
    static int flushes = 0;
    view::SetTopFlushedHook([] { ++flushes; });
    Step();
    view::SetTopFlushedHook(nullptr);
    if (flushes == 0) Failed("the loop did not paint the step");
    if (Scene.Picture() != Scene.Repainted()) Failed("a step did not give the picture painted whole");
  }
  [[noreturn]] static void Failed(const char* what) {
    std::fprintf(stderr, "bench_vi_emblem: %s\n", what);
    std::abort();
  }
  // One step of every pipe, its paint flushed as the framework's loop
  // flushes it; picture: the window's picture taken as well (the earlier
  // figure, which also copied the whole window three times a step).
  void Step(bool picture = false) {
    qk_def::TValue on{};
    qk_def::SetValueBoolean(&on, true);
    for (vi_emblem::CRunStop* p : Pipes) p->InstrumentSetValue(on, false, false, false);
    qk_def::DoneValue(&on);
    if (picture)
      benchmark::DoNotOptimize(Scene.Picture());
    else
      view::ProcessPending();
  }
  // Every pipe: dashes of a step in the run colour, gaps of two in the
  // stop colour, each segment three gradients across the pipe.
  void TheirsStep() {
    Phase = (Phase + 1) % 3;
    QPainter q(&Theirs);
    q.fillRect(0, 0, kPipesW, kPipesH, Qt::white);
    const int third = kPipeH / 3;
    for (int i = 0; i < kPipes; ++i) {
      const int x0 = (i % kPipeColumns) * (kPipeW + 4), y0 = (i / kPipeColumns) * (kPipeH + 4);
      for (int d = Phase * kFlowStep - 3 * kFlowStep; d < kPipeW; d += 3 * kFlowStep)
        for (auto [from, len, colour] : {std::tuple{d, kFlowStep, QColor(0, 255, 255)},
                                         std::tuple{d + kFlowStep, 2 * kFlowStep, QColor(0, 127, 127)}}) {
          const int a = std::max(0, from), b = std::min(kPipeW, from + len);
          if (a >= b) continue;
          const QColor bands[4] = {colour, Qt::white, colour, Qt::black};
          for (int k = 0; k < 3; ++k) {
            const int top = y0 + k * third, h = k < 2 ? third : kPipeH - 2 * third;
            QLinearGradient g(0, top, 0, top + h);
            g.setColorAt(0, k == 1 ? bands[1] : bands[0]);
            g.setColorAt(1, k == 0 ? bands[1] : (k == 1 ? bands[0] : bands[3]));
            q.fillRect(x0 + a, top, b - a, h, g);
          }
        }
    }
  }
};

TPipes& Pipes() {
  static TPipes* p = [] {
    vi_basic_bench::StartHeadlessFramework();
    return new TPipes;
  }();
  return *p;
}

// Made once and kept for the life of the process: the framework's and the
// platform's state it rests on end before static objects would.
TScene& Scene() {
  static TScene* s = [] {
    vi_basic_bench::StartHeadlessFramework();
    return new TScene;
  }();
  return *s;
}

void BM_ShadedTanks(benchmark::State& state) {
  for (auto _ : state) Scene().OursTanks();
}
BENCHMARK(BM_ShadedTanks);

void BM_QPainterTanks(benchmark::State& state) {
  for (auto _ : state) Scene().TheirsTanks();
}
BENCHMARK(BM_QPainterTanks);

void BM_LevelStep(benchmark::State& state) {
  for (auto _ : state) Scene().OursStep();
}
BENCHMARK(BM_LevelStep);

QK_RATIO("shaded_tank_paint_vs_qpainter", [] { Scene().OursTanks(); }, [] { Scene().TheirsTanks(); });
QK_RATIO("level_step_vs_full_repaint", [] { Scene().OursStep(); }, [] { Scene().FullRepaint(); });

void BM_PipeFlowStep(benchmark::State& state) {
  for (auto _ : state) Pipes().Step();
}
BENCHMARK(BM_PipeFlowStep);

QK_RATIO("pipe_flow_step_vs_qpainter_full", [] { Pipes().Step(); }, [] { Pipes().TheirsStep(); });
QK_RATIO("pipe_flow_step_picture_vs_qpainter_full", [] { Pipes().Step(true); }, [] { Pipes().TheirsStep(); });

}  // namespace emblem_bench
