// The model instruments in an application compiled by the real compiler
// and run by the basic instruments' test host: the flange's events for the
// values TRUE, TRUE, FALSE, its pictures in the "off" and "on" materials,
// and the scene's bits and lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glview/group.h"
#include "solid_app.h"
#include "vi_bend/bend.h"
#include "vi_elbow/elbow.h"
#include "vi_flang/flange.h"
#include "vi_pipe/pipe.h"

namespace {

using vi_bend::CGLBend;
using vi_flang::CGLFlange;

class ModelsApp : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(vi_frame_test::StartWithLibraries(host_, {"vi_models.so"}, error)) << error;
    dir_ = vi_basic_test::NewTempFolder("vi_models");
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(
        host_, vi_frame_test::PlaceFixture("models_run.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
  CGLFlange* Flange(const std::string& name) { return static_cast<CGLFlange*>(Find(name)); }
};

// OnOutput every time, OnOutputChanged on a change (the first against
// FALSE): TRUE, TRUE, FALSE give three and two.
TEST_F(ModelsApp, FlangeEventsFollowTheValues) {
  const std::vector<std::string> expected = {
      "fev true",       "fev OnOutput true",  "fev OnOutputChanged true",
      "fev true again", "fev OnOutput true",  "fev false",
      "fev OnOutput false", "fev OnOutputChanged false", "end"};
  std::vector<std::string> lines;
  for (const std::string& l : host_.DebugLines)
    if (l.rfind("fev", 0) == 0 || l == "end") lines.push_back(l);
  EXPECT_EQ(lines, expected);
  CGLFlange* fev = Flange("fev");
  ASSERT_NE(fev, nullptr);
  qk_def::TValue v{};
  fev->InstrumentGetValue(&v);
  EXPECT_EQ(v.Type, qk_def::vtBoolean);
  EXPECT_EQ(v.Boolean, 0);
}

TEST_F(ModelsApp, FlangePicturesAreTheOffAndOnMaterials) {
  ExpectPictures("flange_", {"foff", "fon", "fblue"});
  for (const char* name : {"foff", "fon"}) {
    CGLFlange* f = Flange(name);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->PGroupNode, nullptr);
    EXPECT_EQ(f->PGroupNode->RenderPasses & (0x7u << 21), 0x7u << 21) << name;
    EXPECT_NE(f->FlangeList, 0u) << name;
    EXPECT_NE(f->ScrewsList, 0u) << name;
  }
  // The lists are shared by every flange of the context.
  EXPECT_EQ(Flange("foff")->FlangeList, Flange("fon")->FlangeList);
  EXPECT_EQ(Flange("foff")->ScrewsList, Flange("fon")->ScrewsList);
  CGLFlange* fblue = Flange("fblue");
  glview::CMaterial* screws = fblue->FindMaterial(6, const_cast<char*>("screws"));
  ASSERT_NE(screws, nullptr);
  EXPECT_EQ(screws, &fblue->ScrewsMaterial);
  EXPECT_EQ(fblue->FindMaterial(4, const_cast<char*>("disc")), nullptr);
}

// The flange's page: one thumbnail of 100 x 100, the flange drawn at that
// size (tools/render_thumbnails.sh ships it as picture 252); a dropped
// flange keeps its defaults.
TEST_F(ModelsApp, FlangePaletteThumbnail) {
  ExpectThumbnails(252, 252);
  vi_solid_test::CPalettePage page("gl_flange", 1, 100, 100);
  ASSERT_TRUE(page.Made());
  qk_vinst::CInstrument* dropped = page.Drop(0);
  ASSERT_NE(dropped, nullptr);
  auto* flange = static_cast<CGLFlange*>(dropped);
  EXPECT_EQ(flange->State.Section.ValueExpr, nullptr);
  EXPECT_EQ(flange->State.Section.BlinkRate, 2u);
  qk_vinst::DestroyInstrument(dropped);
}

// The bend's page: nine thumbnails, look k / 3 in profile k mod 3; each
// variant drawn at the thumbnail's size is its picture.
TEST_F(ModelsApp, BendPaletteThumbnails) {
  ExpectThumbnails(240, 248);
  vi_solid_test::CPalettePage page("gl_bend", 9, 100, 100);
  ASSERT_TRUE(page.Made());
  qk_vinst::CInstrument* dropped = page.Drop(5);
  ASSERT_NE(dropped, nullptr);
  auto* bend = static_cast<CGLBend*>(dropped);
  EXPECT_EQ(bend->Look, vi_bend::lkTee);
  EXPECT_EQ(bend->Thickness, vi_bend::thThick);
  qk_vinst::DestroyInstrument(dropped);
}

// Every frame of a bend is drawn as its first: the flat screw heads leave
// no trace in the next frame's smooth tube (the shading of the first frame
// once differed from all later ones, so a picture depended on how many
// frames had been drawn before it was taken).
TEST_F(ModelsApp, LaterFramesDrawTheBendsAsTheFirst) {
  std::vector<qk_3d::C3DInstrument*> shown;
  for (const char* name : {"thumb240", "thumb241", "thumb244", "thumb248", "bsq"}) {
    shown.push_back(Find(name));
    ASSERT_NE(shown.back(), nullptr) << name;
  }
  ASSERT_TRUE(Settle(shown));
  std::vector<QImage> first;
  for (qk_3d::C3DInstrument* i : shown) first.push_back(Picture(i));
  for (int round = 0; round < 2; ++round) {
    for (qk_3d::C3DInstrument* i : shown) i->InvalidateView();
    ASSERT_TRUE(Settle(shown));
    for (std::size_t k = 0; k < shown.size(); ++k) {
      std::int64_t differ = 0;
      EXPECT_TRUE(vtest::SameImage(Picture(shown[k]), first[k], qkgl_test::k3DChannelTolerance,
                                   0.0, &differ))
          << k << " round " << round << ": " << differ << " pixels";
    }
  }
}

// The pipes' pages: two thumbnails each, the static and the animated look
// of the thick pipe.
TEST_F(ModelsApp, PipePaletteThumbnails) {
  ExpectThumbnails(262, 262);
  ExpectThumbnails(265, 267);
  for (const char* cls : {"gl_pipe", "gl_vertical_pipe"}) {
    vi_solid_test::CPalettePage page(cls, 2, 100, 100);
    ASSERT_TRUE(page.Made()) << cls;
    for (qk::INT index : {0, 1}) {
      qk_vinst::CInstrument* dropped = page.Drop(index);
      ASSERT_NE(dropped, nullptr) << cls;
      auto* pipe = static_cast<vi_pipe::CGLPipe*>(dropped);
      EXPECT_EQ(pipe->Flow.Look, index == 0 ? vi_pipe::lkStatic : vi_pipe::lkAnimated) << cls;
      EXPECT_EQ(pipe->Thickness, vi_pipe::thThick) << cls;
      EXPECT_EQ(pipe->Vertical, std::string(cls) == "gl_vertical_pipe") << cls;
      qk_vinst::DestroyInstrument(dropped);
    }
  }
}

// The elbow's page: six thumbnails, thin, medium and thick, each static
// then animated; thumbnail 3 drops a medium animated elbow.
TEST_F(ModelsApp, ElbowPaletteThumbnails) {
  ExpectThumbnails(270, 275);
  vi_solid_test::CPalettePage page("gl_elbow", 6, 100, 100);
  ASSERT_TRUE(page.Made());
  qk_vinst::CInstrument* dropped = page.Drop(3);
  ASSERT_NE(dropped, nullptr);
  auto* elbow = static_cast<vi_elbow::CGLElbow*>(dropped);
  EXPECT_EQ(elbow->Thickness, vi_pipe::thMedium);
  EXPECT_EQ(elbow->Flow.Look, vi_pipe::lkAnimated);
  qk_vinst::DestroyInstrument(dropped);
}

// The lit bend in "on"; the cross in a wide space, its tube, arms and
// flanges following x and its flanges standing at y from the centre.
TEST_F(ModelsApp, BendPicturesFollowValueAndSpace) {
  ExpectPictures("bend_", {"bon", "bsq"});
  CGLBend* bon = static_cast<CGLBend*>(Find("bon"));
  ASSERT_NE(bon, nullptr);
  EXPECT_NE(bon->PipeList, 0u);
  EXPECT_NE(bon->ScrewsList, 0u);
  qk_def::TValue v{};
  bon->InstrumentGetValue(&v);
  EXPECT_EQ(v.Boolean, 1);
}

// The list keys: a medium elbow 3 (4 textured) and 23, a thick cross 17 and
// 37, a texture on the screws only the even screws key.
TEST(BendKeys, FollowLookThicknessAndTexture) {
  EXPECT_EQ(vi_bend::PipeKey(vi_bend::lkElbow, vi_bend::thMedium, false), 3u);
  EXPECT_EQ(vi_bend::PipeKey(vi_bend::lkElbow, vi_bend::thMedium, true), 4u);
  EXPECT_EQ(vi_bend::ScrewsKey(vi_bend::lkElbow, vi_bend::thMedium, false), 23u);
  EXPECT_EQ(vi_bend::ScrewsKey(vi_bend::lkElbow, vi_bend::thMedium, true), 24u);
  EXPECT_EQ(vi_bend::PipeKey(vi_bend::lkCross, vi_bend::thThick, false), 17u);
  EXPECT_EQ(vi_bend::ScrewsKey(vi_bend::lkCross, vi_bend::thThick, false), 37u);
  EXPECT_EQ(vi_bend::PipeKey(vi_bend::lkElbow, vi_bend::thThin, false), 1u);
  EXPECT_EQ(vi_bend::PipeKey(vi_bend::lkCross, vi_bend::thThick, true), 18u);
}

} // namespace
