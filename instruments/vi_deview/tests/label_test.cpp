// The chart library's small views: the label view (its size from the
// text, its frame and colours, inverted by Toggle, a text longer than it
// keeps) and a node view bound to a chart.
#include <gtest/gtest.h>

#include <string>

#include "chart_views.h"
#include "vchart/label.h"
#include "vchart/nodeview.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using vchart::CLabelView;

class Label : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
};

TEST_F(Label, SizedFramedAndInverted) {
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(view::TRect{0, 0, 200, 60}, 0, "");
  CLabelView label;
  label.Rect = view::TRect{10, 10, 0, 0};
  label.SetText(5, "BROWSE MODE");
  EXPECT_STREQ("BROWS", label.Text);
  const vgr::HFONT font = label.PGContext->Font;
  EXPECT_EQ(vgr::GetTextW(font, 255, "BROWS") + 14, label.Rect.w);
  EXPECT_EQ(vgr::GetTextD(font) + 10, label.Rect.h);
  win.Register(&label);
  bg.Register(&win);
  std::int32_t cx = 0, cy = 0;
  win.GetClientOffset(cx, cy);
  auto at = [&](const QImage& img, int x, int y) { return img.pixel(cx + 10 + x, cy + 10 + y) & 0xFFFFFF; };
  QImage img = vtest::WindowImage(&win);
  EXPECT_EQ(0x7F7F7Fu, at(img, 0, 0));
  EXPECT_EQ(0x7F7F7Fu, at(img, 1, label.Rect.h - 2));
  EXPECT_EQ(0xFFFFFFu, at(img, 3, 3));
  label.Toggle();
  img = vtest::WindowImage(&win);
  EXPECT_EQ(1, label.Inverted);
  EXPECT_EQ(0xFF0000u, at(img, 3, 3));  // the text colour 0x0000FF as paper
  EXPECT_EQ(0x7F7F7Fu, at(img, 0, 0));
  win.Done();
}

TEST_F(Label, TextIsCutAtItsCapacity) {
  CLabelView label;
  const std::string long_text(400, 'x');
  label.SetText(400, long_text.c_str());
  EXPECT_EQ(255u, std::string(label.Text).size());
}

TEST_F(Label, ChartNodeViewKeepsItsChartAndMarksIt) {
  vchart::CChart chart;
  chart.Init();
  chart.ViewFlags = 0x4;
  vchart::CChartNodeView view;
  vchart::InitChartNodeView(&view, view::TRect{3, 4, 50, 60}, &chart);
  EXPECT_EQ(&chart, view.Chart);
  EXPECT_EQ(0x5u, chart.ViewFlags);
  EXPECT_EQ(50, view.Rect.w);
  EXPECT_EQ(4, view.Rect.y);
  vchart::CChartNodeView unbound;
  vchart::InitChartNodeView(&unbound, view::TRect{0, 0, 1, 1}, nullptr);
  EXPECT_EQ(nullptr, unbound.Chart);
  chart.Done();
}

}  // namespace
