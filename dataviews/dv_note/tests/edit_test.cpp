// Editing at the cursor, as scripts: a text and a cursor in, operations on
// the engine, then the text, the cursor fields, the marks and the repaints
// the view was asked for.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "text_double.h"
#include "utilkit/clipboard.h"

namespace dv_note::test {
namespace {

using Ops = std::function<void(CTextEngine&)>;

std::vector<DWORD> MarksOf(const CTextEngine& e) {
  std::vector<DWORD> lines;
  for (vlist::CBListElem* m = e.MarkList.first; m; m = m->next) lines.push_back(static_cast<CMarkListElem*>(m)->line);
  return lines;
}

void SetMarks(CTextEngine& e, const std::vector<DWORD>& lines) {
  for (DWORD l : lines) {
    e.SetLineIndex(l, 0);
    e.ToggleMark(kDefaultMarkColor);
  }
}

struct Script {
  const char* name;
  std::string text;
  DWORD line, column;
  Ops ops;
  std::string want;
  DWORD wantLine, wantColumn, wantLogColumn, wantLineLength;
  std::vector<DWORD> marksBefore = {};
  std::vector<DWORD> marksAfter = {};
  std::vector<std::string> repaints = {};  // checked when not empty
};
void PrintTo(const Script& c, std::ostream* os) { *os << c.name; }

void Type(CTextEngine& e, const std::string& s) {
  for (char c : s) e.InsertChar(c);
}

const std::vector<Script>& Scripts() {
  static const std::vector<Script> scripts = {
      // Virtual space.
      {"letter in virtual space stores the spaces", "abc", 0, 10, [](auto& e) { e.InsertChar('x'); },
       "abc       x", 0, 11, 11, 11, {}, {}, {"rows 0-0"}},
      {"space in virtual space stores nothing", "abc", 0, 10, [](auto& e) { e.InsertChar(' '); }, "abc", 0, 3, 11, 3,
       {}, {}, {}},
      {"backspace at the end takes the blanks before the letter", "ab   c", 0, 6,
       [](auto& e) { e.BackspaceChar(); }, "ab", 0, 2, 5, 2},
      {"backspace in virtual space only moves the caret", "ab", 0, 5, [](auto& e) { e.BackspaceChar(); }, "ab", 0, 2,
       4, 2},
      // Overwrite.
      {"overwrite replaces inside the line", "abc", 0, 1,
       [](auto& e) {
         e.SetInsertMode(false);
         e.InsertChar('x');
       },
       "axc", 0, 2, 2, 3},
      {"overwrite at the line end appends", "abc", 0, 3,
       [](auto& e) {
         e.SetInsertMode(false);
         e.InsertChar('x');
       },
       "abcx", 0, 4, 4, 4},
      // Tab without real tabs.
      {"tab lines up with the next word above", "abc   def\r\nxy", 1, 0, [](auto& e) { e.InsertChar(kTab); },
       "abc   def\r\n      xy", 1, 6, 6, 8},
      {"tab at a line end moves into virtual space", "abc   def\r\n", 1, 0, [](auto& e) { e.InsertChar(kTab); },
       "abc   def\r\n", 1, 0, 6, 0},
      {"tab on line 0 reaches the next multiple of 8 pixels", "abc", 0, 1, [](auto& e) { e.InsertChar(kTab); },
       "a bc", 0, 2, 2, 4},
      {"tab with real tabs is a character", "abc", 0, 1,
       [](auto& e) {
         e.Flags |= tfRealTabs;
         e.InsertChar(kTab);
       },
       "a\tbc", 0, 2, 2, 4},
      {"tab in overwrite mode moves without storing", "abcdefghijkl", 0, 0,
       [](auto& e) {
         e.SetInsertMode(false);
         e.InsertChar(kTab);
       },
       "abcdefghijkl", 0, 1, 1, 12},
      // Enter.
      {"enter at the end of an indented line indents virtually", "    word", 0, 8, [](auto& e) { e.NewLine(); },
       "    word\r\n", 1, 0, 4, 0, {}, {}, {"rows 0-9"}},
      {"enter before the second word moves it indented", "    one two", 0, 8, [](auto& e) { e.NewLine(); },
       "    one\r\n    two", 1, 4, 4, 7},
      {"enter after the leading spaces leaves an empty line", "    word", 0, 4, [](auto& e) { e.NewLine(); },
       "\r\nword", 1, 0, 0, 4},
      {"enter without automatic indentation", "  ab", 0, 3,
       [](auto& e) {
         e.Flags &= ~tfAutoIndent;
         e.NewLine();
       },
       "  a\r\nb", 1, 0, 0, 1},
      {"enter on an empty text", "", 0, 0, [](auto& e) { e.NewLine(); }, "\r\n", 1, 0, 0, 0},
      {"enter moves marks from the next line", "ab\r\ncd\r\nef", 0, 1, [](auto& e) { e.NewLine(); },
       "a\r\nb\r\ncd\r\nef", 1, 0, 0, 1, {0, 1, 2}, {0, 2, 3}},
      // Joining lines.
      {"backspace at a line start joins and drops the upper mark", "ab\r\ncd\r\nef", 1, 0,
       [](auto& e) { e.BackspaceChar(); }, "abcd\r\nef", 0, 2, 2, 4, {0, 1, 2}, {0, 1}, {"rows 0-9"}},
      {"delete at a virtual column joins after spaces", "abcde\r\nxy", 0, 8, [](auto& e) { e.DeleteChar(false); },
       "abcde   xy", 0, 8, 8, 10, {0, 1}, {0}},
      {"delete at the end of the last line does nothing", "ab\r\ncd", 1, 2, [](auto& e) { e.DeleteChar(false); },
       "ab\r\ncd", 1, 2, 2, 2},
      {"delete removes one character", "abc", 0, 1, [](auto& e) { e.DeleteChar(false); }, "ac", 0, 1, 1, 2},
      // Words.
      {"word delete of the last word takes the blanks before it", "one   two", 0, 6,
       [](auto& e) { e.DeleteChar(true); }, "one", 0, 3, 6, 3},
      {"undo of the last word's delete restores the blanks before it", "one   two", 0, 6,
       [](auto& e) {
         e.DeleteChar(true);
         e.Undo();
       },
       "one   two", 0, 3, 3, 9},
      {"word delete takes the spaces after a word", "one   two", 0, 0, [](auto& e) { e.DeleteChar(true); }, "two", 0,
       0, 0, 3},
      {"word delete of a symbol run", "a+=b", 0, 1, [](auto& e) { e.DeleteChar(true); }, "ab", 0, 1, 1, 2},
      {"word back at line 1 start over an empty line 0", "\r\nabc", 1, 0, [](auto& e) { e.PrevWord(); }, "\r\nabc", 0,
       0, 0, 0},
      {"word forward at the end of the last non-empty line", "abc\r\n", 0, 3, [](auto& e) { e.NextWord(); },
       "abc\r\n", 1, 0, 0, 0},
      {"word forward over word, symbols and spaces", "foo  bar+=baz", 0, 0,
       [](auto& e) {
         e.NextWord();
         e.NextWord();
       },
       "foo  bar+=baz", 0, 8, 8, 13},
      {"word forward to the end of the text", "foo bar", 0, 4, [](auto& e) { e.NextWord(); }, "foo bar", 0, 7, 7, 7},
      {"word back over symbols and a word", "foo  bar+=baz", 0, 13,
       [](auto& e) {
         e.PrevWord();
         e.PrevWord();
         e.PrevWord();
       },
       "foo  bar+=baz", 0, 5, 5, 13},
      {"word back at a line start goes to the previous line's end", "ab\r\ncd", 1, 0, [](auto& e) { e.PrevWord(); },
       "ab\r\ncd", 0, 2, 2, 2},
      // Line deletions.
      {"delete line in the middle moves marks up", "a\r\nb\r\nc\r\nd", 1, 1, [](auto& e) { e.DeleteLine(); },
       "a\r\nc\r\nd", 1, 0, 0, 1, {1, 2, 3}, {1, 2}, {"rows 1-9"}},
      {"delete of the last line keeps its line end", "a\r\nbc", 1, 1, [](auto& e) { e.DeleteLine(); }, "a\r\n", 1, 0,
       0, 0},
      {"DeleteLines backwards removes the two lines above", "l0\r\nl1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6", 5, 0,
       [](auto& e) { e.DeleteLines(2, false); }, "l0\r\nl1\r\nl2\r\nl5\r\nl6", 3, 0, 0, 2, {2, 3, 4, 5, 6},
       {2, 3, 4}},
      {"DeleteLines forwards", "l0\r\nl1\r\nl2\r\nl3", 1, 0, [](auto& e) { e.DeleteLines(2, true); }, "l0\r\nl3", 1,
       0, 0, 2},
      {"DeleteLines forwards past the end takes the rest", "l0\r\nl1", 1, 1, [](auto& e) { e.DeleteLines(5, true); },
       "l0\r\nl", 1, 1, 1, 1},
      {"delete to the line start", "abcdef", 0, 3, [](auto& e) { e.DeleteToBegin(); }, "def", 0, 0, 0, 3},
      {"delete to the line end strips the blanks before", "ab  cd", 0, 4, [](auto& e) { e.DeleteToEnd(); }, "ab",
       0, 2, 4, 2},
      // Blocks.
      {"multi-line InsertText at the end of a line", "ab", 0, 2,
       [](auto& e) { e.InsertText("x\r\ny", 4); }, "abx\r\ny", 1, 1, 1, 1, {0}, {1}},
      {"InsertText in the middle of a line", "ab\r\ncd", 0, 1, [](auto& e) { e.InsertText("1\r\n2\r\n3", 7); },
       "a1\r\n2\r\n3b\r\ncd", 2, 1, 1, 2},
      {"DeleteText backwards over lines", "ab\r\ncd\r\nef", 2, 1, [](auto& e) { e.DeleteText(5, false); },
       "ab\r\nf", 1, 0, 0, 1},
      {"typing into an empty text", "", 0, 0, [](auto& e) { Type(e, "hi"); }, "hi", 0, 2, 2, 2},
      // Bad bytes: lines are counted by LF alone; NUL and a lone CR are characters.
      {"lone LF, NUL and lone CR", std::string("a\nb\0c\rd", 7), 1, 5, [](auto& e) { e.InsertChar('!'); },
       std::string("a\nb\0c\rd!", 8), 1, 6, 6, 6},
      {"backspace joins a line ended by a lone LF", "ab\ncd", 1, 0, [](auto& e) { e.BackspaceChar(); }, "abcd", 0, 2,
       2, 4},
      {"a typed LF is ignored", "ab", 0, 1, [](auto& e) { e.InsertChar(kLF); }, "ab", 0, 1, 1, 2},
  };
  return scripts;
}

class EditScript : public ::testing::TestWithParam<Script> {};

TEST_P(EditScript, Runs) {
  const Script& s = GetParam();
  Fixture f(s.text);
  SetMarks(f.engine, s.marksBefore);
  f.engine.SetLineIndex(s.line, s.column);
  f.host.repaints.clear();
  s.ops(f.engine);
  EXPECT_EQ(f.Text(), s.want);
  EXPECT_EQ(f.engine.Line, s.wantLine);
  EXPECT_EQ(f.engine.Column, s.wantColumn);
  EXPECT_EQ(f.engine.LogColumn, s.wantLogColumn);
  EXPECT_EQ(f.engine.LineLength, s.wantLineLength);
  EXPECT_EQ(MarksOf(f.engine), s.marksAfter);
  if (!s.repaints.empty()) {
    EXPECT_EQ(f.host.repaints, s.repaints);
  }
  ExpectConsistent(f.engine, f.host);
}

INSTANTIATE_TEST_SUITE_P(Table, EditScript, ::testing::ValuesIn(Scripts()), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
});

TEST(Editing, StateReachesTheView) {
  Fixture f("abc\r\ndef", 1, 1);
  f.engine.InsertChar('x');
  EXPECT_FALSE(f.host.saved);
  EXPECT_EQ(f.host.statusLine, 2u);
  EXPECT_EQ(f.host.statusColumn, 3u);
  f.engine.SetInsertMode(false);
  EXPECT_EQ(f.host.mode, smOverwrite);
  f.engine.SetInsertMode(true);
  EXPECT_EQ(f.host.mode, smInsert);
}

TEST(Editing, TooManyLinesRefusesEnter) {
  Fixture f("ab");
  f.host.dim.y = INT(kMaxLineCount);
  f.engine.NewLine();
  EXPECT_EQ(f.Text(), "ab");
  ASSERT_EQ(f.host.messages.size(), 1u);
  EXPECT_EQ(f.host.messages[0], std::string("Příliš mnoho řádků"_cz));
}

TEST(Editing, SelectionCommandStates) {
  Fixture f("one\r\ntwo\r\nthree", 0, 1);
  f.engine.SelLine = 0;
  f.engine.SelColumn = 3;
  f.engine.SetSelectActive(true);
  for (auto place : {TCommandPlace::FriendMenu, TCommandPlace::OwnMenu, TCommandPlace::ToolBox}) {
    EXPECT_TRUE(f.host.Enabled(place, cmCut));
    EXPECT_TRUE(f.host.Enabled(place, cmCopy));
    EXPECT_TRUE(f.host.Enabled(place, cmDeleteSelection));
  }
  EXPECT_FALSE(f.host.Enabled(TCommandPlace::FriendMenu, cmIndent)) << "a selection within one line";
  f.engine.SelLine = 2;
  f.engine.SetSelectActive(true);
  EXPECT_TRUE(f.host.Enabled(TCommandPlace::ToolBox, cmIndent));
  EXPECT_TRUE(f.host.Enabled(TCommandPlace::FriendMenu, cmUnindent));
  f.engine.SetSelectActive(false);
  EXPECT_FALSE(f.host.Enabled(TCommandPlace::OwnMenu, cmCut));
  EXPECT_FALSE(f.host.Enabled(TCommandPlace::ToolBox, cmIndent));
}

TEST(Clipboard, CopyCutAndPasteRoundTrip) {
  Fixture f("one two\r\nthree", 0, 4);
  f.engine.SelLine = 1;
  f.engine.SelColumn = 2;  // anchor on a later line, with its column
  f.engine.SetSelectActive(true);
  f.engine.ClipCopy();
  char clip[32] = {};
  ASSERT_TRUE(utilkit::GetClipboardText(31, clip));
  EXPECT_STREQ(clip, "two\r\nth");
  EXPECT_TRUE(f.host.Enabled(TCommandPlace::OwnMenu, cmPaste));

  f.engine.ClipCut();
  EXPECT_EQ(f.Text(), "one ree");
  EXPECT_FALSE(f.engine.SelectActive);
  ExpectConsistent(f.engine, f.host);

  f.engine.SetLineIndex(0, 7);
  f.engine.ClipPaste();
  EXPECT_EQ(f.Text(), "one reetwo\r\nth");
  EXPECT_EQ(f.engine.Line, 1u);
  EXPECT_EQ(f.engine.Column, 2u);
  ExpectConsistent(f.engine, f.host);

  // One undo step each: the paste, then the cut.
  f.engine.Undo();
  EXPECT_EQ(f.Text(), "one ree");
  f.engine.Undo();
  EXPECT_EQ(f.Text(), "one two\r\nthree");
}

TEST(Clipboard, PasteInVirtualSpaceIsPrefixedWithSpaces) {
  ASSERT_TRUE(utilkit::SetClipboardText("xy", 2));
  Fixture f("ab\r\ncd", 0, 5);
  f.engine.ClipPaste();
  EXPECT_EQ(f.Text(), "ab   xy\r\ncd");
  EXPECT_EQ(f.engine.Column, 7u);
  ExpectConsistent(f.engine, f.host);
}

TEST(Clipboard, PasteOverASelectionReplacesIt) {
  ASSERT_TRUE(utilkit::SetClipboardText("ZZ", 2));
  Fixture f("abcdef", 0, 4);
  f.engine.SelLine = 0;
  f.engine.SelColumn = 1;
  f.engine.SetSelectActive(true);
  f.engine.ClipPaste();
  EXPECT_EQ(f.Text(), "aZZef");
  f.engine.Undo();
  EXPECT_EQ(f.Text(), "aef");
  f.engine.Undo();
  EXPECT_EQ(f.Text(), "abcdef");
}

TEST(Clipboard, PasteOfBytesWithAnEmptyClipboardDoesNothing) {
  ASSERT_TRUE(utilkit::SetClipboardText("", 0));
  Fixture f("ab", 0, 1);
  f.engine.ClipPaste();
  EXPECT_EQ(f.Text(), "ab");
  // A clipboard text with a lone LF and a CR is taken as it is.
  ASSERT_TRUE(utilkit::SetClipboardText("x\ny\rz", 5));
  f.engine.ClipPaste();
  EXPECT_EQ(f.Text(), "ax\ny\rzb");
  ExpectConsistent(f.engine, f.host);
}

// A selection that ends one character before the end of the text is
// copied and deleted as it is selected; the last character stays.
TEST(Clipboard, ASelectionEndingJustBeforeTheTextEndKeepsTheLastCharacter) {
  for (const bool backward : {false, true}) {
    Fixture f("ab\r\ncde", backward ? 1 : 0, backward ? 2 : 1);
    f.engine.SelLine = backward ? 0 : 1;
    f.engine.SelColumn = backward ? 1 : 2;
    f.engine.SetSelectActive(true);
    f.engine.ClipCopy();
    char clip[32] = {};
    ASSERT_TRUE(utilkit::GetClipboardText(31, clip));
    EXPECT_STREQ(clip, "b\r\ncd") << backward;
    f.engine.ClipDelete();
    EXPECT_EQ(f.Text(), "ae") << backward;
    ExpectConsistent(f.engine, f.host);
  }
}

TEST(Clipboard, DeleteOfASelectionStripsBlanksInOneUndoStep) {
  Fixture f("ab  cdef", 0, 8);
  f.engine.SelLine = 0;
  f.engine.SelColumn = 4;
  f.engine.SetSelectActive(true);
  f.engine.ClipDelete();
  EXPECT_EQ(f.Text(), "ab");
  EXPECT_EQ(f.engine.Column, 2u);
  f.engine.Undo();
  EXPECT_EQ(f.Text(), "ab  cdef");
  EXPECT_EQ(f.engine.Column, 8u);
  EXPECT_FALSE(f.engine.CanUndo());
}

}  // namespace
}  // namespace dv_note::test
