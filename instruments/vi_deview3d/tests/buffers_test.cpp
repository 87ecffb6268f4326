// The sample buffers: one buffer's growth, merging, refusal, dropping and
// seeking, and the list's rebuilding and syncing with a chart model's
// series, its value conversion and its time searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "vchart/axis.h"
#include "vchtool/chtool.h"
#include "vi_cdeview/form.h"
#include "vi_deview3d/buffers.h"
#include "vi_deviewdl/chart.h"

namespace vi_deview3d_test {
namespace {

using namespace vi_deview3d;

// A day's fraction per second, so that the stamps are easy to read.
constexpr double kSecond = 1.0 / 86400.0;
// A double of this size still resolves about 40 microseconds, so stamps half a second apart stay
// distinct.
constexpr double kDay = 2460000.5;

// Leaves minimum and maximum unset; the tests expect Append to derive them from value.
TSample3D SampleAt(double seconds, double value) {
  TSample3D s;
  s.time.JulianDate = kDay + seconds * kSecond;
  s.value = value;
  return s;
}

// The lines the debug output receives while the object lives.
class CDebugLines {
 public:
  // The sink captures this object's address, so the destructor has to remove it before Lines goes
  // away.
  CDebugLines() {
    dbgcon::Enable(true);
    dbgcon::SetSink([this](const std::string& line) { Lines.push_back(line); });
  }
  ~CDebugLines() {
    dbgcon::SetSink({});
    dbgcon::Enable(false);
  }
  // The numbers the lines that hold the label end with.
  std::vector<int> Numbers(const std::string& label) const {
    std::vector<int> out;
    for (const std::string& l : Lines) {
      const std::size_t at = l.find(label);
      // The label must be followed by a number, since stoi throws otherwise.
      if (at != std::string::npos) out.push_back(std::stoi(l.substr(at + label.size())));
    }
    return out;
  }
  std::vector<std::string> Lines;
};

// A buffer of samples at the given seconds, value = second.
void Fill(CSeriesBuffer& b, std::initializer_list<double> seconds) {
  // The two null pointers stand in for owner objects, so these tests run without a chart model.
  b.Init(nullptr, nullptr, kBufferBlock);
  for (double s : seconds) b.Append(SampleAt(s, s));
}

TEST(SeriesBuffer, GrowsBy200AndKeepsWhatItHolds) {
  CDebugLines debug;
  CSeriesBuffer b;
  b.Init(nullptr, nullptr, kBufferBlock);
  // The first value is 5 rather than 0, so that minimum and maximum cannot pass by being left at
  // zero. The loop that compares values with indices therefore starts at 1.
  ASSERT_TRUE(b.Append(SampleAt(0, 5)));
  EXPECT_EQ(b.Last, 0);
  EXPECT_EQ(b.Cursor, 0);
  EXPECT_EQ(b.At(0).minimum, 5);
  EXPECT_EQ(b.At(0).maximum, 5);
  // Brings the buffer to 199 samples, one short of its first block.
  for (int i = 1; i < 199; ++i) ASSERT_TRUE(b.Append(SampleAt(i, i)));
  EXPECT_EQ(b.Capacity, 200);
  EXPECT_TRUE(debug.Numbers("Realloc:").empty());
  ASSERT_TRUE(b.Append(SampleAt(199, 199))) << "the 200th sample";
  EXPECT_EQ(b.Capacity, 200);
  // The 201st sample is the first that does not fit: the capacity goes from 200 to 400, with
  // exactly one trace line.
  ASSERT_TRUE(b.Append(SampleAt(200, 200)));
  EXPECT_EQ(b.Capacity, 400);
  EXPECT_EQ(debug.Numbers("Realloc:"), std::vector<int>{400});
  EXPECT_EQ(b.Last, 200);
  for (int i = 1; i <= 200; ++i) ASSERT_EQ(b.At(i).value, i) << i;
  EXPECT_EQ(b.At(0).value, 5);
  // The chosen stamps lie on both sides of the old limit, which shows that the search dates were
  // carried over along with the samples.
  for (int i : {0, 150, 199, 200}) {
    b.Seek(SampleAt(i, 0).time.JulianDate, kSeekAtOrAfter);
    EXPECT_EQ(b.Cursor, i) << "found across the growth";
  }
  // 300 is below the present 400, so the request is refused and the capacity stays.
  EXPECT_FALSE(b.Grow(300)) << "never shrinks";
  EXPECT_EQ(b.Capacity, 400);
}

TEST(SeriesBuffer, EqualStampsMergeAndEarlierOnesAreRefused) {
  CSeriesBuffer b;
  Fill(b, {1, 2});
  // The cases run in order on one buffer and build on each other: the third row expects the
  // minimum 1 and maximum 9 left by the first two.
  struct TCase {
    double second, value;
    bool stored;
    double minimum, maximum, newest;
    int last;
  } cases[] = {
      {2, 1, false, 1, 2, 2, 1},    // smaller value at the newest stamp: minimum
      {2, 9, false, 1, 9, 2, 1},    // larger: maximum
      {2, 5, false, 1, 9, 2, 1},    // between: nothing
      {1.5, 0, false, 1, 9, 2, 1},  // earlier: refused
      {3, 4, true, 4, 4, 4, 2},     // later: stored
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(b.Append(SampleAt(c.second, c.value)), c.stored) << c.second << " " << c.value;
    EXPECT_EQ(b.Last, c.last);
    EXPECT_EQ(b.At(b.Last).minimum, c.minimum);
    EXPECT_EQ(b.At(b.Last).maximum, c.maximum);
    EXPECT_EQ(b.At(b.Last).value, c.newest) << "the sample's own value stays";
  }
}

TEST(SeriesBuffer, DropBeforeBothWays) {
  CSeriesBuffer b;
  Fill(b, {1, 2, 3, 4});
  // The value -1 serves as a mark that shows whether the lead-in was replaced.
  b.leadIn = SampleAt(0, -1);
  qk_def::CUTC stamp;
  stamp.JulianDate = SampleAt(1, 0).time.JulianDate;
  b.DropBefore(stamp);
  EXPECT_EQ(b.Last, 3) << "a stamp not later than the first sample changes nothing";
  EXPECT_EQ(b.leadIn.value, -1);

  // 2.5 lies between the second and third samples, so 1 and 2 go, 3 and 4 move to the front and
  // sample 2 becomes the lead-in.
  stamp.JulianDate = SampleAt(2.5, 0).time.JulianDate;
  b.DropBefore(stamp);
  ASSERT_EQ(b.Last, 1);
  EXPECT_EQ(b.At(0).value, 3);
  EXPECT_EQ(b.At(1).value, 4);
  EXPECT_EQ(b.leadIn.value, 2) << "the last sample dropped";
  b.Seek(SampleAt(4, 0).time.JulianDate, kSeekAtOrBefore);
  EXPECT_EQ(b.Cursor, 1) << "the dates moved with the samples";
  b.Seek(SampleAt(3.5, 0).time.JulianDate, kSeekAtOrBefore);
  EXPECT_EQ(b.Cursor, 0);
  // Appending after the drop checks that the new sample lands behind the moved ones, at index 2,
  // and can be found there.
  ASSERT_TRUE(b.Append(SampleAt(5, 5)));
  b.Seek(SampleAt(5, 0).time.JulianDate, kSeekAtOrBefore);
  EXPECT_EQ(b.Cursor, 2);

  stamp.JulianDate = SampleAt(10, 0).time.JulianDate;
  b.DropBefore(stamp);
  EXPECT_EQ(b.Last, -1) << "a stamp later than every sample empties the buffer";
  EXPECT_EQ(b.leadIn.value, 5) << "and keeps the newest as the lead-in";
}

TEST(SeriesBuffer, SeekInEachMode) {
  CSeriesBuffer b;
  // The sample at index i lies at 10 * i seconds. 33 thus falls between indices 3 and 4, and 35 is
  // a tie that goes to the earlier one.
  Fill(b, {0, 10, 20, 30, 40, 50});  // samples 3 and 4 at 30 and 40
  struct TCase {
    double second;
    INT mode;
    INT cursor;
  } cases[] = {
      {33, kSeekAtOrBefore, 3}, {33, kSeekAtOrAfter, 4}, {33, kSeekNearest, 3},
      {36, kSeekNearest, 4},    {35, kSeekNearest, 3},   {30, kSeekAtOrAfter, 3},
      {-5, kSeekAtOrBefore, 0}, {-5, kSeekAtOrAfter, 0}, {-5, kSeekNearest, 0},
      {99, kSeekAtOrBefore, 5}, {99, kSeekAtOrAfter, 5}, {99, kSeekNearest, 5},
      {33, 7, 5},  // an unknown mode ends on the last sample
  };
  for (const TCase& c : cases) {
    // No search ends on -3, so a Seek that left the cursor alone would be noticed.
    b.Cursor = -3;
    b.Seek(SampleAt(c.second, 0).time.JulianDate, c.mode);
    EXPECT_EQ(b.Cursor, c.cursor) << c.second << " mode " << c.mode;
  }
  // SeekAfter looks for a strictly later date: 30 itself is a sample, yet the cursor goes on to 4.
  // When nothing later exists the cursor ends on Last, which is 5 here and -1 in the empty buffer
  // below.
  EXPECT_TRUE(b.SeekAfter(SampleAt(30, 0).time.JulianDate));
  EXPECT_EQ(b.Cursor, 4);
  EXPECT_FALSE(b.SeekAfter(SampleAt(50, 0).time.JulianDate));
  EXPECT_EQ(b.Cursor, 5);
  CSeriesBuffer empty;
  empty.Init(nullptr, nullptr, kBufferBlock);
  empty.Seek(kDay, kSeekAtOrBefore);
  EXPECT_EQ(empty.Cursor, 0) << "an empty buffer is not moved";
  EXPECT_FALSE(empty.SeekAfter(kDay));
  EXPECT_EQ(empty.Cursor, -1);
}

TEST(SeriesBuffer, PreviousAndNextSamplesAroundTheCursor) {
  CSeriesBuffer b;
  Fill(b, {1, 2, 3});
  b.leadIn = SampleAt(0, 42);
  TSample3D s;
  b.Cursor = 0;
  ASSERT_TRUE(b.GetPrevSample(s));
  EXPECT_EQ(s.value, 42) << "the lead-in before the first";
  ASSERT_TRUE(b.GetNextSample(s));
  EXPECT_EQ(s.value, 2);
  b.Cursor = 2;
  ASSERT_TRUE(b.GetNextSample(s));
  EXPECT_EQ(s.value, 3) << "at the last, the last itself";
  // Index 3 is one past the last sample, so both neighbours and the cursor's time are refused.
  b.Cursor = 3;
  EXPECT_FALSE(b.GetPrevSample(s));
  EXPECT_FALSE(b.GetNextSample(s));
  double jd = 0;
  EXPECT_FALSE(b.CursorTime(jd));
  EXPECT_TRUE(b.TimeAt(2, jd));
  EXPECT_FALSE(b.TimeAt(3, jd));
}

// A chart model with named series and one axis.
class BufferList : public ::testing::Test {
 protected:
  void SetUp() override {
    chart.ResetLists();
    axis = new vi_deviewdl::CViewerAxis;
    axis->SetDefaults();
    // The scale of 2 makes scaled values differ from raw ones in the checks further down.
    axis->Scale = 2.0;
    // The chart's list holds the axis from here on; the fixture does not delete it itself.
    chart.Axes->Append(axis);
  }
  void TearDown() override {
    // The list goes first, because its buffers still point to the chart's series and axis.
    list.Clear();
    chart.Done();
  }
  // The series stays with the chart; a test that removes one from the list has to delete it.
  vi_deviewdl::CViewerSeries* AddSeries(const char* name) {
    auto* s = new vi_deviewdl::CViewerSeries;
    vchtool::SetText(s->Name, name);
    chart.Series->Append(s);
    return s;
  }
  CSeriesBuffer* BufferOf(vi_deviewdl::CViewerSeries* s) { return static_cast<CSeriesBuffer*>(s->sampleBuffer); }

  CDataViewerChart chart;
  vi_deviewdl::CViewerAxis* axis = nullptr;
  CSeriesBufferList list;
};

TEST_F(BufferList, RebuildOfAnEmptyChartHoldsNothing) {
  list.Attach(&chart);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.buffers, nullptr);
  EXPECT_TRUE(list.AllEmpty());
  double jd = 0;
  EXPECT_FALSE(list.EarliestFirstTime(jd));
}

TEST_F(BufferList, SyncFreesExactlyTheRemovedSeriesBuffer) {
  vi_deviewdl::CViewerSeries* a = AddSeries("s.a");
  vi_deviewdl::CViewerSeries* b = AddSeries("s.b");
  vi_deviewdl::CViewerSeries* c = AddSeries("s.c");
  list.Attach(&chart);
  ASSERT_EQ(list.count, 3);
  for (auto* s : {a, b, c}) {
    ASSERT_NE(s->sampleBuffer, nullptr);
    EXPECT_EQ(BufferOf(s)->axis, axis) << "the first axis for an empty axis name";
    EXPECT_EQ(BufferOf(s)->Capacity, 200);
  }
  // The pointer is remembered to show later that Sync moved this very buffer rather than making a
  // new one.
  CSeriesBuffer* kept = BufferOf(c);
  kept->Append(SampleAt(1, 7));
  kept->Lists[0] = 77;  // a list the renderer built

  // RemoveCurrent acts on the current series, so b is located first. It is then out of the list
  // and the test deletes it.
  chart.Series->Locate(b);
  chart.ViewerSeries()->RemoveCurrent();
  delete b;
  vi_deviewdl::CViewerSeries* d = AddSeries("s.d");
  // With b gone and d added, the buffer of c moves from place 2 to 1 and d gets a fresh one at 2.
  list.Sync();
  ASSERT_EQ(list.count, 3);
  EXPECT_EQ(list.buffers[0], BufferOf(a));
  EXPECT_EQ(list.buffers[1], kept) << "the buffers follow the series order";
  EXPECT_EQ(kept->Last, 0) << "its samples stay";
  EXPECT_EQ(kept->Lists[0], 77u) << "and its display list";
  ASSERT_NE(d->sampleBuffer, nullptr);
  EXPECT_EQ(list.buffers[2], BufferOf(d));
  EXPECT_TRUE(BufferOf(d)->IsEmpty());
  EXPECT_EQ(BufferOf(d)->Capacity, 200);
  for (INT i = 0; i < list.count; ++i) EXPECT_EQ(list.buffers[i]->Wanted, 0u);
  // 77 was made up, so it is taken back before TearDown clears the buffers.
  kept->Lists[0] = 0;
}

TEST_F(BufferList, RemovedSeriesLetsItsBufferGoWithATrace) {
  CDebugLines debug;
  vi_deviewdl::CViewerSeries* a = AddSeries("s.a");
  list.Attach(&chart);
  CSeriesBuffer* buffer = BufferOf(a);
  // The copy is a local object outside the chart's list, so it takes no part in the removal.
  vi_deviewdl::CViewerSeries copy;
  a->CopyDescTo(copy);
  EXPECT_EQ(copy.sampleBuffer, buffer) << "a copy shares the buffer";
  chart.Series->Locate(a);
  // The viewer form is global state. It is switched to 3D just for the removal and then restored,
  // so that other tests are not affected.
  vi_cdeview::TViewerForm saved = vi_cdeview::ViewerForm();
  vi_cdeview::TViewerForm form = saved;
  form.Form = vi_cdeview::TViewerFormKind::k3D;
  vi_cdeview::SetViewerForm(form);
  chart.ViewerSeries()->RemoveCurrent();
  vi_cdeview::SetViewerForm(saved);
  EXPECT_EQ(a->sampleBuffer, nullptr);
  EXPECT_EQ(list.buffers[0], buffer) << "the buffer stays the list's";
  bool traced = false;
  for (const std::string& l : debug.Lines) traced = traced || l.find("Remove2:  s.a") != std::string::npos;
  EXPECT_TRUE(traced);
  delete a;
  // The buffer outlives its series, so its pointer is cleared before TearDown could follow it to
  // the deleted object.
  list.buffers[0]->series = nullptr;
}

TEST_F(BufferList, ValuesOnLinearAndLogAxes) {
  // On a linear axis y is value times scale: 3 * 2 = 6.
  EXPECT_FLOAT_EQ(list.ValueToY(axis, 3.0), 6.0f);
  EXPECT_FLOAT_EQ(list.ValueToY(axis, -1.5), -3.0f);
  axis->ScaleType = vchart::kScaleLog;
  struct TCase {
    double value;
    // On a log axis y is the decimal logarithm times the scale, so 100 gives 2 * 2 = 4. Values
    // below 1, negative ones included, give 0.
    float y;
  } cases[] = {{100, 4.0f}, {10, 2.0f}, {1, 0.0f}, {0.5, 0.0f}, {-7, 0.0f}};
  for (const TCase& c : cases) EXPECT_FLOAT_EQ(list.ValueToY(axis, c.value), c.y) << c.value;
  EXPECT_FLOAT_EQ(list.ValueToY(nullptr, 5), 0.0f) << "no axis, nothing read through it";
  EXPECT_FLOAT_EQ(list.TimeToX(qk_def::CUTC{}), 0.0f);
}

TEST_F(BufferList, SearchesOverAllBuffers) {
  vi_deviewdl::CViewerSeries* a = AddSeries("s.a");
  vi_deviewdl::CViewerSeries* b = AddSeries("s.b");
  list.Attach(&chart);
  for (double s : {10, 20, 30}) BufferOf(a)->Append(SampleAt(s, s));
  for (double s : {15, 25}) BufferOf(b)->Append(SampleAt(s, s));
  auto at = [](double s) { return SampleAt(s, 0).time.JulianDate; };
  double jd = 0;
  ASSERT_TRUE(list.EarliestFirstTime(jd));
  EXPECT_DOUBLE_EQ(jd, at(10));
  // The newest samples are at 30 and 25, and the earlier of the two is wanted.
  ASSERT_TRUE(list.EarliestNewestTime(jd));
  EXPECT_DOUBLE_EQ(jd, at(25));
  // Up to 22, the first buffer offers 20 and the second 15; the later one wins.
  ASSERT_TRUE(list.LatestTimeUpTo(at(22), jd));
  EXPECT_DOUBLE_EQ(jd, at(20));
  EXPECT_FALSE(list.LatestTimeUpTo(at(5), jd)) << "earlier than every sample";
  // From 16 on, the buffers offer 20 and 25; the earlier one wins.
  ASSERT_TRUE(list.EarliestTimeFrom(at(16), jd));
  EXPECT_DOUBLE_EQ(jd, at(20));
  ASSERT_TRUE(list.EarliestTimeFrom(at(40), jd));
  EXPECT_DOUBLE_EQ(jd, at(25)) << "each buffer offers its last sample at the worst";
  // With the second buffer inactive, the 30 of the first is left as the sole candidate.
  BufferOf(b)->Active = 0;
  ASSERT_TRUE(list.EarliestNewestTime(jd));
  EXPECT_DOUBLE_EQ(jd, at(30)) << "an inactive buffer is left out";
  BufferOf(b)->Active = 1;

  // Stepping within the window [0, 28].
  chart.TimeAxis.Start.JulianDate = at(0);
  chart.TimeAxis.End.JulianDate = at(28);
  // Puts the cursors on 10 and 15, the starting point for the steps below.
  list.Seek(0, at(10), kSeekAtOrBefore);
  list.Seek(1, at(15), kSeekAtOrBefore);
  jd = at(12);
  // After 12 come 20 in the first buffer and 15 in the second, so the step goes to 15.
  ASSERT_TRUE(list.StepForward(jd));
  EXPECT_DOUBLE_EQ(jd, at(15));
  jd = at(26);
  EXPECT_FALSE(list.StepForward(jd)) << "the next sample (30) lies after the window";
  EXPECT_DOUBLE_EQ(jd, at(26)) << "the date stays";
  jd = at(26);
  ASSERT_TRUE(list.StepBack(jd));
  EXPECT_DOUBLE_EQ(jd, at(20)) << "the latest of each buffer's earlier sample (b's cursor stands on 15)";

  list.SetLeadIn(0, at(5), 3);
  // The lead-in is stored scaled as well: the value 3 with the axis scale 2 gives y 6, while
  // maximum keeps the raw 3.
  EXPECT_FLOAT_EQ(BufferOf(a)->leadIn.y, 6.0f);
  EXPECT_EQ(BufferOf(a)->leadIn.maximum, 3);
  list.ClearAllLeadIns();
  EXPECT_EQ(BufferOf(a)->leadIn.y, kNoLeadIn);
  EXPECT_EQ(BufferOf(b)->leadIn.x, kNoLeadIn);
  list.ClearLeadIn(9);  // beyond the count: ignored

  // With the window starting at 18, the samples at 10 and 15 are dropped. This leaves 20 and 30 in
  // the first buffer and 25 in the second.
  chart.TimeAxis.Start.JulianDate = at(18);
  list.DropBeforeWindow();
  EXPECT_EQ(BufferOf(a)->Last, 1);
  EXPECT_EQ(BufferOf(b)->Last, 0);
  list.ResetAll();
  EXPECT_TRUE(list.AllEmpty());
  EXPECT_EQ(chart.browseStamp.JulianDate, at(18)) << "the window start becomes the browse stamp";
}

}  // namespace
}  // namespace vi_deview3d_test
