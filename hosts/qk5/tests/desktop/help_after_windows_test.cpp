// The environment's help with the real mouse and keys, on both kinds of
// display, once other windows have been open: after an inspector was
// opened and closed, with the palette open, F1 and the Help menu's "Obsah"
// in the main window, given the focus by the desktop, open the contents
// (the help's own viewer window) and its title bar is drawn active; the
// same after `qk5 /I`
// with its start box closed by Escape; and F1 with an instrument selected
// on the visual page opens that instrument's class page.
//
// Where things are (points of the main window, which fills the screen):
// "Nápověda" in its menu bar, the title bar's top rows.
#include <signal.h>

#include <string>
#include <vector>

#include "screen.h"

namespace help_after_windows_desktop {

// "Nápověda" on the visual page.
constexpr int kHelpMenuX = 380, kMenuY = 30;
constexpr int kTitleX = 600, kTitleY = 6;
// The inspector's close box (points of its window).
constexpr int kCloseBoxFromRight = 13, kCloseBoxY = 13;
// The contents' page and the control class's page name their windows so.
constexpr char kContentsName[] = "Quorvik Lab help";
constexpr char kControlName[] = "control";

// The active title bar's colour is a blue, the inactive one a grey.
bool ActiveTitle(QRgb p) { return qBlue(p) > qRed(p) + 40; }

class HelpAfterWindows : public desktop_test::CPlantTest {
 protected:
  // The program's new window after keys (or a click) that open a help
  // page, once it names the page (0 when none came).
  desktop::TWindow HelpPage(desktop::CProgram& qk5, const std::function<bool()>& ask, const std::string& name) {
    const std::vector<desktop::TWindow> shown = X.FindWindows(".*", qk5.Pid());
    if (!ask()) return 0;
    const desktop::TWindow page = X.WaitNewWindow(shown, qk5.Pid(), 30000);
    if (page == 0) return 0;
    const bool named = desktop::WaitUntil([&] { return X.WindowName(page).find(name) != std::string::npos; }, 30000);
    return named ? page : 0;
  }
  // Opens the setpoint's inspector and closes it by its close box, then
  // opens the palette by the Tools menu and leaves it open.
  void CloseAnInspectorAndOpenThePalette() {
    const desktop::TWindow inspector = InspectSetpoint();
    ASSERT_NE(0u, inspector) << Qk5->Err();
    const auto g = X.Geometry(inspector);
    ASSERT_TRUE(g);
    ASSERT_TRUE(X.Click(g->X + g->Width - kCloseBoxFromRight, g->Y + kCloseBoxY));
    ASSERT_TRUE(X.WaitNoWindow("control setpoint", Qk5->Pid()));
    ASSERT_NE(0u, OpenPalette()) << Qk5->Err();
  }
};

TEST_P(HelpAfterWindows, F1AndTheHelpMenuOpenTheContentsAfterAnInspectorAndWithThePalette) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_NO_FATAL_FAILURE(CloseAnInspectorAndOpenThePalette());
  // Back to the main window by the desktop's focus alone (a click into
  // it would select a view of it): BackSpace takes the selection off the
  // setpoint, so that F1 is the contents' there.
  X.Activate(Main);
  ASSERT_TRUE(X.Key("BackSpace"));
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "title.png",
                                       [&](const QImage& p) { return ActiveTitle(p.pixel(At.X + kTitleX, At.Y + kTitleY)); },
                                       20000))
      << "the focused main window's title is drawn inactive";
  const desktop::TWindow byKey = HelpPage(qk5, [&] { return X.Key("F1"); }, kContentsName);
  ASSERT_NE(0u, byKey) << "F1 opened no contents";
  // The viewer closed, so that the menu's page comes in a window of its own.
  X.Activate(byKey);
  ASSERT_TRUE(X.Key("alt+F4"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(byKey); })) << "the viewer stayed";
  X.Activate(Main);
  const desktop::TWindow byMenu = HelpPage(qk5, [&] {
    return X.Click(At.X + kHelpMenuX, At.Y + kMenuY) && X.Key("Down Return");
  }, kContentsName);
  EXPECT_NE(0u, byMenu) << "Nápověda, Obsah opened no contents";
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

TEST_P(HelpAfterWindows, F1OpensTheContentsAfterTheStartBoxIsClosedByEscape) {
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "300", "/I"});
  const desktop::TWindow box = X.WaitWindow("^Nová aplikace$", qk5.Pid());
  ASSERT_NE(0u, box) << qk5.Err();
  ASSERT_FALSE(desktop_test::SettledWindow(X, box, Folder / "start_box.png").isNull());
  X.Activate(box);
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); })) << "Escape left the start box";
  const desktop::TWindow main = X.WaitWindow("^Quorvik Lab", qk5.Pid());
  ASSERT_NE(0u, main) << qk5.Err();
  X.Activate(main);
  EXPECT_NE(0u, HelpPage(qk5, [&] { return X.Key("F1"); }, kContentsName)) << "F1 opened no contents";
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

TEST_P(HelpAfterWindows, F1OnASelectedInstrumentOpensItsClassPage) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  X.Activate(Main);
  ASSERT_TRUE(SelectSetpoint());
  EXPECT_NE(0u, HelpPage(qk5, [&] { return X.Key("F1"); }, kControlName)) << "F1 opened no class page";
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(HelpAfterWindows);

}  // namespace help_after_windows_desktop
