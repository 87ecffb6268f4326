// The date and time box: counting the field under the caret (wrapping in
// its unit, cut to the month, run to the nearer bound), typed digits
// normalised, the arrow keys between fields, Validate; the start time
// dialog with its range message and its zone offset, the viewer's window
// start asked in Prague's winter time; the time interval dialog keeping
// "to" no earlier than "from".
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_dates.h"
#include "chart_views.h"
#include "qk/cp1250.h"
#include "qk_net/utc.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/windowstart.h"
#include "vi_deviewdl/chart.h"
#include "vi_dlg/datetime.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "views/vwin.h"

using namespace qk::literals;

namespace {

using qk::INT;

using chart_test::DateJD;

void SendKey(view::CView& v, std::uint32_t vk, char c = 0) {
  vcore::TEvent ev;
  ev.Kind = vcore::evKeyDown;
  ev.Code = vcore::MakeKeyCode(vk, std::uint8_t(c));
  v.ReceiveEvent(&ev);
}

// A day-month-year box over a value.
struct CDayFirstBox {
  vi_dlg::CDateTimeBox box;
  CDayFirstBox(double value, double low = 0, double high = 1e7, bool ms = false) {
    box.DateOrder = 1;
    box.Init(view::TRect{0, 0, 200, 20}, value, low, high, true, true, ms);
  }
};

class DateTimeBox : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
};

TEST_F(DateTimeBox, CountsTheFieldUnderTheCaret) {
  struct TCountCase {
    double start;
    INT field;
    bool up;
    const char* text;
  };
  const TCountCase cases[] = {
      {DateJD(2024, 1, 31, 12), vi_dlg::dfDay, true, "01.01.2024 - 12:00:00"},    // the month stays
      {DateJD(2024, 1, 31, 12), vi_dlg::dfMonth, true, "29.02.2024 - 12:00:00"},  // cut to February
      {DateJD(2023, 1, 31, 12), vi_dlg::dfMonth, true, "28.02.2023 - 12:00:00"},
      {DateJD(2023, 3, 1), vi_dlg::dfDay, false, "31.03.2023 - 00:00:00"},
      {DateJD(2023, 12, 5), vi_dlg::dfMonth, true, "05.01.2023 - 00:00:00"},  // the year does not follow
      {DateJD(2024, 2, 29), vi_dlg::dfYear, true, "28.02.2025 - 00:00:00"},
      {DateJD(2024, 5, 5, 23, 59, 0), vi_dlg::dfHour, true, "05.05.2024 - 00:59:00"},
      {DateJD(2024, 5, 5, 23, 59, 0), vi_dlg::dfMinute, true, "05.05.2024 - 23:00:00"},
      {DateJD(2024, 5, 5, 1, 2, 0), vi_dlg::dfSecond, false, "05.05.2024 - 01:02:59"},
  };
  for (const TCountCase& k : cases) {
    CDayFirstBox b(k.start);
    b.box.SetCaret(b.box.FieldStart(k.field));
    EXPECT_EQ(b.box.FieldAt(b.box.Caret()), k.field);
    if (k.up) b.box.CountUp();
    else b.box.CountDown();
    EXPECT_EQ(b.box.Text(), k.text) << k.field << (k.up ? " up" : " down");
    EXPECT_EQ(b.box.Caret(), b.box.FieldStart(k.field)) << "the caret stays";
  }
  // Milliseconds wrap within 0 .. 999 and count as 0 when not shown.
  CDayFirstBox ms(DateJD(2024, 5, 5, 1, 2, 3), 0, 1e7, true);
  ms.box.SetCaret(ms.box.FieldStart(vi_dlg::dfMillisecond));
  ms.box.CountDown();
  EXPECT_EQ(ms.box.Text(), "05.05.2024 - 01:02:03,999");
}

TEST_F(DateTimeBox, CountingRunsToTheNearerBound) {
  const double low = DateJD(2024, 5, 5, 8), high = DateJD(2024, 5, 5, 9);
  for (const bool up : {true, false}) {
    CDayFirstBox b(DateJD(2024, 5, 5, 8, 30), low, high);
    b.box.SetCaret(b.box.FieldStart(vi_dlg::dfHour));
    if (up) b.box.CountUp();
    else b.box.CountDown();
    EXPECT_EQ(b.box.Text(), up ? "05.05.2024 - 09:00:00" : "05.05.2024 - 08:00:00");
  }
  // A reversed range is swapped; Validate puts a value outside at the bound.
  CDayFirstBox b(DateJD(2024, 5, 5, 8, 30), high, low);
  EXPECT_TRUE(b.box.Validate());
  b.box.SetText("05.05.2024 - 07:15:00");
  EXPECT_FALSE(b.box.Validate());
  EXPECT_EQ(b.box.Text(), "05.05.2024 - 08:00:00");
  EXPECT_DOUBLE_EQ(b.box.GetValue(), low);
}

TEST_F(DateTimeBox, TypedDigitsAreNormalisedAndTheArrowsMoveByField) {
  CDayFirstBox b(DateJD(2024, 2, 10, 12));
  // Over the day and the month: 31.19 becomes the last of December's days.
  for (char c : std::string("3119")) SendKey(b.box, '0' + (c - '0'), c);
  EXPECT_EQ(b.box.Text(), "31.19.2024 - 12:00:00") << "typed over, separators skipped";
  EXPECT_EQ(b.box.Caret(), 6u);
  b.box.UpdateText();
  EXPECT_EQ(b.box.Text(), "31.12.2024 - 12:00:00");
  b.box.SetText("31.02.2023 - 25:61:00");
  b.box.UpdateText();
  EXPECT_EQ(b.box.Text(), "28.02.2023 - 23:59:00");
  // Delete and Backspace keep the shape.
  SendKey(b.box, vcore::VK_BACK);
  SendKey(b.box, vcore::VK_DELETE);
  EXPECT_EQ(b.box.Text(), "28.02.2023 - 23:59:00");
  // Right through every field's start, then Left back.
  b.box.SetCaret(0);
  std::vector<std::uint32_t> rights;
  for (int i = 0; i < 6; ++i) {
    SendKey(b.box, vcore::VK_RIGHT);
    rights.push_back(b.box.Caret());
  }
  EXPECT_EQ(rights, (std::vector<std::uint32_t>{3, 6, 13, 16, 19, 21}));
  b.box.SetCaret(19);
  SendKey(b.box, vcore::VK_LEFT);
  EXPECT_EQ(b.box.Caret(), 16u);
  b.box.SetCaret(13);
  SendKey(b.box, vcore::VK_LEFT);
  EXPECT_EQ(b.box.Caret(), 6u) << "from the hour to the year";
  // Year first: the fields start at 0, 5 and 8.
  vi_dlg::CDateTimeBox y;
  y.DateOrder = 2;
  y.Init(view::TRect{0, 0, 0, 20}, DateJD(2024, 2, 10, 12), 0, 1e7, true, false, false);
  EXPECT_EQ(y.Text(), "2024.02.10");
  EXPECT_GT(y.Rect.w, 0) << "a zero width is the text's";
  EXPECT_EQ(y.FieldAt(0), vi_dlg::dfYear);
  EXPECT_EQ(y.FieldAt(6), vi_dlg::dfMonth);
  EXPECT_EQ(y.FieldAt(9), vi_dlg::dfDay);
}

// Digits typed over a selection go in from its first character: the date
// double-clicked (the caret at its end) or the whole text selected takes
// the typed date, not the time after it.
TEST_F(DateTimeBox, DigitsTypedOverASelectionReplaceItFromItsStart) {
  struct TCase {
    std::uint32_t from, to;
    const char* typed;
    const char* shown;
  };
  for (const TCase& c : {TCase{0, 10, "03012024", "03.01.2024 - 12:00:00"},
                         TCase{0, 21, "03012024083000", "03.01.2024 - 08:30:00"},
                         TCase{21, 13, "0915", "10.02.2024 - 09:15:00"}}) {
    SCOPED_TRACE(c.typed);
    CDayFirstBox b(DateJD(2024, 2, 10, 12));
    b.box.SelectText(c.from, c.to);
    for (const char* d = c.typed; *d != '\0'; ++d) SendKey(b.box, '0' + (*d - '0'), *d);
    EXPECT_EQ(b.box.Text(), c.shown);
    EXPECT_EQ(b.box.SelectionLength(), 0u);
  }
}

// The arrows at the ends of the row, in the three date orders, with and
// without the time: Left from the first field to 0, Right from the last
// date field (no time) staying at its start, from the hour Left to the
// last date field.
TEST_F(DateTimeBox, TheArrowsAtTheEndsOfTheRow) {
  struct TCase {
    INT order;
    bool time;
    std::uint32_t from;
    std::uint32_t vk;
    std::uint32_t to;
  };
  const TCase cases[] = {
      {0, false, 6, vcore::VK_RIGHT, 6},   {1, false, 6, vcore::VK_RIGHT, 6},  {2, false, 8, vcore::VK_RIGHT, 8},
      {0, false, 0, vcore::VK_LEFT, 0},    {1, true, 0, vcore::VK_LEFT, 0},    {2, true, 0, vcore::VK_LEFT, 0},
      {2, true, 8, vcore::VK_RIGHT, 13},   {0, true, 6, vcore::VK_RIGHT, 13},  {2, true, 13, vcore::VK_LEFT, 8},
      {1, true, 13, vcore::VK_LEFT, 6},    {0, true, 19, vcore::VK_RIGHT, 21},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.order) + (c.time ? " with time from " : " from ") + std::to_string(c.from) +
                 (c.vk == vcore::VK_RIGHT ? " right" : " left"));
    vi_dlg::CDateTimeBox b;
    b.DateOrder = c.order;
    b.Init(view::TRect{0, 0, 200, 20}, DateJD(2024, 2, 10, 12), 0, 1e7, true, c.time, false);
    b.SetCaret(c.from);
    SendKey(b, c.vk);
    EXPECT_EQ(b.Caret(), c.to);
  }
}

// The zone of the test: set for its life, the previous one back after.
class CZoneScope {
 public:
  explicit CZoneScope(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    saved_ = had_ ? old : "";
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~CZoneScope() {
    if (had_) ::setenv("TZ", saved_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  bool had_ = false;
  std::string saved_;
};

vi_dlg::CDateTimeBox* BoxOf(vwin::CWindow& w) {
  for (view::CView* v : w.Children())
    if (auto* n = dynamic_cast<view::CNodeView*>(v))
      for (view::CView* c : n->Children())
        if (auto* b = dynamic_cast<vi_dlg::CDateTimeBox*>(c)) return b;
  return nullptr;
}

vcont::CButton* ButtonIn(vwin::CWindow& w, std::uint32_t command) {
  for (view::CView* v : w.Children())
    if (auto* n = dynamic_cast<view::CNodeView*>(v))
      for (view::CView* c : n->Children())
        if (auto* b = dynamic_cast<vcont::CButton*>(c); b != nullptr && b->Command == command) return b;
  return nullptr;
}

// The viewer's window start in Prague in winter: the stored 10:00 UTC is
// shown as 11:00, and confirming it unchanged moves nothing; a new local
// time goes back as UTC.
TEST_F(DateTimeBox, TheWindowStartInTheChartsZone) {
  CZoneScope zone("Europe/Prague");
  view::CBackground bg;
  CDataViewerChart chart;
  chart.ResetLists();
  chart.TimeZone = vchtool::kZoneLocal;
  chart.TimeAxis.ScrollStep = 60000;
  chart.TimeAxis.Interval = 3600;
  chart.TimeAxis.SetStart(DateJD(2024, 1, 15, 10));
  chart.Browse.FirstData.JulianDate = DateJD(2024, 1, 1);
  chart.Browse.LastData.JulianDate = DateJD(2024, 2, 1);
  struct TStartCase {
    const char* typed;  // null: confirmed unchanged
    std::uint32_t button;
    bool changed;
    double start;
  };
  const TStartCase cases[] = {{nullptr, vcore::cmOK, false, DateJD(2024, 1, 15, 10)},
                              {"16.01.2024 - 08:30:00", vcore::cmCancel, false, DateJD(2024, 1, 15, 10)},
                              {"16.01.2024 - 08:30:00", vcore::cmOK, true, DateJD(2024, 1, 16, 7, 30)}};
  for (const TStartCase& k : cases) {
    bool changed = true;
    const std::size_t ran = vtest::RunWithSteps<vwin::CWindow>(
        [&] { changed = vi_cdeview::AskWindowStart(&bg, &chart, 50, 60, 300, 200); },
        {[&](vwin::CWindow& w) {
          EXPECT_EQ(w.WinTitle(), "Počáteční datum a čas"_cz);
          vi_dlg::CDateTimeBox* box = BoxOf(w);
          ASSERT_NE(box, nullptr);
          box->DateOrder = 1;
          box->SetValue(box->GetValue());
          EXPECT_EQ(box->Text(), "15.01.2024 - 11:00:00") << "shown in local winter time";
          if (k.typed != nullptr) box->SetText(k.typed);
          ASSERT_TRUE(vtest::ClickOn(w, *ButtonIn(w, k.button)));
        }},
        &bg);
    EXPECT_EQ(ran, 1u);
    EXPECT_EQ(changed, k.changed) << (k.typed ? k.typed : "unchanged");
    EXPECT_EQ(vchtool::JDDiffMs(chart.TimeAxis.Start.JulianDate, k.start), 0) << (k.typed ? k.typed : "unchanged");
    chart.TimeAxis.SetStart(DateJD(2024, 1, 15, 10));
  }
  chart.Done();
}

// A time before the range: OK says so, and the dialog stays with the
// range's start (rounded to the step), which a second OK takes.
TEST_F(DateTimeBox, TheStartDialogRefusesATimeOutsideTheRange) {
  view::CBackground bg;
  const double low = DateJD(2024, 3, 1, 6, 0, 40), high = DateJD(2024, 3, 2);
  double value = DateJD(2024, 3, 1, 12);
  const std::size_t ran = vtest::RunWithSteps<vwin::CWindow>(
      [&] { EXPECT_TRUE(vi_dlg::ExecStartTimeDialog(&bg, value, 10, 10, low, high, 60000, 0)); },
      {[&](vwin::CWindow& w) {
         vi_dlg::CDateTimeBox* box = BoxOf(w);
         ASSERT_NE(box, nullptr);
         box->SetValue(DateJD(2024, 2, 28, 9));
         ASSERT_TRUE(vtest::ClickOn(w, *ButtonIn(w, vcore::cmOK)));
       },
       [&](vwin::CWindow& w) {
         vi_dlg::CDateTimeBox* box = BoxOf(w);
         ASSERT_NE(box, nullptr) << "the dialog stays open";
         EXPECT_EQ(vchtool::JDDiffMs(box->GetValue(), DateJD(2024, 3, 1, 6)), 0) << "the range's start, by the step";
         vtest::KeyPress(&w, vcore::VK_RETURN, '\r');
       }},
      &bg);
  EXPECT_EQ(ran, 2u);
  EXPECT_EQ(vchtool::JDDiffMs(value, DateJD(2024, 3, 1, 6)), 0);
}

// "to" stepped below "from" becomes "from"; "from" stepped past "to"
// becomes "to"; OK gives both with the offset back.
TEST_F(DateTimeBox, TheIntervalKeepsToNoEarlierThanFrom) {
  view::CBackground bg;
  const double hour = 1.0 / 24;
  double from = DateJD(2024, 4, 4, 10), to = DateJD(2024, 4, 4, 10);
  const std::size_t ran = vtest::RunWithSteps<vwin::CWindow>(
      [&] {
        EXPECT_TRUE(vi_dlg::ExecTimeIntervalDialog(&bg, from, 100, 100, 300, 200, to, DateJD(2024, 1, 1),
                                                   DateJD(2025, 1, 1), hour));
      },
      {[&](vwin::CWindow& w) {
        EXPECT_EQ(w.WinTitle(), "Časový interval"_cz);
        std::vector<vi_dlg::CDateTimeBox*> boxes;
        for (view::CView* v : w.Children())
          if (auto* n = dynamic_cast<view::CNodeView*>(v))
            for (view::CView* c : n->Children())
              if (auto* b = dynamic_cast<vi_dlg::CDateTimeBox*>(c)) boxes.push_back(b);
        ASSERT_EQ(boxes.size(), 2u);
        vi_dlg::CDateTimeBox& f = *boxes[0];
        vi_dlg::CDateTimeBox& t = *boxes[1];
        EXPECT_EQ(vchtool::JDDiffMs(f.GetValue(), DateJD(2024, 4, 4, 9)), 0) << "shown less the offset";
        t.SetCaret(t.FieldStart(vi_dlg::dfHour));
        SendKey(t, vcore::VK_DOWN);
        EXPECT_EQ(vchtool::JDDiffMs(t.GetValue(), f.GetValue()), 0) << "to pulled up to from";
        t.SetCaret(t.FieldStart(vi_dlg::dfDay));
        SendKey(t, vcore::VK_UP);
        f.SetCaret(f.FieldStart(vi_dlg::dfDay));
        SendKey(f, vcore::VK_UP);
        SendKey(f, vcore::VK_UP);
        EXPECT_EQ(vchtool::JDDiffMs(f.GetValue(), t.GetValue()), 0) << "from pulled down to to";
        vtest::KeyPress(&w, vcore::VK_RETURN, '\r');
      }},
      &bg);
  EXPECT_EQ(ran, 1u);
  EXPECT_EQ(vchtool::JDDiffMs(from, DateJD(2024, 4, 5, 10)), 0);
  EXPECT_EQ(vchtool::JDDiffMs(to, DateJD(2024, 4, 5, 10)), 0);
}

}  // namespace
