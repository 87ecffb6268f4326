// The history chart in a running application (tests/data/solid_chart.qk,
// compiled by the real compiler and run by the test host with vi_solid):
// the index events numbered from 1, each item's limit events from its
// own value and OnIndexOutputChanged on a change only, the histories of
// the items, the bars of each shape drawn on llvmpipe against their
// goldens, the bars' shadow made again for a new history, the preview of
// an edited chart, and the palette page with its twelve variants.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <string>
#include <vector>

#include "glview/renderinfo.h"
#include "glview/shadowvolume.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_serv/instrument_manager.h"
#include "qkgl/gltest.h"
#include "section_compiler.h"
#include "solid_app.h"
#include "vi_solidcha/chart.h"

namespace {

using vi_solidcha::CGLChart;

class SolidChart : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override { Start("solid_chart.qk"); }
  CGLChart* Chart(const std::string& name) { return static_cast<CGLChart*>(Find(name)); }
};

// The log: the index events numbered from 1, each item's limit events
// decided on its own kept value, OnIndexOutputChanged only for a value
// other than the item's last output, the range event of 150. By the end
// the last values (60, 20, 40) fill every column of the history.
TEST_F(SolidChart, ItemsFireTheirIndexEventsFromTheirOwnValues) {
  vi_frame_test::ExpectGoldenLines("solid_chart.txt", host_.DebugLines);
  CGLChart* ev = Chart("ev");
  ASSERT_NE(ev, nullptr);
  ASSERT_EQ(ev->Items.size(), 3u);
  const float py = 0.999f * 80;
  const double last[3] = {60, 20, 40};
  const qk::DWORD zones[3] = {vi_solidcha::znMiddle, vi_solidcha::znLow, vi_solidcha::znMiddle};
  for (std::size_t k = 0; k < 3; ++k) {
    ASSERT_EQ(ev->Items[k].History.size(), 4u);
    for (const vi_solidcha::TChartSample& s : ev->Items[k].History) {
      EXPECT_FLOAT_EQ(s.Height, float(-py + 2 * py * last[k] / 100)) << k;
      EXPECT_EQ(s.Zone, zones[k]) << k;
    }
    EXPECT_DOUBLE_EQ(ev->Items[k].Kept, last[k]);
  }
}

TEST_F(SolidChart, BarsOfEachShapeDraw) {
  std::vector<qk_3d::C3DInstrument*> shown;
  const std::vector<std::string> names = {"ev", "cyl", "cone", "blk"};
  for (const std::string& n : names) {
    shown.push_back(Find(n));
    ASSERT_NE(shown.back(), nullptr) << n;
  }
  ASSERT_TRUE(Settle(shown));
  // Sloping blocks with a grid, sloping cylinders, sloping cones, upright
  // blocks: three rows of four bars each.
  for (std::size_t k = 0; k < names.size(); ++k)
    qkgl_test::ExpectGolden3D("chart_" + names[k], Picture(shown[k]));
}

// The bars' shadow: 3 x 4 cylinders, then 3 x 6 after the history grew.
TEST_F(SolidChart, TheShadowFollowsTheNumberOfBars) {
  CGLChart* cyl = Chart("cyl");
  ASSERT_NE(cyl, nullptr);
  ASSERT_TRUE(Settle({cyl}));
  qkgl_test::OffscreenContext context(64, 64);
  ASSERT_TRUE(context.Current());
  glview::CRenderInfo info;
  glview::CShadowVolume light;
  light.LightPos = glview::T4GLfloat{{20, 80, 100, 1}};
  glview::CShadowVolume* out = nullptr;
  cyl->GLBuildSilhouetteData(&info, &light, &out, cyl->PGroupNode);
  ASSERT_NE(out, nullptr);
  const std::int32_t perBar = out->NumVertices / 12;
  EXPECT_GT(perBar, 0);
  EXPECT_EQ(out->NumVertices, 12 * perBar);
  EXPECT_GT(out->NumEdges, 0);
  cyl->History = 6;
  cyl->SetRectAndBindEvents(cyl->Rect);
  out = nullptr;
  cyl->GLBuildSilhouetteData(&info, &light, &out, cyl->PGroupNode);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->NumVertices, 18 * perBar);
}

TEST_F(SolidChart, PaletteThumbnailsAreTheVariantsPictures) {
  std::vector<qk_3d::C3DInstrument*> shown;
  std::vector<std::string> ids;
  for (int id = 113; id <= 124; ++id) {
    ids.push_back(std::to_string(id));
    shown.push_back(Find("thumb" + ids.back()));
    ASSERT_NE(shown.back(), nullptr) << id;
  }
  ASSERT_TRUE(Settle(shown));
  for (std::size_t k = 0; k < ids.size(); ++k) {
    const QImage picture = Picture(shown[k]);
    qkgl_test::ExpectGolden3D("thumbnail_" + ids[k], picture);
    const QImage shipped =
        vtest::LoadPng(std::string(QK_TEST_DATA_DIR) + "/../../pictures/picture" + ids[k] + ".png");
    EXPECT_EQ(shipped.size(), picture.size()) << ids[k];
  }
}

// The page made through the manager: twelve thumbnails of 120 x 80; a
// drop gives the variant's look and grid.
TEST(SolidChartPalette, TheChartsPageHasTwelveVariants) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  const char* cls = "gl_chart";
  const qk::DWORD handle = manager->GetClassHandle(qk::DWORD(std::strlen(cls) - 1), cls);
  qk_pal::CAbstractPaletteNode* node =
      manager->MakeInstrumentPalette(handle, vcore::TRect{0, 0, 300, 200});
  auto* page = static_cast<qk_pal::CThumbnailContainer*>(node);
  ASSERT_NE(page, nullptr);
  qk_pal::CThumbnailView* view = page->View();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->GetElemCount(), 12u);
  for (qk::INT i = 0; i < 12; ++i) {
    view->InitElem(i);
    qk::INT w = 0, h = 0;
    bool stretch = true;
    view->GetElemSize(i, w, h, stretch);
    EXPECT_EQ(w, 120) << i;
    EXPECT_EQ(h, 80) << i;
    view->DoneElem(i);
  }
  struct TVariant {
    qk::INT Index;
    qk::DWORD Look, Grid;
  };
  const TVariant variants[] = {{0, vi_solidcha::lkBlock, 0},
                               {3, vi_solidcha::lkBlockSloping, 5},
                               {6, vi_solidcha::lkCylinder, 5},
                               {9, vi_solidcha::lkConeSloping, 0},
                               {11, vi_solidcha::lkConeSloping, 5}};
  for (const TVariant& k : variants) {
    qk::DWORD flags = 0;
    qk_vinst::CInstrument* dropped = manager->MakeInstrument(handle, nullptr, flags);
    ASSERT_NE(dropped, nullptr);
    view->DropCompleted(k.Index, dropped);
    auto* c = static_cast<CGLChart*>(dropped);
    EXPECT_EQ(c->Look, k.Look) << k.Index;
    EXPECT_EQ(c->VGrid, k.Grid) << k.Index;
    EXPECT_EQ(c->HGrid, k.Grid) << k.Index;
    qk_vinst::DestroyInstrument(dropped);
  }
  manager->DoneInstrumentPalette(handle, node);
  host.Stop();
}

// Compiled for editing, a chart without items holds the 4 x 6 preview
// (the limit zones beyond ±0.6); one with items shows its rows at 0.
TEST(SolidChartPreview, AnEditedChartShowsThePreview) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile("instrument\n  gl_chart e; end_gl_chart;\n"
                          "  gl_chart i; history = 3; item; expression = 5; end_item;"
                          " end_gl_chart;\nend_instrument;\n",
                          true))
        << c.FirstMessage();
    auto* e = static_cast<CGLChart*>(c.Instrument("e"));
    auto* i = static_cast<CGLChart*>(c.Instrument("i"));
    ASSERT_TRUE(e && i);
    EXPECT_TRUE(e->Preview);
    ASSERT_EQ(e->RenderItems.size(), 4u);
    EXPECT_EQ(e->Rows(), 4u);
    EXPECT_EQ(e->Columns(), 6u);
    const float py = 0.999f * 80;
    EXPECT_FLOAT_EQ(e->RenderItems[0].History[0].Height, -0.8f * py);
    EXPECT_EQ(e->RenderItems[0].History[0].Zone, vi_solidcha::znLow);
    EXPECT_EQ(e->RenderItems[3].History[3].Zone, vi_solidcha::znHigh);
    EXPECT_EQ(e->RenderItems[2].History[5].Zone, vi_solidcha::znMiddle);
    ASSERT_EQ(i->RenderItems.size(), 1u);
    EXPECT_FLOAT_EQ(i->RenderItems[0].History[2].Height, 0);
    EXPECT_EQ(i->RenderItems[0].History[2].Zone, vi_solidcha::znMiddle);
  }
  host.Stop();
}

} // namespace
