// The environment's text page with a real mouse and keyboard: a click
// into the source, typing, Delete, Backspace and a selection dragged with
// the mouse reach the text as the keys say, and Ctrl+S saves exactly that
// text (no control character in it), the old file going to the .BAK.
#include <signal.h>

#include <algorithm>
#include <sstream>

#include "screen.h"

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

class SourceEditing : public desktop_test::CPlantTest {};

TEST_P(SourceEditing, TypedDeletedAndDraggedTextIsSavedExactly) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  const desktop::TRect at = At;
  const auto bak = Plant.parent_path() / "plant.BAK";
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, at, Folder));
  // The source's first line starts at 17, 79 of the window, a line every
  // 15 points.
  auto line = [&](int n) { return at.Y + 79 + 15 * (n - 1); };

  // An edit that changes nothing, saved: the file then holds the text as
  // the editor writes it, which the real edits below start from.
  ASSERT_TRUE(X.Click(at.X + 30, line(1)));
  ASSERT_TRUE(X.Key("ctrl+Home"));
  ASSERT_TRUE(X.Type("x"));
  ASSERT_TRUE(X.Key("BackSpace ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return desktop::fs::exists(bak); })) << qk5.Err();
  std::string written;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    written = desktop::ReadFileText(Plant);
    return !written.empty() && written.rfind("comment", 0) == 0;
  })) << written;

  // "ab", Backspace, Delete at the start; the third line selected by a
  // drag from its start to beyond its end and typed over.
  ASSERT_TRUE(X.Click(at.X + 300, line(2)));
  ASSERT_TRUE(X.Key("ctrl+Home"));
  ASSERT_TRUE(X.Type("ab"));
  ASSERT_TRUE(X.Key("BackSpace Delete"));
  ASSERT_TRUE(X.Drag(at.X + 14, line(3), at.X + 1000, line(3)));
  ASSERT_TRUE(X.Type("Z"));
  ASSERT_TRUE(X.Key("ctrl+s"));
  std::vector<std::string> expected = SplitLines(written);
  ASSERT_GT(expected.size(), 3u);
  expected[0] = "a" + expected[0].substr(1);
  expected[2] = "Z";
  std::string saved;
  const bool changed = desktop::WaitUntil([&] {
    saved = desktop::ReadFileText(Plant);
    return saved != written && SplitLines(saved) == expected;
  });
  EXPECT_TRUE(changed) << saved.substr(0, 300);
  EXPECT_EQ(std::string::npos, saved.find('\x7f'));
  EXPECT_EQ(written, desktop::ReadFileText(bak)) << "the .BAK holds the file before the save";
  X.Screenshot(Folder / "edited.png");
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

// Return typed into the plant's source, whose lines end in LF alone, and
// on the blank line after its comment: the saved file keeps LF line ends
// throughout, no CR in it.
TEST_P(SourceEditing, ReturnTakesTheFilesOwnLineEnds) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  const std::string original = desktop::ReadFileText(Plant);
  ASSERT_EQ(std::string::npos, original.find('\r'));
  const std::size_t blank = original.find("\n\n");
  ASSERT_NE(std::string::npos, blank);
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, At, Folder));
  ASSERT_TRUE(X.Click(At.X + 30, At.Y + 79));
  // Return at the start of the text, then on the blank line.
  ASSERT_TRUE(X.Key("ctrl+Home Return"));
  const int blankLine = int(std::count(original.begin(), original.begin() + std::ptrdiff_t(blank), '\n')) + 2;
  for (int i = 1; i < blankLine; ++i) ASSERT_TRUE(X.Key("Down"));
  ASSERT_TRUE(X.Key("Home Return ctrl+s"));
  std::string want = original;
  want.insert(blank + 1, "\n");
  want.insert(0, "\n");
  std::string saved;
  EXPECT_TRUE(desktop::WaitUntil([&] { return (saved = desktop::ReadFileText(Plant)) == want; }))
      << (saved.find('\r') != std::string::npos ? "a CR in the saved file: " : "") << saved.substr(0, 400);
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

// Text typed at the start of the first line, before "comment", is painted
// as it is typed: the lines look as they do once the page is painted
// whole again (Page Down and Page Up), with no trace on the next line.
TEST_P(SourceEditing, AnEditedFirstLinePaintsAtOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  const desktop::TRect at = At;
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, at, Folder));
  const auto line = [&](int n) { return 79 + 15 * (n - 1); };
  // The first three lines of the source pane (points of the window).
  const QRect lines(4, line(1) - 8, 900, 3 * 15);
  ASSERT_TRUE(X.Click(at.X + 30, at.Y + line(1)));
  ASSERT_TRUE(X.Key("ctrl+Home"));
  const QImage before = desktop_test::SettledWindow(X, Main, Folder / "before.png").copy(lines);
  ASSERT_FALSE(before.isNull());
  ASSERT_TRUE(X.Type("xyz "));
  // The caret away from the lines compared, then the pictures.
  ASSERT_TRUE(X.Key("Down Down Down Down Down"));
  const QImage typed = desktop_test::SettledWindow(X, Main, Folder / "typed.png").copy(lines);
  ASSERT_FALSE(typed.isNull());
  EXPECT_NE(before, typed) << "the typed text is not shown (typed.png)";
  ASSERT_TRUE(X.Key("Next Prior"));
  QImage whole;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    whole = desktop_test::SettledWindow(X, Main, Folder / "whole.png").copy(lines);
    return !whole.isNull();
  }));
  EXPECT_EQ(0, desktop_test::DifferingPoints(typed, whole, 0, 0, lines.width(), lines.height()))
      << "typed.png and whole.png differ in the first lines";
  Qk5->Signal(SIGTERM);
  Qk5->Wait();
}

// Two words typed before "comment" and Ctrl+Z: the last word goes, the
// first stays, and Ctrl+S saves that.
TEST_P(SourceEditing, CtrlZUndoesTheLastTypedWord) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  const desktop::TRect at = At;
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, at, Folder));
  const std::string original = desktop::ReadFileText(Plant);
  ASSERT_EQ(0u, original.rfind("comment", 0));
  ASSERT_TRUE(X.Click(at.X + 30, at.Y + 79));
  ASSERT_TRUE(X.Key("ctrl+Home"));
  ASSERT_TRUE(X.Type("abc def"));
  ASSERT_TRUE(X.Key("ctrl+z ctrl+s"));
  std::string saved;
  EXPECT_TRUE(desktop::WaitUntil([&] {
    saved = desktop::ReadFileText(Plant);
    return saved.rfind("abc comment", 0) == 0;
  })) << saved.substr(0, 80);
  Qk5->Signal(SIGTERM);
  Qk5->Wait();
}

QK_DESKTOP_CASES(SourceEditing);

}  // namespace
