// The backup instrument's list in the environment at a real desktop: qk5
// opens the fixture backup.qk on a private X display, with and without a
// window manager; real X input opens the backup from the tree of invisible
// instruments (a double click), sizes its inspector from outside as a
// desktop does, clicks the list's cell and its drop-down button, picks a
// variable in the pane that opens, adds it, confirms the pane, applies with
// F12 and saves with Ctrl+S: the saved source's list holds the variable
// after the one it had.
#include <signal.h>

#include <QImage>

#include <fstream>
#include <string>

#include "screen.h"

namespace {

namespace fs = std::filesystem;
using desktop_test::WaitScreen;

// Points of the main window: the plus sign of the "backup" class in the
// tree's invisible part and the instrument below it once it opens.
struct TSpot {
  int X, Y;
};
constexpr TSpot kClassPlus{34, 165}, kInstrument{82, 185};
// Points of the inspector at 700 x 600: the list's value cell and its
// drop-down button; in the pane under it, the variable s1 in the list of
// those available, the add button and the pane's OK.
constexpr int kInspectorW = 700, kInspectorH = 600;
constexpr TSpot kListCell{190, 179}, kDropDown{242, 179};
constexpr TSpot kVariableS1{180, 267}, kAdd{268, 235}, kPaneOK{353, 208};
constexpr char kInspectorName[] = "^backup b$";

class BackupDesktop : public desktop::CDesktopTest {};

TEST_P(BackupDesktop, AVariableAddedInTheListsPaneIsSaved) {
  const fs::path app = Folder / "app" / "backup.qk";
  fs::create_directories(app.parent_path());
  fs::copy_file(fs::path(QK_IDE_TEST_DATA_DIR) / "backup.qk", app);
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "240", app.string()});
  desktop::TWindow main = 0;
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  // The tree shows the class of the backup among the invisible ones.
  ASSERT_TRUE(WaitScreen(X, Folder / "tree.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, at.Y + kClassPlus.Y, at.X + kClassPlus.X + 20, at.X + kClassPlus.X + 60);
  })) << qk5.Err();
  ASSERT_TRUE(X.Click(at.X + kClassPlus.X, at.Y + kClassPlus.Y));
  ASSERT_TRUE(WaitScreen(X, Folder / "opened.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, at.Y + kInstrument.Y, at.X + kInstrument.X - 4, at.X + kInstrument.X + 8);
  }));
  ASSERT_TRUE(X.DoubleClick(at.X + kInstrument.X, at.Y + kInstrument.Y));
  const desktop::TWindow inspector = X.WaitWindow(kInspectorName, qk5.Pid());
  ASSERT_NE(0u, inspector) << qk5.Err();
  ASSERT_TRUE(X.Resize(inspector, kInspectorW, kInspectorH));
  std::optional<desktop::TRect> g;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    g = X.Geometry(inspector);
    return g && g->Width == kInspectorW && g->Height == kInspectorH;
  }));
  const auto click = [&](const TSpot& p) { return X.Click(g->X + p.X, g->Y + p.Y); };

  // The cell, then its drop-down: the pane with the available variables
  // and the list's (its white lists under the cell).
  ASSERT_TRUE(click(kListCell));
  ASSERT_TRUE(WaitScreen(X, Folder / "cell.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, g->Y + kListCell.Y, g->X + kListCell.X - 50, g->X + kListCell.X);
  }));
  ASSERT_TRUE(click(kDropDown));
  ASSERT_TRUE(WaitScreen(X, Folder / "pane.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, g->Y + kVariableS1.Y, g->X + kVariableS1.X - 10, g->X + kVariableS1.X + 10) &&
           desktop_test::TextOnRow(p, g->Y + kAdd.Y, g->X + kAdd.X - 20, g->X + kAdd.X + 20);
  })) << "the pane did not open under the cell";
  ASSERT_TRUE(click(kVariableS1));
  ASSERT_TRUE(click(kAdd));
  ASSERT_TRUE(click(kPaneOK));
  ASSERT_TRUE(X.Key("F12"));

  // Saved from the main window.
  ASSERT_TRUE(X.Activate(main));
  ASSERT_TRUE(X.Click(at.X + 600, at.Y + 30));
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(X.Key("ctrl+s"));
  std::string saved;
  const bool ok = desktop::WaitUntil([&] {
    saved = desktop::ReadFileText(app);
    const std::size_t list = saved.find("list");
    const std::size_t first = saved.find("var = PUMPA;", list);
    return list != std::string::npos && first != std::string::npos &&
           saved.find("var = s1;", first) != std::string::npos && saved.find("end_list", first) != std::string::npos;
  }, 30000);
  EXPECT_TRUE(ok) << saved;
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(BackupDesktop);

}  // namespace
