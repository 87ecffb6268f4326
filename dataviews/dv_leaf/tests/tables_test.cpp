// Columns made from the data source and measured: minimum widths, the
// width modes, fitting to a width, optimal widths without rows, lookups.
// The sheet's font has a "0" 7 pixels and an "A" 9 pixels wide.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sheet_double.h"

namespace dv_leaf::test {

namespace {

constexpr DWORD kTable = 1;

// A sheet over one table with the given columns; its columns made.
struct TColumnsSheet {
  // The sheet lives as long as this object, and table points to the element FindTable returned for
  // it, so it must not be used after the destructor has called Done.
  CRecordingSheet sheet;
  CTableListElem* table = nullptr;
  // The table goes into the source before SetData and CreateTableColumnsList run, since the
  // columns are made from it. The source holds a copy of t, so a test that changes rows or cells
  // later does it through sheet.source.
  explicit TColumnsSheet(std::vector<TTestColumn> columns, DWORD flags = 0, DWORD rows = 0) {
    sheet.Init({0, 0, 400, 300}, 0, 5, "Sheet");
    TTestTable t;
    t.handle = kTable;
    t.flags = flags;
    t.rows = rows;
    t.columns = std::move(columns);
    sheet.source.push_back(t);
    sheet.SetData();
    EXPECT_TRUE(sheet.CreateTableColumnsList(kTable));
    table = sheet.FindTable(kTable);
  }
  ~TColumnsSheet() { sheet.Done(); }
  // Widths in list order; hidden columns are included with width 0, so positions match the columns
  // given to the constructor.
  std::vector<std::int32_t> Widths() const {
    std::vector<std::int32_t> w;
    for (CColumnListElem* c : Elems<CColumnListElem>(table->columns)) w.push_back(c->width);
    return w;
  }
  std::vector<std::int32_t> Xs() const {
    std::vector<std::int32_t> x;
    for (CColumnListElem* c : Elems<CColumnListElem>(table->columns)) x.push_back(c->x);
    return x;
  }
};

// The width argument acts as the column's minimum (values below 8 are raised to 8), while user is
// the width that wmUser takes.
TTestColumn Col(DWORD mode, std::int32_t width, DWORD flags = 0, DWORD chars = 0, std::int32_t user = 0) {
  TTestColumn c;
  c.title = "T";
  c.widthMode = mode;
  c.width = width;
  c.contentFlags = flags;
  c.maxChars = chars;
  c.userWidth = user;
  return c;
}

}  // namespace

using Columns = SheetTest;

TEST_F(Columns, WidthByModeAndMinimum) {
  // The expected pixel counts below hold only for this font, so the test stops here if another one
  // is in use.
  ASSERT_EQ(vgr::GetCharW(CRecordingSheet().SheetFont(), '0'), 7);
  struct TCase {
    const char* what;
    TTestColumn column;
    std::int32_t minWidth;
    std::int32_t width;
  };
  // Ten characters of 9 pixels plus 16 give 106. An icon beside the text adds its 16 pixels and 4
  // more, giving 126; a centred icon adds nothing. An icon-only column is the icon plus 16: 20 +
  // 16 = 36.
  TTestColumn iconBeside = Col(wmMaximal, 0, cfIcon, 10);
  iconBeside.iconSize = {16, 16};
  TTestColumn iconCentred = iconBeside;
  iconCentred.iconJustify = vgr::tjCenter;
  TTestColumn iconOnly = Col(wmMaximal, 0, cfIconOnly);
  iconOnly.iconSize = {20, 20};
  const TCase cases[] = {
      {"width 3 is raised to 8", Col(wmMinimum, 3), 8, 8},
      {"standard, minimum 80", Col(wmStandard, 80), 80, 105},
      {"standard, minimum 120", Col(wmStandard, 120), 120, 120},
      {"maximal, 10 characters", Col(wmMaximal, 0, 0, 10), 8, 106},
      {"maximal with an icon beside", iconBeside, 8, 126},
      {"maximal with a centred icon", iconCentred, 8, 106},
      {"maximal, icon only", iconOnly, 8, 36},
      {"user width", Col(wmUser, 0, 0, 0, 77), 8, 77},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TColumnsSheet s({c.column});
    auto* col = static_cast<CColumnListElem*>(s.table->columns.first);
    EXPECT_EQ(col->minWidth, c.minWidth);
    EXPECT_EQ(col->width, c.width);
    // The sheet has a single column, so the table's total must equal that column's width.
    EXPECT_EQ(s.table->totalWidth, c.width);
  }
}

TEST_F(Columns, FittingToAWidth) {
  struct TCase {
    const char* what;
    std::vector<TTestColumn> columns;
    std::int32_t target;
    std::vector<std::int32_t> widths;
    std::vector<std::int32_t> xs;
    std::int32_t total;
  };
  const TTestColumn c50 = Col(wmUser, 0, 0, 0, 50);
  const TTestColumn fixed50 = Col(wmUser, 0, cfFixedWidth, 0, 50);
  const TTestColumn hidden = Col(wmUser, 0, cfHidden, 0, 50);
  // The difference from the present total is shared equally among the visible columns that are not
  // fixed, and the first column takes the remainder. For 160 from 150, each gets 3 and the first
  // one more: 54, 53, 53. For 140 the first loses the extra pixel: 46, 47, 47. With the first
  // column fixed, 11 over two gives 5 each and the odd pixel stays unused, so the total is 160,
  // not 161.
  const TCase cases[] = {
      {"wider", {c50, c50, c50}, 160, {54, 53, 53}, {0, 54, 107}, 160},
      {"narrower", {c50, c50, c50}, 140, {46, 47, 47}, {0, 46, 93}, 140},
      {"a fixed first column leaves the rest out", {fixed50, c50, c50}, 161, {50, 55, 55}, {0, 50, 105}, 160},
      {"hidden columns stay at 0", {c50, hidden, c50}, 110, {55, 0, 55}, {0, 0, 55}, 110},
      {"never below the minimum", {c50, c50}, 4, {8, 8}, {0, 8}, 16},
      {"all hidden: nothing", {hidden, hidden}, 100, {0, 0}, {0, 0}, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TColumnsSheet s(c.columns);
    s.table->FitToWidth(c.target);
    EXPECT_EQ(s.Widths(), c.widths);
    EXPECT_EQ(s.Xs(), c.xs);
    EXPECT_EQ(s.table->totalWidth, c.total);
  }
}

TEST_F(Columns, OptimalWidthWithoutRowsIsTheTitleOrTheMinimum) {
  TTestColumn titled = Col(wmOptimal, 8);
  titled.title = "Hodnota";
  TTestColumn wide = Col(wmOptimal, 200);
  wide.title = "Hodnota";
  TColumnsSheet s({titled, wide}, tfColumnTitles);
  // The first column's minimum of 8 is less than its title plus 16 pixels, so the title decides;
  // the second keeps its minimum of 200.
  const std::int32_t title = vgr::GetTextW(s.sheet.SheetFont(), kNameHigh, "Hodnota") + 16;
  EXPECT_EQ(s.Widths(), (std::vector<std::int32_t>{title, 200}));
  // The rows on the screen were asked for in one batch, however many
  // optimal columns there are.
  const auto calls = s.sheet.Take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Prepare 1"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "Finish 1"), 1);
}

TEST_F(Columns, OptimalWidthsMeasureTheRowsOnTheScreenOnly) {
  TTestColumn c = Col(wmOptimal, 8);
  // The columns are first made with no rows, so the cells added below count only once
  // tsMeasureAgain is set and the table is shown.
  TColumnsSheet s({c}, 0, 0);
  TTestTable& t = s.sheet.source[0];
  t.rows = 100;
  t.cells[{1, 1}] = "  ab\t";
  t.cells[{2, 1}] = "abcdefgh";
  t.cells[{99, 1}] = std::string(60, 'W');  // far below the screen
  s.table->state |= tsMeasureAgain;
  ASSERT_TRUE(s.sheet.ShowTable(kTable));
  const vgr::HFONT f = s.sheet.SheetFont();
  EXPECT_EQ(s.Widths(), (std::vector<std::int32_t>{vgr::GetTextW(f, 100, "abcdefgh") + 16}));
  // A data source that cannot read now leaves the widths as they were.
  s.sheet.prepareAnswer = false;
  // This text is shorter than the one measured before, so a width that stays the same shows that
  // the failed read changed nothing.
  t.cells[{2, 1}] = "a";
  s.table->CalcColumnsWidth(&s.sheet);
  EXPECT_EQ(s.Widths(), (std::vector<std::int32_t>{vgr::GetTextW(f, 100, "abcdefgh") + 16}));
}

TEST_F(Columns, Lookups) {
  TTestColumn a = Col(wmStandard, 8), b = a, c = a;
  a.title = "A";
  b.title = "B";
  c.title = "C";
  TColumnsSheet s({a, b, c});
  // Handles follow the source order from 1; position 0 and positions past the last column answer
  // 0.
  EXPECT_EQ(s.table->ColumnHandle(0), 0u);
  EXPECT_EQ(s.table->ColumnHandle(2), 2u);
  EXPECT_EQ(s.table->ColumnHandle(4), 0u);
  CColumnListElem* found = nullptr;
  EXPECT_TRUE(s.table->FindColumnName(kNameHigh, "B", found));
  EXPECT_EQ(found->handle, 2u);
  // Names are matched by case, and a failed search sets found to null instead of leaving the
  // earlier column in it.
  EXPECT_FALSE(s.table->FindColumnName(kNameHigh, "b", found));
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(s.table->FindColumnHandle(9, found));
  // A column moved to the front (as a header drag does) answers 1.
  ASSERT_TRUE(s.table->FindColumnHandle(3, found));
  // Remove takes no element, so it depends on the list position left by FindColumnHandle; another
  // lookup in between could take out the wrong column.
  s.table->columns.Remove();
  s.table->columns.InsertFirst(found);
  EXPECT_EQ(s.sheet.GetColumnIndexByHandle(kTable, 3), 1u);
  EXPECT_EQ(s.sheet.GetColumnHandleByIndex(kTable, 1), 3u);
  // A table handle the sheet does not know answers 0, like a missing column.
  EXPECT_EQ(s.sheet.GetColumnHandleByIndex(7, 1), 0u);
}

}  // namespace dv_leaf::test
