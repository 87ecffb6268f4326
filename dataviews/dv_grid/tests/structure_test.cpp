// Structural edits of the cell storage over a real storage: clearing and
// the read-only test (with an array formula of the real engine), deleting
// and inserting rows and columns across blocks with the stored row and
// column numbers, the border marks and the formats carried into new rows,
// shifting one row or one column, and moving rectangles. After every case
// the row index, the blocks and the font counts are checked against a walk
// of every stored element.
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "dv_grid/datatable.h"
#include "formula_test.h"

namespace {

using gr_dta::TItem;

struct TStructureEvents : view::CEventHandler {
  std::vector<std::uint32_t> codes;
  void ReceiveEvent(vcore::TEvent* e) override { codes.push_back(e->Code); }
};

class Structure : public ::testing::Test {
 protected:
  void SetUp() override {
    layers.AppendLayer(0, "");
    t.Init(&view, 8192, 256);
    t.layerList = &layers;
    fontA = t.fontList->PackedFont("Arial", 10, 0);
    fontB = t.fontList->PackedFont("Courier New", 12, 0);
  }
  void TearDown() override { t.Done(); }

  // A number cell (its value row * 1000 + col) with a private font when given.
  void Put(std::int32_t row, std::int32_t col, std::int32_t font = -1) {
    t.ReadElem(row, col);
    t.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(t.item, row * 1000.0 + col);
    if (font >= 0) {
      t.item.privateParts |= gr_dta::ppFont;
      t.item.font = static_cast<std::uint16_t>(font);
    }
    ASSERT_TRUE(t.PutElem());
  }
  // A cell with private borders: widths of top, bottom, left, right; bit 2
  // on the bottom and the right side when marked.
  void Bordered(std::int32_t row, std::int32_t col, std::array<int, 4> widths, bool marked = false) {
    t.ReadElem(row, col);
    t.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(t.item, row * 1000.0 + col);
    t.item.privateParts |= gr_dta::ppBorders;
    for (int s = 0; s < 4; ++s) {
      t.item.borders.side[s].width = static_cast<std::int8_t>(widths[s]);
      t.item.borders.side[s].flags = 0;
      t.item.borders.side[s].color = 0x10u * (s + 1);
    }
    if (marked) t.item.borders.side[1].flags = t.item.borders.side[3].flags = 4;
    ASSERT_TRUE(t.PutElem());
  }

  // (row, col) -> type and value of every stored cell of the layer.
  using TCells = std::map<std::pair<int, int>, std::pair<int, double>>;
  TCells Cells() {
    TCells out;
    if (t.SeekFirstRow()) do {
        if (t.SeekFirstCol()) do {
            const int row = t.GetActualRow(), col = t.GetActualCol();
            t.ReadElem(row, col);
            out[{row, col}] = {t.item.type, t.item.type == gr_dta::ctNumber ? gr_dta::ItemReal(t.item) : 0};
            EXPECT_EQ(row, t.item.row);
            EXPECT_EQ(col, t.item.col);
            t.SeekElem(row, col);
          } while (t.SkipCol());
      } while (t.SeekNextRow());
    return out;
  }
  static TCells Numbers(std::initializer_list<std::tuple<int, int, double>> cells) {
    TCells out;
    for (const auto& [r, c, v] : cells) out[{r, c}] = {gr_dta::ctNumber, v};
    return out;
  }

  // The row index and the blocks against a walk of the stored bytes, and
  // every font's cell count against the cells that show it.
  void Verify(const char* when) {
    SCOPED_TRACE(when);
    const sw_dta::TLayer& l = t.layers[t.curLayer];
    std::map<int, std::uint32_t> at;  // block -> next expected offset
    std::map<std::uint32_t, std::uint32_t> fonts;
    for (int k = 0; k <= l.lastIndex; ++k) {
      const sw_dta::TRowIndexEntry& e = l.rowIndex[k];
      if (k > 0) {
        ASSERT_LT(l.rowIndex[k - 1].row, e.row);
      }
      const int b = e.row / sw_dta::kBlockRows;
      const sw_dta::TRowBlock& blk = l.blocks[b];
      ASSERT_NE(nullptr, blk.data) << "row " << e.row;
      ASSERT_EQ(at[b], e.offset) << "row " << e.row;
      std::uint32_t x = e.offset;
      int last = -1;
      const std::uint32_t end =
          k < l.lastIndex && l.rowIndex[k + 1].row / sw_dta::kBlockRows == b ? std::uint32_t(l.rowIndex[k + 1].offset) : blk.used;
      // The storage's own walk over the row's elements.
      ASSERT_TRUE(t.SeekRow(e.row));
      ASSERT_TRUE(t.SeekFirstCol());
      do {
        x = l.dataOffset;
        ASSERT_LT(x, end);
        std::int16_t stored;
        std::memcpy(&stored, blk.data + x, 2);
        ASSERT_EQ(e.row, stored) << "stored row";
        ASSERT_LT(last, t.GetActualCol());
        last = t.GetActualCol();
      } while (t.SkipCol());
      x = l.dataOffset;
      ASSERT_EQ(end, x);
      EXPECT_EQ(last, e.lastCol) << "row " << e.row;
      EXPECT_NE(-1, last) << "an entry without cells, row " << e.row;
      at[b] = x;
    }
    for (int b = 0; b < sw_dta::kBlocks; ++b) {
      if (l.blocks[b].data) {
        EXPECT_EQ(at[b], l.blocks[b].used) << "block " << b;
      }
    }
    EXPECT_EQ(l.lastIndex >= 0 ? l.rowIndex[l.lastIndex].row : -1, l.lastRow);
    for (const auto& [pos, cell] : Cells()) {
      t.ReadElem(pos.first, pos.second);
      ++fonts[std::uint32_t(t.fontAsRead)];
    }
    for (std::uint32_t h : {0u, fontA, fontB}) {
      gr_dta::CFontTreeElem* e = t.fontList->FindIndex(h);
      if (e->handle == h) EXPECT_EQ(fonts[h], e->cellCount) << "font " << h;
      else EXPECT_EQ(0u, fonts[h]) << "font " << h;
    }
  }

  TStructureEvents view;
  sw_dta::CLayerList layers;
  sw_dta::CDataTable t;
  std::uint32_t fontA = 0, fontB = 0;
};

TEST(StructureOrder, RowMajorComparisons) {
  EXPECT_TRUE(sw_dta::EQ(3, 4, 3, 4));
  EXPECT_FALSE(sw_dta::EQ(3, 4, 4, 3));
  EXPECT_TRUE(sw_dta::LT(2, 200, 3, 0));
  EXPECT_TRUE(sw_dta::LT(3, 1, 3, 2));
  EXPECT_FALSE(sw_dta::LT(3, 2, 3, 2));
  EXPECT_TRUE(sw_dta::GT(3, 0, 2, 200));
  EXPECT_TRUE(sw_dta::GT(3, 2, 3, 1));
  EXPECT_FALSE(sw_dta::GT(3, 2, 3, 2));
}

TEST_F(Structure, ClearAreaByWhat) {
  Put(1, 1, int(fontA));
  Put(1, 2);
  Put(2, 1);
  t.ReadElem(2, 1);
  t.item.attrib |= gr_dta::caLocked;
  ASSERT_TRUE(t.PutElem());
  const TCells before = Cells();

  view.codes.clear();
  t.ClearArea(0, 0, 5, 5, 0);
  EXPECT_EQ(before, Cells());
  EXPECT_TRUE(view.codes.empty());

  // Values only: the cell with a private font keeps it as a format cell,
  // and every cleared cell is reported.
  t.ClearArea(1, 1, 1, 2, 1);
  TCells want = before;
  want[{1, 1}] = {gr_dta::ctFormat, 0};
  want.erase({1, 2});
  EXPECT_EQ(want, Cells());
  ASSERT_TRUE(t.ReadElem(1, 1));
  EXPECT_EQ(fontA, t.item.font);
  EXPECT_EQ(2, std::count(view.codes.begin(), view.codes.end(), sw_dta::kEventCellWritten));
  Verify("values");

  // Everything, over a locked cell: it stays.
  view.codes.clear();
  t.ClearArea(0, 0, 5, 5, 3);
  EXPECT_EQ((TCells{{{2, 1}, {gr_dta::ctNumber, 2001}}}), Cells());
  Verify("whole");
}

TEST_F(Structure, DeleteRowsAcrossBlocks) {
  // Past the last row: only rows 5 to 8 go.
  for (int r = 0; r <= 8; ++r) Put(r, 0, r % 2 ? int(fontA) : -1);
  t.DeleteLineSeries(5, 10);
  EXPECT_EQ(Numbers({{0, 0, 0}, {1, 0, 1000}, {2, 0, 2000}, {3, 0, 3000}, {4, 0, 4000}}), Cells());
  EXPECT_EQ(4, t.layers[1].lastRow);
  Verify("past the end");
  t.DeleteLineSeries(0, 8192);
  EXPECT_EQ(-1, t.layers[1].lastRow);
  Verify("emptied");
  // The fonts went with their last cells.
  EXPECT_EQ(0u, t.fontList->FindIndex(fontA)->handle);
  fontA = t.fontList->PackedFont("Arial", 10, 0);
  fontB = t.fontList->PackedFont("Courier New", 12, 0);

  // Row 75 (block 1) to 65, row 70 (block 1) to 60 (block 0), 130 to 120;
  // rows 60 to 69 go.
  Put(59, 3, int(fontB));
  Put(60, 1, int(fontA));
  Put(63, 2, int(fontA));
  Put(70, 0);
  Put(70, 4, int(fontB));
  Put(75, 5);
  Put(130, 6, int(fontA));
  t.DeleteLineSeries(60, 10);
  EXPECT_EQ(Numbers({{59, 3, 59003}, {60, 0, 70000}, {60, 4, 70004}, {65, 5, 75005}, {120, 6, 130006}}), Cells());
  EXPECT_NE(nullptr, t.layers[1].blocks[0].data);
  EXPECT_EQ(nullptr, t.layers[1].blocks[2].data);  // no row lies there now
  Verify("across blocks");
  // The moved cells can be written and read where they are now.
  Put(65, 7);
  Put(61, 0, int(fontB));
  Verify("written after");
}

TEST_F(Structure, InsertRowsDropsThePushedOut) {
  Put(8, 0);
  Put(12, 1, int(fontA));
  Put(8186, 2, int(fontB));
  Put(8190, 3, int(fontA));
  t.InsertLineSeries(10, 5);
  EXPECT_EQ(Numbers({{8, 0, 8000}, {17, 1, 12001}, {8191, 2, 8186002}}), Cells());
  EXPECT_EQ(8191, t.layers[1].lastRow);
  Verify("pushed out");
  // The new rows 9 and 10 hold the formats of row 8.
  t.InsertLineSeries(9, 2);
  TCells want = Numbers({{8, 0, 8000}, {19, 1, 12001}});
  want[{9, 0}] = want[{10, 0}] = {gr_dta::ctFormat, 0};
  EXPECT_EQ(want, Cells());
  Verify("again");
}

TEST_F(Structure, InsertedRowsTakeTheFormatsAbove) {
  Bordered(3, 0, {0, 0, 1, 1});
  Bordered(3, 1, {0, 0, 2, 2});
  Put(3, 2, int(fontA));  // no borders, a private font
  Bordered(4, 0, {0, 0, 1, 0});
  Bordered(4, 1, {0, 0, 0, 0});
  t.InsertLineSeries(4, 2);
  for (int row : {4, 5}) {
    ASSERT_TRUE(t.ReadElem(row, 0));
    EXPECT_EQ(gr_dta::ctFormat, t.item.type);
    EXPECT_TRUE(t.item.privateParts & gr_dta::ppBorders);
    EXPECT_EQ(1, t.item.borders.side[2].width);
    EXPECT_EQ(0, t.item.borders.side[3].width);
    // No side left: no private borders.
    ASSERT_TRUE(t.ReadElem(row, 1));
    EXPECT_EQ(gr_dta::ctFormat, t.item.type);
    EXPECT_FALSE(t.item.privateParts & gr_dta::ppBorders);
    ASSERT_TRUE(t.ReadElem(row, 2));
    EXPECT_EQ(gr_dta::ctFormat, t.item.type);
    EXPECT_EQ(fontA, t.item.font);
  }
  ASSERT_TRUE(t.ReadElem(6, 0));
  EXPECT_EQ(gr_dta::ctNumber, t.item.type);
  EXPECT_EQ(4000, gr_dta::ItemReal(t.item));
  Verify("formats");
}

TEST_F(Structure, DeletedRowsMoveTheBorderMarks) {
  Bordered(2, 0, {0, 3, 0, 0}, true);  // mark 1: the row above
  Bordered(4, 1, {0, 2, 0, 0}, true);  // mark 2: the last deleted row
  Bordered(5, 1, {0, 2, 0, 0});        // follows: bottom, no top
  Put(6, 0);
  t.DeleteLineSeries(3, 2);
  ASSERT_TRUE(t.ReadElem(2, 0));
  EXPECT_EQ(0, t.item.borders.side[1].flags & 4);
  EXPECT_EQ(3, t.item.borders.side[1].width);
  ASSERT_TRUE(t.ReadElem(3, 1));
  EXPECT_EQ(5001, gr_dta::ItemReal(t.item));
  EXPECT_EQ(2, t.item.borders.side[0].width);
  EXPECT_EQ(0x20u, t.item.borders.side[0].color);
  EXPECT_EQ(0, t.item.borders.side[0].flags & 4);
  Verify("marks");
}

TEST_F(Structure, ColumnsDeletedAndInserted) {
  for (int r : {0, 70, 200}) {
    Put(r, 1);
    Put(r, 2, int(fontA));
    Put(r, 3, int(fontB));
    Put(r, 5);
  }
  Put(71, 2);  // a row that empties
  t.DeleteColumnSeries(2, 2);
  TCells want;
  for (int r : {0, 70, 200}) {
    want[{r, 1}] = {gr_dta::ctNumber, r * 1000.0 + 1};
    want[{r, 3}] = {gr_dta::ctNumber, r * 1000.0 + 5};
  }
  EXPECT_EQ(want, Cells());
  Verify("deleted");

  // The inserted columns take the left cell's format without its borders
  // when the right cell keeps none.
  Bordered(0, 0, {1, 1, 1, 1});
  t.InsertColumnSeries(1, 2);
  EXPECT_EQ(gr_dta::ctFormat, (Cells()[{0, 1}].first));
  ASSERT_TRUE(t.ReadElem(0, 2));
  EXPECT_FALSE(t.item.privateParts & gr_dta::ppBorders);
  ASSERT_TRUE(t.ReadElem(70, 3));
  EXPECT_EQ(70001, gr_dta::ItemReal(t.item));
  ASSERT_TRUE(t.ReadElem(200, 5));
  EXPECT_EQ(200005, gr_dta::ItemReal(t.item));
  Verify("inserted");
}

TEST_F(Structure, ShiftRowRightNearTheLastColumn) {
  // Only cells from the insertion point on may leave the row: 240 and 247
  // stay, 251 would pass column 255.
  Put(5, 240, int(fontA));
  Put(5, 247, int(fontB));
  Put(5, 251, int(fontA));
  Put(6, 10);
  t.InsertColumnSeries(250, 10);
  EXPECT_EQ(Numbers({{5, 240, 5240}, {5, 247, 5247}, {6, 10, 6010}}), Cells());
  Verify("mended");

  // The row operation alone, in the current row.
  Put(7, 100);
  Put(7, 101);
  // The caller releases the fonts of the cells that go.
  t.DecFontArea(7, 101, 7, 255);
  ASSERT_TRUE(t.SeekRow(7));
  t.ShiftRowRight(101, 200);
  ASSERT_TRUE(t.SeekRow(7));
  t.ShiftRowLeft(50, 50);
  EXPECT_EQ(Numbers({{5, 240, 5240}, {5, 247, 5247}, {6, 10, 6010}, {7, 50, 7100}}), Cells());
  t.DecFontArea(7, 0, 7, 59);
  ASSERT_TRUE(t.SeekRow(7));
  t.ShiftRowLeft(0, 60);  // the row empties and its entry goes
  EXPECT_EQ(1, t.layers[1].lastIndex);
  Verify("row");
}

TEST_F(Structure, ShiftColumnUpAndDown) {
  Put(1, 3, int(fontA));
  Put(2, 3);
  Put(2, 4);
  t.ShiftColUp(0, 1, 3);
  EXPECT_EQ(Numbers({{0, 3, 1003}, {1, 3, 2003}, {2, 4, 2004}}), Cells());
  Verify("up");
  t.ShiftColDown(1, 3, 3);
  EXPECT_EQ(Numbers({{0, 3, 1003}, {4, 3, 2003}, {2, 4, 2004}}), Cells());
  Verify("down");
  Put(8190, 4, int(fontB));
  t.ShiftColDown(0, 2, 4);  // pushed past the last row
  EXPECT_EQ(Numbers({{0, 3, 1003}, {4, 3, 2003}, {4, 4, 2004}}), Cells());
  Verify("pushed out");
}

TEST_F(Structure, MoveAreaCopiesInTheSafeDirection) {
  for (int c = 0; c < 4; ++c) Put(0, c, c == 1 ? int(fontA) : -1);
  const TCells before = Cells();
  t.MoveArea(1, 0, 1, 4, 1, 0, true);
  EXPECT_EQ(before, Cells());
  // Overlapping to the right and to the left (rows count from 1).
  t.MoveArea(1, 0, 1, 4, 1, 1, true);
  EXPECT_EQ(Numbers({{0, 0, 0}, {0, 1, 0}, {0, 2, 1}, {0, 3, 2}, {0, 4, 3}}), Cells());
  t.MoveArea(1, 2, 1, 3, 1, 1, true);
  EXPECT_EQ(Numbers({{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 3}, {0, 4, 3}}), Cells());
  Verify("moved");
  // A row argument of 0 is taken as row 1, never as row -1; the rectangle
  // is cut at the last column.
  t.MoveArea(0, 0, 1, 2, 2, 254, true);
  ASSERT_TRUE(t.ReadElem(1, 254));
  EXPECT_EQ(0, gr_dta::ItemReal(t.item));
  ASSERT_TRUE(t.ReadElem(1, 255));
  EXPECT_EQ(1, gr_dta::ItemReal(t.item));
  Verify("clamped");
}

TEST_F(Structure, MoveStripAndLastColumns) {
  Put(0, 0);
  Put(1, 7);
  // A block without an area gets one, and grows by whole steps.
  std::vector<std::uint8_t> before(t.layers[1].blocks[0].data, t.layers[1].blocks[0].data + t.layers[1].blocks[0].used);
  t.MoveStrip(5, 0, 1020, 0, std::int32_t(before.size()));
  const sw_dta::TRowBlock& b = t.layers[1].blocks[5];
  ASSERT_NE(nullptr, b.data);
  EXPECT_EQ(2048u, b.capacity);
  EXPECT_EQ(0, std::memcmp(b.data + 1020, before.data(), before.size()));
  EXPECT_EQ(0xFF, b.data[1019]);
  t.MoveStrip(128, 0, 0, 0, 4);  // no such block: nothing
  t.LayerDone(1);
  t.SeekLayer(1);

  Put(0, 10);
  Put(1, 254);
  Put(2, 3);
  t.IncLastCol(5, 3);
  EXPECT_EQ(13, t.layers[1].rowIndex[0].lastCol);
  EXPECT_EQ(254, t.layers[1].rowIndex[1].lastCol);  // recomputed at the column count
  EXPECT_EQ(3, t.layers[1].rowIndex[2].lastCol);
  t.IncLastCol(5, -2);
  EXPECT_EQ(11, t.layers[1].rowIndex[0].lastCol);
  EXPECT_EQ(252, t.layers[1].rowIndex[1].lastCol);
}

using StructureFormulas = formulatest::FormulaTest;

TEST_F(StructureFormulas, ReadOnlyWithArrays) {
  Number(0, 0, 1);
  Number(0, 1, 2);
  Number(1, 0, 3);
  Number(1, 1, 4);
  ASSERT_EQ(0u, Enter(0, 4, "==MTRANS(A1:B2)"));  // E1:F2, anchored at E1
  table.SeekLayer(1);
  EXPECT_FALSE(table.IsRO(0, 4, 2, 2));   // the whole array
  EXPECT_FALSE(table.IsRO(0, 0, 10, 10));
  EXPECT_TRUE(table.IsRO(1, 4, 1, 2));    // part of it, without its anchor
  EXPECT_TRUE(table.IsRO(0, 5, 2, 1));
  table.ReadElem(1, 0);
  table.item.attrib |= gr_dta::caLocked;
  table.PutElem();
  EXPECT_TRUE(table.IsRO(0, 0, 2, 2));
  // A clear leaves the locked cell and the array members it may not cut.
  table.ClearArea(1, 0, 1, 6, 3);
  EXPECT_EQ(gr_dta::ctNumber, Cell(1, 0).type);
  EXPECT_EQ(gr_dta::ctEmpty, Cell(1, 1).type);
  EXPECT_NE(gr_dta::ctEmpty, Cell(1, 4).type);
  EXPECT_NE(gr_dta::ctEmpty, Cell(1, 5).type);
  // With its anchor inside, the array may go.
  table.ClearArea(0, 4, 2, 2, 3);
  EXPECT_EQ(gr_dta::ctEmpty, Cell(1, 5).type);
}

}  // namespace
