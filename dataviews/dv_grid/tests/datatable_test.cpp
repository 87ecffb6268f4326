// The cell storage: a random sequence of writes, deletes and clears
// against a model, positioning and its FALSE cases, the row index and the
// blocks' areas, private parts under imposing styles, the queries, the
// font counts and the change events.
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "dv_grid/datatable.h"
#include "grid_test.h"

namespace {

using gr_dta::TItem;

class Table : public ::testing::Test {
 protected:
  // Each test starts with one empty layer, no view and a table of 8192 rows and 256 columns. A
  // test that needs layer 2 appends it itself.
  void SetUp() override {
    layers.AppendLayer(0, "");
    t.Init(nullptr, 8192, 256);
    t.layerList = &layers;
  }
  void TearDown() override { t.Done(); }

  // A fresh item of the type at (row, col) of the current layer, written.
  bool Write(std::int32_t row, std::int32_t col, std::uint8_t type, double v = 0, const char* text = "") {
    // The result is ignored, as the cell may not exist yet. Where one does exist, its format is
    // read into the item and written back with the new value.
    t.ReadElem(row, col);
    t.item.type = type;
    if (gr_dta::IsString(type)) gr_dta::SetItemText(t.item, text);
    else gr_dta::SetItemReal(t.item, v);
    // For type 0 this is a delete: TRUE if a cell was there, FALSE if not.
    return t.PutElem();
  }
  // The font is 0 and the colours and number format are fixed values the tests can recognise. The
  // mask says which parts the style imposes; a part outside it still shows through in a cell that
  // has no private one.
  std::uint32_t AddStyle(const char* name, std::uint32_t mask) {
    sw_dta::TStyle s = sw_dta::CDefaultStyle;
    std::memset(s.name, 0, sizeof s.name);
    std::strcpy(s.name, name);
    s.mask = mask;
    s.font = 0;
    s.textColor = 0x445566;
    s.numberFormat = 0x0301;
    s.paper.paperColor = 0x112233;
    EXPECT_TRUE(t.styleList->AppendStyle(s));
    // The lookup's result is used without a null check, so a style that was not appended would
    // stop the test here.
    return t.styleList->FindName(32, name)->handle;
  }

  // Declared before the table, which points to it, and so destroyed after it.
  sw_dta::CLayerList layers;
  sw_dta::CDataTable t;
};

// --- The model -------------------------------------------------------------------------------------

struct TCell {
  std::uint8_t type;
  std::uint16_t style;
  // Without the parts the style imposes, since PutElem drops those.
  std::uint8_t privateParts;  // as stored
  std::uint16_t font;
  std::uint32_t textColor;
  std::uint32_t paperColor;
  std::uint16_t numberFormat;
  std::uint32_t exprRef;
  double real;
  std::string text;
  std::uint8_t logical;
};
using TKey = std::tuple<std::int32_t, std::int32_t, std::int32_t>;  // layer, row, column

TEST_F(Table, RandomEditsMatchAModel) {
  layers.AppendLayer(0, "");
  const std::uint32_t fontA = t.fontList->PackedFont("Arial", 10, 0);
  const std::uint32_t fontB = t.fontList->PackedFont("Courier New", 12, 0);
  // Style 1 imposes the font and the paper; style 2 the number format and
  // the text colour; "Standard" imposes nothing.
  const std::uint32_t s1 = AddStyle("S1", gr_dta::ppFont | gr_dta::ppPaper);
  const std::uint32_t s2 = AddStyle("S2", gr_dta::ppNumberFormat | gr_dta::ppTextColor);
  // Indexed by style handle, entry 0 being the default style. It must repeat the masks given to
  // AddStyle, and the two asserts below make sure that the handles are 1 and 2.
  const std::uint32_t masks[3] = {0, gr_dta::ppFont | gr_dta::ppPaper, gr_dta::ppNumberFormat | gr_dta::ppTextColor};
  ASSERT_EQ(1u, s1);
  ASSERT_EQ(2u, s2);

  // The fixed seed makes every run take the same steps, so a failure at some step can be repeated.
  std::mt19937 rnd(186);
  auto pick = [&](std::uint32_t n) { return static_cast<std::int32_t>(rnd() % n); };
  // Rows on both sides of the 64-row block borders, 63 and 64 or 127 and 128, and the table's last
  // two. The short pools make the steps hit the same cells again and again.
  const std::int32_t rowPool[] = {0, 1, 2, 62, 63, 64, 65, 126, 127, 128, 129, 1000, 8190, 8191};
  const std::int32_t colPool[] = {0, 1, 2, 3, 100, 254, 255};
  // The types that can be stored; 0 would delete, and 5, 6, 7, 12, 13 and 14 are refused.
  const std::uint8_t types[] = {1, 2, 3, 4, 8, 9, 10, 11, 15};
  std::map<TKey, TCell> model;

  // A part that is not private comes from the style, whether or not the mask names it. The private
  // parts must be reduced to the stored ones before this is called.
  auto resolve = [&](TCell& c) {
    const sw_dta::TStyle& st = t.styleList->FindIndex(c.style)->style;
    if (!(c.privateParts & gr_dta::ppFont)) c.font = st.font;
    if (!(c.privateParts & gr_dta::ppTextColor)) c.textColor = st.textColor;
    if (!(c.privateParts & gr_dta::ppPaper)) c.paperColor = st.paper.paperColor;
    if (!(c.privateParts & gr_dta::ppNumberFormat)) c.numberFormat = st.numberFormat;
  };
  auto randomText = [&] {
    // One text in four has the full 255 characters; the others have 0 to 39, so empty texts occur
    // as well.
    const std::int32_t n = pick(4) == 0 ? 255 : pick(40);
    std::string s;
    for (std::int32_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + pick(26)));
    return s;
  };
  auto setValue = [&](TCell& c) {
    // Eighths are exact in a double, which allows the comparison by equality later.
    c.real = pick(100000) / 8.0;
    c.logical = static_cast<std::uint8_t>(pick(2));
    c.text = gr_dta::IsString(c.type) ? randomText() : "";
    // Only formulas and type 15 carry a reference; the others must read back as 0.
    c.exprRef = (gr_dta::IsExpression(c.type) || c.type == 15) ? std::uint32_t(rnd()) : 0;
  };
  auto toItem = [&](const TCell& c) {
    TItem& it = t.item;
    it.type = c.type;
    it.exprRef = c.exprRef;
    if (gr_dta::IsString(c.type)) gr_dta::SetItemText(it, c.text.c_str());
    else if (c.type == 4 || c.type == 9) it.value[0] = c.logical;
    else if (c.type == 15) gr_dta::SetItemCode(it, std::uint32_t(c.real));
    else gr_dta::SetItemReal(it, c.real);
  };
  auto check = [&](const TKey& k, const TCell& c) {
    const auto [layer, row, col] = k;
    ASSERT_TRUE(t.ReadLayerElem(layer, row, col)) << layer << ":" << row << ":" << col;
    const TItem& it = t.item;
    // Fatal, because the type chooses which value is compared below. A cell of type 1 has no value
    // to compare.
    ASSERT_EQ(c.type, it.type);
    EXPECT_EQ(row, it.row);
    EXPECT_EQ(col, it.col);
    EXPECT_EQ(c.style, it.style);
    EXPECT_EQ(c.privateParts, it.privateParts);
    EXPECT_EQ(c.font, it.font);
    EXPECT_EQ(c.textColor, it.textColor);
    EXPECT_EQ(c.paperColor, it.paper.paperColor);
    EXPECT_EQ(c.numberFormat, it.numberFormat);
    EXPECT_EQ(c.exprRef, it.exprRef);
    if (gr_dta::IsString(c.type)) {
      EXPECT_EQ(c.text, gr_dta::ItemText(it));
    } else if (c.type == 4 || c.type == 9) {
      EXPECT_EQ(c.logical, it.value[0]);
    } else if (c.type == 15) {
      EXPECT_EQ(std::uint32_t(c.real), gr_dta::ItemCode(it));
    } else if (c.type != 1) {
      EXPECT_EQ(c.real, gr_dta::ItemReal(it));
    }
  };
  // Returns end() for an empty model, but the loop does not get that far: with no cells it takes
  // the first branch whatever op is.
  auto existing = [&]() -> std::map<TKey, TCell>::iterator {
    if (model.empty()) return model.end();
    auto it = model.begin();
    std::advance(it, pick(static_cast<std::uint32_t>(model.size())));
    return it;
  };

  for (int step = 0; step < 700; ++step) {
    // Of ten draws, four write a new cell, two delete, one clears the value, one clears the format
    // and two change the value alone.
    const std::int32_t op = pick(10);
    if (op < 4 || model.empty()) {
      // A new value and format, private parts under a style.
      const std::int32_t layer = 1 + pick(2);
      const std::int32_t row = rowPool[pick(std::size(rowPool))];
      const std::int32_t col = pick(3) == 0 ? pick(256) : colPool[pick(std::size(colPool))];
      TCell c{};
      c.type = types[pick(std::size(types))];
      c.style = static_cast<std::uint16_t>(pick(3));
      const std::uint8_t wanted = static_cast<std::uint8_t>(
          (pick(2) ? gr_dta::ppFont : 0) | (pick(2) ? gr_dta::ppTextColor : 0) | (pick(2) ? gr_dta::ppPaper : 0) |
          (pick(2) ? gr_dta::ppNumberFormat : 0));
      c.font = static_cast<std::uint16_t>(pick(2) ? fontA : fontB);
      c.textColor = std::uint32_t(rnd()) & 0xFFFFFF;
      c.paperColor = std::uint32_t(rnd()) & 0xFFFFFF;
      c.numberFormat = static_cast<std::uint16_t>(0x0200 + pick(4));
      setValue(c);
      t.SeekLayer(layer);
      // Sets the position and loads an older cell if there is one; the lines below then replace
      // each part that the model follows.
      t.ReadElem(row, col);
      toItem(c);
      t.item.style = c.style;
      t.item.privateParts = wanted;
      t.item.font = c.font;
      t.item.textColor = c.textColor;
      t.item.paper.paperColor = c.paperColor;
      t.item.numberFormat = c.numberFormat;
      ASSERT_TRUE(t.PutElem());
      // For example, font and text colour wanted under style 1 are stored as text colour alone,
      // because that style imposes the font.
      c.privateParts = static_cast<std::uint8_t>(wanted & ~masks[c.style]);
      resolve(c);
      model[{layer, row, col}] = c;
    } else if (op < 6) {
      // A delete, of a cell or of a place without one.
      auto it = existing();
      if (pick(4) == 0) {
        t.SeekLayer(1 + pick(2));
        // Column 77 is not in the pool, but the draw from all 256 columns can reach it. If it did,
        // the cell is left alone and the model stays right.
        const bool there = t.SeekElem(rowPool[pick(std::size(rowPool))], 77);
        if (!there) {
          EXPECT_FALSE(t.ClearElem());
        }
        // Nothing has changed, so the comparison with the model is skipped.
        continue;
      }
      const auto [layer, row, col] = it->first;
      ASSERT_TRUE(t.ReadLayerElem(layer, row, col));
      EXPECT_TRUE(t.ClearElem());
      model.erase(it);
    } else if (op < 7) {
      auto it = existing();
      const auto [layer, row, col] = it->first;
      ASSERT_TRUE(t.ReadLayerElem(layer, row, col));
      t.ClearData();
      // A cell with a style or a private part remains as a format-only cell. Otherwise the item
      // gets type 0, and the PutElem below deletes the cell.
      const bool keeps = it->second.privateParts != 0 || it->second.style != 0;
      EXPECT_EQ(keeps ? gr_dta::ctFormat : gr_dta::ctEmpty, t.item.type);
      EXPECT_TRUE(t.PutElem());
      if (keeps) {
        it->second.type = 1;
        it->second.exprRef = 0;
      } else {
        model.erase(it);
      }
    } else if (op < 8) {
      auto it = existing();
      const auto [layer, row, col] = it->first;
      ASSERT_TRUE(t.ReadLayerElem(layer, row, col));
      t.ClearFormat();
      // A format-only cell has nothing left once its format is cleared, so PutElem removes it.
      const bool keeps = it->second.type != 1;
      EXPECT_TRUE(t.PutElem());
      if (keeps) {
        it->second.style = 0;
        it->second.privateParts = 0;
        resolve(it->second);
      } else {
        model.erase(it);
      }
    } else {
      // A new value in a cell that keeps its format.
      auto it = existing();
      const auto [layer, row, col] = it->first;
      ASSERT_TRUE(t.ReadLayerElem(layer, row, col));
      // Style and private parts stay as they are, so the expected format needs no resolving; the
      // type may change to any of the pool, type 1 included.
      TCell& c = it->second;
      c.type = types[pick(std::size(types))];
      setValue(c);
      toItem(c);
      ASSERT_TRUE(t.PutElem());
    }

    for (const auto& [k, c] : model) {
      check(k, c);
      // An ASSERT inside check leaves only the lambda, so the test has to stop itself here.
      if (HasFatalFailure()) return;
    }
    // The row index and a walk over the stored cells give the model.
    for (std::int32_t layer = 1; layer <= 2; ++layer) {
      std::map<std::int32_t, std::int32_t> lastCols;
      std::vector<TKey> want, walked;
      for (const auto& [k, c] : model)
        if (std::get<0>(k) == layer) {
          want.push_back(k);
          // The zero that operator[] creates for a new row is harmless to the maximum, as columns
          // start at 0. Format-only cells count too.
          lastCols[std::get<1>(k)] = std::max(lastCols[std::get<1>(k)], std::get<2>(k));
        }
      const sw_dta::TLayer& l = t.layers[layer];
      // The last index is one less than the number of rows with cells, -1 for an empty layer.
      // Being fatal, it also guards the reads of rowIndex below.
      ASSERT_EQ(static_cast<std::int32_t>(lastCols.size()) - 1, l.lastIndex) << "step " << step;
      std::int32_t i = 0;
      for (const auto& [row, last] : lastCols) {
        EXPECT_EQ(row, l.rowIndex[i].row);
        EXPECT_EQ(last, l.rowIndex[i].lastCol);
        ++i;
      }
      EXPECT_EQ(lastCols.empty() ? -1 : lastCols.rbegin()->first, l.lastRow);
      t.SeekLayer(layer);
      if (t.SeekFirstRow()) do {
          if (t.SeekFirstCol()) do
              walked.emplace_back(layer, t.GetActualRow(), t.GetActualCol());
            while (t.SkipCol());
        } while (t.SeekNextRow());
      // The map sorts by layer, row and column, so equality also proves that the walk goes in
      // ascending order.
      ASSERT_EQ(want, walked) << "step " << step;
    }
  }
  // Guards against a run in which deletes kept the model too small to test much.
  EXPECT_GT(model.size(), 50u);
}

// --- Positioning and the storage's layout ----------------------------------------------------------

TEST_F(Table, PositioningAtTheEdgesAnswersFalseWithoutMoving) {
  ASSERT_TRUE(Write(5, 7, gr_dta::ctNumber, 1));
  ASSERT_TRUE(t.SeekElem(5, 7));
  EXPECT_FALSE(t.SeekCol(256));
  EXPECT_EQ(7, t.GetActualCol());
  // No cell is there, so the answer is FALSE, yet the position moves to column 255. Only a target
  // outside the table leaves it where it was.
  t.SeekElem(5, 255);
  EXPECT_FALSE(t.NextCol());
  EXPECT_EQ(255, t.GetActualCol());
  t.SeekRow(8191);
  EXPECT_FALSE(t.NextRow());
  EXPECT_EQ(8191, t.GetActualRow());
  EXPECT_FALSE(t.SeekLayer(65));
  EXPECT_FALSE(t.SeekLayer(-1));
  EXPECT_EQ(1, t.GetActualLayer());
  EXPECT_FALSE(t.SeekLayerElem(70, 5, 7));
  EXPECT_TRUE(t.SeekLayer(0));  // keeps the layer
  EXPECT_EQ(1, t.GetActualLayer());
  t.SeekRow(0);
  EXPECT_FALSE(t.PrevRow());
  EXPECT_EQ(0, t.GetActualRow());
  EXPECT_FALSE(t.PrevCol());

  // NextCol and PrevCol over a row of cells 7 and 9.
  ASSERT_TRUE(Write(5, 9, gr_dta::ctNumber, 2));
  // FALSE again, but the position is now column 6, from which the next step reaches the cell in 7.
  ASSERT_TRUE(t.SeekElem(5, 6) == false);
  EXPECT_TRUE(t.NextCol());
  EXPECT_EQ(7, t.GetActualCol());
  // Moves to column 8, which is empty: NextCol goes one column at a time and answers whether a
  // cell is there.
  EXPECT_FALSE(t.NextCol());
  EXPECT_TRUE(t.NextCol());
  EXPECT_EQ(9, t.GetActualCol());
  EXPECT_FALSE(t.NextCol());  // past the row's last column
  EXPECT_EQ(10, t.GetActualCol());
  EXPECT_TRUE(t.PrevCol());
  EXPECT_EQ(9, t.GetActualCol());
  EXPECT_FALSE(t.PrevCol());  // column 8 holds nothing
  // Unlike PrevCol, this jumps over empty columns to the nearest stored cell, from 8 to 7.
  EXPECT_TRUE(t.SeekPrevCol());
  EXPECT_EQ(7, t.GetActualCol());
  // Moves to row 6, which has no cells; PrevRow then returns to row 5 and sets the column to 0.
  // Its TRUE speaks of the row, as column 0 is empty.
  EXPECT_FALSE(t.NextRow());
  EXPECT_TRUE(t.PrevRow());
  EXPECT_EQ(5, t.GetActualRow());
  EXPECT_EQ(0, t.GetActualCol());
}

TEST_F(Table, RowsGetEntriesAndBlocksTheirAreas) {
  // A number in row 100 of an empty layer.
  ASSERT_TRUE(Write(100, 3, gr_dta::ctNumber, 4.5));
  // A reference to the table's own layer, so each check below sees the state after the latest
  // write.
  const sw_dta::TLayer& l = t.layers[1];
  EXPECT_EQ(0, l.lastIndex);
  EXPECT_EQ(100, l.lastRow);
  EXPECT_EQ(0u, l.rowIndex[0].offset);
  EXPECT_EQ(3, l.rowIndex[0].lastCol);
  EXPECT_EQ(1024u, l.blocks[1].capacity);
  // One number: a header of 10 bytes and a value of 8. Row 100 is in block 1, rows 64 to 127.
  EXPECT_EQ(18u, l.blocks[1].used);
  // Beyond the used bytes the area is filled with FF, including the spare bytes behind its
  // capacity.
  for (std::uint32_t b = l.blocks[1].used; b < 1024 + sw_dta::kSpareBytes; ++b) ASSERT_EQ(0xFF, l.blocks[1].data[b]) << b;
  EXPECT_EQ(32u, l.blocks[0].capacity);  // block 0's area from the start

  // A row between two of the same block takes the offset of the one after
  // it; between rows of different blocks, the used count of its own block.
  ASSERT_TRUE(Write(110, 0, gr_dta::ctNumber, 1));
  ASSERT_TRUE(Write(105, 0, gr_dta::ctNumber, 1));
  EXPECT_EQ(105, l.rowIndex[1].row);
  // Row 105 takes over offset 18 from row 110, which is pushed on by 18 bytes to 36.
  EXPECT_EQ(18u, l.rowIndex[1].offset);
  EXPECT_EQ(36u, l.rowIndex[2].offset);
  ASSERT_TRUE(Write(300, 0, gr_dta::ctNumber, 1));
  ASSERT_TRUE(Write(10, 0, gr_dta::ctNumber, 1));
  ASSERT_TRUE(Write(200, 0, gr_dta::ctNumber, 1));
  EXPECT_EQ(10, l.rowIndex[0].row);
  EXPECT_EQ(0u, l.rowIndex[0].offset);
  // Index 4, after rows 10, 100, 105 and 110. Row 200 is the first of block 3, so its offset is 0
  // although rows of other blocks stand on both sides.
  EXPECT_EQ(200, l.rowIndex[4].row);
  EXPECT_EQ(0u, l.rowIndex[4].offset);
  EXPECT_EQ(54u, l.blocks[1].used);

  // Deleting the only cell of a row takes its entry away; of the layer,
  // leaves it empty. Type 0 where no cell is changes nothing.
  EXPECT_FALSE(Write(105, 9, gr_dta::ctEmpty));
  EXPECT_EQ(5, l.lastIndex);
  ASSERT_TRUE(Write(105, 0, gr_dta::ctEmpty));
  EXPECT_EQ(4, l.lastIndex);
  EXPECT_EQ(110, l.rowIndex[2].row);
  EXPECT_EQ(18u, l.rowIndex[2].offset);
  EXPECT_EQ(0, l.rowIndex[5].row);  // the freed slot is zeroed
  // Row 100 has its cell in column 3, not 0, and is deleted last, which empties the layer.
  for (std::int32_t row : {10, 110, 200, 300}) ASSERT_TRUE(Write(row, 0, gr_dta::ctEmpty)) << row;
  ASSERT_TRUE(Write(100, 3, gr_dta::ctEmpty));
  EXPECT_EQ(-1, l.lastRow);
  EXPECT_EQ(-1, l.lastIndex);
  EXPECT_TRUE(t.DataEmpty());
  EXPECT_EQ(0u, l.blocks[1].used);
}

TEST_F(Table, TheRowIndexGrowsInStepsOf128AndAreasBy1024) {
  const sw_dta::TLayer& l = t.layers[1];
  EXPECT_EQ(2, l.indexCapacity);
  for (std::int32_t row = 0; row < 130; ++row) ASSERT_TRUE(Write(row, 0, gr_dta::ctLogical, 0));
  EXPECT_EQ(256, l.indexCapacity);
  // All into row 1, so the other rows of block 0 behind it have to move and their offsets with
  // them.
  for (std::int32_t col = 1; col <= 80; ++col) ASSERT_TRUE(Write(1, col, gr_dta::ctNumber, col));
  EXPECT_EQ(32u + 3 * 1024, l.blocks[0].capacity);  // 1024 more each time it fills
  // 704 bytes of logicals and 1,440 of numbers make 2,144. That is more than 32 + 2 * 1024 =
  // 2,080, so a third step of 1024 was needed.
  EXPECT_EQ(64 * 11 + 80 * 18u, l.blocks[0].used);
  EXPECT_EQ(64 * 11u, l.blocks[1].used);
  EXPECT_EQ(2 * 11u, l.blocks[2].used);
  // Every row still reads.
  for (std::int32_t row = 0; row < 130; ++row) ASSERT_TRUE(t.ReadElem(row, 0)) << row;
  ASSERT_TRUE(t.ReadElem(1, 80));
  EXPECT_EQ(80.0, gr_dta::ItemReal(t.item));
}

TEST_F(Table, PushAndPopSaveOnePositionAndTheRecordsNest) {
  layers.AppendLayer(0, "");
  ASSERT_TRUE(Write(3, 4, gr_dta::ctNumber, 1));
  t.SeekElem(3, 4);
  // The table itself holds one pushed position, while Push2 writes to a record of the caller, so
  // those can nest without disturbing it.
  t.Push();
  sw_dta::TBakElem outer, inner;
  t.SeekLayerElem(2, 50, 9);
  t.Push2(outer);
  t.SeekLayerElem(1, 70, 1);
  t.Push2(inner);
  t.SeekElem(0, 0);
  t.Pop2(inner);
  EXPECT_EQ(70, t.GetActualRow());
  t.Pop2(outer);
  EXPECT_EQ(2, t.GetActualLayer());
  EXPECT_EQ(50, t.GetActualRow());
  EXPECT_EQ(9, t.GetActualCol());
  // Writing in between moves the area; the restored position still reads.
  t.SeekLayer(1);
  // 70 more numbers bring the block to 71 * 18 = 1,278 bytes, past 32 + 1024, so its area grows
  // twice between Push and Pop.
  for (std::int32_t col = 10; col < 80; ++col) ASSERT_TRUE(Write(3, col, gr_dta::ctNumber, col));
  t.Pop();
  EXPECT_EQ(1, t.GetActualLayer());
  EXPECT_EQ(3, t.GetActualRow());
  ASSERT_TRUE(t.GetElem());
  EXPECT_EQ(1.0, gr_dta::ItemReal(t.item));
}

TEST_F(Table, PrivatePartsUnderStylesAndClearing) {
  // A private font equal to the style's, under a style that imposes the
  // font, stores no font bytes; the style's font is shown.
  const std::uint32_t s = AddStyle("Font", gr_dta::ppFont);
  t.ReadElem(0, 0);
  t.item.type = gr_dta::ctNumber;
  t.item.style = static_cast<std::uint16_t>(s);
  t.item.privateParts = gr_dta::ppFont | gr_dta::ppTextColor;
  t.item.font = 0;
  t.item.textColor = 0x00FF00;
  ASSERT_TRUE(t.PutElem());
  t.SeekElem(0, 0);
  // Header 10, text colour 4, value 8: there is no room in this sum for a font. SeekElem alone is
  // enough for the length and type, which are taken from the stored cell.
  EXPECT_EQ(10u + 4 + 8, t.GetElemLen());
  EXPECT_EQ(gr_dta::ctNumber, t.GetElemType());
  ASSERT_TRUE(t.GetElem());
  EXPECT_EQ(gr_dta::ppTextColor, t.item.privateParts);
  EXPECT_EQ(0x00FF00u, t.item.textColor);
  EXPECT_EQ(8u | 16u, t.item.justify);  // right and top for a number

  // ClearData on a number with style 0 and no private parts: type 0; with a
  // private text colour: type 1 with a zero value.
  ASSERT_TRUE(Write(1, 0, gr_dta::ctNumber, 5));
  t.ReadElem(1, 0);
  // ClearData changes only the item. As no PutElem follows, the number is still stored and the
  // next ReadElem finds it.
  t.ClearData();
  EXPECT_EQ(gr_dta::ctEmpty, t.item.type);
  t.ReadElem(1, 0);
  t.item.privateParts = gr_dta::ppTextColor;
  ASSERT_TRUE(t.PutElem());
  t.ReadElem(1, 0);
  t.ClearData();
  EXPECT_EQ(gr_dta::ctFormat, t.item.type);
  EXPECT_EQ(0.0, gr_dta::ItemReal(t.item));
  ASSERT_TRUE(t.PutElem());
  t.ReadElem(1, 0);
  t.ClearFormat();
  EXPECT_EQ(gr_dta::ctEmpty, t.item.type);

  // Default justification: a text left and top, a format-only cell none.
  std::uint32_t j = 0;
  sw_dta::SetDefaultJustify(gr_dta::ctFormulaText, &j);
  EXPECT_EQ(2u | 16u, j);
  j = 0;
  sw_dta::SetDefaultJustify(gr_dta::ctFormat, &j);
  EXPECT_EQ(0u, j);
  // Bits that are already set are kept; the default fills in only where there is none.
  j = 4 | 128;
  sw_dta::SetDefaultJustify(gr_dta::ctNumber, &j);
  EXPECT_EQ(4u | 128u, j);

  // Types that are never stored are refused.
  for (std::uint8_t type : {5, 6, 7, 12, 13, 14}) EXPECT_FALSE(Write(2, 0, type)) << int(type);
  // A refused write must not leave an entry for a row without cells.
  EXPECT_FALSE(t.SeekRow(2));
}

TEST_F(Table, QueriesOverRowsAndColumns) {
  const std::uint32_t boxed = AddStyle("Boxed", gr_dta::ppBorders);
  for (std::int32_t row : {0, 5, 31, 32, 40}) ASSERT_TRUE(Write(row, 2, gr_dta::ctNumber, row));
  ASSERT_TRUE(Write(5, 9, gr_dta::ctText, 0, "x"));
  // Format-only cells: one with a private pattern, one under a boxed style,
  // one with nothing printable.
  t.ReadElem(5, 12);
  t.item.type = gr_dta::ctFormat;
  t.item.privateParts = gr_dta::ppTextColor;
  ASSERT_TRUE(t.PutElem());
  t.ReadElem(5, 1);
  t.item.type = gr_dta::ctFormat;
  t.item.privateParts = gr_dta::ppPattern;
  ASSERT_TRUE(t.PutElem());
  t.ReadElem(40, 20);
  t.item.type = gr_dta::ctFormat;
  t.item.style = static_cast<std::uint16_t>(boxed);
  ASSERT_TRUE(t.PutElem());
  t.ReadElem(40, 25);
  t.item.type = gr_dta::ctFormat;
  t.item.privateParts = gr_dta::ppBorders;  // all widths 0
  ASSERT_TRUE(t.PutElem());

  // Both ends of the range belong to it: rows 0, 5 and 31.
  EXPECT_EQ(3, t.GetNoEmptyRowsInArea(0, 31));
  EXPECT_EQ(1, t.GetNoEmptyRowsInArea(32, 39));
  t.SeekRow(5);
  EXPECT_EQ(2, t.GetFirstCol());  // the format-only cell in column 1 is passed over
  EXPECT_EQ(9, t.GetLastCol());
  // The cell in column 12 has only a private text colour, which paints nothing without a text.
  EXPECT_EQ(9, t.GetLastPrintCol());
  t.SeekRow(40);
  EXPECT_EQ(2, t.GetLastCol());
  // The style that imposes borders makes column 20 count, while the private borders of width 0 in
  // column 25 do not.
  EXPECT_EQ(20, t.GetLastPrintCol());
  EXPECT_EQ(40, t.GetActualRow());  // the queries leave the position
  t.SeekRow(6);
  EXPECT_EQ(-1, t.GetFirstCol());
  EXPECT_EQ(-1, t.GetLastCol());
  EXPECT_EQ(9, t.GetLastColArea(0, 31));
  // With no cells in the area the answer is 0, not the -1 that GetLastCol gives for an empty row.
  EXPECT_EQ(0, t.GetLastColArea(100, 200));
  // This variant counts format-only cells too: 12 instead of 9, and 25 in the next check.
  EXPECT_EQ(12, t.GetLastColArea2(0, 31));
  EXPECT_EQ(25, t.GetLastColArea2(32, 40));
  EXPECT_EQ(40, t.GetLastRow());
  EXPECT_EQ(0, t.GetFirstRow());
  EXPECT_EQ(40, t.GetLastPrintRow());
  // Below the last row that prints, a row of a format that paints nothing.
  t.ReadElem(50, 3);
  t.item.type = gr_dta::ctFormat;
  t.item.privateParts = gr_dta::ppTextColor;
  ASSERT_TRUE(t.PutElem());
  t.SeekRow(40);
  EXPECT_EQ(50, t.GetLastRow());
  EXPECT_EQ(40, t.GetLastPrintRow());
  EXPECT_EQ(40, t.GetActualRow());
}

// --- Font counts and events ----------------------------------------------------------------------

TEST_F(Table, FontCountsFollowTheCells) {
  gr_dta::CFontList& fonts = *t.fontList;
  const std::uint32_t a = fonts.PackedFont("Arial", 10, 0);
  const std::uint32_t b = fonts.PackedFont("Courier New", 12, 0);
  const std::uint32_t s = AddStyle("Big", gr_dta::ppFont);
  // The font is put straight into the style, past the list's own bookkeeping, so the style's use
  // of it is counted by hand in the next line.
  t.styleList->FindIndex(s)->style.font = static_cast<std::uint16_t>(a);
  fonts.IncStyle(a);
  std::map<std::pair<int, int>, std::uint32_t> shown;  // (row, col) -> font
  // A negative font means no private one; the cell then shows the style's font, or font 0 under
  // the default style.
  auto put = [&](int row, int col, int font, std::uint16_t style = 0) {
    t.ReadElem(row, col);
    t.item.type = gr_dta::ctNumber;
    t.item.style = style;
    t.item.privateParts = font >= 0 ? gr_dta::ppFont : 0;
    if (font >= 0) t.item.font = static_cast<std::uint16_t>(font);
    ASSERT_TRUE(t.PutElem());
    shown[{row, col}] = style == s ? a : font >= 0 ? std::uint32_t(font) : 0;
  };
  auto expectCounts = [&](const char* when) {
    // Expected counts come from the fonts shown, not the fonts asked for. After the first five
    // cells they are 1 for font 0, 2 for a and 2 for b.
    for (std::uint32_t h : {0u, a, b}) {
      std::uint32_t n = 0;
      for (const auto& [k, f] : shown) n += f == h;
      // FindIndex falls back to the default entry for a handle it lacks.
      gr_dta::CFontTreeElem* e = fonts.FindIndex(h);
      if (e->handle == h) {
        EXPECT_EQ(n, e->cellCount) << when << " font " << h;
      } else {
        EXPECT_EQ(0u, n) << when << " font " << h;
      }
    }
  };
  put(0, 0, -1);
  put(0, 1, int(a));
  put(70, 3, int(b));
  put(70, 4, int(b));
  put(71, 0, int(b), static_cast<std::uint16_t>(s));  // the style's font wins
  expectCounts("written");
  put(0, 1, int(b));  // changed
  put(70, 3, -1);
  expectCounts("changed");
  // A cell written over without being read first counts once.
  t.InitItem();
  t.SeekElem(70, 4);
  t.item.type = gr_dta::ctNumber;
  t.item.privateParts = gr_dta::ppFont;
  t.item.font = static_cast<std::uint16_t>(a);
  ASSERT_TRUE(t.PutElem());
  shown[{70, 4}] = a;
  expectCounts("overwritten");
  for (const auto& k : {std::pair{0, 1}, std::pair{70, 4}}) {
    ASSERT_TRUE(t.ReadElem(k.first, k.second));
    ASSERT_TRUE(t.ClearElem());
    shown.erase(k);
  }
  expectCounts("deleted");
  EXPECT_EQ(0u, fonts.FindIndex(b)->handle);  // gone: no cell or style uses it
  EXPECT_EQ(a, fonts.FindIndex(a)->handle);   // the style does
}

struct TRecorder : view::CEventHandler {
  std::vector<std::uint32_t> codes;
  // Keeps the codes in the order of arrival, which the comparisons below depend on.
  void ReceiveEvent(vcore::TEvent* e) override {
    EXPECT_EQ(sw_dta::kEventKindData, e->Kind);
    codes.push_back(e->Code);
  }
};

TEST(TableEvents, WritesAndChangedValuesReachTheView) {
  TRecorder view;
  sw_dta::CDataTable t;
  t.Init(&view, 8192, 256);
  // The list is emptied first, so each comparison sees the events of one write only.
  auto write = [&](double v) {
    view.codes.clear();
    t.ReadElem(2, 3);
    t.item.type = gr_dta::ctNumber;
    gr_dta::SetItemReal(t.item, v);
    ASSERT_TRUE(t.PutElem());
    t.SendEvent();
  };
  using V = std::vector<std::uint32_t>;
  write(1);
  EXPECT_EQ((V{sw_dta::kEventCellWritten, sw_dta::kEventValueChanged}), view.codes);
  // The same value again: the write is reported, a change is not.
  write(1);
  EXPECT_EQ(V{sw_dta::kEventCellWritten}, view.codes);
  t.sendWriteEvents = 0;
  write(1);
  EXPECT_EQ(V{}, view.codes);
  write(2);
  EXPECT_EQ(V{sw_dta::kEventValueChanged}, view.codes);
  // Without a view, writing and SendEvent must still work and simply report to no one.
  t.view = nullptr;
  write(3);
  EXPECT_EQ(V{}, view.codes);
  t.Done();
}

TEST_F(Table, ClearCopyAndVersion) {
  layers.AppendLayer(0, "");
  ASSERT_TRUE(Write(3, 3, gr_dta::ctText, 0, "abc"));
  t.SeekLayer(2);
  ASSERT_TRUE(Write(64, 0, gr_dta::ctNumber, 7));
  AddStyle("Copied", 0);
  sw_dta::CDataTable copy;
  copy.Init(nullptr, 8192, 256);
  copy.CopyData(t);
  // The position's layer is copied along with the cells; the source stood in layer 2.
  EXPECT_EQ(2, copy.GetActualLayer());
  ASSERT_TRUE(copy.ReadLayerElem(1, 3, 3));
  EXPECT_STREQ("abc", gr_dta::ItemText(copy.item));
  ASSERT_TRUE(copy.ReadLayerElem(2, 64, 0));
  EXPECT_EQ(7.0, gr_dta::ItemReal(copy.item));
  // Found by a name in lower case, so the search ignores case.
  EXPECT_NE(nullptr, copy.styleList->FindName(32, "copied"));
  // The copy is its own: writing it leaves the source.
  ASSERT_TRUE(copy.ReadLayerElem(1, 3, 3));
  copy.ClearElem();
  EXPECT_TRUE(t.ReadLayerElem(1, 3, 3));
  copy.Done();

  // Values other than those of a new table, so the checks after Clear show that it resets both.
  t.version = 0x10040000;
  t.ansiText = 0;
  t.Clear();
  EXPECT_EQ(0x00030020u, t.version);
  EXPECT_EQ(1, t.ansiText);
  EXPECT_EQ(1, t.GetActualLayer());
  EXPECT_FALSE(t.ReadLayerElem(1, 3, 3));
  EXPECT_EQ(-1, t.item.row);
  EXPECT_EQ(-1, t.fontAsRead);
}

}  // namespace
