// Browsing over the merger's locked snapshot: entering locks it and reads
// the last window of the data; paging back reads the earlier windows and
// ends at the first data time without asking the merger for more; paging
// forward comes back; leaving unlocks it and the window follows the
// kernel's time again. And the first page read of a window: no data at
// its start goes on paging, a page of exactly 100 values posts the next
// step, which then ends. A group change, a mode switch, new content or a
// new chart model while browsing reads the browsed window again.
#include <gtest/gtest.h>

#include "reading_fixture.h"
#include "vchtool/chtool.h"
#include "viewer_host.h"

namespace vi_deview_test {
namespace {

using namespace vi_deview;

class ViewerBrowsing : public CPluginSuite {};

int MergerReads(const CTestMerger& m) { return m.ValueReads() + m.Calls[CTestMerger::kRange]; }

TEST_F(ViewerBrowsing, PagesOverTheLockedSnapshotAndBackToTheCurrentTime) {
  CReadingFixture f;
  // Ten minutes of data, a sample every 100 ms, up to the kernel's time.
  const double first = f.day0 - 540000 * kMs;
  f.elements[0]->Fill(first, 6000, 100);
  vi_deview::CViewer& v = *f.viewer;
  v.ApplyBrowseMode(false);
  EXPECT_EQ(f.merger->Locks, 1) << "the snapshot locked";
  EXPECT_NE(v.MergerLock, qk_data::kNoMergerHandle);
  EXPECT_EQ(v.chart.BrowseMode, 1);
  ASSERT_TRUE(f.PumpIdle());
  EXPECT_EQ(f.merger->Calls[CTestMerger::kRange], 1);
  EXPECT_DOUBLE_EQ(v.chart.Browse.FirstData.JulianDate, first);
  EXPECT_EQ(f.LastBuffered(), 5999.0) << "the last window of the data";
  EXPECT_LE(f.viewer->MostInEvent, 100);

  // Back page by page to the first data time.
  std::vector<double> starts;
  for (int page = 0; page < 20; ++page) {
    const int before = MergerReads(*f.merger);
    v.BrowsePrevPage();
    ASSERT_TRUE(f.PumpIdle());
    if (MergerReads(*f.merger) == before) break;
    starts.push_back(v.chart.TimeAxis.Start.JulianDate);
  }
  ASSERT_FALSE(starts.empty());
  // The last page starts on the scroll step at or below the first data
  // time (the time axis moves by whole milliseconds of the Julian dates,
  // and a first time a fraction of a millisecond below a step floors to
  // the step before).
  const double step = double(v.chart.TimeAxis.ScrollStep) * kMs;
  EXPECT_LE(starts.back(), first) << "the last page starts at the first data time's step";
  EXPECT_GT(starts.back(), first - step - 2 * kMs) << "the last page starts at the first data time's step";
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_LT(starts[i], starts[i - 1]);
  EXPECT_GE(starts.size(), 9u) << "nine windows of a minute before the last";
  EXPECT_LE(starts.size(), 10u);
  vchart::CSeries* s = nullptr;
  ASSERT_TRUE(v.chart.Series->GetAt(0, s));
  ASSERT_FALSE(s->Empty());
  EXPECT_NEAR(s->At(0).Start.JulianDate, first, kMs / 2) << "the first page holds the first value";
  EXPECT_EQ(s->At(0).Minimum, 0.0);
  const int reads = MergerReads(*f.merger);
  v.BrowsePrevPage();
  EXPECT_EQ(MergerReads(*f.merger), reads) << "nothing asked for at the first data time";
  EXPECT_EQ(v.readState, rsIdle);

  // Forward again to the last window.
  int forward = 0;
  for (; forward < 20; ++forward) {
    const int before = MergerReads(*f.merger);
    v.BrowseNextPage();
    ASSERT_TRUE(f.PumpIdle());
    if (MergerReads(*f.merger) == before) break;
  }
  EXPECT_GE(forward, 9);
  EXPECT_GE(v.chart.TimeAxis.End.JulianDate, v.chart.Browse.LastData.JulianDate);
  EXPECT_EQ(f.LastBuffered(), 5999.0);

  // Leaving unlocks; the window ends at the kernel's time rounded up to the
  // scroll step and the live read fills it again.
  f.compiler.StepJD += 500 * kMs;
  v.ApplyBrowseMode(false);
  EXPECT_EQ(f.merger->Unlocks, 1);
  EXPECT_EQ(v.MergerLock, qk_data::kNoMergerHandle);
  EXPECT_EQ(v.chart.BrowseMode, 0);
  EXPECT_NEAR(v.chart.TimeAxis.End.JulianDate, vchtool::JDCeilToStep(f.compiler.StepJD, v.chart.TimeAxis.ScrollStep),
              kMs / 2);
  ASSERT_TRUE(f.PumpIdle());
  EXPECT_EQ(f.LastBuffered(), 5999.0);
  EXPECT_EQ(f.elements[0]->Held.size(), 0u);
}

// A new window length in history mode reads the view saved before it
// again, for the length: the window keeps its end; a saved cursor that the
// shorter window leaves takes its start along; with no visible series it
// ends at the saved last data time.
TEST_F(ViewerBrowsing, TheSavedViewIsReadAgainForTheNewWindowLength) {
  struct TCase {
    const char* name;
    bool visible;
    bool cursor;  // a cursor 10 s after the saved start, else none
  };
  for (const TCase c : {TCase{"visible series", true, false}, TCase{"a cursor left outside", true, true},
                        TCase{"no visible series", false, false}}) {
    SCOPED_TRACE(c.name);
    CReadingFixture f;
    const double first = f.day0 - 540000 * kMs;
    f.elements[0]->Fill(first, 6000, 100);
    vi_deview::CViewer& v = *f.viewer;
    v.ApplyBrowseMode(false);
    ASSERT_TRUE(f.PumpIdle());
    for (int page = 0; page < 3; ++page) {
      v.BrowsePrevPage();
      ASSERT_TRUE(f.PumpIdle());
    }
    const vchart::CTimeAxis& axis = v.chart.TimeAxis;
    const double savedStart = axis.Start.JulianDate, savedEnd = axis.End.JulianDate;
    const double savedLast = v.chart.Browse.LastData.JulianDate;
    ASSERT_LT(savedEnd, savedLast - 60000 * kMs) << "a window in the middle of the data";
    const double cursor = vchtool::JDAdd(0, savedStart, 10000);
    v.chart.Browse.CursorDate = c.cursor ? cursor : -1.0;
    vchart::CSeries* s = nullptr;
    ASSERT_TRUE(v.chart.Series->GetAt(0, s));
    s->Visible = c.visible ? 1 : 0;

    v.requestQueue->PostRealPair(rqWindowAndGrid, 30, 4, false);
    v.ProcessRequests();
    ASSERT_EQ(v.chart.TimeAxis.IntervalMs, 30000);
    v.SendCommand(cmRereadWindow);
    ASSERT_TRUE(f.PumpIdle());
    const double step = double(axis.ScrollStep) * kMs;
    const double end = c.visible ? savedEnd : vchtool::JDCeilToStep(savedLast, axis.ScrollStep);
    const double start = c.cursor ? vchtool::JDFloorToStep(cursor, axis.ScrollStep) : vchtool::JDAdd(0, end, -30000);
    EXPECT_NEAR(axis.Start.JulianDate, start, step / 2);
    EXPECT_NEAR(axis.End.JulianDate, vchtool::JDAdd(0, start, 30000), step / 2);
    EXPECT_EQ(v.readFlags & rfRestoreView, 0u);
    if (c.cursor) {
      EXPECT_DOUBLE_EQ(v.chart.Browse.CursorDate, cursor);
    }
  }
}

// A group changed while browsing reads the browsed window again for the
// group's series and keeps the view: the window stays, and no saved view
// is left to move a later read.
TEST_F(ViewerBrowsing, AGroupChangedWhileBrowsingReadsTheSavedWindowForItsSeries) {
  CReadingFixture f(2);
  const double first = f.day0 - 540000 * kMs;
  f.elements[0]->Fill(first, 6000, 100);
  f.elements[1]->Fill(first + 3000 * kMs, 6000, 100);
  vi_deview::CViewer& v = *f.viewer;
  const DWORD number = AppendGroupOf(v, "s.e1");
  ASSERT_NE(number, 0u);
  v.ApplyBrowseMode(false);
  ASSERT_TRUE(f.PumpIdle());
  for (int page = 0; page < 2; ++page) {
    v.BrowsePrevPage();
    ASSERT_TRUE(f.PumpIdle());
  }
  const vchart::CTimeAxis& axis = v.chart.TimeAxis;
  const double savedStart = axis.Start.JulianDate, savedEnd = axis.End.JulianDate;

  v.SelectGroup(number, false);
  ASSERT_TRUE(f.PumpIdle());
  ASSERT_NE(v.chart.BrowseMode, 0);
  EXPECT_EQ(v.readFlags & rfRestoreView, 0u);
  EXPECT_DOUBLE_EQ(axis.Start.JulianDate, savedStart);
  EXPECT_DOUBLE_EQ(axis.End.JulianDate, savedEnd);
  vchart::CSeries* s = v.chart.Series->FindSeries("s.e1", 0);
  ASSERT_NE(s, nullptr);
  ASSERT_FALSE(s->Empty()) << "the group's series read in the browsed window";
  EXPECT_GE(s->At(0).Start.JulianDate, vchtool::JDAdd(0, savedStart, -6000)) << "from the window's start";
  EXPECT_LE(s->At(0).Start.JulianDate, vchtool::JDAdd(0, savedStart, 6000));
}

// A mode switch, new content settings, a new chart model or series
// emptied for the Y axes while browsing: the browsed window is read once
// more, and no saved view is left for a later read.
TEST_F(ViewerBrowsing, WindowsMadeAgainWhileBrowsingReadTheBrowsedWindowAgain) {
  struct TCase {
    const char* name;
    void (*change)(vi_deview::CViewer& v, CReadingFixture& f);
  };
  const TCase cases[] = {
      {"the mode switched to the table and back",
       [](vi_deview::CViewer& v, CReadingFixture& f) {
         for (DWORD mode : {1u, 0u}) {
           v.SwitchMode();
           ASSERT_EQ(v.chart.ViewMode, mode);
           ASSERT_TRUE(f.PumpIdle());
           ASSERT_NE(v.chart.BrowseMode, 0) << mode;
           EXPECT_EQ(v.readFlags & rfRestoreView, 0u) << mode;
         }
       }},
      {"new content",
       [](vi_deview::CViewer& v, CReadingFixture& f) {
         auto* content = new CDataViewerChart;
         content->Content = v.chart.Content & ~vchart::kContentLegend;
         content->Options.Orientation = v.chart.Options.Orientation;
         vchart::CChart* object = content;
         v.requestQueue->PostObject(rqContent, object, false);
         v.ProcessRequests();
         ASSERT_TRUE(f.PumpIdle());
       }},
      {"a new chart model",
       [](vi_deview::CViewer& v, CReadingFixture& f) {
         // The model's windows are made again out of browsing; the read
         // comes back to the browsed window, not the last one of the data.
         const double start = v.chart.TimeAxis.Start.JulianDate;
         ASSERT_LT(start, v.chart.Browse.LastData.JulianDate - 60000 * kMs);
         auto* model = new CDataViewerChart;
         model->ResetLists();
         v.chart.CopyAllTo(*model);
         vchart::CChart* object = model;
         v.requestQueue->PostObject(rqChartModel, object, false);
         v.ProcessRequests();
         ASSERT_TRUE(f.PumpIdle());
         // (The saved window put back on the scroll step.)
         const double step = double(v.chart.TimeAxis.ScrollStep) * kMs;
         EXPECT_NEAR(v.chart.TimeAxis.Start.JulianDate, start, step) << "the browsed window";
         EXPECT_NE(v.MergerLock, qk_data::kNoMergerHandle) << "the snapshot locked again";
       }},
      {"the series emptied for a rearrangement of the Y axes",
       [](vi_deview::CViewer& v, CReadingFixture& f) {
         const double start = v.chart.TimeAxis.Start.JulianDate;
         ASSERT_NE(v.chartWindow, nullptr);
         v.chartWindow->ClearAndReread();
         vchart::CSeries* s = nullptr;
         ASSERT_TRUE(v.chart.Series->GetAt(0, s));
         ASSERT_TRUE(s->Empty());
         ASSERT_TRUE(f.PumpIdle());
         EXPECT_DOUBLE_EQ(v.chart.TimeAxis.Start.JulianDate, start) << "where it was";
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    CReadingFixture f;
    f.elements[0]->Fill(f.day0 - 540000 * kMs, 6000, 100);
    vi_deview::CViewer& v = *f.viewer;
    v.ApplyBrowseMode(false);
    ASSERT_TRUE(f.PumpIdle());
    v.BrowsePrevPage();
    ASSERT_TRUE(f.PumpIdle());
    c.change(v, f);
    ASSERT_NE(v.chart.BrowseMode, 0);
    EXPECT_EQ(v.readFlags & rfRestoreView, 0u);
    const vchart::CTimeAxis& axis = v.chart.TimeAxis;
    vchart::CSeries* s = nullptr;
    ASSERT_TRUE(v.chart.Series->GetAt(0, s));
    ASSERT_FALSE(s->Empty()) << "the browsed window read again";
    EXPECT_LE(s->At(0).Start.JulianDate, vchtool::JDAdd(0, axis.Start.JulianDate, 6000));
    EXPECT_GE(s->At(s->LastIndex).Start.JulianDate, vchtool::JDAdd(0, axis.End.JulianDate, -6000))
        << "the whole window";
  }
}

// The first page of a browse read: the window starts before the data
// (no data at its start, paging goes on from the record's position); with
// exactly 100 values the full step posts 1224 and the next one ends.
TEST_F(ViewerBrowsing, NoDataAtTheWindowStartAndAPageOfExactly100Values) {
  struct TCase {
    int count;
    int nextSteps;  // the 1224 commands of the read
  };
  const TCase cases[] = {{100, 1}, {99, 0}, {250, 2}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.count);
    CReadingFixture f;
    f.elements[0]->Fill(f.day0 + 1000 * kMs, c.count, 100);
    vi_deview::CViewer& v = *f.viewer;
    v.ApplyBrowseMode(false);
    ASSERT_TRUE(f.PumpIdle());
    EXPECT_EQ(f.viewer->Values, c.count);
    EXPECT_LE(f.viewer->MostInEvent, 100);
    int next = 0;
    for (DWORD command : f.viewer->Commands) next += command == cmGetNextValue ? 1 : 0;
    EXPECT_EQ(next, c.nextSteps);
    EXPECT_EQ(v.readState, rsIdle);
    EXPECT_NE(v.readFlags & rfBrowseShown, 0u) << "the browse display set up";
  }
}

// The values each series of a browse read holds (a pixel column counts
// the values merged into it).
DWORD ShownValues(vi_deview::CViewer& v, DWORD series) {
  vchart::CSeries* s = nullptr;
  DWORD n = 0;
  if (!v.chart.Series->GetAt(series, s)) return 0;
  for (INT i = 0; !s->Empty() && i <= s->LastIndex; ++i) n += s->At(i).Count;
  return n;
}

// Two elements archived at the same moments give equal stamps one after
// the other: each goes on, so both series hold the whole window. A
// database that answers one element's stamp twice ends that step instead
// of reading the same value again and again.
TEST_F(ViewerBrowsing, EqualStampsOfTwoElementsAreBothReadAndARepeatedAnswerEndsTheStep) {
  {
    CReadingFixture f(2);
    const double first = f.day0 + 500 * kMs;
    f.elements[0]->Fill(first, 250, 100);
    f.elements[1]->Fill(first, 250, 100);
    vi_deview::CViewer& v = *f.viewer;
    v.ApplyBrowseMode(false);
    ASSERT_TRUE(f.PumpIdle());
    EXPECT_EQ(f.LastBuffered(0), 249.0);
    EXPECT_EQ(f.LastBuffered(1), 249.0);
    EXPECT_EQ(ShownValues(v, 0), 250u);
    EXPECT_EQ(ShownValues(v, 1), 250u) << "the second element's values at the same stamps";
  }
  {
    CReadingFixture f;
    CScriptedArchive& e = *f.elements[0];
    e.Fill(f.day0 + 500 * kMs, 250, 100);
    // The database answers the 100th sample's stamp twice.
    e.Samples.insert(e.Samples.begin() + 100, e.Samples[99]);
    vi_deview::CViewer& v = *f.viewer;
    v.ApplyBrowseMode(false);
    ASSERT_TRUE(f.PumpIdle()) << "the read ends";
    EXPECT_LE(ShownValues(v, 0), 251u);
    EXPECT_LE(f.viewer->MostInEvent, 100);
  }
}

}  // namespace
}  // namespace vi_deview_test
