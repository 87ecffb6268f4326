// The table pane's browse buttons and the print page dialog at a real
// desktop, with and without a window manager, driven by real X input: a
// click sends a button's command once, a held button repeats it, a press
// dragged off the button and released there sends nothing; in the print
// page dialog typed text and Ctrl+N go into the focused header line and
// OK stores it, Escape leaves the setup as it was. The program's log
// shows each.
#include <gtest/gtest.h>

#include <string>

#include "desktop_fixture.h"
#include "ready_places.h"

namespace {

using desktop::CDesktopTest;
using viewer_desktop::CountOf;
using viewer_desktop::ScreenPlaceOf;

class TablePaneDesktop : public CDesktopTest {};

TEST_P(TablePaneDesktop, ButtonsAndThePrintPageDialog) {
  desktop::CProgram& p = Start(QK_TABLE_PANE_WINDOW, {"120"});
  const desktop::TWindow w = X.WaitWindow("Table pane", p.Pid());
  ASSERT_NE(0u, w) << p.Err();
  ASSERT_TRUE(p.WaitOutput("ready")) << p.Err();
  const auto geometry = X.Geometry(w);
  ASSERT_TRUE(geometry.has_value());
  auto at = [&](const std::string& name, int& x, int& y) {
    ASSERT_TRUE(ScreenPlaceOf(p.Out(), name, geometry->X, geometry->Y, x, y)) << name << " in " << p.Out();
  };
  int x = 0, y = 0;
  // A click on the first button: 2012 once.
  at("b0", x, y);
  ASSERT_TRUE(X.Click(x, y));
  ASSERT_TRUE(p.WaitOutput("command 2012")) << p.Out();
  EXPECT_TRUE(desktop::Never([&] { return CountOf(p.Out(), "command 2012") > 1; }, 300)) << p.Out();
  // Held: 2009 repeats.
  at("b4", x, y);
  ASSERT_TRUE(X.MoveMouse(x, y));
  ASSERT_TRUE(X.ButtonDown());
  EXPECT_TRUE(desktop::WaitUntil([&] { return CountOf(p.Out(), "command 2009") >= 3; }, 10000)) << p.Out();
  ASSERT_TRUE(X.ButtonUp());
  // Pressed, dragged off and released there: nothing.
  at("b3", x, y);
  ASSERT_TRUE(X.MoveMouse(x, y));
  ASSERT_TRUE(X.ButtonDown());
  ASSERT_TRUE(X.MoveMouse(x - 120, y));
  ASSERT_TRUE(X.ButtonUp());
  EXPECT_TRUE(desktop::Never([&] { return CountOf(p.Out(), "command 2007") > 0; }, 500)) << p.Out();

  // The print page dialog: text and Ctrl+N into the first header line, OK.
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }, 10000));
  ASSERT_TRUE(X.Key("p"));
  ASSERT_TRUE(p.WaitOutput("dialog", 10000)) << p.Out();
  desktop::TWindow d = X.WaitWindow("Nastavení tiskové strany", p.Pid());
  ASSERT_NE(0u, d) << p.Out();
  ASSERT_TRUE(X.Activate(d));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == d; }, 10000));
  ASSERT_TRUE(X.Key("End"));
  ASSERT_TRUE(X.Type(" "));
  ASSERT_TRUE(X.Key("ctrl+n"));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(p.WaitOutput("page ok")) << p.Out();
  EXPECT_TRUE(p.WaitOutput("header Strana #")) << p.Out();
  ASSERT_TRUE(X.WaitNoWindow("Nastavení tiskové strany", p.Pid()));
  // Again, typing, then Escape: the setup stays.
  ASSERT_TRUE(X.Activate(w));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }, 10000));
  ASSERT_TRUE(X.Key("p"));
  d = X.WaitWindow("Nastavení tiskové strany", p.Pid());
  ASSERT_NE(0u, d) << p.Out();
  ASSERT_TRUE(X.Activate(d));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == d; }, 10000));
  ASSERT_TRUE(X.Type("xyz"));
  ASSERT_TRUE(X.Key("Escape"));
  EXPECT_TRUE(p.WaitOutput("page cancel")) << p.Out();
  EXPECT_EQ(CountOf(p.Out(), "header Strana #"), 2u) << p.Out();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(TablePaneDesktop);

}  // namespace
