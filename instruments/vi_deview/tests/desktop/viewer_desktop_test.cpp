// The data viewer at a real desktop: the runtime host runs the fixture
// viewer_desktop.qk on a private X display, with and without a window
// manager, and real X input drives the viewer. A click selects it; Alt+G
// opens the group change dialog, confirmed and cancelled by keys; Alt+B
// switches history mode on, where drags move the time cursor's line and
// leave it inside the chart, End puts it on the last value and a press on
// it held while the pointer goes along it shows the value box, and off; a right click opens the run-time
// pop-up menu, whose first entry, chosen by the keys, turns the chart into
// a table; Alt+M turns it back. The fixture's procedures log the group and
// the modes they are told of, so the program's log shows each step.
#include <signal.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "pictures.h"
#include "ready_places.h"

namespace {

namespace fs = std::filesystem;
using desktop_test::Shot;

// The columns of the window at `at` in which two pictures differ.
std::vector<int> ChangedColumns(const QImage& a, const QImage& b, const desktop::TRect& at) {
  std::vector<int> columns;
  if (a.isNull() || b.isNull()) return columns;
  for (int x = 0; x < at.Width; ++x)
    for (int y = 0; y < at.Height; ++y)
      if (a.pixel(at.X + x, at.Y + y) != b.pixel(at.X + x, at.Y + y)) {
        columns.push_back(x);
        break;
      }
  return columns;
}

// A pause between inputs longer than the double-click interval.
constexpr int kPauseMs = 700;
constexpr int kPanelWidth = 480, kPanelHeight = 320;

class ViewerDesktop : public desktop::CDesktopTest {
 protected:
  fs::path CopyApplication() {
    const fs::path app = Folder / "app" / "viewer_desktop.qk";
    fs::create_directories(app.parent_path());
    std::ofstream(app, std::ios::binary)
        << desktop::ReadFileText(fs::path(QK_TEST_DATA_DIR) / "desktop" / "viewer_desktop.qk");
    return app;
  }
  static std::string Log(const desktop::CProgram& run) { return run.Out() + run.Err(); }
  // How many lines of the log hold the words in this order (the debug
  // output separates a text from its value by blanks).
  static std::size_t Lines(const std::string& log, const std::string& first, const std::string& then) {
    std::size_t n = 0;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
      const std::size_t a = line.find(first);
      if (a != std::string::npos && line.find(then, a + first.size()) != std::string::npos) ++n;
    }
    return n;
  }
  static bool WaitLines(const desktop::CProgram& run, const std::string& first, const std::string& then,
                        std::size_t times) {
    return desktop::WaitUntil([&] { return Lines(Log(run), first, then) >= times; });
  }
  static void Pause() { (void)desktop::WaitUntil([] { return false; }, kPauseMs); }
};

TEST_P(ViewerDesktop, GroupDialogHistoryModeCursorDragAndThePopUpMenu) {
  const fs::path app = CopyApplication();
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "240", app.string()}, {{"TZ", "UTC"}});
  // The panel's window: the program's window of the panel's size.
  desktop::TRect at;
  desktop::TWindow panel = 0;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
      const auto g = X.Geometry(w);
      if (g && g->Width == kPanelWidth && g->Height == kPanelHeight) {
        at = *g;
        panel = w;
        return true;
      }
    }
    return false;
  })) << Log(run);
  ASSERT_TRUE(WaitLines(run, "group ", "1", 1)) << Log(run);

  // A click in the chart selects the viewer; Alt+G opens the group change
  // dialog, where Down and Return choose the second group, and Escape
  // leaves the group as it is.
  ASSERT_TRUE(X.Activate(panel));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == panel; }, 10000));
  ASSERT_TRUE(X.Click(at.X + kPanelWidth / 2, at.Y + kPanelHeight / 2));
  Pause();
  for (const char* ending : {"Return", "Escape"}) {
    SCOPED_TRACE(ending);
    ASSERT_TRUE(X.Activate(panel));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == panel; }, 10000));
    ASSERT_TRUE(X.Key("alt+g"));
    const desktop::TWindow d = X.WaitWindow("Změna skupiny", run.Pid());
    ASSERT_NE(0u, d) << "Alt+G\n" << Log(run);
    ASSERT_TRUE(X.Activate(d));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == d; }, 10000));
    ASSERT_TRUE(X.Key("Down"));
    ASSERT_TRUE(X.Key(ending));
    ASSERT_TRUE(X.WaitNoWindow("Změna skupiny", run.Pid()));
    ASSERT_TRUE(WaitLines(run, "group ", "2", 1)) << Log(run);
  }
  EXPECT_EQ(1u, Lines(Log(run), "changed to ", "2")) << "the cancelled dialog changed the group\n" << Log(run);
  ASSERT_TRUE(X.Activate(panel));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == panel; }, 10000));

  // Alt+B, once values are archived: history mode on, the time cursor
  // shown. A drag in the chart moves its line with the pointer; a drag on
  // past the window's edge leaves it inside the chart.
  ASSERT_TRUE(WaitLines(run, "group ", "2", 8)) << Log(run);
  ASSERT_TRUE(X.Key("alt+b"));
  ASSERT_TRUE(WaitLines(run, "history mode ", "true", 1)) << "Alt+B\n" << Log(run);
  Pause();
  const int cx = at.X + kPanelWidth / 2, cy = at.Y + kPanelHeight / 2;
  const QImage before = Shot(X, Folder / "history.png");
  ASSERT_TRUE(X.Drag(cx - 40, cy, cx + 40, cy));
  Pause();
  const QImage dragged = Shot(X, Folder / "dragged.png");
  const std::vector<int> moved = ChangedColumns(before, dragged, at);
  ASSERT_FALSE(moved.empty()) << "the drag moved nothing";
  EXPECT_TRUE(std::any_of(moved.begin(), moved.end(), [&](int x) { return std::abs(at.X + x - (cx + 40)) <= 6; }))
      << "no line near the drag's end";
  ASSERT_TRUE(X.Drag(cx + 40, cy, at.X + kPanelWidth + 80, cy));
  Pause();
  const QImage past = Shot(X, Folder / "past.png");
  const std::vector<int> clamped = ChangedColumns(dragged, past, at);
  ASSERT_FALSE(clamped.empty()) << "the second drag moved nothing";
  EXPECT_LT(clamped.back(), kPanelWidth) << "the line left the chart";

  // End puts the line on the last value. Pressed on the line and held,
  // the pointer goes down along it: where it meets the series, the value
  // box shows beside the line (a box of text right of it at the pointer).
  Pause();
  ASSERT_TRUE(X.Key("End"));
  Pause();
  const QImage ended = Shot(X, Folder / "ended.png");
  // The line's new column: the rightmost one of the plot (above the time
  // axis) that changed, short of the old line and right of the Y axes.
  const int old = clamped.back();
  int line = old;
  const desktop::TRect plot{at.X, at.Y, at.Width, at.Height - 60};
  for (int x : ChangedColumns(past, ended, plot))
    if (x < old - 2 && x > kPanelWidth / 3) line = line == old ? x : std::max(line, x);
  line += at.X;
  ASSERT_TRUE(X.MoveMouse(line, at.Y + 30));
  Pause();
  const QImage pressed = Shot(X, Folder / "pressed.png");
  ASSERT_TRUE(X.ButtonDown());
  bool boxed = false;
  for (int y = at.Y + 30; y < at.Y + kPanelHeight - 40 && !boxed; y += 4) {
    ASSERT_TRUE(X.MoveMouse(line, y));
    const QImage now = Shot(X, Folder / "value_box.png");
    int changed = 0;
    for (int bx = line + 4; bx < std::min(line + 60, now.width()); ++bx)
      for (int by = y; by < std::min(y + 36, now.height()); ++by)
        if (now.pixel(bx, by) != pressed.pixel(bx, by)) ++changed;
    boxed = changed > 150;
  }
  ASSERT_TRUE(X.ButtonUp());
  EXPECT_TRUE(boxed) << "no value box beside the line at x " << line << " (value_box.png)";
  Pause();
  ASSERT_TRUE(X.Key("alt+b"));
  ASSERT_TRUE(WaitLines(run, "history mode ", "false", 1)) << Log(run);

  // The right click's menu: its first entry switches to the table.
  Pause();
  ASSERT_TRUE(X.Click(at.X + kPanelWidth / 2, at.Y + kPanelHeight / 2, 3));
  Pause();
  ASSERT_TRUE(X.Key("Down"));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(WaitLines(run, "table mode ", "true", 1)) << "the menu's entry\n" << Log(run);

  // Alt+M on the table: back to the chart.
  Pause();
  ASSERT_TRUE(X.Click(at.X + kPanelWidth / 2, at.Y + kPanelHeight / 2));
  Pause();
  ASSERT_TRUE(X.Key("alt+m"));
  ASSERT_TRUE(WaitLines(run, "table mode ", "false", 1)) << "Alt+M\n" << Log(run);

  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(ViewerDesktop);

}  // namespace
