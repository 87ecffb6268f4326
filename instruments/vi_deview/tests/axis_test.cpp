// The Y axes: automatic range and increments, the mappings, tick lengths,
// captions and values that are not numbers.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "qk/cp1250.h"
#include "vchart/axis.h"
#include "vchart/records.h"

namespace {

using namespace vchart;

// Each row gives the data's ends, the flags and the expected range. Ends are rounded outward to
// tens, so 125..981 becomes 120..990 while 120..980 stays put. With kRangeTens a nonzero end
// already on a ten moves one ten further, 50 to 60, and the range is cut at 100 either way unless
// kRangeNoCap is given: 250 then ends at 260.
TEST(ChartAxis, LinearAutoRangeRoundsTheEnds) {
  struct Row {
    double lo, hi;
    DWORD flags;
    double from, to;
    INT magnitude;
  } rows[] = {
      {3.7, 37, 3, 0, 40, 1},
      {-37, -3.7, 3, -40, 0, 1},
      {120, 980, 3, 120, 980, 2},
      {125, 981, 3, 120, 990, 2},
      {0, 250, 3 | kRangeTens, 0, 100, 2},
      {0, 250, 3 | kRangeTens | kRangeNoCap, 0, 260, 2},
      {-250, 50, 3 | kRangeTens, -100, 60, 2},
  };
  for (const Row& r : rows) {
    CAxis a;
    a.AutoRange(r.lo, r.hi, r.flags, 400, false);
    EXPECT_DOUBLE_EQ(a.RangeFrom, r.from) << r.lo << ".." << r.hi;
    EXPECT_DOUBLE_EQ(a.RangeTo, r.to) << r.lo << ".." << r.hi;
    EXPECT_EQ(a.Magnitude, r.magnitude) << r.lo << ".." << r.hi;
  }
  // Only the ends the flags name follow the data.
  CAxis upper;
  upper.AutoRange(3.7, 37, kRangeHigh, 400, false);
  EXPECT_DOUBLE_EQ(upper.RangeFrom, 0);
  EXPECT_DOUBLE_EQ(upper.RangeTo, 40);
  CAxis lower;
  // A value other than the default 100 shows that the upper end is really left alone, not set
  // anew.
  lower.RangeTo = 77;
  lower.AutoRange(-37, 37, kRangeLow, 400, false);
  EXPECT_DOUBLE_EQ(lower.RangeFrom, -40);
  EXPECT_DOUBLE_EQ(lower.RangeTo, 77);
}

// The expected steps depend on the pixels they span: 0..100 on 400 pixels is 4 pixels a unit, so a
// step of 10 takes 40 pixels, while 0..1000 on 50 pixels needs a step of 200 to get 10.
TEST(ChartAxis, IncrementsFollowThePixelsPerStep) {
  struct Row {
    double hi;
    INT length;
    double major;
  } rows[] = {{100, 400, 10}, {100, 1000, 2}, {1000, 50, 200}, {100, 80, 20}};
  for (const Row& r : rows) {
    CAxis a;
    a.AutoRange(0, r.hi, 3 | kRangeMajor, r.length, false);
    EXPECT_DOUBLE_EQ(a.MajorIncrement, r.major) << r.hi << " on " << r.length;
  }
  struct Minor {
    INT length;
    double minor;
  } minors[] = {{1000, 2}, {450, 2.5}, {300, 5}};
  for (const Minor& m : minors) {
    CAxis a;
    // The flags do not ask for a major step, so this one stays and is divided. On 450 pixels a
    // minor step of 2 would span 9 pixels and 2.5 is chosen with 11.25; on 300 pixels 2.5 would
    // span 7.5 and 5 is chosen.
    a.MajorIncrement = 10;
    a.AutoRange(0, 100, 3 | kRangeMinor, m.length, false);
    EXPECT_DOUBLE_EQ(a.MinorIncrement, m.minor) << m.length;
  }
}

TEST(ChartAxis, ScaleAndOffsetPlaceTheRange) {
  CAxis a;
  // The range becomes 0..40, so 400 pixels give 10 a unit. Inverted, zero lies at 400 and the
  // value 20 at 400 - 200 = 200.
  a.AutoRange(3.7, 37, 3, 400, true);
  EXPECT_DOUBLE_EQ(a.Scale, 10);
  EXPECT_EQ(a.Offset, 400);
  EXPECT_EQ(a.ValueToPos(20), 200);
  a.RangeFrom = 50;
  a.RangeTo = 50;
  // Equal ends would divide by zero; the span counts as 1, which makes the scale the length
  // itself.
  a.Layout(300, false);
  EXPECT_DOUBLE_EQ(a.Scale, 300);
  a.RangeFrom = -10;
  a.RangeTo = 10;
  a.Layout(200, false);
  EXPECT_DOUBLE_EQ(a.Scale, 10);
  EXPECT_EQ(a.Offset, 100);
  // Without any length the scale falls back to 1 and does not become 0.
  a.Layout(0, false);
  EXPECT_DOUBLE_EQ(a.Scale, 1.0);
}

TEST(ChartAxis, LogarithmicAxisMapsDecades) {
  CAxis a;
  a.ScaleType = kScaleLog;
  a.RangeFrom = 0;
  a.RangeTo = 100;
  // The lower end 0 counts as decade 0 and 100 is decade 2, so each decade gets 200 pixels.
  a.Layout(400, false);
  EXPECT_EQ(a.ValueToPos(10), 200);
  EXPECT_EQ(a.ValueToPos(0.5), 0);  // not above 1: decade 0
  EXPECT_TRUE(IsLogAxis(&a));
  EXPECT_FALSE(IsLogAxis(nullptr));

  CAxis b;
  b.ScaleType = kScaleLog;
  // The ends go outward to whole decades, 3 to 1 and 470 to 1000: three decades on 300 pixels.
  b.AutoRange(3, 470, 3 | kRangeMajor | kRangeMinor, 300, false);
  EXPECT_DOUBLE_EQ(b.RangeFrom, 1);
  EXPECT_DOUBLE_EQ(b.RangeTo, 1000);
  EXPECT_DOUBLE_EQ(b.Scale, 100);
  EXPECT_DOUBLE_EQ(b.MajorIncrement, 10);
  EXPECT_DOUBLE_EQ(b.MinorIncrement, 10);
  // A negative minimum leaves a logarithmic axis as it was.
  CAxis c;
  c.ScaleType = kScaleLog;
  c.AutoRange(-1, 470, 3, 300, false);
  EXPECT_DOUBLE_EQ(c.RangeTo, 100);
}

TEST(ChartAxis, ValuesThatAreNoNumbersMapToTheBottom) {
  CAxis a;
  a.RangeFrom = 20;
  a.RangeTo = 120;
  a.Layout(500, false);
  const INT bottom = a.ValueToPos(20);
  EXPECT_EQ(a.ValueToPos(std::numeric_limits<double>::quiet_NaN()), bottom);
  EXPECT_EQ(a.ValueToPos(std::sqrt(-1.0)), bottom);
  // Results too large for a position saturate at the integer limits; NaN alone takes the place of
  // the lower end.
  EXPECT_EQ(a.ValueToPos(std::numeric_limits<double>::infinity()), INT32_MAX);
  EXPECT_EQ(a.ValueToPos(-DBL_MAX), INT32_MIN);
  a.ScaleType = kScaleLog;
  // Layout has to run again, because the scale and offset computed for the linear type do not fit
  // the logarithmic one.
  a.Layout(500, false);
  EXPECT_EQ(a.ValueToPos(std::numeric_limits<double>::quiet_NaN()), a.ValueToPos(20));
}

TEST(ChartAxis, TickLengthsAndCaptions) {
  TAxisStyle style;
  EXPECT_EQ(TickLength(nullptr), 6);
  EXPECT_EQ(TickLength(&style), 11);
  const struct {
    DWORD bits;
    INT length;
  } rows[] = {{1, 6}, {4, 6}, {2, 4}, {0, 0}, {8, 11}};
  for (const auto& r : rows) {
    style.TickStyle = r.bits;
    EXPECT_EQ(TickLength(&style), r.length) << r.bits;
  }

  CAxisList list;
  list.Append(new CAxis);
  list.Append(new CAxis);
  char text[64] = {};
  // An axis without a label is captioned by its place in the list, counted from 1.
  list.CaptionOf(static_cast<CAxis*>(list.last), sizeof text - 1, text);
  EXPECT_STREQ(text, "Osa: č. 2"_cz);
  auto* named = static_cast<CAxis*>(list.first);
  std::snprintf(named->Label, sizeof named->Label, "Teplota");
  std::snprintf(named->Name, sizeof named->Name, "T1");
  list.CaptionOf(named, sizeof text - 1, text);
  EXPECT_STREQ(text, "Osa: Teplota (T1)");
  // An axis outside the list has no place to show, so just the prefix is left.
  CAxis stranger;
  list.CaptionOf(&stranger, sizeof text - 1, text);
  EXPECT_STREQ(text, "Osa: ");
  char small[8] = {};
  // The limit is the last index that may be written, not a length: with 7 all eight bytes are
  // filled and no terminator remains, hence the comparison by length below.
  list.CaptionOf(named, sizeof small - 1, small);
  EXPECT_EQ(std::string(small, 8), "Osa: Tep");
}

TEST(ChartAxis, ListRangesAndCopies) {
  CAxisList list;
  auto* a = new CAxis;
  a->Flags |= kAxisAutoRange;
  std::snprintf(a->Name, sizeof a->Name, "A");
  auto* b = new CAxis;
  std::snprintf(b->Name, sizeof b->Name, "B");
  b->RangeTo = 12345;
  list.Append(a);
  list.Append(b);
  EXPECT_EQ(list.IndexOfAxis("B"), 1);
  EXPECT_EQ(list.IndexOfAxis("C"), -1);
  CAxis* found = nullptr;
  // A failed search still sets the result, to the first axis, so callers must look at the return
  // value to tell a match from the fallback.
  EXPECT_FALSE(list.FindAxis("C", found));
  EXPECT_EQ(found, a);
  // The largest upper end in the list decides: 12345 gives about 4.09 decades against 2 for the
  // default 100.
  EXPECT_NEAR(list.MaxDecades(), std::log10(12345.0), 1e-12);

  list.ResetAutoRanges();
  EXPECT_FALSE(a->HasDataRange());
  EXPECT_EQ(b->DataMinimum, 0.0);  // not auto-ranged: untouched
  list.ApplyAutoRanges(3, 400, false);
  EXPECT_DOUBLE_EQ(a->RangeTo, 100);  // nothing collected: unchanged
  a->DataMinimum = 3.7;
  a->DataMaximum = 37;
  list.ApplyAutoRanges(3, 400, false);
  EXPECT_DOUBLE_EQ(a->RangeTo, 40);

  CAxisList copy;
  list.CopyTo(copy);
  ASSERT_EQ(copy.count, 2u);
  EXPECT_DOUBLE_EQ(static_cast<CAxis*>(copy.last)->RangeTo, 12345);
  EXPECT_FALSE(copy.IsDefault());
  CAxisList one;
  one.Append(new CAxis);
  EXPECT_TRUE(one.IsDefault());
  EXPECT_EQ(one.OffsetOf(7), 0);
}

}  // namespace
