// The data viewer at a real desktop: the runtime host runs the fixture
// viewer_desktop.qk on a private X display, with and without a window
// manager, and real X input drives the viewer. A click selects it; Alt+G
// opens the group change dialog, confirmed and cancelled by keys; Alt+B
// switches history mode on, where End puts the time cursor's line on the
// last value, drags pressed on the line move it and leave it inside the
// chart, and a press on it held while the pointer goes down along it to
// the series' trace shows the value box; Alt+B again switches it off. A
// right click opens the run-time pop-up menu, whose first entry, chosen
// by the keys, turns the chart into a table; Alt+M turns it back. The fixture's procedures log the group and
// the modes they are told of, so the program's log shows each step.
#include <signal.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "pictures.h"
#include "ready_places.h"

namespace {

namespace fs = std::filesystem;
using desktop_test::Shot;

// Where the time cursor's line stands in the window at `at`: the first
// column right of the Y axes that is dark down most of the plot (above
// the time axis); -1 when there is none. The answer is in the screen's
// coordinates.
constexpr int kAxesWidth = 60, kTimeAxisHeight = 60;
int CursorLineAt(const QImage& p, const desktop::TRect& at) {
  if (p.isNull()) return -1;
  const int top = at.Y + 10, bottom = at.Y + at.Height - kTimeAxisHeight;
  for (int x = at.X + kAxesWidth; x < at.X + at.Width && x < p.width(); ++x) {
    int dark = 0;
    for (int y = top; y < bottom; ++y)
      if (qGray(p.pixel(x, y)) < 100) ++dark;
    if (dark * 10 >= (bottom - top) * 9) return x;
  }
  return -1;
}

// The lowest row of the series' trace that reaches the line at `line`
// (its coloured points just left of the line), -1 when it does not.
int TraceRowAt(const QImage& p, const desktop::TRect& at, int line) {
  for (int y = std::min(at.Y + at.Height, p.height()) - 1; y > at.Y; --y)
    for (int x = std::max(0, line - 4); x < line; ++x) {
      const QRgb c = p.pixel(x, y);
      if (qBlue(c) > qRed(c) + 80) return y;
    }
  return -1;
}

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
  // Keeps the next press apart from the last one by the double-click
  // interval.
  void Pause() const { X.AfterDoubleClickTime(); }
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

  // Alt+B, once values are archived: history mode on. End puts the time
  // cursor's line on the last value, right of the chart's middle.
  ASSERT_TRUE(WaitLines(run, "group ", "2", 8)) << Log(run);
  ASSERT_TRUE(X.Key("alt+b"));
  ASSERT_TRUE(WaitLines(run, "history mode ", "true", 1)) << "Alt+B\n" << Log(run);
  Pause();
  ASSERT_TRUE(X.Key("End"));
  int line = -1;
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "ended.png", [&](const QImage& p) {
    line = CursorLineAt(p, at);
    return line > at.X + kPanelWidth / 2;
  }, 10000)) << "End showed no cursor line (ended.png)";

  // Pressed on the line, a drag moves it with the pointer; a drag on past
  // the window's edge leaves it inside the chart.
  const int cy = at.Y + kPanelHeight / 2;
  ASSERT_TRUE(X.Drag(line, cy, line - 80, cy));
  int dragged = -1;
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "dragged.png", [&](const QImage& p) {
    dragged = CursorLineAt(p, at);
    return std::abs(dragged - (line - 80)) <= 3;
  }, 10000)) << "the line is at " << dragged << ", not near the drag's end " << line - 80 << " (dragged.png)";
  // The viewer ignores a position past its pane, so the line stays where
  // the last motion inside put it: first a drag to near the right edge,
  // then one from there on past the edge. (A busy program may take the
  // motions of one drag together, the last one past the edge.)
  const int inside = at.X + kPanelWidth - 20;
  ASSERT_TRUE(X.Drag(dragged, cy, inside, cy));
  int near = -1;
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "near.png", [&](const QImage& p) {
    near = CursorLineAt(p, at);
    return std::abs(near - inside) <= 3;
  }, 10000)) << "the line is at " << near << ", not near the drag's end " << inside << " (near.png)";
  ASSERT_TRUE(X.Drag(near, cy, at.X + kPanelWidth + 80, cy));
  int past = -1;
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "past.png", [&](const QImage& p) {
    past = CursorLineAt(p, at);
    return past >= near - 3 && past < at.X + kPanelWidth;
  }, 10000)) << "the drag past the edge left the line at " << past << ", not inside the chart from " << near
             << " on (past.png)";

  // End again, then pressed on the line and held, the pointer goes down
  // along it to the series' trace: there the value box shows beside the
  // line (a box of text right of it at the pointer).
  Pause();
  ASSERT_TRUE(X.Key("End"));
  int trace = -1;
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "pressed.png", [&](const QImage& p) {
    line = CursorLineAt(p, at);
    trace = TraceRowAt(p, at, line);
    return line > at.X + kPanelWidth / 2 && trace > at.Y + 30;
  }, 10000)) << "no line at the trace's end after End (pressed.png)";
  const QImage pressed = Shot(X, Folder / "pressed.png");
  ASSERT_TRUE(X.MoveMouse(line, at.Y + 30));
  ASSERT_TRUE(X.ButtonDown());
  for (int y = at.Y + 30; y < trace; y += 4) ASSERT_TRUE(X.MoveMouse(line, y));
  ASSERT_TRUE(X.MoveMouse(line, trace));
  const bool boxed = desktop_test::WaitScreen(X, Folder / "value_box.png", [&](const QImage& now) {
    int changed = 0;
    for (int bx = line + 4; bx < std::min(line + 60, now.width()); ++bx)
      for (int by = trace; by < std::min(trace + 36, now.height()); ++by)
        if (now.pixel(bx, by) != pressed.pixel(bx, by)) ++changed;
    return changed > 150;
  }, 10000);
  ASSERT_TRUE(X.ButtonUp());
  EXPECT_TRUE(boxed) << "no value box beside the line at " << line << ", " << trace << " (value_box.png)";
  Pause();
  ASSERT_TRUE(X.Key("alt+b"));
  ASSERT_TRUE(WaitLines(run, "history mode ", "false", 1)) << Log(run);

  // The right click's menu: its first entry switches to the table.
  Pause();
  const std::vector<desktop::TWindow> before = X.FindWindows(".*", run.Pid());
  ASSERT_TRUE(X.Click(at.X + kPanelWidth / 2, at.Y + kPanelHeight / 2, 3));
  ASSERT_NE(0u, X.WaitNewWindow(before, run.Pid())) << "the right click opened no menu\n" << Log(run);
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
