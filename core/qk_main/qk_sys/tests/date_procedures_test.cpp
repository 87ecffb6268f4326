// The `date` procedures called through the system instrument: the clock
// through an installed framework clock, JD conversions and weekdays, texts,
// reading texts, and the archive file names both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qk_sys/date_procedures.h"
#include "qk_sys/system.h"
#include "views/vtest.h"

namespace {

using qk::DWORD;
using qk_def::TValue;

TValue DateArgNum(double x) {
  TValue v{};
  qk_def::SetValueLongReal(&v, x);
  return v;
}
TValue DateArgText(const char* s) {
  TValue v{};
  qk_def::SetValueString(&v, DWORD(std::strlen(s)), s);
  return v;
}
// An output argument of a type, as the element it names would hold.
TValue DateOut(DWORD type) {
  TValue v{};
  v.Type = type;
  v.LongReal = 0;
  if (type == qk_def::vtString) v.String = nullptr;
  return v;
}

class DateProcedures : public ::testing::Test {
 protected:
  qk_sys::CSystem* system = new qk_sys::CSystem;
  std::vector<TValue> args;
  TValue result{};
  char err[256] = "";

  void SetUp() override { qk_sys::RegisterDateProcedures(); }
  void TearDown() override {
    Clear();
    qk_vinst::DestroyInstrument(system);
  }
  void Clear() {
    for (TValue& v : args) qk_def::DoneValue(&v);
    args.clear();
    qk_def::DoneValue(&result);
    result = TValue{};
  }
  // Calls the procedure with the arguments in args.
  void Call(DWORD id) {
    ASSERT_TRUE(system->InvokeProcedure(id, args.data(), &result, sizeof err - 1, err)) << id;
  }
  std::string Text(const TValue& v) {
    char buf[2048] = "";
    qk_def::GetValueString(v, sizeof buf - 1, buf);
    return buf;
  }
  // Year Month Day as the date procedures take them.
  void PushDate(int y, int m, int d) {
    args.push_back(DateArgNum(y));
    args.push_back(DateArgNum(m));
    args.push_back(DateArgNum(d));
  }
};

TEST_F(DateProcedures, ClockReadAndSetThroughTheFrameworkClock) {
  vtest::CFixedClock clock;
  clock.At(2024, 3, 3, 12, 34, 56, 789);  // a Sunday
  args = {DateOut(qk_def::vtInt16), DateOut(qk_def::vtCard16), DateOut(qk_def::vtCard16), DateOut(qk_def::vtCard16)};
  Call(155);
  EXPECT_EQ(2024, args[0].Int16);
  EXPECT_EQ(3, args[1].Card16);
  EXPECT_EQ(3, args[2].Card16);
  EXPECT_EQ(6, args[3].Card16) << "Monday is 0";
  Call(157);
  EXPECT_EQ((std::vector<int>{12, 34, 56, 789}),
            (std::vector<int>{args[0].Int16, args[1].Card16, args[2].Card16, args[3].Card16}));
  Clear();

  Call(161);
  EXPECT_DOUBLE_EQ(2460372.5, result.LongReal) << "midnight of the clock's date";
  Call(181);
  EXPECT_EQ("12:34:56", Text(result)) << "NowToString: the time alone";
  Clear();

  PushDate(2001, 2, 28);
  Call(156);
  Clear();
  args = {DateArgNum(13), DateArgNum(14), DateArgNum(15)};
  Call(158);
  Clear();
  // 2005-03-15 18:00 as a JD: the calendar date and time as they are.
  args = {DateArgNum(2453445.25)};
  Call(164);
  ASSERT_EQ(4u, clock.Sets.size());
  auto at = [&](std::size_t i) {
    const w32::SYSTEMTIME& s = clock.Sets[i];
    return std::vector<int>{s.wYear, s.wMonth, s.wDay, s.wHour, s.wMinute, s.wSecond};
  };
  EXPECT_EQ((std::vector<int>{2001, 2, 28, 12, 34, 56}), at(0));
  EXPECT_EQ((std::vector<int>{2024, 3, 3, 13, 14, 15}), at(1));
  EXPECT_EQ((std::vector<int>{2005, 3, 15, 12, 34, 56}), at(2));
  EXPECT_EQ((std::vector<int>{2024, 3, 3, 18, 0, 0}), at(3)) << "the fixed clock keeps its date";
}

TEST_F(DateProcedures, JulianDatesWeekdaysAndZones) {
  PushDate(2000, 1, 1);
  Call(176);
  EXPECT_EQ(5, result.Card8) << "Saturday";
  Clear();
  PushDate(2005, 3, 15);
  Call(166);
  EXPECT_DOUBLE_EQ(2453444.5, result.LongReal);
  args.push_back(DateOut(qk_def::vtLongReal));
  Call(165);
  EXPECT_DOUBLE_EQ(2453444.5, args[3].LongReal);
  Clear();

  // East of UTC (local = UTC - Bias): midnight UTC is already 15 March there.
  args = {DateArgNum(2453444.5), DateOut(qk_def::vtInt16), DateOut(qk_def::vtCard16), DateOut(qk_def::vtCard16),
          DateArgNum(-60)};
  Call(169);
  EXPECT_EQ((std::vector<int>{2005, 3, 15}), (std::vector<int>{args[1].Int16, args[2].Card16, args[3].Card16}));
  Clear();
  // West of UTC it is still the 14th, at 19:00.
  args = {DateArgNum(2453444.5), DateOut(qk_def::vtInt16), DateOut(qk_def::vtCard16), DateOut(qk_def::vtCard16),
          DateOut(qk_def::vtCard16), DateOut(qk_def::vtCard16), DateOut(qk_def::vtLongReal), DateArgNum(300)};
  Call(174);
  EXPECT_EQ((std::vector<int>{2005, 3, 14, 19, 0}),
            (std::vector<int>{args[1].Int16, args[2].Card16, args[3].Card16, args[4].Card16, args[5].Card16}));
  Clear();

  // A second with a fraction: second 12, millisecond 346.
  PushDate(2005, 3, 15);
  args.push_back(DateArgNum(10));
  args.push_back(DateArgNum(20));
  args.push_back(DateArgNum(12.3456));
  args.push_back(DateArgNum(0));
  Call(172);
  const double jd = result.LongReal;
  EXPECT_NEAR(2453444.5 + (10 * 3600 + 20 * 60 + 12.346) / 86400.0, jd, 1e-9);
  Clear();
  args = {DateArgNum(jd), DateOut(qk_def::vtInt16), DateOut(qk_def::vtCard16), DateOut(qk_def::vtCard16),
          DateOut(qk_def::vtCard16), DateOut(qk_def::vtCard16), DateOut(qk_def::vtLongReal), DateArgNum(0)};
  Call(174);
  EXPECT_NEAR(12.346, args[6].LongReal, 1e-9);
  Clear();

  // Weekday of a JD: midnight of a Monday gives 0.
  args = {DateArgNum(2453444.5 - 1), DateOut(qk_def::vtCard8)};
  Call(177);
  EXPECT_EQ(0, args[1].Card8);
}

TEST_F(DateProcedures, TextsAndReadingTexts) {
  vtest::CFixedClock clock;
  clock.At(2024, 3, 3, 9, 5, 7, 0);
  args = {DateArgNum(-1.0)};
  Call(183);
  EXPECT_EQ(qk_sys::kInvalidJDText, Text(result));
  Clear();

  args = {DateArgText("dd.MM.yyyy HH:mm")};
  Call(182);
  EXPECT_EQ("03.03.2024 09:05", Text(result));
  const std::string now = Text(result);
  Call(180);
  EXPECT_EQ(now, Text(result)) << "TodayToString with the same format";
  Clear();

  PushDate(2005, 3, 15);
  args.push_back(DateArgText("yyyy-MM-dd"));
  Call(188);
  EXPECT_EQ("2005-03-15", Text(result));
  Clear();

  // Reading: a text that fits its picture, and one that does not.
  args = {DateArgText("15.03.2005 10:20:30"), DateArgText("dd.MM.yyyy HH:mm:ss")};
  Call(195);
  EXPECT_NEAR(qk_def::LocalDateTimeToJD(qk_def::TDateTime{0, 30, 20, 10, 15, 3, 2005, 0, 0, 0}), result.LongReal,
              1e-9);
  Clear();
  args = {DateArgText("not a date"), DateArgText("dd.MM.yyyy")};
  Call(195);
  EXPECT_EQ(-1.0, result.LongReal);
  Clear();

  args = {DateArgText("15.03.2005"), DateOut(qk_def::vtInt16), DateOut(qk_def::vtCard16), DateOut(qk_def::vtCard16),
          DateArgText("dd.MM.yyyy")};
  Call(198);
  EXPECT_TRUE(result.Boolean);
  EXPECT_EQ((std::vector<int>{2005, 3, 15}), (std::vector<int>{args[1].Int16, args[2].Card16, args[3].Card16}));
  qk_def::DoneValue(&args[0]);
  args[0] = DateArgText("15/03");
  args[1].Int16 = 7;
  Call(198);
  EXPECT_FALSE(result.Boolean);
  EXPECT_EQ(7, args[1].Int16) << "outputs stay on failure";
}

TEST(ArchiveFileNames, TheNamesOfThePartBothWays) {
  EXPECT_EQ("ABCAB$49", qk_sys::EncodeArchiveFileName("ABCDEF", false, 3, 0, 0, 0, 0, 47, 13, 15, 3, 2005));
  qk_sys::TArchiveTime t;
  ASSERT_TRUE(qk_sys::DecodeArchiveFileName("C:\\data\\abcab$49.DBF", t));
  EXPECT_EQ((std::vector<DWORD>{15, 3, 2005, 0, 0}), (std::vector<DWORD>{t.Day, t.Month, t.Year, t.Hour, t.Minute}));

  // The code has as many digits as it needs, as the archive engine names
  // its files: one for the first minute of 1988, six from 2041 on.
  EXPECT_EQ("LOG$", qk_sys::EncodeArchiveFileName("LOG", false, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1988));
  EXPECT_EQ("LOG0$021E", qk_sys::EncodeArchiveFileName("LOG", false, 3, 0, 0, 0, 0, 0, 0, 1, 1, 2041));
  // Decoding reads the last five characters, whatever stands before them.
  for (const char* name : {"ABCAB$49", "xyzABCAB$49.DBF", "/data/TRENDAB$49.dbf", "a.b\\LONGERNAMEAB$49"}) {
    t = {};
    ASSERT_TRUE(qk_sys::DecodeArchiveFileName(name, t)) << name;
    EXPECT_EQ((std::vector<DWORD>{15, 3, 2005, 0, 0}), (std::vector<DWORD>{t.Day, t.Month, t.Year, t.Hour, t.Minute}))
        << name;
  }
  for (const char* bad : {"AB$49.DBF", "AB$49", "LOG$", "ABCAB$4#.DBF", "ABCAB$4 .x", ""}) {
    t = {1, 1, 1, 1, 1};
    EXPECT_FALSE(qk_sys::DecodeArchiveFileName(bad, t)) << bad;
    EXPECT_EQ((std::vector<DWORD>{0, 0, 0, 0, 0}), (std::vector<DWORD>{t.Day, t.Month, t.Year, t.Hour, t.Minute}));
  }
}

TEST(ArchiveFileNames, EveryPeriodRoundTripsToItsStart) {
  struct TCase {
    bool Absolute;
    DWORD FileLen;
  };
  const TCase cases[] = {{false, 1}, {false, 2}, {false, 3}, {false, 4}, {false, 5},
                         {true, 2},  {true, 3},  {true, 4},  {true, 5}};
  // Periods start at 06:30 on 10 April; the years are those whose codes
  // have the five digits a name carries (25 May 1989 to 17 December 2040).
  const DWORD startMin = 30, startHour = 6, startDay = 10, startMonth = 4;
  for (DWORD year = 1990; year <= 2039; year += 7) {
    for (DWORD month = 1; month <= 12; ++month) {
      for (DWORD day : {1u, 10u, 28u}) {
        for (const TCase& c : cases) {
          const std::string name = qk_sys::EncodeArchiveFileName("LOG", c.Absolute, c.FileLen, startMin, startHour,
                                                                 startDay, startMonth, 47, 13, day, month, year);
          qk_sys::TArchiveTime t;
          ASSERT_TRUE(qk_sys::DecodeArchiveFileName(name + ".DBF", t)) << name;
          std::vector<DWORD> want;
          if (!c.Absolute) {
            switch (c.FileLen) {
              case 1: want = {day, month, year, 13, 47}; break;
              case 2: want = {day, month, year, 13, 0}; break;
              case 3: want = {day, month, year, 0, 0}; break;
              case 4: want = {1, month, year, 0, 0}; break;
              default: want = {1, 1, year, 0, 0}; break;
            }
          } else if (c.FileLen == 2) {
            want = {day, month, year, 13, startMin};
          } else if (c.FileLen == 3) {
            want = {day, month, year, startHour, startMin};
          } else if (c.FileLen == 4) {
            if (day < startDay)
              want = {startDay, month == 1 ? 12 : month - 1, month == 1 ? year - 1 : year, startHour, startMin};
            else
              want = {startDay, month, year, startHour, startMin};
          } else {
            if (month < startMonth || (month == startMonth && day < startDay)) continue;  // below
            want = {startDay, startMonth, year, startHour, startMin};
          }
          const std::vector<DWORD> got = {t.Day, t.Month, t.Year, t.Hour, t.Minute};
          ASSERT_EQ(want, got) << name << " " << year << "-" << month << "-" << day << " len " << c.FileLen
                               << (c.Absolute ? " absolute" : "");
        }
      }
    }
  }
}

TEST(ArchiveFileNames, AYearlyPeriodStartedLastYearStepsBack364Or365Days) {
  // 1 March 2005 is before the start on 10 April: the shifted year 1617
  // follows the leap year 1616, so 365 days back, to 10 April 2004.
  qk_sys::TArchiveTime t;
  ASSERT_TRUE(qk_sys::DecodeArchiveFileName(qk_sys::EncodeArchiveFileName("LOG", true, 5, 30, 6, 10, 4, 0, 12, 1, 3, 2005), t));
  EXPECT_EQ((std::vector<DWORD>{10, 4, 2004}), (std::vector<DWORD>{t.Day, t.Month, t.Year}));
  // In 2006 the year before (1617) is no leap year: 364 days, to 11 April 2005.
  ASSERT_TRUE(qk_sys::DecodeArchiveFileName(qk_sys::EncodeArchiveFileName("LOG", true, 5, 30, 6, 10, 4, 0, 12, 1, 3, 2006), t));
  EXPECT_EQ((std::vector<DWORD>{11, 4, 2005}), (std::vector<DWORD>{t.Day, t.Month, t.Year}));
}

TEST_F(DateProcedures, ArchiveNamesThroughTheProcedures) {
  args = {DateArgText("ABC"), DateArgNum(0), DateArgNum(3)};
  for (double v : {0.0, 0.0, 0.0, 0.0, 47.0, 13.0, 15.0, 3.0, 2005.0}) args.push_back(DateArgNum(v));
  args.push_back(DateOut(qk_def::vtString));
  Call(206);
  EXPECT_EQ("ABCAB$49", Text(args[12]));
  qk_def::DoneValue(&args.back());
  args.pop_back();
  Call(207);
  EXPECT_EQ("ABCAB$49", Text(result));
  Clear();
  args = {DateArgText("ABCAB$49.DBF"), DateOut(qk_def::vtCard32), DateOut(qk_def::vtCard32), DateOut(qk_def::vtCard32),
          DateOut(qk_def::vtCard32), DateOut(qk_def::vtCard32), DateOut(qk_def::vtBoolean)};
  Call(208);
  EXPECT_TRUE(args[6].Boolean);
  EXPECT_EQ((std::vector<DWORD>{15, 3, 2005}), (std::vector<DWORD>{args[1].Card32, args[2].Card32, args[3].Card32}));
}

}  // namespace
