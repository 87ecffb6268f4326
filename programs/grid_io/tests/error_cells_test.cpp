// Error cells and values a field cannot hold, written to CSV and dBase:
// an error cell is its error text where the field holds text and empty
// where it does not, never a number; a number too wide for its dBase field
// is reported by the export (kIncomplete, the editor's message box); a
// date cell whose value is no day is an empty date. The written files are
// read in the test by their layout alone.
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "grid_io_test.h"
#include "views/vdate.h"

namespace {

using namespace gridio_test;

class GridIoErrorCells : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartFramework()); }
  TFolder dir{"grid_io_error_cells"};
};

// The fields of a dBase III file by name, one text a record: record count
// at 4, header and record length at 8 and 10, 32-byte descriptors from 32
// up to 0x0D (name in 0..10, type at 11, length at 16), each record after
// its deletion flag.
struct TDbfRead {
  std::map<std::string, char> types;
  std::map<std::string, std::vector<std::string>> columns;
};
TDbfRead ReadDbf(const TBytes& b) {
  TDbfRead out;
  if (b.size() < 32) return out;
  const std::uint32_t records = U32At(b, 4), headerLength = U16At(b, 8), recordLength = U16At(b, 10);
  std::vector<std::pair<std::string, std::uint32_t>> fields;
  for (std::size_t at = 32; at + 32 <= b.size() && b[at] != 0x0D; at += 32) {
    std::string name(reinterpret_cast<const char*>(&b[at]), 11);
    name.resize(name.find('\0') == std::string::npos ? 11 : name.find('\0'));
    fields.emplace_back(name, b[at + 16]);
    out.types[name] = char(b[at + 11]);
  }
  for (std::uint32_t r = 0; r < records; ++r) {
    std::size_t at = headerLength + std::size_t(r) * recordLength + 1;
    for (const auto& [name, length] : fields) {
      if (at + length > b.size()) return out;
      out.columns[name].emplace_back(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + length));
      at += length;
    }
  }
  return out;
}

// Column A numbers (its first error cell a division by zero), column B
// texts (an array element's #VALUE among them), column C dates.
void ErrorTable(TView& v) {
  v.PutText(0, 0, "AMOUNT");
  v.PutText(0, 1, "NOTE");
  v.PutText(0, 2, "DAY");
  v.PutNumber(1, 0, 12.5);
  v.PutText(1, 1, "first");
  v.PutNumber(1, 2, vdate::DateToJD(2005, 3, 15, 0), 770);
  v.PutNumber(2, 0, 7);
  v.PutFailingFormula(2, 0, "1/0");
  v.PutArrayError(2, 1, 4);
  v.PutFailingFormula(2, 2, "1/0");
  v.PutNumber(3, 0, 1);
  v.PutText(3, 1, "last");
  v.PutNumber(3, 2, std::numeric_limits<double>::quiet_NaN(), 770);
  v.PutNumber(4, 2, std::numeric_limits<double>::infinity(), 770);
}

TEST_F(GridIoErrorCells, CsvWritesTheErrorText) {
  TView v;
  ErrorTable(v);
  const std::string file = dir.Path("errors.csv");
  std::string error;
  ASSERT_TRUE(v.SaveFile(file, &error)) << error;
  const auto lines = Fields(ReadBytes(file), ';');
  ASSERT_GE(lines.size(), 3u);
  ASSERT_EQ(3u, lines[2].size());
  EXPECT_EQ("#DIV", lines[2][0]);
  EXPECT_EQ("#VALUE", lines[2][1]);
  EXPECT_EQ("#DIV", lines[2][2]);
}

TEST_F(GridIoErrorCells, DbfLeavesNumberAndDateFieldsEmptyAndWritesTextFields) {
  TView v;
  ErrorTable(v);
  const std::string file = dir.Path("errors.dbf");
  std::string error;
  ASSERT_TRUE(v.SaveFile(file, &error)) << error;
  TDbfRead d = ReadDbf(ReadBytes(file));
  EXPECT_EQ('N', d.types["AMOUNT"]);
  EXPECT_EQ('C', d.types["NOTE"]);
  EXPECT_EQ('D', d.types["DAY"]);
  ASSERT_EQ(4u, d.columns["AMOUNT"].size());
  const std::string blankNumber(d.columns["AMOUNT"][0].size(), ' ');
  EXPECT_EQ(blankNumber, d.columns["AMOUNT"][1]);
  EXPECT_EQ("#VALUE", d.columns["NOTE"][1].substr(0, 6));
  EXPECT_EQ("20050315", d.columns["DAY"][0]);
  // An error, NaN and an infinity under a date field: no date at all.
  for (std::size_t r = 1; r < 4; ++r) EXPECT_EQ("        ", d.columns["DAY"][r]) << r;
}

TEST_F(GridIoErrorCells, ANumberTooWideForItsDbfFieldIsReported) {
  TView v;
  v.PutText(0, 0, "AMOUNT");
  v.PutNumber(1, 0, 12.5);
  v.PutNumber(2, 0, 1e30);
  v.PutNumber(3, 0, -1e25);
  // The plug-in's result and message.
  const std::string file = dir.Path("wide.dbf");
  char msg[256] = {};
  ASSERT_EQ(grid_io::kIncomplete, Save(std::uint32_t(file.size()) - 1, file.c_str(), &v, 255, msg));
  EXPECT_NE(std::string::npos, std::string(msg).find(": 2")) << msg;
  TDbfRead d = ReadDbf(ReadBytes(file));
  ASSERT_EQ(3u, d.columns["AMOUNT"].size());
  EXPECT_EQ(std::string::npos, d.columns["AMOUNT"][0].find('*'));
  EXPECT_EQ(std::string(d.columns["AMOUNT"][1].size(), '*'), d.columns["AMOUNT"][1]);
  // Through the editor's view: saved, and said in a message box.
  testing::internal::CaptureStderr();
  std::string error;
  const bool saved = v.SaveFile(file, &error);
  const std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(saved);
  EXPECT_EQ(msg, error);
  EXPECT_NE(std::string::npos, shown.find("*: 2")) << shown;  // the box, in UTF-8
}

}  // namespace
