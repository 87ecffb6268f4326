// Frames of the basic 3D instruments inside 3D panels (the 3D library's
// test panel, a perspective panel) drawn by the shared render thread,
// against bare loops on Mesa that draw the same triangles:
//
// - solid_frame_vs_bare_gl: a panel of 50 pointers, 50 LEDs and 50 knobs;
// - graph_chart_frame_vs_bare_gl: a panel of ten history graphs of
//   50 x 20 samples (look solid_smooth) and ten bar charts of 10 items x
//   50 samples;
// - glyph_lists_vs_direct: the first frame of a panel of twenty text
//   displays, whose glyph lists are built in that frame (the scene's
//   resources freed before each round), against platform/gl's glyph
//   builder called directly for the same font, drawing the same texts.
//
// Ours is one frame of the panel: the request handed to the render
// thread, which walks the scene in all its passes, takes the instruments'
// locks, sets their materials and calls their lists, then swaps. The bare
// side draws what that frame drew: the frame is captured once through
// OpenGL's feedback mode (every triangle and line the passes drew, in
// window coordinates, with its lit colours), compiled into display lists
// and drawn lit with colour materials into an offscreen surface of the
// panel's size, then finished. So the bare loop does the same
// rasterisation and per-vertex lighting without the scene walk, the
// locks, the material changes and the swap.
//
// The instruments run in the host of the basic instruments with vi_solid
// and the test panel's plug-in in its run directory.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "qk_3d/instrument.h"
#include "qk_3d/render.h"
#include "qkgl/gltest.h"
#include "qkgl/wglfont.h"
#include "ratio.h"
#include "scene.h"
#include "section_compiler.h"
#include "test_host.h"
#include "w32/codepage.h"

namespace solid_bench {

namespace {

namespace fs = std::filesystem;

constexpr int kFrameWaitMs = 120000;
// Room for every vertex the largest scene's frame feeds back.
constexpr GLsizei kFeedbackFloats = 64 * 1024 * 1024;
// The glyphs of a font set and the outline builder's settings.
constexpr qk::DWORD kGlyphs = 256;
constexpr float kGlyphDeviation = 0;
constexpr float kGlyphExtrusion = 10;

[[noreturn]] void SolidBenchFailed(const std::string& what) {
  std::fprintf(stderr, "bench_vi_solid: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// --- The fixtures ------------------------------------------------------------------------------

std::string Location(float x, float y, float scale) {
  char text[160];
  std::snprintf(text, sizeof text,
                "    location translate = %.2f, %.2f, 0; scale = %.3f, %.3f, %.3f; end_location;\n", x, y,
                scale, scale, scale);
  return text;
}

// What one panel of the application adds: its variables, its part of the
// steps and its instruments (owned by the panel "panel").
struct TPanelPart {
  std::string Variables, Steps, Instruments;
};

constexpr int kPanelWidth = 480, kPanelHeight = 360;

// The three panels side by side, with their steps in one sequencer; the
// application ends its start at step 60 (the histories are full then).
std::string Application(const std::vector<std::pair<std::string, TPanelPart>>& panels) {
  std::string variables, steps, instruments;
  int x = 0;
  for (const auto& [name, part] : panels) {
    variables += part.Variables;
    steps += part.Steps;
    instruments += "  testpanel " + name + ";\n    owner = main;\n    position = " + std::to_string(x) + ", 0, " +
                   std::to_string(kPanelWidth) + ", " + std::to_string(kPanelHeight) + ";\n  end_testpanel;\n" +
                   part.Instruments;
    x += kPanelWidth;
  }
  return "var\n  step : real {init_value = 0};\n" + variables +
         "end_var;\n\ntimer\n  sequencer steps;\n    timer = 0.01;\n    procedure OnActivate();\n    begin\n"
         "      step = step + 1;\n" +
         steps +
         // Then the steps stop: no instrument changes while frames are timed.
         "      if step = 60 then steps.SetTimer(100000); core.DebugOutput('end') end\n"
         "    end_procedure;\n  end_sequencer;\nend_timer;\n\ninstrument\n  panel main;\n"
         "    owner = background;\n    position = 0, 0, " +
         std::to_string(x) + ", " + std::to_string(kPanelHeight) + ";\n  end_panel;\n" + instruments +
         "end_instrument;\n";
}

// 50 pointers, 50 LEDs and 50 knobs in ten rows of fifteen, their values
// set by the first step.
TPanelPart SolidPanel(const std::string& panel) {
  TPanelPart part;
  std::string values;
  for (int k = 0; k < 150; ++k) {
    const float x = -63 + float(k % 15) * 9, y = 41 - float(k / 15) * 9;
    const std::string name = "s" + std::to_string(k);
    const std::string at = "; owner = " + panel + "; position = 0, 0, 60, 60;\n";
    if (k % 3 == 0) {
      part.Instruments += "  gl_pointer " + name + at + "    synchronization = lock;\n" + Location(x, y, 0.08f) +
                          "  end_gl_pointer;\n";
      values += "        " + name + ".SetValue(" + std::to_string(k % 100) + ", true, false, false);\n";
    } else if (k % 3 == 1) {
      part.Instruments += "  gl_led " + name + at + Location(x, y, 0.4f) + "  end_gl_led;\n";
      values += "        " + name + ".SetValue(" + (k % 2 ? "true" : "false") + ", true, false, false);\n";
    } else {
      part.Instruments += "  gl_knob " + name + at + "    init_value = " + std::to_string(k % 100) + ";\n" +
                          Location(x, y, 0.2f) + "  end_gl_knob;\n";
    }
  }
  part.Steps = "      if step = 1 then\n" + values + "        core.DebugOutput('solid set')\n      end;\n";
  return part;
}

// Ten graphs of 50 x 20 samples and ten charts of 10 items x 50 samples,
// their histories filled by 60 steps of a wave.
TPanelPart GraphChartPanel(const std::string& panel) {
  TPanelPart part;
  part.Variables = "  wave : real {init_value = 0};\n";
  part.Steps = "      wave = 50 + 45 * sin(step / 4);\n";
  for (int k = 0; k < 20; ++k) {
    const float x = -56 + float(k % 5) * 28, y = 33 - float(k / 5) * 22;
    const std::string name = "g" + std::to_string(k);
    if (k < 10) {
      part.Instruments += "  gl_graph " + name + "; owner = " + panel +
                          "; position = 0, 0, 120, 80; synchronization = lock;\n"
                          "    look = solid_smooth; history_x = 50; history_z = 20;\n" +
                          Location(x, y, 0.1f) + "  end_gl_graph;\n";
      part.Steps += "      " + name + ".SetValue(wave, true, false, false);\n";
    } else {
      part.Instruments += "  gl_chart " + name + "; owner = " + panel +
                          "; position = 0, 0, 120, 80; synchronization = lock; timer = steps;\n"
                          "    history = 50;\n";
      for (int item = 0; item < 10; ++item)
        part.Instruments += "    item; expression = wave * " + std::to_string(item + 1) + " / 10; end_item;\n";
      part.Instruments += Location(x, y, 0.1f) + "  end_gl_chart;\n";
    }
  }
  return part;
}

// The texts of the twenty displays.
std::string DisplayText(int k) { return std::to_string(1000 + 37 * k) + ".25"; }

TPanelPart TextPanel(const std::string& panel) {
  TPanelPart part;
  std::string values;
  for (int k = 0; k < 20; ++k) {
    const float x = -45 + float(k % 4) * 30, y = 40 - float(k / 4) * 20;
    const std::string name = "t" + std::to_string(k);
    part.Instruments += "  gl_text_display " + name + "; owner = " + panel +
                        "; position = 0, 0, 120, 20; synchronization = lock;\n"
                        "    dec_places = 2; range_to = 10000;\n" +
                        Location(x, y, 0.2f) + "  end_gl_text_display;\n";
    values += "        " + name + ".SetValue(" + DisplayText(k) + ", true, false, false);\n";
  }
  part.Steps = "      if step = 1 then\n" + values + "        core.DebugOutput('texts set')\n      end;\n";
  return part;
}

// --- A running panel ---------------------------------------------------------------------------

// The host running the application of the three panels, made once.
class CHostedApplication {
 public:
  CHostedApplication() {
    if (!host_.Start()) SolidBenchFailed("the host did not start: " + host_.Error);
    fs::create_symlink(QK_3D_TEST_PLUGIN, host_.RunDir / fs::path(QK_3D_TEST_PLUGIN).filename());
    std::string error;
    if (!vi_frame_test::AddLibraries(host_, {"vi_solid.so"}, error)) SolidBenchFailed(error);
    dir_ = vi_basic_test::NewTempFolder("bench_vi_solid");
    const fs::path file = dir_ / "bench.qk";
    std::ofstream(file, std::ios::binary)
        << w32::Utf8ToCp1250(Application({{"solid", SolidPanel("solid")},
                                          {"graphs", GraphChartPanel("graphs")},
                                          {"texts", TextPanel("texts")}}));
    if (!vi_frame_test::RunUntilEnd(host_, file.string(), error)) SolidBenchFailed(error);
    Main = host_.TopInstrument("main");
    if (Main == nullptr) SolidBenchFailed("no main panel");
  }
  ~CHostedApplication() {
    host_.Stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  CHostedApplication(const CHostedApplication&) = delete;
  CHostedApplication& operator=(const CHostedApplication&) = delete;
  qk_vinst::CInstrument* Main = nullptr;

 private:
  vi_basic_test::CTestHost host_;
  fs::path dir_;
};

// One panel of the application; frames are asked of the render thread
// and waited for.
class CPanelScene {
 public:
  explicit CPanelScene(const char* name) {
    qk_vinst::CInstrument* main = qkbench::SharedScene<CHostedApplication>().Main;
    Panel = dynamic_cast<qk_3d::C3DInstrument*>(vi_basic_test::FindInstrument(main, name));
    if (Panel == nullptr || Panel->PGLView == nullptr) SolidBenchFailed(std::string("no panel ") + name);
    Frame();
  }

  // One frame of the panel, drawn by the render thread.
  void Frame() {
    qk_3d::RegisterRenderRequest(Panel, true, false);
    // The request leaves the list when the thread takes it; the thread
    // holds SelectCS until the frame is swapped.
    const bool taken = vi_basic_test::PumpUntil(
        [] {
          w32::EnterCriticalSection(&qk_3d::RenderCS);
          const bool empty = qk_3d::RenderList.first == nullptr;
          w32::LeaveCriticalSection(&qk_3d::RenderCS);
          return empty;
        },
        kFrameWaitMs);
    if (!taken) SolidBenchFailed("the render thread took no request");
    qk_3d::EnterSelectCS();
    qk_3d::LeaveSelectCS();
  }

  // The scene's GL resources freed: the next frame builds them again.
  void FreeResources() { Panel->InstrumentGLFreeRCResources(); }

  // Every primitive one frame of the panel draws, through feedback mode in
  // the panel's own context (GL_3D_COLOR records).
  std::vector<GLfloat> Feedback() {
    std::vector<GLfloat> buffer(static_cast<std::size_t>(kFeedbackFloats));
    GLint count = -1;
    qk_3d::EnterSelectCS();
    if (Panel->ViewDC != nullptr && w32::wglMakeCurrent(Panel->ViewDC, Panel->PGLView->HRC)) {
      glFeedbackBuffer(kFeedbackFloats, GL_3D_COLOR, buffer.data());
      glRenderMode(GL_FEEDBACK);
      qk_3d::RenderInstrument(Panel, nullptr, 0, Panel->PGLView->HRC);
      count = glRenderMode(GL_RENDER);
      w32::wglMakeCurrent(nullptr, nullptr);
    }
    qk_3d::LeaveSelectCS();
    if (count <= 0) SolidBenchFailed("the frame fed nothing back");
    buffer.resize(std::size_t(count));
    return buffer;
  }

  int Width() const { return Panel->PGLView->Rect.w; }
  int Height() const { return Panel->PGLView->Rect.h; }

  qk_3d::C3DInstrument* Panel = nullptr;
};

// --- The bare side -----------------------------------------------------------------------------

// A vertex of a GL_3D_COLOR feedback record: x, y, z, r, g, b, a.
constexpr int kVertexFloats = 7;

void Vertex(const GLfloat* v) {
  glColor4fv(v + 3);
  glVertex3fv(v);
}

// The fed-back primitives as one display list: polygons as triangle fans
// with their face normals, lines as lines.
GLuint CompileFeedback(const std::vector<GLfloat>& fed, std::size_t& triangles) {
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  triangles = 0;
  for (std::size_t at = 0; at < fed.size();) {
    const auto token = GLint(fed[at++]);
    if (token == GL_POLYGON_TOKEN) {
      const auto n = std::size_t(fed[at++]);
      const GLfloat* v = &fed[at];
      if (n >= 3) {
        glBegin(GL_TRIANGLES);
        for (std::size_t k = 1; k + 1 < n; ++k) {
          const GLfloat *a = v, *b = v + k * kVertexFloats, *c = v + (k + 1) * kVertexFloats;
          const float ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
          const float wx = c[0] - a[0], wy = c[1] - a[1], wz = c[2] - a[2];
          glNormal3f(uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx);
          Vertex(a);
          Vertex(b);
          Vertex(c);
          ++triangles;
        }
        glEnd();
      }
      at += n * kVertexFloats;
    } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      glBegin(GL_LINES);
      Vertex(&fed[at]);
      Vertex(&fed[at + kVertexFloats]);
      glEnd();
      at += 2 * kVertexFloats;
    } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
               token == GL_COPY_PIXEL_TOKEN) {
      at += kVertexFloats;
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      at += 1;
    } else {
      SolidBenchFailed("an unknown feedback token " + std::to_string(token));
    }
  }
  glEndList();
  return list;
}

// An offscreen surface of the panel's size whose projection is the
// window's coordinates, lit by one light, drawing the captured frame.
class CBareFrame {
 public:
  explicit CBareFrame(CPanelScene& scene)
      : surface_(std::make_unique<qkgl_test::OffscreenContext>(scene.Width(), scene.Height())) {
    const std::vector<GLfloat> fed = scene.Feedback();
    w32::wglMakeCurrent(surface_->Dc(), surface_->Rc());
    glViewport(0, 0, scene.Width(), scene.Height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Window depth 0 .. 1 as fed back.
    glOrtho(0, scene.Width(), 0, scene.Height(), 0, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    list_ = CompileFeedback(fed, Triangles);
    w32::wglMakeCurrent(nullptr, nullptr);
    if (Triangles == 0) SolidBenchFailed("the frame drew no triangle");
  }
  void Draw() {
    w32::wglMakeCurrent(surface_->Dc(), surface_->Rc());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(list_);
    glFinish();
    w32::wglMakeCurrent(nullptr, nullptr);
  }
  std::size_t Triangles = 0;

 private:
  std::unique_ptr<qkgl_test::OffscreenContext> surface_;
  GLuint list_ = 0;
};

// --- The three comparisons -------------------------------------------------------------------------

// A panel and the bare frame of what it draws.
struct TCompared {
  CPanelScene scene;
  CBareFrame bare;
  explicit TCompared(const char* panel) : scene(panel), bare(scene) {
    std::printf("panel %s: %zu triangles a frame\n", panel, bare.Triangles);
  }
};

struct TSolid : TCompared {
  TSolid() : TCompared("solid") {}
};
struct TGraphChart : TCompared {
  TGraphChart() : TCompared("graphs") {}
};

QK_RATIO("solid_frame_vs_bare_gl", [] { qkbench::SharedScene<TSolid>().scene.Frame(); },
         [] { qkbench::SharedScene<TSolid>().bare.Draw(); });
QK_RATIO("graph_chart_frame_vs_bare_gl", [] { qkbench::SharedScene<TGraphChart>().scene.Frame(); },
         [] { qkbench::SharedScene<TGraphChart>().bare.Draw(); });

// The scenes are made before their timing starts.
void BM_SolidPanelFrame(benchmark::State& state) {
  CPanelScene& scene = qkbench::SharedScene<TSolid>().scene;
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_SolidPanelFrame)->Unit(benchmark::kMillisecond);

void BM_GraphChartPanelFrame(benchmark::State& state) {
  CPanelScene& scene = qkbench::SharedScene<TGraphChart>().scene;
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_GraphChartPanelFrame)->Unit(benchmark::kMillisecond);

// The glyph lists: our first frame after the scene's resources were freed
// (the shared font set goes with its last user and is built again in the
// frame), against the outline builder filling a set of 256 lists in an
// offscreen surface of the panel's size and the twenty texts drawn from it.
struct TGlyphs {
  CPanelScene scene{"texts"};
  std::unique_ptr<qkgl_test::OffscreenContext> surface =
      std::make_unique<qkgl_test::OffscreenContext>(scene.Width(), scene.Height());
  std::vector<w32::GLYPHMETRICSFLOAT> metrics = std::vector<w32::GLYPHMETRICSFLOAT>(kGlyphs);
  void Ours() {
    scene.FreeResources();
    scene.Frame();
  }
  void Direct() {
    w32::wglMakeCurrent(surface->Dc(), surface->Rc());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLuint base = glGenLists(GLsizei(kGlyphs));
    if (!w32::wglUseFontOutlinesA(surface->Dc(), 0, kGlyphs, base, kGlyphDeviation, kGlyphExtrusion,
                                  w32::WGL_FONT_POLYGONS, metrics.data()))
      SolidBenchFailed("the glyph builder failed");
    glListBase(base);
    for (int k = 0; k < 20; ++k) {
      const std::string text = DisplayText(k);
      glLoadIdentity();
      glCallLists(GLsizei(text.size()), GL_UNSIGNED_BYTE, text.data());
    }
    glFinish();
    glDeleteLists(base, GLsizei(kGlyphs));
    w32::wglMakeCurrent(nullptr, nullptr);
  }
};

QK_RATIO("glyph_lists_vs_direct", [] { qkbench::SharedScene<TGlyphs>().Ours(); },
         [] { qkbench::SharedScene<TGlyphs>().Direct(); });

void BM_TextPanelFirstFrame(benchmark::State& state) {
  TGlyphs& glyphs = qkbench::SharedScene<TGlyphs>();
  for (auto _ : state) glyphs.Ours();
}
BENCHMARK(BM_TextPanelFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace solid_bench
