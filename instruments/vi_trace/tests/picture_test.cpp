// Pictures of the trend against their goldens: a trend read in the
// development environment's mode with the horizontal value panel and the
// placeholder title, drawn into an image; the same empty title at run
// time shows nothing; the grid rows of a low graph are thinned to one a
// text height; the value panel follows its scroll bar from one layout to
// the next.
#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <string>

#include "golden_files.h"
#include "painted_window.h"
#include "section_compiler.h"
#include "trace_host.h"
#include "vi_trace/trend.h"
#include "views/vgr.h"
#include "views/vscroll.h"
#include "views/vtest.h"

namespace {

using vi_trace::CTrend;

class TrendPicture : public vi_trace_test::CTraceHostSuite {};

const char kSection[] = R"(instrument
  trend t;
    position = 0, 0, 360, 240;
    content = x_ruler, left_y_ruler, right_y_ruler, h_control_panel, tools, title;
    h_grid = 4; v_grid = 5;
    item name = 'HLADINA'; length = 7; dec_places = 2; expression = 1; range_from = 0; range_to = 50;
      units = 'm'; label = 'Hladina'; color = 0, 255, 0; end_item;
    item name = 'TEPLOTA'; length = 5; dec_places = 1; expression = 2; range_from = -10; range_to = 90;
      units = '°C'; label = 'Teplota'; color = 255, 255, 0; status = select; end_item;
  end_trend;
end_instrument;
)";

// The trend's picture in a window of the test.
QImage Picture(CTrend* t) {
  vi_basic_test::TPaintedScene scene(t->Rect.w + 16, t->Rect.h + 40);
  scene.Window.Register(t);
  const QImage picture = scene.Repainted();
  scene.Window.Forget(t);
  return picture.copy(0, 0, t->Rect.w, t->Rect.h);
}

// Whether every pixel of an area has one colour.
bool Plain(const QImage& image, const view::TRect& r) {
  const QRgb first = image.pixel(r.x, r.y);
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (image.pixel(x, y) != first) return false;
  return true;
}

TEST_F(TrendPicture, TheHorizontalPanelAndThePlaceholderTitleInTheEditor) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(kSection)) << c.FirstMessage();
  auto* t = static_cast<CTrend*>(c.Instrument("t"));
  ASSERT_NE(t, nullptr);
  if (t->ToolsPanel == nullptr) t->InitInstrument();
  const QImage image = Picture(t);
  ExpectGolden("trend_edit", image);
  EXPECT_FALSE(Plain(image, t->Areas[vi_trace::arTitle])) << "\"Nadpis\" stands in the empty title";
  // The second item is the selected one: the left ruler shows its range.
  EXPECT_TRUE((t->ItemAt(2)->Status >> vi_trace::isSelect) & 1u);
}

// A grid of 9 rows in a graph 50 pixels high keeps the rows a text height
// apart: with a 16-pixel font, 2 rows.
TEST_F(TrendPicture, AGridOfALowGraphIsThinnedToATextHeightARow) {
  vi_basic_test::CSectionCompiler c;
  ASSERT_TRUE(c.Compile(std::string("instrument\n  trend t;\n    font = 'Arial', 12, normal;\n"
                                    "  end_trend;\nend_instrument;\n")))
      << c.FirstMessage();
  auto* t = static_cast<CTrend*>(c.Instrument("t"));
  ASSERT_NE(t, nullptr);
  const qk::INT d = vgr::GetTextD(t->MainContext.Font);
  const view::TRect g = t->Graph.Rect;
  view::TRect r = t->Rect;
  r.h += 50 - g.h;
  t->NewRect(r);
  ASSERT_EQ(t->Graph.Rect.h, 50);
  EXPECT_EQ(t->Graph.HGrid, std::min(9, (50 - d) / d));
  if (d == 16) {
    EXPECT_EQ(t->Graph.HGrid, 2);
  }
}

// The value panel follows its scroll bar from one layout to the next: a
// bar that disappeared narrows the panel and its scroller by the bar's
// size and gives the graph that room, one that appeared widens them
// again, and a layout with the bar unchanged keeps the sizes.
TEST_F(TrendPicture, TheValuePanelFollowsItsScrollBar) {
  struct Step {
    bool shown;
    int grows;  // the panel's growth over the built size, in bar sizes
  };
  const Step steps[] = {{true, 0}, {false, -1}, {false, -1}, {true, 0}, {true, 0}};
  for (const char* content : {"v_control_panel", "h_control_panel"}) {
    SCOPED_TRACE(content);
    std::string text = kSection;
    text.replace(text.find("h_control_panel"), std::strlen("h_control_panel"), content);
    vi_basic_test::CSectionCompiler c;
    ASSERT_TRUE(c.Compile(text)) << c.FirstMessage();
    auto* t = static_cast<CTrend*>(c.Instrument("t"));
    ASSERT_NE(t, nullptr);
    const bool vertical = std::strcmp(content, "v_control_panel") == 0;
    view::CScrollBar* bar = vertical ? t->PanelScroller->VBar : t->PanelScroller->HBar;
    ASSERT_EQ(t->PanelBar(), bar);
    const auto along = [&](const view::TRect& r) { return vertical ? r.w : r.h; };
    const int panel = along(t->Areas[vi_trace::arPanel]), scroller = along(t->PanelScroller->Rect),
              graph = along(t->Areas[vi_trace::arGraphFrame]);
    ASSERT_GT(panel, 0);
    for (const Step& step : steps) {
      bar->SetVisible(step.shown);
      t->NewRect(t->Rect);
      const int d = step.grows * vcore::ScrollBarSize;
      EXPECT_EQ(along(t->Areas[vi_trace::arPanel]), panel + d) << step.shown;
      EXPECT_EQ(along(t->PanelScroller->Rect), scroller + d) << step.shown;
      EXPECT_EQ(along(t->Areas[vi_trace::arGraphFrame]), graph - d) << step.shown;
      const view::TRect& a = t->Areas[vi_trace::arPanel];
      EXPECT_EQ(vertical ? a.x : a.y, (vertical ? t->Rect.w : t->Rect.h) - panel - d) << "the panel ends at the edge";
    }
  }
}

// (Last: it stops the suite's host.)
TEST_F(TrendPicture, AnEmptyTitleAtRunTimeShowsNothing) {
  ASSERT_TRUE(vi_basic_test::RunText(*gHost, "titled", std::string(R"(instrument
  panel main; owner = background; position = 0, 0, 360, 240; end_panel;
)") + std::string(kSection).substr(std::string("instrument\n").size()).insert(std::string("  trend t;\n").size(),
                                                                             "    owner = main; file name = 'TTL'; end_file;\n")))
      << gHost->Error;
  CTrend* t = vi_trace_test::FindTrend("t");
  ASSERT_NE(t, nullptr);
  qk_vinst::CInstrument* main = gHost->TopInstrument("main");
  ASSERT_NE(main, nullptr);
  const QImage image = vtest::WindowImage(main);
  EXPECT_TRUE(Plain(image, t->Areas[vi_trace::arTitle]));
  gHost->Stop();
}

}  // namespace
