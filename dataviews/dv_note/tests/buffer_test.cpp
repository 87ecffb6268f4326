// The gap buffer: growth by units (heap and reserved address space), storage
// failures, cursor positioning, scrolling and the line access of other
// modules.
#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "text_double.h"

namespace dv_note::test {
namespace {

using Pos = std::pair<DWORD, DWORD>;

std::string Lines(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += "line" + std::to_string(i) + (i + 1 < n ? "\r\n" : "");
  return t;
}

// --- Line access ----------------------------------------------------------------------

TEST(LineAccess, EmptyText) {
  Fixture f;
  const char* chars = reinterpret_cast<const char*>(1);
  DWORD length = 7;
  f.engine.GetTextBlock(chars, length);
  EXPECT_EQ(chars, nullptr);
  EXPECT_EQ(length, 0u);
  f.engine.SetLineIndex(5, 3);
  EXPECT_EQ(Pos(f.engine.Line, f.engine.Column), Pos(0, 0));
  EXPECT_EQ(f.engine.LogColumn, 0u);
  char buf[8] = "junk";
  EXPECT_TRUE(f.engine.GetLine(7, buf, 0));
  EXPECT_STREQ(buf, "");
  EXPECT_FALSE(f.engine.GetLine(7, buf, 1));
}

struct LineCase {
  const char* name;
  std::string text;
  std::function<bool(CTextEngine&)> op;
  bool result;
  std::string want;
  Pos cursor;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineOps : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineOps, AtTheTextsEdges) {
  const LineCase& c = GetParam();
  Fixture f(c.text, 0, 1);
  EXPECT_EQ(c.op(f.engine), c.result);
  EXPECT_EQ(f.Text(), c.want);
  EXPECT_EQ(Pos(f.engine.Line, f.engine.Column), c.cursor);
  EXPECT_EQ(f.host.saved, !c.result);
  ExpectConsistent(f.engine, f.host);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LineOps,
    ::testing::Values(
        LineCase{"insert_past_the_end", "abc", [](auto& e) { return e.InsertLine(9, "def", 5); }, true,
                 "abc\r\ndef\r\n", {1, 0}},
        LineCase{"insert_empty_past_the_end", "abc", [](auto& e) { return e.InsertLine(9, "", 5); }, true, "abc\r\n",
                 {0, 3}},
        LineCase{"insert_past_the_end_of_a_text_ending_in_a_line_end", "abc\r\n",
                 [](auto& e) { return e.InsertLine(9, "def", 9); }, true, "abc\r\ndef\r\n", {1, 0}},
        LineCase{"insert_first_stops_at_cr", "abc", [](auto& e) { return e.InsertLine(9, "x\ry", 0); }, true,
                 "x\r\nabc", {0, 0}},
        LineCase{"insert_bounded_text_without_terminator", "abc",
                 [](auto& e) {
                   const char t[2] = {'p', 'q'};
                   return e.InsertLine(1, t, 1);
                 },
                 true, "abc\r\npq\r\n", {1, 0}},
        LineCase{"insert_into_an_empty_text", "", [](auto& e) { return e.InsertLine(9, "a", 0); }, true, "a\r\n",
                 {0, 0}},
        LineCase{"set_line_stops_at_the_line_end", "xyz\r\nq", [](auto& e) { return e.SetLine(9, "ab\r\ncd", 0); },
                 true, "ab\r\nq", {0, 0}},
        LineCase{"set_line_longer", "x\r\nq", [](auto& e) { return e.SetLine(9, "abcdef", 1); }, true,
                 "x\r\nabcdef", {1, 0}},
        LineCase{"set_line_past_the_end", "x\r\nq", [](auto& e) { return e.SetLine(9, "a", 2); }, false, "x\r\nq",
                 {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineAccess, InsertLineMovesMarksAndWidensTheView) {
  Fixture f("a\r\nb");
  f.engine.SetLineIndex(1, 0);
  f.engine.ToggleMark(1);
  ASSERT_TRUE(f.engine.InsertLine(1023, std::string(2000, 'w').c_str(), 1));
  EXPECT_EQ(static_cast<CMarkListElem*>(f.engine.MarkList.first)->line, 2u);
  EXPECT_GE(f.host.dim.x, (1024 * kCharW + 8) / 8) << "cut at the capacity: 1024 characters";
  char buf[2048];
  ASSERT_TRUE(f.engine.GetLine(2047, buf, 1));
  EXPECT_EQ(std::strlen(buf), 1024u);
}

TEST(LineAccess, GetLineCutsAtTheCapacityWithoutTerminator) {
  Fixture f("abcdef\r\nxyz", 1, 1);
  char buf[4] = {'-', '-', '-', '-'};
  ASSERT_TRUE(f.engine.GetLine(3, buf, 0));
  EXPECT_EQ(std::string(buf, 4), "abcd");
  ASSERT_TRUE(f.engine.GetLine(1, buf, 1));  // the cursor line, split by the gap
  EXPECT_EQ(std::string(buf, 2), "xy");
}

TEST(LineAccess, SequentialReadsWalkFromThePreviousLine) {
  const std::string text = Lines(40);
  Fixture f(text, 20, 3);
  char buf[32];
  // Down from the top, across the cursor line, to the end, and back up.
  std::vector<DWORD> order;
  for (DWORD l = 0; l < 40; ++l) order.push_back(l);
  for (DWORD l = 40; l-- > 0;) order.push_back(l);
  for (DWORD l : order) {
    ASSERT_TRUE(f.engine.GetLine(31, buf, l));
    EXPECT_EQ(std::string(buf), "line" + std::to_string(l));
    if (l != 20) {
      EXPECT_EQ(f.engine.LineCacheLine, l);
      // The remembered offset is the line's first character.
      EXPECT_EQ(std::string(f.engine.Buffer + f.engine.LineCacheOffset, 4), "line");
      if (l > 0 && l < 20) {
        EXPECT_EQ(f.engine.Buffer[f.engine.LineCacheOffset - 1], kLF);
      }
    }
  }
  // A change forgets the remembered position.
  f.engine.InsertChar('x');
  EXPECT_EQ(Pos(f.engine.LineCacheLine, f.engine.LineCacheOffset), Pos(0, 0));
}

TEST(LineAccess, TextAndSelectedBlocks) {
  Fixture f("ab\r\ncd\r\nef", 1, 1);
  const char* chars = nullptr;
  DWORD length = 0;
  f.engine.GetSelectedBlock(chars, length);
  EXPECT_EQ(chars, nullptr) << "no selection";

  struct Sel {
    Pos cursor, anchor;
    std::string want;
  } cases[] = {
      {{1, 1}, {1, 2}, "d"},          // one line, anchor after the cursor
      {{1, 2}, {1, 0}, "cd"},         // one line, anchor before
      {{2, 1}, {0, 1}, "ab\r\ncd\r\ne"},  // anchor on an earlier line: from its line start
      {{0, 1}, {2, 2}, "b\r\ncd\r\n"},    // anchor on a later line: up to its line start
      {{0, 0}, {9, 0}, "ab\r\ncd\r\nef"},  // anchor past the end: to the end of the text
  };
  for (const Sel& s : cases) {
    f.engine.SetLineIndex(s.cursor.first, s.cursor.second);
    f.engine.SelLine = s.anchor.first;
    f.engine.SelColumn = s.anchor.second;
    f.engine.SetSelectActive(true);
    f.engine.GetSelectedBlock(chars, length);
    EXPECT_EQ(std::string(chars, length), s.want);
  }
  f.engine.GetTextBlock(chars, length);
  EXPECT_EQ(std::string(chars, length), "ab\r\ncd\r\nef");
  EXPECT_FALSE(f.engine.SelectActive);
  EXPECT_EQ(Pos(f.engine.Line, f.engine.Column), Pos(0, 0));
}

// --- Cursor positioning --------------------------------------------------------------

TEST(Cursor, VirtualColumnsAndPixelPositions) {
  Fixture f("abc\r\na\tb");
  f.engine.SetLineIndex(0, 1000);
  EXPECT_EQ(f.engine.Column, 3u);
  EXPECT_EQ(f.engine.LogColumn, 1000u);
  EXPECT_EQ(f.engine.CursorX, 3 * kCharW + 997 * kCharW);
  EXPECT_EQ(f.host.statusColumn, 1001u);

  const struct {
    DWORD line;
    INT x;
    bool nearest;
    DWORD column, logColumn;
  } cases[] = {
      {0, 0, true, 0, 0},       {0, 12, true, 1, 1},  {0, 13, true, 2, 2},   {0, 11, false, 2, 2},
      {0, 16, false, 2, 2},     {0, 44, true, 3, 5},  {0, 44, false, 3, 6},  {1, 40, true, 2, 2},
      {1, 20, true, 1, 1},      {1, 70, true, 3, 3},  {1, 80, false, 3, 4},
  };
  for (const auto& c : cases) {
    f.engine.SetLinePtIndex(c.line, c.x, c.nearest);
    EXPECT_EQ(Pos(f.engine.Column, f.engine.LogColumn), Pos(c.column, c.logColumn))
        << "line " << c.line << " x " << c.x << (c.nearest ? " nearest" : "");
  }
}

TEST(Cursor, MoveLineIndexStopsBeforeTheEnd) {
  Fixture f("ab\r\ncd\r\nef", 0, 1);
  f.engine.MoveLineIndex(100, true);
  EXPECT_EQ(Pos(f.engine.Line, f.engine.Column), Pos(2, 1));
  f.engine.MoveLineIndex(3, false);
  EXPECT_EQ(Pos(f.engine.Line, f.engine.Column), Pos(1, 2)) << "never between CR and LF";
  f.engine.MoveLineIndex(100, false);
  EXPECT_EQ(Pos(f.engine.Line, f.engine.Column), Pos(0, 0));
  ExpectConsistent(f.engine, f.host);
}

TEST(Scrolling, TopOffsetAndCommentDepthFollowThePosition) {
  std::string text = Lines(40);
  text.replace(text.find("line2"), 5, "li(*2");
  Fixture f;
  f.engine.CommentColor = 0x808080;
  f.engine.InsertText(text.data(), DWORD(text.size()));
  EXPECT_EQ(f.host.pos.y, 30) << "scrolled to the end of the insertion";
  EXPECT_EQ(f.engine.CommentDepthAtTop, 1);
  f.engine.SetLineIndex(35, 0);
  f.engine.NewLogPos(TLogCoord{0, 10});
  EXPECT_EQ(f.host.pos.y, 10);
  EXPECT_EQ(std::string(f.engine.Buffer + f.engine.TopOffset, 6), "line10");
  EXPECT_EQ(f.engine.CommentDepthAtTop, 1);
  f.engine.NewLogPos(TLogCoord{0, 38});  // clamped to lines - page, passing the cursor line
  EXPECT_EQ(f.host.pos.y, 30);
  EXPECT_EQ(std::string(f.engine.Buffer + f.engine.TopOffset, 6), "line30");
  EXPECT_EQ(f.engine.CommentDepthAtTop, 1);
  f.engine.NewLogPos(TLogCoord{0, 1});
  EXPECT_EQ(std::string(f.engine.Buffer + f.engine.TopOffset, 5), "line1");
  EXPECT_EQ(f.engine.CommentDepthAtTop, 0);

  // The cursor far below: FitCursor scrolls it into view and repaints whole.
  f.host.repaints.clear();
  f.engine.SetLineIndex(25, 0);
  f.engine.FitCursor();
  EXPECT_EQ(f.host.pos.y, 16);
  EXPECT_EQ(std::string(f.engine.Buffer + f.engine.TopOffset, 6), "line16");
  EXPECT_EQ(f.host.repaints, (std::vector<std::string>{"view"}));
  // One line further: the view is shifted by one line.
  f.host.repaints.clear();
  f.engine.SetLineIndex(26, 0);
  f.engine.FitCursor();
  EXPECT_EQ(f.host.repaints, (std::vector<std::string>{"shift 0,-16"}));
  EXPECT_EQ(std::string(f.engine.Buffer + f.engine.TopOffset, 6), "line17");
  // Typing far right scrolls horizontally.
  f.engine.SetLineIndex(26, 200);
  f.engine.FitCursor();
  EXPECT_GT(f.host.pos.x, 0);
  // The top line's offset follows the gap: moving the cursor above it
  // carries the top line's characters across.
  f.engine.SetLineIndex(0, 0);
  EXPECT_EQ(std::string(f.engine.Buffer + f.engine.TopOffset, 6), "line17");
  f.engine.InsertChar('z');  // a change of size that grows nothing
  EXPECT_EQ(std::string(f.engine.Buffer + f.engine.TopOffset, 6), "line17");
}

TEST(View, FontCaretAndSelectionDisplay) {
  Fixture f("0\r\n1\r\n2\r\n3\r\n4\r\n5", 1, 0);
  // A new font: its line height, and the whole view repainted; the same
  // font again changes nothing.
  static const int font = 0;
  f.engine.SetFont(&font);
  EXPECT_EQ(f.host.font, &font);
  EXPECT_EQ(f.engine.LineHeight, kLineH);
  EXPECT_EQ(f.host.repaints, (std::vector<std::string>{"view"}));
  f.host.repaints.clear();
  f.engine.SetFont(&font);
  EXPECT_TRUE(f.host.repaints.empty());

  // The caret is drawn only while the view is selected; moving hides it.
  f.engine.PaintCursor();
  EXPECT_TRUE(f.engine.CursorShown);
  EXPECT_EQ(f.host.carets, 1);
  f.engine.SetLineIndex(2, 0);
  EXPECT_FALSE(f.engine.CursorShown);
  EXPECT_EQ(f.host.carets, 2);
  f.host.selected = false;
  f.engine.PaintCursor();
  EXPECT_EQ(f.host.carets, 2);

  // The selection: shown whole first, then only the rows that changed.
  f.engine.SelLine = 1;
  f.engine.SelColumn = 0;
  f.engine.SetSelectActive(true);
  f.engine.DisplaySelect();
  f.engine.SetLineIndex(4, 0);
  f.engine.DisplaySelect();
  f.engine.SetLineIndex(3, 0);
  f.engine.DisplaySelect();
  f.engine.SetSelectActive(false);
  f.engine.DisplaySelect();
  EXPECT_EQ(f.host.repaints, (std::vector<std::string>{"now 1-2", "now 2-4", "now 3-4", "now 1-3"}));
  EXPECT_FALSE(f.engine.SelectShown);
}

// --- Storage -------------------------------------------------------------------------

TEST(Storage, GrowsAndShrinksByUnits) {
  Fixture f(std::string(4095, 'a'));
  EXPECT_EQ(f.engine.BufferSize, 4096u);
  f.engine.SetLineIndex(0, 2000);
  f.engine.InsertChar('b');
  EXPECT_EQ(f.engine.TextLength, 4096u);
  EXPECT_EQ(f.engine.BufferSize, 8192u);
  EXPECT_EQ(f.Text(), std::string(2000, 'a') + "b" + std::string(2095, 'a'));
  f.engine.BackspaceChar();
  EXPECT_EQ(f.engine.BufferSize, 4096u);
  EXPECT_EQ(f.Text(), std::string(4095, 'a'));
  ExpectConsistent(f.engine, f.host);
}

TEST(Storage, ReservedAddressSpaceGrowsPast32MiBAndKeepsTheText) {
  TextDouble host;
  CVMTextEngine e(&host);
  e.LineHeight = kLineH;
  e.Clear();
  ASSERT_NE(e.Buffer, nullptr);
  EXPECT_EQ(e.ReserveSize, 0x2000000u);
  EXPECT_GT(e.BufferUnit, 0u);
  // 31 MiB of numbered lines at the end, then 2 MiB in the middle: the
  // growth past the reservation copies the text on both sides of the gap.
  std::string chunk;
  for (int i = 0; chunk.size() < (1u << 20); ++i) chunk += "row " + std::to_string(i) + " of a long text\r\n";
  std::string expect;
  for (int i = 0; i < 31; ++i) {
    ASSERT_TRUE(e.InsertText(chunk.data(), DWORD(chunk.size())));
    expect += chunk;
  }
  EXPECT_EQ(e.ReserveSize, 0x2000000u);
  e.SetLineIndex(e.Line / 2, 0);
  const std::size_t at = e.GapStart;
  const std::string twice = chunk + chunk;
  ASSERT_TRUE(e.InsertText(twice.data(), DWORD(twice.size())));
  expect.insert(at, twice);
  EXPECT_EQ(e.ReserveSize, 0x3000000u);
  EXPECT_EQ(e.TextLength, expect.size());
  EXPECT_TRUE(TextOf(e) == expect) << "the text survives the new reservation";
  ExpectConsistent(e, host);
  // Deleting gives the pages back; clearing decommits all but one unit.
  e.SetLineIndex(0, 0);
  e.DeleteText(e.TextLength - 10, true);
  EXPECT_EQ(e.BufferSize, e.BufferUnit);
  e.Clear();
  EXPECT_EQ(e.BufferSize, e.BufferUnit);
  EXPECT_EQ(e.TextLength, 0u);
}

// An engine whose storage cannot grow, as when a reservation fails.
class FullEngine : public CTextEngine {
 public:
  using CTextEngine::CTextEngine;
  bool EnlargeBuffer(DWORD, DWORD) override { return false; }
};

TEST(Storage, InsertionsWithoutStorageChangeNothing) {
  TextDouble host;
  FullEngine e(&host);
  e.LineHeight = kLineH;
  e.Clear();
  const std::string text = std::string(10, 'x') + "\r\n" + std::string(3988, 'x');
  ASSERT_TRUE(e.InsertText(text.data(), DWORD(text.size())));
  e.SetLineIndex(0, 10);
  const std::string big(200, 'y');
  const struct {
    const char* name;
    std::function<bool()> op;
  } ops[] = {
      {"InsertText", [&] { return e.InsertText(big.data(), DWORD(big.size())); }},
      {"InsertTextUndoable", [&] { return e.InsertTextUndoable(big.data(), DWORD(big.size())); }},
      {"InsertLine", [&] { return e.InsertLine(255, big.c_str(), 0); }},
      {"SetLine", [&] { return e.SetLine(255, big.c_str(), 0); }},
      {"InsertTextInternal", [&] { return e.InsertTextInternal(big.data(), DWORD(big.size())); }},
  };
  for (const auto& op : ops) {
    EXPECT_FALSE(op.op()) << op.name;
    EXPECT_EQ(TextOf(e), text) << op.name;
    EXPECT_EQ(Pos(e.Line, e.Column), Pos(0, 10)) << op.name;
  }
  // Typing that needs room: the characters past the unit cannot come.
  e.SetLineIndex(1, 3980);
  for (int i = 0; i < 200; ++i) e.InsertChar('z');
  EXPECT_EQ(e.TextLength, 4095u);
  e.NewLine();
  EXPECT_EQ(e.TextLength, 4095u);
  EXPECT_EQ(e.Line, 1u);
  ExpectConsistent(e, host);
  EXPECT_TRUE(e.CanUndo());
  while (e.CanUndo()) e.Undo();
  EXPECT_EQ(TextOf(e), text);
}

class RecordingEngine : public CTextEngine {
 public:
  using CTextEngine::CTextEngine;
  std::vector<std::string> updates;
  void NotifyBufferUpdate(DWORD offset, DWORD count, bool inserted) override {
    updates.push_back((inserted ? "+" : "-") + std::to_string(offset) + "," + std::to_string(count));
  }
};

TEST(Storage, BufferUpdatesAreReportedWhenAskedFor) {
  TextDouble host;
  RecordingEngine e(&host);
  e.LineHeight = kLineH;
  e.Clear();
  e.InsertText("abc", 3);
  EXPECT_TRUE(e.updates.empty());
  e.Flags |= tfNotifyUpdates;
  e.InsertChar('d');
  e.BackspaceChar();
  e.SetLineIndex(0, 1);
  e.DeleteChar(false);
  EXPECT_EQ(e.updates, (std::vector<std::string>{"+4,1", "-3,1", "-1,1"}));
}

}  // namespace
}  // namespace dv_note::test
