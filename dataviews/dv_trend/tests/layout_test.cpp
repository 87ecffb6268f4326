// The viewer's layout: every part in its place and width, the graph view
// in what is left, the grid lines that fit, the statistics table below the
// split bar, and parts switched off; the status bar takes only the
// pointer's events.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "dv_trend/trendview.h"
#include "utilkit/storage_new.h"
#include "views/vgr.h"

namespace {

using dv_trend::CTrendViewer;

std::int32_t W(vgr::HFONT f, const std::string& t) { return vgr::GetTextW(f, std::uint32_t(t.size() - 1), t.c_str()); }

class TrendLayout : public ::testing::Test {
 protected:
  CTrendViewer* V = nullptr;
  void SetUp() override {
    V = new CTrendViewer;
    V->Init({0, 0, 600, 400});
    for (const char* name : {"T1", "T2"}) {
      auto* s = utilkit::StorageNew<dv_trend::CSerieDescriptor>();
      std::strcpy(s->itemName, name);
      std::strcpy(s->label, name[1] == '1' ? "Teplota" : "Tlak vody");
      std::strcpy(s->units, name[1] == '1' ? "degC" : "kPa");
      s->precision = 1;
      s->rangeFrom = name[1] == '1' ? -10 : 0;
      s->rangeTo = name[1] == '1' ? 1500 : 100;
      V->series.Append(s);
    }
  }
  void TearDown() override {
    V->Done();
    delete V;
  }
  using Box = std::array<std::int32_t, 4>;
  static Box R(const vcom::CRect& r) { return {r.x, r.y, r.width, r.height}; }
  static Box R(const vcore::TRect& r) { return {r.x, r.y, r.w, r.h}; }
};

TEST_F(TrendLayout, EveryPartInItsPlace) {
  using namespace dv_trend;
  V->content = ctTitle | ctLeftAxis | ctRightAxis | ctTimeAxis | ctLegend | ctValues;
  V->hGrid = 30;
  V->NewRect(V->Rect);
  vgr::HFONT f = V->PGContext->Font;
  const std::int32_t th = vgr::GetTextD(f);
  const std::int32_t titleH = 2 * vgr::GetTextD(V->titleFont);
  EXPECT_EQ((Box{0, 0, 600, titleH}), R(V->titleRect));
  const std::int32_t band = 400 - titleH;
  // Left: the widest of "[degC]", "1500.0", "-10.0", "[kPa]", ... and one
  // label character.
  std::int32_t left = 0;
  for (const char* t : {"[degC]", "1500.0", "-10.0", "[kPa]", "100.0", "0.0"}) left = std::max(left, W(f, t));
  std::int32_t widest = 0;
  for (const char* c = "TeplotaTlak vody"; *c; ++c) widest = std::max(widest, vgr::GetCharW(f, std::uint8_t(*c)));
  left += widest + 8 + 8;
  EXPECT_EQ((Box{0, titleH, left, band}), R(V->leftAxisRect));
  const std::int32_t values = std::max({W(f, "Hodnoty"), W(f, "1500.0degC"), W(f, "-10.0degC"), W(f, "100.0kPa")}) + 8;
  EXPECT_EQ((Box{600 - values, titleH, values, band}), R(V->valuesRect));
  const std::int32_t legend = std::max({W(f, "Legenda"), W(f, "Teplota"), W(f, "Tlak vody")}) + 16 + 8;
  EXPECT_EQ((Box{600 - values - legend, titleH, legend, band}), R(V->legendRect));
  const std::int32_t right = std::max(W(f, "[%]"), W(f, "100")) + 8;
  EXPECT_EQ((Box{600 - values - legend - right, titleH, right, band}), R(V->rightAxisRect));
  const std::int32_t graphW = 600 - left - right - legend - values, graphH = band - (2 * th + 8);
  EXPECT_EQ((Box{left, titleH, graphW, graphH}), R(V->graphView->Rect));
  EXPECT_EQ((Box{left, titleH + graphH, graphW, 2 * th + 8}), R(V->xAxisRect));
  EXPECT_EQ(std::uint32_t((graphH - th) / th), V->hLinesShown) << "the lines that fit";
  EXPECT_EQ(9u, V->vLinesShown);
  V->hGrid = 3;
  V->NewRect(V->Rect);
  EXPECT_EQ(3u, V->hLinesShown);

  // Parts switched off: the graph takes their room, the title band is
  // empty, the others keep the rectangles they had.
  const Box legendBefore = R(V->legendRect);
  V->content = ctTimeAxis;
  V->NewRect(V->Rect);
  EXPECT_TRUE(V->titleRect.IsEmpty());
  EXPECT_EQ((Box{0, 0, 600, 400 - (2 * th + 8)}), R(V->graphView->Rect));
  EXPECT_EQ(legendBefore, R(V->legendRect));
}

TEST_F(TrendLayout, StatisticsTableBelowTheSplitBar) {
  using namespace dv_trend;
  V->content = ctStatistics;
  V->NewRect(V->Rect);
  EXPECT_TRUE(V->splitBar->IsVisible());
  EXPECT_FALSE(V->statsScroller->IsDisabled());
  const std::int32_t top = V->splitBar->Rect.y;
  EXPECT_EQ((Box{0, 0, 600, top}), R(V->graphView->Rect));
  EXPECT_EQ(top + V->splitBar->Rect.h, V->statsScroller->Rect.y);
  EXPECT_EQ(400, V->statsScroller->Rect.y + V->statsScroller->Rect.h);
  V->content = 0;
  V->NewRect(V->Rect);
  EXPECT_FALSE(V->splitBar->IsVisible());
  EXPECT_TRUE(V->statsScroller->IsDisabled());
  EXPECT_EQ((Box{0, 0, 600, 400}), R(V->graphView->Rect));
}

// The status bar of the viewer's window ends the pointer's events over it
// and nothing else: the stop question (settings 800) and broadcasts go on
// to the views after it.
TEST_F(TrendLayout, TheStatusBarTakesOnlyThePointer) {
  view::CView* bar = V->InitFriendStatusBar();
  ASSERT_NE(nullptr, bar);
  struct Case {
    std::uint32_t kind;
    bool taken;
  } cases[] = {{vcore::evSettings, false}, {vcore::evBroadcast, false}, {vcore::evCommand, false},
               {vcore::evMouseDown, true}, {vcore::evMouseMove, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    vcore::TEvent e;
    e.Kind = c.kind;
    e.Code = vcore::cmEndSession;
    bar->ReceiveEvent(&e);
    EXPECT_EQ(c.taken ? 0u : c.kind, e.Kind);
  }
  bar->Done();
  delete bar;
}

}  // namespace
