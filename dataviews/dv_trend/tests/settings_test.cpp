// The trend document's settings file: a file with every section read and
// written back byte for byte, the value forms, the reader's fallbacks, the
// enciphered password and a save that the scanner refuses.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dv_trend/settings.h"
#include "dv_trend/trendview.h"
#include "utilkit/dstring.h"
#include "views/vgrtext.h"

namespace {

namespace fs = std::filesystem;
using dv_trend::CTrendViewer;
using qk::DWORD;

// Binary mode keeps CR LF as stored, which the byte comparison needs. A file that cannot be opened
// gives an empty string.
std::string Bytes(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Replaces any earlier content. The stream is closed on return, so the bytes are on file before
// the viewer opens it.
void Write(const fs::path& f, const std::string& bytes) {
  std::ofstream out(f, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Gives each test a fresh viewer and a folder of its own. Input goes through OpenText and output
// through SavedText, so the tests exercise the real Open and Save on files.
class TrendSettings : public ::testing::Test {
 protected:
  fs::path Dir;
  CTrendViewer* V = nullptr;
  void SetUp() override {
    static int counter = 0;
    // The process number keeps parallel runs apart, the counter the tests within one run.
    Dir = fs::temp_directory_path() / ("dv_trend_tvi_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    // A leftover folder of the same name, from an earlier process with the same number, would
    // otherwise mix its files in.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    V = new CTrendViewer;
    V->Init({0, 0, 400, 300});
  }
  void TearDown() override {
    // Done matches Init and comes before the object is deleted.
    V->Done();
    delete V;
    fs::remove_all(Dir);
  }
  bool OpenText(const std::string& text) {
    const fs::path f = Dir / "in.tvi";
    Write(f, text);
    // The path is passed as length and pointer. The temporary string behind the pointer lives
    // until the call has returned.
    return V->Open(DWORD(f.string().size()), f.string().c_str(), 0, nullptr);
  }
  std::string SavedText() {
    const fs::path f = Dir / "out.tvi";
    // EXPECT, because ASSERT can be used only in functions that return nothing.
    EXPECT_TRUE(V->Save(DWORD(f.string().size()), f.string().c_str(), 0, nullptr));
    return Bytes(f);
  }
  // Counts from 0 while the sections count from 1: with no gap in the file, `serie_1` is Serie(0).
  dv_trend::CSerieDescriptor* Serie(DWORD i) { return V->SerieAt(i); }
};

const std::string kGolden = std::string(QK_DV_TREND_TEST_DATA) + "/settings/full.tvi";

TEST_F(TrendSettings, EverySectionReadsAndWritesBackByteForByte) {
  ASSERT_TRUE(V->Open(DWORD(kGolden.size()), kGolden.c_str(), 0, nullptr));
  // Byte 0x96 is the en dash in CP1250; it must not be converted on the way in.
  EXPECT_STREQ("Kotelna \x96 teploty", V->title) << "CP1250 text kept as read";
  EXPECT_EQ(5u, V->hGrid);
  EXPECT_FALSE(V->showGrid);
  EXPECT_EQ(dv_trend::lsDot, V->gridLine);
  EXPECT_EQ(dv_trend::ctTitle | dv_trend::ctLeftAxis | dv_trend::ctTimeAxis | dv_trend::ctTimeStamps |
                dv_trend::ctLegend | dv_trend::ctStatistics,
            V->content);
  EXPECT_EQ(120u, V->graphLength);
  EXPECT_FALSE(V->odbc.enabled);
  EXPECT_STREQ("archiv.dsn", V->odbc.dataSource);
  EXPECT_STREQ("archiv", V->odbc.userName);
  EXPECT_STREQ("tajne", V->odbc.password) << "deciphered";
  EXPECT_EQ(dv_trend::unInches, V->units);
  EXPECT_DOUBLE_EQ(5.906, V->graphWidth);
  ASSERT_NE(nullptr, V->PrintParam);
  EXPECT_NE(0u, V->PrintParam->Options & vgr::poLandscape);
  EXPECT_STREQ("hh:mm", V->timeFormat);
  EXPECT_FALSE(V->showDate);
  // Red is the lowest byte: 12 is 0x0C, 34 is 0x22 and 56 is 0x38, which gives 0x38220C.
  EXPECT_EQ(0x38220Cu, V->titleColor) << "red 12, green 34, blue 56";
  EXPECT_EQ((1u << dv_trend::stSum) | (1u << dv_trend::stMaximum), V->statsVisible);
  EXPECT_STREQ("Celkem", V->stats[dv_trend::stSum].label);
  EXPECT_EQ(8u, V->stats[dv_trend::stSum].width);
  EXPECT_EQ(3u, V->stats[dv_trend::stSum].precision);
  EXPECT_STREQ("DATUM", V->dateItem);
  EXPECT_STREQ("hh:mm", V->timeMask);
  ASSERT_EQ(2u, V->series.count);
  EXPECT_STREQ("TEPLOTA", Serie(0)->itemName);
  EXPECT_EQ(dv_trend::itNumeric, Serie(0)->itemType);
  EXPECT_DOUBLE_EQ(-10.5, Serie(0)->rangeFrom);
  EXPECT_EQ(0x0000FFu, Serie(0)->color);
  EXPECT_EQ(dv_trend::lsDashDot, Serie(0)->screenLine);
  EXPECT_EQ(dv_trend::ssSelected | dv_trend::ssInvisible, Serie(0)->status);
  EXPECT_EQ(0u, Serie(1)->status & dv_trend::ssSelected) << "a selected one is kept";
  // Saving straight after reading compares the whole file, so the order of sections and keys, the
  // spacing and the line ends count as well.
  EXPECT_EQ(Bytes(kGolden), SavedText());
}

TEST_F(TrendSettings, OnlyAnEmptyMainGivesTheDefaults) {
  ASSERT_TRUE(OpenText("[main]\r\n"));
  EXPECT_EQ(dv_trend::kDefaultContent, V->content);
  EXPECT_EQ(10u, V->graphLength);
  EXPECT_EQ(0u, V->series.count);
  EXPECT_STREQ("Legenda", V->legendTitle);
  EXPECT_TRUE(V->DataEmpty());
  // Without "main" the file is refused and the viewer stays.
  std::strcpy(V->title, "kept");
  EXPECT_FALSE(OpenText("[print]\r\nunits = inches\r\n"));
  // The title set beforehand shows that a refused file is turned away before the viewer's members
  // are reset.
  EXPECT_STREQ("kept", V->title);
  EXPECT_FALSE(V->Open(5, "/nonexistent/x.tvi", 0, nullptr));
}

TEST_F(TrendSettings, ReaderCases) {
  // Three series are announced but section 2 is absent, so A and C become series 0 and 1. The
  // input also mixes letter case, an unknown unit and an incomplete colour.
  ASSERT_TRUE(OpenText(
      "[main]\r\ncontent = statistics, x_axis\r\ngraph_length = 1\r\nseries = 3\r\n"
      "\r\n[print]\r\nunits = yards\r\n"
      "\r\n[colors]\r\ntitle = LGREEN\r\nborder = 12, 34\r\n"
      "\r\n[serie_1]\r\nitem_name = A\r\nline = dashed\r\nscreen_line = dot\r\nitem_type = Numeric\r\n"
      "\r\n[serie_3]\r\nitem_name = C\r\nline = dashed\r\nstatus = invisible\r\n"));
  EXPECT_EQ(dv_trend::ctTimeAxis | dv_trend::ctStatistics, V->content);
  EXPECT_EQ(2u, V->graphLength) << "raised to 2";
  EXPECT_EQ(dv_trend::unCentimetres, V->units) << "another unit keeps the value";
  EXPECT_EQ(0x00FF00u, V->titleColor);
  ASSERT_EQ(2u, V->series.count) << "a missing section is skipped";
  EXPECT_EQ(dv_trend::lsDot, Serie(0)->screenLine) << "screen_line wins";
  EXPECT_EQ(dv_trend::itNone, Serie(0)->itemType) << "type names compare exactly";
  // This section has no `screen_line`, so `line` sets the style.
  EXPECT_EQ(dv_trend::lsDashed, Serie(1)->screenLine);
  EXPECT_EQ(dv_trend::ssSelected, Serie(0)->status) << "the first shown series is selected";
  const std::string saved = SavedText();
  // The file names statistics first, but saving writes the parts in its own fixed order.
  EXPECT_NE(std::string::npos, saved.find("content = x_axis, statistics\r\n"));
  EXPECT_NE(std::string::npos, saved.find("title = lgreen\r\n"));
  EXPECT_NE(std::string::npos, saved.find("graph_width = 15.00\r\n")) << "centimetres: 2 decimals";
  // 5000000 stays in the member.
  ASSERT_TRUE(OpenText("[main]\r\ngraph_length = 5000000\r\n"));
  EXPECT_EQ(5000000u, V->graphLength);
  // Every series invisible: the first one is selected.
  ASSERT_TRUE(OpenText("[main]\r\nseries = 2\r\n\r\n[serie_1]\r\nstatus = invisible\r\n"
                       "\r\n[serie_2]\r\nstatus = invisible\r\n"));
  // The status equals the selected bit exactly, so the invisible bit has been taken off the first
  // series.
  EXPECT_EQ(dv_trend::ssSelected, Serie(0)->status);
}

// A document read with the statistics table shown: in a low viewer the
// split bar stays 100 pixels down, in a tall one the table takes what its
// rows need below the half.
TEST_F(TrendSettings, AReadStatisticsTableLeavesTheGraphItsRoom) {
  // The two heights fall on either side of the limit: half of 150 is 75, less than the 100 pixels
  // kept for the graph, while half of 600 is 300.
  for (const std::int32_t height : {150, 600}) {
    SCOPED_TRACE(height);
    // The size has to be set before the file is read, since reading places the split bar.
    V->NewRect({0, 0, 400, height});
    ASSERT_TRUE(OpenText("[main]\r\ncontent = statistics\r\nseries = 1\r\n\r\n[serie_1]\r\nitem_name = A\r\n"));
    ASSERT_TRUE(V->splitBar->IsVisible());
    if (height < 200) EXPECT_EQ(100, V->splitBar->Rect.y);
    else EXPECT_GE(V->splitBar->Rect.y + V->splitBar->Rect.h, height / 2);
    // The table starts exactly where the bar ends, with neither gap nor overlap.
    EXPECT_EQ(V->splitBar->Rect.y + V->splitBar->Rect.h, V->statsScroller->Rect.y);
  }
}

TEST(TrendSettingsForms, ValueForms) {
  vgr::TColor c = 7;
  EXPECT_TRUE(dv_trend::ReadColorText("12, 34, 56", c));
  EXPECT_EQ(0x38220Cu, c);
  EXPECT_EQ("12, 34, 56", dv_trend::ColorText(c));
  // The first number is valid, yet the colour stays whole: nothing is stored unless all three can
  // be read.
  EXPECT_FALSE(dv_trend::ReadColorText("12, x, 56", c));
  EXPECT_EQ(0x38220Cu, c) << "unchanged";
  EXPECT_TRUE(dv_trend::ReadColorText("LGREEN", c));
  EXPECT_EQ("lgreen", dv_trend::ColorText(c));
  EXPECT_EQ(dv_trend::lsDashDotDot, dv_trend::ReadLineStyle("DashDotDot"));
  EXPECT_EQ(dv_trend::lsFull, dv_trend::ReadLineStyle("wavy"));
  EXPECT_EQ("title, x_axis, time_stamp, values",
            dv_trend::ContentText(dv_trend::ctTitle | dv_trend::ctTimeStamps | dv_trend::ctTimeAxis | dv_trend::ctValues));
  EXPECT_EQ("title", dv_trend::ContentText(dv_trend::ctTitle | dv_trend::ctTimeStamps)) << "time_stamp only after x_axis";
  dv_trend::TStatColumn col;
  bool shown = true;
  // Blanks around the parts are ignored and `true` may be in small letters. The x is no number, so
  // the precision keeps its initial 1; writing the column back gives the tidy form with TRUE.
  dv_trend::ReadStatColumnText("'Rozsah' , 7,x, true", col, shown);
  EXPECT_STREQ("Rozsah", col.label);
  EXPECT_EQ(7u, col.width);
  EXPECT_EQ(1u, col.precision) << "kept";
  EXPECT_TRUE(shown);
  EXPECT_EQ("'Rozsah', 7, 1, TRUE", dv_trend::StatColumnText(col, true));
  const std::int32_t date = vdate::DMYtoDate(5, 3, 2026);
  EXPECT_EQ("05.03.2026", dv_trend::DateText("dd.mm.yyyy", date));
  // Capital letters pad with a blank, small ones with a zero: day 5 is " 5" for DD and "05" for
  // dd. Two year letters give the last two digits.
  EXPECT_EQ(" 5/ 3/26", dv_trend::DateText("DD/MM/yy", date));
  // The 9 seconds are dropped because the mask has no place for them.
  EXPECT_EQ("07:05", dv_trend::TimeText("hh:mm", vdate::HMStoTime(7, 5, 9)));
}

TEST_F(TrendSettings, PasswordIsStoredEnciphered) {
  std::strcpy(V->odbc.password, "heslo123");
  const std::string saved = SavedText();
  EXPECT_EQ(std::string::npos, saved.find("heslo123"));
  const std::string hex = dv_trend::PasswordText("heslo123");
  // Two hexadecimal digits stand for one byte, so 8 characters give 16.
  ASSERT_EQ(16u, hex.size());
  EXPECT_NE(std::string::npos, saved.find("odbc_password = " + hex + "\r\n"));
  // Reading the saved text back shows that the stored form can be turned into the password again.
  ASSERT_TRUE(OpenText(saved));
  EXPECT_STREQ("heslo123", V->odbc.password);
  // A text that cannot be deciphered gives an empty password.
  ASSERT_TRUE(OpenText("[main]\r\nodbc_password = ZZ12\r\n"));
  EXPECT_STREQ("", V->odbc.password);
  // Empty is written empty.
  V->odbc.password[0] = 0;
  // The key stays in the file with nothing after the equals sign and its blank.
  EXPECT_NE(std::string::npos, SavedText().find("odbc_password = \r\n"));
}

TEST_F(TrendSettings, AQueryLongerThanALineIsNotSavedAndTheOldFileStays) {
  const fs::path f = Dir / "old.tvi";
  Write(f, "[main]\r\ntitle = old\r\n");
  // 7 characters of "SELECT " and 293 more make 300.
  const std::string query = "SELECT " + std::string(293, 'x');
  utilkit::DStrAssignChars(V->sqlCommand, query.data(), DWORD(query.size()));
  EXPECT_FALSE(V->Save(DWORD(f.string().size()), f.string().c_str(), 0, nullptr));
  // Save must find out that the query does not fit before it replaces the target, or the old
  // content would be lost.
  EXPECT_EQ("[main]\r\ntitle = old\r\n", Bytes(f));
  // A short one comes back.
  utilkit::DStrAssignChars(V->sqlCommand, "SELECT 1", 8);
  ASSERT_TRUE(OpenText(SavedText()));
  const char* sql = nullptr;
  DWORD n = 0;
  // The text comes back as pointer and length, so the string is built from both and does not rely
  // on a closing zero.
  utilkit::DStrGet(V->sqlCommand, sql, n);
  EXPECT_EQ("SELECT 1", std::string(sql, n));
}

}  // namespace
