// The textured board in a running application (tests/data/solid_poster.qk,
// compiled by the real compiler and run by the test host with vi_solid):
// the built-in picture and its repeats on both shapes, boards of equal
// key and different dimensions, lists of their own for boards whose
// repeats the key cannot hold, the opacity of mirror boards, the
// methods, the colours and their blinking, each picture drawn by the
// render thread on llvmpipe against its golden; the list key's packing;
// and the board's palette page.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "qk_serv/instrument_manager.h"
#include "solid_app.h"
#include "vi_3dcommon/board.h"
#include "vi_solidpos/poster.h"

namespace {

using vi_solidpos::CGLPoster;

class SolidPoster : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override { Start("solid_poster.qk"); }
  CGLPoster* Get(const std::string& name) { return static_cast<CGLPoster*>(Find(name)); }
};

// Without a material block the board shows the built-in picture; a
// mirror board of an opaque material is 80 % opaque, another board stays
// opaque.
TEST_F(SolidPoster, BoardsShowTheBuiltInPictureAndMirrorsLetTheReflectionThrough) {
  for (const char* name : {"pr", "pd", "ma", "ms"}) {
    CGLPoster* p = Get(name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_TRUE(p->SurfaceMaterial.IsImage()) << name;
  }
  EXPECT_FLOAT_EQ(Get("ma")->SurfaceMaterial.Diffuse[3], vi_solidpos::kMirrorAlpha);
  EXPECT_FLOAT_EQ(Get("ms")->SurfaceMaterial.Diffuse[3], vi_solidpos::kMirrorAlpha);
  EXPECT_FLOAT_EQ(Get("pr")->SurfaceMaterial.Diffuse[3], 1.0f);
  ExpectPictures("poster_", {"pr", "pd", "p80", "p100"});
}

// Boards of 160 x 160 x 10 and 200 x 120 x 10 have one key (their
// repeats and look) and the same sum of half extents: the manager keeps
// them apart by their spaces, and each draws its own board (the
// pictures of BoardsShowTheBuiltInPicture...). Repeats outside what the
// key packs give a board a list of its own, drawn all the same.
TEST_F(SolidPoster, BoardsOutsideTheKeyGetListsOfTheirOwn) {
  std::vector<qk_3d::C3DInstrument*> shown;
  for (const char* name : {"pr", "p80", "p100", "pbig", "pneg"})
    shown.push_back(Find(name));
  ASSERT_TRUE(Settle(shown));
  CGLPoster *p80 = Get("p80"), *p100 = Get("p100");
  qk::DWORD k80 = 0, k100 = 0;
  ASSERT_TRUE(p80->ListKey(k80));
  ASSERT_TRUE(p100->ListKey(k100));
  EXPECT_EQ(k80, k100);
  EXPECT_FALSE(p80->OwnList);
  EXPECT_FALSE(Get("pr")->OwnList);
  for (const char* name : {"pbig", "pneg"}) {
    CGLPoster* p = Get(name);
    qk::DWORD key = 0;
    EXPECT_FALSE(p->ListKey(key)) << name;
    EXPECT_TRUE(p->OwnList) << name;
    EXPECT_NE(p->SurfaceList, 0u) << name;
  }
  ExpectPictures("poster_", {"pbig", "pneg"});
}

// The methods set the switches under the lock; the log shows the steps
// ran to their end.
TEST_F(SolidPoster, MethodsSetTheMirrorAndShadowSwitches) {
  vi_frame_test::ExpectGoldenLines("solid_poster.txt", host_.DebugLines);
  CGLPoster* pm = Get("pm");
  ASSERT_NE(pm, nullptr);
  EXPECT_TRUE(pm->RootOption(vi_solidpos::goReflections));
  EXPECT_TRUE(pm->RootOption(vi_solidpos::goPlanarShadows));
  EXPECT_TRUE(pm->TransparentMirror);
  EXPECT_EQ(pm->ReflectionsType, vi_solidpos::kSubtractive);
  EXPECT_EQ(Get("ms")->ReflectionsType, vi_solidpos::kSubtractive);
  // An id the board does not know.
  qk_def::TValue result{};
  char text[64] = "x";
  EXPECT_FALSE(pm->Invoke(vi_solidpos::kPosterMethodCount, nullptr, result, sizeof text - 1, text));
  EXPECT_STREQ(text, "");
  // Switches off again.
  qk_def::TValue off{};
  qk_def::SetValueBoolean(&off, 0);
  EXPECT_TRUE(pm->Invoke(vi_solidpos::prReflections, &off, result, sizeof text - 1, text));
  EXPECT_TRUE(pm->Invoke(vi_solidpos::prTransparentMirror, &off, result, sizeof text - 1, text));
  EXPECT_FALSE(pm->RootOption(vi_solidpos::goReflections));
  EXPECT_TRUE(pm->RootOption(vi_solidpos::goPlanarShadows));
  EXPECT_FALSE(pm->TransparentMirror);
}

// The mirror background of the alternative pair is stored and shown at
// once, the backgrounds stay; blinking shows a pair's two colours.
TEST_F(SolidPoster, ColoursAndBlinkingShowTheirPair) {
  CGLPoster* p = Get("pm");
  ASSERT_NE(p, nullptr);
  const char kMirror[] = "mirror_background";
  const char kBackground[] = "background";
  p->InstrumentSetColor(sizeof kMirror - 2, kMirror, true, 0x0000FF);
  EXPECT_EQ(p->InstrumentGetColor(sizeof kMirror - 2, kMirror, true), 0x0000FFu);
  EXPECT_FLOAT_EQ(p->MirrorRGB[0], 1.0f);
  EXPECT_FLOAT_EQ(p->MirrorRGB[2], 0.0f);
  EXPECT_EQ(p->InstrumentGetColor(sizeof kBackground - 2, kBackground, false),
            vi_solidpos::kDefaultBackground);
  EXPECT_EQ(p->InstrumentGetColor(sizeof kBackground - 2, kBackground, true),
            vi_solidpos::kDefaultBlinkBackground);
  EXPECT_EQ(p->InstrumentGetColor(sizeof kMirror - 2, kMirror, false),
            vi_solidpos::kDefaultMirrorBackground);
  const char kOther[] = "grid";
  EXPECT_EQ(p->InstrumentGetColor(sizeof kOther - 2, kOther, false), 0xFFFFFFFFu);
  p->Blink(true);
  EXPECT_EQ(p->CurrentColours, &p->Alternative);
  EXPECT_FLOAT_EQ(p->BackgroundColor.r, 1.0f);
  p->Blink(false);
  EXPECT_EQ(p->CurrentColours, &p->Normal);
  EXPECT_FLOAT_EQ(p->BackgroundColor.r, 0.0f);
  EXPECT_NEAR(p->MirrorRGB[0], 127.0f / 255.0f, 1e-6);
}

TEST_F(SolidPoster, PaletteThumbnailsAreTheVariantsPictures) {
  ExpectThumbnails(126, 127);
}

// The key packs the kind above bit 28 and hundredths of a and b in 14
// bits each; what does not fit is refused rather than folded onto
// another board's key.
TEST(SolidPosterKey, TheListKeyPacksWhatFitsAndRefusesTheRest) {
  struct TKeyCase {
    qk::DWORD Kind;
    double A, B;
    bool Packed;
    qk::DWORD Key;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TKeyCase cases[] = {
      {0, 2, 3, true, (200u << 14) | 300u},
      {1, 0, 2, true, (1u << 28) | 200u},
      {0, 1.999, 0.015, true, (199u << 14) | 1u},
      {0, 163.83, 163.83, true, (16383u << 14) | 16383u},
      {0, 163.84, 1, false, 0},
      {0, 1, 163.84, false, 0},
      {0, -0.5, 1, false, 0},
      {0, 1, -1, false, 0},
      {0, nan, 1, false, 0},
      {0, 1, std::numeric_limits<double>::infinity(), false, 0},
      {16, 1, 1, false, 0},
  };
  for (const TKeyCase& k : cases) {
    qk::DWORD key = 0xDEAD;
    EXPECT_EQ(vi_3dcommon::MakeListKey(k.Kind, k.A, k.B, key), k.Packed)
        << k.Kind << " " << k.A << " " << k.B;
    if (k.Packed) {
      EXPECT_EQ(key, k.Key) << k.A << " " << k.B;
    }
  }
}

TEST(SolidPosterPalette, ThePostersPageHasTwoLooks) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  {
    vi_solid_test::CPalettePage page("gl_poster", 2, 100, 100);
    ASSERT_TRUE(page.Made());
    for (qk::INT look : {0, 1}) {
      qk_vinst::CInstrument* dropped = page.Drop(look);
      ASSERT_NE(dropped, nullptr);
      EXPECT_EQ(static_cast<CGLPoster*>(dropped)->Look, qk::DWORD(look));
      qk_vinst::DestroyInstrument(dropped);
    }
  }
  host.Stop();
}

} // namespace
