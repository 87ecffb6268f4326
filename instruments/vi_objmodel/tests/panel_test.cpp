// Two models in the scene of a 3D panel (the 3D library's test panel) of
// an application run by the test host: they draw in the panel's scene,
// placed by their locations (the picture against its golden), a click on
// the house's roof names the house to the panel and the roof to the house,
// and a model replaced inside the panel stays in its scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "solid_app.h"
#include "vi_mod/model.h"
#include "views/vtest.h"

namespace {

namespace fs = std::filesystem;
using vi_mod::CGLModel;

class ModelPanel : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(host_.Start()) << host_.Error;
    fs::create_symlink(QK_3D_TEST_PLUGIN, host_.RunDir / fs::path(QK_3D_TEST_PLUGIN).filename());
    ASSERT_TRUE(vi_frame_test::AddLibraries(host_, {"vi_objmodel.so"}, error)) << error;
    dir_ = vi_basic_test::NewTempFolder("vi_objmodel_panel");
    for (const char* name : {"house.obj", "house.mtl", "pyramid.3ds"})
      fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "models" / name, dir_ / name);
    ASSERT_TRUE(vi_frame_test::RunUntilEnd(
        host_, vi_frame_test::PlaceFixture("objmodel_panel.qk", dir_), error))
        << error;
    main_ = host_.TopInstrument("main");
    ASSERT_NE(main_, nullptr);
  }
};

TEST_F(ModelPanel, ModelsDrawInThePanelAndTheirGroupsArePicked) {
  qk_3d::C3DInstrument* stage = Find("stage");
  auto* house = static_cast<CGLModel*>(Find("house"));
  ASSERT_NE(stage, nullptr);
  ASSERT_NE(house, nullptr);
  EXPECT_TRUE(house->HasClassOption(qk_3d::io3DSubInstrument));
  EXPECT_EQ(house->PGroupNode->Parent, stage->PGroupNode);
  ExpectPictures("panel_", {"stage"});
  const QImage picture = Picture(stage);
  std::int32_t sx = 0, sy = 0;
  ASSERT_TRUE(stage->PGLView->PosInTop(sx, sy));
  // The roof: the topmost red pixel of the left half, a little below it.
  std::int32_t rx = -1, ry = -1;
  for (std::int32_t y = 0; y < picture.height() && ry < 0; ++y)
    for (std::int32_t x = 0; x < picture.width() / 2 && ry < 0; ++x) {
      const QRgb p = picture.pixel(x, y);
      if (qRed(p) > 120 && qGreen(p) < 80 && qBlue(p) < 80) rx = x, ry = y;
    }
  ASSERT_GE(ry, 0) << "no roof drawn";
  const std::size_t mark = host_.DebugLines.size();
  vtest::MousePress(main_, sx + rx, sy + ry + 3);
  vtest::MouseRelease(main_, sx + rx, sy + ry + 3);
  ASSERT_TRUE(host_.WaitForDebugLines(mark + 2)) << ::testing::PrintToString(host_.DebugLines);
  const std::vector<std::string> lines = LinesSince(mark);
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "stage clicked house");
  EXPECT_EQ(lines[1].rfind("house clicked roof", 0), 0u) << lines[1];

  // Replaced inside the panel, the model stays in the panel's scene.
  qk_def::TValue arg{};
  const std::string file = (dir_ / "pyramid.3ds").string();
  qk_def::SetValueString(&arg, qk::DWORD(file.size()), file.c_str());
  char declared[qk_vinst::kErrorTextHigh + 1] = "";
  const qk::DWORD id = house->GetIdOfName(10, "LoadModel#s", false, sizeof declared - 1, declared);
  qk_def::TValue result{};
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  EXPECT_TRUE(house->Invoke(id, &arg, result, sizeof err - 1, err));
  qk_def::DoneValue(&arg);
  EXPECT_TRUE(house->ModelLoaded());
  EXPECT_EQ(house->PGroupNode->Parent, stage->PGroupNode);
  EXPECT_NE(house->PGroupNode->LastChild, nullptr);
  ASSERT_TRUE(Settle({stage}));
}

} // namespace
