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
  // Sloping blocks with a grid, sloping cylinders, sloping cones, upright
  // blocks: three rows of four bars each.
  ExpectPictures("chart_", {"ev", "cyl", "cone", "blk"});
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
  ExpectThumbnails(113, 124);
}

// The page made through the manager: twelve thumbnails of 120 x 80; a
// drop gives the variant's look and grid.
TEST(SolidChartPalette, TheChartsPageHasTwelveVariants) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  {
    vi_solid_test::CPalettePage page("gl_chart", 12, 120, 80);
    ASSERT_TRUE(page.Made());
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
      qk_vinst::CInstrument* dropped = page.Drop(k.Index);
      ASSERT_NE(dropped, nullptr);
      auto* c = static_cast<CGLChart*>(dropped);
      EXPECT_EQ(c->Look, k.Look) << k.Index;
      EXPECT_EQ(c->VGrid, k.Grid) << k.Index;
      EXPECT_EQ(c->HGrid, k.Grid) << k.Index;
      qk_vinst::DestroyInstrument(dropped);
    }
  }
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

namespace {

// An event procedure that stops the application while the render thread
// draws the chart runs to its end (the chart calls it without its lock)
// and the application stops within the time limit.
TEST(SolidChartStop, AnEventThatStopsTheApplicationRunsToItsEnd) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  const vi_solid_test::fs::path dir = vi_basic_test::NewTempFolder("vi_solid_stop");
  ASSERT_TRUE(host.Run(vi_frame_test::PlaceFixture("solid_chart_stop.qk", dir))) << host.Error;
  const bool stopped = vi_basic_test::PumpUntil(
      [] { return qk_main::PProjectManager != nullptr && !qk_main::PProjectManager->IsRunning(); },
      20000);
  EXPECT_TRUE(stopped);
  ASSERT_GE(host.DebugLines.size(), 2u);
  EXPECT_EQ(host.DebugLines[0], "stopping 1");
  EXPECT_EQ(host.DebugLines[1], "after the stop 1");
  host.Stop();
  std::error_code ec;
  vi_solid_test::fs::remove_all(dir, ec);
}

} // namespace
