// dBase tables through the table view: a file with every field kind and
// more records than the table keeps, the header and records written on a
// day the test's clock fixes (the year byte, the blank deletion flags),
// files the reader refuses, and a table written back byte for byte.
#include <cstdio>
#include <string>

#include "grid_io_test.h"
#include "views/vdate.h"
#include "qk/cp1250.h"
#include "views/vtest.h"

namespace {

using namespace gridio_test;

// One column of a test table. DbfFile writes it as a descriptor and Record pads a value to its
// width, so both must be given the same list or the records no longer match the header.
struct TField {
  const char* name;
  char type;
  std::uint8_t width;
  std::uint8_t decimals;
};

// A dBase III file: header, descriptors, 0x0D, the records, 0x1A.
TBytes DbfFile(const std::vector<TField>& fields, const std::vector<std::string>& records, std::uint32_t count,
               std::int32_t recordLengthDelta = 0) {
  // Starts at 1 for the deletion flag: fields of 8, 8 and 1 make a record of 18 bytes.
  std::uint32_t length = 1;
  for (const TField& f : fields) length += f.width;
  TWriter w;
  w.U8(3);
  // The year is counted from 1900, so 105, 3, 15 is 15 March 2005.
  w.U8(105);
  w.U8(3);
  w.U8(15);
  w.U32(count);
  // 32 bytes of header, 32 for each descriptor and one for the 0x0D: three fields give 129.
  w.U16(32 * std::uint32_t(fields.size()) + 33);
  // The delta falsifies only the length in the header; the descriptors and the records stay as
  // they are.
  w.U16(std::uint32_t(std::int32_t(length) + recordLengthDelta));
  w.Zeros(20);
  for (const TField& f : fields) {
    std::string name(f.name);
    // Pads with NULs and also cuts a longer name, which keeps the descriptor at 32 bytes.
    name.resize(11, '\0');
    w.Str(name);
    w.U8(std::uint8_t(f.type));
    w.Zeros(4);
    w.U8(f.width);
    w.U8(f.decimals);
    w.Zeros(14);
  }
  w.U8(0x0D);
  // The given records repeat in turn until count is reached, so the list must not be empty unless
  // count is 0.
  for (std::uint32_t i = 0; i < count; ++i) w.Str(records[i % records.size()]);
  w.U8(0x1A);
  return w.b;
}

class GridIoDbf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartFramework()); }
  TFolder dir{"grid_io_dbf"};
};

const std::vector<TField> kAllKinds = {{"NAME", 'C', 8, 0}, {"AMOUNT", 'N', 8, 2}, {"PAID", 'L', 1, 0},
                                       {"DAY", 'D', 8, 0},  {"NOTE", 'M', 10, 0},  {"AT", 'T', 6, 0},
                                       {"PHOTO", 'P', 10, 0}};

// One record: the deletion flag, then each field blank-padded to its width.
std::string Record(char flag, const std::vector<TField>& fields, const std::vector<std::string>& values) {
  std::string r(1, flag);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string v = values[i];
    // Blanks go on the right and a longer value is cut. A number meant to stand at the right of
    // its field brings its own leading blanks, as "   12.50" does.
    v.resize(fields[i].width, ' ');
    r += v;
  }
  return r;
}

TEST_F(GridIoDbf, EveryFieldKindAndTheRecordCap) {
  const std::vector<std::string> records = {
      Record(' ', kAllKinds, {"Alfa", "   12.50", "T", "20050315", "         1", "130501", "         2"}),
      Record('*', kAllKinds, {"Beta", "-3", "t", "19991231", "", "000000", ""}),
  };
  const std::string in = dir.Path("kinds.dbf");
  WriteBytes(in, DbfFile(kAllKinds, records, 10000));
  TView v;
  std::string error;
  ASSERT_TRUE(v.OpenFile(in, &error)) << error;
  EXPECT_EQ("NAME", v.TextAt(0, 0));
  EXPECT_EQ("PHOTO", v.TextAt(0, 6));
  EXPECT_EQ("Alfa", v.TextAt(1, 0));
  EXPECT_EQ(12.5, v.Number(1, 1));
  EXPECT_EQ(gr_dta::ctLogical, v.Type(1, 2));
  EXPECT_EQ(1, v.At(1, 2).value[0]);
  // At returns the table's one item buffer, which the next At, Type, Number or TextAt call
  // overwrites, so day has to be checked before the next cell is read.
  const gr_dta::TItem& day = v.At(1, 3);
  EXPECT_EQ(770, day.numberFormat);
  EXPECT_EQ(vdate::DateToJD(2005, 3, 15, 0), gr_dta::ItemReal(day));
  EXPECT_EQ(gr_dta::ctEmpty, v.Type(1, 4));  // memo: no data here
  const gr_dta::TItem& at = v.At(1, 5);
  EXPECT_EQ(1024, at.numberFormat);
  EXPECT_EQ(gr_dta::HMStoTime(13, 5, 1), gr_dta::ItemReal(at));
  EXPECT_EQ(gr_dta::ctEmpty, v.Type(1, 6));
  // A deleted record reads like any other; "t" is false.
  EXPECT_EQ("Beta", v.TextAt(2, 0));
  EXPECT_EQ(-3, v.Number(2, 1));
  EXPECT_EQ(0, v.At(2, 2).value[0]);
  // 10000 records: rows 1 to 8191.
  EXPECT_EQ("Beta", v.TextAt(8190, 0));
  // Record n lands in row n below the names, so odd rows hold Alfa and even rows Beta.
  EXPECT_EQ("Alfa", v.TextAt(8191, 0));
  // GetLastRow answers for the layer last sought.
  v.PDTA->SeekLayer(1);
  EXPECT_EQ(8191, v.PDTA->GetLastRow());
}

TEST_F(GridIoDbf, RefusedFiles) {
  const std::vector<TField> fields = {{"NAME", 'C', 8, 0}, {"AMOUNT", 'N', 8, 2}, {"PAID", 'L', 1, 0}};
  const std::vector<std::string> records = {Record(' ', fields, {"Alfa", "12.50", "T"})};
  struct TCase {
    const char* what;
    TBytes bytes;
  };
  TBytes badType = DbfFile(fields, records, 1);
  // Byte 11 of the first descriptor, which follows the 32-byte header, is the field type.
  badType[32 + 11] = 'X';
  TBytes shortFile = DbfFile(fields, records, 1);
  // Takes the 0x1A and the last 9 of the record's 18 bytes; cutting one byte would remove the end
  // mark alone.
  shortFile.resize(shortFile.size() - 10);
  const TCase cases[] = {
      {"widths that do not add up to the record length", DbfFile(fields, records, 1, 3)},
      {"an unknown field type", badType},
      {"fewer record bytes than the header says", shortFile},
      {"an empty file", {}},
      {"a header alone", TBytes(32, 0)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in = dir.Path("bad.dbf");
    WriteBytes(in, c.bytes);
    // A new view for each case, so that DataEmpty speaks of this file and not of an earlier one.
    TView v;
    EXPECT_FALSE(v.OpenFile(in));
    EXPECT_TRUE(v.PDTA->DataEmpty());
  }
}

TEST_F(GridIoDbf, WrittenOnTheFirstOfMarch2005) {
  vtest::CFixedClock clock;
  // The save puts this day into header bytes 1 to 3, and the golden comparison depends on it.
  clock.At(2005, 3, 1, 10, 30);
  TView v;
  v.PutText(0, 0, "Název"_cz);
  v.PutText(0, 1, "Suma");
  v.PutText(0, 2, "");
  v.PutText(0, 3, "Den");
  v.PutText(1, 0, "Praha");
  v.PutNumber(1, 1, 12.345);
  v.PutLogical(1, 2, true);
  v.PutNumber(1, 3, vdate::DateToJD(2005, 3, 15, 0), 770);
  v.PutText(2, 0, "České Budějovice"_cz);
  v.PutNumber(2, 1, -7);
  v.PutText(2, 3, "no date");
  v.PutNumber(3, 0, 1e20);
  const std::string out = dir.Path("written.dbf");
  std::string error;
  ASSERT_TRUE(v.SaveFile(out, &error)) << error;
  const TBytes b = ReadBytes(out);
  ASSERT_GT(b.size(), 32u);
  EXPECT_EQ(3, b[0]);
  EXPECT_EQ(105, b[1]);
  EXPECT_EQ(3, b[2]);
  EXPECT_EQ(1, b[3]);
  // Row 0 became the field names, so only rows 1 to 3 count as records.
  EXPECT_EQ(3u, U32At(b, 4));
  const std::uint32_t header = U16At(b, 8), length = U16At(b, 10);
  EXPECT_EQ(32u * 4 + 33, header);
  for (std::uint32_t r = 0; r < 3; ++r) EXPECT_EQ(' ', b[header + r * length]) << "record " << r;
  EXPECT_EQ(0x1A, b.back());
  // Field names in ASCII capitals; a column without a name takes its letter.
  EXPECT_EQ("NAZEV", std::string(reinterpret_cast<const char*>(&b[32]), 5));
  EXPECT_EQ('C', b[32 + 11]);
  // The third descriptor starts at 32 + 2 * 32.
  EXPECT_EQ("C", std::string(reinterpret_cast<const char*>(&b[32 + 64]), 1));
  ExpectGolden("written.dbf", b);
  // Read back through the view.
  TView back;
  ASSERT_TRUE(back.OpenFile(out, &error)) << error;
  EXPECT_EQ("České Budějovice"_cz, back.TextAt(2, 0));
  // 12.345 went in; the file keeps two decimals of it.
  EXPECT_NEAR(12.35, back.Number(1, 1), 1e-9);
  EXPECT_EQ(vdate::DateToJD(2005, 3, 15, 0), back.Number(1, 3));
  EXPECT_EQ(vdate::DateToJD(1980, 1, 1, 0), back.Number(2, 3));  // a text under a date field
  // 16 is the length of "České Budějovice", the longest text in that column.
  EXPECT_EQ(std::string(16, '*'), back.TextAt(3, 0));  // too wide for its character field
}

TEST_F(GridIoDbf, HeaderRowAloneAndEmptyTable) {
  vtest::CFixedClock clock;
  clock.At(2005, 3, 1);
  TView v;
  const std::string out = dir.Path("empty.dbf");
  // With no cell there is no row to take field names from, and the save fails.
  EXPECT_FALSE(v.SaveFile(out));
  // The first used row supplies the names even at row 4, and the unused columns before it make no
  // fields.
  v.PutText(4, 2, "ONLY");
  std::string error;
  ASSERT_TRUE(v.SaveFile(out, &error)) << error;
  const TBytes b = ReadBytes(out);
  EXPECT_EQ(0u, U32At(b, 4));
  // Header, one descriptor, 0x0D and 0x1A: 66 bytes.
  EXPECT_EQ(32u + 32 + 1 + 1, b.size());
}

}  // namespace
