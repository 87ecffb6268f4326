// Stopping the main job's plant (examples/plant) run from qk5, with the
// real keyboard and mouse, whatever its panel shows: each way of stopping
// (Shift+F5 in the panel, in the log window and in the environment's
// window restored, Alt+R in the panel, the menu item Aplikace → "Zastavit
// aplikaci" and the tool bar's stop button) is tried on every tab of the
// plant, the run started by F5 from the text page and from the visual
// page in turn, and once more after the generator's About box was opened
// and closed during the run. A stop is the log's "zastavení projektu" line
// and the panel's window gone, both within two seconds.
//
// Where things are (points of the environment's window): the menu bar's
// Aplikace and its Stop item, the tool bar's stop button; (points of the
// plant's panel) the tabs of its tab switch; (points of the generator's
// window) its About item.
#include <signal.h>

#include <string>

#include "screen.h"
#include "testkit/example_files.h"

namespace plant_stop_desktop {

namespace fs = std::filesystem;

using desktop_test::kStopItemX;
using desktop_test::kStopItemY;
using desktop_test::kStopToolX;
using desktop_test::kStopToolY;
constexpr int kTabY = 10;
constexpr int kTabX[] = {25, 88, 155, 215, 267, 318, 360};
const char* const kTabs[] = {"Provoz", "Nastavení", "Schéma", "Historie", "Trend", "Směna", "3D"};
constexpr int kStopMs = 2000;
constexpr char kStopped[] = "zastavení projektu";
// The environment's title while an application runs.
constexpr char kRunningTitle[] = "Quorvik Lab běží";
constexpr char kLogWindow[] = "^Okno zpráv$";
// The least size the log window opens at (its client area).
constexpr int kLogWindowWidth = 600, kLogWindowHeight = 320;

enum class EWay { PanelKeys, LogKeys, EnvironmentKeys, PanelAltR, MenuItem, ToolButton };

class PlantStop : public desktop::CDesktopTest {
 protected:
  void OpenRealPlant() {
    testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", Folder / "app");
    fs::remove(Folder / "app" / "plant.sqlite");
    Qk5 = &Start(QK_DESKTOP_QK5, {"--stop-after", "600", (Folder / "app" / "plant.qk").string()});
    ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, *Qk5, Folder, Main, At));
  }
  // The environment's window shown (restored when the run iconified it)
  // and given the focus.
  bool ToMain() {
    X.Restore(Main);
    return desktop::WaitUntil([&] { return X.IsViewable(Main) && !X.IsIconic(Main); }) && X.Activate(Main) &&
           desktop::WaitUntil([&] { return X.FocusedWindow() == Main; });
  }
  // The plant's panel: the program's window named as the host names top
  // windows, as wide as the plant's main panel (0 when none is mapped).
  desktop::TWindow Panel() const { return desktop_test::FindPlantPanel(X, Qk5->Pid()); }
  // F5 from the text page or the visual page; the panel once the run
  // logs its values.
  desktop::TWindow Run(bool fromVisualPage) {
    if (!desktop_test::WaitRunEnded(X, Main) || !ToMain()) return 0;
    if (fromVisualPage) {
      if (!X.Click(At.X + desktop_test::kVisualTabX, At.Y + desktop_test::kTabRowY) ||
          !desktop_test::WaitScreen(X, Folder / "visual_page.png", [&](const QImage& p) {
            const QRgb c = p.pixel(At.X + 1000, At.Y + 600);
            return qBlue(c) > qRed(c) + 40;
          }))
        return 0;
    } else {
      desktop_test::ToTextPage(X, At, Folder);
      if (::testing::Test::HasFatalFailure() || !X.Click(At.X + 600, At.Y + 500)) return 0;
    }
    const std::size_t out = Qk5->Out().size();
    if (!X.Key("F5")) return 0;
    if (!desktop::WaitUntil([&] { return Qk5->Out().find("plant: teplota =", out) != std::string::npos; })) {
      X.Screenshot(Folder / "not_started.png");
      return 0;
    }
    desktop::TWindow panel = 0;
    desktop::WaitUntil([&] { return (panel = Panel()) != 0; });
    return panel;
  }
  // Shows the panel's tab (a click on its head) and waits until its
  // picture changed from the first tab's.
  bool ShowTab(desktop::TWindow panel, int tab) {
    if (!X.Activate(panel)) return false;
    const auto g = X.Geometry(panel);
    if (!g) return false;
    const fs::path file = Folder / "panel.png";
    const QImage before = desktop_test::Shot(X, file).copy(g->X, g->Y + 30, g->Width, g->Height - 30);
    if (!X.Click(g->X + kTabX[tab], g->Y + kTabY)) return false;
    if (tab == 0) return true;
    return desktop_test::WaitScreen(X, file, [&](const QImage& p) {
      return p.copy(g->X, g->Y + 30, g->Width, g->Height - 30) != before;
    });
  }
  // The generator's About box opened from its menu and closed by Return.
  ::testing::AssertionResult AboutBoxOpenedAndClosed() {
    // A window manager iconifies the generator's window with the
    // environment's: it is restored from outside first.
    const desktop::TWindow gen = desktop_test::FindGenerator(X, Qk5->Pid());
    if (gen == 0) return ::testing::AssertionFailure() << "no generator window";
    X.Restore(gen);
    if (!desktop::WaitUntil([&] { return X.IsViewable(gen) && !X.IsIconic(gen); }))
      return ::testing::AssertionFailure() << "the generator window not shown";
    if (!X.Activate(gen)) return ::testing::AssertionFailure() << "the generator window not activated";
    const auto g = X.Geometry(gen);
    if (!g || !X.Click(g->X + desktop_test::kGeneratorAboutX, g->Y + desktop_test::kGeneratorAboutY))
      return ::testing::AssertionFailure() << "click";
    const desktop::TWindow box = X.WaitWindow("^Virtuální ovladač$", Qk5->Pid());
    X.Screenshot(Folder / "about.png");
    if (box == 0) return ::testing::AssertionFailure() << "no About box (about.png)";
    if (!X.Activate(box) || !desktop::WaitUntil([&] { return X.FocusedWindow() == box; }))
      return ::testing::AssertionFailure() << "the About box has no focus";
    if (!X.Key("Return") || !X.WaitNoWindow("^Virtuální ovladač$", Qk5->Pid()))
      return ::testing::AssertionFailure() << "the About box stays";
    return ::testing::AssertionSuccess();
  }
  // Stops the run the given way; true when the stop is logged and the
  // panel gone within two seconds of the key or the click.
  ::testing::AssertionResult Stop(EWay way, desktop::TWindow panel) {
    auto focus = [&](desktop::TWindow w) {
      return X.Activate(w) && desktop::WaitUntil([&] { return X.FocusedWindow() == w; });
    };
    bool ready = true;
    switch (way) {
      case EWay::PanelKeys:
      case EWay::PanelAltR: ready = focus(panel); break;
      case EWay::LogKeys: {
        const desktop::TWindow log = X.WaitWindow(kLogWindow, Qk5->Pid());
        // The log window opens at the hosts' size, not the core's small one
        // (a window whose geometry cannot be read counts as 0 x 0).
        const desktop::TRect g = log != 0 ? X.Geometry(log).value_or(desktop::TRect{}) : desktop::TRect{};
        if (g.Width < kLogWindowWidth || g.Height < kLogWindowHeight)
          return ::testing::AssertionFailure() << "the log window is " << g.Width << "x" << g.Height;
        ready = focus(log);
        break;
      }
      case EWay::EnvironmentKeys:
      case EWay::MenuItem:
      case EWay::ToolButton: ready = ToMain(); break;
    }
    if (!ready) return ::testing::AssertionFailure() << "the window for the stop has no focus";
    if (way == EWay::MenuItem) {
      const ::testing::AssertionResult opened = desktop_test::OpenAppMenu(X, At, Folder);
      if (!opened) return opened;
    }
    const std::size_t out = Qk5->Out().size(), err = Qk5->Err().size();
    bool sent = false;
    switch (way) {
      case EWay::PanelKeys:
      case EWay::LogKeys:
      case EWay::EnvironmentKeys: sent = X.Key("shift+F5"); break;
      case EWay::PanelAltR: sent = X.Key("alt+r"); break;
      case EWay::MenuItem: sent = X.Click(At.X + kStopItemX, At.Y + kStopItemY); break;
      case EWay::ToolButton: sent = X.Click(At.X + kStopToolX, At.Y + kStopToolY); break;
    }
    if (!sent) return ::testing::AssertionFailure() << "the input was not sent";
    const bool logged = desktop::WaitUntil(
        [&] {
          return Qk5->Out().find(kStopped, out) != std::string::npos || Qk5->Err().find(kStopped, err) != std::string::npos;
        },
        kStopMs);
    const bool gone = desktop::WaitUntil([&] { return Panel() == 0; }, kStopMs);
    // The environment has taken the stop (its stop box has gone), so that
    // the next F5 finds it stopped.
    const bool taken = desktop::WaitUntil(
        [&] { return X.WindowName(Main).find(kRunningTitle) == std::string::npos; }, kStopMs);
    if (logged && gone && taken) return ::testing::AssertionSuccess();
    X.Screenshot(Folder / "not_stopped.png");
    return ::testing::AssertionFailure() << (logged ? "" : "no stop logged; ") << (gone ? "" : "the panel stays; ")
                                         << (taken ? "" : "the environment still runs; ") << Qk5->Out().substr(out);
  }
  // Every tab, from both pages in turn, then once after the About box.
  void EveryTab(EWay way) {
    ASSERT_NO_FATAL_FAILURE(OpenRealPlant());
    for (int tab = 0; tab < 7; ++tab) {
      SCOPED_TRACE(kTabs[tab]);
      const desktop::TWindow panel = Run(tab % 2 == 1);
      ASSERT_NE(0u, panel) << Qk5->Out() << Qk5->Err();
      ASSERT_TRUE(ShowTab(panel, tab));
      ASSERT_TRUE(Stop(way, panel));
    }
    SCOPED_TRACE("after the About box");
    const desktop::TWindow panel = Run(false);
    ASSERT_NE(0u, panel) << Qk5->Out() << Qk5->Err();
    ASSERT_TRUE(ShowTab(panel, 3));
    ASSERT_TRUE(AboutBoxOpenedAndClosed());
    ASSERT_TRUE(Stop(way, panel));
    Qk5->Signal(SIGTERM);
    EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
  }
  desktop::CProgram* Qk5 = nullptr;
  desktop::TWindow Main = 0;
  desktop::TRect At;
};

TEST_P(PlantStop, ShiftF5InThePanel) { EveryTab(EWay::PanelKeys); }
TEST_P(PlantStop, ShiftF5InTheLogWindow) { EveryTab(EWay::LogKeys); }
TEST_P(PlantStop, ShiftF5InTheEnvironment) { EveryTab(EWay::EnvironmentKeys); }
TEST_P(PlantStop, AltRInThePanel) { EveryTab(EWay::PanelAltR); }
TEST_P(PlantStop, TheMenuItem) { EveryTab(EWay::MenuItem); }
TEST_P(PlantStop, TheToolBarButton) { EveryTab(EWay::ToolButton); }

QK_DESKTOP_CASES(PlantStop);

}  // namespace plant_stop_desktop
