// The table view's geometry on a view with hidden rows and columns and
// locked titles: pixels to cells and back, the scrolling rules, the pixel
// shift of a scroll, the logical size on screen and when printing, the
// scroll bars' page counts and the frames that go off-view under the
// titles.
#include <gtest/gtest.h>

#include "tableview_window.h"
#include "views/vmenu.h"

namespace dv_grid_picture {

namespace {

class ViewGeometry : public TableWindow {};

// Default sizes with the grid: columns 56 pixels, rows 17.
constexpr std::int32_t kColW = 56, kRowH = 17;

TEST_F(ViewGeometry, LockedColumnsKeepThePositionPastThemAndHiddenColumnsAreSteppedOver) {
  Titles(2, 0);
  EXPECT_EQ(2, v_->LogPos.x);
  v_->NewLogPos({0, 0});
  EXPECT_EQ(2, v_->LogPos.x);  // inside the titles: the first scrolled column
  HideCol(3);
  HideCol(4);
  v_->NewLogPos({3, 0});
  EXPECT_EQ(5, v_->LogPos.x);  // onto a hidden column: the next shown one
  // All columns right of the position hidden: the position stays.
  for (std::int32_t c = 6; c < 256; ++c) HideCol(c);
  v_->NewLogPos({6, 0});
  EXPECT_EQ(5, v_->LogPos.x);
  // Rows: moving up onto hidden rows walks up to a shown one.
  HideRow(1);
  v_->NewLogPos({5, 3});
  v_->NewLogPos({5, 1});
  EXPECT_EQ(0, v_->LogPos.y);
}

TEST_F(ViewGeometry, PixelsToColumnsInsideTheTitlesAndOnBoundaries) {
  Titles(2, 0);
  v_->NewLogPos({6, 0});
  // x inside locked column 1: GetCol the locked column, GetRelCol the
  // scrolled-out column under it (the walk left from column 5).
  const std::int32_t x = kColW + 10;
  EXPECT_EQ(1, v_->GetCol(x));
  EXPECT_EQ(5, v_->GetRelCol(x));
  EXPECT_EQ(4, v_->GetRelCol(10));
  // A point exactly on the boundary between the locked columns.
  EXPECT_EQ(0, v_->GetAbsCol(kColW));
  EXPECT_EQ(1, v_->GetCol(kColW));
  EXPECT_EQ(0, v_->GetAbsCol(-3));
  // Nothing scrolled out: GetRelCol answers the first scrolled column.
  v_->NewLogPos({2, 0});
  EXPECT_EQ(2, v_->GetRelCol(10));
  EXPECT_EQ(0, v_->GetRelCol2(10));  // scrolled fully left: the titles walked
  // Right of the titles the queries agree.
  const std::int32_t x2 = 2 * kColW + kColW + 5;
  EXPECT_EQ(3, v_->GetCol(x2));
  EXPECT_EQ(3, v_->GetAbsCol(x2));
  std::int32_t row = -1, col = -1;
  v_->GetAbsPos(x2, 2 * kRowH + 1, row, col);
  EXPECT_EQ(2, row);
  EXPECT_EQ(3, col);
  // Positions back: the cell's inside starts past its grid line.
  EXPECT_EQ(1, v_->GetXPos(0));
  EXPECT_EQ(1 + 2 * kColW, v_->GetXPos(2));
  EXPECT_EQ(1 + 2 * kColW + kColW, v_->GetXPos(3));
}

TEST_F(ViewGeometry, TheDownwardRowWalkAnswersTheLastShownRow) {
  HideRow(2);
  HideRow(3);
  // y in row 1's last pixels past it: rows 2 and 3 have no height, row 4 follows.
  EXPECT_EQ(1, v_->GetRelRow(kRowH + 5));
  EXPECT_EQ(4, v_->GetRelRow(2 * kRowH + 1));
}

TEST_F(ViewGeometry, TheLockedCornerIsAlwaysVisibleAndAnotherLayerNever) {
  Titles(1, 2);
  v_->NewLogPos({40, 300});
  EXPECT_TRUE(v_->IsVisibleItem(0, 0, 0));
  EXPECT_TRUE(v_->IsVisibleItem(v_->ActualLayer, 1, 0));
  EXPECT_TRUE(v_->IsVisibleItem(0, 1, 41));   // a locked row, a scrolled column
  EXPECT_TRUE(v_->IsVisibleItem(0, 301, 0));  // a locked column, a scrolled row
  EXPECT_FALSE(v_->IsVisibleItem(0, 5, 0));   // a row scrolled away
  EXPECT_FALSE(v_->IsVisibleItem(2, 0, 0));
  EXPECT_FALSE(v_->IsVisibleItem(2, 301, 41));
  std::uint32_t edges = 0;
  EXPECT_TRUE(v_->IsBounderyItem(2, 4, 2, 4, 6, 9, edges));
  EXPECT_EQ(0x5u, edges);  // top and left
  EXPECT_TRUE(v_->IsBounderyItem(6, 9, 2, 4, 6, 9, edges));
  EXPECT_EQ(0xAu, edges);
  EXPECT_FALSE(v_->IsBounderyItem(3, 5, 2, 4, 6, 9, edges));
}

TEST_F(ViewGeometry, LogicalSizeCountsCutRowsOnScreenButNotWhenPrinting) {
  vdata::TLogCoord size;
  v_->CalcLogSize(200, 50, size);
  EXPECT_EQ(2, size.y);  // rows 0 to 2, the third cut
  v_->State |= dv_grid::stPrinting;
  v_->CalcLogSize(200, 50, size);
  EXPECT_EQ(1, size.y);
  v_->State &= ~dv_grid::stPrinting;
  // Titles take their part of the height first.
  Titles(0, 1);
  v_->CalcLogSize(200, 50, size);
  EXPECT_EQ(1, size.y);
}

TEST_F(ViewGeometry, AJumpPastAPageIsRepaintedWholeAndAShortOneShifts) {
  std::int32_t dx = 0, dy = 0;
  EXPECT_TRUE(v_->CalcPtDiff({0, 0}, {0, 1}, dx, dy));
  EXPECT_EQ(0, dx);
  EXPECT_EQ(-kRowH, dy);
  EXPECT_TRUE(v_->CalcPtDiff({2, 3}, {1, 1}, dx, dy));
  EXPECT_EQ(kColW, dx);
  EXPECT_EQ(2 * kRowH, dy);
  EXPECT_FALSE(v_->CalcPtDiff({0, 0}, {0, 100}, dx, dy));
  EXPECT_EQ(0, dy);
  // SetLogPos past the page: the view scrolls and the headers are asked to
  // repaint (no shift of pixels).
  v_->SetLogPos(400, 0);
  EXPECT_LE(v_->LogPos.y, 400);
  EXPECT_GE(v_->LogPos.y + v_->LogSize.y, 400);
  EXPECT_EQ(0, v_->ShiftX);
  EXPECT_EQ(0, v_->ShiftY);
}

TEST_F(ViewGeometry, ScrollBarsCountOnlyShownRowsAndColumnsOfAPage) {
  Titles(1, 1);
  const std::int32_t pageRows = v_->LogSize.y;
  HideRow(3);
  HideRow(4);
  HideCol(2);
  v_->UpdateScrollBars();
  EXPECT_EQ(pageRows - 2, v_->VScroll.page);
  EXPECT_EQ(1, v_->VScroll.minimum);
  EXPECT_EQ(8191, v_->VScroll.maximum);
  EXPECT_EQ(v_->LogSize.x - 1, v_->HScroll.page);
  EXPECT_EQ(1, v_->HScroll.minimum);
  EXPECT_EQ(255, v_->HScroll.maximum);
  // Every row of the page hidden: the page still counts one.
  for (std::int32_t r = 1; r < 40; ++r) HideRow(r);
  v_->UpdateScrollBars();
  EXPECT_EQ(1, v_->VScroll.page);
}

TEST_F(ViewGeometry, AFrameUnderTheTitleRowsOfAScrolledTableGoesOffView) {
  Titles(1, 2);
  v_->NewLogPos({1, 20});
  vcore::TRect screen, cut;
  bool clip = true;
  // Rows 5 to 6 lie under the title rows once row 20 is the first shown.
  const vcore::TRect abs{v_->ColSize.GetAbsPos(3, 0), v_->RowSize.GetAbsPos(5, 0), 40, 20};
  v_->CalcFrameRect(abs, screen, clip, cut);
  EXPECT_EQ(-40 - 5, screen.x);
  EXPECT_EQ(-20 - 5, screen.y);
  EXPECT_EQ(40, screen.w);
  // A frame reaching from under the titles into the scrolled rows is cut
  // at the title edge.
  const vcore::TRect tall{abs.x, v_->RowSize.GetAbsPos(19, 0), 40, 2 * kRowH};
  v_->CalcFrameRect(tall, screen, clip, cut);
  EXPECT_TRUE(clip);
  EXPECT_EQ(v_->TitleHeight, cut.y);
  EXPECT_EQ(screen.y + screen.h, cut.y + cut.h);
  // In the locked corner the frame stays where the titles are.
  v_->CalcFrameRect({5, 3, 30, 10}, screen, clip, cut);
  EXPECT_FALSE(clip);
  EXPECT_EQ(5, screen.x);
  EXPECT_EQ(3, screen.y);
}

TEST_F(ViewGeometry, AreasBetweenTheTitlesAndTheScrolledPart) {
  Titles(1, 1);
  v_->NewLogPos({3, 4});
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  // From a title column into the scrolled part: the columns scrolled away
  // between them take no room.
  sw_dlg::TTableArea a;
  sw_dlg::MakeTArea(a, 0, 0, 5, 5);
  v_->CalcAreaSize(a, x, y, w, h);
  EXPECT_EQ(1, x);
  EXPECT_EQ(1, y);
  EXPECT_EQ(kColW + 3 * kColW - 1, w);
  EXPECT_EQ(kRowH + 2 * kRowH - 1, h);
  // Starting in the part scrolled away: from the title edge on.
  sw_dlg::MakeTArea(a, 2, 2, 6, 3);
  v_->CalcAreaSize(a, x, y, w, h);
  EXPECT_EQ(1 + kColW, x);
  EXPECT_EQ(kColW - 1, w);
  EXPECT_EQ(3 * kRowH - 1, h);
  EXPECT_TRUE(v_->IsVisibleBorder(2, 2, 6, 3));
  EXPECT_FALSE(v_->IsVisibleBorder(2, 2, 3, 2));  // wholly scrolled away
}

TEST_F(ViewGeometry, DraggingAcrossTheTitleEdgesScrollsBack) {
  Titles(2, 1);
  v_->NewLogPos({6, 5});
  std::int32_t row = 0, col = 0;
  std::uint8_t inCols = 1, backLeft = 0, inRows = 0, backUp = 0;
  // A drag from the title columns into the scrolled part: the column after
  // the titles becomes the first shown one.
  EXPECT_TRUE(v_->RollLogPos(row, col, inCols, backLeft, inRows, backUp, v_->TitleWidth + 3, 40));
  EXPECT_EQ(2, col);
  EXPECT_EQ(5, row);
  EXPECT_EQ(0, inCols);
  // Back over the titles, scrolling back is allowed: one column left at a
  // time, until the first scrolled column is shown.
  backLeft = 1;
  EXPECT_TRUE(v_->RollLogPos(row, col, inCols, backLeft, inRows, backUp, 10, 40));
  EXPECT_EQ(5, col);
  EXPECT_EQ(1, backLeft);
  v_->NewLogPos({2, 5});
  EXPECT_TRUE(v_->RollLogPos(row, col, inCols, backLeft, inRows, backUp, 10, 40));
  EXPECT_EQ(0, backLeft);
  EXPECT_FALSE(v_->RollLogPos(row, col, inCols, backLeft, inRows, backUp, 200, 100));
}

TEST_F(ViewGeometry, MarkingAWholeRowOrColumn) {
  v_->SelectLine(3);
  sw_dlg::TTableArea first;
  ASSERT_TRUE(v_->SelectAreas.GetFirstArea(first));
  EXPECT_EQ(3, first.firstRow);
  EXPECT_EQ(3, first.lastRow);
  EXPECT_EQ(0, first.firstCol);
  EXPECT_EQ(255, first.lastCol);
  EXPECT_EQ(3, v_->ActualRow);
  EXPECT_EQ(0, v_->ActualCol);
  EXPECT_EQ(1, v_->SelBorderState);
  v_->SelectCol(4);
  ASSERT_TRUE(v_->SelectAreas.GetFirstArea(first));
  EXPECT_EQ(0, first.firstRow);
  EXPECT_EQ(8191, first.lastRow);
  EXPECT_EQ(4, first.firstCol);
  EXPECT_EQ(4, v_->ActualCol);
  EXPECT_EQ(0, v_->ActualRow);
}

TEST_F(ViewGeometry, ConstantsAndTheMenuChecksOfThePaintStatus) {
  EXPECT_EQ(0x00030020u, v_->GetVersion());
  std::int32_t layers = 0, rows = 0, cols = 0;
  v_->GetTableSize(layers, rows, cols);
  EXPECT_EQ(v_->LayerList.GetLastIndex(), layers);
  EXPECT_EQ(8192, rows);
  EXPECT_EQ(256, cols);
  v_->CheckPaintStatus();  // no menu bar: nothing
  view::CMenuBar bar;
  const std::uint32_t items[] = {57, 59, 2049, 2050, 2073};
  for (std::uint32_t cmd : items) bar.AddItem("x", nullptr, -1, nullptr, nullptr, cmd);
  v_->PMenuBar = &bar;
  v_->PaintStatus = (1u << 1) | (1u << 3);  // the tool box and the row numbers
  v_->CheckPaintStatus();
  EXPECT_TRUE(bar.IsChecked(57));
  EXPECT_FALSE(bar.IsChecked(59));
  EXPECT_FALSE(bar.IsChecked(2049));
  EXPECT_TRUE(bar.IsChecked(2050));
  EXPECT_FALSE(bar.IsChecked(2073));
  v_->PaintStatus = 0xFF;
  v_->CheckPaintStatus();
  for (std::uint32_t cmd : items) EXPECT_TRUE(bar.IsChecked(cmd)) << cmd;
  v_->PMenuBar = nullptr;
}

}  // namespace

}  // namespace dv_grid_picture
