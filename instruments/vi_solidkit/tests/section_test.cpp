// The surfaces' sections through the real compiler with the manager
// holding vi_solidkit: the faults end reading with the system's texts, and
// good sections read every entry of the frame and of the fluid poster (the
// time step in whole milliseconds, the clamps, the default layout, the
// colour names).
#include <gtest/gtest.h>

#include <string>

#include "frame_fixtures.h"
#include "section_compiler.h"
#include "test_host.h"
#include "vi_flpos/fluid_poster.h"
#include "vi_flag/flag.h"
#include "vi_metab/metaball.h"
#include "vi_water/water.h"

namespace {

struct TSurfaceSectionCase {
  const char* Body;
  const char* Message;
};

constexpr char kSurfaceData[] = "var b : boolean {init_value = false}; end_var;\n";

std::string PosterSection(const std::string& body, const char* name = "p") {
  return std::string(kSurfaceData) + "instrument\n  gl_fluid_poster " + name + "; " + body +
         " end_gl_fluid_poster;\nend_instrument;\n";
}

class SurfaceSections : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_solidkit.so"}, error)) << error;
  }
  void TearDown() override { host_.Stop(); }
  vi_flpos::CGLFluidPoster* Poster(vi_basic_test::CSectionCompiler& c, const std::string& body) {
    EXPECT_TRUE(c.Compile(PosterSection(body))) << c.FirstMessage();
    EXPECT_TRUE(c.Errors.empty()) << c.FirstMessage();
    return static_cast<vi_flpos::CGLFluidPoster*>(c.Instrument("p"));
  }
  vi_basic_test::CTestHost host_;
};

TEST_F(SurfaceSections, FaultyEntriesEndReadingWithTheirMessages) {
  const TSurfaceSectionCase cases[] = {
      {"look = look_6;", "Neznámé klíčové slovo look_6"},
      {"look = 3;", "Očekáván identifikátor"},
      {"blink = b; blink = b;", "Výraz redefinován"},
      {"blink = 1;", "kolize typů, očekáván boolean"},
      {"shimmer = 1;", "Neznámý identifikátor"},
      {"7;", "Očekáván identifikátor"},
      {"colors; 7; end_colors;", "Očekáván identifikátor"},
      {"image = 'nowhere/at/all.png';", "*"},
      {"colors; shade background = 1, 2, 3; end_colors; time_step = 0.1;", ""},
      {"disable_border_clipping; x_tex_repeat = -2;", ""},
  };
  for (const TSurfaceSectionCase& k : cases) {
    vi_basic_test::CSectionCompiler c;
    c.Compile(PosterSection(k.Body));
    const std::string first = c.Errors.empty() ? std::string() : c.Errors[0];
    if (std::string(k.Message) == "*")
      EXPECT_FALSE(first.empty()) << k.Body;
    else
      EXPECT_EQ(first, k.Message) << k.Body;
  }
}

TEST_F(SurfaceSections, TheTimeStepIsItsMagnitudeInWholeMilliseconds) {
  struct TStepCase {
    const char* Text;
    qk::DWORD Ms;
  };
  for (const TStepCase& k : {TStepCase{"-0.02", 20}, TStepCase{"0.0004", 0}, TStepCase{"0.0125", 13},
                             TStepCase{"2", 2000}}) {
    vi_basic_test::CSectionCompiler c;
    vi_flpos::CGLFluidPoster* p = Poster(c, std::string("time_step = ") + k.Text + ";");
    ASSERT_NE(p, nullptr) << k.Text;
    EXPECT_EQ(p->timeStep, k.Ms) << k.Text;
  }
}

TEST_F(SurfaceSections, ThePostersEntriesAreClampedAndTheLayoutDefaults) {
  struct TPosterCase {
    const char* Body;
    double Transparency, XRepeat, YRepeat;
  };
  for (const TPosterCase& k :
       {TPosterCase{"image_transparency = 1.7;", 1.0, 1.0, 1.0},
        TPosterCase{"image_transparency = -0.2; x_tex_repeat = 0;", 0.0, 1.0, 1.0},
        TPosterCase{"x_tex_repeat = -2; y_tex_repeat = 3;", 0.85, -2.0, 3.0}}) {
    vi_basic_test::CSectionCompiler c;
    vi_flpos::CGLFluidPoster* p = Poster(c, k.Body);
    ASSERT_NE(p, nullptr) << k.Body;
    EXPECT_DOUBLE_EQ(p->imageTransparency, k.Transparency) << k.Body;
    EXPECT_DOUBLE_EQ(p->xTexRepeat, k.XRepeat) << k.Body;
    EXPECT_DOUBLE_EQ(p->yTexRepeat, k.YRepeat) << k.Body;
  }
  vi_basic_test::CSectionCompiler c;
  vi_flpos::CGLFluidPoster* p = Poster(c, "look = look_4; blink = b; blink_rate = quick;");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->Look, 3u);
  EXPECT_NE(p->blinkExpression, nullptr);
  EXPECT_EQ(p->blinkRate, 3u);
  EXPECT_EQ(p->timeStep, vi_flpos::kDefaultTimeStepMs);
  EXPECT_EQ(p->Rect.x, 10);
  EXPECT_EQ(p->Rect.y, 10);
  EXPECT_EQ(p->Rect.w, 160);
  EXPECT_EQ(p->Rect.h, 160);
  EXPECT_EQ(p->Space.z, 5.0f);
  // Colours: "background" only; another name answers none and still
  // changes nothing.
  p->InstrumentSetColor(9, "background", false, 0x102030);
  EXPECT_EQ(p->InstrumentGetColor(9, "background", false), 0x102030u);
  p->InstrumentSetColor(6, "surface", false, 0x405060);
  EXPECT_EQ(p->InstrumentGetColor(6, "surface", false), 0xFFFFFFFFu);
  EXPECT_EQ(p->InstrumentGetColor(9, "background", true), 0xFFFFFFu);
  char surface[] = "surface";
  EXPECT_EQ(p->FindMaterial(6, surface), &p->surfaceMaterial);
}

// Blinking shows the blink background and returns to the normal one; a
// blink expression asks for timing; the size limits are 10 .. 0x7FFFFFFF.
TEST_F(SurfaceSections, BlinkingSwapsTheBackgroundAndTheSizeLimits) {
  vi_basic_test::CSectionCompiler c;
  vi_flpos::CGLFluidPoster* p =
      Poster(c, "blink = b; colors; background = 0, 0, 255; end_colors;");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->NeedsTiming());
  EXPECT_FLOAT_EQ(p->BackgroundColor.b, 1.0f);
  EXPECT_FLOAT_EQ(p->BackgroundColor.r, 0.0f);
  p->Blink(true);
  EXPECT_FLOAT_EQ(p->BackgroundColor.r, 1.0f);
  EXPECT_FLOAT_EQ(p->BackgroundColor.g, 1.0f);
  p->Blink(false);
  EXPECT_FLOAT_EQ(p->BackgroundColor.r, 0.0f);
  EXPECT_FLOAT_EQ(p->BackgroundColor.b, 1.0f);
  qk_vinst::TPoint smallest{}, largest{};
  EXPECT_TRUE(p->GetMinMaxSize(smallest, largest));
  EXPECT_EQ(smallest.x, 10);
  EXPECT_EQ(smallest.y, 10);
  EXPECT_EQ(largest.x, 0x7FFFFFFF);
  EXPECT_EQ(largest.y, 0x7FFFFFFF);
  vi_basic_test::CSectionCompiler plain;
  vi_flpos::CGLFluidPoster* q = Poster(plain, "");
  ASSERT_NE(q, nullptr);
  EXPECT_FALSE(q->NeedsTiming());
}

// The metaballs' grid is clamped to 4 .. 50 cells; their looks and modes.
TEST_F(SurfaceSections, MetaballEntries) {
  struct TMetaCase {
    const char* Body;
    qk::DWORD Grid, Look, Mode, Balls;
  };
  for (const TMetaCase& k :
       {TMetaCase{"grid_size = 2;", 4, 0, 0, 3}, TMetaCase{"grid_size = 80;", 50, 0, 0, 3},
        TMetaCase{"grid_size = 17; num_balls = 0; look = single_material; mode = programmable;",
                  17, 1, 1, 0}}) {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(std::string(kSurfaceData) + "instrument\n  gl_metaball m; " + k.Body +
                          " end_gl_metaball;\nend_instrument;\n"))
        << c.FirstMessage();
    auto* m = static_cast<vi_metab::CGLMetaBall*>(c.Instrument("m"));
    ASSERT_NE(m, nullptr) << k.Body;
    EXPECT_EQ(m->gridSize, k.Grid) << k.Body;
    EXPECT_EQ(m->Look, k.Look) << k.Body;
    EXPECT_EQ(m->Mode, k.Mode) << k.Body;
    EXPECT_EQ(m->numBalls, k.Balls) << k.Body;
    EXPECT_EQ(m->timeStep, vi_metab::kDefaultTimeStepMs) << k.Body;
  }
  // A count beyond what a body holds is read, and the body holds its most.
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(std::string(kSurfaceData) +
                          "instrument\n  gl_metaball m; num_balls = 4294967295; grid_size = 4;"
                          " end_gl_metaball;\nend_instrument;\n"))
        << c.FirstMessage();
    auto* m = static_cast<vi_metab::CGLMetaBall*>(c.Instrument("m"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numBalls, 4294967295u);
    EXPECT_EQ(m->Balls.size(), vi_metab::kMaxBalls);
  }
  vi_basic_test::CSectionCompiler c;
  c.Compile(std::string(kSurfaceData) +
            "instrument\n  gl_metaball m; mode = static; end_gl_metaball;\nend_instrument;\n");
  ASSERT_FALSE(c.Errors.empty());
  EXPECT_EQ(c.Errors[0], "Neznámé klíčové slovo static");
}

// The water's grid sizes (below 6 is 4, the wave grid's bound beyond), the
// viscosity clamped to 0 .. 1, its modes and ripple step; in the editor the
// grid is settled by gx x (gx / 8) + 1 steps before it is first shown
// (each step moves the wave's phase on, which wraps after gx + 1), the
// settling of a huge grid bounded. The first random drop comes at the
// second step.
TEST_F(SurfaceSections, WaterEntriesAndTheEditorsSettlingSteps) {
  struct TWaterCase {
    const char* Body;
    std::int32_t Columns, Rows;
    float Viscosity;
    std::uint32_t Mode;
    qk::DWORD RippleStep;
    std::int32_t Phase;
  };
  const TWaterCase cases[] = {
      {"", 50, 50, 0.04f, glwave::kWavesAndRipples, 40, 301 % 51},
      {"grid_size_x = 5; viscosity = 1.5;", 4, 50, 1.0f, 0, 40, 1},
      {"grid_size_x = 6; grid_size_y = 3; viscosity = -1;", 6, 4, 0.0f, 0, 40, 1},
      {"grid_size_x = 20; mode = waves; ripple_step = 0;", 20, 50, 0.04f, glwave::kWavesOnly, 0,
       41 % 21},
      {"grid_size_x = 120; grid_size_y = 100; mode = ripples;", 120, 100, 0.04f,
       glwave::kRipplesOnly, 40, 0},
      // 1024 x 50 cells get 12500000 / (1025 x 51) node steps.
      {"grid_size_x = 4294967295; mode = quiet;", 1024, 50, 0.04f, glwave::kQuiet, 40, 0},
      {"grid_size_x = 4294967295;", 1024, 50, 0.04f, 0, 40, 239},
  };
  for (const TWaterCase& k : cases) {
    SCOPED_TRACE(k.Body);
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(std::string(kSurfaceData) + "instrument\n  gl_water w; " + k.Body +
                          " end_gl_water;\nend_instrument;\n"))
        << c.FirstMessage();
    auto* w = static_cast<vi_water::CGLWater*>(c.Instrument("w"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Wave.columns, k.Columns);
    EXPECT_EQ(w->Wave.rows, k.Rows);
    EXPECT_FLOAT_EQ(w->Wave.damping, k.Viscosity);
    EXPECT_EQ(w->Wave.mode, k.Mode);
    EXPECT_EQ(w->Wave.rippleInterval, k.RippleStep);
    EXPECT_EQ(w->Wave.rippleCounter, k.RippleStep);
    EXPECT_EQ(w->Wave.phase, k.Phase);
    EXPECT_TRUE(w->Wave.HasGrid());
    EXPECT_FALSE(w->TimerRegistered);
    EXPECT_EQ(w->Wave.nameCount, qk::DWORD(k.Columns * k.Rows));
  }
  vi_basic_test::CSectionCompiler c;
  c.Compile(std::string(kSurfaceData) +
            "instrument\n  gl_water w; mode = storm; end_gl_water;\nend_instrument;\n");
  ASSERT_FALSE(c.Errors.empty());
  EXPECT_EQ(c.Errors[0], "Neznámé klíčové slovo storm");
}

// The water's layout defaults, its materials, and the pick names: a block
// of its grid's cells taken once (a second water's block follows the
// first's directly), a larger one for a grid that needs more, and nothing
// outside the block is its name.
TEST_F(SurfaceSections, WaterDefaultsMaterialsAndPickNames) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(std::string(kSurfaceData) +
                        "instrument\n  gl_water a; end_gl_water;\n  gl_water b; look = "
                        "single_material; end_gl_water;\n"
                        "  gl_water big; grid_size_x = 60; grid_size_y = 60; end_gl_water;\n"
                        "end_instrument;\n"))
      << c.FirstMessage();
  auto* a = static_cast<vi_water::CGLWater*>(c.Instrument("a"));
  auto* b = static_cast<vi_water::CGLWater*>(c.Instrument("b"));
  auto* big = static_cast<vi_water::CGLWater*>(c.Instrument("big"));
  ASSERT_TRUE(a != nullptr && b != nullptr && big != nullptr);
  EXPECT_EQ(a->Rect.w, 200);
  EXPECT_EQ(a->Rect.h, 20);
  EXPECT_EQ(a->Space.y, 10.0f);
  EXPECT_EQ(a->timeStep, vi_water::kDefaultTimeStepMs);
  EXPECT_EQ(a->HeldPickNames, 2500u);
  EXPECT_EQ(a->Wave.firstName, a->FirstPickName);
  EXPECT_EQ(b->FirstPickName, a->FirstPickName + 2500);
  EXPECT_EQ(big->HeldPickNames, 3600u);
  EXPECT_EQ(big->Wave.nameCount, 3600u);
  EXPECT_TRUE(a->GLIsValidName(a->FirstPickName + 2499));
  EXPECT_FALSE(a->GLIsValidName(a->FirstPickName + 2500));
  EXPECT_FALSE(a->GLIsValidName(a->FirstPickName - 1));
  // The reflection's sphere map is loaded for the look "reflections" only.
  EXPECT_TRUE(a->sphereMapMaterial.IsImage());
  EXPECT_FALSE(b->sphereMapMaterial.IsImage());
  char surface[] = "surface", sphere[] = "sphere_map", other[] = "water";
  EXPECT_EQ(a->FindMaterial(6, surface), &a->surfaceMaterial);
  EXPECT_EQ(a->FindMaterial(9, sphere), &a->sphereMapMaterial);
  EXPECT_EQ(a->FindMaterial(4, other), nullptr);
  EXPECT_FLOAT_EQ(a->surfaceMaterial.Shininess, 65.0f);
}

// The flag's grid sizes, its built-in picture with the mask (not loaded
// over a picture its material section gave), and its settling steps.
TEST_F(SurfaceSections, FlagEntriesAndItsPicture) {
  struct TFlagCase {
    const char* Body;
    std::int32_t Columns, Rows, Phase;
  };
  for (const TFlagCase& k : {TFlagCase{"grid_size_y = 0;", 50, 4, 301 % 51},
                             TFlagCase{"grid_size_y = 120; grid_size_x = 8;", 8, 120, 9 % 9}}) {
    SCOPED_TRACE(k.Body);
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(std::string(kSurfaceData) + "instrument\n  gl_flag f; " + k.Body +
                          " end_gl_flag;\nend_instrument;\n"))
        << c.FirstMessage();
    auto* f = static_cast<vi_flag::CGLFlag*>(c.Instrument("f"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Wave.columns, k.Columns);
    EXPECT_EQ(f->Wave.rows, k.Rows);
    EXPECT_EQ(f->Wave.phase, k.Phase);
    EXPECT_EQ(f->Rect.w, 200);
    EXPECT_EQ(f->Rect.h, 136);
    ASSERT_TRUE(f->surfaceMaterial.IsImage());
    EXPECT_EQ(f->surfaceMaterial.Image->ImageFormat, glview::kImageFormatRGBA);
    EXPECT_NE(f->surfaceMaterial.RenderFlags & glview::rfForcedClass, 0u);
    EXPECT_FLOAT_EQ(f->surfaceMaterial.Shininess, 10.0f);
  }
  const std::string picture = std::string(QK_TEST_DATA_DIR) + "/../../pictures/picture101.png";
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(std::string(kSurfaceData) +
                        "instrument\n  gl_flag f; material item name = 'surface'; texture = '" +
                        picture + "'; end_item; end_material; end_gl_flag;\nend_instrument;\n"))
      << c.FirstMessage();
  auto* f = static_cast<vi_flag::CGLFlag*>(c.Instrument("f"));
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->surfaceMaterial.IsImage());
  EXPECT_EQ(f->surfaceMaterial.Image->ImageFormat, glview::kImageFormatRGB);
  EXPECT_EQ(f->surfaceMaterial.RenderFlags & glview::rfForcedClass, 0u);
}

// From 0 each phase restarts at 0 on the first step whose sum is past the
// limit: steps 82, 56 and 159.
TEST(FluidPosterPhases, EachPhaseRestartsAtZeroAfterItsStep) {
  float phase[3] = {0, 0, 0};
  int restartedAt[3] = {0, 0, 0};
  for (int step = 1; step <= 200; ++step) {
    vi_flpos::StepPhases(phase);
    for (int k = 0; k < 3; ++k)
      if (phase[k] == 0 && restartedAt[k] == 0) restartedAt[k] = step;
  }
  EXPECT_EQ(restartedAt[0], 82);
  EXPECT_EQ(restartedAt[1], 56);
  EXPECT_EQ(restartedAt[2], 159);
}

} // namespace
