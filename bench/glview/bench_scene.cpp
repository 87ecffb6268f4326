// The scene graph against plain code: a frame of 2,000 groups (a cube
// each, four levels deep, a transformation on every level) drawn in the
// four surface passes, against a bare OpenGL loop that pushes the same
// matrices and draws the same triangles. The group walk also tests its
// pass filters and takes each node's lock, which the reference does not.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "glview/group.h"
#include "glview/renderinfo.h"
#include "glviewext/glviewext.h"
#include "qkgl/gltest.h"
#include "ratio.h"

namespace scene_bench {

using namespace glview;

constexpr int kFanOut = 7;  // 7 + 49 + 343 + 2401 > 2,000: the last level is cut
constexpr int kGroups = 2000;
constexpr int kFrameSide = 128;
constexpr std::uint32_t kPasses[] = {roSolid, roLines, roAlphaTested, roTransparent};
constexpr float kHalf = 0.02f;

// The twelve triangles of a cube.
void Cube() {
  static const float v[8][3] = {{-kHalf, -kHalf, -kHalf}, {kHalf, -kHalf, -kHalf}, {kHalf, kHalf, -kHalf},
                                {-kHalf, kHalf, -kHalf},  {-kHalf, -kHalf, kHalf}, {kHalf, -kHalf, kHalf},
                                {kHalf, kHalf, kHalf},    {-kHalf, kHalf, kHalf}};
  static const int f[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 4, 5}, {0, 5, 1},
                               {3, 2, 6}, {3, 6, 7}, {0, 3, 7}, {0, 7, 4}, {1, 5, 6}, {1, 6, 2}};
  glBegin(GL_TRIANGLES);
  for (const auto& t : f)
    for (int k : t) glVertex3fv(v[k]);
  glEnd();
}

class TCubeGroup : public CGroup {
 public:
  void GLRender(CRenderInfo*) override { Cube(); }
};

struct TNodePlace {
  TVertex translation;
  float angle;
};

struct Scene {
  qkgl_test::OffscreenContext gl{kFrameSide, kFrameSide};
  w32::CRITICAL_SECTION lock{};
  std::vector<std::unique_ptr<TCubeGroup>> nodes;
  CGroup root;
  // The same tree for the reference: each node's place and its children.
  std::vector<TNodePlace> places;
  std::vector<std::vector<int>> children;

  Scene() {
    glviewext::Initialize3DSystem();
    glEnable(GL_DEPTH_TEST);
    w32::InitializeCriticalSection(&lock);
    root.ClearOptionsBit(goHeapAllocated);
    root.Init(255, "root", roSolid | roLines | roAlphaTested | roTransparent, &lock, nullptr);
    places.push_back({TVertex{0, 0, 0}, 0});
    children.emplace_back();
    std::vector<std::pair<CGroup*, int>> level{{&root, 0}};
    while (static_cast<int>(nodes.size()) < kGroups) {
      std::vector<std::pair<CGroup*, int>> next;
      for (auto [parent, parentIndex] : level) {
        for (int i = 0; i < kFanOut && static_cast<int>(nodes.size()) < kGroups; ++i) {
          auto g = std::make_unique<TCubeGroup>();
          g->ClearOptionsBit(goHeapAllocated);
          g->Init(255, "node", parent->RenderPasses, &lock, nullptr);
          const TNodePlace p{TVertex{0.1f * (i - 3), 0.05f * (i % 3), 0}, 10.0f * (i + 1)};
          g->Translation = p.translation;
          g->RotationAngle = p.angle;
          parent->Register(g.get());
          places.push_back(p);
          children.emplace_back();
          children[static_cast<std::size_t>(parentIndex)].push_back(static_cast<int>(places.size()) - 1);
          next.emplace_back(g.get(), static_cast<int>(places.size()) - 1);
          nodes.push_back(std::move(g));
        }
      }
      level = std::move(next);
    }
    root.UpdatePaintDataHierarchy();
  }
};

Scene& S() {
  static Scene s;
  return s;
}

void GroupFrame() {
  Scene& s = S();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  CRenderInfo info;
  for (std::uint32_t pass : kPasses) {
    info.Init(pass, nullptr, 0);
    s.root.GLRenderHierarchy(&info);
  }
  glFinish();
}

void BareNode(const Scene& s, int index) {
  glPushMatrix();
  const TNodePlace& p = s.places[static_cast<std::size_t>(index)];
  glTranslatef(p.translation.x, p.translation.y, p.translation.z);
  if (p.angle != 0) glRotatef(p.angle, 0, 0, 1);
  if (index != 0) Cube();
  for (int c : s.children[static_cast<std::size_t>(index)]) BareNode(s, c);
  glPopMatrix();
}

void BareFrame() {
  Scene& s = S();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (std::size_t pass = 0; pass < std::size(kPasses); ++pass) BareNode(s, 0);
  glFinish();
}

QK_RATIO("scene_frame_vs_bare_gl", GroupFrame, BareFrame);

void BM_SceneFrame(benchmark::State& state) {
  for (auto _ : state) GroupFrame();
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace scene_bench
