// The layout of one table: widths by mode from the fonts' own metrics, the
// optimal measurement and its bracket of data-source calls, fitting to a
// width, row depths and the resize grip.
#include <string>
#include <vector>

#include "test_sheet.h"

namespace sheetlib_test {
namespace {

using namespace sheetlib;

// A font whose digit zero is 7 pixels wide, or null when none of the sizes
// tried has one.
vgr::HFONT SevenPixelZeroFont() {
  for (std::uint32_t points = 5; points <= 20; ++points) {
    vgr::HFONT f = vgr::GetFont2(vgr::ffSwiss, points, vgr::fsNormal, 96);
    if (vgr::GetCharW(f, '0') == 7) return f;
    vgr::ReleaseFont(f);
  }
  return nullptr;
}

std::int32_t W(vgr::HFONT f, const std::string& s) { return vgr::GetTextW(f, kCellTextHigh, s.c_str()); }

TEST(SheetLayout, ColumnWidthsFollowTheirModes) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfDefault, kDefaultColor);
  vgr::HFONT seven = SevenPixelZeroFont();
  if (seven) s->SetTableFont(1, seven, 0, 0);
  const vgr::HFONT f = s->T(1)->TableFont();
  s->Column(1, "Default80", cmDefault, 0, 80);
  s->Column(1, "Default120", cmDefault, 0, 120);
  s->Column(1, "Opt", cmOptimal);
  s->Column(1, "Min", cmMinimal, 0, 33);
  s->Column(1, "Maximal", cmMaximal, 0, 0, 0, 5);
  s->Column(1, "User", cmUser, 0, 0, 77);
  s->Column(1, "Hidden", cmUser, 0, 0, 50);
  s->Column(1, "Unread", cmOptimal, cfNode, 0);
  s->Hide(1, 7);
  s->rows[1] = 2;
  s->Text(1, 1, 3, "  ab\t");
  s->Text(1, 2, 3, "a much longer cell text");
  s->PrepareTable(1);

  const std::int32_t zero = vgr::GetCharW(f, '0');
  struct Case {
    DWORD column;
    std::int32_t width;
  };
  const std::vector<Case> cases = {
      {1, std::max(15 * zero, 80)},
      {2, std::max(15 * zero, 120)},
      {3, std::max(W(f, "Opt"), W(f, "a much longer cell text")) + 16},
      {4, 33},
      {5, std::max(5 * vgr::GetCharW(f, 'A') + 16, W(f, "Maximal") + 16)},
      {6, 77},
      {7, 0},
      // Every read of the node column fails: 16, or the title.
      {8, std::max(16, W(f, "Unread") + 16)},
  };
  std::int32_t x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(s->C(1, c.column)->Width, c.width);
    EXPECT_EQ(s->C(1, c.column)->X, c.column == 7 ? 0 : x);
    x += c.width;
  }
  EXPECT_EQ(s->T(1)->Width, x);
  if (seven) {
    EXPECT_EQ(s->C(1, 1)->Width, 105);
    EXPECT_EQ(s->C(1, 2)->Width, 120);
  }
  s.reset();
  if (seven) vgr::ReleaseFont(seven);
}

TEST(SheetLayout, OptimalWidthIsMeasuredOncePerPassInBrackets) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfDefault, kDefaultColor);
  s->Column(1, "A", cmOptimal, cfWidthInc);
  s->Column(1, "B", cmOptimal, cfWidthInc);
  s->SetTableWidthInc(1, 5);
  s->rows[1] = 2;
  s->Text(1, 1, 1, "x");
  s->Text(1, 2, 2, "yy");
  s->PrepareTable(1);
  const std::vector<std::string> expected = {
      "prepare 1",  "row 1.1",   "read 1.1.1", "read 1.1.2", "cancel row 1.1", "row 1.2",
      "read 1.2.1", "read 1.2.2", "cancel row 1.2", "cancel 1"};
  EXPECT_EQ(s->log, expected);
  const vgr::HFONT f = s->T(1)->TableFont();
  // The increment goes to the column at which the measurement ran.
  EXPECT_EQ(s->C(1, 1)->Width, std::max(W(f, "A"), W(f, "x")) + 16 + 5);
  EXPECT_EQ(s->C(1, 2)->Width, std::max(W(f, "B"), W(f, "yy")) + 16);

  // A refusing data source is asked nothing more; the widths stay and the
  // increment is added again at every layout.
  s->log.clear();
  s->preparesTable = false;
  const std::int32_t before = s->C(1, 1)->Width;
  s->PrepareTable(1);
  s->PrepareTable(1);
  EXPECT_EQ(s->log, (std::vector<std::string>{"prepare 1", "prepare 1", "prepare 1", "prepare 1"}));
  EXPECT_EQ(s->C(1, 1)->Width, before + 10);
}

TEST(SheetLayout, EmptyDataSourceAndCutTexts) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfDefault, kDefaultColor);
  s->DescribeTable(2, kNoHandle, tfDefault & ~tfColumnHeader, kDefaultColor);
  for (DWORD t : {1u, 2u}) {
    s->Column(t, "Title", cmOptimal, 0, 30);
    s->Column(t, "Wide title of this column", cmOptimal, 0, 30);
  }
  s->PrepareTable(1);
  s->PrepareTable(2);
  const vgr::HFONT f = s->T(1)->TableFont();
  EXPECT_EQ(s->C(1, 1)->Width, std::max(W(f, "Title") + 16, 30));
  EXPECT_EQ(s->C(1, 2)->Width, W(f, "Wide title of this column") + 16);
  EXPECT_EQ(s->C(2, 1)->Width, 30);
  EXPECT_EQ(s->C(2, 2)->Width, 30);

  // A text without a terminator is read up to the buffer's end.
  s->rows[2] = 1;
  s->fillsBuffer = true;
  s->PrepareTable(2);
  EXPECT_EQ(s->C(2, 1)->Width, std::int32_t(kCellTextHigh) * vgr::GetCharW(f, 'W') + 16);
}

TEST(SheetLayout, FitToWidthGivesTheRemainderToALeadingStretchableColumn) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfDefault, kDefaultColor);
  for (int i = 0; i < 3; ++i) s->Column(1, "c", cmUser, 0, 0, 100);
  s->PrepareTable(1);
  ASSERT_EQ(s->T(1)->Width, 300);
  s->T(1)->FitToWidth(310);
  EXPECT_EQ(s->C(1, 1)->Width, 104);
  EXPECT_EQ(s->C(1, 2)->Width, 103);
  EXPECT_EQ(s->C(1, 3)->Width, 103);
  EXPECT_EQ(s->C(1, 3)->X, 207);
  EXPECT_EQ(s->T(1)->Width, 310);

  // A fixed column first: the remainder is not distributed.
  s->DescribeTable(2, kNoHandle, tfDefault, kDefaultColor);
  s->Column(2, "f", cmUser, cfFixedWidth, 0, 50);
  s->Column(2, "a", cmUser, 0, 0, 100);
  s->Column(2, "b", cmUser, 0, 0, 100);
  s->PrepareTable(2);
  s->T(2)->FitToWidth(253);
  EXPECT_EQ(s->C(2, 1)->Width, 50);
  EXPECT_EQ(s->C(2, 2)->Width, 101);
  EXPECT_EQ(s->C(2, 3)->X, 151);
  EXPECT_EQ(s->T(2)->Width, 252);
}

TEST(SheetLayout, RowDepthByMode) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfDefault, kDefaultColor);
  CTableTreeElem* t = s->T(1);
  const std::int32_t line = vgr::GetTextD(t->TableFont());
  s->Column(1, "a");
  EXPECT_EQ(t->CalcRowDepth(s.get()), line + 2);
  // An icon-only column raises the depth to its icon.
  s->DescribeColumn(1, 0, "i", cmDefault, cfIconOnly, 0, 0, alDefaultText, alDefaultIcon, 0, 16, line + 9, nullptr,
                    kDefaultColor);
  EXPECT_EQ(t->CalcRowDepth(s.get()), line + 9 + 2);
  // The user depth is taken from the font once and kept.
  t->RowMode = rmUser;
  EXPECT_EQ(t->CalcRowDepth(s.get()), line + 2);
  t->UserDepth = 3;
  EXPECT_EQ(t->CalcRowDepth(s.get()), 5);
  // Optimal: a wrapped text in a narrow column is as deep as its lines.
  t->RowMode = rmOptimal;
  t->RowOptions = roWordWrap;
  s->rows[1] = 1;
  s->C(1, 1)->Width = 60;
  s->Text(1, 1, 1, "one two three four five six");
  const std::int32_t wrapped = vgr::GetParagraphD(t->TableFont(), 60 - 16, kCellTextHigh, "one two three four five six");
  ASSERT_GT(wrapped, line);
  EXPECT_EQ(t->CalcRowDepth(s.get()), wrapped + 2);
  s->preparesTable = false;
  EXPECT_EQ(t->CalcRowDepth(s.get()), line + 2);
}

TEST(SheetLayout, ResizeGripIsSixPixelsAroundTheRightEdge) {
  auto s = NewSheet();
  s->DescribeTable(1, kNoHandle, tfColumnHeader, kDefaultColor);
  s->Column(1, "a", cmUser, 0, 0, 50);
  s->Column(1, "b", cmUser, 0, 0, 60);
  s->PrepareSheet();
  CTableTreeElem* t = s->T(1);
  vcom::CRect header;
  ASSERT_TRUE(t->GetColumnHeaderRect(1, header));
  const std::int32_t edge = header.x + 50;  // right edge of column 1 in header terms
  const std::int32_t y = header.y + 1;
  DWORD n = 0;
  CColumnListElem* c = nullptr;
  struct Case {
    std::int32_t x;
    bool grip;
    DWORD column;
  };
  for (const Case& k : std::vector<Case>{{edge - 4, false, 1}, {edge - 3, true, 1}, {edge - 1, true, 1},
                                         {edge + 2, false, 2}, {header.x + 5, false, 1}}) {
    SCOPED_TRACE(k.x);
    EXPECT_EQ(bool(t->EndOfColumnHeader(k.x, y, n, c)), k.grip);
    EXPECT_EQ(n, k.column);
  }
  EXPECT_FALSE(t->EndOfColumnHeader(edge - 1, header.y + header.height + 5, n, c));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(c, nullptr);
}

}  // namespace
}  // namespace sheetlib_test
