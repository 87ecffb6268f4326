// The XY recorder's step against plain QPainter drawing: one point added
// to a full ring of 4096 entries (the oldest segment erased, its
// neighbourhood and the newest segment drawn) against QPainter redrawing
// the background and the 4095 segments of the same ring on an image of the
// same size without antialiasing.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <string>

#include "headless_framework.h"
#include "painted_window.h"
#include "qk_net/value.h"
#include "ratio.h"
#include "scene.h"
#include "vi_xyplot/xy_recorder.h"
#include "w32/module.h"

namespace xy_bench {

using vi_xyplot::CXYRecorder;

constexpr int kW = 400, kH = 300;
constexpr qk::DWORD kRing = 4096;

using TMake = qk_vinst::CInstrument* (*)(qk::DWORD, const char*);

double X(int k) { return 50 + 45 * std::cos(k * 0.0123); }
double Y(int k) { return 50 + 45 * std::sin(k * 0.0171); }

struct TScene {
  vi_basic_test::TPaintedScene Scene{kW, kH};
  CXYRecorder* Crt = nullptr;
  QImage Theirs{kW, kH, QImage::Format_RGB32};
  int Step = 0;
  TScene() {
    const std::string path = std::string(QK_RUN_DIR) + "/vi_xyplot.so";
    w32::HMODULE module = w32::LoadLibraryA(path.c_str());
    auto make = module != nullptr ? reinterpret_cast<TMake>(reinterpret_cast<void*>(w32::GetProcAddress(module, "MakeInstrument")))
                                  : nullptr;
    Crt = make != nullptr ? static_cast<CXYRecorder*>(make(2, "crt")) : nullptr;
    if (Crt == nullptr) return;
    Crt->History = kRing;
    Crt->XPixels.assign(kRing, 0);
    Crt->YPixels.assign(kRing, 0);
    Crt->Rect = {0, 0, kW, kH};
    Scene.Window.Register(Crt);
    for (; Step < int(kRing); ++Step) Add();
    Scene.Repainted();
  }
  void Add() {
    qk_def::TValue args[2] = {};
    qk_def::SetValueLongReal(&args[0], X(Step));
    qk_def::SetValueLongReal(&args[1], Y(Step));
    qk_def::TValue result{};
    char err[16] = "";
    Crt->Invoke(vi_xyplot::prSet, args, result, sizeof err - 1, err);
  }
  void OursPoint() {
    ++Step;
    Add();
  }
  void TheirsFull() {
    QPainter q(&Theirs);
    q.setRenderHint(QPainter::Antialiasing, false);
    q.fillRect(0, 0, kW, kH, QColor(0x7F, 0x7F, 0x7F));
    QPolygon line(int(kRing - 1));
    for (int i = 0; i < int(kRing - 1); ++i) {
      const int k = Step - int(kRing - 2) + i;
      line.setPoint(i, int(std::trunc(X(k) / 100 * kW + 0.5)), int(std::trunc(Y(k) / 100 * kH + 0.5)));
    }
    q.setPen(QColor(0, 0xFF, 0));
    q.drawPolyline(line);
  }
};

// The scene ends with the program's shared scenes, while the framework
// still runs (its windows cannot end in the exit handlers).
TScene& Scene() {
  vi_basic_bench::StartHeadlessFramework();
  return qkbench::SharedScene<TScene>();
}

void BM_CrtPoint(benchmark::State& state) {
  for (auto _ : state) Scene().OursPoint();
}
BENCHMARK(BM_CrtPoint);

void BM_QPainterFullRing(benchmark::State& state) {
  for (auto _ : state) Scene().TheirsFull();
}
BENCHMARK(BM_QPainterFullRing);

QK_RATIO("crt_point_vs_qpainter_full", [] { Scene().OursPoint(); }, [] { Scene().TheirsFull(); });

}  // namespace xy_bench
