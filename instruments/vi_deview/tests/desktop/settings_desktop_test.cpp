// The data viewer's settings sheets at a real desktop, with and without a
// window manager, driven by real X input: in the table mode's sheet a
// click on the title tab, a click into the title's first line, typing and
// a click on OK change the chart's title; the same typing then Cancel
// leaves it; the chart's nine-page sheet takes a title the same way. The
// program's log shows each.
#include <gtest/gtest.h>

#include <string>

#include "desktop_fixture.h"
#include "ready_places.h"

namespace {

using desktop::CDesktopTest;
using viewer_desktop::ScreenPlaceOf;

class SettingsDesktop : public CDesktopTest {
 protected:
  // Opens a sheet by its key, edits the title's first line by clicks and
  // typing and ends it by a click on the button named; the log's "sheet"
  // line gives the places.
  void EditTitle(desktop::CProgram& p, desktop::TWindow w, const char* key, const std::string& typed,
                 const char* button) {
    ASSERT_TRUE(X.Activate(w));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == w; }, 10000));
    const std::size_t before = p.Out().size();
    ASSERT_TRUE(X.Key(key));
    const desktop::TWindow d = X.WaitWindow("Nastavení", p.Pid());
    ASSERT_NE(0u, d) << p.Out() << p.Err();
    ASSERT_TRUE(desktop::WaitUntil([&] { return p.Out().find("sheet", before) != std::string::npos; }, 10000))
        << p.Out();
    const std::string out = p.Out().substr(p.Out().find("sheet", before));
    const auto geometry = X.Geometry(d);
    ASSERT_TRUE(geometry.has_value());
    // The places are read from the "sheet" line as from a "ready" line.
    const std::string line = "ready" + out.substr(5, out.find('\n') - 5);
    auto at = [&](const char* name, int& x, int& y) {
      ASSERT_TRUE(ScreenPlaceOf(line, name, geometry->X, geometry->Y, x, y)) << name << " in " << line;
    };
    int x = 0, y = 0;
    at("tab", x, y);
    ASSERT_TRUE(X.Click(x, y));
    at("line1", x, y);
    ASSERT_TRUE(X.Click(x, y));
    ASSERT_TRUE(X.Key("End"));
    ASSERT_TRUE(X.Type(typed));
    at(button, x, y);
    ASSERT_TRUE(X.Click(x, y));
    ASSERT_TRUE(X.WaitNoWindow("Nastavení", p.Pid())) << p.Out();
  }
};

TEST_P(SettingsDesktop, TheTitleTypedIntoTheSheetsByRealInput) {
  desktop::CProgram& p = Start(QK_SETTINGS_WINDOW, {"120"});
  const desktop::TWindow w = X.WaitWindow("Viewer settings", p.Pid());
  ASSERT_NE(0u, w) << p.Err();
  ASSERT_TRUE(p.WaitOutput("ready")) << p.Err();
  EditTitle(p, w, "t", " 2", "ok");
  EXPECT_TRUE(p.WaitOutput("settings ok")) << p.Out();
  EXPECT_TRUE(p.WaitOutput("title Kotelna 2")) << p.Out();
  EditTitle(p, w, "t", "x", "cancel");
  EXPECT_TRUE(p.WaitOutput("settings cancel")) << p.Out();
  EXPECT_EQ(std::string::npos, p.Out().find("title Kotelna 2x")) << p.Out();
  EditTitle(p, w, "s", " 3", "ok");
  EXPECT_TRUE(p.WaitOutput("title Kotelna 2 3")) << p.Out();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(SettingsDesktop);

}  // namespace
