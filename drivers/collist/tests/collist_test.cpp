// The multi-column list: column widths, the shown rows, and the cells
// painted through the rows, each at the margin of its column and clipped to
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "collist/collist.h"
#include "views/vgr.h"
#include "views/vtest.h"
#include "views/view.h"
#include "views/vwin.h"

namespace {

using collist::CColumnListRow;
using collist::CColumnListView;
using qk::DWORD;

// Records its cells and fills each with its colour from the margin on.
class CRecordingRow : public CColumnListRow {
 public:
  explicit CRecordingRow(vgr::TColor color) : color_(color) {}
  void PaintCell(std::int32_t x, std::int32_t y, DWORD column) override {
    Cells.emplace_back(x, y, column);
    vgr::SetGCPaperColor(color_);
    vgr::Rectangle(x, y, 1000, 5);
  }
  std::vector<std::tuple<std::int32_t, std::int32_t, DWORD>> Cells;

 private:
  vgr::TColor color_;
};

class ColumnList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  view::CBackground background;
  vwin::CWindow window;
  CColumnListView list;
  vlist::CList rows;
  CRecordingRow first{0x0000FF}, hidden{0x00FF00}, second{0xFF0000};

  void SetUp() override {
    window.Init(vcore::TRect{0, 0, 300, 150}, vwin::wsTitle | vwin::wsFrame, "list");
    std::int32_t w = 0, h = 0;
    window.GetClientSize(w, h);
    list.Init(vcore::TRect{0, 0, w, h});
    window.Register(&list);
    background.Register(&window);
    list.AddColumn(1, 3, "One", 60);
    list.AddColumn(2, 200, "A rather long title", -1);
    list.AddColumn(3, 1, "X", -1);
    hidden.Shown = 0;
    rows.Append(&first);
    rows.Append(&hidden);
    rows.Append(&second);
  }
  void TearDown() override {
    list.Done();
    window.Done();
  }
  // A pixel of the list (its own coordinates) in the window's picture.
  vgr::TColor Pixel(std::int32_t x, std::int32_t y) {
    const QImage image = vtest::WindowImage(&window);
    std::int32_t px = 0, py = 0;
    EXPECT_TRUE(list.PosInTop(px, py));
    const QRgb c = image.pixel(px + x, py + y);
    return vgr::TColor(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
  }
};

TEST_F(ColumnList, DefaultWidthsFollowTheTitles) {
  std::int32_t x = 0, w = 0;
  ASSERT_TRUE(list.ColumnPlace(1, x, w));
  EXPECT_EQ(0, x);
  EXPECT_EQ(60, w);
  ASSERT_TRUE(list.ColumnPlace(2, x, w));
  EXPECT_EQ(60, x);
  const std::int32_t title = vgr::GetTextW2(vcore::GCArray(view::gckDefault)->Font, 19, "A rather long title");
  EXPECT_EQ(title + 2 * CColumnListView::kTitleMargin, w);
  ASSERT_TRUE(list.ColumnPlace(3, x, w));
  EXPECT_EQ(CColumnListView::kMinWidth, w);
  EXPECT_FALSE(list.ColumnPlace(4, x, w));
}

TEST_F(ColumnList, ShownRowsArePaintedCellByCellAtTheColumnsMargin) {
  list.SetRows(&rows);
  EXPECT_EQ(2u, list.ShownRows());
  vtest::WindowImage(&window);
  const std::int32_t step = list.RowHeight();
  using Cell = std::tuple<std::int32_t, std::int32_t, DWORD>;
  // The columns paint in any order; each row's cells once in each.
  std::sort(first.Cells.begin(), first.Cells.end());
  std::sort(second.Cells.begin(), second.Cells.end());
  EXPECT_EQ((std::vector<Cell>{{2, 1, 1}, {2, 1, 2}, {2, 1, 3}}), first.Cells);
  EXPECT_EQ((std::vector<Cell>{{2, 1 + step, 1}, {2, 1 + step, 2}, {2, 1 + step, 3}}), second.Cells);
  EXPECT_TRUE(hidden.Cells.empty());
  // Each cell stays inside its column: the first column's wide fill does
  // not spill into the second column's margin.
  const std::int32_t top = list.HeaderHeight() + 1;
  EXPECT_EQ(0x0000FFu, Pixel(2, top));
  EXPECT_EQ(0xFF0000u, Pixel(2, top + step));
  EXPECT_EQ(0xFFFFFFu, Pixel(1, top));
  EXPECT_EQ(0xFFFFFFu, Pixel(61, top));
  EXPECT_EQ(0x0000FFu, Pixel(62, top));

  // Showing the hidden row takes a line; RepaintColumn paints one column.
  hidden.Shown = 1;
  list.RowsChanged();
  EXPECT_EQ(3u, list.ShownRows());
  first.Cells.clear();
  vtest::WindowImage(&window);
  EXPECT_EQ(0x00FF00u, Pixel(2, top + step));
  first.Cells.clear();
  list.RepaintColumn(2);
  vtest::WindowImage(&window);
  EXPECT_EQ((std::vector<Cell>{{2, 1, 2}}), first.Cells);
}

TEST_F(ColumnList, WithoutRowsNothingIsPainted) {
  vtest::WindowImage(&window);
  list.SetRows(nullptr);
  EXPECT_EQ(0u, list.ShownRows());
  EXPECT_TRUE(first.Cells.empty());
}

}  // namespace
