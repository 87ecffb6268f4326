// The time axis view: pictures with time and date rows, reversed, without
// grid labels and along a vertical plot; the cursor time box in one and in
// two lines, its commands and its colours.
#include <gtest/gtest.h>

#include <cstring>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_dates.h"
#include "chart_views.h"
#include "qk/cp1250.h"
#include "vchart/chart.h"
#include "vchart/commands.h"
#include "vchart/timeaxisview.h"
#include "views/vcore.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using namespace vchart;

class TimeAxisView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { chart_test::StartViews(); }
  void SetUp() override {
    chart.Init();
    CTimeAxis& ta = chart.TimeAxis;
    ta.Interval = 120;
    ta.GridCount = 6;
    ta.Content = kTimeContentTime | kTimeContentDate | kTimeContentStamp | kTimeContentStampDate;
    ta.Transparent = 0;
    ta.PaperColor = 0xF0F0F0;
    ta.TextColor = 0x000080;
    ta.LabelColor = 0x800000;
    vchtool::SetText(ta.DateMask, "dd.MM.yyyy");
    vchtool::SetText(ta.Label, "Čas"_cz);
    vchtool::SetText(ta.Units, "UTC");
    chart.Grid.GridColor = 0x404040;
    chart.TimeZone = vchtool::kZoneUTC;
  }
  void TearDown() override {
    if (win) win->Done();
    delete view;
    delete win;
    chart.Done();
  }
  void Show(INT w, INT h) {
    win = new vwin::CWindow;
    win->Init(view::TRect{0, 0, w, h}, 0, "");
    view = new CTimeAxisView;
    chart.TimeAxis.Layout(chart.Options.Orientation == kVertical ? h : w);
    chart.TimeAxis.SetStart(chart_test::At(23LL * 3600 * 1000 + 59 * 60 * 1000));  // 23:59 on 1 January
    view->Init(view::TRect{0, 0, w, h}, &chart, nullptr, 0);
    win->Register(view);
    bg.Register(win);
  }
  QImage Picture() { return vtest::WindowImage(win); }
  QRgb At(const QImage& img, INT x, INT y) {
    std::int32_t cx = 0, cy = 0;
    win->GetClientOffset(cx, cy);
    return img.pixel(cx + x, cy + y) & 0xFFFFFF;
  }
  void Command(DWORD code) {
    vcore::TEvent e;
    e.Kind = vcore::evBroadcast;
    e.Code = code;
    view->ReceiveEvent(&e);
    EXPECT_EQ(0u, e.Kind) << code;
  }
  view::CBackground bg;
  CChart chart;
  vwin::CWindow* win = nullptr;
  CTimeAxisView* view = nullptr;
};

struct TLayoutCase {
  const char* golden;
  DWORD orientation, position, begin, content;
  INT w, h;
};

class TimeAxisLayouts : public TimeAxisView, public ::testing::WithParamInterface<TLayoutCase> {};

TEST_P(TimeAxisLayouts, Picture) {
  const TLayoutCase& c = GetParam();
  chart.Options.Orientation = c.orientation;
  chart.TimeAxis.Position = c.position;
  chart.TimeAxis.Begin = c.begin;
  if (c.content != 0) chart.TimeAxis.Content = c.content;
  Show(c.w, c.h);
  ExpectGolden(c.golden, Picture(), chart_test::kTextTolerance, chart_test::kTextShare);
  // The painted window is remembered.
  EXPECT_EQ(chart.TimeAxis.Start.JulianDate, view->PaintedStart);
  EXPECT_EQ(chart.TimeAxis.End.JulianDate, view->PaintedEnd);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TimeAxisLayouts,
    ::testing::Values(TLayoutCase{"timeaxis_rows_below", kHorizontal, 0, 0, 0, 480, 64},
                      TLayoutCase{"timeaxis_rows_above_reversed", kHorizontal, 1, 1, 0, 480, 64},
                      TLayoutCase{"timeaxis_ends_only", kHorizontal, 0, 0, kTimeContentTime | kTimeContentDate, 480,
                                  64},
                      TLayoutCase{"timeaxis_vertical", kVertical, 0, 0, 0, 110, 360},
                      TLayoutCase{"timeaxis_vertical_right_reversed", kVertical, 1, 1, 0, 110, 360}));

TEST_F(TimeAxisView, GridLabelsFromTheRightWhenReversed) {
  chart.TimeAxis.Content = kTimeContentTime | kTimeContentStamp;
  chart.TimeAxis.Label[0] = 0;
  chart.TimeAxis.Begin = 1;
  Show(480, 40);
  (void)Picture();
  // The left end shows the window's end, the right one its start.
  EXPECT_GT(view->LeftExtent, 5);
  EXPECT_LT(view->RightExtent, 480 - 5);
  // The ticks of the grid lines stand mirrored: cell n at W - pos(n).
  const QImage img = Picture();
  for (INT n = 1; n < chart.TimeAxis.GridCount; ++n) {
    const INT x = 480 - chart.TimeAxis.GridLinePos(n);
    EXPECT_EQ(0x404040u, At(img, x, 2)) << n;
  }
}

TEST_F(TimeAxisView, CursorBoxCommandsAndLines) {
  chart.BrowseMode = 1;
  chart.Browse.CursorDate = chart_test::At(5 * 1000);
  Show(480, 64);
  Command(kCmdTimeBoxShow);
  ASSERT_NE(nullptr, view->Box);
  CCursorTimeBox* box = view->Box;
  Command(kCmdTimeBoxShow);  // a second show keeps the box
  EXPECT_EQ(box, view->Box);
  const INT th = vgr::GetTextD(box->PGContext->Font);
  EXPECT_EQ(1, box->TwoLines);
  EXPECT_EQ(2 * th + 10, box->Rect.h);
  EXPECT_EQ((64 - box->Rect.h) / 2, box->Rect.y);
  EXPECT_EQ((480 - box->Rect.w) / 2, box->Rect.x);
  const QImage img = Picture();
  ExpectGolden("timeaxis_cursor_box", img, chart_test::kTextTolerance, chart_test::kTextShare);
  EXPECT_EQ(0x7F7F7Fu, At(img, box->Rect.x, box->Rect.y));
  EXPECT_EQ(0x7F7F7Fu, At(img, box->Rect.x + 1, box->Rect.y + box->Rect.h - 1));
  Command(kCmdTimeBoxHide);
  EXPECT_EQ(nullptr, view->Box);
  // 2003 and 2004 are taken without effect.
  Command(2003);
  Command(2004);
  EXPECT_EQ(nullptr, view->Box);
}

TEST_F(TimeAxisView, CursorBoxInOneLineWritesBlackForWhite) {
  chart.Browse.CursorDate = chart_test::At(5 * 1000);
  chart.TimeAxis.TextColor = 0xFFFFFF;
  Show(480, 24);
  Command(kCmdTimeBoxShow);
  CCursorTimeBox* box = view->Box;
  ASSERT_NE(nullptr, box);
  const vgr::HFONT font = box->PGContext->Font;
  const INT th = vgr::GetTextD(font);
  ASSERT_LT(24, 2 * th + 10);
  EXPECT_EQ(0, box->TwoLines);
  EXPECT_EQ(th + 8, box->Rect.h);
  char time[64], date[64];
  TimeText(chart, kTimeBoxSampleDate, false, 63, time);
  TimeText(chart, kTimeBoxSampleDate, true, 63, date);
  EXPECT_STREQ("31.12.2000", date);
  EXPECT_EQ(vgr::GetTextW(font, 63, time) + vgr::GetTextW(font, 63, date) + vgr::GetTextW(font, 2, " - ") + 8,
            box->Rect.w);
  auto inked = [&](const QImage& img, QRgb colour) {
    for (INT y = 3; y < box->Rect.h - 3; ++y)
      for (INT x = 3; x < box->Rect.w - 3; ++x)
        if (At(img, box->Rect.x + x, box->Rect.y + y) == colour) return true;
    return false;
  };
  EXPECT_TRUE(inked(Picture(), 0x000000));
  // Without a cursor only the frame is painted.
  chart.Browse.CursorDate = -1;
  box->InvalidateView();
  EXPECT_FALSE(inked(Picture(), 0x000000));
}

TEST_F(TimeAxisView, LocalTimeTakesTheZoneBiasOff) {
  chart.TimeZone = vchtool::kZoneUTC;
  char text[64];
  TimeText(chart, chart_test::At(3600 * 1000), false, 63, text);
  EXPECT_STREQ("01:00:00", text);
  TimeText(chart, chart_test::kJan2024, true, 63, text);
  EXPECT_STREQ("01.01.2024", text);
}

}  // namespace
