// One frame of 100 animated pipes and elbows (50 of each) of a running
// application: each instrument stepped to its next flow frame and drawn by
// the shared render thread (its passes, the instrument's lock, its
// material set-up and a swap), against a bare OpenGL loop on Mesa that
// compiles the same geometry into lists of the same frames and calls them
// with the same material set-up into 100 offscreen surfaces of the same
// sizes, one thread. And one frame of a panel of twenty library models
// (ventilators, mixers, pumps and gauges, turning or moving their
// pointers) and ten tanks whose level moves, against a bare loop that
// reads the same built-in models from the library, draws their groups
// from lists in the same solid and see-through passes with each group's
// material, and the tanks' vessels and liquids from the same primitives.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "glmodel/model.h"
#include "glstream/stream.h"
#include "glview/primitives.h"
#include "qk_3d/render.h"
#include "qkgl/gltest.h"
#include "ratio.h"
#include "scene.h"
#include "test_host.h"
#include "views/view.h"
#include "vi_elbow/elbow.h"
#include "vi_libm/libmodel.h"
#include "vi_models/fittings.h"
#include "vi_models/library.h"
#include "vi_pipe/pipe.h"
#include "vi_tank/tank.h"
#include "views/vcore.h"
#include "w32/module.h"
#include "w32/sync.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEach = 50;
constexpr int kFrames = 10;
constexpr int kPipeW = 60, kPipeH = 20, kElbowSide = 40;
constexpr int kFrameLimitMs = 60000;

// The panel of library models and tanks: five of each turning kind and
// five gauges, ten tanks, each in a view of its own.
constexpr int kModelsEach = 5;
constexpr int kTanks = 10;
constexpr int kModelSide = 60;
const char* const kModelClasses[] = {"gl_ventilator", "gl_mixer", "gl_pump", "gl_gauge"};

// The application: 50 lit animated pipes and 50 lit animated elbows whose
// timer never fires by itself (the benchmark steps the frames), and the
// panel of models and tanks.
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
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < kModelsEach; ++i) {
      const std::string cls = kModelClasses[k];
      const int x = i * (kModelSide + 4), y = 450 + k * (kModelSide + 4);
      s += "  " + cls + " m" + std::to_string(k) + "_" + std::to_string(i) + "; owner = main; position = " +
           std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(kModelSide) + ", " +
           std::to_string(kModelSide) + "; synchronization = lock;" +
           (k < 3 ? " expression = true; time_step = 1000;" : "") + " end_" + cls + ";\n";
    }
  for (int i = 0; i < kTanks; ++i) {
    const int x = i * (kModelSide + 4), y = 720;
    s += "  gl_tank t" + std::to_string(i) + "; owner = main; position = " + std::to_string(x) +
         ", " + std::to_string(y) + ", " + std::to_string(kModelSide) + ", " +
         std::to_string(kModelSide) + "; synchronization = lock; end_gl_tank;\n";
  }
  return s + "end_instrument;\n";
}

struct TApplication {
  vi_basic_test::CTestHost host;
  fs::path dir;
  std::vector<vi_pipe::CGLPipe*> instruments;
  std::vector<vi_libm::CGLLibraryModel*> models;
  std::vector<vi_tank::CGLTank*> tanks;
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
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < kModelsEach; ++i)
        if (auto* m = static_cast<vi_libm::CGLLibraryModel*>(vi_basic_test::FindInstrument(
                main, "m" + std::to_string(k) + "_" + std::to_string(i))))
          models.push_back(m);
    for (int i = 0; i < kTanks; ++i)
      if (auto* t = static_cast<vi_tank::CGLTank*>(
              vi_basic_test::FindInstrument(main, "t" + std::to_string(i))))
        tanks.push_back(t);
    ready = instruments.size() == 2 * kEach && models.size() == 4 * kModelsEach &&
            tanks.size() == kTanks;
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
template <class T>
void WaitForFrames(const std::vector<T*>& shown) {
  vi_basic_test::PumpUntil(
      [&] {
        w32::EnterCriticalSection(&qk_3d::RenderCS);
        const bool empty = qk_3d::RenderList.first == nullptr;
        w32::LeaveCriticalSection(&qk_3d::RenderCS);
        if (!empty) return false;
        for (T* p : shown)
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
  WaitForFrames(a.instruments);
}

// The models' frame: the turning kinds one timer step on, the gauges and
// the tanks a new value, each drawn.
void OursModelsFrame() {
  TApplication& a = App();
  if (!a.ready) return;
  static int frame = 0;
  frame = (frame + 1) % 100;
  vcore::TEvent tick{};
  tick.Kind = vcore::evTimer;
  std::vector<qk_3d::C3DInstrument*> shown;
  for (vi_libm::CGLLibraryModel* m : a.models) {
    if (m->Kind == vi_models::lmGauge) {
      qk_def::TValue v{};
      qk_def::SetValueLongReal(&v, frame);
      m->SetOutput(v, false, false, false);
    } else {
      m->ReceiveEvent(&tick);
    }
    qk_3d::RegisterRenderRequest(m, true, false);
    shown.push_back(m);
  }
  for (vi_tank::CGLTank* t : a.tanks) {
    qk_def::TValue v{};
    qk_def::SetValueLongReal(&v, frame);
    t->SetOutput(v, false, false, false);
    qk_3d::RegisterRenderRequest(t, true, false);
    shown.push_back(t);
  }
  WaitForFrames(shown);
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

// The bare side of the models: per surface the groups of its built-in
// model (read from the library, unitized and scaled, its normals smoothed
// as the instrument does) compiled into one list a group, drawn with the
// group's material in a solid pass and a blended pass; the moving group
// turned by the frame. The tanks: the capsule vessel blended over the
// liquid's column.
struct TModelGroup {
  GLuint list = 0;
  glview::CMaterial* material = nullptr;
  bool moving = false, blended = false;
};
struct TModelSurface {
  std::unique_ptr<qkgl_test::OffscreenContext> context;
  std::vector<TModelGroup> groups;
  glmodel::CGLModel model;
  bool tank = false;
  GLuint body = 0, liquid = 0;
  float angle = 0;
};

void SetMaterial(const glview::CMaterial& m) {
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m.Ambient.v);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m.Diffuse.v);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m.Specular.v);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, m.Shininess);
}

struct TBareModels {
  std::vector<std::unique_ptr<TModelSurface>> surfaces;
  w32::HMODULE library = nullptr;
  TBareModels() {
    TApplication& a = App();
    const std::string path = (a.host.RunDir / "vi_models.so").string();
    library = w32::LoadLibraryA(path.c_str());
    const std::int32_t slices = 16;
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < kModelsEach; ++i) {
        auto s = std::make_unique<TModelSurface>();
        s->context = std::make_unique<qkgl_test::OffscreenContext>(kModelSide, kModelSide);
        SetUpView(200, 200);
        const vi_libm::TLibraryModelText text = vi_libm::ModelTextOf(qk::DWORD(k + 1), 0);
        glstream::CResourceOBJ resource;
        resource.SetObj(library, 8, "OBJBINARY", text.Obj);
        resource.SetMtl(qk::DWORD(std::strlen(text.Library)), text.Library, 8, "OBJBINARY", text.Mtl);
        char err[512] = {};
        if (!s->model.ReadOBJ(511, err, 0, "", &resource) || s->model.mesh == nullptr) continue;
        resource.DisposeData();
        s->model.Unitize();
        s->model.Scale(vi_libm::kExtent);
        s->model.FacetNormals();
        s->model.VertexNormals(float(vi_libm::kDefaultSmoothingAngle));
        const globject::CMeshObject& mesh = *s->model.mesh;
        const char* moving = k == 0 ? "Cylinder01" : k == 1 ? "Cylinder01" : k == 2 ? "Spindle" : "Pointer";
        for (globject::CModelGroup* g = mesh.groups; g != nullptr; g = g->nextInMesh) {
          TModelGroup out;
          out.material = g->GetPMaterial();
          out.blended = out.material != nullptr && out.material->Diffuse[3] < 1.0f;
          out.moving = std::strcmp(g->Name.data(), moving) == 0;
          out.list = glGenLists(1);
          glNewList(out.list, GL_COMPILE);
          glBegin(GL_TRIANGLES);
          for (std::uint32_t t = 0; t < g->numTriangles; ++t) {
            const glview::TTriangle& tri = mesh.triangles[g->triangleIndices[t]];
            for (int c = 0; c < 3; ++c) {
              if (mesh.normals != nullptr) glNormal3fv(&mesh.normals[tri.w[3 + c]].x);
              glVertex3fv(&mesh.vertices[tri.w[c]].x);
            }
          }
          glEnd();
          glEndList();
          s->groups.push_back(out);
        }
        surfaces.push_back(std::move(s));
      }
    for (int i = 0; i < kTanks; ++i) {
      auto s = std::make_unique<TModelSurface>();
      s->tank = true;
      s->context = std::make_unique<qkgl_test::OffscreenContext>(kModelSide, kModelSide);
      SetUpView(200, 200);
      s->body = glGenLists(1);
      glNewList(s->body, GL_COMPILE);
      glPushMatrix();
      glRotatef(-90, 1, 0, 0);
      glview::GLRing(50, 50, 50, -50, slices, 1);
      glTranslatef(0, 0, 50);
      glview::GLHalfSphere(50, slices);
      glTranslatef(0, 0, -100);
      glRotatef(180, 1, 0, 0);
      glview::GLHalfSphere(50, slices);
      glPopMatrix();
      glEndList();
      s->liquid = glGenLists(1);
      glNewList(s->liquid, GL_COMPILE);
      glPushMatrix();
      glRotatef(-90, 1, 0, 0);
      glview::GLRing(45, 48.75f, 45, -48.75f, slices, 1);
      glview::GLCircle(45, 48.75f, 48.75f, slices);
      glPopMatrix();
      glEndList();
      surfaces.push_back(std::move(s));
    }
    w32::wglMakeCurrent(nullptr, nullptr);
  }
  ~TBareModels() {
    for (auto& s : surfaces) s->model.DisposeModel();
    if (library != nullptr) w32::FreeLibrary(library);
  }
};

TBareModels& BareModels() {
  return qkbench::SharedScene<TBareModels>();
}

void BareModelsFrame() {
  static int frame = 0;
  frame = (frame + 1) % 100;
  glview::CMaterial body, liquid;
  body.Diffuse = glview::T4GLfloat{{0.8f, 0.8f, 0.85f, 0.975f}};
  liquid.Diffuse = glview::T4GLfloat{{0, 1, 0, 1}};
  for (auto& s : BareModels().surfaces) {
    w32::wglMakeCurrent(s->context->Dc(), s->context->Rc());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    if (s->tank) {
      SetMaterial(liquid);
      glPushMatrix();
      glScalef(1, float(frame) / 100.0f, 1);
      glCallList(s->liquid);
      glPopMatrix();
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      SetMaterial(body);
      glCallList(s->body);
      glDepthMask(GL_TRUE);
      glDisable(GL_BLEND);
      glFinish();
      continue;
    }
    s->angle += 11.0f;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      for (const TModelGroup& g : s->groups) {
        if (g.blended != (pass == 1)) continue;
        if (g.material != nullptr) SetMaterial(*g.material);
        glPushMatrix();
        if (g.moving) glRotatef(s->angle, 0, 1, 0);
        glCallList(g.list);
        glPopMatrix();
      }
      if (pass == 1) glDisable(GL_BLEND);
    }
    glFinish();
  }
  w32::wglMakeCurrent(nullptr, nullptr);
}

QK_RATIO("models_frame_vs_bare_gl", OursModelsFrame, BareModelsFrame);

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

void BM_ModelsFrame(benchmark::State& state) {
  if (!App().ready) state.SkipWithError("the application did not start");
  OursModelsFrame();
  for (auto _ : state) OursModelsFrame();
}
BENCHMARK(BM_ModelsFrame)->Unit(benchmark::kMillisecond);

void BM_BareModelsFrame(benchmark::State& state) {
  BareModelsFrame();
  for (auto _ : state) BareModelsFrame();
}
BENCHMARK(BM_BareModelsFrame)->Unit(benchmark::kMillisecond);

} // namespace
