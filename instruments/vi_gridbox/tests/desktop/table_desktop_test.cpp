// The table instrument at a real desktop: the runtime host runs the
// fixture table_desktop.qk in a window of a private X display, with and
// without a window manager. The screenshot shows the values the bindings
// wrote in their cells, a real click on the table takes the focus without
// changing what it shows, and the table the application saved holds the
// same cells.
#include <signal.h>

#include <QImage>

#include <string>

#include "desktop_fixture.h"
#include "dv_grid/tableview.h"
#include "pictures.h"
#include "views/view.h"

namespace {

namespace fs = std::filesystem;
using desktop_test::WaitScreen;

// The panel "main" (320 x 200) and its table at (10, 10); the cells B2
// (the level), B3 (the counter) and D6 (the array's third value) on the
// view's default grid.
constexpr int kPanelW = 320, kPanelH = 200;
struct TCellBox {
  int X0, Y0, X1, Y1;
};
constexpr TCellBox kB2{70, 28, 122, 43}, kB3{70, 45, 122, 60}, kD6{180, 96, 234, 111};

bool HasText(const QImage& p, const desktop::TRect& at, const TCellBox& box) {
  for (int y = box.Y0; y <= box.Y1; ++y)
    if (desktop_test::TextOnRow(p, at.Y + y, at.X + box.X0, at.X + box.X1)) return true;
  return false;
}

class TableDesktop : public desktop::CDesktopTest {};

TEST_P(TableDesktop, TheBindingsValuesShowAndTheSavedTableHoldsThem) {
  const fs::path app = Folder / "app" / "table_desktop.qk";
  fs::create_directories(app.parent_path());
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "table_desktop.qk", app);
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "240", app.string()}, {{"TZ", "UTC"}});
  desktop::TRect at;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
      const auto g = X.Geometry(w);
      if (g && g->Width == kPanelW && g->Height == kPanelH) {
        at = *g;
        return true;
      }
    }
    return false;
  })) << run.Out() << run.Err();
  const auto log = [&] { return run.Out() + run.Err(); };
  ASSERT_TRUE(desktop::WaitUntil([&] { return log().find("end") != std::string::npos; })) << log();
  ASSERT_TRUE(WaitScreen(X, Folder / "values.png", [&](const QImage& p) {
    return HasText(p, at, kB2) && HasText(p, at, kB3) && HasText(p, at, kD6);
  })) << log();
  // A real click on an empty cell: the table takes the focus; its values stay.
  ASSERT_TRUE(X.Click(at.X + 200, at.Y + 150));
  ASSERT_TRUE(WaitScreen(X, Folder / "clicked.png", [&](const QImage& p) {
    return HasText(p, at, kB2) && HasText(p, at, kD6);
  })) << log();
  EXPECT_NE(log().find("zpět  10"), std::string::npos) << log();
  const fs::path saved = app.parent_path() / "desktop.TBW";
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::exists(saved); })) << log();
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();

  // The saved table, read by a table view of the test's own.
  ASSERT_TRUE(view::Init_());
  dv_grid::Init_();
  dv_grid::CTableView reader;
  reader.Init(dv_grid::kMaxRows, dv_grid::kMaxCols, vcore::TRect{0, 0, 400, 200});
  char err[64] = "";
  const std::string path = saved.string();
  ASSERT_TRUE(reader.Open(qk::DWORD(path.size()), path.c_str(), sizeof err - 1, err)) << err;
  sw_dta::CDataTable& t = *reader.PDTA;
  const struct {
    int row, col;
    double value;
  } cells[] = {{1, 1, 62.5}, {2, 1, 5}, {3, 1, 10}, {5, 1, 5}, {5, 2, 50}, {5, 3, 500}};
  for (const auto& c : cells) {
    t.SeekLayerElem(1, c.row, c.col);
    ASSERT_TRUE(t.GetElem()) << c.row << " " << c.col;
    EXPECT_EQ(gr_dta::ItemReal(t.item), c.value) << c.row << " " << c.col;
  }
  reader.Done();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(TableDesktop);

}  // namespace
