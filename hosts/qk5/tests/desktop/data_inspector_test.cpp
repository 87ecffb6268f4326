// The data inspector with the real mouse and keyboard: a variable added by
// a click on the list's "<přidat>" row, its name typed over the proposed
// one (which the row's editor opens selected) and its initial value typed
// into its cell, and a second one added by the same row, reach the saved
// source.
// The typed keys reach the cell editors, which sit in the right pane while
// the tree pane on the left held the selection before; the current cell is
// framed, its text readable, not filled black.
//
// Where things are (points of the window): the tree's "var" section at
// its plus sign (30, 188), its "Skalární" list below it (100, 205) once
// open; in that list the plant's four variables fill rows from y 146 in
// steps of 26, the row that adds one comes next (y 250); the name column
// starts at x 330, the initial value's at x 750.
#include <signal.h>

#include <sstream>

#include "screen.h"

namespace {

class DataInspector : public desktop_test::CPlantTest {};

constexpr int kVarPlusX = 30, kVarPlusY = 188, kScalarX = 100, kScalarY = 205;
constexpr int kNewRowY = 250, kNameX = 353, kInitValueX = 760;
// The row that adds one once the first is added.
constexpr int kRowStep = 26;
// Inside the current cell after the value is typed (the comment column of
// the new row), within its frame.
constexpr int kCommentX0 = 870, kCommentX1 = 940, kCellInsideH = 8;

TEST_P(DataInspector, AVariableTypedIntoTheCellsIsSaved) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_TRUE(X.Click(At.X + desktop_test::kDataTabX, At.Y + desktop_test::kTabRowY));
  // The tree shows the data elements ("var" on its row), then, once the
  // section opens, its lists below it.
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "inspector.png", [&](const QImage& p) {
    return p.pixel(At.X + 900, At.Y + 400) != qRgb(255, 255, 255) && desktop_test::TextOnRow(p, At.Y + kVarPlusY, At.X + 65, At.X + 80);
  }));
  ASSERT_TRUE(X.Click(At.X + kVarPlusX, At.Y + kVarPlusY));
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "var_open.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, At.Y + kScalarY, At.X + 80, At.X + 130);
  }));
  ASSERT_TRUE(X.Click(At.X + kScalarX, At.Y + kScalarY));
  // The list: the white sheet in the right pane.
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "list.png", [&](const QImage& p) {
    return p.pixel(At.X + 900, At.Y + 400) == qRgb(255, 255, 255);
  }));
  ASSERT_TRUE(X.Click(At.X + kNameX, At.Y + kNewRowY));
  X.Screenshot(Folder / "added.png");
  ASSERT_TRUE(X.Type("pressure"));
  ASSERT_TRUE(X.Key("Return Escape"));
  ASSERT_TRUE(X.Click(At.X + kInitValueX, At.Y + kNewRowY));
  ASSERT_TRUE(X.Type("7"));
  ASSERT_TRUE(X.Key("Return Escape"));
  // The current cell, the comment beside the typed value, is framed: its
  // inside stays white, not a black block.
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "typed.png", [&](const QImage& p) {
    for (int y = At.Y + kNewRowY; y <= At.Y + kNewRowY + kCellInsideH; ++y)
      for (int x = At.X + kCommentX0; x <= At.X + kCommentX1; ++x)
        if (p.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
  })) << "the current cell is not white inside its frame (typed.png)";
  // A second one by the same row, now one lower.
  ASSERT_TRUE(X.Click(At.X + kNameX, At.Y + kNewRowY + kRowStep));
  ASSERT_TRUE(X.Type("spare"));
  ASSERT_TRUE(X.Key("Return Escape"));
  ASSERT_TRUE(X.Key("ctrl+s"));
  std::string saved;
  const bool ok = desktop::WaitUntil([&] {
    saved = desktop::ReadFileText(Plant);
    const std::size_t at = saved.find("pressure : real");
    return at != std::string::npos && saved.find("init_value = 7", at) != std::string::npos &&
           saved.find("spare : real", at) != std::string::npos;
  }, 30000);
  X.Screenshot(Folder / "saved.png");
  EXPECT_TRUE(ok) << saved.substr(0, 1200);
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(DataInspector);

}  // namespace
