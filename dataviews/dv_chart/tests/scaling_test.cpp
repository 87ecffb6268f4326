// The shared functions of the graph settings: the chart-type classes, the
// decimal exponents, the axis scale and the logarithmic test, the automatic
// axis range and the scaling of linear and logarithmic axes, including the
// inputs on which an unguarded scaling never ends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "dv_chart/gr_dlg.h"

namespace {

using namespace gr_dlg;

TEST(ChartTypeClasses, EachClassHoldsItsTypesAndNothingOutside) {
  struct Case {
    bool (*is)(std::int32_t);
    std::set<std::int32_t> members;
  };
  const Case cases[] = {
      {IsHorizontalGraph, {7, 9, 11, 14, 16, 18}}, {IsPercentGraph, {8, 9, 12, 15, 16}},
      {IsLineGraph, {2, 3, 4, 5}},                 {Is3DGraph, {13, 14, 15, 16, 17, 18}},
      {IsCumulativeGraph, {1, 8, 9, 12, 15, 16}},  {IsCumulative2DGraph, {1, 8, 9, 12}},
  };
  for (const Case& c : cases)
    for (std::int32_t t = -3; t <= 40; ++t) EXPECT_EQ(c.is(t), c.members.count(t) == 1) << "type " << t;
}

TEST(DecimalExponent, ListOfTheSettings) {
  const std::pair<double, std::int32_t> cases[] = {{0, 0},   {1, 0},     {9.99, 0}, {10, 1},    {99, 1},
                                                   {100, 2}, {999, 2},   {1000, 3}, {0.5, -1},  {0.1, -1},
                                                   {0.05, -2}, {1e20, 20}};
  for (auto [v, e] : cases) EXPECT_EQ(DecimalExponent(v), e) << v;
  // Values no caller passes still end.
  EXPECT_EQ(DecimalExponent(std::numeric_limits<double>::infinity()), 308);
  EXPECT_EQ(DecimalExponent(std::nan("")), 0);
  EXPECT_LT(DecimalExponent(std::numeric_limits<double>::denorm_min()), -320);
}

TEST(DecadeExponent, WholeLogarithmsStayOthersRound) {
  EXPECT_EQ(DecadeExponent(1000, true), 3);
  EXPECT_EQ(DecadeExponent(1000, false), 3);
  EXPECT_EQ(DecadeExponent(4500, true), 4);
  EXPECT_EQ(DecadeExponent(4500, false), 3);
  EXPECT_EQ(DecadeExponent(0.03, false), -2);
  EXPECT_EQ(DecadeExponent(0, true), 0);
  EXPECT_EQ(DecadeExponent(-5, true), 0);
  EXPECT_EQ(Sign(-2), -1);
  EXPECT_EQ(Sign(0), 0);
  EXPECT_EQ(Sign(3), 1);
  EXPECT_EQ(Sign(std::nan("")), -1);
}

TEST(AxisScale, LengthPerUnitOrTheLength) {
  TAxis a = DefaultGraphPar().axisY;
  a.minimum = 0, a.maximum = 50;
  EXPECT_DOUBLE_EQ(AxisScale(200, a), 4);
  a.minimum = a.maximum = 7;
  EXPECT_DOUBLE_EQ(AxisScale(200, a), 200);
}

TEST(IsLogarithmicGraph, ValueAxisOfTheType) {
  TGraph g = DefaultGraphPar();
  g.chartType = ctColumns;
  g.axisY.scaleKind = kLogarithmic;
  EXPECT_TRUE(IsLogarithmicGraph(g));
  g.axisY.scaleKind = kLinear;
  g.axisX.scaleKind = kLogarithmic;
  EXPECT_FALSE(IsLogarithmicGraph(g));
  g.chartType = ctBars;
  EXPECT_TRUE(IsLogarithmicGraph(g));
  g.axisX.scaleKind = kLinear;
  g.axisY.scaleKind = kLogarithmic;
  EXPECT_TRUE(IsLogarithmicGraph(g));
}

TEST(AutoAxisRange, RulesByChartType) {
  struct Case {
    std::uint32_t type;
    bool percent;
    std::uint32_t linear;
    double data[2], stacked[2];
    double lower, upper;
  };
  const Case cases[] = {
      // Stacked sums 20 to 80: the range starts at 0.
      {ctStackedColumns, false, kLinear, {5, 40}, {20, 80}, 0, 80},
      {ctArea, false, kLinear, {5, 40}, {-10, 80}, -10, 80},
      // Three-dimensional columns: a tenth of headroom.
      {ctColumns3D, false, kLinear, {50, 100}, {0, 0}, 50, 105},
      {ctColumns3D, false, kLinear, {-20, 100}, {0, 0}, -20, 110},
      {ctBars3D, false, kLinear, {2, 12}, {0, 0}, 2, 13},
      {ctBars3D, false, kLinear, {-2, 12}, {0, 0}, -2, 13.2},
      {ctStackedColumns3D, false, kLinear, {5, 40}, {20, 80}, 0, 88},
      // Percent: the shares; the 3D stacked types with headroom.
      {ctStackedColumns, true, kLinear, {5, 40}, {20, 80}, -16.5, 83.5},
      {ctStackedBars3D, true, kLinear, {5, 40}, {20, 80}, -16.5, 91.85},
      // A type without percent ignores the flag.
      {ctColumns, true, kLinear, {5, 40}, {20, 80}, 5, 40},
      // A logarithmic axis always takes the data.
      {ctStackedColumns3D, true, kLogarithmic, {5, 40}, {20, 80}, 5, 40},
  };
  for (const Case& c : cases) {
    double lower = 0, upper = 0;
    AutoAxisRange(c.type, c.percent, c.linear, -16.5, 83.5, c.data[0], c.data[1], c.stacked[0], c.stacked[1], lower,
                  upper);
    EXPECT_DOUBLE_EQ(lower, c.lower) << "type " << c.type;
    EXPECT_DOUBLE_EQ(upper, c.upper) << "type " << c.type;
  }
}

constexpr std::uint32_t kAll = afAutoMinimum | afAutoMaximum | afAutoMajor | afAutoMinor;

TAxis Linear() {
  TAxis a = DefaultGraphPar().axisY;
  a.scaleKind = kLinear;
  return a;
}

TEST(ScaleAxis, LinearAutomaticAxes) {
  TAxis a = Linear();
  ScaleAxis(300, kAll, 3, 123, false, false, false, a);
  EXPECT_EQ(a.magnitude, 2);
  EXPECT_EQ(a.minimum, 0);
  EXPECT_EQ(a.maximum, 130);
  EXPECT_EQ(a.majorStep, 10);
  EXPECT_EQ(a.minorStep, 5);
  EXPECT_DOUBLE_EQ(a.pixPerUnit, 300.0 / 130);
  EXPECT_EQ(a.originPix, 0);
  // Reversed (the vertical axis): measured from the other end.
  ScaleAxis(300, kAll, 3, 123, false, true, false, a);
  EXPECT_EQ(a.originPix, 300);

  // 10 has the exponent 1: data 3 to 10 round to tens.
  a = Linear();
  ScaleAxis(300, kAll, 3, 10, false, false, false, a);
  EXPECT_EQ(a.magnitude, 1);
  EXPECT_EQ(a.minimum, 0);
  EXPECT_EQ(a.maximum, 10);
  EXPECT_EQ(a.majorStep, 1);

  a = Linear();
  ScaleAxis(300, kAll, -37, -5, false, false, false, a);
  EXPECT_EQ(a.magnitude, 1);
  EXPECT_EQ(a.minimum, -40);
  EXPECT_EQ(a.maximum, 0);
  EXPECT_EQ(a.originPix, 300);  // -trunc(-40 x 7.5)
}

TEST(ScaleAxis, PercentEndsAtAHundredUnlessThreeDimensional) {
  TAxis a = Linear();
  ScaleAxis(200, kAll, 0, 100, true, true, false, a);
  EXPECT_EQ(a.maximum, 100);
  EXPECT_EQ(a.minimum, 0);
  a = Linear();
  ScaleAxis(200, kAll, 0, 100, true, true, true, a);
  EXPECT_EQ(a.maximum, 110);
  a = Linear();
  ScaleAxis(200, kAll, -16.67, 83.33, true, true, false, a);
  EXPECT_EQ(a.maximum, 90);
  EXPECT_EQ(a.minimum, -20);
}

TEST(ScaleAxis, FixedMembersKeepTheUsersValues) {
  TAxis a = Linear();
  a.minimum = -7, a.maximum = 70, a.majorStep = 3, a.minorStep = 1.5;
  ScaleAxis(140, 0, 3, 123, false, false, false, a);
  EXPECT_EQ(a.minimum, -7);
  EXPECT_EQ(a.maximum, 70);
  EXPECT_EQ(a.majorStep, 3);
  EXPECT_EQ(a.minorStep, 1.5);
  EXPECT_DOUBLE_EQ(a.pixPerUnit, 140.0 / 77);
  EXPECT_EQ(a.originPix, 12);
  // Equal limits: no spacing check, the scale is the length.
  a = Linear();
  a.minimum = a.maximum = 5;
  ScaleAxis(250, afAutoMajor | afAutoMinor, 5, 5, false, false, false, a);
  EXPECT_EQ(a.majorStep, 1);
  EXPECT_EQ(a.minorStep, 0.2);
  EXPECT_DOUBLE_EQ(a.pixPerUnit, 250);
}

TEST(ScaleAxis, MajorStepSpacingIsBroughtBetweenTenAndSixtyPixels) {
  // 0 to 100 over 1000 pixels: step 10 gives 100 pixels, halved 50, then x 0.4.
  TAxis a = Linear();
  ScaleAxis(1000, kAll, 0, 100, false, false, false, a);
  EXPECT_DOUBLE_EQ(a.majorStep, 2);
  // 0 to 100 over 40 pixels: step 10 gives 4 pixels, doubled twice 16.
  a = Linear();
  ScaleAxis(40, kAll, 0, 100, false, false, false, a);
  EXPECT_DOUBLE_EQ(a.majorStep, 40);
}

TEST(ScaleAxis, LogarithmicAxes) {
  TAxis a = Linear();
  a.scaleKind = kLogarithmic;
  ScaleAxis(400, kAll, 3, 4500, false, true, false, a);
  EXPECT_EQ(a.minimum, 1);
  EXPECT_EQ(a.maximum, 10000);
  EXPECT_EQ(a.majorStep, 10);
  EXPECT_EQ(a.minorStep, 10);
  EXPECT_DOUBLE_EQ(a.pixPerUnit, 100);
  EXPECT_EQ(a.originPix, 400);
  // Not reversed: the origin from the other end.
  ScaleAxis(400, kAll, 3, 4500, false, false, false, a);
  EXPECT_EQ(a.originPix, 0);

  a = Linear();
  a.scaleKind = kLogarithmic;
  a.maximum = 5000;
  ScaleAxis(300, afAutoMinimum | afAutoMajor | afAutoMinor, 30, 40, false, true, false, a);
  EXPECT_EQ(a.minimum, 10);
  EXPECT_EQ(a.maximum, 5000);
  EXPECT_DOUBLE_EQ(a.pixPerUnit, 100);  // exponents 1 and 4

  // Negative data: the axis stays as it was, on either side (the origin of
  // an axis that is not reversed is not turned over on every layout).
  TAxis before = Linear();
  before.scaleKind = kLogarithmic;
  before.originPix = 40;
  for (const bool reversed : {true, false}) {
    a = before;
    ScaleAxis(300, kAll, -3, 40, false, reversed, false, a);
    EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0) << reversed;
  }
}

// Inputs on which the unguarded computation never ends: each call returns
// at once and leaves a usable axis.
TEST(ScaleAxis, EndsOnEveryInput) {
  // Logarithmic, automatic upper bound over a fixed lower bound of 0.
  TAxis a = Linear();
  a.scaleKind = kLogarithmic;
  a.minimum = 0;
  ScaleAxis(300, afAutoMaximum | afAutoMajor | afAutoMinor, 3, 4500, false, true, false, a);
  EXPECT_EQ(a.maximum, 10000);
  // ... and over a fixed major step of 1.
  a = Linear();
  a.scaleKind = kLogarithmic;
  a.majorStep = 1;
  ScaleAxis(300, afAutoMinimum | afAutoMaximum, 3, 4500, false, true, false, a);
  EXPECT_EQ(a.maximum, 10000);
  EXPECT_EQ(a.minimum, 1);
  // A plot of no length, or a negative one.
  for (std::int32_t length : {0, -50}) {
    a = Linear();
    ScaleAxis(length, kAll, 3, 123, false, true, false, a);
    EXPECT_EQ(a.maximum, 130) << length;
    EXPECT_EQ(a.majorStep, 10) << length;
  }
  // Bounds near the largest doubles: the truncations saturate.
  a = Linear();
  ScaleAxis(300, kAll, -1e300, 1e300, false, true, false, a);
  EXPECT_TRUE(std::isfinite(a.majorStep));
  EXPECT_GT(a.maximum, 0);
  a = Linear();
  ScaleAxis(300, kAll, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), true, true, true,
            a);
  EXPECT_EQ(a.maximum, 2147483640.0);
  // A NaN extreme leaves the axis as it was.
  const TAxis before = Linear();
  a = before;
  ScaleAxis(300, kAll, std::nan(""), 5, false, true, false, a);
  EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0);
  // An origin beyond the 32-bit range saturates.
  a = Linear();
  a.minimum = -1e12, a.maximum = -1e12 + 1;
  ScaleAxis(300, 0, 0, 1, false, false, false, a);
  EXPECT_EQ(a.originPix, std::numeric_limits<std::int32_t>::max());
  ScaleAxis(300, 0, 0, 1, false, true, false, a);
  EXPECT_EQ(a.originPix, 300 - std::numeric_limits<std::int32_t>::max());
}

}  // namespace
