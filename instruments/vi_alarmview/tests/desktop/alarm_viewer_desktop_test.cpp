// The alarm viewer at a real desktop: the runtime host runs the fixture
// alarm_desktop.qk on a private X display, with and without a window
// manager, and real X input drives the viewer while its current table
// holds the focus. A click picks the newest row; Tab is the viewer's (its
// focus order, which keeps the focus on the only table) and not the
// table's move to the next row, and Return confirms the picked alarm;
// Alt+V and the tool
// bar's table type tool change the table type, and Alt+O hides the tool
// bar. The fixture's sequencer logs the viewer's table type, its count of
// rows and its tool bar's state at each change, so the program's log shows
// each step.
#include <signal.h>

#include <fstream>
#include <string>

#include "desktop_fixture.h"
#include "ready_places.h"

namespace {

namespace fs = std::filesystem;
using viewer_desktop::CountOf;

// Where the viewer stands in the panel's window: the tool bar along its
// top (the confirm tools, a space, the table type tool, 24 points a tool
// after a margin of 2), the current table below with its first row.
constexpr int kToolY = 13;
constexpr int kTypeToolX = 2 + 24 + 24 + 8 + 12;
constexpr int kRowX = 200, kRowY = 66;
// A pause between clicks longer than the double-click interval.
constexpr int kClickPauseMs = 700;

class AlarmViewerDesktop : public desktop::CDesktopTest {
 protected:
  // The fixture in the system's code page, in a folder of its own.
  fs::path CopyApplication() {
    const fs::path app = Folder / "app" / "alarm_desktop.qk";
    fs::create_directories(app.parent_path());
    std::ofstream(app, std::ios::binary) << desktop::ReadFileText(fs::path(QK_TEST_DATA_DIR) / "alarm_desktop.qk");
    return app;
  }
  static std::string Log(const desktop::CProgram& run) { return run.Out() + run.Err(); }
  // A text the fixture logged in brackets after a line of the count of rows.
  static std::string LoggedAfter(const std::string& log, const std::string& rows, const std::string& what) {
    const std::size_t at = log.find(rows);
    if (at == std::string::npos) return {};
    const std::size_t open = log.find(what + " [", at);
    const std::size_t close = open == std::string::npos ? open : log.find(']', open);
    return close == std::string::npos ? std::string{} : log.substr(open + what.size() + 2, close - open - what.size() - 2);
  }
  // The element named in the row of the confirmation (the one row whose
  // event kind is not the rise "S").
  static std::string ConfirmedAfter(const std::string& log, const std::string& rows) {
    if (LoggedAfter(log, rows, "first kind") != "S") return LoggedAfter(log, rows, "first");
    if (LoggedAfter(log, rows, "last kind") != "S") return LoggedAfter(log, rows, "last");
    return {};
  }
  static bool WaitLogged(const desktop::CProgram& run, const std::string& line, std::size_t times) {
    return desktop::WaitUntil([&] { return CountOf(Log(run), line) >= times; });
  }
};

TEST_P(AlarmViewerDesktop, ToolBarClicksAndKeysOfTheFocusedTableReachTheViewer) {
  const fs::path app = CopyApplication();
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "240", app.string()}, {{"TZ", "UTC"}});
  // The panel's window: the program's window of the panel's size.
  desktop::TRect at;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
      const auto g = X.Geometry(w);
      if (g && g->Width == 600 && g->Height == 400) {
        at = *g;
        return true;
      }
    }
    return false;
  })) << Log(run);
  ASSERT_TRUE(WaitLogged(run, "table type  0", 1)) << Log(run);
  ASSERT_TRUE(WaitLogged(run, "tool bar  true", 1)) << Log(run);
  // Both alarms rose; the first row, the newest, names one of them.
  ASSERT_TRUE(WaitLogged(run, "rows  2", 1)) << "the rises of the alarms\n" << Log(run);
  ASSERT_TRUE(WaitLogged(run, "last kind", 1)) << Log(run);
  const std::string clicked = LoggedAfter(Log(run), "rows  2", "first");
  const std::string below = LoggedAfter(Log(run), "rows  2", "last");
  ASSERT_FALSE(clicked.empty()) << Log(run);
  ASSERT_NE(clicked, below) << Log(run);
  auto pause = [] { (void)desktop::WaitUntil([] { return false; }, kClickPauseMs); };

  // A click on the newest row gives the table the focus and selects it;
  // Tab leaves the selection where it is, and Return confirms that row:
  // the core's confirmation comes back as a row.
  ASSERT_TRUE(X.Click(at.X + kRowX, at.Y + kRowY));
  pause();
  ASSERT_TRUE(X.Key("Tab"));
  pause();
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(WaitLogged(run, "rows  3", 1)) << "Return confirmed nothing\n" << Log(run);
  ASSERT_TRUE(WaitLogged(run, "last kind", 2)) << Log(run);
  EXPECT_EQ(clicked, ConfirmedAfter(Log(run), "rows  3")) << "Return confirmed another row than the one picked\n"
                                                            << Log(run);

  // The viewer's Alt keys while the table holds the focus.
  ASSERT_TRUE(X.Key("alt+v"));
  EXPECT_TRUE(WaitLogged(run, "table type  1", 1)) << "Alt+V did not reach the viewer\n" << Log(run);

  // The tool bar's tool, clicked while the table holds the focus.
  pause();
  ASSERT_TRUE(X.Click(at.X + kTypeToolX, at.Y + kToolY));
  EXPECT_TRUE(WaitLogged(run, "table type  0", 2)) << "the tool's click did not reach the viewer\n" << Log(run);

  pause();
  ASSERT_TRUE(X.Click(at.X + kRowX, at.Y + kRowY));
  pause();
  ASSERT_TRUE(X.Key("alt+o"));
  EXPECT_TRUE(WaitLogged(run, "tool bar  false", 1)) << "Alt+O did not reach the viewer\n" << Log(run);

  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(AlarmViewerDesktop);

}  // namespace
