// Delimited text through the table view: the kinds of fields a file can
// hold (numbers, logical words, dates, formulas, texts), UTF-16LE input
// with and without its mark, LF-only lines, quoted fields holding the
// separator, quotes and line breaks, lines of more than 256 fields and
// fields of more than 255 characters, and the files written back, byte
// for byte.
#include <cmath>
#include <string>

#include "grid_io_test.h"
#include "views/vgr.h"

namespace {

using namespace gridio_test;
namespace fs = std::filesystem;

class GridIoCsv : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(StartFramework()); }
  TFolder dir{"grid_io_csv"};
};

TBytes Utf16(const std::u16string& s, bool mark) {
  TBytes b;
  if (mark) b = {0xFF, 0xFE};
  for (const char16_t u : s) {
    b.push_back(std::uint8_t(u));
    b.push_back(std::uint8_t(u >> 8));
  }
  return b;
}

TEST_F(GridIoCsv, FieldKindsAndSaveBack) {
  const std::string in = dir.Path("kinds.csv");
  WriteText(in,
            "1.5;abc;=A1*2;;x;\r\n"
            "\r\n"
            "-3e2;\"a;b\";\"say \"\"hi\"\"\";\"two\r\nlines\"\r\n"
            "15.3.2005;TRUE\r\n");
  TView v;
  std::string error;
  ASSERT_TRUE(v.OpenFile(in, &error)) << error;
  EXPECT_EQ(gr_dta::ctNumber, v.Type(0, 0));
  EXPECT_EQ(1.5, v.Number(0, 0));
  EXPECT_EQ("abc", v.TextAt(0, 1));
  // The formula compiled after the import: its result.
  EXPECT_EQ("=A1*2", v.FormulaAt(0, 2));
  EXPECT_EQ(3, v.Number(0, 2));
  EXPECT_EQ(gr_dta::ctEmpty, v.Type(0, 3));
  EXPECT_EQ("x", v.TextAt(0, 4));
  EXPECT_EQ(gr_dta::ctEmpty, v.Type(0, 5));
  EXPECT_EQ(gr_dta::ctEmpty, v.Type(1, 0));
  EXPECT_EQ(-300, v.Number(2, 0));
  EXPECT_EQ("a;b", v.TextAt(2, 1));
  EXPECT_EQ("say \"hi\"", v.TextAt(2, 2));
  EXPECT_EQ("two\r\nlines", v.TextAt(2, 3));
  const gr_dta::TItem& date = v.At(3, 0);
  EXPECT_EQ(gr_dta::ctNumber, date.type);
  EXPECT_GE(date.numberFormat, 768u);
  EXPECT_LT(date.numberFormat, 1024u);
  EXPECT_EQ(gr_dta::DMYtoDate(15, 3, 2005), std::trunc(gr_dta::ItemReal(date) + 0.5));
  EXPECT_EQ(gr_dta::ctLogical, v.Type(3, 1));
  // Written back: quoted where the text needs it, the date in its format,
  // the formula as its value.
  const std::string out = dir.Path("kinds_out.csv");
  ASSERT_TRUE(v.SaveFile(out, &error)) << error;
  ExpectGolden("kinds.csv", ReadBytes(out));
  TView back;
  ASSERT_TRUE(back.OpenFile(out, &error)) << error;
  EXPECT_EQ("a;b", back.TextAt(2, 1));
  EXPECT_EQ("two\r\nlines", back.TextAt(2, 3));
  EXPECT_EQ(gr_dta::DMYtoDate(15, 3, 2005), std::trunc(back.Number(3, 0) + 0.5));
  // As TXT the same table is tab-separated; the ";" needs no quotes there.
  const std::string txt = dir.Path("kinds_out.txt");
  ASSERT_TRUE(v.SaveFile(txt, &error)) << error;
  ExpectGolden("kinds.txt", ReadBytes(txt));
}

TEST_F(GridIoCsv, WideTextWithAndWithoutMark) {
  for (const bool mark : {true, false}) {
    SCOPED_TRACE(mark ? "with mark" : "without mark");
    const std::string in = dir.Path("wide.txt");
    WriteBytes(in, Utf16(u"2,5\t\u017Elu\u0165\r\n7\t=B2\r\n", mark));
    TView v;
    std::string error;
    ASSERT_TRUE(v.OpenFile(in, &error)) << error;
    EXPECT_EQ("2,5", v.TextAt(0, 0));
    EXPECT_EQ("\x9Elu\x9D", v.TextAt(0, 1));  // code page 1250
    EXPECT_EQ(7, v.Number(1, 0));
    EXPECT_EQ("=B2", v.FormulaAt(1, 1));
  }
}

// A converted import turns the busy pointer on and off once, however many
// texts it converts: each change of the pointer costs a round trip to the
// display.
TEST_F(GridIoCsv, AConvertedImportChangesThePointerOnceForTheWholeFile) {
  const std::string script = dir.Path("answers.txt");
  const auto changesFor = [&](int rows) {
    std::string text;
    for (int r = 0; r < rows; ++r) text += "\xA6lu\x9C;k\x9Cn\r\n";  // "Žluť;kůň" in code page 852
    const std::string csv = dir.Path("latin2_" + std::to_string(rows) + ".csv");
    WriteText(csv, text);
    WriteText(script, "2\n");  // Latin 2
    setenv("QK_DIALOG_ANSWERS", script.c_str(), 1);
    TView v(true);
    const std::uint64_t before = vgr::MouseChanges();
    EXPECT_TRUE(v.OpenFile(csv));
    const std::uint64_t changes = vgr::MouseChanges() - before;
    unsetenv("QK_DIALOG_ANSWERS");
    EXPECT_EQ("\x8Elu\x9D", v.TextAt(rows - 1, 0));
    return changes;
  };
  const std::uint64_t one = changesFor(1);
  EXPECT_EQ(one, changesFor(500)) << "one row changed the pointer " << one << " times";
}

TEST_F(GridIoCsv, LineEndsAndLimits) {
  const std::string in = dir.Path("limits.csv");
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += std::to_string(i) + ";";
  const std::string longField(300, 'y');
  // LF alone ends a line; a line of 300 fields keeps 256 and the next
  // line is the next row; a field of 300 characters keeps 255.
  WriteText(in, "1;2\n3;4\n" + wide + "\r\n" + longField + ";z\r\nlast");
  TView v;
  std::string error;
  ASSERT_TRUE(v.OpenFile(in, &error)) << error;
  EXPECT_EQ(2, v.Number(0, 1));
  EXPECT_EQ(3, v.Number(1, 0));
  EXPECT_EQ(255, v.Number(2, 255));
  EXPECT_EQ(std::string(255, 'y'), v.TextAt(3, 0));
  EXPECT_EQ("z", v.TextAt(3, 1));
  EXPECT_EQ("last", v.TextAt(4, 0));
  // Rows past 8192 are not read; the rows before stay, and the rows left
  // out are counted (a quoted field over two lines is one row, empty lines
  // are none): the plug-in's result, the editor's message box.
  std::string many;
  for (int i = 0; i < 8200; ++i) many += std::to_string(i) + "\r\n";
  WriteText(in, many + "\r\n\"two\r\nlines\"\r\n\r\nend");
  char msg[256] = {};
  TView direct;
  ASSERT_EQ(grid_io::kIncomplete, Open(std::uint32_t(in.size()) - 1, in.c_str(), &direct, 255, msg));
  EXPECT_NE(std::string::npos, std::string(msg).find(": 10")) << msg;
  TView big;
  testing::internal::CaptureStderr();
  const bool opened = big.OpenFile(in, &error);
  const std::string shown = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(opened) << error;
  EXPECT_EQ(msg, error);
  EXPECT_NE(std::string::npos, shown.find(": 10")) << shown;
  EXPECT_EQ(8191, big.Number(8191, 0));
  EXPECT_EQ(gr_dta::ctEmpty, big.Type(0, 1));
  // Exactly 8192 rows leave nothing out.
  many.clear();
  for (int i = 0; i < 8192; ++i) many += std::to_string(i) + "\r\n";
  WriteText(in, many + "\r\n");
  ASSERT_EQ(grid_io::kDone, Open(std::uint32_t(in.size()) - 1, in.c_str(), &direct, 255, msg));
}

// An empty table saved as delimited text is an empty file, and an empty
// CSV or TXT file opens as an empty table, named after it. An empty file
// of another kind (dBase) holds no table: the view says so and keeps what
// it shows.
TEST_F(GridIoCsv, AnEmptyTextFileIsAnEmptyTable) {
  TView blank;
  const std::string saved = dir.Path("blank.csv");
  ASSERT_TRUE(blank.SaveFile(saved));
  ASSERT_TRUE(fs::exists(saved));
  EXPECT_EQ(0u, fs::file_size(saved));
  for (const char* name : {"blank.csv", "empty.txt", "EMPTY.TXT"}) {
    SCOPED_TRACE(name);
    const std::string in = dir.Path(name);
    if (!fs::exists(in)) WriteText(in, "");
    char msg[256] = "preset";
    TView direct;
    EXPECT_EQ(grid_io::kDone, Open(std::uint32_t(in.size()) - 1, in.c_str(), &direct, 255, msg));
    TView v;
    v.PutNumber(0, 0, 5);
    std::string error;
    ASSERT_TRUE(v.OpenFile(in, &error)) << error;
    EXPECT_EQ("", error);
    EXPECT_EQ(gr_dta::ctEmpty, v.Type(0, 0));
    EXPECT_STREQ(in.c_str(), v.FileName);
  }
  const std::string dbf = dir.Path("empty.dbf");
  WriteText(dbf, "");
  TView kept;
  kept.PutNumber(0, 0, 5);
  std::string error;
  EXPECT_FALSE(kept.OpenFile(dbf, &error));
  EXPECT_EQ(dv_grid_::_UnsupportedFormat, error);
  EXPECT_EQ(gr_dta::ctNumber, kept.Type(0, 0));
}

TEST_F(GridIoCsv, ExportOfGapsAndEmptyRows) {
  TView v;
  v.PutNumber(0, 0, 1);
  v.PutNumber(0, 3, 4.25);
  v.PutText(2, 1, "a\"b");
  v.PutLogical(3, 0, true);
  const std::string out = dir.Path("gaps.csv");
  std::string error;
  ASSERT_TRUE(v.SaveFile(out, &error)) << error;
  char t[256] = {};
  v.LogicalValue.GetLogicalString(true, 255, t);
  EXPECT_EQ("1.00;;;4.25\r\n\r\n;\"a\"\"b\"\r\n" + std::string(t) + "\r\n", Text(ReadBytes(out)));
}

}  // namespace
