// The sql instrument in the environment at a real desktop: qk5 opens the
// fixture sql_login.qk on a private X display, with and without a window
// manager; real X input opens the instrument from the tree (its panel
// opened, a double click), sizes the inspector from outside, opens the
// password's editor (a click selects the cell, a second opens it), erases
// the old password key by key and types a new one, Enter and F12 apply
// and Ctrl+S saves: the saved source holds the new password and the user
// name unchanged.
#include <signal.h>

#include <QImage>

#include <string>

#include "screen.h"

namespace {

namespace fs = std::filesystem;
using desktop_test::WaitScreen;

struct TInspectorSpot {
  int X, Y;
};
// Points of the main window: the plus sign of the panel in the tree and
// the instrument below it once it opens.
constexpr TInspectorSpot kPanelPlus{34, 120}, kSqlInTree{68, 137};
// The password's value cell of the inspector at 700 x 600.
constexpr int kSqlInspectorW = 700, kSqlInspectorH = 600;
constexpr TInspectorSpot kPasswordCell{215, 178};
// The fixture's password: "ta'jne".
constexpr int kOldPasswordLength = 6;

class SqlInspectorDesktop : public desktop::CDesktopTest {};

TEST_P(SqlInspectorDesktop, APasswordTypedIntoTheInspectorIsSaved) {
  const fs::path app = Folder / "app" / "sql_login.qk";
  fs::create_directories(app.parent_path());
  fs::copy_file(fs::path(QK_IDE_TEST_DATA_DIR) / "sql_login.qk", app);
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "240", app.string()});
  desktop::TWindow main = 0;
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  ASSERT_TRUE(WaitScreen(X, Folder / "tree.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, at.Y + kPanelPlus.Y, at.X + kPanelPlus.X + 25, at.X + kPanelPlus.X + 60);
  })) << qk5.Err();
  ASSERT_TRUE(X.Click(at.X + kPanelPlus.X, at.Y + kPanelPlus.Y));
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.DoubleClick(at.X + kSqlInTree.X, at.Y + kSqlInTree.Y));
  const desktop::TWindow inspector = X.WaitWindow("^sql q$", qk5.Pid());
  ASSERT_NE(0u, inspector) << qk5.Err();
  ASSERT_TRUE(X.Resize(inspector, kSqlInspectorW, kSqlInspectorH));
  std::optional<desktop::TRect> g;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    g = X.Geometry(inspector);
    return g && g->Width == kSqlInspectorW && g->Height == kSqlInspectorH;
  }));
  X.Activate(inspector);
  ASSERT_TRUE(X.Click(g->X + kPasswordCell.X, g->Y + kPasswordCell.Y));
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(g->X + kPasswordCell.X, g->Y + kPasswordCell.Y));
  std::string erase = "End";
  for (int i = 0; i < kOldPasswordLength; ++i) erase += " BackSpace";
  ASSERT_TRUE(X.Key(erase));
  ASSERT_TRUE(X.Type("nove"));
  X.Screenshot(Folder / "typed.png");
  ASSERT_TRUE(X.Key("Return F12"));

  ASSERT_TRUE(X.Activate(main));
  ASSERT_TRUE(X.Click(at.X + 600, at.Y + 30));
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(X.Key("ctrl+s"));
  std::string saved;
  const bool ok = desktop::WaitUntil([&] {
    saved = desktop::ReadFileText(app);
    return saved.find("password = 'nove';") != std::string::npos;
  }, 30000);
  EXPECT_TRUE(ok) << saved;
  EXPECT_NE(std::string::npos, saved.find("user_name = 'operator';")) << saved;
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(SqlInspectorDesktop);

}  // namespace
