// The settings dialog's small controls in a window of their own: the line
// style combo's entries and its face, the font selection control's
// description and its font dialog, the data source file control's refused
// characters, its ".DSN" rule, its file dialog and the administrator it
// starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "../../../platform/views/tests/control_fixtures.h"
#include "dv_trend/controls.h"
#include "dv_trend/dialogs.h"
#include "dv_trend/trendview.h"
#include "odbclink/filedsn.h"
#include "testkit/time_scale.h"
#include "views/vgr.h"
#include "views/vtest.h"

namespace dv_trend_controls_test {

namespace fs = std::filesystem;
using control_fixtures::Host;
using control_fixtures::NotifySink;
using control_fixtures::ScriptFile;
using qk::DWORD;

class TrendControls : public ::testing::Test {
 protected:
  // The view library is started first, and a failure there ends the test before any font or
  // control is made.
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    dv_trend::Init_();
  }
};

// The caller owns the returned font and gives it back with ReleaseFont.
vgr::HFONT MakeFont(const char* face, std::int32_t height, std::int32_t weight, bool italic) {
  vgr::TFontInfoEx info;
  // A name too long for the field is cut, and the last byte is not written here, so the closing
  // zero depends on how info starts out.
  std::strncpy(info.FaceName, face, sizeof info.FaceName - 1);
  info.Height = height;
  info.Weight = weight;
  info.Italic = italic ? 1 : 0;
  return vgr::GetFontEx(info);
}

TEST_F(TrendControls, TheFontDescription) {
  struct Case {
    std::int32_t height, weight;
    bool italic;
    std::int32_t resolution;
    const char* text;
  };
  // The heights are negative pixels shown as points: at 96 pixels an inch 12 * 72 / 96 = 9, and 13
  // gives 9.75, shown as 10. A resolution above zero takes the place of 96 and is printed in
  // brackets: 25 * 72 / 200 = 9. Both 0 and -1 leave the brackets out.
  const Case cases[] = {
      {-12, vgr::fwBold, true, 0, "'Arial', 9, bolditalic"},
      {-12, vgr::fwNormal, true, -1, "'Arial', 9, italic"},
      {-16, vgr::fwBold, false, 0, "'Arial', 12, bold"},
      {-16, vgr::fwSemiBold, true, 0, "'Arial', 12, semibold, italic"},
      {-25, vgr::fwNormal, false, 200, "'Arial', 9 (200), normal"},
      {-13, vgr::fwNormal, false, 0, "'Arial', 10, normal"},
  };
  for (const Case& c : cases) {
    vgr::HFONT f = MakeFont("Arial", c.height, c.weight, c.italic);
    EXPECT_EQ(c.text, dv_trend::FontSelectText(f, c.resolution)) << c.text;
    vgr::ReleaseFont(f);
  }
  EXPECT_EQ("", dv_trend::FontSelectText(nullptr));
}

TEST_F(TrendControls, TheFontControlAsksTheFontDialogAndTellsOfAChange) {
  Host host(360, 120);
  NotifySink sink;
  vgr::HFONT start = MakeFont("Arial", -12, vgr::fwNormal, false);
  dv_trend::CFontSelect control;
  control.Init({10, 10, 200, 17}, start, 0x000000);
  vgr::ReleaseFont(start);  // the control keeps a reference of its own
  control.Receiver = &sink;
  host.body.Register(&control);
  EXPECT_LE(control.Rect.h, 20);
  EXPECT_EQ("'Arial', 9, normal", control.Text());
  {
    // Each opening of the dialog takes the next line: two clicks, the Enter key, then the click
    // that is cancelled. An extra or a missing opening would shift the answers and fail the checks
    // after it.
    ScriptFile answers("Arial, 12, bold, #0000FF\nArial, 12, bold, #0000FF\nArial, 14, normal\ncancel\n");
    ASSERT_TRUE(vtest::ClickOn(host.win, control.button));
    EXPECT_EQ("'Arial', 12, bold", control.Text());
    // The lowest byte of the colour is red and the third is blue, so #0000FF is read as 0xFF0000.
    // The mask drops the top byte, which is no part of the colour.
    EXPECT_EQ(0xFF0000u, control.Color() & 0xFFFFFF) << "#0000FF is blue";
    ASSERT_EQ(1u, sink.seen.size());
    EXPECT_EQ(dv_trend::cmFontChanged, sink.seen[0].first);
    EXPECT_EQ(&control, sink.seen[0].second);
    // The same font and colour again: no news.
    ASSERT_TRUE(vtest::ClickOn(host.win, control.button));
    EXPECT_EQ(1u, sink.seen.size());
    // Enter opens the dialog too; a cancelled one changes nothing.
    control.Select();
    host.Key(vcore::VK_RETURN, '\r');
    EXPECT_EQ("'Arial', 14, normal", control.Text());
    EXPECT_EQ(2u, sink.seen.size());
    ASSERT_TRUE(vtest::ClickOn(host.win, control.button));
    EXPECT_EQ(2u, sink.seen.size());
    EXPECT_EQ("'Arial', 14, normal", control.Text());
  }
  control.Done();
}

TEST_F(TrendControls, TheDataSourceControlsTextAndButtons) {
  // The process number in the name keeps test programs running at the same time out of each
  // other's folder.
  const fs::path dir = fs::temp_directory_path() / ("dv_trend_dsn_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Host host(420, 120);
  // The control writes the extension into this buffer, so it has the full length of a path and one
  // more for the closing zero, not just the size of "conn".
  char path[DWORD(dv_trend::kPathHigh) + 1] = "conn";
  dv_trend::CDataSourceFile control;
  control.Init({10, 10, 300, 22}, dv_trend::kPathHigh, path);
  host.body.Register(&control);
  EXPECT_STREQ("conn.DSN", path) << "the caller's text got the extension";
  EXPECT_EQ("conn.DSN", control.Path());
  struct Case {
    const char* given;
    const char* shown;
  };
  // Empty text stays empty. The dot in the folder name "a.b" does not count as an extension, so
  // .DSN is added. An extension in small letters is accepted and kept as it is.
  for (const Case& c : {Case{"", ""}, Case{"a.b/zdroj", "a.b/zdroj.DSN"}, Case{"x.dsn", "x.dsn"}}) {
    char text[DWORD(dv_trend::kPathHigh) + 1] = {};
    std::strcpy(text, c.given);
    control.SetPath(dv_trend::kPathHigh, text);
    EXPECT_STREQ(c.shown, text) << c.given;
    EXPECT_EQ(c.shown, control.Path());
  }
  // Typed text leaves the refused characters out; reading trims.
  control.edit.SetText("");
  host.Click(control.edit, 4, 4);
  // The slash is refused when typed, while a path given through SetPath keeps its slashes, as
  // "a.b/zdroj" shows above.
  host.Type(" a\"b*c+d,e/f;g<h=i?j[k]l\t");
  EXPECT_EQ("abcdefghijkl", control.Path());
  // The file button and Ctrl+Enter open the file dialog.
  {
    // The first answer is for the file button, the second for Ctrl+Enter. Two different names show
    // that each way opened the dialog and set the path.
    ScriptFile answers((dir / "first.dsn").string() + "\n" + (dir / "second.dsn").string() + "\n");
    ASSERT_TRUE(vtest::ClickOn(host.win, control.fileButton));
    EXPECT_EQ((dir / "first.dsn").string(), control.Path());
    host.Click(control.edit, 4, 4);
    host.Key(vcore::VK_RETURN, '\n', vcore::kcCtrl);
    EXPECT_EQ((dir / "second.dsn").string(), control.Path());
  }
  // The administrator button starts the program the setting names.
  const fs::path marker = dir / "started";
  const fs::path script = dir / "administrator.sh";
  // The unnamed stream closes at the end of this statement, so the script is complete on disk
  // before it is made executable and started.
  std::ofstream(script) << "#!/bin/sh\necho started > '" << marker.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);
  ::setenv(odbclink::kDataSourceAdministratorSetting, script.c_str(), 1);
  ASSERT_TRUE(vtest::ClickOn(host.win, control.dsnButton));
  // The program runs on its own, so its mark is waited for. The shell creates the file before echo
  // writes into it, which is why the size is checked too.
  EXPECT_TRUE(testkit::WaitFor("the administrator's mark " + marker.string(),
                               [&] { return fs::exists(marker) && fs::file_size(marker) > 0; }, 5000, {}, 50));
  // A program that does not exist changes nothing.
  ::setenv(odbclink::kDataSourceAdministratorSetting, (dir / "none").c_str(), 1);
  ASSERT_TRUE(vtest::ClickOn(host.win, control.dsnButton));
  // The failed start must leave the path chosen before it in place.
  EXPECT_EQ((dir / "second.dsn").string(), control.Path());
  ::unsetenv(odbclink::kDataSourceAdministratorSetting);
  control.Done();
  fs::remove_all(dir);
}

// The dark pixels along the middle row of the combo's field.
int InkAlongTheMiddle(vcont::CComboBox& combo, Host& host, int& span) {
  const QImage img = vtest::WindowImage(&host.win);
  std::int32_t x = 0, y = 0;
  EXPECT_TRUE(combo.PosInTop(x, y));
  // A line drawn across the field is expected at half its height, so this single row is enough to
  // tell a full line from a broken one.
  const int row = y + combo.Rect.h / 2;
  int ink = 0;
  span = 0;
  // Six pixels are left out at the left and before the button, so borders are not counted as ink.
  // A combo 90 wide with a button of 18 gives a span of 60 columns.
  for (int px = x + 6; px < x + combo.Rect.w - combo.ButtonWidth() - 6; ++px, ++span)
    if (qGray(img.pixel(px, row)) < 96) ++ink;
  return ink;
}

TEST_F(TrendControls, TheLineStyleComboShowsTheChosenLine) {
  Host host(200, 80);
  dv_trend::CLineStyleBox combo;
  combo.Init({10, 10, 90, 22}, dv_trend::lsFull);
  host.body.Register(&combo);
  EXPECT_EQ(5, combo.Count());
  for (DWORD code = 0; code < 5; ++code) {
    combo.SetCode(code);
    // The place in the list comes from LineStyleEntry and need not equal the code, so both the
    // index and the code read back are checked.
    EXPECT_EQ(std::int32_t(dv_trend::LineStyleEntry(code)), combo.GetSelIndex()) << code;
    EXPECT_EQ(code, combo.Code()) << code;
  }
  // A code outside the five styles selects entry 1 instead of leaving the combo without a choice.
  combo.SetCode(17);
  EXPECT_EQ(1, combo.GetSelIndex());
  int span = 0;
  combo.SetCode(dv_trend::lsFull);
  const int full = InkAlongTheMiddle(combo, host, span);
  // Every column of the span must be dark, so a single gap fails the check.
  EXPECT_EQ(span, full) << "a full line";
  for (DWORD code : {dv_trend::lsDashed, dv_trend::lsDot, dv_trend::lsDashDot}) {
    combo.SetCode(code);
    const int ink = InkAlongTheMiddle(combo, host, span);
    // The two bounds tell a broken line from an empty field and from a full line. With a span of
    // 60 the ink has to lie between 13 and 56.
    EXPECT_GT(ink, span / 5) << code;
    EXPECT_LT(ink, span - 3) << code << ": the line has gaps";
  }
  combo.Done();
}

}  // namespace dv_trend_controls_test
