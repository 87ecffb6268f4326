// The header and footer lines as printed: the placeholders replaced at
// their first occurrence only (the page counted from the first page
// number, the date, the time, the file name of a table), a text of many
// "#" still bounded, an empty line giving nothing; the lines of a part
// painted, an empty line moving the next one nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chart_dates.h"
#include "chart_views.h"
#include "vi_dlg/print.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using qk::INT;
using vi_dlg::CPrintSetup;

std::string Expanded(const CPrintSetup& setup, const char* text, const char* file = nullptr) {
  vi_dlg::CPrintLine line;
  std::strncpy(line.Text, text, sizeof line.Text - 1);
  char out[256];
  std::memset(out, 'x', sizeof out);
  if (!vi_dlg::ExpandPrintLine(setup, line, file, sizeof out - 1, out)) return "<empty>";
  return out;
}

// The date and time texts of a printed page, in the C locale (which
// answers as a Czech installation does: day.month.year).
TEST(PrintText, ThePagesDateAndTimeTexts) {
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_TIME");
  ::setenv("LANG", "C", 1);
  const double jd = chart_test::DateJD(2024, 3, 5, 8, 4, 9, 7);
  char text[64];
  vi_dlg::FormatLocaleDate(jd, sizeof text - 1, text);
  EXPECT_STREQ(text, "05.03.2024");
  vi_dlg::FormatDayTime(vi_dlg::kPrintTimePicture, jd, sizeof text - 1, text);
  EXPECT_STREQ(text, "08:04:09");
  char small[6];
  std::memset(small, 'x', sizeof small);
  vi_dlg::FormatLocaleDate(jd, sizeof small - 1, small);
  EXPECT_STREQ(small, "");
  std::memset(small, 'x', sizeof small);
  vi_dlg::FormatDayTime(vi_dlg::kPrintTimePicture, jd, sizeof small - 1, small);
  EXPECT_STREQ(small, "");
}

TEST(PrintText, PlaceholdersAtTheirFirstOccurrenceOnly) {
  CPrintSetup setup;
  setup.FirstPageNumber = 1;
  setup.PageCounter = setup.FirstPageNumber + 2;  // the third page
  std::strcpy(setup.DateText, "30.12.2026");
  std::strcpy(setup.TimeText, "11:20:05");
  struct Case {
    const char* text;
    const char* file;
    std::string expected;
  } cases[] = {
      {"Strana #", nullptr, "Strana 3"},
      {"# z #", nullptr, "3 z #"},
      {"@D @T @D", nullptr, "30.12.2026 11:20:05 @D"},
      {"Soubor @N", "/data/kotle/trend.sht", "Soubor trend.sht"},
      {"Soubor @N", "C:\\data\\trend.sht", "Soubor trend.sht"},
      {"Soubor @N", nullptr, "Soubor @N"},
      {"", nullptr, "<empty>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expanded(setup, c.text, c.file), c.expected) << c.text;
  // A line of 255 "#": only the first is the page, and the text stays
  // within its 255 characters.
  const std::string hashes(255, '#');
  const std::string out = Expanded(setup, hashes.c_str());
  EXPECT_EQ(out.size(), 255u);
  EXPECT_EQ(out.substr(0, 2), "3#");
  setup.PageCounter = 123456789;
  EXPECT_EQ(Expanded(setup, hashes.c_str()).size(), 255u) << "a longer page number is cut, not overflowing";
}

// Paints the left part of a header from y = 5 and keeps where it ended.
class CPartView : public view::CView {
 public:
  CPrintSetup* Setup = nullptr;
  INT After = -1;
  void PaintView() override {
    vgr::TGContext look = *GetPGContext(view::gckDefault);
    look.TextColor = 0;
    vgr::SetGContext(&look);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    After = vi_dlg::PrintPart(*Setup, Setup->Header, 0, 5, Rect.w, nullptr);
  }
};

// The rows of the image that hold dark pixels, as the tops of their runs.
std::vector<int> InkRuns(const QImage& image, const view::TRect& r) {
  std::vector<int> tops;
  bool inRun = false;
  for (int y = r.y; y < r.y + r.h; ++y) {
    bool ink = false;
    for (int x = r.x; x < r.x + r.w && !ink; ++x) ink = qGray(image.pixel(x, y)) < 128;
    if (ink && !inRun) tops.push_back(y - r.y);
    inRun = ink;
  }
  return tops;
}

TEST(PrintText, AnEmptyLineDoesNotMoveTheNext) {
  chart_test::StartViews();
  CPrintSetup setup;
  setup.Header.Visible = 1;
  std::strcpy(setup.Header.Parts[0].Lines[0].Text, "HORNI");
  std::strcpy(setup.Header.Parts[0].Lines[2].Text, "DOLNI");
  setup.MeasureHeaderFooter();
  const INT row = setup.Header.RowHeights[0];
  ASSERT_GT(row, 0);
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(view::TRect{0, 0, 300, 120}, 0, "");
  CPartView part;
  part.Setup = &setup;
  part.Init(view::TRect{0, 0, 280, 100});
  win.Register(&part);
  bg.Register(&win);
  win.Show();
  const QImage image = vtest::WindowImage(&win);
  std::int32_t cx = 0, cy = 0;
  win.GetClientOffset(cx, cy);
  // The third line follows the first at one row and the gap: the empty
  // second line took no room.
  EXPECT_EQ(part.After, 5 + row + 5);
  const std::vector<int> runs = InkRuns(image, view::TRect{cx, cy, 280, 100});
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[1] - runs[0], row + 5);
  win.Forget(&part);
  bg.Forget(&win);
  part.Done();
  win.Done();
}

}  // namespace
