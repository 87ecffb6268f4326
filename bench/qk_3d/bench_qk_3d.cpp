// One frame of ten 3D instruments of 500 cubes each, requested of the
// shared render thread and drawn there (the surface passes, the locks and
// a swap per instrument), against a bare loop that draws the same
// triangles into ten offscreen surfaces of the same size on one thread.
// And one activation of a 3D instrument whose expression list drives 1,000
// groups with 13 expressions each (evaluation, the instrument's lock and
// the render request), against the same expressions evaluated by the
// expression engine in a plain loop and written to plain floats.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "cube_faces.h"
#include "qk_comp/buffers.h"
#include "qk_comp/compiler.h"
#include "utilkit/storage_new.h"
#include "qk_3d/instrument.h"
#include "qk_3d/render.h"
#include "qkgl/gltest.h"
#include "ratio.h"
#include "views/view.h"
#include "views/vwin.h"
#include "w32/thread.h"

namespace {

constexpr int kInstruments = 10;
constexpr int kCubesPerSide = 25;  // 25 x 20 cubes
constexpr int kCubeRows = 20;
constexpr int kSide = 120;
constexpr float kCubeHalf = 1.5f;
// The longest a frame of the ten may take before the run is given up.
constexpr int kFrameLimitMs = 60000;

// The 500 cubes of one surface, in a grid over the space -50 .. 50.
void DrawCubes() {
  glColor3f(0.9f, 0.4f, 0.1f);
  glBegin(GL_QUADS);
  for (int row = 0; row < kCubeRows; ++row)
    for (int col = 0; col < kCubesPerSide; ++col) {
      const float cx = -48 + col * 4.0f, cy = -47.5f + row * 5.0f;
      for (const auto& face : qk3d_test::kCubeFaces) {
        glNormal3fv(face[0]);
        for (int k = 1; k < 5; ++k)
          glVertex3f(cx + face[k][0] * kCubeHalf, cy + face[k][1] * kCubeHalf, face[k][2] * kCubeHalf);
      }
    }
  glEnd();
}

// Frames started, and the event set when the frame count reaches gTarget.
std::atomic<int> gFrames{0};
std::atomic<int> gTarget{-1};
w32::HANDLE gLastStarted = w32::CreateEventW(nullptr, qk::FALSE_, qk::FALSE_, nullptr);

class CCubeField : public qk_3d::C3DInstrument {
 public:
  void InitInstrument() override {
    qk_3d::C3DInstrument::InitInstrument();
    Field = CreateGroup();
    Field->Init(5, "field", qk_3d::kRootRenderPasses, &CS, this);
    PGroupNode->Register(Field);
  }
  void GLRender(glview::CRenderInfo* info, glview::CGroup* group) override {
    if (group == Field && (info->Options & glview::roSolid)) DrawCubes();
  }
  void UpdateRenderInfo(glview::CRenderInfo* info) override {
    if (gFrames.fetch_add(1) + 1 == gTarget.load()) w32::SetEvent(gLastStarted);
    qk_3d::C3DInstrument::UpdateRenderInfo(info);
  }
  glview::CGroup* Field = nullptr;
};

// Ten instruments in a window of the framework, each with its GL view.
struct TInstruments {
  std::unique_ptr<view::CBackground> background;
  vwin::CWindow window;
  std::array<CCubeField, kInstruments> fields;
  TInstruments() {
    (void)view::Init_();
    if (view::PBackground == nullptr) background = std::make_unique<view::CBackground>();
    window.Init(vcore::TRect{0, 0, 5 * (kSide + 4), 2 * (kSide + 4)}, 0, "3D");
    view::PBackground->Register(&window);
    for (int i = 0; i < kInstruments; ++i) {
      CCubeField& f = fields[std::size_t(i)];
      f.Init(vcore::TRect{(i % 5) * (kSide + 4), (i / 5) * (kSide + 4), kSide, kSide});
      f.InitInstrument();
      window.Register(&f);
      f.CreatePeerWindow();
    }
    view::ProcessPending();
  }
};

TInstruments& I() {
  static TInstruments* instruments = new TInstruments;  // lives as long as the process
  return *instruments;
}

void OursFrame() {
  TInstruments& s = I();
  gTarget.store(gFrames.load() + kInstruments);
  for (CCubeField& f : s.fields) qk_3d::RegisterRenderRequest(&f, true, false);
  // The last frame has started (its request taken, its render-idle event
  // reset): its end sets that event again.
  w32::WaitForSingleObject(gLastStarted, kFrameLimitMs);
  w32::WaitForSingleObject(s.fields.back().RenderIdleEvent, kFrameLimitMs);
}

struct TSurfaces {
  std::vector<std::unique_ptr<qkgl_test::OffscreenContext>> surfaces;
  TSurfaces() {
    for (int i = 0; i < kInstruments; ++i) {
      surfaces.push_back(std::make_unique<qkgl_test::OffscreenContext>(kSide, kSide));
      glViewport(0, 0, kSide, kSide);
      glMatrixMode(GL_PROJECTION);
      glLoadIdentity();
      glOrtho(-50, 50, -50, 50, -500, 500);
      glMatrixMode(GL_MODELVIEW);
      glEnable(GL_LIGHTING);
      glEnable(GL_LIGHT0);
      glEnable(GL_COLOR_MATERIAL);
      glEnable(GL_DEPTH_TEST);
    }
    w32::wglMakeCurrent(nullptr, nullptr);
  }
};

TSurfaces& S() {
  static TSurfaces* surfaces = new TSurfaces;
  return *surfaces;
}

void BareFrame() {
  for (auto& s : S().surfaces) {
    w32::wglMakeCurrent(s->Dc(), s->Rc());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    DrawCubes();
    glFinish();
  }
  w32::wglMakeCurrent(nullptr, nullptr);
}

QK_RATIO("qk3d_frame_vs_bare_gl", OursFrame, BareFrame);

void BM_TenInstrumentsFrame(benchmark::State& state) {
  for (auto _ : state) OursFrame();
}
BENCHMARK(BM_TenInstrumentsFrame)->Unit(benchmark::kMillisecond);

// --- The expression list -------------------------------------------------------------------

constexpr int kGroups = 1000;

// A compiler used as the expression engine of the instrument: it reads
// each expression from a buffer of its own.
class CExprCompiler : public qk_comp::CCompiler {
 public:
  qk_comp::CLinkBuffer Buffer;
  std::string Text;
  CExprCompiler() { PSourceText = &Buffer; }
  ~CExprCompiler() override { PSourceText = nullptr; }
  qk_expr::TExprTreeRecord* Compile(const std::string& text) {
    Text = text;
    Buffer.Init(Text.data(), qk::DWORD(Text.size()));
    Buffer.StartReading(false);
    char msg[256] = {};
    return qk_expr::CExpressionEngine::ReadExpression(sizeof msg - 1, msg, qk_def::vtLongReal);
  }
};

class CGroupField : public qk_3d::C3DInstrument {};

struct TExprSides {
  CExprCompiler compiler;
  CGroupField instrument;
  std::vector<qk_expr::TExprTreeRecord*> trees;  // the plain side's, 13 a group
  std::vector<float> plain;
  TExprSides() {
    instrument.PCompiler = &compiler;
    instrument.InitInstrument();
    for (int g = 0; g < kGroups; ++g) {
      const std::string name = "g" + std::to_string(g);
      glview::CGroup* group = instrument.CreateGroup();
      group->Init(qk::DWORD(name.size() - 1), name.c_str(), qk_3d::kRootRenderPasses, &instrument.CS, &instrument);
      instrument.PGroupNode->Register(group);
      auto* item = utilkit::StorageNew<qk_3d::CExprListElem>();
      std::snprintf(item->Name, sizeof item->Name, "%s", name.c_str());
      for (qk::DWORD i = 0; i < qk_3d::kComponents; ++i) {
        const std::string text = std::to_string(g % 7 + 1) + " * 0.5 + " + std::to_string(i) + " / 4";
        auto* value = new qk_3de::CExpressionValue;
        value->Source = compiler.Compile(text);
        item->Values[i] = value;
        trees.push_back(compiler.Compile(text));
      }
      instrument.ExprList.Append(item);
    }
    char err[256] = {};
    instrument.ConnectExprListToGroups(sizeof err - 1, err);
    plain.resize(trees.size());
  }
};

TExprSides& E() {
  static TExprSides* sides = new TExprSides;  // lives as long as the process
  return *sides;
}

void OursAction() { E().instrument.Action(0); }

void PlainEvaluation() {
  TExprSides& e = E();
  for (std::size_t i = 0; i < e.trees.size(); ++i) {
    qk_def::TValue v{};
    e.compiler.EvaluateExpression(e.trees[i], qk_def::vtUnknown, v, &e.instrument, nullptr);
    e.plain[i] = v.Type == qk_def::vtLongReal ? float(v.LongReal) : 0.0f;
  }
  benchmark::DoNotOptimize(e.plain.data());
}

QK_RATIO("group_action_vs_plain_eval", OursAction, PlainEvaluation);

void BM_GroupAction(benchmark::State& state) {
  for (auto _ : state) OursAction();
}
BENCHMARK(BM_GroupAction)->Unit(benchmark::kMillisecond);

}  // namespace
