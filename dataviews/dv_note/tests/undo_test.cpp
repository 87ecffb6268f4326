// Undo and redo: the ring's bound, one step per group with text and cursor
// exact, the redo records a new edit discards, and the command states.
#include <functional>
#include <ostream>
#include <string>

#include "text_double.h"

namespace dv_note::test {
namespace {

TEST(UndoRing, KeepsTheNewest99Records) {
  Fixture f;
  // Each character typed at the line's start: a step of its own (typing
  // on at the caret would join the characters into word steps).
  for (int i = 0; i < 150; ++i) {
    f.engine.SetLineIndex(0, 0);
    f.engine.InsertChar(char('a' + i % 26));
  }
  int steps = 0;
  while (f.engine.CanUndo()) {
    f.engine.Undo();
    ++steps;
  }
  EXPECT_EQ(steps, 99);
  EXPECT_EQ(f.Text().size(), 51u);
  EXPECT_FALSE(f.host.Enabled(TCommandPlace::FriendMenu, cmUndo));
  EXPECT_FALSE(f.host.Enabled(TCommandPlace::ToolBox, cmUndo));
  EXPECT_TRUE(f.host.Enabled(TCommandPlace::ToolBox, cmRedo));
  // Everything undone comes back.
  while (f.engine.CanRedo()) f.engine.Redo();
  EXPECT_EQ(f.Text().size(), 150u);
  ExpectConsistent(f.engine, f.host);
}

// An edit, the text after it, and where undo and redo leave the cursor:
// undo at the cursor of the group's first record, redo where its last
// record's change ends.
struct Group {
  const char* name;
  std::string text;
  DWORD line, column;
  std::function<void(CTextEngine&)> edit;
  std::string edited;
  DWORD undoLine, undoColumn, redoLine, redoColumn;
};
void PrintTo(const Group& c, std::ostream* os) { *os << c.name; }

class UndoGroup : public ::testing::TestWithParam<Group> {};

TEST_P(UndoGroup, UndoneAndRedoneInOneStep) {
  const Group& g = GetParam();
  Fixture f(g.text, g.line, g.column);
  g.edit(f.engine);
  ASSERT_EQ(f.Text(), g.edited);

  f.engine.Undo();
  EXPECT_EQ(f.Text(), g.text);
  EXPECT_EQ(f.engine.Line, g.undoLine);
  EXPECT_EQ(f.engine.Column, g.undoColumn);
  EXPECT_FALSE(f.engine.CanUndo()) << "one step";
  ExpectConsistent(f.engine, f.host);

  f.engine.Redo();
  EXPECT_EQ(f.Text(), g.edited);
  EXPECT_EQ(f.engine.Line, g.redoLine);
  EXPECT_EQ(f.engine.Column, g.redoColumn);
  EXPECT_FALSE(f.engine.CanRedo()) << "one step";
  ExpectConsistent(f.engine, f.host);

  // And back once more: the records survive a round.
  f.engine.Undo();
  EXPECT_EQ(f.Text(), g.text);
}

void SelectLines(CTextEngine& e, DWORD from, DWORD to) {
  e.SetLineIndex(to, 0);
  e.SelLine = from;
  e.SelColumn = 0;
  e.SetSelectActive(true);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UndoGroup,
    ::testing::Values(
        Group{"overwrite", "abc", 0, 1,
              [](auto& e) {
                e.SetInsertMode(false);
                e.InsertChar('x');
              },
              "axc", 0, 1, 0, 2},
        Group{"enter_inside_a_line", "    one two", 0, 8, [](auto& e) { e.NewLine(); }, "    one\r\n    two", 0, 8,
              1, 4},
        Group{"delete_at_a_line_end", "abcde\r\nxy", 0, 8, [](auto& e) { e.DeleteChar(false); }, "abcde   xy", 0, 5,
              0, 8},
        Group{"backspace_at_a_line_start", "ab\r\ncd", 1, 0, [](auto& e) { e.BackspaceChar(); }, "abcd", 1, 0, 0,
              2},
        Group{"word_delete_with_blanks", "one   two", 0, 6, [](auto& e) { e.DeleteChar(true); }, "one", 0, 3, 0, 3},
        Group{"selection_delete_with_stripped_blanks", "ab  cd\r\nef", 0, 6,
              [](auto& e) {
                e.SelLine = 0;
                e.SelColumn = 4;
                e.SetSelectActive(true);
                e.ClipDelete();
              },
              "ab\r\nef", 0, 6, 0, 2},
        Group{"indentation_of_5_lines", "a\r\nb\r\nc\r\nd\r\ne\r\nf", 0, 0,
              [](auto& e) {
                SelectLines(e, 0, 5);
                e.IndentBlock(2);
              },
              "  a\r\n  b\r\n  c\r\n  d\r\n  e\r\nf", 0, 0, 4, 2},
        Group{"replace", "find me", 0, 0, [](auto& e) { e.Replace(4, "lose", 4); }, "lose me", 0, 0, 0, 4},
        Group{"delete_to_end", "ab  cd", 0, 4, [](auto& e) { e.DeleteToEnd(); }, "ab", 0, 4, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Typing makes one step a word: the word with the blanks and signs typed
// after it (blanks at a line's end are virtual space, written with the
// next character); a word longer than the bound, or a caret moved between
// two characters, splits.
TEST(Undo, TypedCharactersAreUndoneAWordAStep) {
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::string> afterEachUndo;
  } cases[] = {
      {"words and signs", "level = 40;", {"level =", ""}},
      {"signs after a word", "x;; y", {"x;;", ""}},
      {"a word beyond the bound", std::string(40, 'w'), {std::string(32, 'w'), ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f("", 0, 0);
    for (char ch : c.typed) f.engine.InsertChar(ch);
    ASSERT_EQ(f.Text(), c.typed);
    for (const std::string& want : c.afterEachUndo) {
      ASSERT_TRUE(f.engine.CanUndo());
      f.engine.Undo();
      EXPECT_EQ(f.Text(), want);
    }
    EXPECT_FALSE(f.engine.CanUndo());
    // Redone a step at a time too.
    f.engine.Redo();
    EXPECT_EQ(f.Text(), c.afterEachUndo[c.afterEachUndo.size() - 2]);
    ExpectConsistent(f.engine, f.host);
  }
  // The caret moved between two characters of a word: two steps.
  Fixture f("ab", 0, 2);
  f.engine.InsertChar('c');
  f.engine.SetLineIndex(0, 0);
  f.engine.InsertChar('d');
  f.engine.Undo();
  EXPECT_EQ(f.Text(), "abc");
  f.engine.Undo();
  EXPECT_EQ(f.Text(), "ab");
}

TEST(Undo, ANewEditDiscardsTheRedoRecords) {
  Fixture f("", 0, 0);
  f.engine.InsertChar('a');
  f.engine.InsertChar(' ');
  f.engine.InsertChar('b');
  f.engine.Undo();
  EXPECT_EQ(f.Text(), "a");
  EXPECT_TRUE(f.engine.CanRedo());
  EXPECT_TRUE(f.host.Enabled(TCommandPlace::FriendMenu, cmRedo));
  f.engine.InsertChar('c');
  EXPECT_FALSE(f.engine.CanRedo());
  EXPECT_FALSE(f.host.Enabled(TCommandPlace::FriendMenu, cmRedo));
  EXPECT_FALSE(f.host.Enabled(TCommandPlace::ToolBox, cmRedo));
  EXPECT_TRUE(f.host.Enabled(TCommandPlace::ToolBox, cmUndo));
  f.engine.Redo();
  EXPECT_EQ(f.Text(), "ac");
  // The c went on the word a: one step.
  f.engine.Undo();
  EXPECT_EQ(f.Text(), "");
  EXPECT_FALSE(f.engine.CanUndo());
}

TEST(Undo, UndoneChangesLeaveTheDocumentUnsavedAndClearEmptiesTheRing) {
  Fixture f("x", 0, 1);
  f.engine.InsertChar('y');
  f.host.saved = true;
  f.engine.Undo();
  EXPECT_FALSE(f.host.saved);
  f.engine.Redo();
  f.engine.ClearUndoBuffer();
  EXPECT_FALSE(f.engine.CanUndo());
  EXPECT_FALSE(f.engine.CanRedo());
  EXPECT_FALSE(f.host.Enabled(TCommandPlace::FriendMenu, cmUndo));
  EXPECT_FALSE(f.host.Enabled(TCommandPlace::ToolBox, cmRedo));
}

}  // namespace
}  // namespace dv_note::test
