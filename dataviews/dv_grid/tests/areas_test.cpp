// Cell names and references, areas and the selection list, logical words,
// and the chunks "t029" and "t004" on real files against their goldens.
#include <cstring>
#include <string>

#include "dv_grid/areas.h"
#include "dv_grid/gr_const.h"
#include "grid_test.h"
#include "qk/cp1250.h"

namespace {

using gridtest::TBytes;

// Drives the name, area and logical-value code through short calls with fixed expected results.
// The small helpers ColName, ItemName2 and Area turn functions that fill a buffer or a structure
// into plain return values, so a check fits on one line. The two chunk tests go further: they
// write through a real file, compare the bytes with a golden, read them back from behind the chunk
// id, then spoil one byte of an in-memory copy and expect OpenDoc to refuse it without touching
// the object.
std::string ColName(std::int32_t c) {
  char n[3];
  sw_dlg::GetColName(c, n);
  return n;
}

std::string ItemName2(std::int32_t r, std::int32_t c, bool ra, bool ca) {
  char n[13];
  sw_dlg::GetItemName2(r, c, ra, ca, n);
  return n;
}

// Column numbers start at 0 and rows at 1. A one-letter column is padded with a leading blank to
// two characters, which GetItemName keeps (" D5") and GetItemName2 drops ("A1").
TEST(Names, ColumnAndCellNames) {
  EXPECT_EQ(" A", ColName(0));
  EXPECT_EQ(" Z", ColName(25));
  EXPECT_EQ("AA", ColName(26));
  EXPECT_EQ("IV", ColName(255));
  // Out of range, the two functions differ: ColName(256) is two blanks, while GetItemName2 wraps
  // round the 8192 x 256 table, so row 0 becomes 8192 and row 8193 with column 256 becomes A1.
  EXPECT_EQ("  ", ColName(256));
  EXPECT_EQ("$B$12", ItemName2(12, 1, true, true));
  EXPECT_EQ("A8192", ItemName2(0, 0, false, false));
  EXPECT_EQ("A1", ItemName2(8193, 256, false, false));
  EXPECT_EQ("C$7", ItemName2(7, 2, true, false));
  EXPECT_EQ("$IV8192", ItemName2(8192, 255, false, true));
  char item[13];
  sw_dlg::GetItemName(5, 3, item);
  EXPECT_STREQ(" D5", item);
  EXPECT_EQ(26, sw_dlg::GetColNumber("aa"));
  EXPECT_EQ(255, sw_dlg::GetColNumber("IV"));
  EXPECT_EQ(2, sw_dlg::GetColNumber("C"));
  std::int32_t col = -1;
  EXPECT_TRUE(sw_dlg::GetColNumber2(1, "IV", col));
  EXPECT_EQ(255, col);
  EXPECT_FALSE(sw_dlg::GetColNumber2(1, "IW", col));  // 256
  EXPECT_FALSE(sw_dlg::GetColNumber2(2, "ABC", col));
  // A refused name leaves 0 in col, not the 255 of the successful call, so the result must be
  // tested before col is used.
  EXPECT_EQ(0, col);
  char ascii[256];
  sw_dlg::ToASCII(20, "Žluťoučký kůň"_cz, ascii);
  EXPECT_STREQ("Zlutoucky kun", ascii);
}

// The two parsers differ in strictness. IsTableItem2 skips leading blanks, accepts a trailing \r,
// reads the $ marks and does not check the table's size: row 0 passes, and so does ZZ, which is 26
// * 26 + 26 - 1 = 701. Three letters are still too many.
TEST(Names, ReferenceParsers) {
  struct TRow {
    const char* text;
    bool ok;
    std::int32_t row = 0, col = 0;
    bool rowAbs = false, colAbs = false;
  } rows[] = {
      {"  $b$12\r", true, 12, 1, true, true}, {"A1", true, 1, 0, false, false}, {"ZZ9999", true, 9999, 701, false, false},
      {"c$0", true, 0, 2, true, false},       {"ABC1", false},                  {"$1", false},
      {"A", false},                           {"A1x", false},                   {"A-1", false},
      {"A 1", false},                         {"", false},
  };
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.text);
    std::int32_t row = -1, col = -1;
    bool ra = false, ca = false;
    ASSERT_EQ(r.ok, sw_dlg::IsTableItem2(80, r.text, row, col, ra, ca));
    if (!r.ok) continue;
    EXPECT_EQ(r.row, row);
    EXPECT_EQ(r.col, col);
    EXPECT_EQ(r.rowAbs, ra);
    EXPECT_EQ(r.colAbs, ca);
  }
  // IsTableItem takes just a bare name inside the table: rows 1 to 8192 and columns up to IV. A
  // blank in front or a \r behind is enough to refuse it.
  struct TPlain {
    const char* text;
    bool ok;
    std::int32_t row = 0, col = 0;
  } plain[] = {{"IV8192", true, 8192, 255}, {"b12", true, 12, 1}, {"A0", false},    {"A8193", false},
               {"IW5", false},              {" A1", false},        {"A1\r", false}};
  for (const TPlain& r : plain) {
    SCOPED_TRACE(r.text);
    std::int32_t row = -1, col = -1;
    ASSERT_EQ(r.ok, sw_dlg::IsTableItem(80, r.text, 0, 0, row, col));
    if (r.ok) {
      EXPECT_EQ(r.row, row);
      EXPECT_EQ(r.col, col);
    }
  }
}

// The corners may come in any order, since MakeTArea sorts them.
sw_dlg::TTableArea Area(std::int32_t r1, std::int32_t c1, std::int32_t r2, std::int32_t c2) {
  sw_dlg::TTableArea a;
  sw_dlg::MakeTArea(a, r1, c1, r2, c2);
  return a;
}

TEST(Areas, OperationsAndTheSelectionList) {
  const sw_dlg::TTableArea a = Area(5, 3, 2, 1);
  EXPECT_EQ(2, a.firstRow);
  EXPECT_EQ(1, a.firstCol);
  EXPECT_EQ(5, a.lastRow);
  EXPECT_EQ(3, a.lastCol);
  // A span is last minus first, not a count of cells: rows 2 to 5 are four rows with a span of 3.
  EXPECT_EQ(3, a.rowSpan);
  EXPECT_EQ(2, a.colSpan);
  sw_dlg::TTableArea u;
  sw_dlg::InitTArea(u);
  EXPECT_FALSE(sw_dlg::IsTArea(u));
  // A single cell has both spans 0 and does not count as an area.
  EXPECT_FALSE(sw_dlg::IsTArea(Area(4, 4, 4, 4)));
  EXPECT_TRUE(sw_dlg::IsTArea(a));
  sw_dlg::TTableArea b = Area(4, 2, 9, 9);
  // The intersection replaces the second argument: rows 2-5 with 4-9 give 4-5, and columns 1-3
  // with 2-9 give 2-3, hence the row span of 1 below.
  EXPECT_TRUE(sw_dlg::AndTArea(a, b));
  EXPECT_EQ(4, b.firstRow);
  EXPECT_EQ(3, b.lastCol);
  EXPECT_EQ(1, b.rowSpan);
  sw_dlg::TTableArea far = Area(20, 20, 30, 30);
  EXPECT_FALSE(sw_dlg::AndTArea(a, far));
  EXPECT_TRUE(sw_dlg::IsHInside(a, 1));
  EXPECT_FALSE(sw_dlg::IsHInside(a, 3));  // the last column is outside

  sw_dlg::CTableAreaList list;
  std::int32_t f = -1, l = -1;
  // With no area in the row the result is FALSE, yet the interval is still filled, with the full
  // width 0 to 255.
  EXPECT_FALSE(list.GetRowInterval(0, f, l));
  EXPECT_EQ(0, f);
  EXPECT_EQ(255, l);
  list.AddArea(Area(0, 0, 9, 9));
  list.AddArea(Area(2, 2, 3, 3));  // inside the first: unchanged
  EXPECT_EQ(1u, list.count);
  list.MkFirstArea(Area(20, 5, 21, 6));
  EXPECT_EQ(2u, list.count);
  EXPECT_FALSE(list.IsAnyAndWidthFirstArea());
  // 10 x 10 cells of the first area added and 2 x 2 of the one put before it; the two do not
  // overlap.
  EXPECT_EQ(100u + 4u, list.CellsInArea());
  EXPECT_TRUE(list.InArea(21, 6));
  EXPECT_FALSE(list.InArea(15, 5));
  EXPECT_TRUE(list.GetRowInterval(21, f, l));
  EXPECT_EQ(5, f);
  EXPECT_EQ(6, l);
  list.SetFirstArea2(Area(1, 1, 2, 2));  // now inside another area: removed
  EXPECT_EQ(1u, list.count);
  sw_dlg::TTableArea all;
  list.OrArea(all);
  EXPECT_EQ(9, all.lastRow);
}

// Rows and columns 2 and 3 belong to no area, so Reduce moves E5:F6 up and left by two and leaves
// A1:B2 in place. MkFirstArea puts the newest area in front, which is why A1:B2 is read first and
// has to be deleted to reach the other.
TEST(Areas, ReduceClosesTheGapsBetweenAreas) {
  sw_dlg::CTableAreaList list;
  list.MkFirstArea(Area(4, 4, 5, 5));  // E5:F6
  list.MkFirstArea(Area(0, 0, 1, 1));  // A1:B2
  list.Reduce();
  sw_dlg::TTableArea first;
  ASSERT_TRUE(list.GetFirstArea(first));
  EXPECT_EQ(0, first.firstRow);
  EXPECT_EQ(1, first.lastCol);
  list.DeleteFirstArea();
  ASSERT_TRUE(list.GetFirstArea(first));  // C3:D4
  EXPECT_EQ(2, first.firstRow);
  EXPECT_EQ(2, first.firstCol);
  EXPECT_EQ(3, first.lastRow);
  EXPECT_EQ(3, first.lastCol);
}

TEST(Areas, SelectionChunkMatchesItsGoldenAndReadsBack) {
  gridtest::TFolder dir("dv_grid_areas");
  sw_dlg::CTableAreaList list;
  list.MkFirstArea(Area(4, 4, 5, 6));
  list.MkFirstArea(Area(0, 1, 8191, 1));
  // A head of 12 bytes, then 24 bytes for each of the two areas.
  EXPECT_EQ(12u + 48u, list.DocSize());
  const TBytes bytes = gridtest::WriteThroughFile(dir.Path("t029.bin"), [&](sw_dlg::CBFileStream& s) {
    s.WrCard32(0xDEADBEEF);  // the chunk does not start at 0
    ASSERT_TRUE(list.SaveDoc(s));
  });
  // An ASSERT inside the lambda leaves just the lambda, so this size check is what stops the test
  // after a failed save.
  ASSERT_EQ(4u + list.DocSize(), bytes.size());
  gridtest::ExpectGolden("t029.bin", bytes);
  gridtest::ReadThroughFile(dir.Path("t029.bin"), [&](sw_dlg::CBFileStream& s) {
    // Skips the 4 bytes written in front and the 4 of the chunk id; OpenDoc expects the stream
    // behind the id.
    s.Seek(8);
    sw_dlg::CTableAreaList back;
    ASSERT_TRUE(back.OpenDoc(s, gr_const::kDocVersion));
    // The reader must stop exactly at the chunk's end, or whatever follows it in a file would be
    // misread.
    EXPECT_EQ(bytes.size(), s.GetPos());
    ASSERT_EQ(2u, back.count);
    sw_dlg::TTableArea a;
    back.GetFirstArea(a);
    EXPECT_EQ(8191, a.lastRow);
    EXPECT_EQ(8191, a.rowSpan);
  });
  // A count beyond the chunk's end is refused, and the list stays.
  TBytes bad = bytes;
  // Byte 12 is the low byte of the count. Three areas would need 72 bytes where 48 are stored.
  bad[12] = 3;
  gridtest::TMemory m(bad);
  m.Seek(8);
  sw_dlg::CTableAreaList kept;
  kept.MkFirstArea(Area(1, 1, 2, 2));
  EXPECT_FALSE(kept.OpenDoc(m, gr_const::kDocVersion));
  EXPECT_EQ(1u, kept.count);
}

// The format picks the pair of words. Input is compared without regard to case but as a whole
// word, so "ANOx" fails; output keeps the case in which the word is held, as "Yes" shows.
TEST(Logical, WordsOfTheFormats) {
  sw_dlg::CLogicalValue v;
  bool value = false;
  char word[81];
  v.format = 1;
  EXPECT_TRUE(v.IsLogicalItem(80, "ano", value));
  EXPECT_TRUE(value);
  EXPECT_TRUE(v.IsLogicalItem(80, "Ne", value));
  EXPECT_FALSE(value);
  EXPECT_FALSE(v.IsLogicalItem(80, "ANOx", value));
  v.GetLogicalString(false, 80, word);
  EXPECT_STREQ("NE", word);
  v.format = 0;
  EXPECT_TRUE(v.IsLogicalItem(80, "true", value));
  v.format = 4;
  v.SetCustom("Yes", "No");
  EXPECT_TRUE(v.IsLogicalItem(80, "YES", value));
  EXPECT_TRUE(value);
  v.GetLogicalString(true, 80, word);
  EXPECT_STREQ("Yes", word);
  // The custom words belong to format 4 alone; with format 3 the same object answers "1" again.
  v.format = 3;
  v.GetLogicalString(true, 80, word);
  EXPECT_STREQ("1", word);
}

TEST(Logical, ChunkOfAFreshTableAndCustomWords) {
  gridtest::TFolder dir("dv_grid_logical");
  sw_dlg::CLogicalValue fresh;
  EXPECT_EQ(18u, fresh.DocSize());
  const TBytes bytes = gridtest::WriteThroughFile(dir.Path("t004.bin"), [&](sw_dlg::CBFileStream& s) {
    ASSERT_TRUE(fresh.SaveDoc(s));
  });
  EXPECT_EQ(18u, bytes.size());
  gridtest::ExpectGolden("t004.bin", bytes);
  sw_dlg::CLogicalValue custom;
  custom.format = 4;
  custom.SetCustom("Zapnuto", "Vypnuto");
  const TBytes c = gridtest::WriteThroughFile(dir.Path("t004c.bin"), [&](sw_dlg::CBFileStream& s) {
    ASSERT_TRUE(custom.SaveDoc(s));
  });
  gridtest::ReadThroughFile(dir.Path("t004c.bin"), [&](sw_dlg::CBFileStream& s) {
    // Nothing was written before this chunk, so skipping the 4-byte id is enough.
    s.Seek(4);
    sw_dlg::CLogicalValue back;
    ASSERT_TRUE(back.OpenDoc(s, gr_const::kDocVersion));
    EXPECT_EQ(4u, back.format);
    EXPECT_STREQ("Zapnuto", back.trueText);
    // OpenDoc also rebuilds the upper-case copy of a custom word, here from "Vypnuto".
    EXPECT_STREQ("VYPNUTO", back.falseUpper);
    EXPECT_EQ(c.size(), s.GetPos());
  });
  // A format above 4 is refused and the words stay.
  TBytes bad = c;
  // The format is stored at byte 8, and 4 is the highest that is accepted.
  bad[8] = 5;
  gridtest::TMemory m(bad);
  m.Seek(4);
  sw_dlg::CLogicalValue kept;
  EXPECT_FALSE(kept.OpenDoc(m, gr_const::kDocVersion));
  EXPECT_EQ(0u, kept.format);
  EXPECT_STREQ("T", kept.trueText);
}

}  // namespace
