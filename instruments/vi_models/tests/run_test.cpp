// The model instruments in an application compiled by the real compiler
// and run by the basic instruments' test host: the flange's events for the
// values TRUE, TRUE, FALSE, its pictures in the "off" and "on" materials,
// and the scene's bits and lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glview/group.h"
#include "solid_app.h"
#include "vi_flang/flange.h"

namespace {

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

} // namespace
