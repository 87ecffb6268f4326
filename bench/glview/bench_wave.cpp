// The wave grid against plain code: one ripple step of a 256 x 256 grid
// (with its vertices and normals) against a plain loop computing the same
// recurrence, and one draw of its strips against a bare OpenGL loop
// drawing the same strips.
#include <benchmark/benchmark.h>

#include <vector>

#include "glwave/wave.h"
#include "glviewext/glviewext.h"
#include "qkgl/gltest.h"
#include "ratio.h"

namespace wave_bench {

constexpr int kCells = 256;
constexpr int kNodes = (kCells + 1) * (kCells + 1);

struct Grid {
  qkgl_test::OffscreenContext gl{128, 128};
  glwave::CWave wave;
  std::vector<float> h = std::vector<float>(kNodes), v = std::vector<float>(kNodes);
  std::vector<glview::TVertex> vertices = std::vector<glview::TVertex>(kNodes);
  std::vector<glview::TVertex> normals = std::vector<glview::TVertex>(kNodes);

  Grid() {
    glviewext::Initialize3DSystem();
    wave.columns = wave.rows = kCells;
    wave.mode = glwave::kQuiet;
    wave.CreateGrid(glview::TVertex{1, 0.1f, 1}, 0);
    for (int k = 0; k < 20; ++k) wave.SetWaterRipple(10 * k + 5, 200 - 7 * k, 0.5f);
    for (int k = 0; k < kNodes; ++k) {
      h[static_cast<std::size_t>(k)] = wave.heights[k];
      v[static_cast<std::size_t>(k)] = wave.velocities[k];
      vertices[static_cast<std::size_t>(k)] = wave.vertices[k];
      normals[static_cast<std::size_t>(k)] = wave.normals[k];
    }
  }
};

Grid& G() {
  static Grid g;
  return g;
}

void WaveStep() {
  G().wave.UpdateWaterGrid();
  benchmark::DoNotOptimize(G().wave.heights[kNodes / 2]);
}

// The same ripple recurrence, heights into vertices, and normals.
void PlainStep() {
  Grid& g = G();
  const int n = kCells, s = kCells + 1;
  auto H = [&](int c, int r) -> float& { return g.h[static_cast<std::size_t>(r * s + c)]; };
  for (int r = 2; r <= n - 2; ++r)
    for (int c = 2; c <= n - 2; ++c) {
      const float m = ((H(c - 1, r) + H(c + 1, r) + H(c, r - 1) + H(c, r + 1)) * 4 + H(c - 1, r - 1) +
                       H(c + 1, r - 1) + H(c - 1, r + 1) + H(c + 1, r + 1)) /
                      25;
      g.v[static_cast<std::size_t>(r * s + c)] += (H(c, r) - m) / 7;
    }
  for (int r = 2; r <= n - 2; ++r)
    for (int c = 2; c <= n - 2; ++c) {
      float& vel = g.v[static_cast<std::size_t>(r * s + c)];
      H(c, r) -= vel;
      vel *= 0.96f;
    }
  for (int k = 0; k < kNodes; ++k) g.vertices[static_cast<std::size_t>(k)].y = g.h[static_cast<std::size_t>(k)] * 0.1f;
  for (int r = 1; r < n; ++r)
    for (int c = 1; c < n; ++c) {
      glview::TVertex nv{(H(c - 1, r) - H(c + 1, r)) * 0.1f, 0.1f, (H(c, r - 1) - H(c, r + 1)) * 0.1f};
      glview::VertexNormalize(&nv);
      g.normals[static_cast<std::size_t>(r * s + c)] = nv;
    }
  benchmark::DoNotOptimize(g.h[kNodes / 2]);
}

void WaveDraw() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  G().wave.GLNormalRender();
  glFinish();
}

void BareDraw() {
  Grid& g = G();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const int s = kCells + 1;
  for (int r = 0; r < kCells; ++r) {
    glBegin(GL_QUAD_STRIP);
    for (int c = 0; c <= kCells; ++c)
      for (int k = 0; k < 2; ++k) {
        const auto i = static_cast<std::size_t>((r + k) * s + c);
        glNormal3f(g.normals[i].x, g.normals[i].y, g.normals[i].z);
        glVertex3f(g.vertices[i].x, g.vertices[i].y, g.vertices[i].z);
      }
    glEnd();
  }
  glFinish();
}

QK_RATIO("wave_step_vs_plain_loop", WaveStep, PlainStep);
QK_RATIO("wave_draw_vs_bare_gl", WaveDraw, BareDraw);

void BM_WaveStep(benchmark::State& state) {
  for (auto _ : state) WaveStep();
}
BENCHMARK(BM_WaveStep)->Unit(benchmark::kMillisecond);

}  // namespace wave_bench
