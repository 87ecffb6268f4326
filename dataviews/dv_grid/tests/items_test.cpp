// The cell record: its layout, type predicates, value and format copies,
// the value comparison, and the dense data source with its text heap.
#include <cstring>
#include <string>

#include "dv_grid/items.h"
#include "grid_test.h"
#include "views/vdate.h"

namespace {

// The record is cleared before type and value are set, so the fields a test does not touch start
// from ClearItem's state and not from whatever the stack held.
gr_dta::TItem Number(double v) {
  gr_dta::TItem i;
  gr_dta::ClearItem(i);
  i.type = gr_dta::ctNumber;
  gr_dta::SetItemReal(i, v);
  return i;
}

gr_dta::TItem Text(const std::string& s) {
  gr_dta::TItem i;
  gr_dta::ClearItem(i);
  i.type = gr_dta::ctText;
  gr_dta::SetItemText(i, s.c_str());
  return i;
}

// Each row pairs a raw type code with the four expected answers. 0x103 has the low byte 3 and must
// answer as 3 does, and 0x20B has the low byte 11 and must answer as 11 does. 13 is an expression
// of no value kind, while 7 and 15 match no predicate.
TEST(Items, PredicatesLookAtTheLowByte) {
  struct {
    std::uint32_t type;
    bool numeric, string, logical, expression;
  } rows[] = {{2, true, false, false, false},  {3, false, true, false, false},   {4, false, false, true, false},
              {8, true, false, false, true},   {9, false, false, true, true},    {10, false, true, false, true},
              {11, true, false, false, true},  {13, false, false, false, true},  {15, false, false, false, false},
              {0x103, false, true, false, false}, {0x20B, true, false, false, true}, {7, false, false, false, false}};
  for (const auto& r : rows) {
    EXPECT_EQ(r.numeric, gr_dta::IsNumeric(r.type)) << r.type;
    EXPECT_EQ(r.string, gr_dta::IsString(r.type)) << r.type;
    EXPECT_EQ(r.logical, gr_dta::IsLogical(r.type)) << r.type;
    EXPECT_EQ(r.expression, gr_dta::IsExpression(r.type)) << r.type;
  }
}

TEST(Items, ValueAndFormatCopies) {
  gr_dta::TItem empty;
  gr_dta::ClearItem(empty);
  gr_dta::TItem withFont = Number(5);
  withFont.privateParts = gr_dta::ppFont;
  withFont.font = 7;
  gr_dta::CopyValue(empty, &withFont);
  EXPECT_EQ(gr_dta::ctFormat, withFont.type);  // the private font stays
  EXPECT_EQ(7, withFont.font);
  // The same copy onto a cell without private parts leaves nothing to keep, so the type falls to
  // ctEmpty instead of ctFormat.
  gr_dta::TItem plain = Number(5);
  gr_dta::CopyValue(empty, &plain);
  EXPECT_EQ(gr_dta::ctEmpty, plain.type);
  gr_dta::TItem src = Text(std::string(255, 'q'));
  // These differ from the target's own values, so a copy that took them along would show up as 99
  // and 4.
  src.exprRef = 99;
  src.style = 4;
  gr_dta::TItem dst = Number(1);
  gr_dta::CopyValue(src, &dst);
  EXPECT_EQ(gr_dta::ctText, dst.type);
  EXPECT_EQ(std::string(255, 'q'), gr_dta::ItemText(dst));
  EXPECT_EQ(0u, dst.exprRef);  // never copied
  EXPECT_EQ(0, dst.style);
  // Formats.
  gr_dta::TItem target = Number(3);
  // An empty source has no format to give. The whole record is compared, so the value 3 must
  // survive too.
  gr_dta::TItem before = target;
  gr_dta::CopyFormat(empty, &target);
  EXPECT_EQ(0, std::memcmp(&before, &target, sizeof target));
  gr_dta::TItem styled = Number(1);
  styled.style = 3;
  styled.attrib = gr_dta::caLocked;
  styled.privateParts = gr_dta::ppTextColor;
  styled.textColor = 0x123456;
  styled.borders.side[1].width = 2;
  styled.numberFormat = 0x0301;
  // An empty cell that takes a format turns into ctFormat: it carries the look but not the
  // source's value 1.
  gr_dta::TItem blank;
  gr_dta::ClearItem(blank);
  gr_dta::CopyFormat(styled, &blank);
  EXPECT_EQ(gr_dta::ctFormat, blank.type);
  EXPECT_EQ(3, blank.style);
  EXPECT_EQ(0x123456u, blank.textColor);
  EXPECT_EQ(2, blank.borders.side[1].width);
  EXPECT_EQ(0x0301, blank.numberFormat);
  EXPECT_EQ(gr_dta::caLocked, blank.attrib);
  gr_dta::ClearItemBorder(&blank.borders.side[1]);
  EXPECT_EQ(0, blank.borders.side[1].width);
}

TEST(Items, DataChangedSeesOnlyTypeAndValue) {
  // DataChanged compares readItem with item and needs no Init before it. Two empty items count as
  // changed, so a true result does not prove that they differ.
  gr_dta::CAbstractData d;
  EXPECT_TRUE(d.DataChanged());  // two empty items
  d.readItem = Text("abc");
  d.item = Text("abc");
  d.item.font = 9;
  EXPECT_FALSE(d.DataChanged());
  d.item = Text("abd");
  EXPECT_TRUE(d.DataChanged());
  d.readItem = Number(2);
  d.item = Number(2);
  d.item.exprRef = 5;
  EXPECT_FALSE(d.DataChanged());
  // The value is still 2 on both sides; the type alone makes this a change.
  d.item.type = gr_dta::ctFormulaNumber;
  EXPECT_TRUE(d.DataChanged());
  d.Init(10, 10);
  EXPECT_NE(nullptr, d.fontList);
  EXPECT_EQ(1u, d.fontList->CountFonts());
  EXPECT_NE(nullptr, d.numberList);
  d.Done();
  EXPECT_EQ(nullptr, d.fontList);
  EXPECT_EQ(vdate::DMYtoDate(1, 2, 2003), gr_dta::DMYtoDate(1, 2, 2003));
  // 1 * 3600 + 2 * 60 + 3 = 3723 seconds.
  EXPECT_EQ(3723, gr_dta::HMStoTime(1, 2, 3));
}

// SeekElem sets the position, then GetElem reads that cell into item or PutElem stores item there.
// The one item serves both ways, so it must be filled again before each write.
TEST(Items, DenseGridWalksReadsAndWrites) {
  gr_dta::CDataGraph g;
  g.Init(3, 4);
  ASSERT_TRUE(g.SeekElem(2, 3));
  ASSERT_TRUE(g.GetElem());
  EXPECT_EQ(gr_dta::ctEmpty, g.item.type);  // the cells start empty
  struct {
    std::int32_t row, col;
    gr_dta::TItem item;
    std::uint8_t stored;
  } writes[] = {{0, 0, Number(1.5), gr_dta::ctNumber}, {0, 3, Text("xyz"), gr_dta::ctText},
                {1, 1, Number(7), gr_dta::ctNumber},   {2, 2, Text(""), gr_dta::ctText}};
  writes[2].item.type = gr_dta::ctFormulaNumber;  // kept as a plain number
  for (auto& w : writes) {
    ASSERT_TRUE(g.SeekElem(w.row, w.col));
    g.item = w.item;
    ASSERT_TRUE(g.PutElem());
  }
  gr_dta::TItem logical = Number(0);
  logical.type = gr_dta::ctLogical;
  g.SeekElem(1, 2);
  g.item = logical;
  g.PutElem();
  // The reads start after all the writes, so a write that spoiled another cell is seen. The empty
  // text at (2, 2) must come back as ctText, not as an empty cell.
  for (auto& w : writes) {
    ASSERT_TRUE(g.SeekElem(w.row, w.col));
    ASSERT_TRUE(g.GetElem());
    EXPECT_EQ(w.stored, g.item.type);
    if (w.stored == gr_dta::ctText) EXPECT_STREQ(gr_dta::ItemText(w.item), gr_dta::ItemText(g.item));
    else EXPECT_EQ(gr_dta::ItemReal(w.item), gr_dta::ItemReal(g.item));
  }
  g.SeekElem(1, 2);
  g.GetElem();
  EXPECT_EQ(gr_dta::ctEmpty, g.item.type);  // a logical is not kept
  // Walking.
  ASSERT_TRUE(g.SeekRow(1));
  // The last seek was to column 2, so SeekRow also returns to column 0, where PrevCol has nowhere
  // to go.
  EXPECT_FALSE(g.PrevCol());
  EXPECT_EQ(0, g.GetActualCol());
  ASSERT_TRUE(g.NextCol());
  ASSERT_TRUE(g.GetElem());
  EXPECT_EQ(7, gr_dta::ItemReal(g.item));
  ASSERT_TRUE(g.NextRow());
  EXPECT_EQ(2, g.GetActualRow());
  EXPECT_FALSE(g.NextRow());
  // With 3 rows and 4 columns the last valid indexes are 2 and 3, so 3 and 4 are the first ones
  // refused.
  EXPECT_FALSE(g.SeekRow(3));
  EXPECT_FALSE(g.SeekCol(4));
  EXPECT_FALSE(g.SeekElem(-1, 0));
  // The heap grows by whole steps when a text does not fit.
  g.heapUsed = gr_dta::CDataGraph::kHeapStep - 100;
  // Only 100 bytes of the first step are left, too few for 255 characters, so this write has to
  // take the heap to two steps.
  g.SeekElem(0, 1);
  g.item = Text(std::string(255, 'w'));
  ASSERT_TRUE(g.PutElem());
  EXPECT_EQ(2 * gr_dta::CDataGraph::kHeapStep, g.heapSize);
  ASSERT_TRUE(g.GetElem());
  EXPECT_EQ(std::string(255, 'w'), gr_dta::ItemText(g.item));
  g.SeekElem(0, 3);
  ASSERT_TRUE(g.GetElem());
  EXPECT_STREQ("xyz", gr_dta::ItemText(g.item));  // moved with the heap
  // A text offset outside the used heap is refused.
  std::uint32_t beyond = g.heapUsed + 10;
  // The position is still (0, 3), a text cell. Its heap offset is the four bytes after the cell's
  // first byte, and here it is set 10 past the used end.
  std::memcpy(g.curCell + 1, &beyond, 4);
  EXPECT_FALSE(g.GetElem());
  // A failed read empties item, so the "xyz" of the read before does not linger.
  EXPECT_EQ(gr_dta::ctEmpty, g.item.type);
  g.Clear();
  EXPECT_EQ(0, g.rows);
  EXPECT_TRUE(g.DataEmpty());
  g.Done();
}

}  // namespace
