// The chart views at a real desktop: a window of the time scroll bar, the
// Y axes pane and the legend on a private X display, with and without a
// window manager, driven by real X input. A click on a scroll-bar button
// gives its command, a held button repeats until it is let go, the
// scroller pages the axes, a legend check box hides its series, and the
// navigation keys become chart commands; the program's log shows each.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "ready_places.h"

namespace {

using desktop::CDesktopTest;
using viewer_desktop::CountOf;

using viewer_desktop::ScreenPlaceOf;

class ChartViewsDesktop : public CDesktopTest {};

TEST_P(ChartViewsDesktop, ClicksHoldsScrollerLegendAndKeys) {
  desktop::CProgram& p = Start(QK_CHART_VIEWS_WINDOW, {"120"});
  const desktop::TWindow w = X.WaitWindow("Chart views", p.Pid());
  ASSERT_NE(0u, w) << p.Err();
  ASSERT_TRUE(p.WaitOutput("ready")) << p.Err();
  const auto geometry = X.Geometry(w);
  ASSERT_TRUE(geometry.has_value());
  auto at = [&](const std::string& name, int& x, int& y) {
    ASSERT_TRUE(ScreenPlaceOf(p.Out(), name, geometry->X, geometry->Y, x, y)) << name << " in " << p.Out();
  };
  int x = 0, y = 0;

  // A click on the step-on button.
  at("step_on", x, y);
  ASSERT_TRUE(X.Click(x, y));
  EXPECT_TRUE(p.WaitOutput("command 2007")) << p.Out();

  // The page-on button held: its repeat command until it is let go, then
  // its own command once.
  at("page_on", x, y);
  ASSERT_TRUE(X.MoveMouse(x, y));
  ASSERT_TRUE(X.ButtonDown());
  EXPECT_TRUE(desktop::WaitUntil([&] { return CountOf(p.Out(), "command 2016") >= 2; })) << p.Out();
  ASSERT_TRUE(X.ButtonUp());
  EXPECT_TRUE(p.WaitOutput("command 2009")) << p.Out();
  const std::size_t repeats = CountOf(p.Out(), "command 2016");
  // A while after the release: no more repeats.
  EXPECT_TRUE(desktop::Never([&] { return CountOf(p.Out(), "command 2016") != repeats; }, 300)) << p.Out();

  // The scroller's last-axis button.
  at("last_axis", x, y);
  ASSERT_TRUE(X.Click(x, y));
  EXPECT_TRUE(p.WaitOutput("first 3")) << p.Out();

  // The legend's check box of the first series.
  at("check", x, y);
  ASSERT_TRUE(X.Click(x, y));
  EXPECT_TRUE(p.WaitOutput("visible t1 0")) << p.Out();
  EXPECT_TRUE(p.WaitOutput("command 2021")) << p.Out();

  // Keys: Ctrl with the left arrow jumps back, Home goes to the beginning.
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }, 10000));
  ASSERT_TRUE(X.Key("ctrl+Left"));
  EXPECT_TRUE(p.WaitOutput("command 2010")) << p.Out();
  ASSERT_TRUE(X.Key("Home"));
  EXPECT_TRUE(p.WaitOutput("command 2012")) << p.Out();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(ChartViewsDesktop);

}  // namespace
