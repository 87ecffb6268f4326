// One frame of 20 smokes and 20 fires of 120 particles of a running
// application: each effect stepped as its timer steps it (one step of the
// simulation buffer and its copy into the display buffer, under the
// instrument's lock) and drawn by the shared render thread (its passes,
// the instrument's lock, the particles' textured quads and a swap);
// against a bare OpenGL loop on Mesa that steps the same particle
// arithmetic in a plain array and draws the same textured quads, blended
// additively, into 40 offscreen surfaces of the same sizes, one thread.
//
// particles_frame_vs_bare_gl: ours over the bare loop's time.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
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
#include "vi_particles/effect.h"
#include "views/view.h"
#include "w32/sync.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEach = 20;
constexpr std::uint32_t kParticles = 120;
constexpr int kSmokeW = 40, kSmokeH = 120, kFireSide = 60;
constexpr int kFrameLimitMs = 60000;

[[noreturn]] void ParticlesBenchFailed(const std::string& what) {
  std::fprintf(stderr, "bench_vi_particles: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string Application() {
  std::string s =
      "var step : real {init_value = 0}; end_var;\n"
      "timer sequencer steps; timer = 0.05; procedure OnActivate(); begin step = step + 1;\n"
      "  if step = 3 then core.DebugOutput('end') end end_procedure; end_sequencer; end_timer;\n"
      "instrument\n  panel main; owner = background; position = 0, 0, 1000, 400;\n"
      "    colors; color = white; end_colors; end_panel;\n";
  for (int i = 0; i < kEach; ++i) {
    s += "  gl_smoke s" + std::to_string(i) + "; owner = main; position = " +
         std::to_string(i * (kSmokeW + 4)) + ", 0, " + std::to_string(kSmokeW) + ", " +
         std::to_string(kSmokeH) + "; synchronization = lock; particles = " +
         std::to_string(kParticles) + "; end_gl_smoke;\n";
    s += "  gl_fire f" + std::to_string(i) + "; owner = main; position = " +
         std::to_string(i * (kFireSide + 4) % 960) + ", " + std::to_string(130 + (i / 15) * 64) +
         ", " + std::to_string(kFireSide) + ", " + std::to_string(kFireSide) +
         "; synchronization = lock; particles = " + std::to_string(kParticles) + "; end_gl_fire;\n";
  }
  return s + "end_instrument;\n";
}

struct TApplication {
  vi_basic_test::CTestHost host;
  fs::path dir;
  std::vector<vi_particles::CEffectInstrument*> effects;
  TApplication() {
    std::string error;
    if (!vi_frame_test::StartWithLibraries(host, {"vi_particles.so"}, error)) ParticlesBenchFailed(error);
    dir = vi_basic_test::NewTempFolder("bench_vi_particles");
    const fs::path file = dir / "effects.qk";
    std::ofstream(file, std::ios::binary) << Application();
    if (!vi_frame_test::RunUntilEnd(host, file.string(), error)) ParticlesBenchFailed(error);
    qk_vinst::CInstrument* main = host.TopInstrument("main");
    for (int i = 0; i < kEach; ++i)
      for (const char* prefix : {"s", "f"}) {
        auto* e = static_cast<vi_particles::CEffectInstrument*>(
            vi_basic_test::FindInstrument(main, prefix + std::to_string(i)));
        if (e == nullptr) ParticlesBenchFailed(std::string("no effect ") + prefix + std::to_string(i));
        // The effect runs; its timer is the benchmark's (a step a frame).
        qk_def::TValue on{};
        qk_def::SetValueBoolean(&on, 1);
        e->InstrumentSetValue(on, false, false, false);
        view::ForgetTimer(e);
        effects.push_back(e);
      }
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

void WaitForFrames(TApplication& a) {
  const bool drawn = vi_basic_test::PumpUntil(
      [&] {
        w32::EnterCriticalSection(&qk_3d::RenderCS);
        const bool empty = qk_3d::RenderList.first == nullptr;
        w32::LeaveCriticalSection(&qk_3d::RenderCS);
        if (!empty) return false;
        for (vi_particles::CEffectInstrument* e : a.effects)
          if (w32::WaitForSingleObject(e->RenderIdleEvent, 0) != w32::WAIT_OBJECT_0) return false;
        return true;
      },
      kFrameLimitMs);
  if (!drawn) ParticlesBenchFailed("the frames were not drawn");
}

void OursFrame() {
  TApplication& a = App();
  vcore::TEvent tick{};
  tick.Kind = vi_particles::kTimerEvent;
  for (vi_particles::CEffectInstrument* e : a.effects) {
    tick.Target = e;
    e->ReceiveEvent(&tick);
    qk_3d::RegisterRenderRequest(e, true, false);
  }
  WaitForFrames(a);
}

// After a frame every effect runs with its 120 particles built, or the
// comparison would time less than it says.
void CheckEffectsRun() {
  OursFrame();
  for (vi_particles::CEffectInstrument* e : App().effects) {
    w32::EnterCriticalSection(&e->CS);
    const bool built = e->animating && !e->Engine.Empty() && e->Engine.count == kParticles;
    w32::LeaveCriticalSection(&e->CS);
    if (!built) ParticlesBenchFailed("an effect does not run with its particles");
  }
}

// --- The bare side -----------------------------------------------------------------------------

struct TPlainParticle {
  float x, y, z, vx, vy, vz;
  float r, g, b, a;
  float size, life, lifeStep, angle;
  bool fadingIn;
};

// A generator of its own, so that the bare loop pays for random numbers as
// the engine does.
struct TPlainRandom {
  std::uint32_t state = 12345;
  float Next() {
    state = state * 1664525u + 1013904223u;
    return float(state >> 8) / float(1u << 24);
  }
  float Around(float spread) { return (Next() * 2 - 1) * spread; }
};

struct TPlainEffect {
  std::unique_ptr<qkgl_test::OffscreenContext> context;
  bool smoke = true;
  int width = 0, height = 0;
  float boxX = 0, boxY = 0;  // the half extents the effect fills
  GLuint textures[2] = {0, 0};
  std::vector<TPlainParticle> simulated, shown;
  std::uint32_t cursor = 1, counter = 0;
  const std::uint32_t steps = 10;
  TPlainRandom random;
};

GLuint PuffTexture(float sharpness) {
  std::vector<std::uint32_t> pixels(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const float u = (x + 0.5f) / 32 - 1, v = (y + 0.5f) / 32 - 1;
      const float d = std::sqrt(u * u + v * v);
      const float k = d < 1 ? std::pow(1 - d, sharpness) : 0;
      const auto c = std::uint32_t(k * 255);
      pixels[std::size_t(y * 64 + x)] = (c << 24) | (c << 16) | (c << 8) | c;
    }
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return t;
}

// The smoke's step: a puff emitted every steps + 1 steps at the cursor
// walked downwards, each puff fading by its age on a log scale, growing,
// turning and rising.
void StepSmoke(TPlainEffect& e) {
  const std::uint32_t n = kParticles;
  const float s = float(e.steps);
  const float d = ((2 * e.boxX - 0.5f) / float(n)) / 2.1f;
  const float rise = (2 * e.boxY / float(n)) / 1.4f;
  const bool emitted = ++e.counter > e.steps;
  if (emitted) {
    e.counter = 0;
    e.cursor = e.cursor <= 1 ? n - 1 : e.cursor - 1;
    TPlainParticle& p = e.simulated[e.cursor];
    p = TPlainParticle{e.random.Around(0.22f * d), -e.boxY, 0, 0, 0, 0, 0.75f, 0.75f, 0.75f, 1,
                       2.0f, 1.0f, 0, e.random.Next() * 360, false};
  }
  std::uint32_t j = 0;
  const auto visit = [&](TPlainParticle& p) {
    const float l = std::log10(1 + 9 * ((float(j) + 1) * s + float(e.counter)) / (float(n) * s));
    p.a = std::max(0.0f, 1 - l);
    if (emitted) {
      p.life = std::max(0.0f, p.life - 1.0f / float(n));
      p.vx = e.random.Around(0.2f * rise);
      p.vy = rise + e.random.Around(0.15f * rise);
    }
    p.size += d / s;
    p.angle += e.random.Around(0.4f);
    p.x += p.vx / s;
    p.y += p.vy / s;
    ++j;
  };
  for (std::uint32_t i = e.cursor; i < n; ++i) visit(e.simulated[i]);
  for (std::uint32_t i = 1; i < e.cursor; ++i) visit(e.simulated[i]);
}

// The fire's step: every flame moved up, flickering between 0 and its
// ceiling while its life runs down, and born again at the bottom when its
// life is out.
void StepFire(TPlainEffect& e) {
  const std::uint32_t half = kParticles / 2;
  const float s = float(e.steps);
  for (std::uint32_t i = 0; i < kParticles; ++i) {
    TPlainParticle& p = e.simulated[i];
    const bool core = i <= half;
    if (p.life == 0) {
      p = TPlainParticle{e.random.Around(0.3f * e.boxX), -e.boxY, 0, e.random.Around(0.004f * e.boxX),
                         (2 * e.boxY / s) * (core ? 0.2f : 0.4f), 0, 1, 0.6f, 0.2f, 0, 4.0f, 1.0f,
                         1.0f / s, 0, true};
    } else {
      p.x += p.vx + e.random.Around(p.vx);
      p.y += p.vy;
    }
    const float step = (core ? 0.8f : 1.0f) / s, ceiling = core ? 0.4f : 0.5f;
    if (p.fadingIn) {
      p.a += step;
      if (p.a > ceiling) p.a = ceiling, p.fadingIn = false;
    } else {
      p.a -= step;
      if (p.a < 0) p.a = 0, p.fadingIn = true;
    }
    p.life = std::max(0.0f, p.life - p.lifeStep);
  }
}

struct TBare {
  std::vector<TPlainEffect> effects;
  TBare() {
    for (int i = 0; i < 2 * kEach; ++i) {
      TPlainEffect e;
      e.smoke = i % 2 == 0;
      e.width = e.smoke ? kSmokeW : kFireSide;
      e.height = e.smoke ? kSmokeH : kFireSide;
      e.boxX = e.width / 2.0f;
      e.boxY = e.height / 2.0f;
      e.random.state += std::uint32_t(i);
      e.context = std::make_unique<qkgl_test::OffscreenContext>(e.width, e.height);
      glViewport(0, 0, e.width, e.height);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(-e.boxX, e.boxX, -e.boxY, e.boxY, -500, 500);
      glMatrixMode(GL_MODELVIEW);
      glLoadIdentity();
      glEnable(GL_BLEND);
      glDepthMask(GL_FALSE);
      glEnable(GL_TEXTURE_2D);
      e.textures[0] = PuffTexture(1.5f);
      e.textures[1] = PuffTexture(3.0f);
      e.simulated.assign(kParticles, TPlainParticle{0, -e.boxY, 0, 0, 0, 0, 1, 1, 1, 0, 2, 0, 0, 0, true});
      e.shown = e.simulated;
      effects.push_back(std::move(e));
    }
    w32::wglMakeCurrent(nullptr, nullptr);
  }
};

TBare& Bare() {
  return qkbench::SharedScene<TBare>();
}

void DrawQuads(const TPlainEffect& e) {
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  for (std::uint32_t i = 0; i < kParticles; ++i) {
    const TPlainParticle& p = e.shown[i];
    if (!(p.life > 0)) continue;
    glBindTexture(GL_TEXTURE_2D, e.textures[i % 2]);
    glColor4f(p.r, p.g, p.b, p.a);
    glPushMatrix();
    glTranslatef(p.x, p.y, p.z);
    glRotatef(p.angle, 0, 0, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-p.size, -p.size, 0);
    glTexCoord2f(1, 0);
    glVertex3f(p.size, -p.size, 0);
    glTexCoord2f(1, 1);
    glVertex3f(p.size, p.size, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-p.size, p.size, 0);
    glEnd();
    glPopMatrix();
  }
}

void BareFrame() {
  for (TPlainEffect& e : Bare().effects) {
    if (e.smoke)
      StepSmoke(e);
    else
      StepFire(e);
    e.shown = e.simulated;
    w32::wglMakeCurrent(e.context->Dc(), e.context->Rc());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawQuads(e);
    glFinish();
  }
  w32::wglMakeCurrent(nullptr, nullptr);
}

QK_RATIO("particles_frame_vs_bare_gl", [] { OursFrame(); }, [] { BareFrame(); });

void BM_FortyEffectsFrame(benchmark::State& state) {
  CheckEffectsRun();
  for (auto _ : state) OursFrame();
}
BENCHMARK(BM_FortyEffectsFrame)->Unit(benchmark::kMillisecond);

void BM_BareFrame(benchmark::State& state) {
  // The surfaces and textures made and a first frame drawn (the rasteriser
  // compiles its shaders then) before the timing.
  BareFrame();
  for (auto _ : state) BareFrame();
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMillisecond);

} // namespace
