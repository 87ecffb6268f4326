// One frame of a metaball of a running application (grid_size 50, three
// balls placed by SetMetaBall): the request handed to the shared render
// thread, which walks the instrument's passes, evaluates the field on the
// grid and polygonises it in each pass that draws the body, sets the
// material and swaps; against a plain C++ loop that evaluates the same
// field on the same grid, polygonises it with the same tables and draws
// the triangles with bare OpenGL on Mesa into an offscreen surface of the
// same size, once for each pass the frame draws the body in.
//
// metaball_frame_vs_plain_loop: ours over the plain loop's time.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "qk_3d/render.h"
#include "qkgl/gltest.h"
#include "ratio.h"
#include "scene.h"
#include "test_host.h"
#include "vi_metab/marching.h"
#include "vi_metab/metaball.h"
#include "w32/sync.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 200;
constexpr std::uint32_t kCells = 50;
constexpr int kFrameLimitMs = 60000;
// The three balls (radius, x, y, z in the cube -1 .. 1).
constexpr vi_metab::TBall kBalls[3] = {
    {0.30f, -0.30f, 0.00f, 0.00f}, {0.25f, 0.30f, 0.10f, 0.00f}, {0.22f, 0.00f, 0.35f, 0.10f}};

[[noreturn]] void SolidkitBenchFailed(const std::string& what) {
  std::fprintf(stderr, "bench_vi_solidkit: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string Application() {
  return "var step : real {init_value = 0}; end_var;\n"
         "timer sequencer steps; timer = 0.05; procedure OnActivate(); begin step = step + 1;\n"
         "  if step = 3 then core.DebugOutput('end') end end_procedure; end_sequencer; end_timer;\n"
         "instrument\n  panel main; owner = background; position = 0, 0, 220, 220;\n"
         "    colors; color = white; end_colors; end_panel;\n"
         "  gl_metaball body; owner = main; position = 0, 0, " +
         std::to_string(kSide) + ", " + std::to_string(kSide) +
         "; synchronization = lock;\n"
         "    mode = programmable; look = single_material; grid_size = " +
         std::to_string(kCells) + "; num_balls = 3; end_gl_metaball;\nend_instrument;\n";
}

bool PlaceBall(vi_metab::CGLMetaBall* m, qk::DWORD order, const vi_metab::TBall& b) {
  const char sig[] = "SetMetaBall#CRRRR";
  char declared[qk_vinst::kErrorTextHigh + 1] = "";
  const qk::DWORD id = m->GetIdOfName(sizeof sig - 2, sig, false, sizeof declared - 1, declared);
  qk_def::TValue args[5]{};
  args[0].Type = qk_def::vtCard32;
  args[0].Card32 = order;
  qk_def::SetValueLongReal(&args[1], b.Radius);
  qk_def::SetValueLongReal(&args[2], b.X);
  qk_def::SetValueLongReal(&args[3], b.Y);
  qk_def::SetValueLongReal(&args[4], b.Z);
  qk_def::TValue result{};
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  return m->Invoke(id, args, result, sizeof err - 1, err);
}

struct TApplication {
  vi_basic_test::CTestHost host;
  fs::path dir;
  vi_metab::CGLMetaBall* body = nullptr;
  // The passes of a frame that draw the body: those whose material test
  // the surface material passes (solid, alpha-tested, transparent).
  int passes = 0;
  TApplication() {
    std::string error;
    if (!vi_frame_test::StartWithLibraries(host, {"vi_solidkit.so"}, error)) SolidkitBenchFailed(error);
    dir = vi_basic_test::NewTempFolder("bench_vi_solidkit");
    const fs::path file = dir / "metaball.qk";
    std::ofstream(file, std::ios::binary) << Application();
    if (!vi_frame_test::RunUntilEnd(host, file.string(), error)) SolidkitBenchFailed(error);
    body = static_cast<vi_metab::CGLMetaBall*>(
        vi_basic_test::FindInstrument(host.TopInstrument("main"), "body"));
    if (body == nullptr || body->PGLView == nullptr) SolidkitBenchFailed("no metaball");
    for (qk::DWORD k = 0; k < 3; ++k)
      if (!PlaceBall(body, k, kBalls[k])) SolidkitBenchFailed("SetMetaBall refused");
    glview::CMaterial& m = body->surfaceMaterial;
    passes = int(m.RenderAsSolid() != 0) + int(m.RenderAsAlphaTransparent() != 0) +
             int(m.RenderAsTransparent() != 0);
  }
  ~TApplication() {
    host.Stop();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

TApplication& App() {
  return qkbench::SharedScene<TApplication>();
}

void OursFrame() {
  TApplication& a = App();
  qk_3d::RegisterRenderRequest(a.body, true, false);
  const bool drawn = vi_basic_test::PumpUntil(
      [&] {
        w32::EnterCriticalSection(&qk_3d::RenderCS);
        const bool empty = qk_3d::RenderList.first == nullptr;
        w32::LeaveCriticalSection(&qk_3d::RenderCS);
        return empty && w32::WaitForSingleObject(a.body->RenderIdleEvent, 0) == w32::WAIT_OBJECT_0;
      },
      kFrameLimitMs);
  if (!drawn) SolidkitBenchFailed("the frame was not drawn");
}

// The plain side: the grid's points, the field summed ball by ball with
// its gradient as the normals, the cubes polygonised with the same
// tables, the triangles sent one vertex at a time.
struct TPlain {
  std::unique_ptr<qkgl_test::OffscreenContext> context;
  std::vector<vi_metab::TGridPoint> points;
  std::uint32_t triangles = 0;
  TPlain() {
    context = std::make_unique<qkgl_test::OffscreenContext>(kSide, kSide);
    glViewport(0, 0, kSide, kSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kSide / 2.0, kSide / 2.0, -kSide / 2.0, kSide / 2.0, -500, 500);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    points.resize(std::size_t(kCells + 1) * (kCells + 1) * (kCells + 1));
    vi_metab::BuildGrid(points.data(), kCells);
    w32::wglMakeCurrent(nullptr, nullptr);
  }
};

TPlain& Plain() {
  return qkbench::SharedScene<TPlain>();
}

void PlainField(std::vector<vi_metab::TGridPoint>& points) {
  const std::uint32_t side = kCells + 1;
  for (vi_metab::TGridPoint& g : points) {
    float value = 0;
    for (const vi_metab::TBall& b : kBalls) {
      // Summed in the instrument's order, so that both see the same
      // corners inside.
      const float dz = g.Z - b.Z, dy = g.Y - b.Y, dx = g.X - b.X;
      const float d2 = dz * dz + dy * dy + dx * dx;
      value += d2 > 0 ? b.Radius * b.Radius / d2 : 1e30f;
    }
    g.Value = value;
  }
  const auto at = [&](std::uint32_t i, std::uint32_t j, std::uint32_t k) -> vi_metab::TGridPoint& {
    return points[(i * side + j) * side + k];
  };
  for (std::uint32_t i = 1; i < kCells; ++i)
    for (std::uint32_t j = 1; j < kCells; ++j)
      for (std::uint32_t k = 1; k < kCells; ++k) {
        const float nx = at(i - 1, j, k).Value - at(i + 1, j, k).Value;
        const float ny = at(i, j - 1, k).Value - at(i, j + 1, k).Value;
        const float nz = at(i, j, k - 1).Value - at(i, j, k + 1).Value;
        const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
        const float scale = length > 0 ? 1 / length : 0;
        vi_metab::TGridPoint& g = at(i, j, k);
        g.NX = nx * scale;
        g.NY = ny * scale;
        g.NZ = nz * scale;
      }
}

void PlainPass(TPlain& p) {
  PlainField(p.points);
  const GLfloat diffuse[4] = {0.8f, 0.65f, 0.85f, 1}, specular[4] = {0.85f, 0.85f, 0.85f, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 65.0f);
  glPushMatrix();
  glScalef(kSide / 2.0f, kSide / 2.0f, kSide / 2.0f);
  p.triangles = 0;
  glBegin(GL_TRIANGLES);
  for (std::uint32_t i = 0; i < kCells; ++i)
    for (std::uint32_t j = 0; j < kCells; ++j)
      for (std::uint32_t k = 0; k < kCells; ++k)
        p.triangles += vi_metab::PolygoniseCube(
            p.points.data(), kCells, i, j, k,
            [](const float* const (&v)[3], const float* const (&n)[3]) {
              for (int c = 0; c < 3; ++c) {
                glNormal3fv(n[c]);
                glVertex3fv(v[c]);
              }
            });
  glEnd();
  glPopMatrix();
}

void PlainFrame() {
  TPlain& p = Plain();
  const int passes = App().passes;
  w32::wglMakeCurrent(p.context->Dc(), p.context->Rc());
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (int k = 0; k < passes; ++k) PlainPass(p);
  glFinish();
  w32::wglMakeCurrent(nullptr, nullptr);
}

// Both sides draw the same body: the plain loop's triangles are the
// instrument's, or the comparison would compare different work.
void CheckSameBody() {
  OursFrame();
  PlainFrame();
  if (App().passes < 1) SolidkitBenchFailed("the body is drawn in no pass");
  if (Plain().triangles != App().body->triangleCount || Plain().triangles == 0)
    SolidkitBenchFailed("the plain loop drew " + std::to_string(Plain().triangles) +
                        " triangles, the instrument " + std::to_string(App().body->triangleCount));
}

QK_RATIO("metaball_frame_vs_plain_loop", [] { OursFrame(); }, [] { PlainFrame(); });

void BM_MetaballFrame(benchmark::State& state) {
  CheckSameBody();
  for (auto _ : state) OursFrame();
}
BENCHMARK(BM_MetaballFrame)->Unit(benchmark::kMillisecond);

void BM_PlainLoopFrame(benchmark::State& state) {
  CheckSameBody();
  for (auto _ : state) PlainFrame();
}
BENCHMARK(BM_PlainLoopFrame)->Unit(benchmark::kMillisecond);

} // namespace
