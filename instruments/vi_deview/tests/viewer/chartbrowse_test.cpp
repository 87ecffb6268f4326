// The chart mode's browsing through its keys over a history of several
// windows: in history mode the arrows move the time cursor over the
// samples read and, at their edge, read on: back a page, forward by one
// scroll step with the samples still inside kept; Home and End read the
// first and the last window; held Shift moves the window by lengths
// without reading and its release reads the window it reached; Ctrl and
// the arrows go to the data before and after the window, over gaps; the
// moves stop at the ends of the data.
#include <gtest/gtest.h>

#include <cmath>

#include "reading_fixture.h"
#include "vchart/commands.h"
#include "vchtool/chtool.h"
#include "viewer_host.h"
#include "views/vtest.h"

// Two times in samples, equal within the axis's millisecond.
#define EXPECT_SAME_TIME(a, b) EXPECT_NEAR(a, b, 0.002)

namespace vi_deview_test {
namespace {

using namespace vi_deview;

// 2024-01-01 00:00 UTC; one sample a second for five minutes before the
// kernel's time at the window's end (a minute long, 1 s scroll step).
constexpr double kChartDay = 2460310.5;
constexpr int kChartSamples = 300;
constexpr double kFirstChartSample = kChartDay - 239500 * kMs;

class ViewerChartBrowsing : public CPluginSuite {
 protected:
  void SetUp() override {
    shown = new CShownViewer(1, kChartDay, 420, 260, [](CCountingViewer& v) {
      v.chart.TimeZone = 1;
      v.chart.ToolContent = tcBrowse;
    });
    f = shown->f;
    for (int i = 0; i < kChartSamples; ++i)
      f->elements[0]->Samples.emplace_back(kFirstChartSample + i * 1000 * kMs, i);
    CCountingViewer& v = *f->viewer;
    v.SendCommand(cmPageRead);
    ASSERT_TRUE(f->PumpIdle());
    v.Select();
    // Alt+B: history mode, the last window of the data read.
    Press('B', vcore::kcAlt);
    ASSERT_TRUE(f->PumpUntil([&] { return v.chart.BrowseMode != 0; }, 3000));
    ASSERT_TRUE(f->PumpIdle());
  }
  void TearDown() override { delete shown; }

  CCountingViewer& V() { return *f->viewer; }
  const vchart::CTimeAxis& Axis() { return V().chart.TimeAxis; }
  // A time as the sample number that falls on it (fractional between).
  static double SampleAt(double jd) { return (jd - kFirstChartSample) / (1000 * kMs); }
  double Start() { return SampleAt(Axis().Start.JulianDate); }
  double Cursor() { return SampleAt(V().chart.Browse.CursorDate); }
  vchart::CSeries& Series() {
    vchart::CSeries* s = nullptr;
    V().chart.Series->GetAt(0, s);
    return *s;
  }
  int FirstBuffered() { return Series().Empty() ? -1 : int(std::lround(SampleAt(Series().At(0).Start.JulianDate))); }
  int LastBuffered() {
    return Series().Empty() ? -1 : int(std::lround(SampleAt(Series().At(Series().LastIndex).Start.JulianDate)));
  }
  // The buffer holds every sample of the window once, in order, and the
  // next one after the window's end that its line runs to.
  ::testing::AssertionResult WindowComplete() {
    const vchart::CSeries& s = Series();
    const int first = std::max(0, int(std::ceil(Start() - 1e-6)));
    const int last = std::min(kChartSamples - 1, int(std::floor(SampleAt(Axis().End.JulianDate) + 1e-6)) + 1);
    int n = 0;
    for (INT i = 0; !s.Empty() && i <= s.LastIndex; ++i, ++n) {
      const int k = int(std::lround(SampleAt(s.At(i).Start.JulianDate)));
      if (k != first + n)
        return ::testing::AssertionFailure() << "sample " << i << " is " << k << ", expected " << first + n;
    }
    if (n != last - first + 1)
      return ::testing::AssertionFailure() << n << " samples, expected " << first << " to " << last;
    return ::testing::AssertionSuccess();
  }
  void Hand(std::uint32_t kind, std::uint32_t vk, std::uint32_t modifiers) {
    vcore::TEvent e{kind, vcore::MakeKeyCode(vk, 0, modifiers)};
    V().ReceiveEvent(&e);
    ASSERT_TRUE(f->PumpIdle());
  }
  // History mode acts on releases and held keys; presses give the Alt keys.
  void Press(std::uint32_t vk, std::uint32_t modifiers = 0) { Hand(vcore::evKeyDown, vk, modifiers); }
  void Release(std::uint32_t vk, std::uint32_t modifiers = 0) { Hand(vcore::evKeyUp, vk, modifiers); }
  void Hold(std::uint32_t vk, std::uint32_t modifiers = 0) { Hand(vcore::evKeyRepeat, vk, modifiers); }
  int Reads() { return f->merger->ValueReads(); }

  CShownViewer* shown = nullptr;
  CReadingFixture* f = nullptr;
};

TEST_F(ViewerChartBrowsing, TheArrowsMoveTheCursorOverTheSamplesAndReadOnAtTheirEdge) {
  EXPECT_SAME_TIME(Start(), kChartSamples - 60.5) << "the last window of the data";
  EXPECT_SAME_TIME(Cursor(), kChartSamples - 1);
  EXPECT_TRUE(WindowComplete());
  int reads = Reads();
  for (int i = 0; i < 3; ++i) Release(vcore::VK_LEFT);
  EXPECT_SAME_TIME(Cursor(), kChartSamples - 4);
  EXPECT_EQ(Reads(), reads) << "steps over the samples read read nothing";

  // Home: the first window, from the first data's scroll step.
  Release(vcore::VK_HOME);
  EXPECT_SAME_TIME(Start(), -0.5);
  EXPECT_EQ(FirstBuffered(), 0);
  EXPECT_TRUE(WindowComplete());
  while (Cursor() > 0) Release(vcore::VK_LEFT);
  reads = Reads();
  Release(vcore::VK_LEFT);
  Hold(vcore::VK_LEFT);
  EXPECT_SAME_TIME(Start(), -0.5);
  EXPECT_EQ(Reads(), reads) << "nothing before the first data";

  // Forward: at the window's edge each step moves the window by one
  // scroll step and reads only that step, the samples inside kept.
  while (SampleAt(Axis().End.JulianDate) > Cursor() + 1) Release(vcore::VK_RIGHT);
  for (int step = 1; step <= 5; ++step) {
    const double start = Start();
    reads = Reads();
    if (step % 2 == 0) Hold(vcore::VK_RIGHT); else Release(vcore::VK_RIGHT);
    EXPECT_SAME_TIME(Start(), start + 1) << step;
    EXPECT_LE(Reads() - reads, 10) << "the step read, not the window";
    EXPECT_TRUE(WindowComplete()) << step;
  }
  // Back at the window's start: the page before it.
  while (Cursor() > std::ceil(Start())) Release(vcore::VK_LEFT);
  const double start = Start();
  Release(vcore::VK_LEFT);
  EXPECT_SAME_TIME(Start(), std::max(-0.5, start - 60));
  EXPECT_TRUE(WindowComplete());
  EXPECT_EQ(V().readState, rsIdle);
  EXPECT_FALSE(V().Busy());
}

TEST_F(ViewerChartBrowsing, HeldShiftMovesTheWindowWithoutReadingAndItsReleaseReadsIt) {
  const int reads = Reads();
  Hold(vcore::VK_LEFT, vcore::kcShift);
  Hold(vcore::VK_LEFT, vcore::kcShift);
  EXPECT_SAME_TIME(Start(), kChartSamples - 180.5);
  EXPECT_EQ(Reads(), reads);
  Release(vcore::VK_LEFT, vcore::kcShift);
  EXPECT_SAME_TIME(Start(), kChartSamples - 180.5) << "the window the keys moved to, read";
  EXPECT_GT(Reads(), reads);
  EXPECT_TRUE(WindowComplete());
  EXPECT_SAME_TIME(Cursor(), kChartSamples - 121);

  // Held Shift+Right moves on while a window fits before the last data.
  Hold(vcore::VK_RIGHT, vcore::kcShift);
  EXPECT_SAME_TIME(Start(), kChartSamples - 120.5);
  const int moved = Reads();
  Hold(vcore::VK_RIGHT, vcore::kcShift);
  EXPECT_SAME_TIME(Start(), kChartSamples - 120.5) << "a window past the last data is no step";
  EXPECT_FALSE(V().StepForward());
  EXPECT_EQ(Reads(), moved);
  Release(vcore::VK_RIGHT, vcore::kcShift);
  EXPECT_TRUE(WindowComplete());

  // End: the last window again; nothing past it.
  Release(vcore::VK_END);
  EXPECT_SAME_TIME(Start(), kChartSamples - 60.5);
  EXPECT_TRUE(WindowComplete());
  const int atEnd = Reads();
  Release(vcore::VK_RIGHT);
  Release(vcore::VK_RIGHT, vcore::kcCtrl);
  Release(vcore::VK_RIGHT, vcore::kcShift);
  EXPECT_SAME_TIME(Start(), kChartSamples - 60.5);
  EXPECT_EQ(Reads(), atEnd);
}

TEST_F(ViewerChartBrowsing, CtrlArrowsGoToTheDataBeforeAndAfterTheWindow) {
  Release(vcore::VK_LEFT, vcore::kcCtrl);
  EXPECT_SAME_TIME(Start(), kChartSamples - 120.5);
  EXPECT_TRUE(WindowComplete());
  Release(vcore::VK_LEFT, vcore::kcCtrl);
  Release(vcore::VK_RIGHT, vcore::kcCtrl);
  EXPECT_SAME_TIME(Start(), kChartSamples - 120.5);
  EXPECT_TRUE(WindowComplete());
  // From the first window nothing lies before.
  Release(vcore::VK_HOME);
  const int reads = Reads();
  Release(vcore::VK_LEFT, vcore::kcCtrl);
  EXPECT_SAME_TIME(Start(), -0.5);
  EXPECT_EQ(Reads(), reads);
}

// Over a gap of more than two windows: back from the data after it, a
// page first (nothing before the window is read), then the window that
// ends at the value before the gap (rounded up to the scroll step); on
// from there, the window from the data after the gap.
TEST_F(ViewerChartBrowsing, CtrlArrowsJumpAGapToTheDataOnEitherSide) {
  auto& samples = f->elements[0]->Samples;
  samples.erase(samples.begin() + 100, samples.begin() + 240);
  Release(vcore::VK_LEFT, vcore::kcCtrl);
  EXPECT_SAME_TIME(Start(), 179.5);
  Release(vcore::VK_LEFT, vcore::kcCtrl);
  EXPECT_SAME_TIME(SampleAt(Axis().End.JulianDate), 99.5);
  EXPECT_EQ(FirstBuffered(), 40);
  Release(vcore::VK_RIGHT, vcore::kcCtrl);
  EXPECT_SAME_TIME(Start(), 239.5);
  EXPECT_TRUE(WindowComplete());
}

}  // namespace
}  // namespace vi_deview_test
