// The time axis: steps, the spreading of pixels over the cells, the
// mapping of dates to pixels and back, and the moves of the window.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <vector>

#include "vchart/timeaxis.h"
#include "chart_dates.h"
#include "vchtool/chtool.h"

namespace {

using namespace vchart;

using chart_test::kJan2024;

std::vector<int> CellsOf(const CTimeAxis& t) { return std::vector<int>(t.Cells, t.Cells + t.GridCount); }

TEST(ChartTimeAxis, GridStepsAndScrollStepLimits) {
  CTimeAxis t;
  t.CalcSteps();
  EXPECT_EQ(t.IntervalMs, 60000);
  EXPECT_EQ(t.GridStep, 6000);
  t.Interval = 1.0;
  t.GridCount = 3;
  t.CalcSteps();
  EXPECT_EQ(t.GridStep, 334);
  t.GridCount = 0;
  t.CalcSteps();
  EXPECT_EQ(t.GridStep, 1000);

  CTimeAxis u;
  u.ScrollStep = 0;
  u.Layout(800);
  EXPECT_EQ(u.ScrollStep, 6000);
  u.ScrollStep = 10000;
  u.Layout(800);
  EXPECT_EQ(u.ScrollStep, 6000);
  u.ScrollStep = 250;
  u.Layout(800);
  EXPECT_EQ(u.ScrollStep, 250);
}

TEST(ChartTimeAxis, ExtraPixelsSpreadOverTheCells) {
  struct Row {
    INT width;
    std::vector<int> cells;
  } rows[] = {
      {800, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {805, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
      {806, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0}},
      {808, {1, 1, 1, 1, 0, 1, 1, 1, 1, 0}},
      {801, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Row& r : rows) {
    CTimeAxis t;
    t.Layout(r.width);
    EXPECT_EQ(t.PixelsPerCell, 80);
    EXPECT_EQ(CellsOf(t), r.cells) << r.width;
  }
  CTimeAxis t;
  t.Layout(805);
  EXPECT_EQ(t.GridLinePos(10), 805);
  EXPECT_EQ(t.ExtraPixels(4), 2);
  t.RotateCells(true);
  EXPECT_EQ(CellsOf(t), (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
  t.RotateCellsBy(false, 3);
  EXPECT_EQ(CellsOf(t), (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST(ChartTimeAxis, DatesAndPixelsRoundTripOverAYear) {
  for (int day = 0; day < 366; day += 7) {
    CTimeAxis t;
    t.Layout(805);
    // A window start on the scroll lattice, at a different phase each week.
    t.SetStart(vchtool::JDAdd(day, kJan2024, (day * 7919LL) % 86400000 / 10 * 10));
    const INT first = t.TimeToPos(t.Start.JulianDate);
    EXPECT_LE(std::abs(first), 1) << day;
    EXPECT_EQ(t.TimeToPos(vchtool::JDAdd(0, t.End.JulianDate, t.IntervalMs)), 2 * t.Width) << day;
    for (INT p = 0; p < t.Width; p += 23) {
      qk_def::CUTC from, to;
      ASSERT_TRUE(t.PosToTime(p, from, to)) << day << " " << p;
      EXPECT_LT(from.JulianDate, to.JulianDate);
      EXPECT_LE(std::abs(t.TimeToPos(from.JulianDate) - p), 1) << day << " pixel " << p;
    }
    qk_def::CUTC from, to;
    EXPECT_FALSE(t.PosToTime(-1, from, to));
    EXPECT_FALSE(t.PosToTime(t.Width, from, to));
    EXPECT_EQ(from.JulianDate, t.Start.JulianDate);
    // Before the window the pixels run on into the negative.
    EXPECT_LT(t.TimeToPos(vchtool::JDAdd(0, t.Start.JulianDate, -1000)), first);
  }
}

TEST(ChartTimeAxis, GridStaysOnWholeStepsFrom1900) {
  CTimeAxis t;
  t.Layout(800);
  t.SetStart(vchtool::JDAdd(0, kJan2024, 2500));  // 2.5 s after a grid line
  EXPECT_EQ(t.Phase, 2500);
  EXPECT_EQ(vchtool::JDDiffMs(t.GridBegin, kJan2024), 0);
  EXPECT_EQ(t.FirstGridPixel, -33);  // 80 / 6000 x 2500
  EXPECT_EQ(t.TimeToPos(vchtool::JDAdd(0, kJan2024, 6000)), t.GridLinePos(1));
}

// A new width keeps the window and its phase (Layout starts the grid at
// the window again); the end aligned up to a scroll step; the grid line at
// a pixel, or the one beyond it.
TEST(ChartTimeAxis, RelayoutKeepsThePhaseAndAlignEndRoundsTheEndUp) {
  CTimeAxis t;
  t.ScrollStep = 200;
  t.Layout(800);
  t.SetStart(vchtool::JDAdd(0, kJan2024, 2400));
  ASSERT_EQ(t.Phase, 2400);
  t.Relayout(805);
  EXPECT_EQ(t.Width, 805);
  EXPECT_EQ(t.Phase, 2400);
  EXPECT_EQ(vchtool::JDDiffMs(t.GridBegin, kJan2024), 0);
  EXPECT_EQ(t.FirstGridPixel, -32);  // 80 / 6000 x 2400
  EXPECT_EQ(t.TimeToPos(vchtool::JDAdd(0, kJan2024, 6000)), t.GridLinePos(1));
  t.Layout(805);
  EXPECT_EQ(t.Phase, 0);
  EXPECT_EQ(t.GridBegin, t.Start.JulianDate);

  t.End.JulianDate = vchtool::JDAdd(0, kJan2024, 12345);
  t.AlignEnd();
  EXPECT_EQ(vchtool::JDDiffMs(kJan2024, t.End.JulianDate), 12400);
  EXPECT_EQ(vchtool::JDDiffMs(t.Start.JulianDate, t.End.JulianDate), 60000);
  EXPECT_EQ(t.End.Sequence, qk_def::kNoSequence);
  EXPECT_EQ(t.Start.Sequence, 0u);

  t.Layout(800);
  const struct {
    INT pixel;
    bool beyond;
    INT cell;
  } cells[] = {{0, false, 0}, {80, false, 1}, {100, false, 1}, {100, true, 2}, {799, false, 9}};
  for (const auto& c : cells) EXPECT_EQ(t.CellAt(c.pixel, c.beyond), c.cell) << c.pixel << " " << c.beyond;
}

TEST(ChartTimeAxis, MoveToGoesByWholeScrollSteps) {
  CTimeAxis t;
  t.ScrollStep = 200;
  t.Layout(800);
  const double s = vchtool::JDAdd(0, kJan2024, 10000);
  t.SetStart(s);
  t.MoveTo(vchtool::JDAdd(0, s, 300));
  EXPECT_EQ(vchtool::JDDiffMs(s, t.Start.JulianDate), 400);
  EXPECT_EQ(vchtool::JDDiffMs(t.Start.JulianDate, t.End.JulianDate), 60000);
  t.SetStart(s);
  t.MoveTo(vchtool::JDAdd(0, s, -300));
  EXPECT_EQ(vchtool::JDDiffMs(t.Start.JulianDate, s), 400);
  t.SetStart(s);
  t.MoveTo(vchtool::JDAdd(0, s, 3 * 60000 + 2 * 6000 + 400));  // intervals, grid steps, steps
  EXPECT_EQ(vchtool::JDDiffMs(s, t.Start.JulianDate), 3 * 60000 + 2 * 6000 + 400);
  EXPECT_EQ(t.Phase, (10000 + 400) % 6000);
}

TEST(ChartTimeAxis, ScrollToShiftsTheContentByItsPixels) {
  for (int ms : {200, 1000, 5800, 6200, 61000, -200, -6200, -61000}) {
    CTimeAxis t;
    t.ScrollStep = 200;
    t.Layout(805);
    t.SetStart(vchtool::JDAdd(0, kJan2024, 2400));
    INT shift = 0;
    EXPECT_FALSE(t.ScrollTo(vchtool::JDAdd(0, t.Start.JulianDate, 30000), shift));
    EXPECT_EQ(shift, 0);
    const double target = ms > 0 ? vchtool::JDAdd(0, t.End.JulianDate, ms) : vchtool::JDAdd(0, t.Start.JulianDate, ms);
    // A date seen before and after the scroll (when it is in both windows).
    const double probe = ms > 0 ? vchtool::JDAdd(0, t.End.JulianDate, -100) : vchtool::JDAdd(0, t.Start.JulianDate, 100);
    const INT before = t.TimeToPos(probe);
    ASSERT_TRUE(t.ScrollTo(target, shift)) << ms;
    EXPECT_EQ(vchtool::JDDiffMs(t.Start.JulianDate, t.End.JulianDate), 60000);
    EXPECT_EQ(vchtool::JDDiffMs(t.GridBegin, t.Start.JulianDate), t.Phase) << ms;
    EXPECT_LE(std::abs(t.TimeToPos(probe) - (before - shift)), 1) << ms;
    EXPECT_EQ(t.Compare(target), ms > 0 ? (t.End.JulianDate >= target ? 0 : 1) : 0) << ms;
  }
}

TEST(ChartTimeAxis, CeilAndFloorStartOnTheReferenceLattice) {
  CTimeAxis t;
  t.ScrollStep = 200;
  t.Layout(800);
  const double ref = vchtool::JDAdd(0, kJan2024, 0);
  // Dates after and before the reference (the window start of a history
  // read lies before the kernel's time) take the lattice point above or below.
  const struct {
    std::int64_t Offset, Ceil, Floor;
  } cases[] = {{12345, 12400, 12200}, {-12345, -12200, -12400}, {-12400, -12400, -12400}};
  auto from = [&](double jd) { return std::llround((jd - ref) * 86400000.0); };
  for (const auto& c : cases) {
    t.SetStartCeil(ref, vchtool::JDAdd(0, ref, c.Offset));
    EXPECT_EQ(from(t.Start.JulianDate), c.Ceil) << c.Offset;
    t.SetStartFloor(ref, vchtool::JDAdd(0, ref, c.Offset));
    EXPECT_EQ(from(t.Start.JulianDate), c.Floor) << c.Offset;
    EXPECT_EQ(vchtool::JDDiffMs(t.Start.JulianDate, t.End.JulianDate), 60000);
  }
}

TEST(ChartTimeAxis, DescriptionDefaultsAndCopies) {
  CTimeAxis t;
  EXPECT_TRUE(t.IsDefault());
  t.GridCount = 5;
  std::snprintf(t.Label, sizeof t.Label, "Čas");
  CTimeAxis u;
  u.ScrollStep = 77;
  t.CopyTo(u);
  EXPECT_EQ(u.GridCount, 5);
  EXPECT_STREQ(u.Label, t.Label);
  EXPECT_EQ(u.ScrollStep, 77);
  EXPECT_FALSE(u.IsDefault());
  u.SetDefaults();
  EXPECT_EQ(u.ScrollStep, 10);
  EXPECT_TRUE(u.IsDefault());
}

}  // namespace
