// A frame of the 3D data viewer's cylinder chart: 10 series of 200
// samples each drawn by the viewer's own passes (solid, lines,
// translucent) into an offscreen surface, against a bare OpenGL loop that
// draws the same samples into a surface of the same size in the same
// passes, each sample with the same transforms and one call of a unit
// cylinder list.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "glview/glstate.h"
#include "glview/renderinfo.h"
#include "qk_vinst/instrument.h"
#include "qkgl/gltest.h"
#include "chart_view.h"
#include "ratio.h"
#include "scene.h"
#include "vchtool/chtool.h"
#include "vi_deview3d/drawing.h"
#include "vi_deview3d/shapes.h"
#include "vi_deview3d/viewer.h"
#include "vi_deviewdl/series.h"

namespace dv3d_frame_bench {

using vi_deview3d::CViewer;
using vi_deview3d::TSample3D;

constexpr int kSeries = 10;
constexpr int kSamples = 200;
constexpr int kWidth = 480;
constexpr int kHeight = 320;
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kStart = 2461406.0;
// DrawPasses is given the count of these passes as a literal 3, so a pass added or removed here
// must change that call too.
constexpr qk::DWORD kPasses[] = {glview::roSolid, glview::roLines, glview::roTransparent};

// Stays between 10 and 90, inside the 0 to 100 range that the bare loop maps to the full height of
// the box.
double Value(int series, int k) { return 50 + 40 * std::sin(double(k) / 20.0 + series); }

// One viewer serves both sides: Ours draws it, while Bare takes only its box and scale and
// computes the values afresh. Each side has its own GL context and makes it current before
// drawing, so the two can run in any order.
struct TScene {
  TScene() : ours(kWidth, kHeight), bare(kWidth, kHeight) {
    ours.Current();
    viewer = std::make_unique<CViewer>();
    CViewer& v = *viewer;
    v.chart.ResetLists();
    v.chart.Content = vi_deview3d::kContentYAxis | vi_deview3d::kContentGrid | vi_deview3d::kContentLimits;
    v.chart.slopingChart = 0;
    v.chart.Options.ChartType = vi_deview3d::kChartCylinder;
    v.chart.TimeAxis.Start.JulianDate = kStart;
    // The window spans 200 one-second steps, the same length as IntervalMs below. Samples run from
    // k = 1, so the last one falls on the window's end.
    v.chart.TimeAxis.End.JulianDate = kStart + kSamples * kSecond;
    v.chart.TimeAxis.IntervalMs = std::int64_t(kSamples) * 1000;
    v.chart.TimeAxis.GridCount = 10;
    v.Slices = 16;
    auto* axis = new vi_deviewdl::CViewerAxis;
    axis->SetDefaults();
    v.chart.Axes->Append(axis);
    for (int i = 0; i < kSeries; ++i) {
      auto* s = new vi_deviewdl::CViewerSeries;
      vchtool::SetText(s->Name, ("s" + std::to_string(i)).c_str());
      // The step changes only the middle byte: the tenth series gets 0x00D8C0, with no carry into
      // the next byte.
      s->Color = 0x0000C0 + 0x1800 * i;
      s->TimeStep = 1000;
      v.chart.Series->Append(s);
    }
    // Rebuilt once the list holds all ten series, since BufferAt(i) is asked for each of them
    // below.
    v.seriesBuffers->Rebuild();
    vi_deview3d::LayoutValueAxis(axis, 2 * v.chart.View3D.Box[1]);
    v.StateFlags |= qk_vinst::sfRunning;
    for (int i = 0; i < kSeries; ++i)
      for (int k = 1; k <= kSamples; ++k) {
        TSample3D s;
        s.time.JulianDate = kStart + k * kSecond;
        s.value = s.minimum = s.maximum = Value(i, k);
        v.seriesBuffers->BufferAt(i)->Append(s);
      }
    // The bare loop's geometry: one unit cylinder of the viewer's size.
    bare.Current();
    // A display list belongs to the context it is compiled in, so the bare one must be current
    // before glGenLists.
    w32::wglMakeCurrent(bare.Dc(), bare.Rc());
    const float X = v.chart.View3D.Box[0], Z = v.chart.View3D.Box[2];
    width = 2 * X / kSamples;
    row = 2 * Z / kSeries;
    // A quarter of the narrower slot side, so a cylinder fills half of it. With X = Z = 1 the
    // width is 0.01, the row 0.2 and the radius 0.0025.
    radius = std::fabs(width) < std::fabs(row) ? std::fabs(width) / 4 : std::fabs(row) / 4;
    unit = glGenLists(1);
    glNewList(unit, GL_COMPILE);
    vi_deview3d::EmitUnitCylinder(radius, 16, 0x0000C0, true);
    glEndList();
  }

  void Ours() {
    w32::wglMakeCurrent(ours.Dc(), ours.Rc());
    vi_deview3d_test::ChartView(kWidth, kHeight);
    vi_deview3d_test::DrawPasses(*viewer, kPasses, 3);
    // Waits until GL has finished the frame, so the time covers the drawing and not just the
    // queuing of commands.
    glFinish();
  }

  void Bare() {
    w32::wglMakeCurrent(bare.Dc(), bare.Rc());
    vi_deview3d_test::ChartView(kWidth, kHeight);
    const CViewer& v = *viewer;
    const float X = v.chart.View3D.Box[0], Y = v.chart.View3D.Box[1], Z = v.chart.View3D.Box[2];
    const double scale = 2 * Y / 100.0;
    for (qk::DWORD p : kPasses) {
      if (p != glview::roSolid) continue;
      glview::GLSetStandardRenderingParameters(p);
      glPushMatrix();
      glScalef(v.chart.View3D.Scale[0], v.chart.View3D.Scale[1], v.chart.View3D.Scale[2]);
      glFrontFace(GL_CCW);
      glEnable(GL_CULL_FACE);
      for (int i = 0; i < kSeries; ++i) {
        const float z0 = -float(i) * row;
        for (int k = 1; k <= kSamples; ++k) {
          // Value 50 gives a height of Y, which from the floor at -Y ends at the middle of the
          // box.
          const float x = float(k) * width, top = float(Value(i, k) * scale);
          glPushMatrix();
          // Rows are centred in their slots, from 0.9 Z for the first series down to -0.9 Z for
          // the tenth. The translation comes before the scaling in code, so the height stretches
          // the cylinder but not its offset.
          glTranslatef(x - X, -Y, z0 + Z - row / 2);
          glScalef(1, top, 1);
          vi_deview3d::SetShapeFrontMaterial();
          glCallList(unit);
          glPopMatrix();
        }
      }
      glPopMatrix();
    }
    glFinish();
  }

  // Both surfaces are declared before the viewer, so they are built first and outlive it on
  // destruction.
  qkgl_test::OffscreenContext ours;
  qkgl_test::OffscreenContext bare;
  std::unique_ptr<CViewer> viewer;
  float width = 0, row = 0, radius = 0;
  GLuint unit = 0;
};

QK_RATIO("chart_frame_vs_bare_gl", [] { qkbench::SharedScene<TScene>().Ours(); },
         [] { qkbench::SharedScene<TScene>().Bare(); });

void BM_ChartFrame(benchmark::State& state) {
  for (auto _ : state) qkbench::SharedScene<TScene>().Ours();
}
BENCHMARK(BM_ChartFrame)->Unit(benchmark::kMillisecond);

void BM_BareFrame(benchmark::State& state) {
  for (auto _ : state) qkbench::SharedScene<TScene>().Bare();
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);

}  // namespace dv3d_frame_bench
