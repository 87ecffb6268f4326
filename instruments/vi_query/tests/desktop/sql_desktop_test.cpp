// The sql instrument at a real desktop: the runtime host runs the fixture
// sql_app.qk (its data source a SQLite file beside it) on a private X
// display, with and without a window manager, and real X input drives the
// results sheet: a click on a table of the tree shows it (OnTableSelect),
// a click on a cell selects it (OnCellSelect with its row and column), a
// row's number the row (OnRowSelect), a column's title the column
// (OnColumnSelect);
// the program's log shows each, and at the end the look file is written
// beside the application.
#include <signal.h>
#include <sqlite3.h>

#include <fstream>
#include <string>

#include "desktop_fixture.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;

// Where the fixture's panel (400 x 300, the instrument filling it) shows
// the tree and the table (points of the panel's window, as the picture of
// the instrument with its tree lays them out): the third table of the
// tree, the second row's second cell, the third row's number and the
// second column's title.
struct TPlace {
  int X, Y;
};
constexpr TPlace kItemsInTree{80, 76};
constexpr TPlace kNullCell{300, 48};
constexpr TPlace kThirdRowNumber{158, 78}, kNameTitle{310, 9};
constexpr int kPanelWidth = 400, kPanelHeight = 300;

class SqlDesktop : public desktop::CDesktopTest {
 protected:
  // The fixture, its data source and its database in a folder of their own.
  fs::path CopyApplication() {
    const fs::path dir = Folder / "app";
    fs::create_directories(dir);
    const fs::path app = dir / "sql_app.qk";
    std::ofstream(app, std::ios::binary)
        << w32::Utf8ToCp1250(desktop::ReadFileText(fs::path(QK_TEST_DATA_DIR) / "sql_app.qk"));
    const fs::path db = dir / "query.db";
    std::ofstream(dir / "query.dsn") << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << db.string() << "\n";
    sqlite3* h = nullptr;
    sqlite3_open(db.c_str(), &h);
    sqlite3_exec(h,
                 "CREATE TABLE vq_items (id INTEGER PRIMARY KEY, name VARCHAR(20), qty REAL);"
                 "INSERT INTO vq_items VALUES (1, 'alpha', 1.5);"
                 "INSERT INTO vq_items VALUES (2, NULL, 2);"
                 "INSERT INTO vq_items VALUES (3, 'gamma', 3);"
                 "CREATE TABLE \"vq_Zeta\" (z INTEGER); CREATE TABLE vq_alpha (a INTEGER);"
                 "CREATE VIEW vq_view AS SELECT id, name FROM vq_items;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(h);
    return app;
  }
};

TEST_P(SqlDesktop, ClicksOnTheTreeAndACellFireTheirEvents) {
  const fs::path app = CopyApplication();
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "240", app.string()}, {{"TZ", "UTC"}});
  desktop::TRect at;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
      const auto g = X.Geometry(w);
      if (g && g->Width == kPanelWidth && g->Height == kPanelHeight) {
        at = *g;
        return true;
      }
    }
    return false;
  })) << run.Out() << run.Err();
  // A debug line of the log ("D [time] text"; a value follows its label).
  const auto logged = [&](const std::string& line) {
    return desktop::WaitUntil([&] { return (run.Out() + run.Err()).find("] " + line) != std::string::npos; });
  };
  const auto loggedValue = [&](const std::string& label, const std::string& value) {
    return desktop::WaitUntil([&] {
      const std::string all = run.Out() + run.Err();
      return all.find("] " + label + " " + value + "\n") != std::string::npos ||
             all.find("] " + label + " = " + value + "\n") != std::string::npos;
    });
  };
  ASSERT_TRUE(logged("OnOpenDatabase " + (app.parent_path() / "query.db").string())) << run.Out() << run.Err();
  ASSERT_TRUE(X.Click(at.X + kItemsInTree.X, at.Y + kItemsInTree.Y));
  EXPECT_TRUE(logged("OnTableSelect vq_items")) << run.Out() << run.Err();
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(at.X + kNullCell.X, at.Y + kNullCell.Y));
  EXPECT_TRUE(loggedValue("OnCellSelect vq_items", "2")) << run.Out() << run.Err();
  EXPECT_TRUE(loggedValue("column", "2")) << run.Out() << run.Err();
  // The third row's number selects the row, the column title "name" the
  // column.
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(at.X + kThirdRowNumber.X, at.Y + kThirdRowNumber.Y));
  EXPECT_TRUE(loggedValue("OnRowSelect vq_items", "3")) << run.Out() << run.Err();
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(at.X + kNameTitle.X, at.Y + kNameTitle.Y));
  EXPECT_TRUE(loggedValue("OnColumnSelect vq_items name", "2")) << run.Out() << run.Err();
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  EXPECT_TRUE(fs::exists(app.parent_path() / "query_look.ini"));
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(SqlDesktop);

}  // namespace
