// The library models in an application compiled by the real compiler and
// run by the basic instruments' test host: the gauge's events and its
// pointer (and the range of no width), the ventilator's step table on a
// rise and a fall (the test is the clock), the moving parts of the mixer
// in both its models and of the pump, the pictures against their goldens,
// the palette pages, and the tree swaying through the sway shaders, or
// standing still with its warning when the driver has none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "glshader/builtin.h"
#include "glviewext/glviewext.h"
#include "section_compiler.h"
#include "solid_app.h"
#include "vi_libm/libmodel.h"
#include "views/vcore.h"
#include "w32/codepage.h"

namespace {

using vi_libm::CGLLibraryModel;

class LibraryModelsApp : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_models.so"}, error)) << error;
    // The shader programs beside the host, as in the run directory.
    std::filesystem::create_symlink(std::filesystem::path(QK_RUN_DIR) / "shaders",
                                    host_.RunDir / "shaders");
    dir_ = vi_basic_test::NewTempFolder("vi_models_libm");
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(
        host_, vi_frame_test::PlaceFixture("libmodels_run.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
  CGLLibraryModel* Model(const std::string& name) {
    return static_cast<CGLLibraryModel*>(Find(name));
  }
  static void Set(CGLLibraryModel* m, bool on) {
    qk_def::TValue value{};
    qk_def::SetValueBoolean(&value, on ? 1 : 0);
    m->SetOutput(value, true, true, true);
  }
  static void Tick(CGLLibraryModel* m, int n = 1) {
    vcore::TEvent tick{};
    tick.Kind = vcore::evTimer;
    for (int k = 0; k < n; ++k) m->ReceiveEvent(&tick);
  }
};

// 150 after 0 runs OnOutput, OnOutputChanged and OnAboveRange with 150 and
// shows 100, the pointer at -270 degrees; 50 shows it at -135; a range of
// no width keeps it at the start.
TEST_F(LibraryModelsApp, TheGaugeShowsItsValue) {
  const std::vector<std::string> expected = {"gev 150", "gev OnOutput 150",
                                             "gev OnOutputChanged 150", "gev OnAboveRange 150",
                                             "end"};
  std::vector<std::string> lines;
  for (const std::string& l : host_.DebugLines)
    if (l.rfind("gev", 0) == 0 || l == "end") lines.push_back(l);
  EXPECT_EQ(lines, expected);
  struct TGaugeCase {
    const char* Name;
    double Shown;
    float Angle;
  };
  for (const TGaugeCase& c : {TGaugeCase{"gev", 100, -270}, TGaugeCase{"g50", 50, -135},
                              TGaugeCase{"gflat", 50, 0}}) {
    CGLLibraryModel* g = Model(c.Name);
    ASSERT_NE(g, nullptr) << c.Name;
    qk_def::TValue v{};
    g->InstrumentGetValue(&v);
    EXPECT_EQ(v.Type, qk_def::vtLongReal) << c.Name;
    EXPECT_EQ(v.LongReal, c.Shown) << c.Name;
    ASSERT_NE(g->AnimGroup, nullptr) << c.Name;
    EXPECT_FLOAT_EQ(g->AnimGroup->RotationAngle, c.Angle) << c.Name;
    EXPECT_FLOAT_EQ(g->AnimGroup->RotationCenter.y, 44.75f) << c.Name;
  }
  EXPECT_FLOAT_EQ(Model("thumb292")->AnimGroup->RotationCenter.y, 80.5f);
  ExpectPictures("libm_", {"gev", "g50"});
}

// Four steps of 8 degrees: a rise turns by 2, 4, 6, 8 and then 8 a step;
// a fall by 8, 6, 4, 2, and the timer goes. The shaft turns about z
// through its pivot, with the blades and the spinner hung under it.
TEST_F(LibraryModelsApp, TheVentilatorSpeedsUpAndSlowsDown) {
  CGLLibraryModel* v = Model("vent");
  ASSERT_NE(v->AnimGroup, nullptr);
  EXPECT_STREQ(v->AnimGroup->Name.data(), "Cylinder01");
  EXPECT_EQ(v->Model.FindGroup(6, "Line07")->Parent, v->AnimGroup);
  Set(v, true);
  EXPECT_TRUE(v->TimerOn);
  EXPECT_EQ(v->AnimState, vi_libm::asStarting);
  std::vector<float> turns;
  const auto step = [&] {
    const float before = v->AnimAngle;
    Tick(v);
    turns.push_back(v->AnimAngle - before);
  };
  for (int k = 0; k < 6; ++k) step();
  Set(v, false);
  while (v->AnimState != vi_libm::asStopped && turns.size() < 20) step();
  const std::vector<float> expected = {2, 4, 6, 8, 8, 8, 8, 6, 4, 2};
  ASSERT_EQ(turns.size(), expected.size());
  for (std::size_t k = 0; k < turns.size(); ++k) EXPECT_NEAR(turns[k], expected[k], 1e-4f) << k;
  EXPECT_FALSE(v->TimerOn);
  EXPECT_NEAR(v->AnimGroup->RotationAngle, 56.0f, 1e-3f);
  EXPECT_FLOAT_EQ(v->AnimGroup->RotationAxis.z, 1.0f);
  EXPECT_FLOAT_EQ(v->AnimGroup->RotationCenter.x, 0.4f);
  EXPECT_FLOAT_EQ(v->AnimGroup->RotationCenter.y, 0.6f);
}

// The mixer in both its models and the pump turn their moving parts about
// y; their pictures a few steps on.
TEST_F(LibraryModelsApp, TheMixersAndThePumpTurn) {
  struct TTurnCase {
    const char* Name;
    const char* Group;
    float PivotZ;
  };
  for (const TTurnCase& c : {TTurnCase{"mix1", "Cylinder01", 0}, TTurnCase{"mix5", "Mixer", 0},
                             TTurnCase{"pump", "Spindle", 9}}) {
    CGLLibraryModel* m = Model(c.Name);
    ASSERT_NE(m->AnimGroup, nullptr) << c.Name;
    EXPECT_STREQ(m->AnimGroup->Name.data(), c.Group) << c.Name;
    Set(m, true);
    Tick(m, 60);
    EXPECT_EQ(m->AnimState, vi_libm::asRunning) << c.Name;
    EXPECT_FLOAT_EQ(m->AnimGroup->RotationAxis.y, 1.0f) << c.Name;
    EXPECT_FLOAT_EQ(m->AnimGroup->RotationCenter.z, c.PivotZ) << c.Name;
    EXPECT_GT(m->AnimGroup->RotationAngle, 0.0f) << c.Name;
  }
  EXPECT_EQ(Model("mix1")->Model.FindGroup(6, "Wing01")->Parent, Model("mix1")->AnimGroup);
  EXPECT_TRUE(Model("pump")->Model.FindPMaterial(11, "mat_spindle")->IsImage());
  ExpectPictures("libm_", {"mix1", "mix5", "pump"});
}

// The pages: four ventilators, five mixers, four gauges, each look drawn
// at the thumbnail's size (tools/render_thumbnails.sh ships them); the
// fifth mixer dropped is look_5; the pump and the tree have no page.
TEST_F(LibraryModelsApp, PaletteThumbnails) {
  ExpectThumbnails(200, 203);
  ExpectThumbnails(210, 214);
  ExpectThumbnails(290, 293);
  struct TPageCase {
    const char* Class;
    qk::DWORD Count;
  };
  for (const TPageCase& c : {TPageCase{"gl_ventilator", 4}, TPageCase{"gl_mixer", 5},
                             TPageCase{"gl_gauge", 4}}) {
    vi_solid_test::CPalettePage page(c.Class, c.Count, 100, 100);
    ASSERT_TRUE(page.Made()) << c.Class;
    qk_vinst::CInstrument* dropped = page.Drop(qk::INT(c.Count - 1));
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(static_cast<CGLLibraryModel*>(dropped)->Section.Look, c.Count - 1) << c.Class;
    qk_vinst::DestroyInstrument(dropped);
  }
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  for (const char* cls : {"gl_pump", "gl_tree"}) {
    const qk::DWORD handle = manager->GetClassHandle(qk::DWORD(std::strlen(cls) - 1), cls);
    EXPECT_EQ(manager->MakeInstrumentPalette(handle, vcore::TRect{0, 0, 300, 200}), nullptr) << cls;
  }
}

// Where the driver has GLSL (llvmpipe has), the tree with the shader flag
// sways: two frames a gust apart differ, and the shaders take its sway
// with the amplitude. The tree without the flag stands still. A tree at
// the default smoothing angle uses 80 degrees.
TEST_F(LibraryModelsApp, TheTreeSwaysThroughItsShaders) {
  ASSERT_NE(glviewext::glviewext_GLSL, 0);
  CGLLibraryModel* tree = Model("tree");
  CGLLibraryModel* still = Model("still");
  EXPECT_EQ(tree->SmoothingAngle, 80.0);
  ASSERT_NE(tree->ModelShader, nullptr);
  ASSERT_NE(tree->ShadowShader, nullptr);
  EXPECT_TRUE(tree->TimerOn);
  EXPECT_EQ(still->ModelShader, nullptr);
  EXPECT_FALSE(still->TimerOn);
  ExpectPictures("libm_", {"still"});
  ASSERT_TRUE(Settle({tree, still}));
  const QImage before = Picture(tree);
  const QImage stillBefore = Picture(still);
  Tick(tree, 45);
  EXPECT_NE(tree->Sway, 0.0f);
  Tick(still, 45);
  ASSERT_TRUE(Settle({tree, still}));
  std::int64_t differ = 0;
  EXPECT_FALSE(vtest::SameImage(before, Picture(tree), qkgl_test::k3DChannelTolerance, 0.0, &differ));
  EXPECT_GT(differ, 20);
  EXPECT_TRUE(vtest::SameImage(stillBefore, Picture(still), qkgl_test::k3DChannelTolerance, 0.0));
  EXPECT_NEAR(tree->ModelShader->sway.angle, float(tree->Amplitude) * tree->Sway, 1e-5f);
}

// A compiler that keeps its warnings.
class CWarningCompiler : public vi_basic_test::CSectionCompiler {
public:
  std::vector<std::string> Warnings;
  void AddCompileWarning(qk::INT position, qk::DWORD labelHigh, const char* label,
                         qk::DWORD messageHigh, const char* message) override {
    if (message != nullptr)
      Warnings.push_back(w32::Cp1250ToUtf8(std::string(message, ::strnlen(message, messageHigh + 1))));
    CSectionCompiler::AddCompileWarning(position, labelHigh, label, messageHigh, message);
  }
};

// Without GLSL the tree with the shader flag compiles with the warning and
// takes no shader.
TEST(LibraryModelsWithoutShaders, TheTreeCompilesWithTheWarningAndStandsStill) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_models.so"}, error)) << error;
  const qk::BOOLEAN glsl = glviewext::glviewext_GLSL;
  glviewext::glviewext_GLSL = 0;
  {
    CWarningCompiler c;
    ASSERT_TRUE(c.Compile("instrument\n  gl_tree t; use_animation_shader; amplitude = 0.3;"
                          " end_gl_tree;\nend_instrument;\n"))
        << c.FirstMessage();
    EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
    EXPECT_EQ(c.Warnings,
              std::vector<std::string>{"Shadery nejsou k dispozici - animace zůstanou vypnuty"});
    auto* t = static_cast<CGLLibraryModel*>(c.Instrument("t"));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->UseAnimationShader);
    t->InstrumentRegistered();
    EXPECT_EQ(t->ModelShader, nullptr);
    EXPECT_FALSE(t->TimerOn);
  }
  glviewext::glviewext_GLSL = glsl;
  host.Stop();
}

} // namespace
