// The history graph in a running application (tests/data/solid_graph.qk,
// compiled by the real compiler and run by the test host with vi_solid):
// the events decided on the value shown before, the ring wrapping after
// its samples, the six looks, the line with its grid, a single column, no
// samples and equal limits drawn on llvmpipe against their goldens, the
// shadow's topology made again for a new history, the preview of an
// edited application, and the palette page with its six variants.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "glview/renderinfo.h"
#include "glview/shadowvolume.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "qk_serv/instrument_manager.h"
#include "qkgl/gltest.h"
#include "section_compiler.h"
#include "solid_app.h"
#include "vi_solidgra/graph.h"

namespace {

using vi_solidgra::CGLGraph;
using vi_solidgra::TGraphSample;

// The plot's half height: 0.994 of the default 60.
constexpr float kPy = 0.994f * 60;

float HeightOf(double v) {
  return float(-kPy + 2 * kPy * v / 100);
}

class SolidGraph : public vi_solid_test::CSolidApp {
protected:
  void SetUp() override { Start("solid_graph.qk"); }
  CGLGraph* Graph(const std::string& name) { return static_cast<CGLGraph*>(Find(name)); }
};

// The log: the limit events from the value shown before the update, the
// range event with the value before its clamp, nothing without the
// events flag; the ring of 10 samples after 12 values holds the 11th and
// 12th at its start and the next to be overwritten is the 3rd.
TEST_F(SolidGraph, ValuesFillTheRingAndFireTheirEvents) {
  vi_frame_test::ExpectGoldenLines("solid_graph.txt", host_.DebugLines);
  CGLGraph* gev = Graph("gev");
  ASSERT_NE(gev, nullptr);
  qk_def::TValue v{};
  gev->InstrumentGetValue(&v);
  EXPECT_DOUBLE_EQ(v.LongReal, 40);
  CGLGraph* line = Graph("line");
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->SampleCount, 10u);
  ASSERT_EQ(line->WriteBuffer.size(), 10u);
  EXPECT_EQ(line->WriteIndex, 2u);
  EXPECT_FLOAT_EQ(line->WriteBuffer[0].Height, HeightOf(88));
  EXPECT_FLOAT_EQ(line->WriteBuffer[1].Height, HeightOf(96));
  EXPECT_FLOAT_EQ(line->WriteBuffer[2].Height, HeightOf(24));
  // 30 x 10: 39 samples.
  EXPECT_EQ(Graph("gs")->SampleCount, 39u);
}

// history_x 1 is one column, history_x and history_z 0 one sample; equal
// limits colour by comparison: 30 and 50 (at the limit) low, 70 high.
TEST_F(SolidGraph, DegenerateHistoriesAndEqualLimits) {
  EXPECT_EQ(Graph("col")->SampleCount, 1u);
  EXPECT_EQ(Graph("none")->SampleCount, 1u);
  EXPECT_FLOAT_EQ(Graph("none")->WriteBuffer[0].Height, HeightOf(70));
  CGLGraph* geq = Graph("geq");
  ASSERT_EQ(geq->WriteBuffer.size(), 3u);
  const TGraphSample low{0, 0, 1, 1}, high{0, 1, 0, 0};
  for (int k = 0; k < 3; ++k) {
    const TGraphSample& s = geq->WriteBuffer[std::size_t(k)];
    const TGraphSample& want = k < 2 ? low : high;
    EXPECT_TRUE(std::isfinite(s.R) && std::isfinite(s.G) && std::isfinite(s.B)) << k;
    EXPECT_FLOAT_EQ(s.R, want.R) << k;
    EXPECT_FLOAT_EQ(s.G, want.G) << k;
    EXPECT_FLOAT_EQ(s.B, want.B) << k;
  }
  ExpectPictures("graph_", {"col", "none", "geq"});
}

TEST_F(SolidGraph, TheSixLooksAndTheLineDraw) {
  ExpectPictures("graph_", {"line", "gs", "gf", "gt", "gss", "gfs", "gts"});
}

// Each pass starts on texture unit 0 with its 2D texturing off, whichever
// unit an earlier drawing left selected (drawn from the test's own
// context once the views are idle).
TEST_F(SolidGraph, EachPassTurnsTexturingOffOnUnitZero) {
  const struct {
    const char* Name;
    qk::DWORD Options;
  } cases[] = {{"line", glview::roLines}, {"gs", glview::roSolid}, {"gt", glview::roTransparent}};
  std::vector<qk_3d::C3DInstrument*> shown;
  for (const auto& k : cases) {
    shown.push_back(Graph(k.Name));
    ASSERT_NE(shown.back(), nullptr) << k.Name;
  }
  ASSERT_TRUE(Settle(shown));
  qkgl_test::OffscreenContext context(32, 32);
  ASSERT_TRUE(context.Current());
  for (std::size_t k = 0; k < shown.size(); ++k) {
    SCOPED_TRACE(cases[k].Name);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE1);
    glview::CRenderInfo info;
    info.Options = cases[k].Options;
    shown[k]->GLRender(&info, shown[k]->PGroupNode);
    GLint unit = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    EXPECT_EQ(unit, GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  }
}

// The surface's shadow: 30 x 10 vertices in 2 x 29 x 9 triangles, and
// after the history changed to 40 x 5 the topology of the new one.
TEST_F(SolidGraph, TheShadowFollowsTheHistorysSize) {
  CGLGraph* gs = Graph("gs");
  ASSERT_NE(gs, nullptr);
  ASSERT_TRUE(Settle({gs}));
  qkgl_test::OffscreenContext context(64, 64);
  ASSERT_TRUE(context.Current());
  glview::CRenderInfo info;
  glview::CShadowVolume light;
  light.LightPos = glview::T4GLfloat{{20, 80, 100, 1}};
  glview::CShadowVolume* out = nullptr;
  gs->GLBuildSilhouetteData(&info, &light, &out, gs->PGroupNode);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->NumVertices, 300);
  EXPECT_EQ(out->NumTriangles, 2 * 29 * 9);
  gs->HistoryX = 40;
  gs->HistoryZ = 5;
  gs->SetRectAndBindEvents(gs->Rect);
  out = nullptr;
  gs->GLBuildSilhouetteData(&info, &light, &out, gs->PGroupNode);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->NumVertices, 200);
  EXPECT_EQ(out->NumTriangles, 2 * 39 * 4);
  // A line casts nothing.
  out = nullptr;
  Graph("line")->GLBuildSilhouetteData(&info, &light, &out, Graph("line")->PGroupNode);
  EXPECT_EQ(out, nullptr);
}

TEST_F(SolidGraph, PaletteThumbnailsAreTheVariantsPictures) {
  ExpectThumbnails(107, 112);
}

// The page made through the manager: six thumbnails of 120 x 80; a drop
// gives the variant's settings.
TEST(SolidGraphPalette, TheGraphsPageHasSixVariants) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  {
    vi_solid_test::CPalettePage page("gl_graph", 6, 120, 80);
    ASSERT_TRUE(page.Made());
    struct TVariant {
      qk::INT Index;
      qk::DWORD Look;
      double LineWidth;
      qk::DWORD VGrid, HGrid, X, Z;
    };
    const TVariant variants[] = {{0, vi_solidgra::lkSolidSmoothSloping, 1, 0, 0, 50, 1},
                                 {3, vi_solidgra::lkSolidSmoothSloping, 3, 5, 8, 30, 10},
                                 {5, vi_solidgra::lkTransparentSloping, 3, 5, 8, 30, 10}};
    for (const TVariant& k : variants) {
      qk_vinst::CInstrument* dropped = page.Drop(k.Index);
      ASSERT_NE(dropped, nullptr);
      auto* g = static_cast<CGLGraph*>(dropped);
      EXPECT_EQ(g->Look, k.Look) << k.Index;
      EXPECT_DOUBLE_EQ(g->LineWidth, k.LineWidth) << k.Index;
      EXPECT_EQ(g->VGrid, k.VGrid) << k.Index;
      EXPECT_EQ(g->HGrid, k.HGrid) << k.Index;
      EXPECT_EQ(g->HistoryX, k.X) << k.Index;
      EXPECT_EQ(g->HistoryZ, k.Z) << k.Index;
      qk_vinst::DestroyInstrument(dropped);
    }
  }
  host.Stop();
}

// Compiled for editing, a graph holds the 51 samples of its preview,
// drawn as one row of 50 whatever its history says.
TEST(SolidGraphPreview, AnEditedGraphShowsThePreview) {
  vi_basic_test::CTestHost host;
  std::string error;
  ASSERT_TRUE(vi_frame_test::StartWithLibraries(host, {"vi_solid.so"}, error)) << error;
  {
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile("instrument\n  gl_graph g; history_x = 30; history_z = 10; "
                          "end_gl_graph;\nend_instrument;\n",
                          true))
        << c.FirstMessage();
    auto* g = static_cast<CGLGraph*>(c.Instrument("g"));
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->Preview);
    ASSERT_EQ(g->RenderBuffer.size(), 51u);
    EXPECT_FLOAT_EQ(g->RenderBuffer[0].Height, kPy * 0.9795f);
    EXPECT_FLOAT_EQ(g->RenderBuffer[50].Height, kPy * 0.2067f);
    EXPECT_EQ(g->Columns(), 50u);
    EXPECT_EQ(g->Rows(), 1u);
    // 0.9795 lies above 0.6: the high colour (0x0000FF, red).
    EXPECT_FLOAT_EQ(g->RenderBuffer[0].R, 1);
    EXPECT_FLOAT_EQ(g->RenderBuffer[0].B, 0);
  }
  host.Stop();
}

} // namespace
