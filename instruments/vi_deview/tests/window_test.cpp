// The chart window, its panel and plot area over a chart fed by a
// synthetic signal: the plot bands, the series near a point, the strip of
// a time range, the panel's layout, the reload request of a shrink, the
// browsing answers with their data requests, the cursor drag and jump
// through scripted mouse input (with the keys typed meanwhile), the
// legend's place and the tool box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../../../platform/views/tests/golden_files.h"
#include "chart_dates.h"
#include "chart_views.h"
#include "../../../platform/views/tests/key_log.h"
#include "qk/cp1250.h"
#include "vchart/chart.h"
#include "vchart/commands.h"
#include "vchart/init.h"
#include "vchart/entries.h"
#include "vchart/plotarea.h"
#include "vchart/values.h"
#include "vchart/window.h"
#include "views/vcore.h"
#include "views/vscreen.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using namespace vchart;
using chart_test::At;

constexpr std::int64_t kSecond = 1000;

// A window whose history requests are counted.
class CRequestingWindow : public CChartWindow {
 public:
  INT RequestData() override {
    Requests.push_back(Chart->LastBrowseCommand);
    return kBrowseNeedsData;
  }
  std::vector<DWORD> Requests;
};

class ChartWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    chart_test::StartViews();
    vchart::Init_();
  }
  void SetUp() override {
    chart.Init();
    chart.Content = kContentTitle | kContentLegend | kContentToolBar | kContentScrollBar | kContentXAxis |
                    kContentYAxis | kContentGrid;
    chart.Options.PaperColor = 0x202020;
    chart.Options.BackgroundColor = 0xE0E0E0;
    chart.Grid.GridColor = 0x808080;
    vchtool::SetText(chart.Title.Text, "Kotel");
    chart.TimeAxis.Interval = 60;
    chart.TimeAxis.GridCount = 6;
    chart.MainAxis->RangeFrom = 0;
    chart.MainAxis->RangeTo = 100;
    chart.MainAxis->MajorIncrement = 20;
    chart.Owner = &owner;
  }
  void TearDown() override {
    if (win) win->Done();
    delete win;
    chart.ClearSeries();
    chart.Done();
  }
  void AddAxis(const char* name, double from, double to) {
    auto* a = new CAxis;
    vchtool::SetText(a->Name, name);
    vchtool::SetText(a->Label, name);
    a->RangeFrom = from;
    a->RangeTo = to;
    a->MajorIncrement = (to - from) / 5;
    a->MinorIncrement = (to - from) / 10;
    a->Decimals = 0;
    chart.Axes->Append(a);
  }
  void ThreeAxes() {
    AddAxis("Teplota"_cz, 0, 100);
    AddAxis("Tlak", -50, 50);
    AddAxis("Průtok"_cz, 0, 1000);
  }
  CSeries* S(DWORD i) {
    CSeries* s = nullptr;
    chart.Series->GetAt(i, s);
    return s;
  }
  // Eight series of a synthetic live signal, one value a second for the
  // first 50 seconds of the window (2024-01-01 00:00 UTC on); the values
  // come once the window has laid the time axis out (Show).
  void Feed(INT seconds = 50) {
    seconds_ = seconds;
    for (int k = 0; k < 8; ++k) {
      char name[8];
      std::snprintf(name, sizeof name, "s%d", k);
      chart.Series->AddSeries(name, "");
    }
    chart.BindSeriesToAxes();
    const std::int32_t colours[] = {0x0000FF, 0x00A000, 0xFF0000, 0x00A0A0, 0xA000A0, 0xA0A000, 0x000000, 0x606060};
    for (DWORD i = 0; i < 8; ++i) S(i)->Color = colours[i];
    chart.Start();
    chart.TimeAxis.SetStart(chart_test::kJan2024);
    chart.Browse.FirstData.JulianDate = At(0);
    chart.Browse.LastData.JulianDate = At((seconds - 1) * kSecond);
  }
  void Fill() {
    const INT seconds = seconds_;
    chart.TimeAxis.SetStart(chart_test::kJan2024);
    chart.SetBufferSize(600);
    for (INT t = 0; t < seconds; ++t)
      for (DWORD i = 0; i < 8; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "s%u", unsigned(i));
        chart.AppendValue(name, At(t * kSecond), 50 + 40 * std::sin(0.2 * t + i));
      }
    win->InvalidateView();
  }
  template <class W = CChartWindow>
  W* Show(INT w = 600, INT h = 400, INT x = 0) {
    auto* window = new W;
    top = new vwin::CWindow;
    top->Init(view::TRect{x, 0, w, h}, 0, "");
    window->Init(view::TRect{0, 0, w, h}, &chart);
    top->Register(window);
    bg.Register(top);
    win = window;
    if (seconds_ > 0) Fill();
    return window;
  }
  // The fed chart shown without its legend and tool bar, the cursor on
  // the sample that many steps after the first.
  void ShowWithTheCursor(int steps, INT x = 0) {
    Feed();
    chart.Content &= ~(kContentLegend | kContentToolBar);
    Show(600, 400, x);
    win->SetCursorShown(true);
    win->Panel->CursorToFirst();
    for (int k = 0; k < steps; ++k) win->Panel->CursorNext();
  }
  CPlotArea* Area() { return win->Panel->PlotArea; }

  view::CBackground bg;
  CChart chart;
  chart_test::CCommandRecorder owner;
  vwin::CWindow* top = nullptr;
  CChartWindow* win = nullptr;
  INT seconds_ = 0;
};

TEST(PlotBands, OnePlotPerAxisBandsWithTwoPixelGaps) {
  const std::vector<view::TRect> h = CPlotArea::Bands(3, 400, 300, false);
  ASSERT_EQ(h.size(), 3u);
  EXPECT_EQ(h[0].y, 0);
  EXPECT_EQ(h[0].h, 98);
  EXPECT_EQ(h[1].y, 100);
  EXPECT_EQ(h[1].h, 98);
  EXPECT_EQ(h[2].y, 200);
  EXPECT_EQ(h[2].h, 100);
  // Vertical: the first axis's band at the right edge.
  const std::vector<view::TRect> v = CPlotArea::Bands(3, 300, 200, true);
  EXPECT_EQ(v[0].x, 202);
  EXPECT_EQ(v[0].w, 98);
  EXPECT_EQ(v[1].x, 102);
  EXPECT_EQ(v[2].x, 0);
  EXPECT_EQ(v[2].w, 100);
  EXPECT_EQ(CPlotArea::Bands(1, 300, 200, false)[0].h, 200);
}

TEST_F(ChartWindowTest, PlotViewsTakeTheirAxes) {
  ThreeAxes();
  chart.AxisStyle.Arrange = kAxesStacked;
  Feed();
  Show();
  ASSERT_EQ(Area()->Views.size(), 3u);
  vlist::CListElem* e = chart.Axes->first;
  for (CPlotView* v : Area()->Views) {
    EXPECT_EQ(v->Axis, static_cast<CAxis*>(e));
    e = e->next;
  }
  // Common arrangement: the axis beside the plot (the last on the left,
  // the first on the right).
  win->Panel->SetAxesArrangement(kAxesSideBySide);
  ASSERT_EQ(Area()->Views.size(), 1u);
  EXPECT_EQ(Area()->Views[0]->Axis, static_cast<CAxis*>(chart.Axes->last));
  chart.AxisStyle.Position = 1;
  Area()->AssignAxes();
  EXPECT_EQ(Area()->Views[0]->Axis, static_cast<CAxis*>(chart.Axes->first));
}

TEST_F(ChartWindowTest, SeriesNearAPointWithinFivePixels) {
  Feed();
  Show();
  CPlotView* v = Area()->Views[0];
  for (DWORD i = 0; i < 8; ++i) S(i)->CursorPixel = 1000;
  S(2)->CursorPixel = 50;
  S(5)->CursorPixel = 70;
  CSeries* found = nullptr;
  INT at = 0;
  ASSERT_TRUE(v->FindSeriesNear(55, found, at));
  EXPECT_EQ(found, S(2));
  EXPECT_EQ(at, 50);
  ASSERT_TRUE(v->FindSeriesNear(66, found, at));
  EXPECT_EQ(found, S(5));
  // Exactly five pixels away still counts; the nearer of two wins.
  ASSERT_TRUE(v->FindSeriesNear(45, found, at));
  EXPECT_EQ(found, S(2));
  EXPECT_EQ(at, 50);
  S(5)->CursorPixel = 58;
  ASSERT_TRUE(v->FindSeriesNear(55, found, at));
  EXPECT_EQ(found, S(5));
  EXPECT_EQ(at, 58);
  ASSERT_TRUE(v->FindSeriesNear(53, found, at));
  EXPECT_EQ(found, S(2));
  EXPECT_EQ(at, 50);
  // Six pixels from the nearest finds nothing and leaves no series behind.
  S(5)->CursorPixel = 70;
  found = S(0);
  EXPECT_FALSE(v->FindSeriesNear(56, found, at)) << "6 pixels is too far";
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(v->FindSeriesNear(60, found, at));
  EXPECT_EQ(found, nullptr);
  // A hidden series is not found even when it is nearest.
  S(2)->Visible = 0;
  EXPECT_FALSE(v->FindSeriesNear(50, found, at));
  EXPECT_EQ(found, nullptr);
}

TEST_F(ChartWindowTest, ATimeRangeFromBeforeTheWindowStartsOnePixelBeforeIt) {
  Feed();
  Show();
  const CTimeAxis& ta = chart.TimeAxis;
  view::TRect r;
  ASSERT_TRUE(Area()->TimeRangeRect(At(-10 * kSecond), At(10 * kSecond), r));
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.w, ta.TimeToPos(At(10 * kSecond)) + 1 - (ta.TimeToPos(ta.Start.JulianDate) - 1));
  EXPECT_EQ(r.h, Area()->Rect.h);
  ASSERT_TRUE(Area()->TimeRangeRect(At(20 * kSecond), At(30 * kSecond), r));
  EXPECT_EQ(r.x, ta.TimeToPos(At(20 * kSecond)) - 1);
  EXPECT_EQ(r.x + r.w, ta.TimeToPos(At(30 * kSecond)) + 1);
  chart.TimeAxis.Begin = 1;  // reversed: measured from the far edge
  ASSERT_TRUE(Area()->TimeRangeRect(At(20 * kSecond), At(30 * kSecond), r));
  EXPECT_EQ(r.x, Area()->Rect.w - (ta.TimeToPos(At(30 * kSecond)) + 1));
  EXPECT_FALSE(Area()->TimeRangeRect(At(30 * kSecond), At(10 * kSecond), r));
}

TEST_F(ChartWindowTest, PanelLayout) {
  ThreeAxes();
  Feed();
  chart.Content &= ~(kContentLegend | kContentToolBar);
  chart.AxesRatio = 10;
  Show(500, 400);
  CChartPanel& p = *win->Panel;
  ASSERT_NE(p.YAxes, nullptr);
  ASSERT_GT(p.YAxes->TotalExtent(), 50);
  EXPECT_EQ(p.YAxes->Rect.w, 50) << "capped by the axes ratio";
  EXPECT_EQ(Area()->Rect.x, 50);
  EXPECT_EQ(Area()->Rect.w, 450);
  // Below the title and its 5-pixel gap.
  INT tw = 0, th = 0;
  p.Title->GetExtent(tw, th);
  ASSERT_GT(th, 0);
  EXPECT_EQ(Area()->Rect.y, th + 5);
  EXPECT_EQ(p.YAxes->Rect.y, th + 5);
  // The time axis under the plot, the scroll bar at the bottom edge.
  EXPECT_EQ(p.ScrollBar->Rect.y, 400 - vcore::ScrollBarSize);
  EXPECT_EQ(p.TimeAxis->Rect.y + p.TimeAxis->Rect.h, p.ScrollBar->Rect.y);
  EXPECT_EQ(Area()->Rect.y + Area()->Rect.h, p.TimeAxis->Rect.y);
  // The time axis on top: the scroll bar stays at the bottom.
  chart.TimeAxis.Position = 1;
  p.Relayout();
  EXPECT_EQ(p.TimeAxis->Rect.y, th + 5);
  EXPECT_EQ(Area()->Rect.y, th + 5 + p.TimeAxis->Rect.h);
  EXPECT_EQ(p.ScrollBar->Rect.y, 400 - vcore::ScrollBarSize);
  // No ratio: the axes get what they need.
  chart.AxesRatio = 0;
  p.Relayout();
  EXPECT_EQ(p.YAxes->Rect.w, p.YAxes->TotalExtent());
}

TEST_F(ChartWindowTest, AShrinkAsksForDataOnceAndAGrowthDoesNot) {
  Feed();
  Show(600, 400);
  owner.Codes.clear();
  const INT plotBefore = Area()->Rect.w;
  win->NewRect(view::TRect{0, 0, 500, 400});
  EXPECT_LT(Area()->Rect.w, plotBefore);
  EXPECT_EQ(owner.Codes, (std::vector<std::uint32_t>{kCmdNeedsData}));
  EXPECT_NE(chart.DataState & kNeedsData, 0u);
  owner.Codes.clear();
  win->NewRect(view::TRect{0, 0, 560, 400});
  EXPECT_TRUE(owner.Codes.empty());
  EXPECT_EQ(chart.DataState & kNeedsData, 0u);
  // Samples merged in a column: any change of the extent needs data.
  for (int m = 0; m < 3; ++m) chart.AppendValue("s0", At(50 * kSecond + m * 10), 10.0 * m);
  win->NewRect(view::TRect{0, 0, 580, 400});
  EXPECT_EQ(owner.Codes, (std::vector<std::uint32_t>{kCmdNeedsData}));
}

TEST_F(ChartWindowTest, PropertySettersRefuseWhatChangesNothing) {
  Feed();
  Show();
  CChartPanel& p = *win->Panel;
  EXPECT_FALSE(p.SetChartType(4));
  EXPECT_FALSE(p.SetChartType(chart.Options.ChartType));
  EXPECT_TRUE(p.SetChartType(kChartStairs));
  EXPECT_EQ(chart.Options.ChartType, kChartStairs);
  EXPECT_FALSE(Area()->SetChartType(kChartStairs));
  const double start = chart.TimeAxis.Start.JulianDate;
  p.SetTimeInterval(chart.TimeAxis.Interval, chart.TimeAxis.GridCount);
  EXPECT_EQ(chart.TimeAxis.Start.JulianDate, start);
  p.SetTimeInterval(120, 6);
  EXPECT_EQ(chart.TimeAxis.Interval, 120);
  EXPECT_EQ(win->GetTitlePosition(), chart.Title.Position);
}

// Browsing: the ends, steps and pages answer 0, 1 or 2; a window turns 2
// into a data request with the pending command.
TEST_F(ChartWindowTest, BrowsingAnswersAndDataRequests) {
  Feed();
  auto* w = Show<CRequestingWindow>();
  w->Select();
  w->SetCursorShown(true);
  CChartPanel& p = *w->Panel;
  // The buffers start at the first data: no request.
  EXPECT_EQ(p.CursorToFirst(), kBrowseDone);
  EXPECT_EQ(chart.Browse.CursorDate, At(0));
  EXPECT_EQ(p.CursorPrev(), kBrowseNothing);
  EXPECT_EQ(p.CursorNext(), kBrowseDone);
  EXPECT_EQ(chart.Browse.CursorDate, At(kSecond));
  EXPECT_EQ(p.CursorToLast(), kBrowseDone);
  EXPECT_EQ(chart.Browse.CursorDate, At(49 * kSecond));
  EXPECT_EQ(p.CursorNext(), kBrowseNothing);
  // History from an hour earlier: Home answers 2 and stores 2012, through
  // the window as a request; the key goes the same way.
  chart.Browse.FirstData.JulianDate = At(-3600 * kSecond);
  EXPECT_EQ(p.CursorToFirst(), kBrowseNeedsData);
  EXPECT_EQ(chart.LastBrowseCommand, kCmdToBeginning);
  EXPECT_NE(chart.Browse.CursorFlags & kBrowseRequestPending, 0u);
  vtest::KeyPress(top, vcore::VK_HOME, 0);
  ASSERT_FALSE(w->Requests.empty());
  EXPECT_EQ(w->Requests.back(), kCmdToBeginning);
  // Held Shift+Left scrolls the window back one interval; the cursor stays.
  p.CursorToLast();
  chart.Browse.FirstData.JulianDate = At(-3600 * kSecond);
  const double cursor = chart.Browse.CursorDate;
  const double start = chart.TimeAxis.Start.JulianDate;
  const double interval = chart.TimeAxis.End.JulianDate - start;
  vtest::KeyPress(top, vcore::VK_LEFT, 0, vcore::kcShift, true);
  EXPECT_NEAR(chart.TimeAxis.Start.JulianDate, start - interval, 1e-7);
  EXPECT_NE(chart.Browse.CursorFlags & kBrowseScrolledAway, 0u);
  EXPECT_EQ(chart.Browse.CursorDate, cursor);
  // A shrink through the window: pending 2018 and a request.
  chart.Owner = w;
  w->Requests.clear();
  w->NewRect(view::TRect{0, 0, 500, 400});
  EXPECT_EQ(w->Requests, (std::vector<DWORD>{kCmdRelayoutData}));
}

// History arrives: DataArrived replays the pending command, which now
// finds its data; a recursing call only answers.
TEST_F(ChartWindowTest, ArrivedDataReplaysThePendingCommand) {
  Feed();
  auto* w = Show<CRequestingWindow>();
  w->SetCursorShown(true);
  chart.Browse.FirstData.JulianDate = At(-3600 * kSecond);
  EXPECT_EQ(w->CursorToFirst(), kBrowseNeedsData);
  ASSERT_EQ(w->Requests, (std::vector<DWORD>{kCmdToBeginning}));
  // The viewer loaded the hour before: its first sample is the first data.
  chart.Browse.FirstData.JulianDate = At(0);
  EXPECT_EQ(w->DataArrived(kBrowseNothing, true), kBrowseNothing);
  EXPECT_NE(chart.Browse.CursorDate, At(0)) << "a recursing call replays nothing";
  EXPECT_EQ(w->DataArrived(kBrowseNothing, false), kBrowseNothing);
  EXPECT_EQ(chart.Browse.CursorDate, At(0));
  EXPECT_EQ(chart.Browse.CursorFlags & kBrowseRequestPending, 0u);
  EXPECT_EQ(w->Requests.size(), 1u);
}

// New data: the pending time starts at the newest buffered sample, and
// the range up to the new newest one is painted again.
TEST_F(ChartWindowTest, NewDataInvalidatesFromThePendingTime) {
  Feed();
  Show();
  CChartPanel& p = *win->Panel;
  p.InitPendingTime();
  EXPECT_EQ(p.PendingTime, At(49 * kSecond));
  p.InitPendingTime();  // kept until the data is drawn
  EXPECT_EQ(p.PendingTime, At(49 * kSecond));
  for (DWORD i = 0; i < 8; ++i) S(i)->AppendValue(At(52 * kSecond), 30);
  p.InvalidateNewData();
  EXPECT_EQ(p.PendingTime, kNoPendingTime);
  // A scroll by steps moves the window by whole steps.
  const double start = chart.TimeAxis.Start.JulianDate;
  p.ScrollSteps(2);
  EXPECT_EQ(vchtool::JDDiffMs(start, chart.TimeAxis.Start.JulianDate), 2 * chart.TimeAxis.ScrollStep);
}

// The cursor with real mouse input: a press 2 px from the line drags it
// without a jump, a press 10 px away jumps to the nearest sample, a drag
// past the plot's edge keeps the line inside.
TEST_F(ChartWindowTest, CursorDragAndJump) {
  ShowWithTheCursor(20);
  const INT L = Area()->CursorLine();
  const double date = chart.Browse.CursorDate;
  // The area's coordinates in the top window.
  INT ox = 0, oy = 0;
  Area()->ConvertToAbs(ox, oy);
  top->ConvertToRel(ox, oy);
  const INT y = Area()->Rect.h / 2;
  const INT extent = Area()->Rect.w;
  std::vector<INT> seen;
  vtest::RunWithSteps([&] { vtest::MousePress(top, ox + L + 2, oy + y); },
                      {[&] { seen.push_back(chart.Browse.CursorPixel); },
                       [&] { vtest::MouseMove(top, ox + L + 30, oy + y, vcore::mbLeft); },
                       [&] { seen.push_back(chart.Browse.CursorPixel); },
                       [&] { vtest::MouseMove(top, ox + extent + 40, oy + y, vcore::mbLeft); },
                       [&] { vtest::MouseMove(top, ox - 40, oy + y, vcore::mbLeft); },
                       [&] { seen.push_back(chart.Browse.CursorPixel); },
                       [&] { vtest::MouseRelease(top, ox - 40, oy + y); }});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], L) << "no jump on a press beside the line";
  // The line follows the pointer (the held moves come in the area's own
  // coordinates, which may differ from the press's path by its frame).
  EXPECT_NEAR(seen[1], L + 30, 1);
  EXPECT_EQ(seen[2], seen[1]) << "positions outside the plot are ignored";
  EXPECT_NE(chart.Browse.CursorDate, 0);
  EXPECT_EQ(view::MouseCapture(), nullptr);
  (void)date;

  // A press 10 px away jumps to the nearest sample first.
  const INT before = chart.Browse.CursorPixel;
  vtest::RunWithSteps([&] { vtest::MousePress(top, ox + before - 10, oy + y); },
                      {[&] { vtest::MouseRelease(top, ox + before - 10, oy + y); }});
  INT nearest = before - 10;
  ASSERT_TRUE(chart.Series->NearestAt(nearest));
  EXPECT_EQ(chart.Browse.CursorPixel, nearest);
  EXPECT_NE(chart.Browse.CursorPixel, before);
}

// While the cursor is dragged, the value tip of the series under the
// pointer stands beside the line, inside the screen even at its edge.
TEST_F(ChartWindowTest, ValueTipDuringTheDragStaysOnTheScreen) {
  ShowWithTheCursor(40, vcore::ScreenWidth - 330);
  const INT L = Area()->CursorLine();
  INT ox = 0, oy = 0;
  Area()->ConvertToAbs(ox, oy);
  top->ConvertToRel(ox, oy);
  const INT y = Area()->Rect.h / 2;
  CCursorTip* shown = nullptr;
  view::TRect tipRect;
  bool visible = false;
  std::string value;
  vtest::RunWithSteps([&] { vtest::MousePress(top, ox + L + 1, oy + y); },
                      {[&] { vtest::MouseMove(top, ox + L + 3, oy + y, vcore::mbLeft); },
                       [&] {
                         // The pointer onto the first series' value at the cursor.
                         vtest::MouseMove(top, ox + Area()->CursorLine(), oy + S(0)->CursorPixel, vcore::mbLeft);
                       },
                       [&] {
                         shown = vtest::OpenWindow<CCursorTip>(&bg);
                         if (shown == nullptr) return;
                         tipRect = shown->Rect;
                         visible = shown->IsVisible();
                         value = shown->ValueLine;
                       },
                       [&] { vtest::MouseRelease(top, ox + Area()->CursorLine(), oy + S(0)->CursorPixel); }});
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(visible);
  EXPECT_FALSE(value.empty());
  EXPECT_LE(tipRect.x + tipRect.w, vcore::ScreenWidth);
  EXPECT_GE(tipRect.x, 0);
  // Beside the line it would have passed the edge: it was moved left.
  INT lineX = Area()->CursorLine() + 3, lineY = 0;
  Area()->ConvertToAbs(lineX, lineY);
  EXPECT_GT(lineX + tipRect.w, vcore::ScreenWidth);
  EXPECT_LT(tipRect.x, lineX);
  EXPECT_EQ(vtest::OpenWindow<CCursorTip>(&bg), nullptr) << "the tip goes with the release";
}

// Keys typed while the cursor is dragged, before the release and after
// it, reach the window in their order once the button is up: from the
// drag itself and from the value tip that runs within it.
TEST_F(ChartWindowTest, KeysTypedDuringTheCursorDragReachTheWindowAfterIt) {
  ShowWithTheCursor(20);
  INT ox = 0, oy = 0;
  Area()->ConvertToAbs(ox, oy);
  top->ConvertToRel(ox, oy);
  views_test::CKeyLog log;
  for (const bool overSeries : {false, true}) {
    SCOPED_TRACE(overSeries ? "in the value tip" : "in the drag");
    log.Keys.clear();
    const INT L = Area()->CursorLine(), y = Area()->Rect.h / 2;
    bool tipShown = false;
    std::vector<std::function<void()>> steps;
    if (overSeries)
      steps.push_back(
          [&] { vtest::MouseMove(top, ox + Area()->CursorLine(), oy + S(0)->CursorPixel, vcore::mbLeft); });
    steps.push_back([&] {
      if (const CCursorTip* tip = vtest::OpenWindow<CCursorTip>(&bg)) tipShown = tip->IsVisible();
      views_test::TypeLetter(top, 'Q');
      vtest::MouseRelease(top, ox + Area()->CursorLine(), oy + y);
      views_test::TypeLetter(top, 'W');
    });
    vtest::RunWithSteps([&] { vtest::MousePress(top, ox + L + 1, oy + y); }, steps);
    EXPECT_EQ(tipShown, overSeries);
    EXPECT_EQ(view::MouseCapture(), nullptr);
    EXPECT_TRUE(vtest::PumpUntil([&] { return log.Keys.size() >= 2; })) << log.Keys;
    EXPECT_EQ(log.Keys, "qw");
  }
}

TEST_F(ChartWindowTest, LegendKeepsItsSavedSize) {
  Feed();
  chart.Content &= ~kContentToolBar;
  chart.Legend.Position = kLegendDown;
  chart.Legend.FurtherWords[1] = 120;
  Show(600, 400);
  EXPECT_EQ(win->Splitter->GetSplit(), 274);
  EXPECT_EQ(win->Legend->Rect.h, 120);
  // Hidden and shown again: the same height.
  win->Legend->NewRect(view::TRect{win->Legend->Rect.x, win->Legend->Rect.y, win->Legend->Rect.w, 100});
  win->ShowLegend(false);
  EXPECT_EQ(chart.Legend.FurtherWords[1], 100);
  EXPECT_EQ(win->Panel->Rect.h, 400);
  win->ShowLegend(true);
  EXPECT_EQ(win->Legend->Rect.h, 100);
}

// The bar dragged with the mouse: a ghost follows within the drag
// limits, the release moves the bar.
TEST_F(ChartWindowTest, SplitterBarDraggedWithinItsLimits) {
  Feed();
  chart.Content &= ~kContentToolBar;
  Show(600, 400);
  CChartSplitter& sp = *win->Splitter;
  sp.SetDragLimits(50, 100);
  INT ox = 0, oy = 0;
  sp.ConvertToAbs(ox, oy);
  top->ConvertToRel(ox, oy);
  const INT bar = sp.GetSplit();
  bool ghost = false;
  vtest::RunWithSteps([&] { vtest::MousePress(top, ox + bar + 3, oy + 200); },
                      {[&] { vtest::MouseMove(top, ox + 303, oy + 200, vcore::mbLeft); },
                       [&] { ghost = vtest::OpenWindow<vchtool::CCornerView>(&sp) != nullptr; },
                       [&] { vtest::MouseRelease(top, ox + 303, oy + 200); }});
  EXPECT_TRUE(ghost);
  EXPECT_EQ(vtest::OpenWindow<vchtool::CCornerView>(&sp), nullptr);
  EXPECT_EQ(sp.GetSplit(), 300);
  EXPECT_EQ(win->Panel->Rect.w, 300);
  // Past the second limit: the legend keeps 100 pixels. Keys typed while
  // the bar is held reach the window after the release, in order.
  views_test::CKeyLog log;
  vtest::RunWithSteps([&] { vtest::MousePress(top, ox + 303, oy + 200); },
                      {[&] { vtest::MouseMove(top, ox + 590, oy + 200, vcore::mbLeft); },
                       [&] {
                         views_test::TypeLetter(top, 'Q');
                         vtest::MouseRelease(top, ox + 590, oy + 200);
                         views_test::TypeLetter(top, 'W');
                       }});
  EXPECT_EQ(sp.GetSplit(), 600 - 6 - 100);
  EXPECT_EQ(win->Legend->Rect.w, 100);
  EXPECT_TRUE(vtest::PumpUntil([&] { return log.Keys.size() >= 2; })) << log.Keys;
  EXPECT_EQ(log.Keys, "qw");
}

TEST_F(ChartWindowTest, TheCornerViewIsAGreyFaceInABlackFrame) {
  top = new vwin::CWindow;
  top->Init(view::TRect{0, 0, 60, 40}, 0, "");
  auto* corner = new vchtool::CCornerView;
  corner->Init(view::TRect{10, 10, 20, 12});
  top->Register(corner);
  bg.Register(top);
  std::int32_t ox = 0, oy = 0;
  top->GetClientOffset(ox, oy);  // the picture holds the window's frame
  ox += corner->Rect.x;
  oy += corner->Rect.y;
  const QImage img = vtest::WindowImage(top);
  EXPECT_EQ(img.pixel(ox, oy) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(img.pixel(ox + 19, oy + 11) & 0xFFFFFF, 0x000000u);
  EXPECT_EQ(img.pixel(ox + 10, oy + 6) & 0xFFFFFF, 0xC0C0C0u);
  top->Done();
  delete corner;
  delete top;
  top = nullptr;
}

TEST_F(ChartWindowTest, OneYAxisGetsNoArrangementTool) {
  Feed();
  Show();
  ASSERT_NE(win->ToolBox, nullptr);
  EXPECT_NE(win->ToolBox->FindTool(kCmdTimeSettings), nullptr);
  EXPECT_NE(win->ToolBox->FindTool(kCmdBrowseMode), nullptr);
  EXPECT_NE(win->ToolBox->FindTool(kCmdPrint), nullptr);
  EXPECT_EQ(win->ToolBox->FindTool(kCmdAxesArrangement), nullptr);
  EXPECT_EQ(win->Splitter->Rect.y, win->ToolBox->Rect.h);
  win->ShowToolBar(false);
  EXPECT_EQ(win->ToolBox, nullptr);
  EXPECT_EQ(win->Splitter->Rect.y, 0);
}

TEST_F(ChartWindowTest, ThreeYAxesGetTheArrangementTool) {
  ThreeAxes();
  Feed();
  Show();
  ASSERT_NE(win->ToolBox, nullptr);
  EXPECT_NE(win->ToolBox->FindTool(kCmdAxesArrangement), nullptr);
  // The tool toggles the arrangement.
  const DWORD before = chart.AxisStyle.Arrange;
  SendChartCommand(win, vcore::evCommand, kCmdAxesArrangement, nullptr);
  EXPECT_NE(chart.AxisStyle.Arrange, before);
}

// A window made for printing: no gap between panel and legend, the tool
// box there but printing nothing; the window painted in its printing
// state equals its golden.
TEST_F(ChartWindowTest, APrintedWindowHasNoGapAndNoToolBox) {
  Feed();
  auto* window = new CChartWindow;
  window->SetPrinting(true);
  window->Init(view::TRect{0, 0, 600, 400}, &chart);
  win = window;
  top = new vwin::CWindow;
  top->Init(view::TRect{0, 0, 600, 400}, 0, "");
  top->Register(window);
  bg.Register(top);
  Fill();
  EXPECT_EQ(window->SplitterGap, 0);
  EXPECT_EQ(window->Splitter->BarThickness, 0);
  QImage page(600, 400, QImage::Format_RGB32);
  page.fill(Qt::white);
  window->SetPrinting(true);
  window->Render(&page, 0, 0);
  window->SetPrinting(false);
  ExpectGolden("window_printed", page, 8, 0.02);
  EXPECT_EQ(window->ToolBox, nullptr);
  EXPECT_EQ(window->Splitter->Rect.y, 0);
}

// The entry operations by element text on the data groups, with the
// series of the active group following.
TEST_F(ChartWindowTest, EntriesByElementText) {
  ThreeAxes();
  auto* g = new CDataGroup;
  vchtool::SetText(g->Name, "kotelna");
  g->EnsureItems().SetItem("K.T", 2, "", "", "", 2, 0x00FF00);
  chart.Groups->Append(g);
  Feed();
  Show();
  std::int32_t colour = 0;
  EXPECT_TRUE(win->SetItemColorOf(1, "K.T[2]", 0x0000FF));
  ASSERT_TRUE(win->GetItemColorOf(1, "K.T[2]", colour));
  EXPECT_EQ(colour, 0x0000FF);
  EXPECT_FALSE(win->GetItemColorOf(1, "K.T[]", colour)) << "no index between the brackets";
  EXPECT_FALSE(win->GetItemColorOf(1, "K.T", colour)) << "index 0 is another entry";
  EXPECT_FALSE(win->GetItemColorOf(2, "K.T[2]", colour)) << "no second group";
  INT width = 0;
  EXPECT_TRUE(win->SetItemLineWidthOf(1, "K.T[2]", 4));
  ASSERT_TRUE(win->GetItemLineWidthOf(1, "K.T[2]", width));
  EXPECT_EQ(width, 4);
  // No axis of its own: the first Y axis; then the third by position.
  char axis[32] = {};
  ASSERT_TRUE(win->GetItemAxisNameOf(1, "K.T[2]", sizeof axis - 1, axis));
  EXPECT_STREQ(axis, "Teplota"_cz);
  EXPECT_TRUE(win->SetItemAxisOf(1, "K.T[2]", 2));
  ASSERT_TRUE(win->GetItemAxisNameOf(1, "K.T[2]", sizeof axis - 1, axis));
  EXPECT_STREQ(axis, "Průtok"_cz);
  EXPECT_FALSE(win->SetItemAxisOf(1, "K.T[2]", 3)) << "no fourth axis";
}

// The values window opens with the cursor and keeps its place when the
// cursor goes.
TEST_F(ChartWindowTest, ValuesWindowFollowsTheCursor) {
  chart.Content |= kContentValues;
  Feed();
  Show();
  win->SetCursorShown(true);
  ASSERT_NE(chart.AuxWindow, nullptr);
  chart.AuxWindow->MoveView(300, 200);
  const view::TRect at = chart.AuxWindow->Rect;
  EXPECT_EQ(win->CursorToFirst(), kBrowseDone);
  win->SetCursorShown(false);
  EXPECT_EQ(chart.AuxWindow, nullptr);
  EXPECT_EQ(chart.Browse.ValuesRect.x, at.x);
  EXPECT_EQ(chart.Browse.ValuesRect.y, at.y);
  win->SetCursorShown(true);
  ASSERT_NE(chart.AuxWindow, nullptr);
  EXPECT_EQ(chart.AuxWindow->Rect.x, at.x);
  EXPECT_EQ(chart.AuxWindow->Rect.y, at.y);
}

// A series switched off in the legend leaves the open values window at
// once: the window opens again where it was, without the series.
TEST_F(ChartWindowTest, ASeriesSwitchedOffInTheLegendLeavesTheValuesWindow) {
  chart.Content |= kContentValues;
  Feed();
  Show();
  win->SetCursorShown(true);
  ASSERT_NE(chart.AuxWindow, nullptr);
  chart.AuxWindow->MoveView(300, 200);
  const view::TRect at = chart.AuxWindow->Rect;
  const auto listed = [&] {
    std::vector<const CSeries*> series;
    auto* values = static_cast<CValuesWindow*>(chart.AuxWindow);
    if (values == nullptr || values->Values == nullptr) return series;
    values->Values->Entries.ForEach([&](TValuesEntry& e) {
      if (e.Kind == kEntrySeries) series.push_back(e.Series);
    });
    return series;
  };
  const std::vector<const CSeries*> before = listed();
  ASSERT_NE(std::find(before.begin(), before.end(), S(1)), before.end());
  S(1)->Visible = 0;
  SendChartCommand(win->Panel, vcore::evBroadcast, kCmdLegendToggled, nullptr);
  ASSERT_NE(chart.AuxWindow, nullptr);
  const std::vector<const CSeries*> after = listed();
  EXPECT_EQ(after.size() + 1, before.size());
  EXPECT_EQ(std::find(after.begin(), after.end(), S(1)), after.end());
  EXPECT_EQ(chart.AuxWindow->Rect.x, at.x);
  EXPECT_EQ(chart.AuxWindow->Rect.y, at.y);
  EXPECT_EQ(static_cast<CValuesWindow*>(chart.AuxWindow)->Receiver, win);
}

// The axes pane's own scroll bar reaches into the time axis and scroll
// bar strips when they are thick enough; else the plot gives it room.
TEST_F(ChartWindowTest, TheAxesScrollBarReachesIntoTheStrips) {
  ThreeAxes();
  Feed();
  chart.Content &= ~(kContentLegend | kContentToolBar);
  chart.AxesRatio = 10;
  Show(500, 400);
  CChartPanel& p = *win->Panel;
  ASSERT_NE(p.YAxes->Scroller, nullptr) << "three axes do not fit in 50 pixels";
  const INT e = p.YAxes->ScrollerThickness();
  EXPECT_EQ(e, vcore::ScrollBarSize);
  EXPECT_EQ(p.YAxes->Rect.h, Area()->Rect.h + e);
  EXPECT_EQ(Area()->Rect.y + Area()->Rect.h, p.TimeAxis->Rect.y);
  // Without the strips the pane ends at the bottom and the plot above its bar.
  p.ShowTimeAxis(false);
  p.ShowScrollBar(false);
  EXPECT_EQ(p.YAxes->Rect.y + p.YAxes->Rect.h, 400);
  EXPECT_EQ(Area()->Rect.y + Area()->Rect.h, 400 - e);
  // Vertical, time axis on the left: the pane's bar at its left end stands
  // over the strips, the plot starts where they end.
  p.ShowTimeAxis(true);
  p.ShowScrollBar(true);
  p.SetOrientation(kVertical);
  ASSERT_NE(p.YAxes->Scroller, nullptr);
  EXPECT_EQ(p.YAxes->Rect.x + e, Area()->Rect.x);
  EXPECT_EQ(Area()->Rect.x, p.TimeAxis->Rect.x + p.TimeAxis->Rect.w);
  EXPECT_EQ(p.YAxes->Rect.x + p.YAxes->Rect.w, Area()->Rect.x + Area()->Rect.w);
}

// The panel's own background shows through a transparent time axis and in
// the corner where the Y axes' strip meets the time axis' and the scroll
// bar's, in either orientation, in the blink colour while the chart blinks.
TEST_F(ChartWindowTest, ATransparentTimeAxisAndTheCornersTakeThePanelsBackground) {
  Feed();
  chart.Content &= ~(kContentLegend | kContentToolBar);
  chart.Options.BackgroundColor = 0x505050;
  chart.Options.BlinkColor = 0x909090;
  ASSERT_NE(chart.TimeAxis.Transparent, 0);
  Show(500, 400);
  CChartPanel& p = *win->Panel;
  ASSERT_NE(p.YAxes, nullptr);
  ASSERT_NE(p.TimeAxis, nullptr);
  // The share of a rectangle of the panel in the colour.
  auto share = [&](const QImage& img, const view::TRect& r, std::uint32_t colour) {
    std::int32_t ox = 0, oy = 0;
    top->GetClientOffset(ox, oy);
    ox += win->Rect.x + p.Rect.x;
    oy += win->Rect.y + p.Rect.y;
    int same = 0;
    for (INT y = r.y; y < r.y + r.h; ++y)
      for (INT x = r.x; x < r.x + r.w; ++x) same += (img.pixel(ox + x, oy + y) & 0xFFFFFF) == colour;
    return r.w * r.h > 0 ? double(same) / (r.w * r.h) : 0.0;
  };
  struct TCase {
    const char* what;
    DWORD orientation;
    DWORD axesPosition;
    bool blink;
  } cases[] = {
      {"horizontal", kHorizontal, 0, false},
      {"horizontal, blinking", kHorizontal, 0, true},
      {"vertical, the Y axes at the bottom", kVertical, 1, false},
      {"vertical, the Y axes at the top, blinking", kVertical, 0, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    chart.AxisStyle.Position = c.axesPosition;
    p.SetOrientation(c.orientation);
    p.Relayout();
    if ((chart.BlinkState != 0) != c.blink) p.ToggleBlink();
    const std::uint32_t colour = c.blink ? 0x909090 : 0x505050;
    const QImage img = vtest::WindowImage(top);
    EXPECT_GT(share(img, p.TimeAxis->Rect, colour), 0.5);
    const view::TRect& y = p.YAxes->Rect;
    const view::TRect corner = c.orientation == kHorizontal
                                   ? view::TRect{y.x, y.y + y.h, y.w, p.Rect.h - (y.y + y.h)}
                                   : view::TRect{0, y.y, y.x, y.h};
    ASSERT_GT(corner.w * corner.h, 0);
    EXPECT_GT(share(img, corner, colour), 0.9);
  }
}

// The window's operations that hand on to the panel, through the window,
// and their neutral answers without a panel.
TEST_F(ChartWindowTest, WindowOperationsReachThePanel) {
  ThreeAxes();
  Feed();
  Show();
  CChartWindow& w = *win;
  struct TCase {
    const char* what;
    std::function<void()> op;
    std::function<bool()> holds;
  };
  CLabelView* label = nullptr;
  const std::vector<TCase> cases = {
      {"ToggleOrientation", [&] { w.ToggleOrientation(); }, [&] { return chart.Options.Orientation == kVertical; }},
      {"SetOrientation", [&] { w.SetOrientation(0); }, [&] { return chart.Options.Orientation == 0; }},
      {"ToggleYAxesPosition", [&] { w.ToggleYAxesPosition(); },
       [&] { return chart.AxisStyle.Position == 1 && w.Panel->YAxes->Rect.x > Area()->Rect.x; }},
      {"SetYAxesPosition", [&] { w.SetYAxesPosition(0); }, [&] { return w.Panel->YAxes->Rect.x == 0; }},
      {"ToggleTimeAxisPosition", [&] { w.ToggleTimeAxisPosition(); },
       [&] { return chart.TimeAxis.Position == 1 && w.Panel->TimeAxis->Rect.y < Area()->Rect.y; }},
      {"SetTimeAxisPosition", [&] { w.SetTimeAxisPosition(0); }, [&] { return chart.TimeAxis.Position == 0; }},
      {"ToggleAxesArrangement", [&] { w.ToggleAxesArrangement(); },
       [&] { return w.GetAxesArrangement() == kAxesStacked && Area()->Views.size() == 3; }},
      {"SetAxesArrangement", [&] { EXPECT_TRUE(w.SetAxesArrangement(kAxesSideBySide)); },
       [&] { return Area()->Views.size() == 1 && !w.SetAxesArrangement(kAxesSideBySide); }},
      {"SetTitlePosition", [&] { w.SetTitlePosition(1); },
       [&] { return w.GetTitlePosition() == 1 && w.Panel->Title->Rect.x + w.Panel->Title->Rect.w == w.Panel->Rect.w; }},
      {"ShowTitle", [&] { w.ShowTitle(false); }, [&] { return !w.IsTitleShown() && Area()->Rect.y == 0; }},
      {"ShowScrollBar", [&] { w.ShowScrollBar(false); }, [&] { return !w.IsScrollBarShown() && w.Panel->ScrollBar == nullptr; }},
      {"ShowTimeAxis", [&] { w.ShowTimeAxis(false); }, [&] { return !w.IsTimeAxisShown() && w.Panel->TimeAxis == nullptr; }},
      {"ShowYAxes", [&] { w.ShowYAxes(false); }, [&] { return !w.IsYAxesShown() && Area()->Rect.x == 0; }},
      {"SetTimeDisplayMode", [&] { w.SetTimeDisplayMode(1); }, [&] { return w.GetTimeDisplayMode() == 1; }},
      {"ToggleBlink", [&] { w.ToggleBlink(); }, [&] { return chart.BlinkState == 1; }},
      {"SetGroupText", [&] { w.SetGroupText(5, "Kotelna"); }, [&] { return std::string(chart.Title.GroupText) == "Kotel"; }},
      {"ShowLabel", [&] { label = w.ShowLabel(4, "Čeká"_cz); }, [&] { return label != nullptr && label->IsVisible(); }},
      {"HideLabel", [&] { w.HideLabel(label); }, [&] { return label == nullptr; }},
      {"SetTimeInterval", [&] { w.SetTimeInterval(120, 4); },
       [&] { return chart.TimeAxis.Interval == 120 && chart.TimeAxis.GridCount == 4; }},
  };
  for (const TCase& c : cases) {
    c.op();
    EXPECT_TRUE(c.holds()) << c.what;
  }
  // Without a panel: the neutral answers, the display mode kept in the chart.
  CChartWindow bare;
  bare.Chart = &chart;
  EXPECT_EQ(bare.GetTitlePosition(), 2u);
  EXPECT_EQ(bare.GetAxesArrangement(), 0u);
  EXPECT_EQ(bare.ShowLabel(1, "x"), nullptr);
  EXPECT_EQ(bare.CursorToFirst(), kBrowseNothing);
  std::int32_t colour = 0;
  EXPECT_FALSE(bare.GetItemColor(1, "K.T", 0, colour));
  bare.SetTimeDisplayMode(0);
  EXPECT_EQ(chart.TimeZone, 0u);
  bare.Chart = nullptr;
}

// The plot views' own operations, reached through the window and the area.
TEST_F(ChartWindowTest, PlotViewOperations) {
  ThreeAxes();
  Feed();
  Show();
  CPlotView* v = Area()->Views[0];
  v->Axis = nullptr;
  v->BindAxis();
  EXPECT_EQ(v->Axis, static_cast<CAxis*>(chart.Axes->first)) << "the first Y axis";
  EXPECT_FALSE(v->SetChartType(9));
  EXPECT_TRUE(v->SetChartType(kChartStairs));
  EXPECT_FALSE(v->SetChartType(kChartStairs)) << "the current type";
  win->SetDataRange(At(-5000), 3, At(90000), 4);
  EXPECT_EQ(chart.Browse.FirstData.JulianDate, At(-5000));
  EXPECT_EQ(chart.Browse.LastData.Sequence, 4u);
  CLabelView* label = win->ShowLabel(5, "Čekám"_cz);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Owner, v) << "in the first plot view";
  EXPECT_EQ(label->Rect.x, (v->Rect.w - label->Rect.w) / 2);
  win->HideLabel(label);
  EXPECT_EQ(label, nullptr);
  // The view's strip of a time range is the area's rule on its own size.
  view::TRect inView, inArea;
  ASSERT_TRUE(TimeRangeStrip(chart, v->Rect.w, v->Rect.h, At(10 * kSecond), At(20 * kSecond), inView));
  ASSERT_TRUE(Area()->TimeRangeRect(At(10 * kSecond), At(20 * kSecond), inArea));
  EXPECT_EQ(inView.x, inArea.x);
  EXPECT_EQ(inView.w, inArea.w);
  Area()->ToggleOrientation();
  EXPECT_EQ(chart.Options.Orientation, kVertical);
  Area()->ToggleOrientation();
  EXPECT_EQ(chart.Options.Orientation, kHorizontal);
}

// A scroll by whole steps moves every sample's time position by the
// pixels scrolled, and a chart that is not running keeps its positions.
TEST_F(ChartWindowTest, ShiftedPositionsMoveWithTheScrollOnlyWhileRunning) {
  Feed();
  Show();
  ASSERT_GT(S(0)->LastIndex, 3);
  const INT x = S(0)->At(3).X, y = S(0)->At(3).Y;
  Area()->ShiftPositions(-7);
  EXPECT_EQ(S(0)->At(3).X, x - 7);
  EXPECT_EQ(S(7)->At(3).X, x - 7);
  EXPECT_EQ(S(0)->At(3).Y, y);
  chart.Running = 0;
  Area()->ShiftPositions(5);
  EXPECT_EQ(S(0)->At(3).X, x - 7);
}

TEST_F(ChartWindowTest, GroupNamesAndTheActiveOne) {
  for (const char* name : {"kotelna", "strojovna"}) {
    auto* g = new CDataGroup;
    vchtool::SetText(g->Name, name);
    chart.Groups->Append(g);
  }
  Feed();
  Show();
  char name[16] = "x";
  win->GetGroupName(2, sizeof name - 1, name);
  EXPECT_STREQ(name, "strojovna");
  win->GetGroupName(3, sizeof name - 1, name);
  EXPECT_STREQ(name, "");
  win->GetGroupName(0, sizeof name - 1, name);
  EXPECT_STREQ(name, "");
  win->SetActiveGroup(1);
  char cut[8] = {};
  win->GetActiveGroupName(3, cut);
  EXPECT_STREQ(cut, "kote") << "cut at the capacity";
  EXPECT_EQ(win->GetGroupCount(), 2u);
}

// A changed appearance reaches every plot view's own seam.
TEST_F(ChartWindowTest, AppearanceNotifiesThePlotViews) {
  struct CCountingPlot : CPlotView {
    using CPlotView::CPlotView;
    void Hook2() override { ++Notified; }
    int Notified = 0;
  };
  Feed();
  Show();
  auto* counting = new CCountingPlot(&chart, chart.MainAxis);
  Area()->Views.push_back(counting);
  win->UpdateAppearance();
  Area()->Views.pop_back();
  EXPECT_EQ(counting->Notified, 1);
  delete counting;
}

TEST(ChartTools, FirstMarkedChildDecidesTheState) {
  chart_test::StartViews();
  view::CNodeView node;
  node.Init(view::TRect{0, 0, 100, 100});
  view::CView plain, first, second;
  for (view::CView* v : {&plain, &first, &second}) v->Init(view::TRect{0, 0, 10, 10});
  first.Options |= view::ofOwnerInPlace;
  second.Options |= view::ofOwnerInPlace;
  EXPECT_FALSE(vchtool::FirstMarkedChildHasState(nullptr));
  EXPECT_FALSE(vchtool::FirstMarkedChildHasState(&plain)) << "a leaf has no children";
  node.Register(&plain);
  EXPECT_FALSE(vchtool::FirstMarkedChildHasState(&node)) << "no marked child";
  node.Register(&first);
  node.Register(&second);
  second.Show();
  first.Hide();
  EXPECT_FALSE(vchtool::FirstMarkedChildHasState(&node)) << "the first marked child decides";
  first.Show();
  EXPECT_TRUE(vchtool::FirstMarkedChildHasState(&node));
  for (view::CView* v : {&plain, &first, &second}) node.Forget(v);
}

// While a window stands in the chart's place the splitter keeps its bar;
// when it goes the legend gets back the size it had.
TEST_F(ChartWindowTest, SplitterFreezesUnderAWindowInItsPlace) {
  Feed();
  chart.Content &= ~kContentToolBar;
  chart.Legend.Position = kLegendRight;
  chart.Legend.FurtherWords[0] = 150;
  Show(600, 400);
  const INT bar = win->Splitter->GetSplit();
  const INT legendW = win->Legend->Rect.w;
  ASSERT_EQ(legendW, 150);
  auto* cover = new view::CView;
  cover->Options |= view::ofOwnerInPlace;
  cover->Init(view::TRect{0, 0, 600, 400});
  win->Splitter->RegisterFirst(cover);
  cover->Show();
  win->NewRect(view::TRect{0, 0, 500, 400});
  EXPECT_TRUE(win->Splitter->Frozen);
  EXPECT_EQ(win->Splitter->GetSplit(), bar) << "frozen";
  cover->Hide();
  win->NewRect(view::TRect{0, 0, 550, 400});
  EXPECT_FALSE(win->Splitter->Frozen);
  EXPECT_EQ(win->Legend->Rect.w, legendW);
  EXPECT_EQ(win->Splitter->GetSplit(), bar - 50);
  win->Splitter->Forget(cover);
  cover->Done();
  delete cover;
}

// The value tip follows the pointer along the values in a loop of its
// own; a move too far from the series ends it, and the drag goes on.
TEST_F(ChartWindowTest, ValueTipFollowsThePointerAlongTheValues) {
  ShowWithTheCursor(20, 100);
  const INT L = Area()->CursorLine();
  INT ox = 0, oy = 0;
  Area()->ConvertToAbs(ox, oy);
  top->ConvertToRel(ox, oy);
  const INT y = Area()->Rect.h / 2;
  INT line = 0, seriesY = 0, farY = -1;
  view::TRect first, followed;
  bool followedShown = false, farShown = true;
  INT cursorAtTip = -1, cursorWhileFollowing = -1;
  vtest::RunWithSteps([&] { vtest::MousePress(top, ox + L + 1, oy + y); },
                      {[&] { vtest::MouseMove(top, ox + L + 3, oy + y, vcore::mbLeft); },
                       [&] {
                         line = Area()->CursorLine();
                         seriesY = S(0)->CursorPixel;
                         vtest::MouseMove(top, ox + line, oy + seriesY, vcore::mbLeft);
                       },
                       [&] {
                         if (auto* tip = vtest::OpenWindow<CCursorTip>(&bg)) first = tip->Rect;
                         cursorAtTip = Area()->CursorLine();
                         vtest::MouseMove(top, ox + line, oy + seriesY + 2, vcore::mbLeft);
                       },
                       [&] {
                         if (auto* tip = vtest::OpenWindow<CCursorTip>(&bg)) {
                           followed = tip->Rect;
                           followedShown = tip->IsVisible();
                         }
                         cursorWhileFollowing = Area()->CursorLine();
                         // A point along the line far from every series.
                         for (INT v = 0; v < Area()->Rect.h && farY < 0; ++v) {
                           bool clear = true;
                           for (DWORD i = 0; i < 8; ++i) clear = clear && std::abs(S(i)->CursorPixel - v) > 8;
                           if (clear) farY = v;
                         }
                         vtest::MouseMove(top, ox + line, oy + farY, vcore::mbLeft);
                       },
                       [&] {
                         auto* tip = vtest::OpenWindow<CCursorTip>(&bg);
                         farShown = tip != nullptr && tip->IsVisible();
                         vtest::MouseMove(top, ox + line + 4, oy + farY, vcore::mbLeft);
                       },
                       [&] { vtest::MouseRelease(top, ox + line + 4, oy + farY); }});
  ASSERT_GT(first.w, 0) << "the tip came at the series";
  EXPECT_TRUE(followedShown) << "still near the series: the tip stays";
  EXPECT_EQ(followed.x, first.x) << "one series in one column: the tip is left as it is";
  EXPECT_EQ(followed.y, first.y);
  EXPECT_EQ(cursorWhileFollowing, cursorAtTip) << "the cursor stays while the tip follows";
  ASSERT_GE(farY, 0);
  EXPECT_FALSE(farShown) << "too far from the series: hidden";
  EXPECT_EQ(Area()->CursorLine(), cursorAtTip + 4) << "the drag went on after the tip's loop";
  EXPECT_EQ(view::MouseCapture(), nullptr);
}

struct TLegendCase {
  DWORD position;
  const char* golden;
};

class ChartWindowLegend : public ChartWindowTest, public ::testing::WithParamInterface<TLegendCase> {};

TEST_P(ChartWindowLegend, LegendAtEachPositionWithTheToolBox) {
  chart.Legend.Position = GetParam().position;
  ThreeAxes();
  Feed();
  Show(600, 400);
  win->SetCursorShown(true);
  ExpectGolden(GetParam().golden, vtest::WindowImage(top), 8, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Positions, ChartWindowLegend,
                         ::testing::Values(TLegendCase{kLegendLeft, "window_legend_left"},
                                           TLegendCase{kLegendRight, "window_legend_right"},
                                           TLegendCase{kLegendUp, "window_legend_up"},
                                           TLegendCase{kLegendDown, "window_legend_down"}));

}  // namespace
