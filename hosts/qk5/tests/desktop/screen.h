// What the desktop tests of the environment share: the main window waited
// for until it is painted, the page tabs of its bottom row, a message box
// waited for until it is painted and clicked on its buttons, the plant's
// running panel and its generator's window, and the fixture of a test on
// the plant (pictures of the screen: pictures.h).
//
// Threads: the test's. Errors: gtest failures (call with
// ASSERT_NO_FATAL_FAILURE).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop_fixture.h"
#include "frames.h"
#include "pictures.h"
#include "plant_copy.h"

namespace desktop_test {

// What the program's threads are doing, written to file for a program
// that never shows what a test waits for (nothing when it has ended or
// the debugger cannot attach); a line for the failure saying so.
inline std::string KeepStacks(const desktop::CDisplay& x, const desktop::CProgram& program,
                              const desktop::fs::path& file) {
  if (!program.Running()) return "the program has ended";
  std::string stacks;
  x.Run({"gdb", "-p", std::to_string(program.Pid()), "-batch", "-ex", "thread apply all bt"}, &stacks, 60000);
  std::ofstream(file) << stacks;
  return "the program runs, its threads in " + file.string();
}

// The environment's main window with the application open (its title
// names the file) and painted: its menu bar's grey face at 900, 28. The
// window's place is read again with each picture, as the program may
// still move it after it is mapped. A window that never comes or never
// paints leaves the program's threads beside the last picture, and the
// failure says what the pictures saw.
inline void WaitMainWindow(const desktop::CDisplay& x, desktop::CProgram& qk5, const desktop::fs::path& folder,
                           desktop::TWindow& main, desktop::TRect& at) {
  main = x.WaitWindow("Quorvik Lab - .*\\.qk", qk5.Pid());
  ASSERT_NE(0u, main) << KeepStacks(x, qk5, folder / "qk5_stacks.txt") << "\n" << qk5.Err();
  std::optional<desktop::TRect> g;
  int pictures = 0, untaken = 0;
  QRgb face = 0;
  const bool painted = desktop::WaitUntil([&] {
    g = x.Geometry(main);
    if (!g) return false;
    const QImage p = Shot(x, folder / "main_window.png");
    ++pictures;
    if (p.isNull()) return ++untaken, false;
    if (!p.valid(g->X + 900, g->Y + 28)) return false;
    face = p.pixel(g->X + 900, g->Y + 28);
    return qRed(face) > 180 && qRed(face) < 240 && qGreen(face) > 180;
  });
  if (!painted) {
    std::ostringstream seen;
    seen << "the main window never painted its menu bar: " << pictures << " pictures (" << untaken
         << " not taken), the last colour there #" << std::hex << (face & 0xFFFFFFu) << std::dec << ", window "
         << (x.IsViewable(main) ? "viewable" : "not viewable");
    if (g) seen << " at " << g->X << "," << g->Y << " " << g->Width << "x" << g->Height;
    FAIL() << seen.str() << "; " << KeepStacks(x, qk5, folder / "qk5_stacks.txt") << "\n" << qk5.Err();
  }
  at = *g;
}

// The bottom row's tabs: the text page, the data inspectors, the visual
// editor (points of the window).
inline constexpr int kTabRowY = 953;
inline constexpr int kTextTabX = 62, kDataTabX = 180, kVisualTabX = 310;

// The menu bar's Aplikace, its item "Zastavit aplikaci" and the tool bar's
// stop button (points of the window).
inline constexpr int kAppMenuX = 222, kAppMenuY = 30, kStopItemX = 270, kStopItemY = 117;
inline constexpr int kStopToolX = 168, kStopToolY = 53;

// Clicks Aplikace in the menu bar and waits until the menu is up (the
// place of its items changed).
inline ::testing::AssertionResult OpenAppMenu(const desktop::CDisplay& x, const desktop::TRect& at,
                                              const desktop::fs::path& folder) {
  const QRect items(at.X + kAppMenuX - 20, at.Y + kAppMenuY + 15, 200, kStopItemY - kAppMenuY);
  const QImage before = Shot(x, folder / "menu.png").copy(items);
  if (before.isNull() || !x.Click(at.X + kAppMenuX, at.Y + kAppMenuY)) return ::testing::AssertionFailure() << "menu";
  if (!WaitScreen(x, folder / "menu.png", [&](const QImage& p) { return p.copy(items) != before; }))
    return ::testing::AssertionFailure() << "the Aplikace menu did not open (menu.png)";
  return ::testing::AssertionSuccess();
}

// Clicks the text page's tab and waits for the source pane in its paper
// (white unless the settings give the text editor another).
inline void ToTextPage(const desktop::CDisplay& x, const desktop::TRect& at, const desktop::fs::path& folder,
                       QRgb paper = qRgb(255, 255, 255)) {
  ASSERT_TRUE(x.Click(at.X + kTextTabX, at.Y + kTabRowY));
  ASSERT_TRUE(WaitScreen(x, folder / "text_page.png", [&](const QImage& p) {
    return p.pixel(at.X + 900, at.Y + 400) == paper && p.pixel(at.X + 900, at.Y + 75) == paper;
  })) << "the source pane is not in its paper: see text_page.png";
}

// Clicks the visual editor's tab and waits for the work area's blue.
inline void ToVisualPage(const desktop::CDisplay& x, const desktop::TRect& at, const desktop::fs::path& folder) {
  ASSERT_TRUE(x.Click(at.X + kVisualTabX, at.Y + kTabRowY));
  ASSERT_TRUE(WaitScreen(x, folder / "visual_page.png", [&](const QImage& p) {
    const QRgb c = p.pixel(at.X + 1000, at.Y + 600);
    return qBlue(c) > qRed(c) + 40;
  }));
}

// The plant on the visual page (points of the window): the work area's
// origin, where the main panel lies, and its size; the main panel's panels
// in the order of the source (their eyes in the instruments' tree:
// plant_tree.h).
inline constexpr int kAreaX = 329, kAreaY = 72, kPanelWidth = 560, kPanelHeight = 354;
inline const char* const kPlantPanels[] = {"settings", "operation", "schema", "history_panel",
                                           "trend_panel", "shift", "view3d"};
inline constexpr int kPlantPanelCount = 7;

// The signal generator's window of the program pid ("gen - …"): the
// viewable one when the search lists more (a window the toolkit keeps
// unmapped beside it), else the first; 0 when it has none.
inline desktop::TWindow FindGenerator(const desktop::CDisplay& x, pid_t pid) {
  std::string listed;
  x.Run({"xdotool", "search", "--all", "--pid", std::to_string(pid), "--name", "^gen - "}, &listed);
  std::istringstream ids(listed);
  desktop::TWindow first = 0;
  for (desktop::TWindow w = 0; ids >> w;) {
    if (x.IsViewable(w)) return w;
    if (first == 0) first = w;
  }
  return first;
}

// The generator's About item in its menu bar (points of its window: the
// menu bar lies below its sizing frame and its thin title bar).
inline constexpr int kGeneratorAboutX = 62, kGeneratorAboutY = kSizingFrame + kThinTitleHeight + 9;

// The plant's panel while it runs: the program's window named as the host
// names top windows, as wide as the plant's main panel; 0 when none is
// mapped. at, when given, takes its place.
inline constexpr char kPanelName[] = "quorvik";
inline desktop::TWindow FindPlantPanel(const desktop::CDisplay& x, pid_t pid, desktop::TRect* at = nullptr) {
  for (const desktop::TWindow w : x.FindWindows(".*", pid)) {
    if (x.WindowName(w) != kPanelName) continue;
    const auto g = x.Geometry(w);
    if (!g || g->Width != kPanelWidth) continue;
    if (at != nullptr) *at = *g;
    return w;
  }
  return 0;
}

// The main panel's part of the screen.
inline QImage PanelArea(const QImage& screen, const desktop::TRect& at) {
  return screen.copy(at.X + kAreaX, at.Y + kAreaY, kPanelWidth, kPanelHeight);
}

// The screen once two pictures in a row are the same.
inline QImage Settled(const desktop::CDisplay& x, const desktop::fs::path& folder) {
  const desktop::fs::path file = folder / "settled.png";
  QImage shown;
  desktop::WaitUntil([&] {
    const QImage again = Shot(x, file);
    const bool same = !again.isNull() && again == shown;
    shown = again;
    return same;
  }, 20000);
  return shown;
}

// Waits until the environment's window no longer says in its title that
// an application runs ("Quorvik Lab běží"): the last run's stop has ended,
// and only now does F5 start the next run (pressed while the stop is still
// under way it does nothing). A window manager shows that end too, as the
// window the run iconified comes back; a bare server shows nothing.
inline bool WaitRunEnded(const desktop::CDisplay& x, desktop::TWindow main) {
  return desktop::WaitUntil([&] { return x.WindowName(main).find("běží") == std::string::npos; });
}

// Presses keys (to the window with the focus) and waits until the run's
// stop is logged after them.
inline ::testing::AssertionResult KeysStopTheRun(const desktop::CDisplay& x, desktop::CProgram& qk5,
                                                 const std::string& keys) {
  const std::size_t out = qk5.Out().size(), err = qk5.Err().size();
  if (!x.Key(keys)) return ::testing::AssertionFailure() << "xdotool key " << keys;
  constexpr char kStopped[] = "zastavení projektu";
  if (desktop::WaitUntil([&] {
        return qk5.Out().find(kStopped, out) != std::string::npos || qk5.Err().find(kStopped, err) != std::string::npos;
      }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << keys << " did not stop the run:\n" << qk5.Out().substr(out) << qk5.Err().substr(err);
}

// A message box's buttons Ano, Ne and Zrušit stand in a row at its bottom
// right corner; the middles of Ano, Ne and Zrušit from that corner. A box
// with OK alone has it where Zrušit stands.
inline constexpr int kYesFromRight = 223, kNoFromRight = 138, kCancelFromRight = 52, kButtonsFromBottom = 23;
inline constexpr int kOkFromRight = kCancelFromRight;

// The program's viewable window whose name matches, other than the one
// given, once it is painted: its face is not the black of a window nothing
// drew in (0 when none came in time; its picture in file).
inline desktop::TWindow WaitPaintedBox(const desktop::CDisplay& x, desktop::CProgram& program, const std::string& name,
                                       desktop::TWindow other, const desktop::fs::path& file) {
  desktop::TWindow box = 0;
  desktop::WaitUntil([&] {
    for (const desktop::TWindow w : x.FindWindows(name, program.Pid()))
      if (w != other && x.IsViewable(w)) box = w;
    return box != 0;
  });
  if (box == 0) return 0;
  const bool painted = desktop::WaitUntil([&] {
    const QImage shown = SettledWindow(x, box, file);
    return !shown.isNull() && qGray(shown.pixel(shown.width() / 2, shown.height() - 4)) >= 100;
  });
  return painted ? box : 0;
}

// A click on the button of a message box this far from its right edge.
inline bool ClickBoxButton(const desktop::CDisplay& x, desktop::TWindow box, int fromRight) {
  const auto g = x.Geometry(box);
  return g && x.Click(g->X + g->Width - fromRight, g->Y + g->Height - kButtonsFromBottom);
}

// A test of the environment on a copy of the plant: OpenPlant starts qk5
// on it (with the settings of environment after the harness's) and waits
// for its painted main window (Qk5, Main, At).
class CPlantTest : public desktop::CDesktopTest {
 protected:
  void OpenPlant(const std::vector<std::pair<std::string, std::string>>& environment = {}) {
    Plant = qk5_test::CopyPlant(Folder / "app");
    Qk5 = &Start(QK_DESKTOP_QK5, {"--stop-after", "300", Plant.string()}, environment);
    ASSERT_NO_FATAL_FAILURE(WaitMainWindow(X, *Qk5, Folder, Main, At));
  }
  // The instrument palette opened from the Tools menu ("Nástroje" on the
  // visual page, its first item "Paleta přístrojů..."), placed and
  // steady (0 when it did not come).
  desktop::TWindow OpenPalette() {
    X.Activate(Main);
    if (!X.Click(At.X + kVisualToolsMenuX, At.Y + kMenuBarY) || !X.Key("Down Return")) return 0;
    const desktop::TWindow palette = X.WaitWindow("Paleta p", Qk5->Pid());
    return palette != 0 && X.WaitSteady(palette) ? palette : 0;
  }
  // The plant's setpoint selected on the visual page by a click, and its
  // inspector opened by Alt+Enter, steady (0 when it did not come).
  desktop::TWindow InspectSetpoint() {
    X.Activate(Main);
    if (!SelectSetpoint() || !X.Key("alt+Return")) return 0;
    const desktop::TWindow inspector = X.WaitWindow("control setpoint", Qk5->Pid());
    return inspector != 0 && X.WaitSteady(inspector) ? inspector : 0;
  }
  // A click of its own: one that came within the double-click time of the
  // click before it on the setpoint (the one that selected it before its
  // inspector opened) would be a double click, which brings the
  // inspector to the front with the keys.
  bool SelectSetpoint() {
    X.AfterDoubleClickTime();
    return X.Click(At.X + kAreaX + kPlantSetpointX, At.Y + kAreaY + kPlantSetpointY);
  }
  // The setpoint's inspector (InspectSetpoint) moved over the middle of
  // the main window and steady there (0 when it did not come or move).
  desktop::TWindow InspectSetpointOverTheMiddle() {
    const desktop::TWindow inspector = InspectSetpoint();
    const auto g = inspector != 0 ? X.Geometry(inspector) : std::nullopt;
    if (!g || !X.MoveWindow(inspector, At.X + (At.Width - g->Width) / 2, At.Y + (At.Height - g->Height) / 2)) return 0;
    return X.WaitSteady(inspector) ? inspector : 0;
  }
  // "Nástroje" in the visual page's menu bar; the setpoint in the work area.
  static constexpr int kVisualToolsMenuX = 316, kMenuBarY = 30;
  static constexpr int kPlantSetpointX = 70, kPlantSetpointY = 129;
  desktop::fs::path Plant;
  desktop::CProgram* Qk5 = nullptr;
  desktop::TWindow Main = 0;
  desktop::TRect At;
};

}  // namespace desktop_test
