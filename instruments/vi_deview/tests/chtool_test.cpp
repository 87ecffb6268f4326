// The chart tools: millisecond date arithmetic, step rounding, the zone
// offset at a date, pictures, number texts, exponents, masks and names,
// durations, debug lines and the initialiser.
#include <gtest/gtest.h>

#include "chart_dates.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "dbgcon/dbgcon.h"
#include "qk_net/utc.h"
#include "vchart/chart.h"
#include "vchart/timeaxisview.h"
#include "vchart_/sample.h"
#include "vchtool/chtool.h"
#include "vchtool/debug.h"
#include "vchtool/duration.h"
#include "views/vscreen.h"
#include "w32/locale.h"

namespace {

using namespace vchtool;

// Parts left out default to 0, so JD(2024, 3, 10) is midnight at the start of that day.
double JD(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return chart_test::DateJD(y, mo, d, h, mi, s, ms);
}

// Dates are compared as text to the millisecond, so a tiny difference between two doubles does not
// fail a test, while a step off by one millisecond does.
std::string Clock(double jd) {
  qk_def::TDateTime dt{};
  qk_def::JDToZonalDateTime(jd, dt, 0, 0);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", dt.Year, dt.Month, dt.Day, dt.Hour, dt.Minute,
                dt.Second, dt.Millisecond);
  return buf;
}

TEST(ChartTools, MillisecondAdditionCrossesDaysExactly) {
  // The first argument counts whole days and the last one milliseconds, which may be negative.
  EXPECT_EQ(Clock(JDAdd(0, JD(2024, 3, 10), -1)), "2024-03-09 23:59:59.999");
  // 86400001 ms is one day and 1 ms: the millisecond completes 9 March and the day then leads to
  // 11 March.
  EXPECT_EQ(Clock(JDAdd(0, JD(2024, 3, 9, 23, 59, 59, 999), 86400001)), "2024-03-11 00:00:00.000");
  EXPECT_EQ(Clock(JDAdd(2, JD(2024, 3, 9, 12), 1500)), "2024-03-11 12:00:01.500");
  // A long run of small steps drifts by nothing.
  double t = JD(2024, 1, 1);
  // 36000 steps of 100 ms make exactly one hour. 100 ms is no exact binary fraction of a day, so
  // an error kept from each addition would add up over the run.
  for (int i = 0; i < 36000; ++i) t = JDAdd(0, t, 100);
  EXPECT_EQ(Clock(t), "2024-01-01 01:00:00.000");
  EXPECT_EQ(JDDiffMs(JD(2024, 1, 1), t), 3600000);
  // 1 h, 2 min, 3 s and 4 ms: 3600000 + 120000 + 3000 + 4.
  EXPECT_EQ(JDToDayMs(JD(2024, 1, 1, 1, 2, 3, 4)), 3723004u);
}

TEST(ChartTools, StepRounding) {
  const double t = JD(2024, 5, 1, 10, 17, 30, 500);
  // The step is in milliseconds, here five minutes, and 10:17:30.500 lies between the marks 10:15
  // and 10:20.
  EXPECT_EQ(Clock(JDFloorToStep(t, 300000)), "2024-05-01 10:15:00.000");
  EXPECT_EQ(Clock(JDCeilToStep(t, 300000)), "2024-05-01 10:20:00.000");
  const double on = JD(2024, 5, 1, 10, 20);
  // A date already on a mark stays there when rounded up; JDNextStep below moves the same date on
  // to 10:25.
  EXPECT_EQ(Clock(JDCeilToStep(on, 300000)), "2024-05-01 10:20:00.000");
  EXPECT_EQ(Clock(JDCeilToStep(JD(2024, 5, 1, 23, 58), 3600000)), "2024-05-02 00:00:00.000");
  // A step of zero or less gives the date back unchanged, so these compare the doubles themselves.
  EXPECT_EQ(JDFloorToStep(t, 0), t);
  EXPECT_EQ(JDCeilToStep(t, -5), t);
  // The next step is always strictly later.
  EXPECT_EQ(Clock(JDNextStep(on, 300000)), "2024-05-01 10:25:00.000");
  EXPECT_EQ(Clock(JDNextStep(t, 300000)), "2024-05-01 10:20:00.000");
  EXPECT_EQ(Clock(JDNextStep(JD(2024, 5, 1, 23, 30), 3600000)), "2024-05-02 00:00:00.000");
  EXPECT_EQ(JDNextStep(t, 0), t);
  // The span is one hour as a fraction of a day, 3600000 ms: it holds 1000000 three times and
  // leaves 600000.
  const double span = JD(2024, 5, 1, 1) - JD(2024, 5, 1);
  EXPECT_EQ(JDDivMs(span, 1000000), 3);
  EXPECT_EQ(JDModMs(span, 1000000), 600000);
  // A zero divisor answers 0 instead of dividing.
  EXPECT_EQ(JDDivMs(span, 0), 0);
  // The expected figure is half a millisecond above the 2.5 seconds between the dates, and the
  // tolerance is narrow enough to tell the two apart.
  EXPECT_NEAR(JDDiffSec(JD(2024, 5, 1), JD(2024, 5, 1, 0, 0, 2, 500)), 2.5005, 1e-5);
}

TEST(ChartTools, EarlierAndLaterStamps) {
  qk_def::CUTC a, b;
  a.JulianDate = 10;
  a.Sequence = 1;
  b.JulianDate = 10;
  b.Sequence = 2;
  // The dates are equal, so Sequence decides. Each function is called with its arguments both ways
  // round, so an answer that merely depended on position would fail.
  EXPECT_EQ(MinUTC(b, a).Sequence, 1u);
  EXPECT_EQ(MinUTC(a, b).Sequence, 1u);
  EXPECT_EQ(MaxUTC(a, b).Sequence, 2u);
  EXPECT_EQ(MaxUTC(b, a).Sequence, 2u);
}

TEST(ChartTools, RealTexts) {
  // With significant set, decimals counts digits from the first nonzero one: 0.000123456 with 2
  // gives 0.00012. With pad set the text is filled with zeros, 1.5 with 3 giving 1.500; without it
  // 0.5 stays as it is. Rounding goes by magnitude, so -2.346 becomes -2.35.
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
    // The question mark and the false flag make sure that a call which writes nothing cannot pass.
    char out[32] = "?";
    bool ok = false;
    RealToText(r.decimals, r.significant, r.x, r.pad, r.round, sizeof out - 1, out, ok);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(out, r.text) << r.x;
  }
  char cut[4] = {};
  bool ok = false;
  RealToText(3, false, 1234.5, true, false, sizeof cut - 1, cut, ok);
  // The four digits fill the whole array, so the string is built with an explicit length instead
  // of being read up to a terminating zero.
  EXPECT_EQ(std::string(cut, 4), "1234");
  char fixed[32] = {};
  // With an empty picture the number of decimals alone shapes the text.
  FormatRealPicture("", 2.5, 2, sizeof fixed - 1, fixed);
  EXPECT_STREQ(fixed, "2.50");
}

TEST(ChartTools, Exponents) {
  // The flag chooses the direction between powers of ten: 1234 gives 3 without it and 4 with it,
  // while an exact 1000 gives 3 both ways.
  EXPECT_EQ(DecadeExponent(false, 1000), 3);
  EXPECT_EQ(DecadeExponent(true, 1000), 3);
  EXPECT_EQ(DecadeExponent(false, 1234), 3);
  EXPECT_EQ(DecadeExponent(true, 1234), 4);
  EXPECT_EQ(DecadeExponent(true, 0.5), 0);
  EXPECT_EQ(DecadeExponent(true, -3), 0);
  // For positive numbers the exponent is that of the leading digit: 37 gives 1, 0.05 gives -2, and
  // the exact powers 10, 100 and 1000 must not slip one lower. Zero gives 0. The figures for
  // negative numbers equal the floor of minus the logarithm of the magnitude: -50 gives the floor
  // of about -1.7, which is -2.
  struct Row {
    double x;
    int e;
  } rows[] = {{0, 0}, {0.5, -1}, {0.05, -2}, {1, 0}, {9.99, 0}, {10, 1}, {37, 1}, {100, 2}, {1000, 3},
              {-0.5, 0}, {-1, 0}, {-5, -1}, {-50, -2}};
  for (const Row& r : rows) EXPECT_EQ(DigitExponent(r.x), r.e) << r.x;
  // The logarithm of 0.5 is negative, and the answer is held at 0.
  EXPECT_EQ(Log10Pos(0.5), 0);
  EXPECT_EQ(Log10Pos(100), 2);
  EXPECT_EQ(PixelsPerUnit(400, 0, 100), 4);
  // An empty range, 5 to 5, gives the pixel count itself rather than a division by zero.
  EXPECT_EQ(PixelsPerUnit(400, 5, 5), 400);
  EXPECT_EQ(MaxReal(1, 2), 2);
  EXPECT_EQ(MinReal(1, 2), 1);
  EXPECT_EQ(SecondsToDays(86400), 1);
}

TEST(ChartTools, MasksAndQualifiedNames) {
  // Matching is case sensitive, a question mark takes exactly one character, and a star takes any
  // run, even an empty one. An empty mask matches everything.
  EXPECT_TRUE(MatchMask("TEMP_1", "TEMP*"));
  EXPECT_TRUE(MatchMask("TEMP_1", "TEMP_?"));
  EXPECT_FALSE(MatchMask("TEMP_1", "temp*"));
  EXPECT_FALSE(MatchMask("TEMP_1", "TEMP_??"));
  EXPECT_TRUE(MatchMask("anything", ""));
  EXPECT_TRUE(MatchMask("Boiler2", "Boil*"));
  EXPECT_TRUE(MatchMask("abXcd", "a*X*d"));
  EXPECT_FALSE(MatchMask("", "?"));
  EXPECT_TRUE(MatchMask("", "*"));

  // Without a dot the whole text is the element, and the section --NONAME-- is answered as empty.
  // In a..b.c the doubled dot separates only once and the element ends at the next dot, so c is
  // dropped.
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

TEST(ChartTools, IndexedDottedAndQualifiedNames) {
  // The name "?" and the index -9 are the values set before the call, so a row with "?" expects
  // the name to be left untouched. Pump[x] fails too, but only after its name has been written. A
  // name without brackets has index 0.
  struct Row {
    const char* text;
    bool ok;
    const char* name;
    int index;
  } rows[] = {{"Pump", true, "Pump", 0},      {"Pump[3]", true, "Pump", 3}, {"Pump[]", false, "?", -9},
              {"Pump[x]", false, "Pump", -9}, {"Pump[12", false, "?", -9}, {"Axis[-2]", true, "Axis", -2}};
  for (const Row& r : rows) {
    char name[16] = "?";
    INT index = -9;
    EXPECT_EQ(SplitIndexedName(r.text, sizeof name - 1, name, index), r.ok) << r.text;
    EXPECT_STREQ(name, r.name) << r.text;
    // After a refusal the index is not checked.
    if (r.ok) {
      EXPECT_EQ(index, r.index) << r.text;
    }
  }
  // The last part is never handed back: a.b.c.d fills a, b and c, and a.b fills only the first.
  // Five parts are refused although the first three are still written; a text without a dot fills
  // none.
  struct Dotted {
    const char* text;
    bool ok;
    const char* p1;
    const char* p2;
    const char* p3;
  } dotted[] = {{"a.b", true, "a", "", ""},        {"a.b.c", true, "a", "b", ""}, {"a.b.c.d", true, "a", "b", "c"},
                {"a.b.c.d.e", false, "a", "b", "c"}, {"abc", false, "", "", ""}};
  for (const Dotted& d : dotted) {
    char p1[8] = {}, p2[8] = {}, p3[8] = {};
    EXPECT_EQ(SplitDotted(d.text, 7, p1, 7, p2, 7, p3), d.ok) << d.text;
    EXPECT_STREQ(p1, d.p1) << d.text;
    EXPECT_STREQ(p2, d.p2) << d.text;
    EXPECT_STREQ(p3, d.p3) << d.text;
  }
  char q[32];
  MakeQualifiedName("Boiler2", "T1", sizeof q - 1, q);
  EXPECT_STREQ(q, "Boiler2.T1");
  // An empty section brings no dot, so the result splits back into the same pair.
  MakeQualifiedName("", "T1", sizeof q - 1, q);
  EXPECT_STREQ(q, "T1");
  EXPECT_TRUE(MatchMaskW(u"TEMP_1", u"TEMP_?"));
  EXPECT_FALSE(MatchMaskW(u"TEMP_1", u"temp*"));
}

// Durations: writing the parts, reading and normalising, and texts from
// files that are refused rather than overflowed.
TEST(ChartTools, Durations) {
  char text[64];
  FormatDurationParts(1, 2, 3, 4, sizeof text - 1, text);
  EXPECT_STREQ(text, "1d, 2h, 3m, 4s");
  // Zero parts are left out, so a duration of nothing is an empty text.
  FormatDurationParts(0, 0, 0, 0, sizeof text - 1, text);
  EXPECT_STREQ(text, "");
  FormatDuration(3725, sizeof text - 1, text);
  EXPECT_STREQ(text, "1h, 2m, 5s");
  FormatDuration(90000, sizeof text - 1, text);
  EXPECT_STREQ(text, "1d, 1h");
  // Fractions of a second are dropped.
  FormatDuration(0.5, sizeof text - 1, text);
  EXPECT_STREQ(text, "");
  // 61 seconds carry a minute, which makes 60 minutes, then 24 hours, then one day, leaving 1
  // second.
  FormatDurationDHMS(0, 23, 59, 61, sizeof text - 1, text);
  EXPECT_STREQ(text, "1d, 1s");

  // A number without a unit counts as seconds, and repeated units add up. An empty part between
  // commas ends the reading, so 1h,,5s is only 3600. An unknown unit or an oversized number makes
  // the text unclean, yet the other parts still count. 4294967297 is one more than 32 bits hold
  // and must not wrap round to 1. With 2147483647 days, 23 hours still fit, but 24 would carry
  // into one day too many and the result is 0.
  struct Row {
    const char* text;
    bool clean;
    double seconds;
  } rows[] = {
      {"1d, 25h", true, 176400},       {"2h, 30m", true, 9000},       {"45", true, 45},
      {" 1m ,\t5s ", true, 65},        {"1m, 2m", true, 120},         {"", true, 0},
      {"1h,,5s", true, 3600},          {"3w, 2s", false, 2},          {"99999999999s, 1m", false, 60},
      {"4294967297", false, 0},        {"2147483647d, 24h", false, 0}, {"x", false, 0},
      {"2147483647d, 23h", true, 2147483647.0 * 86400 + 23 * 3600},
  };
  for (const Row& r : rows) {
    // Starting from -1 shows that refused texts set the result as well.
    double s = -1;
    EXPECT_EQ(ParseDurationSec(r.text, s), r.clean) << r.text;
    EXPECT_EQ(s, r.seconds) << r.text;
  }
  INT d, h, m, s;
  EXPECT_TRUE(ParseDuration("2h, 30m", d, h, m, s));
  EXPECT_EQ(h, 2);
  EXPECT_EQ(m, 30);
  // 70 s is 1 min 10 s, so the minutes become 62, or 1 h 2 min; the hours become 26, or one day
  // and 2 h.
  EXPECT_TRUE(ParseDurationNorm("1d, 25h, 61m, 70s", d, h, m, s));
  EXPECT_EQ(d, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(m, 2);
  EXPECT_EQ(s, 10);

  struct Norm {
    const char* in;
    const char* out;
  } norms[] = {{"90m", "1h, 30m"}, {"  3600 ", "1h"}, {"", "10s"}, {"0s", "10s"}, {"1d,24h", "2d"}};
  // The text is rewritten in place, hence the writable copy. An empty text or a zero duration
  // takes the given default, 10s.
  for (const Norm& n : norms) {
    char t[32];
    std::snprintf(t, sizeof t, "%s", n.in);
    NormaliseDurationText(sizeof t - 1, t, "10s");
    EXPECT_STREQ(t, n.out) << n.in;
  }
}

// Pictures of the user's locale; the C locale answers as a Czech
// installation does (day-month-year).
TEST(ChartTools, DateAndTimePictures) {
  ::unsetenv("LC_ALL");
  ::unsetenv("LC_TIME");
  ::setenv("LANG", "C", 1);
  // Day, month and hour have one digit each, which tells padded pictures from unpadded ones.
  const double jd = JD(2024, 3, 5, 8, 4, 9, 7);
  char text[64];
  EXPECT_TRUE(FormatDate("dd.MM.yyyy", jd, sizeof text - 1, text));
  EXPECT_STREQ(text, "05.03.2024");
  EXPECT_TRUE(FormatDate("", jd, sizeof text - 1, text));
  EXPECT_STREQ(text, "5.3.2024");
  EXPECT_TRUE(FormatTime("HH:mm:ss", jd, sizeof text - 1, text));
  // The milliseconds follow the seconds although the picture does not ask for them.
  EXPECT_STREQ(text, "08:04:09,007");
  EXPECT_TRUE(FormatTime(nullptr, jd, sizeof text - 1, text));
  EXPECT_STREQ(text, "8:04:09,007");
  char small[4];
  // The limit of 3 characters cannot hold the time, which is reported by false; the buffer is not
  // examined afterwards.
  EXPECT_FALSE(FormatTime("HH:mm:ss", jd, sizeof small - 1, small));
  EXPECT_EQ(GetLocaleDateOrder(), 1);
  GetLocaleDateMask(sizeof text - 1, text);
  EXPECT_STREQ(text, "dd.MM.yyyy");
}

// Local time follows the date shown: a January and a July label, both at
// 12:00 UTC, show 13:00 and 14:00 in Prague; UTC charts show 12:00.
TEST(ChartTools, LocalTimeFollowsTheDateShown) {
  const char* old = std::getenv("TZ");
  // The value is copied because the pointer from getenv may not survive the setenv below.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("TZ", "Europe/Prague", 1);
  ::tzset();
  vchart::CChart chart;
  chart.TimeZone = kZoneLocal;
  char picture[256] = "HH:mm";
  char text[32];
  vchart::ChartTimeText(chart, picture, JD(2024, 1, 15, 12), false, sizeof text - 1, text);
  EXPECT_STREQ(text, "13:00");
  vchart::ChartTimeText(chart, picture, JD(2024, 7, 15, 12), false, sizeof text - 1, text);
  EXPECT_STREQ(text, "14:00");
  // Across the spring change (31 March 2024, 01:00 UTC).
  vchart::ChartTimeText(chart, picture, JD(2024, 3, 31, 0, 59), false, sizeof text - 1, text);
  // One minute before the change the offset is still one hour. At 01:00 UTC it becomes two, so the
  // local clock goes from 01:59 to 03:00.
  EXPECT_STREQ(text, "01:59");
  vchart::ChartTimeText(chart, picture, JD(2024, 3, 31, 1, 0), false, sizeof text - 1, text);
  EXPECT_STREQ(text, "03:00");
  // The bias is in days and is negative east of UTC: one hour ahead is -60 minutes out of 1440.
  EXPECT_DOUBLE_EQ(GetZoneBias(kZoneLocal, JD(2024, 1, 15, 12)), -60.0 / 1440);
  EXPECT_DOUBLE_EQ(GetZoneBias(kZoneLocal, JD(2024, 7, 15, 12)), -120.0 / 1440);
  chart.TimeZone = kZoneUTC;
  vchart::ChartTimeText(chart, picture, JD(2024, 7, 15, 12), false, sizeof text - 1, text);
  EXPECT_STREQ(text, "12:00");
  EXPECT_EQ(GetZoneBias(kZoneUTC, JD(2024, 7, 15, 12)), 0);
  // An unset TZ and an empty one mean different things, so the old pointer decides which state is
  // put back.
  if (old != nullptr)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

TEST(ChartTools, DebugLinesEndInCrLf) {
  std::vector<std::string> lines;
  dbgcon::SetSink([&](const std::string& line) { lines.push_back(line); });
  dbgcon::Enable(true);
  DebugMsg("start");
  DebugMsgStr2("names", "a", "b");
  DebugMsgInt4("ints", 1, -2, 3, 4);
  DebugMsgHex2("hex", 255, 0x1A2B);
  DebugMsgReal2("reals", 1.5, -0.25);
  DebugMsgJDCountRange("span", JD(2024, 3, 5, 8, 4, 9, 7), 12, JD(2024, 3, 6), 3);
  const unsigned char bytes[] = {0x00, 0xAB, 0x7F};
  DebugMsgBytes("bytes", bytes, sizeof bytes);
  DebugMsgStr("long", std::string(300, 'x').c_str());
  dbgcon::Enable(false);
  // The sink refers to the local vector, so it is taken out before the vector goes away.
  dbgcon::SetSink({});
  // An assertion, because the lines are indexed below.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "start\r\n");
  EXPECT_EQ(lines[1], "names a b\r\n");
  EXPECT_EQ(lines[2], "ints 1, -2, 3, 4\r\n");
  EXPECT_EQ(lines[3], "hex FF, 1A2B\r\n");
  EXPECT_EQ(lines[4], "reals 1.50000000 -0.25000000\r\n");
  EXPECT_EQ(lines[5], "span 05.03.2024 08:04:09,007/00012 - 06.03.2024 00:00:00,000/00003\r\n");
  // A space follows each byte, the last one included.
  EXPECT_EQ(lines[6], "bytes 00 AB 7F \r\n");
  // The argument of 300 characters is cut to 80.
  EXPECT_EQ(lines[7], "long " + std::string(80, 'x') + "\r\n");
}

TEST(ChartTools, InitialiserRunsOnce) {
  Init_();
  const std::uint32_t calls = vchart_::InitCalls();
  // Initialisation may already have happened earlier in the same process, so only a lower bound
  // holds here; what counts is that the second Init_ leaves the number unchanged.
  EXPECT_GE(calls, 1u);
  Init_();
  EXPECT_EQ(vchart_::InitCalls(), calls);
  // The width reserved is that of the digit 9, once for each digit.
  EXPECT_EQ(DigitsWidth(vgr::DefaultFont(), 3), 3 * vgr::GetCharW(vgr::DefaultFont(), '9'));
  EXPECT_EQ(DigitsWidth(vgr::DefaultFont(), 0), 0);
  EXPECT_EQ(GetStockGC(12), &vcore::IGCArray[12]);
  // Index 36 answers the default context, not an array entry; the addresses are compared, so it
  // must be that very object.
  EXPECT_EQ(GetStockGC(36), &vcore::DefaultGC);
}

TEST(ChartTools, ItemListByPosition) {
  CItemList list;
  vlist::CListElem a, b;
  // Starting from a valid element shows that a failed lookup sets the pointer to null.
  vlist::CListElem* out = &a;
  EXPECT_FALSE(list.GetItem(0, out));
  EXPECT_EQ(out, nullptr);
  list.Append(&a);
  list.Append(&b);
  EXPECT_TRUE(list.GetItem(1, out));
  EXPECT_EQ(out, &b);
  // A successful lookup also makes the element found the current one.
  EXPECT_EQ(list.current, &b);
  EXPECT_FALSE(list.GetItem(2, out));
  // The elements are declared after the list and so are destroyed before it; the list is reset
  // while they still exist.
  list.Reset();
}

}  // namespace
