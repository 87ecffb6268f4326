// The chart tools the model uses: millisecond date arithmetic, step
// rounding, number texts, exponents, masks and qualified names.
#include <gtest/gtest.h>

#include <string>

#include "qk_net/utc.h"
#include "vchtool/chtool.h"

namespace {

using namespace vchtool;

double JD(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  qk_def::TDateTime dt{};
  dt.Year = y;
  dt.Month = mo;
  dt.Day = d;
  dt.Hour = h;
  dt.Minute = mi;
  dt.Second = s;
  dt.Millisecond = ms;
  return qk_def::DateTimeToJD(dt);
}

std::string Clock(double jd) {
  qk_def::TDateTime dt{};
  qk_def::JDToZonalDateTime(jd, dt, 0, 0);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", dt.Year, dt.Month, dt.Day, dt.Hour, dt.Minute,
                dt.Second, dt.Millisecond);
  return buf;
}

TEST(ChartTools, MillisecondAdditionCrossesDaysExactly) {
  EXPECT_EQ(Clock(JDAdd(0, JD(2024, 3, 10), -1)), "2024-03-09 23:59:59.999");
  EXPECT_EQ(Clock(JDAdd(0, JD(2024, 3, 9, 23, 59, 59, 999), 86400001)), "2024-03-11 00:00:00.000");
  EXPECT_EQ(Clock(JDAdd(2, JD(2024, 3, 9, 12), 1500)), "2024-03-11 12:00:01.500");
  // A long run of small steps drifts by nothing.
  double t = JD(2024, 1, 1);
  for (int i = 0; i < 36000; ++i) t = JDAdd(0, t, 100);
  EXPECT_EQ(Clock(t), "2024-01-01 01:00:00.000");
  EXPECT_EQ(JDDiffMs(JD(2024, 1, 1), t), 3600000);
  EXPECT_EQ(JDToDayMs(JD(2024, 1, 1, 1, 2, 3, 4)), 3723004u);
}

TEST(ChartTools, StepRounding) {
  const double t = JD(2024, 5, 1, 10, 17, 30, 500);
  EXPECT_EQ(Clock(JDFloorToStep(t, 300000)), "2024-05-01 10:15:00.000");
  EXPECT_EQ(Clock(JDCeilToStep(t, 300000)), "2024-05-01 10:20:00.000");
  const double on = JD(2024, 5, 1, 10, 20);
  EXPECT_EQ(Clock(JDCeilToStep(on, 300000)), "2024-05-01 10:20:00.000");
  EXPECT_EQ(Clock(JDCeilToStep(JD(2024, 5, 1, 23, 58), 3600000)), "2024-05-02 00:00:00.000");
  EXPECT_EQ(JDFloorToStep(t, 0), t);
  EXPECT_EQ(JDCeilToStep(t, -5), t);
}

TEST(ChartTools, RealTexts) {
  struct Row {
    int decimals;
    bool significant, pad, round;
    double x;
    const char* text;
  } rows[] = {
      {2, true, false, true, 0.000123456, "0.00012"},
      {3, false, true, false, 1.5, "1.500"},
      {2, false, true, true, 37.0, "37.00"},
      {2, false, true, true, 2.346, "2.35"},
      {2, false, true, true, -2.346, "-2.35"},
      {0, false, true, true, 40.0, "40"},
      {2, false, false, false, 0.5, "0.5"},
  };
  for (const Row& r : rows) {
    char out[32] = "?";
    bool ok = false;
    RealToText(r.decimals, r.significant, r.x, r.pad, r.round, sizeof out - 1, out, ok);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(out, r.text) << r.x;
  }
  char cut[4] = {};
  bool ok = false;
  RealToText(3, false, 1234.5, true, false, sizeof cut - 1, cut, ok);
  EXPECT_EQ(std::string(cut, 4), "1234");
  char fixed[32] = {};
  FormatRealPicture("", 2.5, 2, sizeof fixed - 1, fixed);
  EXPECT_STREQ(fixed, "2.50");
}

TEST(ChartTools, Exponents) {
  EXPECT_EQ(DecadeExponent(false, 1000), 3);
  EXPECT_EQ(DecadeExponent(true, 1000), 3);
  EXPECT_EQ(DecadeExponent(false, 1234), 3);
  EXPECT_EQ(DecadeExponent(true, 1234), 4);
  EXPECT_EQ(DecadeExponent(true, 0.5), 0);
  EXPECT_EQ(DecadeExponent(true, -3), 0);
  struct Row {
    double x;
    int e;
  } rows[] = {{0, 0}, {0.5, -1}, {0.05, -2}, {1, 0}, {9.99, 0}, {10, 1}, {37, 1}, {100, 2}, {1000, 3},
              {-0.5, 0}, {-1, 0}, {-5, -1}, {-50, -2}};
  for (const Row& r : rows) EXPECT_EQ(DigitExponent(r.x), r.e) << r.x;
  EXPECT_EQ(Log10Pos(0.5), 0);
  EXPECT_EQ(Log10Pos(100), 2);
  EXPECT_EQ(PixelsPerUnit(400, 0, 100), 4);
  EXPECT_EQ(PixelsPerUnit(400, 5, 5), 400);
  EXPECT_EQ(MaxReal(1, 2), 2);
  EXPECT_EQ(MinReal(1, 2), 1);
  EXPECT_EQ(SecondsToDays(86400), 1);
  EXPECT_EQ(GetZoneBias(kZoneUTC), 0);
}

TEST(ChartTools, MasksAndQualifiedNames) {
  EXPECT_TRUE(MatchMask("TEMP_1", "TEMP*"));
  EXPECT_TRUE(MatchMask("TEMP_1", "TEMP_?"));
  EXPECT_FALSE(MatchMask("TEMP_1", "temp*"));
  EXPECT_FALSE(MatchMask("TEMP_1", "TEMP_??"));
  EXPECT_TRUE(MatchMask("anything", ""));
  EXPECT_TRUE(MatchMask("Boiler2", "Boil*"));
  EXPECT_TRUE(MatchMask("abXcd", "a*X*d"));
  EXPECT_FALSE(MatchMask("", "?"));
  EXPECT_TRUE(MatchMask("", "*"));

  struct Row {
    const char* text;
    const char* section;
    const char* element;
  } rows[] = {{"Boiler2.T1", "Boiler2", "T1"}, {"T1", "", "T1"}, {"--NONAME--.Level", "", "Level"},
              {"a..b.c", "a", "b"}};
  for (const Row& r : rows) {
    char section[16] = "?", element[16] = "?";
    SplitQualifiedName(r.text, sizeof section - 1, section, sizeof element - 1, element);
    EXPECT_STREQ(section, r.section) << r.text;
    EXPECT_STREQ(element, r.element) << r.text;
  }
}

TEST(ChartTools, ItemListByPosition) {
  CItemList list;
  vlist::CListElem a, b;
  vlist::CListElem* out = &a;
  EXPECT_FALSE(list.GetItem(0, out));
  EXPECT_EQ(out, nullptr);
  list.Append(&a);
  list.Append(&b);
  EXPECT_TRUE(list.GetItem(1, out));
  EXPECT_EQ(out, &b);
  EXPECT_EQ(list.current, &b);
  EXPECT_FALSE(list.GetItem(2, out));
  list.Reset();
}

}  // namespace
