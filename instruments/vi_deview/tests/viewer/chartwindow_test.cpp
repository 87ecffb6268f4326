// The viewer's chart window: made in the viewer's rectangle in chart mode
// and gone in table mode, its picture after a live read over scripted
// archives, the values that become samples (and those that do not), the
// scrolling to a time by whole steps, the reset and re-read of the window,
// the commands passed on to the viewer, the gap times of a changed group's
// series and of a printed chart, and the legend's start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "golden_files.h"
#include "reading_fixture.h"
#include "vchart/panel.h"
#include "vchart/plotarea.h"
#include "vchart/axis.h"
#include "vchart/values.h"
#include "vi_deview/chartwindow.h"
#include "viewer_host.h"
#include "views/vcont.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;

// 2024-01-01 00:00 UTC: a fixed window start, so that the pictures keep
// their time labels.
constexpr double kFixedDay = 2460310.5;
constexpr INT kWidth = 500;
constexpr INT kHeight = 300;

class ViewerChartWindow : public CPluginSuite {
 protected:
  // The fixture's window moved to the fixed minute and the viewer shown in
  // a top window of kWidth x kHeight.
  void SetUp() override {
    shown = new CShownViewer(2, kFixedDay, kWidth, kHeight, [](CCountingViewer& v) {
      v.chart.TimeAxis.GridCount = 6;
      v.chart.MainAxis->RangeFrom = -10;
      v.chart.MainAxis->RangeTo = 110;
      v.chart.MainAxis->MajorIncrement = 20;
      const std::int32_t colours[] = {0x0000FF, 0x00A000};
      DWORD i = 0;
      for (vlist::CListElem* e = v.chart.Series->first; e != nullptr; e = e->next) vchart::SeriesOf(e)->Color = colours[i++];
    });
    f = shown->f;
    top = shown->top;
  }
  void TearDown() override { delete shown; }
  vchart::CSeries* Series(DWORD i) {
    vchart::CSeries* s = nullptr;
    f->viewer->chart.Series->GetAt(i, s);
    return s;
  }
  CViewerChartWindow& Window() { return *f->viewer->chartWindow; }
  // The chart window made again with the legend above the plot, started.
  void StartWithLegendAbove() {
    CCountingViewer& v = *f->viewer;
    v.chart.Legend.Position = vchart::kLegendUp;
    v.chart.Content |= vchart::kContentLegend;
    v.DestroyViews();
    v.CreateViews();
    ASSERT_NE(v.chartWindow, nullptr);
    Window().StartRun();
    ASSERT_NE(Window().Splitter, nullptr);
  }
  // A record of the element e (index 0) with a real value.
  void Value(qk_data::CMergerValueInfo& r, CScriptedArchive* e, double value) {
    r.PDataElement = e;
    r.Index = 0;
    qk_def::SetValueLongReal(&r.Value, value);
  }
  int Sent(DWORD code) const {
    int n = 0;
    for (DWORD c : f->viewer->Commands) n += c == code ? 1 : 0;
    return n;
  }

  CShownViewer* shown = nullptr;
  vwin::CWindow* top = nullptr;
  CReadingFixture* f = nullptr;
};

TEST_F(ViewerChartWindow, TheLiveReadDrawsTheSeriesInTheViewersRectangle) {
  ASSERT_NE(f->viewer->chartWindow, nullptr);
  EXPECT_EQ(Window().Rect.w, kWidth);
  EXPECT_EQ(Window().Rect.h, kHeight);
  EXPECT_EQ(Window().Chart, &f->viewer->chart);
  // A signal read live, a sample every 500 ms over the first 40 s; the
  // second series' values handed on as a read hands them.
  for (int i = 0; i < 80; ++i)
    f->elements[0]->Samples.emplace_back(kFixedDay + (250 + 500 * i) * kMs, 50 + 40 * std::sin(0.15 * i));
  f->viewer->SendCommand(cmPageRead);
  ASSERT_TRUE(f->PumpIdle());
  EXPECT_EQ(f->viewer->Values, 80);
  qk_data::CMergerValueInfo r;
  for (int i = 0; i < 80; ++i) {
    Value(r, f->elements[1], 20 + i);
    EXPECT_TRUE(f->viewer->AddValue(vkHistory, r, AtJD(kFixedDay + (350 + 500 * i) * kMs)));
  }
  f->viewer->InvalidateView();
  // Each sample at its pixel column of the time axis.
  const vchart::CSeries& s = *Series(1);
  ASSERT_FALSE(s.Empty());
  EXPECT_EQ(s.At(s.LastIndex).Value, 99.0);
  EXPECT_EQ(s.At(s.LastIndex).X, f->viewer->chart.TimeAxis.TimeToPos(s.At(s.LastIndex).Start.JulianDate));
  EXPECT_EQ(s.At(0).Count, 1u);
  ExpectGolden("viewer_chart_live", vtest::WindowImage(top), 8, 0.02);
}

// Request 1 places the values on the axes again: a sample follows its
// axis' new scale.
TEST_F(ViewerChartWindow, RefreshingTheAxesPlacesTheValuesOnTheirNewScale) {
  CCountingViewer& v = *f->viewer;
  qk_data::CMergerValueInfo r;
  Value(r, f->elements[0], 7);
  ASSERT_TRUE(Window().AddValue(kAddHistory, r, AtJD(kFixedDay + 2000 * kMs)));
  ASSERT_EQ(Series(0)->LastIndex, 0);
  vchart::CAxis& axis = *v.chart.MainAxis;
  const INT before = Series(0)->At(0).Y;
  ASSERT_EQ(before, axis.ValueToPos(7));
  axis.ScaleType = vchart::kScaleLog;
  v.chart.FlagWord &= ~csBusy;
  v.requestQueue->PostCard(rqRefreshAxes, 0, false);
  v.ProcessRequests();
  EXPECT_TRUE(v.requestQueue->IsEmpty());
  const INT placed = axis.ValueToPos(7);
  ASSERT_NE(placed, before);
  EXPECT_EQ(Series(0)->At(0).Y, placed);
}

TEST_F(ViewerChartWindow, ValuesThatBecomeSamplesAndThoseThatDoNot) {
  CCountingViewer& v = *f->viewer;
  const vchart::CTimeAxis& ta = v.chart.TimeAxis;
  qk_data::CMergerValueInfo r;
  // A string of a charted element: taken without effect, the read goes on.
  r.PDataElement = f->elements[0];
  qk_def::SetValueString(&r.Value, 7, "text");
  EXPECT_TRUE(Window().AddValue(kAddHistory, r, AtJD(kFixedDay + 1000 * kMs)));
  EXPECT_TRUE(Series(0)->Empty());
  EXPECT_FALSE(Window().AddValue(1, r, AtJD(kFixedDay + 1000 * kMs))) << "no live value of a string";
  qk_def::DoneValue(&r.Value);
  // A value of an element the viewer does not chart is refused.
  CScriptedArchive stranger;
  Value(r, &stranger, 5);
  EXPECT_FALSE(v.AddValue(vkHistory, r, AtJD(kFixedDay + 1000 * kMs)));
  EXPECT_FALSE(Window().AddValue(1, r, AtJD(kFixedDay + 1000 * kMs)));
  // Inside the window: taken; beyond the right edge: kept, but it ends a
  // forward read.
  Value(r, f->elements[0], 7);
  EXPECT_TRUE(Window().AddValue(kAddHistory, r, AtJD(kFixedDay + 2000 * kMs)));
  EXPECT_TRUE(Window().AddValue(kAddHistory, r, ta.End));
  EXPECT_FALSE(Window().AddValue(kAddHistory, r, AtJD(ta.End.JulianDate + 1000 * kMs)));
  ASSERT_EQ(Series(0)->LastIndex, 2);
  EXPECT_GT(Series(0)->At(2).X, ta.TimeToPos(ta.End.JulianDate));
  EXPECT_EQ(Series(0)->At(0).Y, v.chart.MainAxis->ValueToPos(7));
  // A live value: the summary slot, both stamps the value's time.
  Value(r, f->elements[1], 42);
  ASSERT_TRUE(Window().AddValue(1, r, AtJD(kFixedDay + 3000 * kMs)));
  EXPECT_TRUE(Series(1)->Empty());
  EXPECT_EQ(Series(1)->Summary().Value, 42.0);
  EXPECT_EQ(Series(1)->Summary().Count, 1u);
  EXPECT_EQ(Series(1)->Summary().End.JulianDate, kFixedDay + 3000 * kMs);
  // Browsing backwards: before the first sample.
  v.chart.BrowseMode = 1;
  v.Direction = kReadBackward;
  Value(r, f->elements[0], 3);
  EXPECT_TRUE(Window().AddValue(kAddHistory, r, AtJD(kFixedDay + 100 * kMs)));
  EXPECT_EQ(Series(0)->At(0).Value, 3.0);
  v.chart.BrowseMode = 0;
  v.Direction = kForward;
}

TEST_F(ViewerChartWindow, ScrollingToATimeTakesWholeSteps) {
  vchart::CTimeAxis& ta = f->viewer->chart.TimeAxis;
  const double start = ta.Start.JulianDate;
  const double end = ta.End.JulianDate;
  Window().ScrollStepsToTime(end);
  EXPECT_EQ(ta.Start.JulianDate, start) << "exactly at the end: inside";
  Window().ScrollStepsToTime(start + 30000 * kMs);
  EXPECT_EQ(ta.Start.JulianDate, start);
  Window().ScrollStepsToTime(end + kMs);
  EXPECT_NEAR(vchtool::JDDiffMs(start, ta.Start.JulianDate), 1000, 1) << "one step of 1000 ms";
  const double moved = ta.Start.JulianDate;
  Window().ScrollStepsToTime(moved - 2500 * kMs);
  EXPECT_NEAR(vchtool::JDDiffMs(ta.Start.JulianDate, moved), 3000, 1) << "2.5 steps back: three";
}

// A time axis the settings hand over in chart mode: the chart window's
// time window is laid out anew, one new interval long up to the current
// time, its series emptied and read again.
TEST_F(ViewerChartWindow, ANewTimeAxisResetsTheChartWindowsTimeWindow) {
  CCountingViewer& v = *f->viewer;
  qk_data::CMergerValueInfo r;
  Value(r, f->elements[0], 7);
  ASSERT_TRUE(Window().AddValue(kAddHistory, r, AtJD(kFixedDay + 2000 * kMs)));
  f->compiler.StepJD = kFixedDay + 90500 * kMs;
  v.Commands.clear();
  auto* copy = v.chart.Clone();
  copy->TimeAxis.Interval = 120;
  vchart::CChart* object = copy;
  v.requestQueue->PostObject(rqTimeAxis, object, false);
  // Taken between read steps, once the viewer is idle.
  ASSERT_TRUE(f->PumpIdle());
  v.ProcessRequests();
  ASSERT_TRUE(v.requestQueue->IsEmpty()) << std::hex << v.chart.FlagWord.Get();
  EXPECT_EQ(v.chart.TimeAxis.Interval, 120.0);
  EXPECT_NEAR(vchtool::JDDiffMs(v.chart.TimeAxis.Start.JulianDate, v.chart.TimeAxis.End.JulianDate), 120000, 1);
  EXPECT_TRUE(Series(0)->Empty());
  EXPECT_EQ(Sent(cmWindowChanged), 1);
}

TEST_F(ViewerChartWindow, ResetAndRereadEmptyTheSeriesAndAskTheViewer) {
  CCountingViewer& v = *f->viewer;
  qk_data::CMergerValueInfo r;
  Value(r, f->elements[0], 7);
  ASSERT_TRUE(Window().AddValue(kAddHistory, r, AtJD(kFixedDay + 2000 * kMs)));
  v.Commands.clear();
  Window().ClearAndReread();
  EXPECT_TRUE(Series(0)->Empty());
  EXPECT_EQ(Sent(cmNewData), 1);
  EXPECT_EQ(v.LastRead.JulianDate, v.chart.TimeAxis.Start.JulianDate);
  EXPECT_EQ(v.chart.DataState & vchart::kNeedsData, 0u);

  // The reset of a window that lies before the current time: it ends at
  // the current time rounded up to the step, one interval long.
  ASSERT_TRUE(Window().AddValue(kAddHistory, r, AtJD(kFixedDay + 2000 * kMs)));
  f->compiler.StepJD = kFixedDay + 90500 * kMs;
  v.Commands.clear();
  Window().ResetTimeWindow();
  EXPECT_NEAR(vchtool::JDDiffMs(kFixedDay, v.chart.TimeAxis.End.JulianDate), 91000, 1);
  EXPECT_NEAR(vchtool::JDDiffMs(v.chart.TimeAxis.Start.JulianDate, v.chart.TimeAxis.End.JulianDate), 60000, 1);
  EXPECT_TRUE(Series(0)->Empty());
  EXPECT_NE(v.chart.DataState & vchart::kNeedsData, 0u);
  EXPECT_EQ(Sent(cmWindowChanged), 1);
}

TEST_F(ViewerChartWindow, CommandsGoOnToTheViewerAndTheComboBoxChoosesAGroup) {
  CCountingViewer& v = *f->viewer;
  v.chart.Content |= vchart::kContentToolBar;
  v.chart.ToolContent = vchart::kToolGroups;
  v.DestroyViews();
  v.CreateViews();
  for (DWORD code : {1123u, 1235u, 2006u, 2013u, 2015u, 2022u, 2026u}) {
    v.Commands.clear();
    view::CEventHandler::Send(&Window(), vcore::evCommand, code);
    EXPECT_EQ(Sent(code), 1) << code;
  }
  v.Commands.clear();
  view::CEventHandler::Send(&Window(), vcore::evCommand, 2014);
  EXPECT_EQ(Sent(2014), 0) << "not the viewer's";
  ASSERT_NE(Window().GroupBox, nullptr);
  vcore::TEvent e;
  for (DWORD code : {DWORD(vcont::ncTextChanged), DWORD(vcont::ncSelectionConfirmed)}) {
    e = vcore::TEvent{};
    e.Kind = vcore::evCommand;
    e.Code = code;
    e.Data = Window().GroupBox;
    Window().ReceiveEvent(&e);
  }
  EXPECT_EQ(std::count(v.Broadcasts.begin(), v.Broadcasts.end(), cmChooseGroup), 2);
  e = vcore::TEvent{};
  e.Kind = vcore::evCommand;
  e.Code = vcont::ncTextChanged;
  e.Data = Window().Panel;
  Window().ReceiveEvent(&e);
  EXPECT_EQ(std::count(v.Broadcasts.begin(), v.Broadcasts.end(), cmChooseGroup), 2)
      << "another view's notification is dropped";
  // The values window reports to the viewer: its closing comes to it.
  v.chart.Content |= vchart::kContentValues;
  Window().OpenValuesWindow();
  auto* values = static_cast<vchart::CValuesWindow*>(v.chart.AuxWindow);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(values->Receiver, &v);
  v.Broadcasts.clear();
  view::CEventHandler::Send(values, vcore::evCommand, vchart::kCmdCloseWindow);
  EXPECT_EQ(std::count(v.Broadcasts.begin(), v.Broadcasts.end(), vchart::kCmdValuesClosed), 1);
  v.chart.AuxWindow = nullptr;
  values->Done();
  delete values;
}

// A group change gives the series it makes the gap times of the viewer's
// step (2.5 steps without a value).
TEST_F(ViewerChartWindow, TheSeriesOfAChangedGroupTakeTheViewersGapTime) {
  CCountingViewer& v = *f->viewer;
  v.TimerInfo.Flags = qk_vinst::tfPresent | qk_vinst::tfTimeStep;
  v.TimerInfo.Step = 400;
  const DWORD number = AppendGroupOf(v, "s.e1");
  ASSERT_NE(number, 0u);
  // An archived section's element: the series reads the merger.
  qk_expr::CIdSection* section = f->elements[1]->Section;
  ASSERT_NE(section, nullptr);
  const DWORD kind = section->Kind;
  section->Kind |= 0x200;
  v.SelectGroup(number, false);
  section->Kind = kind;
  ASSERT_EQ(v.chart.ActiveGroup, number);
  vchart::CSeries* s = v.chart.Series->FindSeries("s.e1", 0);
  ASSERT_NE(s, nullptr);
  auto* series = static_cast<vi_deviewdl::CViewerSeries*>(s);
  ASSERT_EQ(series->SourceKind, vi_deviewdl::kSourceHistory);
  EXPECT_EQ(series->TimeStep, 400u);
  EXPECT_NEAR(s->GapLimit, 1000 * kMs, 1e-12);

  // Painted for a print, the chart is brought up to date first: the gap
  // times again, the window's end on a scroll step.
  v.TimerInfo.Step = 200;
  vchart::CTimeAxis& axis = v.chart.TimeAxis;
  axis.End.JulianDate = vchtool::JDAdd(0, axis.End.JulianDate, -300);
  v.State |= view::sfPrinting;
  v.PaintView();
  v.State &= ~view::sfPrinting;
  EXPECT_NEAR(s->GapLimit, 500 * kMs, 1e-12);
  EXPECT_EQ(axis.End.JulianDate, vchtool::JDCeilToStep(axis.End.JulianDate, axis.ScrollStep));
  EXPECT_EQ(vchtool::JDDiffMs(axis.Start.JulianDate, axis.End.JulianDate), axis.IntervalMs);
}

// A group change runs in the viewer's own frame and resumes the read: a
// number of 0 or beyond the list changes nothing and pushes no frame; a
// live chart then reads the window of the group it shows.
TEST_F(ViewerChartWindow, AGroupChangeRunsInTheViewersFrameAndResumesTheRead) {
  CCountingViewer& v = *f->viewer;
  const DWORD number = AppendGroupOf(v, "s.e1");
  ASSERT_NE(number, 0u);
  const DWORD active = v.chart.ActiveGroup;
  ASSERT_NE(active, number);
  ASSERT_TRUE(f->PumpIdle());
  v.chart.FlagWord &= ~csBusy;
  for (DWORD ignored : {0u, number + 1}) {
    v.SelectGroup(ignored, true);
    EXPECT_EQ(v.chart.ActiveGroup, active) << ignored;
    EXPECT_EQ(v.FramesPushed, 0) << ignored;
  }
  v.Commands.clear();
  v.SelectGroup(number, false);
  EXPECT_EQ(v.chart.ActiveGroup, number);
  EXPECT_EQ(v.FramesPushed, 1);
  EXPECT_EQ(v.StackDepth, 0) << "the frame popped again";
  EXPECT_EQ(v.chart.FlagWord & (csSuspended | csChanging), 0u);
  ASSERT_TRUE(f->PumpIdle());
  EXPECT_EQ(Sent(cmPageRead), 1) << "the new group's window read";
  ASSERT_NE(v.chart.Series->FindSeries("s.e1", 0), nullptr);
  EXPECT_EQ(v.chart.Series->FindSeries("s.e0", 0), nullptr);
}

TEST_F(ViewerChartWindow, TheLegendStartsAtATenthAndTableModeHasNoChartWindow) {
  CCountingViewer& v = *f->viewer;
  ASSERT_NO_FATAL_FAILURE(StartWithLegendAbove());
  EXPECT_EQ(Window().Splitter->GetSplit(), kHeight / kLegendTenths);
  // Table mode: no chart window; back in chart mode it is made again.
  v.SwitchMode();
  EXPECT_EQ(v.chartWindow, nullptr);
  v.SwitchMode();
  ASSERT_NE(v.chartWindow, nullptr);
  EXPECT_EQ(v.chartWindow->Rect.w, kWidth);
}

// A resize lays the chart window out: the legend a tenth of the new
// height, the time axis the plot's width, state flag 25 cleared, and a
// live read under way starts over.
TEST_F(ViewerChartWindow, AResizeLaysOutTheLegendAndTheTimeAxisAndRestartsALiveRead) {
  CCountingViewer& v = *f->viewer;
  ASSERT_NO_FATAL_FAILURE(StartWithLegendAbove());
  v.StateFlags |= qk_vinst::sfReady;
  v.chart.ViewFlags |= 1;
  v.chart.FlagWord |= csRereadOnNewData;
  v.browseFlags &= ~bfReread;
  v.NewRect(view::TRect{v.Rect.x, v.Rect.y, kWidth - 100, kHeight + 100});
  EXPECT_EQ(v.Rect.w, kWidth - 100);
  EXPECT_EQ(Window().Splitter->GetSplit(), (kHeight + 100) / kLegendTenths);
  EXPECT_EQ(v.chart.TimeAxis.Width, Window().Panel->PlotArea->Rect.w);
  EXPECT_EQ(v.chart.FlagWord & csRereadOnNewData, 0u);
  EXPECT_NE(v.browseFlags & bfReread, 0u);
  // Not in history mode.
  v.browseFlags &= ~bfReread;
  v.chart.BrowseMode = 1;
  v.NewRect(view::TRect{v.Rect.x, v.Rect.y, kWidth, kHeight});
  EXPECT_EQ(v.browseFlags & bfReread, 0u);
  v.chart.BrowseMode = 0;
}

// Minimising a history chart hides its values window; the next rectangle
// only shows it again, the one after resizes.
TEST_F(ViewerChartWindow, AMinimisedHistoryChartHidesItsValuesWindowUntilTheNextRectangle) {
  CCountingViewer& v = *f->viewer;
  v.chart.Content |= vchart::kContentValues;
  Window().OpenValuesWindow();
  auto* values = static_cast<vchart::CValuesWindow*>(v.chart.AuxWindow);
  ASSERT_NE(values, nullptr);
  v.chart.BrowseMode = 1;
  const view::TRect before = v.Rect;
  values->Show();
  ASSERT_TRUE(values->IsVisible());
  v.NewRect(view::TRect{before.x, before.y, -1, -1});
  EXPECT_FALSE(values->IsVisible());
  EXPECT_NE(v.browseFlags & bfMinimised, 0u);
  EXPECT_EQ(v.Rect.w, before.w);
  v.NewRect(view::TRect{before.x, before.y, before.w - 50, before.h});
  EXPECT_TRUE(values->IsVisible());
  EXPECT_EQ(v.browseFlags & bfMinimised, 0u);
  EXPECT_EQ(v.Rect.w, before.w) << "the step that shows it resizes nothing";
  v.NewRect(view::TRect{before.x, before.y, before.w - 50, before.h});
  EXPECT_EQ(v.Rect.w, before.w - 50);
  // Hidden and shown again stands for the same.
  v.SetVisible(false);
  EXPECT_FALSE(values->IsVisible());
  v.SetVisible(true);
  EXPECT_TRUE(values->IsVisible());
  // A live chart keeps its values window through a minimise.
  v.chart.BrowseMode = 0;
  v.NewRect(view::TRect{before.x, before.y, -1, -1});
  EXPECT_TRUE(values->IsVisible());
  v.chart.AuxWindow = nullptr;
  values->Done();
  delete values;
}

// The tool box by the tool content set: the tools of each bit and no other.
struct TToolCase {
  DWORD bit;
  std::vector<DWORD> tools;
};

class ViewerChartTools : public ViewerChartWindow, public ::testing::WithParamInterface<TToolCase> {
 protected:
  // The window made again with the tool box and the tool set, over two Y axes.
  void Rebuild(DWORD tools, int axes = 2) {
    CViewer& v = *f->viewer;
    while (v.chart.Axes->count < DWORD(axes)) {
      auto* a = new vchart::CAxis;
      vchtool::SetText(a->Name, "a");
      v.chart.Axes->Append(a);
    }
    v.chart.Content |= vchart::kContentToolBar;
    v.chart.ToolContent = tools;
    v.DestroyViews();
    v.CreateViews();
  }
  bool Has(DWORD command) { return Window().ToolBox != nullptr && Window().ToolBox->FindTool(command) != nullptr; }
};

constexpr DWORD kAllTools[] = {cmSettings, cmSaveSettings, cmLoadSettings, cmSwitchMode, cmStartTime,
                               cmBrowse,   cmAxesArrangement, cmPrint};

TEST_P(ViewerChartTools, EachBitGivesItsToolsAndNoOther) {
  Rebuild(1u << GetParam().bit);
  ASSERT_NE(Window().ToolBox, nullptr);
  for (DWORD c : kAllTools) {
    const bool expected =
        std::find(GetParam().tools.begin(), GetParam().tools.end(), c) != GetParam().tools.end();
    EXPECT_EQ(Has(c), expected) << "bit " << GetParam().bit << ", tool " << c;
  }
  EXPECT_EQ(Window().GroupBox != nullptr, GetParam().bit == 0) << "the group combo box of bit 0 alone";
}

INSTANTIATE_TEST_SUITE_P(
    Bits, ViewerChartTools,
    ::testing::Values(TToolCase{0, {}}, TToolCase{1, {cmSwitchMode}}, TToolCase{2, {cmStartTime, cmBrowse}},
                      TToolCase{3, {cmAxesArrangement}}, TToolCase{4, {cmPrint}},
                      TToolCase{5, {cmSaveSettings, cmLoadSettings}}, TToolCase{6, {cmSettings}},
                      TToolCase{7, {cmSettings}}, TToolCase{8, {cmSettings}}, TToolCase{9, {cmSettings}},
                      TToolCase{10, {cmSettings}}, TToolCase{11, {cmSettings}}, TToolCase{12, {cmSettings}},
                      TToolCase{13, {cmSettings}}, TToolCase{14, {cmSettings}}));

TEST_F(ViewerChartTools, TheStateFollowsTheRunAndTheBrowsingAndOneAxisHasNoArrangementTool) {
  CViewer& v = *f->viewer;
  Rebuild(0x7FFF);
  ExpectGolden("viewer_chart_tools", vtest::WindowImage(top), 8, 0.02);
  vtool::CToolBox& box = *Window().ToolBox;
  EXPECT_TRUE(box.IsEnabled(cmSwitchMode));
  EXPECT_FALSE(box.IsEnabled(cmStartTime)) << "the start time only while browsing";
  EXPECT_FALSE(box.IsChecked(cmBrowse));
  v.chart.BrowseMode = 1;
  Window().UpdateToolState();
  EXPECT_TRUE(box.IsEnabled(cmStartTime));
  EXPECT_TRUE(box.IsChecked(cmBrowse));
  v.chart.BrowseMode = 0;
  // Not running: every tool disabled.
  v.StateFlags &= ~qk_vinst::sfRunning;
  Window().UpdateToolState();
  for (DWORD c : kAllTools) EXPECT_FALSE(box.IsEnabled(c)) << c;
  v.StateFlags |= qk_vinst::sfRunning;
  Window().UpdateToolState();
  // EnableCommand reaches the tool box.
  v.EnableCommand(cmPrint, false);
  EXPECT_FALSE(box.IsEnabled(cmPrint));
  v.EnableCommand(cmPrint, true);
  EXPECT_TRUE(box.IsEnabled(cmPrint));

}

// The arrangement tool's picture follows each switch of the arrangement.
TEST_F(ViewerChartTools, TheArrangementToolFollowsTheArrangement) {
  CViewer& v = *f->viewer;
  Rebuild(tcAxesArrange);
  const vtool::CToolButton* tool = Window().ToolBox->FindTool(cmAxesArrangement);
  ASSERT_NE(tool, nullptr);
  const vgr::TIcon icon = tool->Icon;
  const DWORD arrangement = v.chart.AxisStyle.Arrange;
  Window().ToggleAxesArrangement();
  ASSERT_NE(v.chart.AxisStyle.Arrange, arrangement);
  EXPECT_NE(tool->Icon, icon);
  Window().ToggleAxesArrangement();
  ASSERT_EQ(v.chart.AxisStyle.Arrange, arrangement);
  EXPECT_EQ(tool->Icon, icon);
}

TEST_F(ViewerChartTools, NoArrangementToolForOneAxisAndNoToolBoxInAPrintingCopy) {
  CViewer& v = *f->viewer;
  ASSERT_LE(v.chart.Axes->count, 1u);
  Rebuild(tcAxesArrange | tcPrint, 1);
  EXPECT_FALSE(Has(cmAxesArrangement));
  EXPECT_TRUE(Has(cmPrint));
  // A printing copy builds no tool box.
  v.chart.FlagWord |= csPrintCopy;
  Rebuild(0x7FFF, 1);
  EXPECT_EQ(Window().ToolBox, nullptr);
  v.chart.FlagWord &= ~csPrintCopy;
}

}  // namespace
}  // namespace vi_deview_test
