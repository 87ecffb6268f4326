// The outline widget and the group change dialog at a real desktop: a
// private X display, with and without a window manager, real X input. A
// click on the expand box opens the first item, a click on a label makes
// it current, the arrow key moves on, the wheel scrolls three rows a
// notch; the key G opens the group change dialog, where Down and Enter
// choose the second group and Escape cancels. The program's log shows each.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "ready_places.h"

namespace {

using desktop::CDesktopTest;

using viewer_desktop::ScreenPlaceOf;

class OutlineDesktop : public CDesktopTest {};

TEST_P(OutlineDesktop, BoxLabelKeysWheelAndTheGroupDialog) {
  desktop::CProgram& p = Start(QK_OUTLINE_WINDOW, {"120"});
  const desktop::TWindow w = X.WaitWindow("Outline", p.Pid());
  ASSERT_NE(0u, w) << p.Err();
  ASSERT_TRUE(p.WaitOutput("ready")) << p.Err();
  const auto geometry = X.Geometry(w);
  ASSERT_TRUE(geometry.has_value());
  auto at = [&](const std::string& name, int& x, int& y) {
    ASSERT_TRUE(ScreenPlaceOf(p.Out(), name, geometry->X, geometry->Y, x, y)) << name << " in " << p.Out();
  };
  int x = 0, y = 0;
  at("box", x, y);
  ASSERT_TRUE(X.Click(x, y));
  EXPECT_TRUE(p.WaitOutput("rows 23")) << p.Out();
  at("row1", x, y);
  ASSERT_TRUE(X.Click(x, y));
  EXPECT_TRUE(p.WaitOutput("current Kotel 1")) << p.Out();
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }, 10000));
  ASSERT_TRUE(X.Key("Down"));
  EXPECT_TRUE(p.WaitOutput("current Kotel 2")) << p.Out();
  ASSERT_TRUE(X.Click(x, y, 5));  // the wheel towards the user: three rows on
  EXPECT_TRUE(p.WaitOutput("top 3")) << p.Out();

  ASSERT_TRUE(X.Key("g"));
  ASSERT_TRUE(p.WaitOutput("dialog", 10000)) << p.Out();
  desktop::TWindow d = X.WaitWindow("Změna skupiny", p.Pid());
  ASSERT_NE(0u, d) << p.Out();
  ASSERT_TRUE(X.Activate(d));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == d; }, 10000));
  ASSERT_TRUE(X.Key("Down"));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(p.WaitOutput("group 2 ok")) << p.Out();
  ASSERT_TRUE(X.WaitNoWindow("Změna skupiny", p.Pid()));
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }, 10000));
  ASSERT_TRUE(X.Key("g"));
  d = X.WaitWindow("Změna skupiny", p.Pid());
  ASSERT_NE(0u, d) << p.Out();
  ASSERT_TRUE(X.Activate(d));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == d; }, 10000));
  ASSERT_TRUE(X.Key("Down"));
  ASSERT_TRUE(X.Key("Escape"));
  EXPECT_TRUE(p.WaitOutput("group 1 cancel")) << p.Out();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

// The series tree's pop-ups hold the mouse: a real click on the tree's
// window, outside the pop-up, takes the width the box shows (answer 4) and
// cancels the colour grid (answer 5, the colour kept).
TEST_P(OutlineDesktop, AClickOutsideEndsTheSeriesPopUps) {
  desktop::CProgram& p = Start(QK_OUTLINE_WINDOW, {"120"});
  const desktop::TWindow w = X.WaitWindow("Outline", p.Pid());
  ASSERT_NE(0u, w) << p.Err();
  ASSERT_TRUE(p.WaitOutput("ready")) << p.Err();
  const auto geometry = X.Geometry(w);
  ASSERT_TRUE(geometry.has_value());
  int x = 0, y = 0;
  ASSERT_TRUE(ScreenPlaceOf(p.Out(), "row1", geometry->X, geometry->Y, x, y)) << p.Out();
  struct TCase {
    const char* key;
    const char* ended;
  };
  for (const TCase& c : {TCase{"w", "width 2 answer 4"}, TCase{"c", "colour 0x123456 answer 5"}}) {
    SCOPED_TRACE(c.key);
    ASSERT_TRUE(X.Activate(w));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }, 10000));
    const std::size_t before = p.Out().size();
    ASSERT_TRUE(X.Key(c.key));
    ASSERT_TRUE(desktop::WaitUntil([&] { return p.Out().find("popup", before) != std::string::npos; }, 10000))
        << p.Out();
    ASSERT_TRUE(X.Click(x, y));
    EXPECT_TRUE(desktop::WaitUntil([&] { return p.Out().find(c.ended, before) != std::string::npos; }, 10000))
        << p.Out();
  }
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(OutlineDesktop);

}  // namespace
