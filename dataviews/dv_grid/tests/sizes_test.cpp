// Row and column sizes: positions and distances with hidden entries, flag
// bits, the run form and its stored form, the old run form, and the
// overwrite grid.
#include <cstring>
#include <vector>

#include "dv_grid/sizes.h"
#include "grid_test.h"

namespace {

using gridtest::TBytes;

// Flattens runs to (length, value) pairs so that a whole run list can be compared with a braced
// list in one expectation.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Runs(const std::vector<sw_dlg::TRun>& r) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  for (const auto& x : r) out.emplace_back(x.length, x.value);
  return out;
}

TEST(Sizes, PositionsDistancesAndHiddenEntries) {
  sw_dlg::CElemSize s;
  s.Init(4, 10, 0);
  s.SetSize(1, 20);
  s.SetSize(2, 30);
  s.SetSize(3, 40);
  s.SetBit(1, sw_dlg::ebHidden);
  // The start 100 plus the entries before 3: 10, then 0 for the hidden one, then 30, which makes
  // 140.
  EXPECT_EQ(140, s.GetAbsPos(3, 100));
  EXPECT_EQ(0, s.GetSize(1));
  EXPECT_EQ(40, s.GetAbsDist(0, 3));
  EXPECT_EQ(-s.GetDist(2, 3), s.GetDist(3, 2));
  EXPECT_EQ(0, s.GetDist(2, 2));
  // Entry 0 covers 0 to 9, the hidden entry covers nothing and entry 2 covers 10 to 39, so 15
  // falls in 2. Positions outside the table clamp to its last or first entry.
  EXPECT_EQ(2u, s.GetAbsIndex(15));
  EXPECT_EQ(3u, s.GetAbsIndex(10000));
  EXPECT_EQ(0u, s.GetAbsIndex(-5));
  // Distances count from the start of the given entry: 45 from entry 0 passes 40, where entry 3
  // starts, and -45 from there lands at -5, which clamps to 0.
  EXPECT_EQ(3u, s.GetRelIndex(45, 0));
  EXPECT_EQ(0u, s.GetRelIndex(-45, 3));
  std::uint32_t i = 0;
  EXPECT_FALSE(s.PrevElem(i));
  ASSERT_TRUE(s.NextElem(i));
  EXPECT_EQ(2u, i);  // the hidden one is skipped
  i = 3;
  EXPECT_FALSE(s.NextElem(i));
  // 20 + 30 = 50 fits in 55 and the next 40 does not. The call below shows that an entry larger
  // than the distance still counts as one.
  EXPECT_EQ(2u, s.ElemsInDist(1, 55));  // stored sizes, hidden ones too
  EXPECT_EQ(1u, s.ElemsInDist(3, 5));
  // Flags.
  EXPECT_TRUE(s.SetSeriesBit(1, 10, sw_dlg::ebUserBreak));
  // The series reaches past the table of four and is clipped to entries 1, 2 and 3.
  EXPECT_EQ(3u, s.OpInDist(0, 4, sw_dlg::ebUserBreak));
  std::uint32_t from = 0;
  ASSERT_TRUE(s.FindBit(from, sw_dlg::ebUserBreak));
  EXPECT_EQ(1u, from);
  // Entry 0 never had the bit, so clearing it reports false; the series below reaches entry 1,
  // which has it.
  EXPECT_FALSE(s.ClrBit(0, sw_dlg::ebUserBreak));
  EXPECT_TRUE(s.ClrSeriesBit(0, 2, sw_dlg::ebUserBreak));
  s.ClrOption(sw_dlg::ebUserBreak);
  EXPECT_EQ(0u, s.OpInDist(0, 4, sw_dlg::ebUserBreak));
  EXPECT_TRUE(s.InBS(1, sw_dlg::ebHidden));  // other bits stay
  EXPECT_FALSE(s.SetBit(9, 0));
  EXPECT_EQ(0, s.GetSize(9));
}

TEST(Sizes, RunForm) {
  sw_dlg::CElemSize rows;
  rows.Init(8192, 16, 0);
  sw_dlg::TElemRec rec;
  ASSERT_TRUE(rows.Pack(rec, false));
  EXPECT_EQ(4u, rec.sizes.size());  // one run and three zero entries
  EXPECT_EQ(8192u, rec.sizes[0].length);
  EXPECT_EQ(0u, rec.sizes[1].length);
  EXPECT_EQ(8192u, rec.flags[0].length);
  sw_dlg::CElemSize s;
  s.Init(6, 10, 1);
  for (std::uint32_t k : {2u, 3u, 4u}) s.SetSize(k, 20);
  ASSERT_TRUE(s.Pack(rec, false));
  // The sizes 10, 10, 20, 20, 20, 10 make three runs, and a zero entry fills the record up to
  // four.
  EXPECT_EQ((std::vector<std::pair<std::uint32_t, std::uint32_t>>{{2, 10}, {3, 20}, {1, 10}, {0, 0}}), Runs(rec.sizes));
  for (std::uint32_t k = 0; k < 5; ++k) s.SetSize(k, std::uint16_t(k + 1));
  ASSERT_TRUE(s.Pack(rec, false));
  // Sizes 1 to 5 and the untouched 10 are six runs, filled up to eight entries.
  EXPECT_EQ(8u, rec.sizes.size());  // five runs and one more
  s.SetBit(0, sw_dlg::ebAutoBreak);
  ASSERT_TRUE(s.Pack(rec, true));
  EXPECT_EQ(6u, rec.flags[0].length);  // flags 2 and 0 become one run of 0
  EXPECT_EQ(0u, rec.flags[0].value);
  s.SetBit(3, sw_dlg::ebHidden);
  ASSERT_TRUE(s.Pack(rec, false));
  sw_dlg::CElemSize t;
  // Starts at 50, a size that s does not use, so equal sizes below can only come from the record.
  t.Init(6, 50, 1);
  ASSERT_TRUE(t.Unpack(rec));
  for (std::uint32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(s.GetSize(k), t.GetSize(k)) << k;
    EXPECT_EQ(s.Flags(k), t.Flags(k)) << k;
  }
  sw_dlg::TElemRec none;
  none.flags.clear();
  t.SetBit(1, 2);
  // A failed unpack is not a no-op: the flag set just before is gone afterwards.
  EXPECT_FALSE(t.Unpack(none));
  EXPECT_EQ(0, t.Flags(1));
  sw_dlg::TElemRec shortRuns;
  shortRuns.sizes = {{2, 7}};
  // The run covers two of six entries, so the call fails, yet entry 1 already has the new size.
  EXPECT_FALSE(t.Unpack(shortRuns));
  EXPECT_EQ(7, t.GetSize(1));
}

TEST(Sizes, StoredFormsOldAndNew) {
  sw_dlg::CElemSize s;
  s.Init(256, 55, 1);
  s.SetSize(3, 80);
  s.SetBit(10, sw_dlg::ebHidden);
  s.SetBit(11, sw_dlg::ebAutoBreak);
  sw_dlg::CBMemoryStream m;
  ASSERT_TRUE(s.SaveDoc(m, 0));
  EXPECT_EQ(s.DocSize(), m.Size());
  // The one odd size splits the table into three runs, filled up to four; the flags take four
  // entries too. At 6 bytes each that is 12 + 48 = 60.
  EXPECT_EQ(12u + 6 * (4 + 4), m.Size());
  const std::uint8_t* b = m.Data();
  EXPECT_EQ(96, b[4]);  // the display's resolution (headless)
  // The old form: pairs of u32, sizes then flags.
  gridtest::TWriter w;
  w.U32(0);
  const std::uint32_t count = w.Pos();
  w.U32(0);
  // No marker divides the lists: 3 + 253 covers the 256 sizes, then 255 + 1 covers the 256 flags.
  for (std::uint32_t v : {3u, 20u, 253u, 55u, 255u, 0u, 1u, 1u}) w.U32(v);
  // Both lengths are known only now: 32 bytes of pairs here, and 40 for the whole record, its own
  // field included.
  w.Patch(count, w.Pos() - count - 4);
  w.Patch(0, w.Pos());
  gridtest::TMemory old(w.b);
  sw_dlg::CElemSize t;
  t.Init(256, 10, 1);
  ASSERT_TRUE(t.OpenDoc(old, sw_dlg::kSizesVersion3000));
  EXPECT_EQ(w.b.size(), old.GetPos());
  EXPECT_EQ(20, t.GetSize(2));
  EXPECT_EQ(55, t.GetSize(3));
  EXPECT_TRUE(t.InBS(255, sw_dlg::ebHidden));
  std::uint8_t tooMany[] = {0, 1, 0, 0, 20, 0, 0, 0};  // 256 sizes in a table of 10
  sw_dlg::CElemSize small;
  small.Init(10, 1, 0);
  EXPECT_FALSE(small.Unpack3000(8, tooMany));
  std::uint8_t tooFew[] = {4, 0, 0, 0, 20, 0, 0, 0};
  EXPECT_FALSE(small.Unpack3000(8, tooFew));
}

TEST(Sizes, OverwriteGrid) {
  sw_dlg::COverwrite o;
  o.ReAlloc(3, 4);
  EXPECT_EQ(12, o.count);
  for (std::int32_t x = 0; x < 4; ++x) o.SetValue(1, x, std::uint16_t(x));
  // Row 1 held 0, 1, 2, 3; shifted right by two, it keeps 0 and 1, and the last two fall off the
  // edge.
  o.MoveCols(0, 2);
  EXPECT_EQ(sw_dlg::COverwrite::kFree, o.GetValue(1, 0));
  EXPECT_EQ(sw_dlg::COverwrite::kFree, o.GetValue(1, 1));
  EXPECT_EQ(0u, o.GetValue(1, 2));
  EXPECT_EQ(1u, o.GetValue(1, 3));
  EXPECT_EQ(0xFFFFFFFFu, o.GetValue(3, 0));
  EXPECT_EQ(0xFFFFFFFFu, o.GetValue(-1, 0));
  o.MoveRows(1, 2);
  EXPECT_EQ(0u, o.GetValue(2, 2));
  EXPECT_EQ(sw_dlg::COverwrite::kFree, o.GetValue(1, 2));
  // Moving up works as well: row 2 lands on row 0 and its old place becomes free.
  o.MoveRows(2, 0);
  EXPECT_EQ(0u, o.GetValue(0, 2));
  EXPECT_EQ(sw_dlg::COverwrite::kFree, o.GetValue(2, 2));
  o.ReAlloc(2, 5);  // the overlap stays
  EXPECT_EQ(0u, o.GetValue(0, 2));
  EXPECT_EQ(sw_dlg::COverwrite::kFree, o.GetValue(0, 4));
  o.Done();
  EXPECT_EQ(0, o.count);
}

// A grid sized to a whole table stores nothing until an owner is written;
// a write then keeps its cell through a shrink and moves like any other.
TEST(Sizes, OverwriteGridStoresOnFirstOwner) {
  sw_dlg::COverwrite o;
  o.ReAlloc(8192, 256);
  // Neither a move on an empty grid nor writing the free value counts as an owner, so no storage
  // is taken.
  o.MoveRows(0, 3);
  o.SetValue(5, 5, sw_dlg::COverwrite::kFree);
  EXPECT_TRUE(o.entries.empty());
  EXPECT_EQ(sw_dlg::COverwrite::kFree, o.GetValue(8191, 255));
  EXPECT_EQ(0xFFFFFFFFu, o.GetValue(8192, 0));
  o.ReAlloc(11, 9);
  EXPECT_TRUE(o.entries.empty());
  o.SetValue(2, 3, 7);
  // The first owner allocates the whole grid at its current size, 11 * 9 = 99 cells, not at the
  // earlier 8192 by 256.
  EXPECT_EQ(99u, o.entries.size());
  EXPECT_EQ(7u, o.GetValue(2, 3));
  EXPECT_EQ(sw_dlg::COverwrite::kFree, o.GetValue(2, 4));
  o.ReAlloc(4, 5);
  EXPECT_EQ(7u, o.GetValue(2, 3));
  // Rows from 1 on shift down by one, so the owner in row 2 ends up in row 3, the last one.
  o.MoveRows(1, 2);
  EXPECT_EQ(7u, o.GetValue(3, 3));
  o.InitData();
  EXPECT_EQ(sw_dlg::COverwrite::kFree, o.GetValue(3, 3));
}

}  // namespace
