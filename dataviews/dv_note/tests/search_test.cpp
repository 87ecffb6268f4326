// Search and replace, block indentation, marks, coloured words and the
// repaint rule for coloured comments.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "qk/cp1250.h"
#include "text_double.h"

namespace dv_note::test {
namespace {

using Pos = std::pair<DWORD, DWORD>;

// One row of the search table. The cursor is where the fixture starts; the anchor is used, and
// anchorAfter checked, only when select is true. All positions are line and column, counted from
// 0.
struct Search {
  const char* name;
  std::string text;
  Pos cursor;
  bool select;
  Pos anchor;
  std::string pattern;
  DWORD options;
  std::vector<Pos> found;  // every match, in order, until the search fails
  Pos cursorAfter;         // where Find left the cursor (and anchor, with a selection)
  Pos anchorAfter = {0, 0};
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const Search& c, std::ostream* os) { *os << c.name; }

constexpr DWORD kFwd = foForward, kBack = foBackward, kCase = foCaseSensitive;

// The table is a local static, so it is built on the first call and does not depend on the order
// in which global objects are initialised.
const std::vector<Search>& Searches() {
  static const std::vector<Search> table = {
      {"czech_letters_without_case", std::string("Žluťoučký kůň\r\nžLUŤOUČKÝ, ŽLUťoučký"_cz), {0, 0}, false, {},
       std::string("žluťoučký"_cz), foWholeText | kFwd, {{0, 0}, {1, 0}, {1, 11}}, {0, 0}},
      {"case_sensitive", "ab AB aB ab", {0, 0}, false, {}, "ab", foWholeText | kFwd | kCase, {{0, 0}, {0, 9}},
       {0, 0}},
      {"whole_words", "ab abc _ab ab1 ab", {0, 0}, false, {}, "ab", foWholeText | kFwd | foWholeWords,
       {{0, 0}, {0, 15}}, {0, 0}},
      {"no_overlap", "aaaa", {0, 0}, false, {}, "aa", foWholeText | kFwd | kCase, {{0, 0}, {0, 2}}, {0, 0}},
      {"from_cursor_forward", "x ab x ab", {0, 3}, false, {}, "ab", foFromCursor | kFwd, {{0, 7}}, {0, 3}},
      {"from_cursor_backward_finds_the_match_ending_at_the_cursor", "ab x ab", {0, 7}, false, {}, "ab",
       foFromCursor | kBack, {{0, 5}, {0, 0}}, {0, 7}},
      {"from_cursor_backward_skips_the_match_at_the_cursor", "abab", {0, 2}, false, {}, "ab", foFromCursor | kBack,
       {{0, 0}}, {0, 2}},
      {"from_cursor_forward_at_the_end", "abc", {0, 3}, false, {}, "c", foFromCursor | kFwd, {}, {0, 3}},
      {"whole_text_backward_finds_the_match_at_the_end", "ab x ab", {0, 0}, false, {}, "ab", foWholeText | kBack,
       {{0, 5}, {0, 0}}, {0, 7}},
      {"whole_text_forward_over_lines", "x\r\nfoo\r\n  foo", {1, 1}, false, {}, "foo", foWholeText | kFwd,
       {{1, 0}, {2, 2}}, {0, 0}},
      {"whole_text_backward_over_lines", "x\r\nfoo\r\n  foo", {1, 1}, false, {}, "foo", foWholeText | kBack,
       {{2, 2}, {1, 0}}, {2, 5}},
      {"whole_text_forward_nothing_found", "abc\r\ndef", {1, 2}, false, {}, "zz", foWholeText | kFwd, {}, {0, 0}},
      {"whole_text_backward_nothing_found", "abc\r\ndef", {0, 1}, false, {}, "zz", foWholeText | kBack, {}, {1, 3}},
      {"selection_forward_anchor_before", "ab ab ab", {0, 7}, true, {0, 1}, "ab", foSelectedText | kFwd, {{0, 3}},
       {0, 1}, {0, 7}},
      {"selection_backward_anchor_after", "ab ab ab", {0, 1}, true, {0, 7}, "ab", foSelectedText | kBack, {{0, 3}},
       {0, 7}, {0, 1}},
      {"selection_forward_nothing_found_stays_swapped", "ab ab ab", {0, 7}, true, {0, 1}, "zz",
       foSelectedText | kFwd, {}, {0, 1}, {0, 7}},
      {"selection_over_lines_backward", "ab\r\nab ab\r\nab", {2, 1}, true, {0, 1}, "ab", foSelectedText | kBack,
       {{1, 3}, {1, 0}}, {2, 1}, {0, 1}},
      {"selection_without_extent", "abc", {0, 1}, true, {0, 1}, "b", foSelectedText | kFwd, {}, {0, 1}, {0, 1}},
      {"no_scope", "abc", {0, 0}, false, {}, "b", kFwd, {}, {0, 0}},
      {"pattern_longer_than_the_scope", "ab", {0, 0}, false, {}, "abc", foWholeText | kFwd, {}, {0, 0}},
      {"bytes_with_nul_and_lone_line_ends", std::string("a\0b\nx\rb\0b", 9), {0, 0}, false, {},
       std::string("\0b", 2), foWholeText | kFwd | kCase, {{0, 1}, {1, 3}}, {0, 0}},
  };
  return table;
}

class SearchTable : public ::testing::TestWithParam<Search> {};

// Find reports the match through line and column and leaves the cursor at the end of the scope
// where the search starts, not at the match. ContinueFind then supplies the further matches until
// it returns false.
TEST_P(SearchTable, FindsEveryMatchInItsScope) {
  const Search& s = GetParam();
  Fixture f(s.text, s.cursor.first, s.cursor.second);
  if (s.select) {
    // The cursor set by the fixture is one end of the selection and this anchor is the other;
    // either may come first in the text.
    f.engine.SelLine = s.anchor.first;
    f.engine.SelColumn = s.anchor.second;
    f.engine.SetSelectActive(true);
  }
  // The table row is const but the search takes a writable buffer and may upper-case it, so it
  // works on a copy. The same buffer goes to every later call.
  std::string pattern = s.pattern;
  // No row expects line or column 99, so a search that returned true without setting them would
  // show up in the list of matches.
  DWORD line = 99, column = 99;
  std::vector<Pos> found;
  bool ok = f.engine.Find(pattern.data(), DWORD(pattern.size()), s.options, line, column);
  EXPECT_EQ(f.engine.Line, s.cursorAfter.first);
  EXPECT_EQ(f.engine.Column, s.cursorAfter.second);
  if (s.select) {
    EXPECT_EQ(f.engine.SelLine, s.anchorAfter.first);
    EXPECT_EQ(f.engine.SelColumn, s.anchorAfter.second);
  }
  // The limit ends the loop if a search never fails; the longest list in the table has three
  // matches.
  while (ok && found.size() < 10) {
    found.emplace_back(line, column);
    ok = f.engine.ContinueFind(pattern.data(), DWORD(pattern.size()), s.options, line, column);
  }
  EXPECT_EQ(found, s.found);
  EXPECT_FALSE(f.engine.ContinueFind(pattern.data(), DWORD(pattern.size()), s.options, line, column))
      << "an exhausted search stays exhausted";
  // Searching must not alter the text, even when the pattern is upper-cased in its own buffer.
  EXPECT_EQ(f.Text(), s.text);
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, SearchTable, ::testing::ValuesIn(Searches()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Search, AFindTextWithoutTerminatorIsReadByItsLength) {
  // The first line has room for one match of 256 characters, with 44 left over; the second is
  // exactly as long as the pattern. That gives two matches, and the third search must fail.
  const std::string text = std::string(300, 'q') + "\r\n" + std::string(256, 'q');
  Fixture f(text);
  char pattern[kFindTextSize];
  for (char& c : pattern) c = 'Q';  // all 256 characters, no terminator
  DWORD line = 0, column = 0;
  ASSERT_TRUE(f.engine.Find(pattern, kFindTextSize, foWholeText | kFwd, line, column));
  EXPECT_EQ(Pos(line, column), Pos(0, 0));
  ASSERT_TRUE(f.engine.ContinueFind(pattern, kFindTextSize, foWholeText | kFwd, line, column));
  EXPECT_EQ(Pos(line, column), Pos(1, 0));
  EXPECT_FALSE(f.engine.ContinueFind(pattern, kFindTextSize, foWholeText | kFwd, line, column));
}

TEST(Search, ReplaceAllWalksOnPastEachReplacement) {
  Fixture f("a-a\r\na b");
  std::string pattern = "a";
  DWORD line = 0, column = 0;
  const DWORD options = foWholeText | kFwd | kCase;
  bool ok = f.engine.Find(pattern.data(), 1, options, line, column);
  int replaced = 0;
  while (ok) {
    // As the replace command does: the cursor to the match, then replace.
    f.engine.SetLineIndex(line, column);
    f.engine.Replace(1, "xyz", 3);
    ++replaced;
    ok = f.engine.ContinueFind(pattern.data(), 1, options, line, column);
  }
  EXPECT_EQ(replaced, 3);
  EXPECT_EQ(f.Text(), "xyz-xyz\r\nxyz b");
  EXPECT_FALSE(f.host.saved);
  ExpectConsistent(f.engine, f.host);
  // Too few characters after the cursor: nothing happens.
  f.engine.SetLineIndex(1, 4);
  f.engine.Replace(3, "q", 1);
  EXPECT_EQ(f.Text(), "xyz-xyz\r\nxyz b");
}

TEST(Search, ReplaceAllFollowsTheBufferAsItGrows) {
  // Every replacement makes the text longer: the buffer grows by units
  // while the search goes on past the gap.
  std::string text;
  // This makes 4080 characters. Each replacement adds two, so the text ends at 8160, and the
  // buffer must then be exactly two units.
  for (int i = 0; i < 2040; ++i) text += "a-";
  Fixture f(text);
  std::string pattern = "A";  // not case sensitive: upper-cased in place
  DWORD line = 0, column = 0;
  const DWORD options = foWholeText | kFwd;
  bool ok = f.engine.Find(pattern.data(), 1, options, line, column);
  int replaced = 0;
  while (ok) {
    f.engine.SetLineIndex(line, column);
    f.engine.Replace(1, "xyz", 3);
    ++replaced;
    ok = f.engine.ContinueFind(pattern.data(), 1, options, line, column);
  }
  EXPECT_EQ(replaced, 2040);
  std::string want;
  for (int i = 0; i < 2040; ++i) want += "xyz-";
  EXPECT_EQ(f.Text(), want);
  EXPECT_EQ(f.engine.BufferSize, 2u * kDefaultBufferUnit);
}

// --- Block indentation ----------------------------------------------------------

struct Indent {
  // One row of the indentation table. A positive n indents and a negative one unindents; it counts
  // blanks, or tabs when realTabs is set. The cursor and the anchor are the two ends of the
  // selection, in either order.
  const char* name;
  std::string text;
  Pos cursor, anchor;
  INT n;
  bool realTabs;
  std::string want;
  Pos cursorAfter, anchorAfter;
};
void PrintTo(const Indent& c, std::ostream* os) { *os << c.name; }

class IndentTable : public ::testing::TestWithParam<Indent> {};

// The whole block must be a single undo step: one Undo brings back the text and leaves nothing
// more to undo. Rows whose text stays the same skip that part.
TEST_P(IndentTable, IndentsTheSelectedLines) {
  const Indent& c = GetParam();
  Fixture f(c.text, c.cursor.first, c.cursor.second);
  if (c.realTabs) f.engine.Flags |= tfRealTabs;
  f.engine.SelLine = c.anchor.first;
  f.engine.SelColumn = c.anchor.second;
  f.engine.SetSelectActive(true);
  f.engine.IndentBlock(c.n);
  EXPECT_EQ(f.Text(), c.want);
  EXPECT_EQ(Pos(f.engine.Line, f.engine.Column), c.cursorAfter);
  EXPECT_EQ(Pos(f.engine.SelLine, f.engine.SelColumn), c.anchorAfter);
  ExpectConsistent(f.engine, f.host);
  if (c.want != c.text) {
    f.engine.Undo();
    EXPECT_EQ(f.Text(), c.text);
    EXPECT_FALSE(f.engine.CanUndo());
  }
}

// A lower end at column 0 leaves its line out, so with the cursor at {2, 0} the line "c" is not
// indented. A lower end inside a line takes that line in and moves to the start of the next one,
// {2, 1} to {3, 0}; on the last line it goes to the line's end instead, {1, 3} for "  b". The
// upper end goes to column 0. Unindenting by 2 removes a leading tab whole, but only two of three
// blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, IndentTable,
    ::testing::Values(
        Indent{"spaces_anchor_above_cursor_at_column_0", "a\r\nb\r\nc", {2, 0}, {0, 1}, 2, false, "  a\r\n  b\r\nc",
               {2, 0}, {0, 0}},
        Indent{"tabs_anchor_above_cursor_inside", "a\r\nb\r\nc\r\nd", {2, 1}, {0, 0}, 1, true,
               "\ta\r\n\tb\r\n\tc\r\nd", {3, 0}, {0, 0}},
        Indent{"cursor_inside_the_last_line", "a\r\nb", {1, 1}, {0, 0}, 2, false, "  a\r\n  b", {1, 3}, {0, 0}},
        Indent{"anchor_below_inside_its_line", "a\r\nb\r\nc\r\nd", {0, 0}, {2, 1}, 2, false,
               "  a\r\n  b\r\n  c\r\nd", {0, 0}, {3, 0}},
        Indent{"anchor_below_on_the_last_line", "a\r\nbc", {0, 0}, {1, 1}, 2, false, "  a\r\n  bc", {0, 0}, {1, 4}},
        Indent{"unindent_tab_and_spaces", "\tx\r\n   y\r\nz", {2, 0}, {0, 0}, -2, false, "x\r\n y\r\nz", {2, 0},
               {0, 0}},
        Indent{"unindent_closes_the_group_on_a_plain_last_line", "  a\r\nb\r\nc", {1, 1}, {0, 0}, -2, false,
               "a\r\nb\r\nc", {2, 0}, {0, 0}},
        Indent{"one_line_does_nothing", "  a\r\nb", {0, 2}, {0, 0}, -2, false, "  a\r\nb", {0, 2}, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Marks -----------------------------------------------------------------------

std::vector<DWORD> MarkLines(const CTextEngine& e) {
  std::vector<DWORD> lines;
  // The cast is unchecked: it relies on MarkList holding nothing but CMarkListElem.
  for (vlist::CBListElem* m = e.MarkList.first; m; m = m->next) lines.push_back(static_cast<CMarkListElem*>(m)->line);
  return lines;
}

TEST(Marks, ToggleSortsAndRemoves) {
  Fixture f("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");
  for (DWORD l : {5u, 1u, 3u, 6u}) {
    f.engine.SetLineIndex(l, 0);
    f.engine.ToggleMark(0x123456);
  }
  EXPECT_EQ(MarkLines(f.engine), (std::vector<DWORD>{1, 3, 5, 6}));
  EXPECT_EQ(static_cast<CMarkListElem*>(f.engine.MarkList.first)->color, 0x123456u);
  // Emptied so that only the repaint caused by removing the mark is compared.
  f.host.repaints.clear();
  f.engine.ToggleMark(0);  // line 6 again
  EXPECT_EQ(MarkLines(f.engine), (std::vector<DWORD>{1, 3, 5}));
  EXPECT_EQ(f.host.repaints, (std::vector<std::string>{"rows 6.bottom"}));
}

TEST(Marks, PrevAndNextWrap) {
  Fixture f("0\r\n1\r\n2\r\n3\r\n4\r\n5");
  f.engine.NextMark();
  EXPECT_EQ(f.engine.Line, 0u) << "no marks: nothing moves";
  for (DWORD l : {1u, 4u}) {
    f.engine.SetLineIndex(l, 0);
    f.engine.ToggleMark(kDefaultMarkColor);
  }
  f.engine.SetLineIndex(1, 1);
  f.engine.PrevMark();
  EXPECT_EQ(Pos(f.engine.Line, f.engine.Column), Pos(4, 0)) << "wraps to the last mark";
  f.engine.NextMark();
  EXPECT_EQ(f.engine.Line, 1u) << "wraps to the first mark";
  f.engine.NextMark();
  EXPECT_EQ(f.engine.Line, 4u);
  f.engine.SetLineIndex(3, 0);
  f.engine.PrevMark();
  EXPECT_EQ(f.engine.Line, 1u);
}

TEST(Marks, LineDeletionsRemoveAndMoveThem) {
  Fixture f("0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7");
  for (DWORD l : {3u, 4u, 6u}) {
    f.engine.SetLineIndex(l, 0);
    f.engine.ToggleMark(kDefaultMarkColor);
  }
  f.engine.SetLineIndex(5, 0);
  f.engine.DeleteLines(2, false);
  EXPECT_EQ(MarkLines(f.engine), (std::vector<DWORD>{4}));
  EXPECT_EQ(f.Text(), "0\r\n1\r\n2\r\n5\r\n6\r\n7");
  // Text inserted above a mark moves it down by the lines inserted.
  f.engine.SetLineIndex(1, 0);
  f.engine.InsertText("a\r\nb\r\n", 6);
  EXPECT_EQ(MarkLines(f.engine), (std::vector<DWORD>{6}));
}

// --- Coloured words ------------------------------------------------------------------

std::vector<std::string> WordsOf(const CTextEngine& e) {
  std::vector<std::string> words;
  for (vlist::CListElem* w = e.ColoredIdList.first; w; w = w->next) {
    auto* c = static_cast<CColoredIdListElem*>(w);
    // The word is taken by its stored length, not up to a terminator.
    words.emplace_back(c->word, c->length);
  }
  return words;
}

TEST(ColoredWords, KeptInByteOrderWithATableOfFirstElements) {
  TextDouble host;
  CTextEngine e(&host);
  e.AddColoredId(9, "end", 1);
  e.AddColoredId(9, "else", 2);
  e.AddColoredId(9, "e", 3);
  EXPECT_EQ(WordsOf(e), (std::vector<std::string>{"e", "else", "end"}));
  ASSERT_NE(e.ColoredIdTable, nullptr);
  // The table is indexed by a word's first byte and points to the first list element starting with
  // it. The cast matters where char is signed: a byte above 127 would otherwise give a negative
  // index.
  CColoredIdListElem* first = e.ColoredIdTable[static_cast<unsigned char>('e')];
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::string(first->word, first->length), "e");
  EXPECT_EQ(first->color, 3u);

  e.AddColoredId(9, "begin", 4);
  e.AddColoredId(9, "exit", 5);
  e.AddColoredId(9, "else", 6);  // a second time: the newer one first
  const char bounded[3] = {'z', 'z', 'z'};  // no terminator: cut at the capacity
  // The first argument is the last index that may be read, not a count: 2 allows three characters,
  // hence "zzz". A shorter word ends at its terminator.
  e.AddColoredId(2, bounded, 7);
  e.AddColoredId(9, "", 8);  // nothing
  EXPECT_EQ(WordsOf(e), (std::vector<std::string>{"begin", "e", "else", "else", "end", "exit", "zzz"}));
  // "exit" and the second "else" sort after "e", so the entry for that letter must still point to
  // the same element.
  EXPECT_EQ(e.ColoredIdTable[static_cast<unsigned char>('e')], first);
  EXPECT_EQ(static_cast<CColoredIdListElem*>(first->next)->color, 6u);
  EXPECT_EQ(std::string(e.ColoredIdTable[static_cast<unsigned char>('b')]->word), "begin");

  e.ClearColoredIdList();
  // Clearing drops the table along with the list, so code that looks words up must allow for a
  // null pointer.
  EXPECT_EQ(e.ColoredIdTable, nullptr);
  EXPECT_TRUE(e.ColoredIdList.IsEmpty());
}

TEST(CommentRepaint, PaintsOnToTheBottomWhenTheCommentStateChanges) {
  Fixture f("abc\r\ndef");
  f.engine.CommentColor = 0x008000;
  f.engine.SetLineIndex(0, 1);
  f.host.repaints.clear();
  // The comment state at the end of the row stays as it was, so repainting the edited row is
  // enough.
  f.engine.InsertChar('x');
  EXPECT_EQ(f.host.repaints, (std::vector<std::string>{"now 0-0"}));
  f.host.repaints.clear();
  f.host.paintOpen = 1;  // the painter now ends the row inside a comment
  f.engine.InsertChar('(');
  // The row is painted first, since only painting tells the new state. That differs from the
  // remembered 0, so a second repaint follows down to the bottom. The typed bracket opens no
  // comment itself ("ax(bc"); the value set in the double makes the difference.
  EXPECT_EQ(f.host.repaints, (std::vector<std::string>{"now 0-0", "now 0-9"}));
  // The new state is kept for comparison at the next edit.
  EXPECT_EQ(f.engine.PaintCommentOpen, 1);
}

// The balance is openers minus closers: "(* (* a *)" gives 2 - 1 = 1, and a closer alone gives -1.
// An apostrophe inside a comment starts no string, so the closer in "(* 'x *)" still counts. In
// "(*)" the star belongs to the opener and cannot serve a closer as well, which leaves 1.
TEST(CommentRepaint, BalanceCountsNestedCommentsOutsideStrings) {
  const struct {
    const char* text;
    INT balance;
  } cases[] = {
      {"(* a *)", 0}, {"(* (* a *)", 1}, {"'(*' x", 0}, {"(* 'x *)", 0}, {"*) x", -1}, {"(*)", 1}, {"(", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CTextEngine::CommentBalance(c.text, DWORD(std::string(c.text).size())), c.balance) << c.text;
}

}  // namespace
}  // namespace dv_note::test
