// The data inspector with the real mouse and keyboard: a variable added by
// a click on the list's "<přidat>" row, its name typed over the proposed
// one (which the row's editor opens selected) and its initial value typed
// into its cell, and a second one added by the same row, reach the saved
// source. A close takes a value still being typed in a cell before it
// asks: Alt+F4 asks about the unsaved source and Zrušit keeps the window,
// the title bar's close box asks again and Ano saves what was typed; a
// stop signal keeps it in the recovery file.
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

#include "frames.h"
#include "screen.h"

namespace {

constexpr int kVarPlusX = 30, kVarPlusY = 188, kScalarX = 100, kScalarY = 205;
constexpr int kNewRowY = 250, kNameX = 353, kTypeX = 460, kInitValueX = 760;
// The first variable's row.
constexpr int kFirstRowY = 146;
// The row that adds one once the first is added.
constexpr int kRowStep = 26;
// Inside the current cell after the value is typed (the comment column of
// the new row), within its frame.
constexpr int kCommentX0 = 870, kCommentX1 = 940, kCellInsideH = 8;

class DataInspector : public desktop_test::CPlantTest {
 protected:
  // The plant open on the data inspector's "Skalární" list of the "var"
  // section.
  void OpenScalarList() {
    ASSERT_NO_FATAL_FAILURE(OpenPlant());
    ASSERT_TRUE(X.Click(At.X + desktop_test::kDataTabX, At.Y + desktop_test::kTabRowY));
    // The tree shows the data elements ("var" on its row), then, once the
    // section opens, its lists below it.
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "inspector.png", [&](const QImage& p) {
      return p.pixel(At.X + 900, At.Y + 400) != qRgb(255, 255, 255) &&
             desktop_test::TextOnRow(p, At.Y + kVarPlusY, At.X + 65, At.X + 80);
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
  }
  // Ctrl+S, and whether the saved text then holds the words, one after
  // the other.
  bool Saves(const char* first, const char* then) {
    if (!X.Key("ctrl+s")) return false;
    return desktop::WaitUntil([&] {
      const std::string saved = desktop::ReadFileText(Plant);
      const std::size_t at = saved.find(first);
      return at != std::string::npos && saved.find(then, at) != std::string::npos;
    }, 30000);
  }
  // The variable "pressure" added by the row that adds one and saved (the
  // source as saved in saved), then 7 typed into its initial value and not
  // confirmed.
  void SavedVariableWithAValueTyped(std::string* saved = nullptr) {
    ASSERT_TRUE(X.Click(At.X + kNameX, At.Y + kNewRowY));
    ASSERT_TRUE(X.Type("pressure"));
    ASSERT_TRUE(X.Key("Return Escape"));
    ASSERT_TRUE(Saves("pressure : real", ";"));
    if (saved != nullptr) *saved = desktop::ReadFileText(Plant);
    ASSERT_TRUE(X.Click(At.X + kInitValueX, At.Y + kNewRowY));
    ASSERT_TRUE(X.Type("7"));
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "typed.png", [&](const QImage& p) {
      return desktop_test::TextOnRow(p, At.Y + kNewRowY, At.X + kInitValueX - 20, At.X + kInitValueX + 20);
    }));
  }
  // The environment's question about the unsaved source, painted (0 when
  // none came).
  desktop::TWindow SaveQuestion(const char* picture) {
    return desktop_test::WaitPaintedBox(X, *Qk5, "Quorvik Lab", Main, Folder / picture);
  }
};

TEST_P(DataInspector, AVariableTypedIntoTheCellsIsSaved) {
  ASSERT_NO_FATAL_FAILURE(OpenScalarList());
  desktop::CProgram& qk5 = *Qk5;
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

TEST_P(DataInspector, ACloseTakesTheValueStillBeingTypedAndAsks) {
  ASSERT_NO_FATAL_FAILURE(OpenScalarList());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_NO_FATAL_FAILURE(SavedVariableWithAValueTyped());
  ASSERT_TRUE(X.Key("alt+F4"));
  desktop::TWindow box = SaveQuestion("alt_f4.png");
  ASSERT_NE(0u, box) << "Alt+F4 asked nothing: the typed value was dropped\n" << qk5.Err();
  ASSERT_TRUE(desktop_test::ClickBoxButton(X, box, desktop_test::kCancelFromRight));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); }));
  ASSERT_TRUE(qk5.Running());
  // The value is in the application now; saved, then the next variable's
  // name typed into the row that adds one, not confirmed, and the close
  // box.
  ASSERT_TRUE(Saves("pressure : real", "init_value = 7"));
  ASSERT_TRUE(X.Click(At.X + kNameX, At.Y + kNewRowY + kRowStep));
  ASSERT_TRUE(X.Type("spare"));
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "named.png", [&](const QImage& p) {
    return desktop_test::TextOnRow(p, At.Y + kNewRowY + kRowStep, At.X + kNameX - 20, At.X + kNameX + 20);
  }));
  ASSERT_TRUE(X.Click(desktop_test::BoxX(At, desktop_test::kSizingFrame, 0), desktop_test::TitleY(At, desktop_test::kSizingFrame)));
  box = SaveQuestion("close_box.png");
  ASSERT_NE(0u, box) << "the close box asked nothing: the typed name was dropped\n" << qk5.Err();
  ASSERT_TRUE(desktop_test::ClickBoxButton(X, box, desktop_test::kYesFromRight));
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
  const std::string saved = desktop::ReadFileText(Plant);
  EXPECT_NE(std::string::npos, saved.find("spare : real", saved.find("pressure : real"))) << saved.substr(0, 1600);
}

// Every cell editor opens with its text selected, so that what is typed
// replaces it: "boolean" typed into flow's type cell (real) and "7" into
// ticks' initial value (0) are saved as typed.
TEST_P(DataInspector, TypingReplacesWhatACellShows) {
  ASSERT_NO_FATAL_FAILURE(OpenScalarList());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_TRUE(X.Click(At.X + kTypeX, At.Y + kFirstRowY + kRowStep));
  ASSERT_TRUE(X.Type("boolean"));
  ASSERT_TRUE(X.Key("Return Escape"));
  ASSERT_TRUE(X.Click(At.X + kInitValueX, At.Y + kFirstRowY + 3 * kRowStep));
  ASSERT_TRUE(X.Type("7"));
  ASSERT_TRUE(X.Key("Return Escape"));
  const bool saved = Saves("flow : boolean", "init_value = 7");
  EXPECT_TRUE(saved) << desktop::ReadFileText(Plant).substr(0, 1200);
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

// A stop signal keeps a value still being typed in the recovery file, and
// the source file stays as it was.
TEST_P(DataInspector, AStopKeepsTheValueStillBeingTyped) {
  ASSERT_NO_FATAL_FAILURE(OpenScalarList());
  desktop::CProgram& qk5 = *Qk5;
  std::string source;
  ASSERT_NO_FATAL_FAILURE(SavedVariableWithAValueTyped(&source));
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
  const desktop::fs::path kept = Plant.parent_path() / "plant.recovery.qk";
  EXPECT_NE(std::string::npos, qk5.Err().find("kept in " + kept.string())) << qk5.Err();
  const std::string recovered = desktop::ReadFileText(kept);
  const std::size_t at = recovered.find("pressure : real");
  ASSERT_NE(std::string::npos, at) << recovered.substr(0, 1200);
  EXPECT_NE(std::string::npos, recovered.find("init_value = 7", at)) << recovered.substr(at, 400);
  EXPECT_EQ(source, desktop::ReadFileText(Plant)) << "the source file is untouched";
}

QK_DESKTOP_CASES(DataInspector);

}  // namespace
