// The series and their sample buffers: merging into pixel columns, the
// bounded buffer with its summary slot, the searches by pixel and by date,
// and the series list.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "vchart/axis.h"
#include "vchart/series.h"
#include "vchart/timeaxis.h"
#include "chart_dates.h"
#include "vchtool/chtool.h"

namespace {

using namespace vchart;

using chart_test::At;
using chart_test::kJan2024;

// Drives a series on a real time axis and value axis and checks its samples, indexes and return
// values after each step. Values enter as a date and a number, which the axes turn into pixels, or
// as samples placed by hand, which keep the searches independent of the time scale. The fixture
// lays out the axes, attaches them and then allocates, so a test starts with an empty buffer of
// twice the requested size. Samples dropped at the front leave their newest in the summary slot,
// which several tests follow. The last test runs similar queries over a list of series.
struct SeriesFixture : ::testing::Test {
  CTimeAxis time;
  CAxis axis;
  CSeries series;
  void SetUp() override {
    time.Layout(800);
    time.SetStart(kJan2024);
    axis.Layout(400, false);  // 0 to 100 on 400 pixels
    // The series refers to the fixture's axes by address, so a test can lay them out again or
    // scroll them and later values follow the new scale without being attached anew.
    series.TimeAxis = &time;
    series.YAxis = &axis;
    series.Allocate(100);
  }
  // A sample placed by hand: column x, dated from a to b ms.
  static TSample Sample(INT x, std::int64_t a, std::int64_t b, double v = 1) {
    TSample s;
    s.Clear();
    s.X = x;
    // Y is just the whole part of the value, not a position from the axis, so samples made here
    // suit tests of columns, dates and values but not of heights.
    s.Y = INT(v);
    s.Start.JulianDate = At(a);
    s.Value = v;
    s.End.JulianDate = At(b);
    return s;
  }
  // A sample with a duration takes two steps: the first append opens it at a, the second lands in
  // the same column and moves its end to b. Add(10, 0, 100) thus leaves one sample from 0 to 100.
  // A failed assertion ends this helper, not the test that called it.
  void Add(INT x, std::int64_t a, std::int64_t b, double v = 1) {
    ASSERT_TRUE(series.AppendSample(Sample(x, a, a, v)));
    if (b != a) {
      TSample more = Sample(x, b, b, v);
      series.AppendSample(more);
    }
  }
};

TEST_F(SeriesFixture, ValuesOfOneColumnMergeIntoOneSample) {
  // The result tells whether a new sample was opened. False covers a merge as well as an ignored
  // value, so the count has to tell those two apart.
  EXPECT_TRUE(series.AppendValue(At(1000), 10));
  EXPECT_FALSE(series.AppendValue(At(1001), 30));
  EXPECT_FALSE(series.AppendValue(At(1002), 20));
  ASSERT_EQ(series.LastIndex, 0);
  const TSample& s = series.At(0);
  EXPECT_EQ(s.Count, 3u);
  EXPECT_EQ(s.Minimum, 10);
  EXPECT_EQ(s.Maximum, 30);
  EXPECT_EQ(s.Value, 20);
  // The sum is 10 + 30 + 20. Over a count of 3 that gives the 20 at which Y stands, while LowY and
  // HighY keep the spread from 10 to 30.
  EXPECT_EQ(s.Sum, 60);
  EXPECT_EQ(s.Y, axis.ValueToPos(20));
  EXPECT_EQ(s.LowY, axis.ValueToPos(10));
  EXPECT_EQ(s.HighY, axis.ValueToPos(30));
  EXPECT_EQ(s.End.JulianDate, At(1002));
  EXPECT_TRUE(series.HasMergedSamples());
  // A value at the newest sample's end, or before it, is ignored.
  EXPECT_FALSE(series.AppendValue(At(1002), 99));
  EXPECT_FALSE(series.AppendValue(At(500), 99));
  EXPECT_EQ(series.At(0).Count, 3u);
  EXPECT_TRUE(series.AppendValue(At(2000), 50));
  EXPECT_EQ(series.LastIndex, 1);
  EXPECT_EQ(series.At(1).X, time.TimeToPos(At(2000)));
}

TEST_F(SeriesFixture, PrependedValuesGoInFrontOrMergeIntoTheOldest) {
  EXPECT_TRUE(series.AppendValue(At(10000), 5));
  EXPECT_TRUE(series.PrependValue(At(5000), 7));
  EXPECT_EQ(series.LastIndex, 1);
  EXPECT_EQ(series.At(0).Value, 7);
  EXPECT_FALSE(series.PrependValue(At(4999), 9));  // same column, older: merged
  EXPECT_EQ(series.At(0).Count, 2u);
  // Merging at the front moves the start back and leaves the end alone, so the sample now covers
  // 4999 to 5000.
  EXPECT_EQ(series.At(0).Start.JulianDate, At(4999));
  EXPECT_EQ(series.At(0).End.JulianDate, At(5000));
  EXPECT_FALSE(series.PrependValue(At(5000), 9));  // not older: ignored
  EXPECT_EQ(series.At(0).Count, 2u);
}

TEST_F(SeriesFixture, ResizeKeepsTheNewestSamples) {
  series.Allocate(5);
  ASSERT_EQ(series.Capacity, 10);
  for (int i = 0; i < 10; ++i) Add(i * 10, i * 100, i * 100, i);
  series.Resize(5);
  EXPECT_EQ(series.LastIndex, 9);
  series.Resize(2);
  // Capacity 4 keeps the columns 60 to 90 of the ten samples. The newest one dropped, column 50,
  // moves into the summary slot.
  EXPECT_EQ(series.Capacity, 4);
  EXPECT_EQ(series.LastIndex, 3);
  EXPECT_EQ(series.At(0).X, 60);
  EXPECT_EQ(series.At(3).X, 90);
  EXPECT_EQ(series.Summary().X, 50);
  series.Resize(8);
  EXPECT_EQ(series.Capacity, 16);
  // Growing again brings nothing back: the six dropped samples are gone for good.
  EXPECT_EQ(series.LastIndex, 3);
  EXPECT_EQ(series.At(3).X, 90);
  series.Allocate(0);
  // A request of 0 is raised to 1, so even then the buffer has room for two samples.
  EXPECT_EQ(series.RequestedSize, 1);
  EXPECT_EQ(series.Capacity, 2);
  series.Allocate(100);
  EXPECT_EQ(series.Capacity, 200);
}

TEST_F(SeriesFixture, FindPosByMode) {
  Add(10, 0, 0);
  Add(20, 100, 100);
  Add(31, 200, 200);
  INT i = -1;
  EXPECT_FALSE(series.FindPos(40, kPosAtOrBefore, i));
  EXPECT_EQ(i, 2);
  // The samples lie at 10, 20 and 31. An exact search that misses answers false but still gives
  // the nearest index. The halfway point between 20 and 31 is 25 in whole pixels: 24 goes to the
  // earlier sample, 25 already to the later one.
  struct Row {
    INT x, mode, index;
    bool answer;
  } rows[] = {
      {20, kPosExact, 1, true}, {24, kPosExact, 1, false}, {26, kPosExact, 2, false},
      {24, kPosAtOrBefore, 1, true}, {24, kPosAtOrAfter, 2, true}, {25, kPosNearest, 2, true},
      {24, kPosNearest, 1, true}, {5, kPosAtOrAfter, 0, true}, {-3, kPosNearest, 0, true},
      {31, kPosAtOrBefore, 2, true},
  };
  for (const Row& r : rows) {
    i = -1;
    EXPECT_EQ(series.FindPos(r.x, r.mode, i), r.answer) << r.x << " mode " << r.mode;
    EXPECT_EQ(i, r.index) << r.x << " mode " << r.mode;
  }
  series.ReadPos = 1;  // the search starts at the read position
  // The sample at 10 would be the right answer for column 12, but it lies before the read
  // position, so the search settles for index 1 although column 20 is further on.
  EXPECT_TRUE(series.FindPos(12, kPosAtOrBefore, i));
  EXPECT_EQ(i, 1);
  INT a = -1, b = -1;
  series.ReadPos = 0;
  // The range reaches out to the neighbours: for 15 to 25 it includes the samples at 10 and 31,
  // not just the one at 20 inside.
  EXPECT_TRUE(series.FindRange(15, 25, a, b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 2);
}

TEST_F(SeriesFixture, FindTimeByMode) {
  INT i = 0;
  EXPECT_FALSE(series.FindTime(At(0), kTimeNearest, i));
  EXPECT_EQ(i, -1);
  Add(10, 0, 100);
  Add(20, 300, 400);
  // The samples span 0 to 100 and 300 to 400. In the gap, 150 gives the earlier one in mode 0 and
  // the later one in mode 1. Mode 2 weighs the distances: 249 is 149 from the first and 51 from
  // the second, while 200 is 100 from both and stays with the earlier.
  struct Row {
    std::int64_t ms;
    INT mode, index;
  } rows[] = {{-50, 0, 0}, {500, 0, 1}, {50, 1, 0}, {350, 0, 1}, {150, 0, 0}, {150, 1, 1},
              {150, 2, 0}, {249, 2, 1}, {200, 2, 0}};
  for (const Row& r : rows) {
    EXPECT_TRUE(series.FindTime(At(r.ms), r.mode, i));
    EXPECT_EQ(i, r.index) << r.ms << " mode " << r.mode;
  }
  EXPECT_TRUE(series.SeekTime(At(260), kTimeNearest));
  EXPECT_EQ(series.Cursor, 1);
  // The date goes in and out. Going back from 250 finds the sample that ended at 100 and returns
  // that end; going forward from 150 returns 400, the end of the next one.
  double d = At(250);
  EXPECT_TRUE(series.CursorBackTo(d));
  EXPECT_EQ(series.Cursor, 0);
  EXPECT_EQ(d, At(100));
  d = At(150);
  EXPECT_TRUE(series.CursorForwardTo(d));
  EXPECT_EQ(series.Cursor, 1);
  EXPECT_EQ(d, At(400));
}

TEST_F(SeriesFixture, MinMaxBetweenDates) {
  double lo = 0, hi = 0;
  EXPECT_FALSE(series.MinMaxBetween(At(0), At(10), lo, hi));
  Add(10, 0, 100, 5);
  Add(20, 200, 300, 8);
  Add(30, 400, 500, 2);
  EXPECT_TRUE(series.MinMaxBetween(At(150), At(500), lo, hi));
  EXPECT_EQ(lo, 2);
  EXPECT_EQ(hi, 8);
  EXPECT_TRUE(series.MinMaxBetween(At(150), At(250), lo, hi));  // the first found already ends later
  // The answer can be true with no sample counted: the one from 200 to 300 starts in the range but
  // ends after 250. The limits then stay at their starting extremes, with lo above hi, which a
  // caller has to expect.
  EXPECT_EQ(lo, DBL_MAX);
  EXPECT_EQ(hi, -DBL_MAX);
  EXPECT_FALSE(series.MinMaxBetween(At(450), At(900), lo, hi));
}

TEST_F(SeriesFixture, DropsShiftsAndTrims) {
  for (int i = 0; i < 6; ++i) Add(i * 10, i * 100, i * 100 + 50, i);
  series.SeekRead(At(200));
  EXPECT_EQ(series.ReadPos, 2);
  series.DropRead();
  EXPECT_EQ(series.LastIndex, 3);
  EXPECT_EQ(series.At(0).X, 20);
  // Two samples were dropped, columns 0 and 10, and the summary holds the newer. It then serves as
  // the predecessor of index 0.
  EXPECT_EQ(series.Summary().X, 10);
  TSample before;
  EXPECT_TRUE(series.GetPredecessor(0, before));
  EXPECT_EQ(before.X, 10);
  series.DropAfter(At(420));
  // The sample from 400 to 450 goes too, since it ends after 420 although it starts before.
  EXPECT_EQ(series.LastIndex, 1);
  series.ShiftPixels(-5);
  EXPECT_EQ(series.At(0).X, 15);
  EXPECT_EQ(series.Summary().X, 5);
  // Opens two slots at the front, so what was at index 0 is now at index 2.
  series.ShiftBack(2);
  EXPECT_EQ(series.LastIndex, 3);
  EXPECT_EQ(series.At(2).X, 15);
  EXPECT_EQ(series.At(0).X, 0);
  series.DropFirst(2);
  EXPECT_EQ(series.At(0).X, 15);
  // Asking for more than the two samples left simply empties the series.
  series.DropFirst(5);
  EXPECT_TRUE(series.Empty());
  TSample s;
  EXPECT_FALSE(series.GetSample(0, s));
  EXPECT_TRUE(s.IsEmpty());
  EXPECT_EQ(s.X, vchart_::kNoPixel);
}

TEST_F(SeriesFixture, ValuesThatAreNoNumbersLieAtTheBottom) {
  // The range is moved off zero and laid out again, so that the bottom is the position of 10 and
  // cannot be mistaken for that of 0.
  axis.RangeFrom = 10;
  axis.Layout(400, false);
  const INT bottom = axis.ValueToPos(10);
  EXPECT_TRUE(series.AppendValue(At(1000), std::nan("")));
  EXPECT_EQ(series.At(0).Y, bottom);
  // A fault merged into a column leaves the average at the bottom as well.
  EXPECT_TRUE(series.AppendValue(At(2000), 50));
  // Zero times infinity is not a number, and one such value spoils the whole sum. It is still
  // counted, hence the 2 below.
  EXPECT_FALSE(series.AppendValue(At(2001), 0.0 * HUGE_VAL));
  EXPECT_EQ(series.At(1).Y, bottom);
  EXPECT_EQ(series.At(1).Count, 2u);
}

// An hour of a 10 Hz signal while the window scrolls along with it.
TEST_F(SeriesFixture, AnHourOfTenHertzStaysWithinTheBuffer) {
  time.ScrollStep = 1000;
  time.Interval = 10;  // 100 values a window: the buffer reaches back before it
  // Ten seconds on 800 pixels are 8 pixels for each 100 ms step, so no two values share a column
  // and each append below has to open a sample.
  time.Layout(800);
  time.SetStart(kJan2024);
  bool droppedWhileRead = false;
  for (int k = 0; k < 36000; ++k) {
    const double date = At(std::int64_t(k) * 100);
    if (date >= time.End.JulianDate) {
      INT shift = 0;
      ASSERT_TRUE(time.ScrollTo(date, shift));
      // The stored columns belong to the old window and have to move by the scrolled distance
      // before anything is appended. Seeking to the new start then marks what lies before the
      // window as free to drop.
      series.ShiftPixels(-shift);
      series.SeekRead(time.Start.JulianDate);
    }
    const bool full = series.LastIndex == series.Capacity - 1;
    TSample dropped;
    // Taken before the append, which overwrites the slot. With a read position above 0 everything
    // before it goes and the last of those becomes the summary; at 0 just the oldest sample goes.
    if (full) series.GetSample(series.ReadPos > 0 ? series.ReadPos - 1 : 0, dropped);
    if (full && series.ReadPos > 0) droppedWhileRead = true;
    const double v = 50 + 40 * std::sin(k * 0.01);
    ASSERT_TRUE(series.AppendValue(date, v)) << k;
    ASSERT_LE(series.LastIndex + 1, 200);
    if (full) {
      EXPECT_EQ(series.Summary().Start.JulianDate, dropped.Start.JulianDate) << k;
      EXPECT_EQ(series.Summary().Value, dropped.Value) << k;
    }
    EXPECT_EQ(series.At(series.LastIndex).X, time.TimeToPos(date));
  }
  // Makes sure the run did reach the case of dropping up to the read position, as the checks in
  // the loop would also pass without it.
  EXPECT_TRUE(droppedWhileRead);
  EXPECT_EQ(series.Capacity, 200);
}

// A full buffer whose read position stays at 0 drops its oldest sample
// into the summary slot; nothing is written past the block.
TEST_F(SeriesFixture, FullBufferAtReadPositionZero) {
  series.Allocate(3);
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(series.AppendSample(Sample(i, i * 10, i * 10, i)));
    ASSERT_LE(series.LastIndex, series.Capacity - 1);
    ASSERT_LE(series.Cursor, series.LastIndex);
  }
  // Of the columns 0 to 49 the six newest remain, 44 to 49, with 43 in the summary slot.
  EXPECT_EQ(series.LastIndex, 5);
  EXPECT_EQ(series.At(0).X, 44);
  EXPECT_EQ(series.At(5).X, 49);
  EXPECT_EQ(series.Summary().X, 43);
}

TEST(SeriesList, OperationsOverAllSeries) {
  CTimeAxis time;
  time.Layout(800);
  time.SetStart(kJan2024);
  CAxis axis;
  axis.Flags |= kAxisAutoRange;
  axis.Layout(400, false);
  CSeriesList list;
  EXPECT_FALSE(list.AddSeries("A.x", ""));
  EXPECT_FALSE(list.AddSeries("B.y", "ax"));
  EXPECT_FALSE(list.AddSeries("A.x", "other"));
  // A name is held once: the second A.x adds nothing, although it names another axis. The result
  // of AddSeries is false for the new names too, so the count is what shows it.
  ASSERT_EQ(list.count, 2u);
  list.SetAxes(&time, &axis);
  list.AllocateAll(50);
  EXPECT_TRUE(list.AppendByName("A.x", At(1000), 10));
  EXPECT_TRUE(list.AppendByName("A.x", At(20000), 30));
  EXPECT_TRUE(list.AppendByName("B.y", At(5000), -4));
  EXPECT_FALSE(list.AppendByName("C.z", At(5000), 1));
  double first = 0, second = 0;
  EXPECT_TRUE(list.FirstTimes(first, second));
  EXPECT_EQ(first, At(1000));
  EXPECT_EQ(second, At(5000));
  EXPECT_TRUE(list.LastTimes(first, second));
  // The dates come out in ascending order, not in list order: B.y ends at 5000 and A.x, first in
  // the list, at 20000.
  EXPECT_EQ(first, At(5000));
  EXPECT_EQ(second, At(20000));
  double latest = At(0);
  EXPECT_TRUE(list.LatestEndUpTo(At(10000), latest));
  EXPECT_EQ(latest, At(5000));
  double end = 0;
  EXPECT_TRUE(list.FirstEndAfter(At(1000), end));
  // The search is strict: A.x has an end at exactly 1000, which does not count as after it.
  EXPECT_EQ(end, At(5000));
  INT x = time.TimeToPos(At(4000));
  EXPECT_TRUE(list.NearestAt(x));
  // The column is replaced by that of the sample found, and current moves to its series: 4000 is
  // 1000 away from the value of B.y but 3000 from the nearest of A.x.
  EXPECT_EQ(x, time.TimeToPos(At(5000)));
  EXPECT_EQ(list.current, list.last);

  axis.ResetDataRange();
  EXPECT_TRUE(list.CollectAxisRanges(At(0), At(60000)));
  EXPECT_EQ(axis.DataMinimum, -4);
  EXPECT_EQ(axis.DataMaximum, 30);
  // A second pass over the same dates widens nothing and answers false, which is why the data
  // range is reset before the first.
  EXPECT_FALSE(list.CollectAxisRanges(At(0), At(60000)));

  static_cast<CSeries*>(list.first)->Visible = 0;
  CSeries* s = nullptr;
  EXPECT_EQ(list.CountVisible(), 1u);
  // The index counts visible series from 0, so with the first one hidden, 0 means B.y and 1 is
  // already past the end.
  EXPECT_TRUE(list.GetVisibleAt(0, s));
  EXPECT_EQ(s, list.last);
  EXPECT_FALSE(list.GetVisibleAt(1, s));

  CSeriesList copy;
  list.CopyTo(copy);
  ASSERT_EQ(copy.count, 2u);
  EXPECT_TRUE(copy.FindByName("B.y") != nullptr);
  EXPECT_STREQ(copy.FindByName("B.y")->AxisName, "ax");
  // Copying takes over the names and axis names but no samples.
  EXPECT_TRUE(copy.FindByName("B.y")->Empty());
  list.ResetAll();
  EXPECT_TRUE(static_cast<CSeries*>(list.last)->Empty());
}

}  // namespace
