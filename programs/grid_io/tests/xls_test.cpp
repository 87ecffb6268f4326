// The XLS export checked by a dumper of its BIFF8 records: the workbook
// globals in their order, one worksheet per layer each filled from its own
// layer, sheet names in one or two bytes a character, the BOUNDSHEET
// positions, the INDEX and DBCELL offsets, dates as serial days, and the
// results of formulas as values.
#include <cstring>
#include <map>
#include <string>

#include "grid_io_test.h"
#include "qk/cp1250.h"
#include "views/vtest.h"

namespace {

using namespace gridio_test;

struct TBiffRecord {
  std::size_t at;  // of the record header
  std::uint32_t id;
  TBytes body;
};

// The records of a BIFF stream; FALSE in ok when one runs past the end.
std::vector<TBiffRecord> Dump(const TBytes& b, bool& ok) {
  std::vector<TBiffRecord> out;
  ok = true;
  std::size_t at = 0;
  while (at + 4 <= b.size()) {
    const std::uint32_t id = U16At(b, at), n = U16At(b, at + 2);
    if (at + 4 + n > b.size()) return ok = false, out;
    out.push_back({at, id, TBytes(b.begin() + std::ptrdiff_t(at + 4), b.begin() + std::ptrdiff_t(at + 4 + n))});
    at += 4 + n;
  }
  ok = at == b.size();
  return out;
}

// A BIFF8 string of a record body at pos: count (1 or 2 bytes), option,
// characters; the text as UTF-16 units.
std::u16string BiffString(const TBytes& b, std::size_t pos, bool longCount) {
  const std::uint32_t n = longCount ? U16At(b, pos) : b[pos];
  pos += longCount ? 2 : 1;
  const bool wide = b[pos++] & 1;
  std::u16string s;
  for (std::uint32_t i = 0; i < n; ++i) s += wide ? char16_t(U16At(b, pos + 2 * i)) : char16_t(b[pos + i]);
  return s;
}

double F64At(const TBytes& b, std::size_t at) {
  std::uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | b[at + i];
  double d;
  std::memcpy(&d, &u, 8);
  return d;
}

struct TSheetCells {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> cells;  // (row, col) -> "N:..", "S:..", "B:.."
};

std::string At(TSheetCells& s, std::uint32_t row, std::uint32_t col) { return s.cells[{row, col}]; }

class GridIoXls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartFramework()); }
  TFolder dir{"grid_io_xls"};
};

TEST_F(GridIoXls, ThreeLayersThreeSheets) {
  vtest::CFixedClock clock;
  clock.At(2005, 3, 1);
  TView v;
  v.LayerList.SetLastIndex(3);
  const char* names[] = {"Leden", "Únor"_cz, "Březen"_cz};
  for (std::int32_t l = 1; l <= 3; ++l) {
    v.LayerList.SetName(l, std::uint32_t(std::strlen(names[l - 1])) - 1, names[l - 1]);
    v.PutNumber(0, 0, 100 * l, gr_dta::kNoFormat, l);
    v.PutText(1, 1, names[l - 1], l);
  }
  v.PutLogical(2, 0, true, 1);
  v.PutNumber(40, 2, gr_dta::DMYtoDate(1, 1, 2005), 770, 2);  // a second row block
  v.PutFormula(3, 0, "A1+1", 1);
  v.PutFormula(4, 0, "A1>50", 1);
  // The plug-in's Save: the table view offers no XLS type of its own.
  const std::string out = dir.Path("book.xls");
  char msg[81] = {};
  ASSERT_EQ(grid_io::kDone, Save(std::uint32_t(out.size()) - 1, out.c_str(), &v, 80, msg));
  const TBytes b = ReadBytes(out);
  bool whole = false;
  const std::vector<TBiffRecord> records = Dump(b, whole);
  ASSERT_TRUE(whole);
  // The globals: BOF of the workbook first, its EOF before the first sheet.
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(0x0809u, records[0].id);
  EXPECT_EQ(0x0600u, U16At(records[0].body, 0));
  EXPECT_EQ(5u, U16At(records[0].body, 2));
  std::vector<std::size_t> sheetAt;
  std::vector<std::u16string> sheetNames;
  std::size_t i = 0;
  for (; i < records.size() && records[i].id != 0x000A; ++i)
    if (records[i].id == 0x0085) {
      sheetAt.push_back(U32At(records[i].body, 0));
      sheetNames.push_back(BiffString(records[i].body, 6, false));
      EXPECT_EQ(records[i].body.size(), 6u + 2 + (records[i].body[7] ? 2 : 1) * sheetNames.back().size());
    }
  ASSERT_EQ(3u, sheetAt.size());
  EXPECT_EQ(u"Leden", sheetNames[0]);
  EXPECT_EQ(u"\u00DAnor", sheetNames[1]);
  EXPECT_EQ(u"B\u0159ezen", sheetNames[2]);
  // Each sheet: its BOF at the recorded position, its own cells.
  std::vector<TSheetCells> sheets(3);
  for (std::size_t s = 0; s < 3; ++s) {
    std::size_t k = 0;
    while (k < records.size() && records[k].at != sheetAt[s]) ++k;
    ASSERT_LT(k, records.size()) << "sheet " << s;
    EXPECT_EQ(0x0809u, records[k].id);
    EXPECT_EQ(0x10u, U16At(records[k].body, 2));
    ASSERT_EQ(0x020Bu, records[k + 1].id);
    const TBytes& index = records[k + 1].body;
    std::vector<std::uint32_t> dbcells;
    for (std::size_t p = 16; p + 4 <= index.size(); p += 4) dbcells.push_back(U32At(index, p));
    std::size_t firstRowAt = 0;
    for (++k; k < records.size() && records[k].id != 0x000A; ++k) {
      const TBiffRecord& r = records[k];
      const bool isCell = r.id == 0x0203 || r.id == 0x0204 || r.id == 0x0205;
      ASSERT_TRUE(!isCell || r.body.size() >= 8);
      const auto key = isCell ? std::make_pair(U16At(r.body, 0), U16At(r.body, 2)) : std::make_pair(0u, 0u);
      if (r.id == 0x0208 && firstRowAt == 0) firstRowAt = r.at;
      if (r.id == 0x0203) sheets[s].cells[key] = "N:" + std::to_string(F64At(r.body, 6));
      if (r.id == 0x0205) sheets[s].cells[key] = "B:" + std::to_string(r.body[6]);
      if (r.id == 0x0204) {
        const std::u16string t = BiffString(r.body, 6, true);
        sheets[s].cells[key] = "S:" + std::to_string(t.size()) + ":" + std::to_string(t.empty() ? 0 : t[0]);
      }
      if (r.id == 0x00D7) {
        // Its position is in the INDEX, and it points back to its block's first ROW.
        ASSERT_FALSE(dbcells.empty());
        EXPECT_EQ(dbcells.front(), r.at);
        dbcells.erase(dbcells.begin());
        EXPECT_EQ(firstRowAt, r.at - U32At(r.body, 0));
        firstRowAt = 0;
      }
    }
    EXPECT_TRUE(dbcells.empty()) << "sheet " << s;
  }
  EXPECT_EQ("N:100.000000", At(sheets[0], 0, 0));
  EXPECT_EQ("N:200.000000", At(sheets[1], 0, 0));
  EXPECT_EQ("N:300.000000", At(sheets[2], 0, 0));
  EXPECT_EQ("S:5:76", At(sheets[0], 1, 1));   // "Leden", one byte a character
  EXPECT_EQ("S:4:218", At(sheets[1], 1, 1));  // "Únor", two
  EXPECT_EQ("B:1", At(sheets[0], 2, 0));
  EXPECT_EQ("N:101.000000", At(sheets[0], 3, 0));  // the formula's result
  EXPECT_EQ("B:1", At(sheets[0], 4, 0));           // a logical result
  EXPECT_EQ("N:38353.000000", At(sheets[1], 40, 2));  // 1 January 2005 as a serial day
  EXPECT_EQ(0u, sheets[2].cells.count(std::make_pair(2u, 0u)));
  ExpectGolden("book.xls", b);
}

// An error cell is a label of its error text, never a number.
TEST_F(GridIoXls, ErrorCellsAreTheirErrorText) {
  TView v;
  v.PutNumber(0, 0, 7);
  v.PutFailingFormula(0, 0, "1/0");
  v.PutArrayError(0, 1, 4);
  v.PutNumber(0, 2, 5);
  const std::string out = dir.Path("errors.xls");
  char msg[81] = {};
  ASSERT_EQ(grid_io::kDone, Save(std::uint32_t(out.size()) - 1, out.c_str(), &v, 80, msg));
  bool whole = false;
  const std::vector<TBiffRecord> records = Dump(ReadBytes(out), whole);
  ASSERT_TRUE(whole);
  std::map<std::uint32_t, std::string> row0;
  for (const TBiffRecord& r : records) {
    if ((r.id != 0x0203 && r.id != 0x0204) || r.body.size() < 8 || U16At(r.body, 0) != 0) continue;
    std::string text;
    if (r.id == 0x0204)
      for (const char16_t u : BiffString(r.body, 6, true)) text += char(u);
    row0[U16At(r.body, 2)] = r.id == 0x0203 ? "N:" + std::to_string(F64At(r.body, 6)) : "S:" + text;
  }
  EXPECT_EQ("S:#DIV", row0[0]);
  EXPECT_EQ("S:#VALUE", row0[1]);
  EXPECT_EQ("N:5.000000", row0[2]);
}

// The cells of a workbook stream's first sheet, as "N:.." and "S:..",
// walking its records; empty when the file is no whole BIFF8 workbook.
std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> FirstSheetCells(const TBytes& b) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> cells;
  bool whole = false;
  const std::vector<TBiffRecord> records = Dump(b, whole);
  if (!whole || records.empty() || records[0].id != 0x0809 || U16At(records[0].body, 0) != 0x0600 ||
      U16At(records[0].body, 2) != 5)
    return cells;
  std::uint32_t sheetAt = 0;
  for (const TBiffRecord& r : records)
    if (r.id == 0x0085) {
      sheetAt = U32At(r.body, 0);
      break;
    }
  bool inSheet = false;
  for (const TBiffRecord& r : records) {
    if (r.at == sheetAt) inSheet = r.id == 0x0809 && U16At(r.body, 2) == 0x10;
    if (!inSheet || r.body.size() < 8) continue;
    const auto key = std::make_pair(U16At(r.body, 0), U16At(r.body, 2));
    if (r.id == 0x0203) cells[key] = "N:" + std::to_string(F64At(r.body, 6));
    if (r.id == 0x0204) {
      std::string text;
      for (const char16_t u : BiffString(r.body, 6, true)) text += char(u);
      cells[key] = "S:" + text;
    }
    if (r.id == 0x000A) break;
  }
  return cells;
}

// The table view's save of a name ending in ".xls", in either case, writes
// the workbook stream with the table's cells, though the view's save types
// offer no XLS; a name of a format the plug-in only reads is refused with
// its text and writes nothing.
TEST_F(GridIoXls, TheTableViewSavesANameEndingInXlsAsAWorkbook) {
  TView v;
  v.PutNumber(0, 0, 42);
  v.PutText(1, 1, "plant");
  char id[8] = ".TBW", desc[81] = {};
  for (int i = 0; i < 10 && id[0] != 0; ++i) {
    v.GetSaveId(4, id, 80, desc);
    EXPECT_STRNE(".XLS", id);
  }
  for (const char* name : {"out.xls", "OUT.XLS"}) {
    SCOPED_TRACE(name);
    const std::string out = dir.Path(name);
    std::string error;
    ASSERT_TRUE(v.SaveFile(out, &error)) << error;
    auto cells = FirstSheetCells(ReadBytes(out));
    ASSERT_FALSE(cells.empty()) << "no workbook stream in " << out;
    EXPECT_EQ("N:42.000000", cells[std::make_pair(0u, 0u)]);
    EXPECT_EQ("S:plant", cells[std::make_pair(1u, 1u)]);
  }
  const std::string tbl = dir.Path("out.tbl");
  std::string error;
  EXPECT_FALSE(v.SaveFile(tbl, &error));
  EXPECT_EQ("Nepodporovaný formát."_cz, error);
  EXPECT_FALSE(std::filesystem::exists(tbl));
}

TEST_F(GridIoXls, FailedWriteIsReported) {
  TView v;
  v.PutNumber(0, 0, 1);
  const std::string out = dir.Path("missing/folder/book.xls");
  char msg[81] = {};
  EXPECT_EQ(grid_io::kFailed, Save(std::uint32_t(out.size()) - 1, out.c_str(), &v, 80, msg));
}

}  // namespace
