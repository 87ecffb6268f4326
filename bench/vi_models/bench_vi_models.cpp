// One frame of 100 animated pipes and elbows (50 of each) of a running
// application: each instrument stepped to its next flow frame and drawn by
// the shared render thread (its passes, the instrument's lock, its
// material set-up and a swap), against a bare OpenGL loop on Mesa that
// compiles the same geometry into lists of the same frames and calls them
// with the same material set-up into 100 offscreen surfaces of the same
// sizes, one thread.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "glview/primitives.h"
#include "qk_3d/render.h"
#include "qkgl/gltest.h"
#include "ratio.h"
#include "scene.h"
#include "test_host.h"
#include "views/view.h"
#include "vi_elbow/elbow.h"
#include "vi_models/fittings.h"
#include "vi_pipe/pipe.h"
#include "w32/sync.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEach = 50;
constexpr int kFrames = 10;
constexpr int kPipeW = 60, kPipeH = 20, kElbowSide = 40;
constexpr int kFrameLimitMs = 60000;

// The application: 50 lit animated pipes and 50 lit animated elbows whose
// timer never fires by itself (the benchmark steps the frames).
std::string Application() {
  std::string s =
      "var step : real {init_value = 0}; end_var;\n"
      "timer sequencer steps; timer = 0.05; procedure OnActivate(); begin step = step + 1;\n"
      "  if step = 3 then core.DebugOutput('end') end end_procedure; end_sequencer; end_timer;\n"
      "instrument\n  panel main; owner = background; position = 0, 0, 1000, 1000;\n"
      "    colors; color = white; end_colors; end_panel;\n";
  for (int i = 0; i < kEach; ++i) {
    const int x = (i % 10) * (kPipeW + 4), y = (i / 10) * (kPipeH + 4);
    s += "  gl_pipe p" + std::to_string(i) + "; owner = main; position = " + std::to_string(x) +
         ", " + std::to_string(y) + ", " + std::to_string(kPipeW) + ", " + std::to_string(kPipeH) +
         "; synchronization = lock; expression = true; time_step = 1000; end_gl_pipe;\n";
  }
  for (int i = 0; i < kEach; ++i) {
    const int x = (i % 10) * (kElbowSide + 4), y = 200 + (i / 10) * (kElbowSide + 4);
    s += "  gl_elbow e" + std::to_string(i) + "; owner = main; position = " + std::to_string(x) +
         ", " + std::to_string(y) + ", " + std::to_string(kElbowSide) + ", " +
         std::to_string(kElbowSide) +
         "; synchronization = lock; expression = true; time_step = 1000; end_gl_elbow;\n";
  }
  return s + "end_instrument;\n";
}

struct TApplication {
  vi_basic_test::CTestHost host;
  fs::path dir;
  std::vector<vi_pipe::CGLPipe*> instruments;
  bool ready = false;
  TApplication() {
    std::string error;
    if (!vi_frame_test::StartWithLibraries(host, {"vi_models.so"}, error)) return;
    dir = vi_basic_test::NewTempFolder("bench_vi_models");
    const fs::path file = dir / "pipes.qk";
    std::ofstream(file, std::ios::binary) << Application();
    if (!vi_frame_test::RunUntilEnd(host, file.string(), error)) return;
    qk_vinst::CInstrument* main = host.TopInstrument("main");
    for (int i = 0; i < kEach; ++i)
      for (const char* prefix : {"p", "e"})
        if (auto* p = static_cast<vi_pipe::CGLPipe*>(
                vi_basic_test::FindInstrument(main, prefix + std::to_string(i))))
          instruments.push_back(p);
    ready = instruments.size() == 2 * kEach;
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

// Every instrument drawn, the render thread idle, the posted paints served.
void WaitForFrames(TApplication& a) {
  vi_basic_test::PumpUntil(
      [&] {
        w32::EnterCriticalSection(&qk_3d::RenderCS);
        const bool empty = qk_3d::RenderList.first == nullptr;
        w32::LeaveCriticalSection(&qk_3d::RenderCS);
        if (!empty) return false;
        for (vi_pipe::CGLPipe* p : a.instruments)
          if (w32::WaitForSingleObject(p->RenderIdleEvent, 0) != w32::WAIT_OBJECT_0) return false;
        return true;
      },
      kFrameLimitMs);
}

void OursFrame() {
  TApplication& a = App();
  if (!a.ready) return;
  for (vi_pipe::CGLPipe* p : a.instruments) {
    p->Flow.FrameIndex = (p->Flow.FrameIndex + 1) % p->Flow.AnimationCount;
    qk_3d::RegisterRenderRequest(p, true, false);
  }
  WaitForFrames(a);
}

// The bare side: per surface the frame lists of its pipe or elbow, the
// flow texture a band like the pipes', the material set once a frame.
struct TSurface {
  std::unique_ptr<qkgl_test::OffscreenContext> context;
  std::vector<GLuint> lists;
  GLuint texture = 0;
  int frame = 0;
};

void SetUpView(int w, int h) {
  glViewport(0, 0, w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-w / 2.0, w / 2.0, -h / 2.0, h / 2.0, -500, 500);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
}

GLuint BandTexture() {
  std::vector<std::uint32_t> pixels(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) pixels[std::size_t(y * 64 + x)] = y >= 16 && y < 48 ? 0xFFDC501Eu : 0xFFFFDCC8u;
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return t;
}

struct TBare {
  std::vector<TSurface> surfaces;
  TBare() {
    const std::int32_t slices = 16;
    for (int i = 0; i < 2 * kEach; ++i) {
      const bool pipe = i % 2 == 0;
      TSurface s;
      const int w = pipe ? kPipeW : kElbowSide, h = pipe ? kPipeH : kElbowSide;
      s.context = std::make_unique<qkgl_test::OffscreenContext>(w, h);
      SetUpView(w, h);
      s.texture = BandTexture();
      vi_models::TVertexArray positions = nullptr, normals = nullptr;
      const vi_elbow::TElbowSizes z =
          vi_elbow::ElbowSizesOf(glview::TVertex{20.0f, 20.0f, 10.0f}, vi_pipe::thMedium);
      if (!pipe) vi_models::InitializeRenderElbow(&positions, &normals, z.T, z.M, slices);
      for (int f = 0; f < kFrames; ++f) {
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        const float start = float(f) / float(kFrames);
        if (pipe) {
          glPushMatrix();
          glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
          glScalef(1.45f, 1.45f, 1.0f);
          glview::GLTexturedRing(6.9f, 30.0f, 6.9f, -30.0f, slices, 1, start, start + 1.0f, 1.0f);
          glPopMatrix();
        } else {
          vi_models::RenderElbow(positions, normals, 1, z.O, z.W, slices, start, 1.0f);
        }
        glEndList();
        s.lists.push_back(list);
      }
      if (!pipe) vi_models::FinalizeRenderElbow(&positions, &normals);
      surfaces.push_back(std::move(s));
    }
    w32::wglMakeCurrent(nullptr, nullptr);
  }
};

TBare& Bare() {
  return qkbench::SharedScene<TBare>();
}

void BareFrame() {
  const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f}, specular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  for (TSurface& s : Bare().surfaces) {
    w32::wglMakeCurrent(s.context->Dc(), s.context->Rc());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 65.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    s.frame = (s.frame + 1) % kFrames;
    glCallList(s.lists[std::size_t(s.frame)]);
    glDisable(GL_TEXTURE_2D);
    glFinish();
  }
  w32::wglMakeCurrent(nullptr, nullptr);
}

QK_RATIO("pipes_frame_vs_bare_gl", OursFrame, BareFrame);

void BM_HundredPipesFrame(benchmark::State& state) {
  if (!App().ready) state.SkipWithError("the application did not start");
  OursFrame();
  for (auto _ : state) OursFrame();
}
BENCHMARK(BM_HundredPipesFrame)->Unit(benchmark::kMillisecond);

void BM_BareFrame(benchmark::State& state) {
  // The surfaces and their lists made, and a first frame drawn (the
  // rasteriser compiles its shaders then), before the timing.
  BareFrame();
  for (auto _ : state) BareFrame();
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);

} // namespace
