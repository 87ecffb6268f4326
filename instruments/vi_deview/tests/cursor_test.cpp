// Values at the time cursor: by the cursor's date (exact, before or after
// a sample, with interpolation) and by a pixel column.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>

#include "chart_dates.h"
#include "vchart/chart.h"
#include "views/view.h"

namespace {

using namespace vchart;
using chart_test::At;

class CursorValues : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("QK_HEADLESS", "1", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ASSERT_TRUE(view::Init_());
  }
  void SetUp() override {
    chart.Init();
    chart.TimeAxis.Layout(800);
    chart.TimeAxis.SetStart(chart_test::kJan2024);
    chart.MainAxis->Layout(400, true);  // 0 to 100, pixels growing downwards
    chart.Series->AddSeries("a", "");
    chart.Series->AddSeries("b", "");
    chart.BindSeriesToAxes();
    chart.SetBufferSize(50);
    a = static_cast<CSeries*>(chart.Series->first);
    b = static_cast<CSeries*>(chart.Series->last);
  }
  void TearDown() override {
    chart.ClearSeries();
    chart.Done();
  }
  INT Pixel(double v) { return chart.OffsetPos(chart.MainAxis->Offset, chart.MainAxis->ValueToPos(v)); }
  // Places the cursor at date and its pixel, every series' cursor on the
  // sample the browse code would choose.
  void CursorAt(double date) {
    chart.SetCursor(date);
    chart.Series->SeekTime(date, kTimeAfter);
  }
  CChart chart;
  CSeries* a = nullptr;
  CSeries* b = nullptr;
};

TEST_F(CursorValues, ExactlyOnAMergedSample) {
  a->AppendValue(At(1000), 10);
  a->AppendValue(At(1001), 30);
  a->AppendValue(At(1002), 20);
  chart.Options.ClusteredValues = kClusterAvg;
  CursorAt(At(1002));
  chart.UpdateCursorValues(true);
  EXPECT_EQ(a->CursorState, kCursorMerged);
  EXPECT_DOUBLE_EQ(a->CursorValue, 20);
  EXPECT_EQ(a->CursorPixel, chart.OffsetPos(chart.MainAxis->Offset, a->At(0).Y));
  EXPECT_EQ(b->CursorState, kCursorNone);  // no samples
  chart.Options.ClusteredValues = kClusterExtMid;
  chart.UpdateCursorValues(true);
  EXPECT_DOUBLE_EQ(a->CursorValue, 20);  // (10 + 30) / 2
  EXPECT_EQ(a->CursorPixel, chart.OffsetPos(chart.MainAxis->Offset, (a->At(0).LowY + a->At(0).HighY) / 2));
  // One value alone: exact.
  a->AppendValue(At(5000), 40);
  CursorAt(At(5000));
  chart.UpdateCursorValues(true);
  EXPECT_EQ(a->CursorState, kCursorExact);
  EXPECT_DOUBLE_EQ(a->CursorValue, 40);
}

TEST_F(CursorValues, BetweenSamplesByDate) {
  chart.Options.ClusteredValues = kClusterAvg;
  a->AppendValue(At(1000), 10);
  a->AppendValue(At(5000), 30);
  a->AppendValue(At(9000), 50);
  // A quarter of the way from the first sample's end to the second's.
  chart.SetCursor(At(2000));
  a->SetCursor(1);
  chart.UpdateCursorValues(true);
  EXPECT_EQ(a->CursorState, kCursorSingle);
  EXPECT_NEAR(a->CursorValue, 15, 1e-3);  // dates as reals: the millisecond's share
  EXPECT_EQ(a->CursorPixel, Pixel(a->CursorValue));
  // Without interpolation the value is kept and only its pixel follows.
  a->CursorValue = 60;
  chart.UpdateCursorValues(false);
  EXPECT_DOUBLE_EQ(a->CursorValue, 60);
  EXPECT_EQ(a->CursorPixel, Pixel(60));
  // After a sample, towards its successor.
  chart.SetCursor(At(6000));
  a->SetCursor(1);
  chart.UpdateCursorValues(true);
  EXPECT_EQ(a->CursorState, kCursorSingle);
  EXPECT_NEAR(a->CursorValue, 35, 1e-3);
  // After the newest sample there is no successor.
  chart.SetCursor(At(9500));
  a->SetCursor(2);
  chart.UpdateCursorValues(true);
  EXPECT_EQ(a->CursorState, kCursorNone);
}

TEST_F(CursorValues, PredecessorOnTheSameColumnGivesNoValue) {
  a->AppendValue(At(3000), 10);
  a->SetLast(At(2999), a->At(0).X, 5);  // the summary slot on the sample's column
  chart.SetCursor(At(2000));
  a->SetCursor(0);
  chart.UpdateCursorValues(true);
  EXPECT_EQ(a->CursorState, kCursorNone);
  a->SetLast(At(1000), chart.TimeAxis.TimeToPos(At(1000)), 5);
  chart.UpdateCursorValues(true);
  EXPECT_EQ(a->CursorState, kCursorSingle);
  a->ClearLast();  // an empty slot: no value before the first sample
  chart.UpdateCursorValues(true);
  EXPECT_EQ(a->CursorState, kCursorNone);
}

TEST_F(CursorValues, ByPixelColumn) {
  a->AppendValue(At(1000), 10);
  a->AppendValue(At(5000), 30);
  b->AppendValue(At(2000), 100);
  b->AppendValue(At(5000), 0);
  const INT xa = a->At(0).X;
  // On a's first column: a takes that sample and moves the cursor date to
  // its end; b, later in the same pass, does not move it again.
  chart.Browse.CursorDate = -1.0;
  chart.CursorValuesAt(a->At(1).X);
  EXPECT_EQ(a->CursorState, kCursorExact);
  EXPECT_DOUBLE_EQ(a->CursorValue, 30);
  EXPECT_EQ(b->CursorState, kCursorExact);
  EXPECT_DOUBLE_EQ(b->CursorValue, 0);
  EXPECT_DOUBLE_EQ(chart.Browse.CursorDate, At(5000));

  // Half way between a's samples: interpolated, and the date follows a.
  const INT mid = (xa + a->At(1).X) / 2;
  const double t = double(mid - xa) / double(a->At(1).X - xa);
  chart.CursorValuesAt(mid);
  EXPECT_EQ(a->CursorState, kCursorSingle);
  EXPECT_NEAR(a->CursorValue, 10 + 20 * t, 1e-9);
  EXPECT_NEAR(chart.Browse.CursorDate, At(1000) + (At(5000) - At(1000)) * t, 1e-9);
  EXPECT_EQ(a->CursorPixel, INT(std::trunc((Pixel(30) - Pixel(10)) * t) + Pixel(10)));
  // Left of a's first sample (an empty summary slot): no value.
  chart.CursorValuesAt(xa - 3);
  EXPECT_EQ(a->CursorState, kCursorNone);
  // Right of the newest sample: none either.
  chart.CursorValuesAt(a->At(1).X + 3);
  EXPECT_EQ(a->CursorState, kCursorNone);
}

TEST_F(CursorValues, LogarithmicAxisInvertsThePixel) {
  chart.MainAxis->ScaleType = kScaleLog;
  chart.MainAxis->RangeFrom = 1;
  chart.MainAxis->RangeTo = 1000;
  chart.MainAxis->Layout(300, true);
  a->AppendValue(At(1000), 10);
  a->AppendValue(At(5000), 1000);
  const INT mid = (a->At(0).X + a->At(1).X) / 2;
  chart.CursorValuesAt(mid);
  ASSERT_EQ(a->CursorState, kCursorSingle);
  const CAxis& axis = *chart.MainAxis;
  EXPECT_NEAR(a->CursorValue, std::pow(10.0, (axis.Offset - a->CursorPixel) / axis.Scale), 1e-9);
  EXPECT_GT(a->CursorValue, 10);
  EXPECT_LT(a->CursorValue, 1000);
}

TEST_F(CursorValues, FloatingPointFaultsAreClearedBeforeThePass) {
  a->AppendValue(At(1000), 10);
  std::feraiseexcept(FE_INVALID | FE_DIVBYZERO);
  chart.CursorValuesAt(a->At(0).X);
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO), 0);
  // The inexact flag alone leaves the status as it is.
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_INEXACT);
  chart.CursorValuesAt(a->At(0).X);
  EXPECT_NE(std::fetestexcept(FE_INEXACT), 0);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
