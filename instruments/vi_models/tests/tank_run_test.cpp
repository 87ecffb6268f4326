// The tank in an application compiled by the real compiler and run by the
// basic instruments' test host: the events of a value above the range and
// of the limits (decided on the value before each update), the liquid's
// material by zone, the fill and its pictures against their goldens, the
// eight looks as the palette's thumbnails, the empty range, the range
// turned round by SetRange, and look_6's shadow raised and enlarged with
// its body.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "glview/renderinfo.h"
#include "glview/shadowvolume.h"
#include "solid_app.h"
#include "vi_tank/tank.h"

namespace {

using vi_tank::CGLTank;

class TanksApp : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_models.so"}, error)) << error;
    dir_ = vi_basic_test::NewTempFolder("vi_models_tanks");
    ASSERT_TRUE(
        vi_frame_test::RunUntilEnd(host_, vi_frame_test::PlaceFixture("tanks_run.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
  CGLTank* Tank(const std::string& name) { return static_cast<CGLTank*>(Find(name)); }
};

// 150 runs OnOutput, OnOutputChanged and OnAboveRange with 150 (no limit
// event: the tank stood at 0, below the low limit, and has no procedure
// for it). 20 and 30 run OnBelowLowLimit with the new value, as the tank
// stood at or below 25 before each; 20 after 30 runs none. Without the
// events flag nothing is called. A tank of element = expression writes
// its value clamped into the range.
TEST_F(TanksApp, EventsAreDecidedOnThePreviousValue) {
  const std::vector<std::string> expected = {"tev 150",
                                             "tev OnOutput 150",
                                             "tev OnOutputChanged 150",
                                             "tev OnAboveRange 150",
                                             "tlim 20",
                                             "tlim OnBelowLowLimit 20",
                                             "tlim 30",
                                             "tlim OnBelowLowLimit 30",
                                             "tlim 20 again",
                                             "tlim 40 without events",
                                             "out 100",
                                             "end"};
  std::vector<std::string> lines;
  for (const std::string& l : host_.DebugLines)
    if (l.rfind("tev", 0) == 0 || l.rfind("tlim", 0) == 0 || l.rfind("out", 0) == 0 || l == "end")
      lines.push_back(l);
  EXPECT_EQ(lines, expected);
  CGLTank* tev = Tank("tev");
  ASSERT_NE(tev, nullptr);
  qk_def::TValue v{};
  tev->InstrumentGetValue(&v);
  EXPECT_EQ(v.Type, qk_def::vtLongReal);
  EXPECT_EQ(v.LongReal, 100.0);
  EXPECT_EQ(tev->Fill.load(), 1.0f);
  EXPECT_EQ(Tank("tlim")->Value, 40.0);
}

// The liquid's material: at or below the low limit, at or above the high
// limit, between them; the fill is the part of the range.
TEST_F(TanksApp, TheLiquidTakesTheMaterialOfItsZone) {
  struct TZoneCase {
    const char* Name;
    double Value;
    float Fill;
    const char* Material;
  };
  const TZoneCase cases[] = {
      {"tfresh", 0, 0.0f, "low_limit"},       {"t25", 25, 0.25f, "low_limit"},
      {"t50", 50, 0.5f, "center_limit"},      {"t75", 75, 0.75f, "high_limit"},
      {"tev", 100, 1.0f, "high_limit"},       {"tlow", 0.05, 0.0005f, "low_limit"},
      {"thumb232", 60, 0.6f, "center_limit"},
  };
  for (const TZoneCase& k : cases) {
    CGLTank* t = Tank(k.Name);
    ASSERT_NE(t, nullptr) << k.Name;
    EXPECT_EQ(t->Value, k.Value) << k.Name;
    EXPECT_FLOAT_EQ(t->Fill.load(), k.Fill) << k.Name;
    EXPECT_STREQ(t->LiquidMaterial().Name, k.Material) << k.Name;
  }
  CGLTank* t50 = Tank("t50");
  EXPECT_EQ(t50->FindMaterial(4, const_cast<char*>("body")), &t50->BodyMaterial);
  EXPECT_EQ(t50->FindMaterial(9, const_cast<char*>("low_limit")), &t50->LowLimitMaterial);
  EXPECT_EQ(t50->FindMaterial(4, const_cast<char*>("Body")), nullptr);
}

// A fresh tank, 25, 50 and 75, full, a textured capsule of other repeats
// (a list of its own), and the range of no width: an empty vessel.
TEST_F(TanksApp, PicturesOfTheFill) {
  ExpectPictures("tank_", {"tfresh", "t25", "t50", "t75", "tev", "trep", "tflat"});
  CGLTank* trep = Tank("trep");
  EXPECT_EQ(trep->YTexRepeat, 2.0);
  EXPECT_EQ(trep->XTexRepeat, 1.0); // 0 is read as 1
  EXPECT_TRUE(trep->OwnBodyList);
  EXPECT_FALSE(Tank("thumb234")->OwnBodyList);
  EXPECT_TRUE(trep->BodyMaterial.IsImage());
  EXPECT_EQ(trep->BodyMaterial.Diffuse[3], 1.0f);
  EXPECT_EQ(Tank("tflat")->Fill.load(), 0.0f);
}

// The liquid's column and cone have one key for every family; the sphere,
// which draws neither, leaves them to the vessels of radius 50, so that a
// sphere in the same scene cannot put its wider liquid into theirs.
TEST_F(TanksApp, ASphereTakesNoColumnOrConeList) {
  CGLTank* sphere = Tank("thumb233");
  CGLTank* dome = Tank("thumb232");
  ASSERT_TRUE(Settle({sphere, dome}));
  EXPECT_EQ(sphere->LiquidColumnList, 0u);
  EXPECT_EQ(sphere->LiquidConeList, 0u);
  EXPECT_NE(sphere->LiquidBottomList, 0u);
  EXPECT_NE(dome->LiquidColumnList, 0u);
  EXPECT_NE(dome->LiquidConeList, 0u);
}

// Below the least fill nothing of the liquid is drawn: the tank at 0.05
// looks as the empty one.
TEST_F(TanksApp, ANearlyEmptyTankDrawsNoLiquid) {
  CGLTank* fresh = Tank("tfresh");
  CGLTank* low = Tank("tlow");
  ASSERT_TRUE(Settle({fresh, low}));
  EXPECT_EQ(Picture(fresh), Picture(low));
}

// SetRange (10, 10) changes nothing; SetRange (50, 0) keeps the range as
// given and clamps the limits one test after the other: 75 becomes 0 (not
// below 50, above 0), 25 becomes 50 (below 50).
TEST_F(TanksApp, SetRangeKeepsAReversedRange) {
  CGLTank* t = Tank("trev");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->RangeFrom, 50.0);
  EXPECT_EQ(t->RangeTo, 0.0);
  EXPECT_EQ(t->HighLimit, 0.0);
  EXPECT_EQ(t->LowLimit, 50.0);
}

// The page: eight thumbnails, look i drawn at the thumbnail's size at 60
// (tools/render_thumbnails.sh ships them as pictures 230 to 237); a drop
// from thumbnail i gives look i.
TEST_F(TanksApp, PaletteThumbnails) {
  ExpectThumbnails(230, 237);
  vi_solid_test::CPalettePage page("gl_tank", 8, 100, 100);
  ASSERT_TRUE(page.Made());
  qk_vinst::CInstrument* dropped = page.Drop(6);
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(static_cast<CGLTank*>(dropped)->Section.Look, 6u);
  qk_vinst::DestroyInstrument(dropped);
}

// look_6's shadow follows its body: every vertex of look_2's vessel
// raised by 29 after a scale of 1.295.
TEST_F(TanksApp, TheRaisedLooksShadowFollowsItsBody) {
  CGLTank* plain = Tank("thumb231");
  CGLTank* raised = Tank("thumb235");
  ASSERT_TRUE(Settle({plain, raised}));
  qkgl_test::OffscreenContext context(64, 64);
  ASSERT_TRUE(context.Current());
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glview::CRenderInfo info;
  glview::CShadowVolume light;
  light.LightPos = glview::T4GLfloat{{20, 80, 100, 1}};
  glview::CShadowVolume* a = nullptr;
  glview::CShadowVolume* b = nullptr;
  plain->GLBuildSilhouetteData(&info, &light, &a, plain->PGroupNode);
  raised->GLBuildSilhouetteData(&info, &light, &b, raised->PGroupNode);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(a->NumVertices, b->NumVertices);
  ASSERT_GT(a->NumVertices, 0);
  EXPECT_GT(b->NumEdges, 0);
  float top = -1e9f;
  for (std::int32_t k = 0; k < a->NumVertices; ++k) {
    const glview::TVertex& p = a->Vertices[k];
    const glview::TVertex& q = b->Vertices[k];
    EXPECT_NEAR(q.x, p.x * vi_tank::kRaisedScale, 1e-3f) << k;
    EXPECT_NEAR(q.y, p.y * vi_tank::kRaisedScale + vi_tank::kRaisedOffset, 1e-3f) << k;
    EXPECT_NEAR(q.z, p.z * vi_tank::kRaisedScale, 1e-3f) << k;
    top = std::max(top, p.y);
  }
  // The lid's rim stands at 54.875.
  EXPECT_NEAR(top, 54.875f, 1e-3f);
}

} // namespace
