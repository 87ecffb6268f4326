// The editor's menu bar by the keyboard, with and without a window
// manager: Alt+S opens "Soubor" on its first item and Escape closes it;
// Alt+S or F10 and Down Down Enter run "Uložit", which asks where a new
// table goes ("Uložit soubor jako"); F10 and Right open the menu beside.
#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "menus.h"

namespace {

class SheetwrightMenuKeys : public desktop::CDesktopTest {
 protected:
  // The editor on a new table, with the keyboard.
  void StartEditor() {
    Program = &Start(QK_SHEETWRIGHT, {}, {{"QK_HOME", (Folder / "home").string()}});
    Main = X.WaitWindow("^Sheetwright", Program->Pid());
    ASSERT_NE(0u, Main) << Program->Err();
    ASSERT_TRUE(X.WaitSteady(Main));
    ASSERT_TRUE(X.Activate(Main));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == Main; }));
  }
  desktop::TWindow PopUpBy(const std::string& keys, std::vector<desktop::TWindow> before = {}) {
    const std::vector<desktop::TWindow> now = desktop_test::WindowsOf(X, Program->Pid());
    before.insert(before.end(), now.begin(), now.end());
    if (!X.Key(keys)) return 0;
    return desktop_test::WaitPopUp(X, Program->Pid(), before);
  }
  // "Uložit" ran: the save dialog of a new table came; Escape closes it.
  void SaveAsked() {
    const desktop::TWindow save = X.WaitWindow("^Uložit soubor jako$", Program->Pid());
    ASSERT_NE(0u, save) << "Enter did not run \"Uložit\"\n" << Program->Err();
    ASSERT_TRUE(X.WaitSteady(save));
    ASSERT_TRUE(X.Activate(save));
    ASSERT_TRUE(X.Key("Escape"));
    ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(save); }));
    ASSERT_TRUE(X.Activate(Main));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == Main; }));
  }
  desktop::CProgram* Program = nullptr;
  desktop::TWindow Main = 0;
};

TEST_P(SheetwrightMenuKeys, AltAndF10OpenTheMenusWhichTheArrowsEnterAndEscapeWork) {
  ASSERT_NO_FATAL_FAILURE(StartEditor());
  const auto m = X.Geometry(Main);
  ASSERT_TRUE(m);
  const desktop::TWindow file = PopUpBy("alt+s");
  ASSERT_NE(0u, file) << "Alt+S opened no menu\n" << Program->Err();
  const auto f = X.Geometry(file);
  ASSERT_TRUE(f);
  EXPECT_LT(f->X, m->X + 40) << "not under \"Soubor\"";
  EXPECT_TRUE(desktop_test::FirstItemSelected(X, file, Folder / "soubor.png")) << "see soubor.png";
  X.Screenshot(Folder / "alt_s.png");
  ASSERT_TRUE(X.Key("Escape"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(file); })) << "Escape leaves the menu open";
  for (const char* open : {"alt+s", "F10"}) {
    SCOPED_TRACE(open);
    const desktop::TWindow menu = PopUpBy(open);
    ASSERT_NE(0u, menu) << open << " opened no menu";
    const auto g = X.Geometry(menu);
    ASSERT_TRUE(g);
    EXPECT_EQ(f->X, g->X) << open << " opened another menu than \"Soubor\"";
    ASSERT_TRUE(X.Key("Down Down Return"));
    ASSERT_NO_FATAL_FAILURE(SaveAsked());
  }
  const desktop::TWindow first = PopUpBy("F10");
  ASSERT_NE(0u, first);
  const desktop::TWindow second = PopUpBy("Right", {first});
  ASSERT_NE(0u, second) << "Right opened no menu beside it";
  const auto g2 = X.Geometry(second);
  ASSERT_TRUE(g2);
  EXPECT_GT(g2->X, f->X + 20);
  X.Screenshot(Folder / "right.png");
  ASSERT_TRUE(X.Key("Escape"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(second); }));
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_EQ(0, Program->Wait()) << Program->Err();
}

QK_DESKTOP_CASES(SheetwrightMenuKeys);

}  // namespace
