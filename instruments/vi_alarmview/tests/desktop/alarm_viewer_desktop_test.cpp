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
// each step. The viewer's dialogs (the alarm list, the print range) take
// keys through the X server too.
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

class AlarmViewerDesktop : public desktop::CDesktopTest {
 protected:
  // A fixture in the system's code page, in a folder of its own.
  fs::path CopyApplication(const std::string& name = "alarm_desktop.qk") {
    const fs::path app = Folder / "app" / name;
    fs::create_directories(app.parent_path());
    std::ofstream(app, std::ios::binary) << desktop::ReadFileText(fs::path(QK_TEST_DATA_DIR) / name);
    return app;
  }
  // The panel's window: the program's window of the panel's size.
  bool PanelWindow(const desktop::CProgram& run, desktop::TRect& at) {
    return desktop::WaitUntil([&] {
      for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
        const auto g = X.Geometry(w);
        if (g && g->Width == 600 && g->Height == 400) {
          at = *g;
          return true;
        }
      }
      return false;
    });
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
  desktop::TRect at;
  ASSERT_TRUE(PanelWindow(run, at)) << Log(run);
  ASSERT_TRUE(WaitLogged(run, "table type  0", 1)) << Log(run);
  ASSERT_TRUE(WaitLogged(run, "tool bar  true", 1)) << Log(run);
  // Both alarms rose; the first row, the newest, names one of them.
  ASSERT_TRUE(WaitLogged(run, "rows  2", 1)) << "the rises of the alarms\n" << Log(run);
  ASSERT_TRUE(WaitLogged(run, "last kind", 1)) << Log(run);
  const std::string clicked = LoggedAfter(Log(run), "rows  2", "first");
  const std::string below = LoggedAfter(Log(run), "rows  2", "last");
  ASSERT_FALSE(clicked.empty()) << Log(run);
  ASSERT_NE(clicked, below) << Log(run);
  auto pause = [&] { X.AfterDoubleClickTime(); };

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

// The viewer's dialogs through its pop-up menu (Alt+F1 and the items'
// underlined letters). The alarm list dialog: End picks the last element
// of the tree, the blank key unchecks it and Return confirms, so the saved
// settings hold the group without it. Print asks the range in the time
// interval dialog: Escape prints nothing, and Print comes back; Return
// prints the offered range, with only the elements left in the list.
TEST_P(AlarmViewerDesktop, TheAlarmListAndThePrintRangeDialogsTakeRealInput) {
  const fs::path app = CopyApplication("alarm_dialogs.qk");
  const fs::path pdf = Folder / "printed.pdf";
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "240", app.string()},
                                 {{"TZ", "UTC"}, {"QK_PRINT_FILE", pdf.string()}});
  desktop::TRect at;
  ASSERT_TRUE(PanelWindow(run, at)) << Log(run);
  ASSERT_TRUE(WaitLogged(run, "rows  2", 1)) << "the rises of the alarms\n" << Log(run);
  auto pause = [&] { X.AfterDoubleClickTime(); };
  auto menu = [&](const char* letter) {
    pause();
    ASSERT_TRUE(X.Click(at.X + kRowX, at.Y + kRowY));
    pause();
    ASSERT_TRUE(X.Key("alt+F1"));
    pause();
    ASSERT_TRUE(X.Key(letter));
  };
  auto waitDialog = [&](const std::string& name) {
    desktop::TWindow w = 0;
    EXPECT_TRUE(desktop::WaitUntil([&] {
      const auto found = X.FindWindows(name, run.Pid());
      if (found.empty()) return false;
      w = found.back();
      return X.IsViewable(w);
    })) << name << "\n" << Log(run);
    return w;
  };

  // "Seznam alarmů...": the last element (tank.hot) unchecked, confirmed.
  menu("s");
  const desktop::TWindow list = waitDialog("^Seznam alarm");
  ASSERT_NE(list, 0u);
  if (WithWindowManager()) (void)X.Activate(list);
  pause();
  ASSERT_TRUE(X.Key("End"));
  ASSERT_TRUE(X.Key("space"));
  pause();
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.WaitNoWindow("^Seznam alarm", run.Pid())) << Log(run);
  // "Uložit nastavení": the group without the element.
  menu("u");
  fs::path saved;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (const auto& f : fs::directory_iterator(app.parent_path()))
      if (f.path().extension() == ".qks" && desktop::ReadFileText(f.path()).find("end_data_group") != std::string::npos) {
        saved = f.path();
        return true;
      }
    return false;
  })) << "no settings saved\n" << Log(run);
  const std::string settings = desktop::ReadFileText(saved);
  EXPECT_NE(std::string::npos, settings.find("item = tank.high")) << settings;
  EXPECT_EQ(std::string::npos, settings.find("tank.hot")) << "the unchecked element stays in the group\n" << settings;

  // "Tisknout": the range asked, Escape prints nothing.
  menu("i");
  desktop::TWindow range = waitDialog("interval$");
  ASSERT_NE(range, 0u);
  if (WithWindowManager()) (void)X.Activate(range);
  pause();
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(X.WaitNoWindow("interval$", run.Pid())) << Log(run);
  pause();
  EXPECT_FALSE(fs::exists(pdf)) << "printed after Escape";
  // Print again (enabled once the copy has gone): Return prints.
  menu("i");
  range = waitDialog("interval$");
  ASSERT_NE(range, 0u);
  if (WithWindowManager()) (void)X.Activate(range);
  pause();
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.WaitNoWindow("interval$", run.Pid())) << Log(run);
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::exists(pdf) && fs::file_size(pdf) > 0; })) << Log(run);
  const fs::path text = Folder / "printed.txt";
  std::string out;
  ASSERT_EQ(0, X.Run({"pdftotext", "-layout", pdf.string(), text.string()}, &out)) << out;
  const std::string printed = desktop::ReadFileText(text);
  EXPECT_NE(std::string::npos, printed.find("tank.high")) << printed;
  EXPECT_EQ(std::string::npos, printed.find("tank.hot")) << printed;

  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(AlarmViewerDesktop);

}  // namespace
