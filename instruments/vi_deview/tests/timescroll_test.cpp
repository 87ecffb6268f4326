// The time scroll bar: its layout, the commands of its buttons in both
// directions of the time axis, the buttons enabled by the window and the
// cursor, the thumb, and presses through the window's mouse input: a
// click, a held button, a press released outside, a thumb drag.
#include <gtest/gtest.h>

#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_dates.h"
#include "chart_views.h"
#include "vchart/chart.h"
#include "vchart/commands.h"
#include "vchart/timescroll.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using namespace vchart;
using chart_test::At;

constexpr std::int64_t kMinute = 60 * 1000;

class TimeScroll : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    chart.Init();
    chart.TimeAxis.Interval = 60;
    chart.TimeAxis.GridCount = 6;
    chart.TimeAxis.CalcSteps();
    chart.Browse.FirstData.JulianDate = At(0);
    chart.Browse.LastData.JulianDate = At(10 * kMinute);
    Window(At(2 * kMinute));
  }
  void TearDown() override {
    if (win) win->Done();
    delete bar;
    delete win;
    chart.Done();
  }
  void Window(double start) {
    chart.TimeAxis.Start.JulianDate = start;
    chart.TimeAxis.End.JulianDate = vchtool::JDAdd(0, start, kMinute);
  }
  void Show(INT w = 300, INT h = 16) {
    win = new vwin::CWindow;
    win->Init(view::TRect{0, 0, w + 20, h + 20}, 0, "");
    win->Register(&receiver);
    bar = new CTimeScrollBar;
    bar->Init(view::TRect{10, 10, w, h}, &chart, &receiver);
    win->Register(bar);
    bg.Register(win);
    bar->SetBrowse(true);
    bar->UpdateThumb();
  }
  // A point of the bar (its coordinates) in the window's frame coordinates.
  void Point(INT bx, INT by, INT& x, INT& y) {
    std::int32_t cx = 0, cy = 0;
    win->GetClientOffset(cx, cy);
    x = cx + bar->Rect.x + bx;
    y = cy + bar->Rect.y + by;
  }
  void Centre(INT button, INT& x, INT& y) {
    const view::TRect& r = bar->Buttons[button].Rect;
    Point(r.x + r.w / 2, r.y + r.h / 2, x, y);
  }
  view::CBackground bg;
  CChart chart;
  chart_test::CCommandRecorder receiver;
  vwin::CWindow* win = nullptr;
  CTimeScrollBar* bar = nullptr;
};

TEST_F(TimeScroll, LayoutOfButtonsAndTrack) {
  Show(150, 16);
  EXPECT_EQ(16, bar->Buttons[0].Rect.w);
  EXPECT_EQ(22, bar->Track.w);
  EXPECT_EQ(64, bar->Track.x);
  // 0, 1, 2, 6, track, 7, 3, 4, 5.
  const INT order[] = {0, 1, 2, 6};
  for (INT i = 0; i < 4; ++i) EXPECT_EQ(i * 16, bar->Buttons[order[i]].Rect.x);
  const INT back[] = {5, 4, 3, 7};
  for (INT i = 0; i < 4; ++i) EXPECT_EQ(150 - (i + 1) * 16, bar->Buttons[back[i]].Rect.x);
  ExpectGolden("timescroll_horizontal", vtest::WindowImage(win));
}

struct TCommandCase {
  DWORD begin;
  DWORD commands[8];  // buttons left to right: 0, 1, 2, 6, 7, 3, 4, 5
};

class TimeScrollCommands : public TimeScroll, public ::testing::WithParamInterface<TCommandCase> {};

TEST_P(TimeScrollCommands, ClickEachButton) {
  chart.TimeAxis.Begin = GetParam().begin;
  Window(At(4 * kMinute));  // inside the data: every button enabled
  Show();
  const INT order[] = {0, 1, 2, 6, 7, 3, 4, 5};
  for (INT i = 0; i < 8; ++i) {
    ASSERT_TRUE(bar->Buttons[order[i]].Enabled) << order[i];
    receiver.Codes.clear();
    INT x = 0, y = 0;
    Centre(order[i], x, y);
    vtest::Click(win, x, y);
    EXPECT_EQ(std::vector<DWORD>{GetParam().commands[i]}, receiver.Codes) << "button " << order[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Directions, TimeScrollCommands,
    ::testing::Values(TCommandCase{0, {2012, 2010, 2008, 2006, 2007, 2009, 2011, 2013}},
                      TCommandCase{1, {2013, 2011, 2009, 2007, 2006, 2008, 2010, 2012}}));

// The framework repeats a held button every 50 ms (its held period, kept
// in the window layer): three periods are the window in which a repeat
// after the release would show.
constexpr int kHeldRepeatMs = 50;
constexpr int kNoRepeatWindowMs = 3 * kHeldRepeatMs;

TEST_F(TimeScroll, HeldButtonRepeatsUntilRelease) {
  Show();
  INT x = 0, y = 0;
  Centre(6, x, y);
  vtest::MousePress(win, x, y);
  ASSERT_TRUE(vtest::PumpUntil([&] { return receiver.Codes.size() >= 3; }, 5000));
  for (DWORD c : receiver.Codes) EXPECT_EQ(kCmdStepBackHeld, c);
  vtest::MouseRelease(win, x, y);
  EXPECT_EQ(kCmdStepBack, receiver.Codes.back());
  const std::size_t n = receiver.Codes.size();
  // Nothing may come after the release (a bounded window).
  vtest::PumpUntil([] { return false; }, kNoRepeatWindowMs);
  EXPECT_EQ(n, receiver.Codes.size());
}

TEST_F(TimeScroll, ReleaseOutsideRestoresTheWindow) {
  Show();
  const double start = chart.TimeAxis.Start.JulianDate, end = chart.TimeAxis.End.JulianDate;
  INT x = 0, y = 0;
  Centre(3, x, y);
  vtest::MousePress(win, x, y);
  // The panel would move the window while the button is held.
  Window(At(5 * kMinute));
  vtest::MouseMove(win, x, y + 40, vcore::mbLeft);
  EXPECT_FALSE(bar->Buttons[3].Pressed);
  vtest::MouseRelease(win, x, y + 40);
  EXPECT_EQ(std::vector<DWORD>{kCmdPressCancelled}, receiver.Codes);
  EXPECT_EQ(start, chart.TimeAxis.Start.JulianDate);
  EXPECT_EQ(end, chart.TimeAxis.End.JulianDate);
}

TEST_F(TimeScroll, ThumbDragMovesTheWindow) {
  Show();
  INT start = 0, length = 0;
  bar->ThumbExtent(start, length);
  INT x = 0, y = 0;
  Point(bar->Track.x + start + length / 2, 8, x, y);
  vtest::MousePress(win, x, y);
  vtest::MouseMove(win, x + 60, y, vcore::mbLeft);
  vtest::MouseRelease(win, x + 60, y);
  ASSERT_EQ(std::vector<DWORD>{kCmdThumbMoved}, receiver.Codes);
  const CTimeAxis& ta = chart.TimeAxis;
  // The window moved on, starts on a scroll step and keeps its interval.
  EXPECT_GT(ta.Start.JulianDate, At(2 * kMinute));
  EXPECT_EQ(ta.Start.JulianDate, vchtool::JDFloorToStep(ta.Start.JulianDate, ta.ScrollStep));
  EXPECT_EQ(kMinute, vchtool::JDDiffMs(ta.Start.JulianDate, ta.End.JulianDate));
}

TEST_F(TimeScroll, ButtonsFollowTheWindowAndTheCursor) {
  Window(At(0));
  Show();
  auto enabled = [&](std::initializer_list<INT> list) {
    std::vector<bool> v;
    for (INT b : list) v.push_back(bar->Buttons[b].Enabled);
    return v;
  };
  const std::vector<bool> none(4, false), all(4, true);
  EXPECT_EQ(none, enabled({0, 1, 2, 6}));  // the window at the data start
  EXPECT_EQ(all, enabled({7, 3, 4, 5}));
  // The cursor at the data end: step on and the right-hand buttons off.
  Window(At(9 * kMinute + 30 * 1000));
  chart.Browse.CursorDate = At(10 * kMinute);
  bar->UpdateThumb();
  EXPECT_EQ(none, enabled({7, 3, 4, 5}));
  EXPECT_EQ(all, enabled({0, 1, 2, 6}));
  // Reversed, the groups swap.
  chart.TimeAxis.Begin = 1;
  bar->UpdateThumb();
  EXPECT_EQ(none, enabled({6, 2, 1, 0}));
  EXPECT_EQ(all, enabled({7, 3, 4, 5}));
}

TEST_F(TimeScroll, OuterButtonsHoldTheThumbAtTheirEnd) {
  for (DWORD begin : {0u, 1u}) {
    chart.TimeAxis.Begin = begin;
    Window(At(4 * kMinute));
    if (win == nullptr) Show();
    bar->UpdateThumb();
    for (INT b : {0, 5}) {
      INT x = 0, y = 0;
      Centre(b, x, y);
      vtest::MousePress(win, x, y);
      INT start = 0, length = 0;
      bar->ThumbExtent(start, length);
      if (b == 0) EXPECT_EQ(0, start) << begin;
      else EXPECT_EQ(bar->Track.w, start + length) << begin;
      vtest::MouseMove(win, x, y + 40, vcore::mbLeft);
      vtest::MouseRelease(win, x, y + 40);
    }
  }
}

}  // namespace
