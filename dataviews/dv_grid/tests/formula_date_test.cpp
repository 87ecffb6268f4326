// The date and time functions of the formulas with the test's own clock:
// historical years, the days of the week, times of day, the date additions
// at month ends and midnight, and TODAY and NOW from the installed clock.
#include "formula_test.h"
#include "views/vcore.h"

namespace formulatest {
namespace {

// 3 January 2000 (a Monday), 18:00:36.
struct TFixedClock : vcore::IClock {
  void Now(w32::SYSTEMTIME& t) override {
    t = w32::SYSTEMTIME{};
    t.wYear = 2000;
    t.wMonth = 1;
    t.wDay = 3;
    t.wDayOfWeek = 1;
    t.wHour = 18;
    t.wMinute = 0;
    t.wSecond = 36;
  }
  bool Set(const w32::SYSTEMTIME&) override { return false; }
};

class DateTest : public FormulaTest {
 protected:
  void SetUp() override {
    FormulaTest::SetUp();
    previous = vcore::SetClock(&clock);
  }
  void TearDown() override {
    vcore::SetClock(previous);
    FormulaTest::TearDown();
  }
  TFixedClock clock;
  vcore::IClock* previous = nullptr;
};

TEST_F(DateTest, DatesAndTimes) {
  // The Julian date of the midnight that begins 1 January 2000: a date
  // holds its day's midnight, however it came into the cell.
  constexpr double kJan1st2000 = 2451544.5;
  Check({
      {"DATE(1, 1, 2000)", kJan1st2000, nullptr},
      {"DATE(1.9, 1.9, 2000.9)", kJan1st2000, nullptr},
      {"DATE(1, 1, -1)", 1721057.5, nullptr},   // 1 January of the year 1 before Christ
      {"DATE(1, 1, 1) - DATE(1, 1, -1)", 366, nullptr},  // that year is a leap year
      {"DATE(1, 1, -4713)", -0.5, nullptr},
      {"YEAR(DATE(1, 1, -1))", -1, nullptr},
      {"YEAR(DATE(31, 12, -4713))", -4713, nullptr},
      {"DATE(1, 1, 0)", 0, "#VALUE"},
      {"DATE(1, 1, -4714)", 0, "#VALUE"},
      {"DATE(1/0, 1, 2000)", 0, "#VALUE"},
      {"DAY(DATE(29, 2, 2000))", 29, nullptr},
      {"MONTH(DATE(29, 2, 2000))", 2, nullptr},
      {"YEAR(DATE(29, 2, 2000))", 2000, nullptr},
      {"DAYOFWEEK(DATE(3, 1, 2000))", 1, nullptr},  // a Monday
      {"DAYOFWEEK(DATE(9, 1, 2000))", 7, nullptr},  // a Sunday
      {"DAYOFWEEK(DATE(9, 1, 2000) + 0.4)", 7, nullptr},
      {"TIME(1, 2, 3)", 3723, nullptr},
      {"HOUR(3723)", 1, nullptr},
      {"MINUTE(3723)", 2, nullptr},
      {"SEC(3723.9)", 3, nullptr},
      {"DAYS(DATE(1, 3, 2000), DATE(1, 2, 2000))", 29, nullptr},
      {"DAYSINMONTH(2, 2000)", 29, nullptr},
      {"DAYSINMONTH(2, 1900)", 28, nullptr},
      {"DAYSINMONTH(2, 0)", 0, "#VALUE"},
      {"DMYTOJD(1, 1, 2000, 0.5)", kJan1st2000 + 0.5, nullptr},
      {"DMYTOJD(1, 1, 0, 0.5)", 0, "#VALUE"},
      {"JDTODATE(12.25)", 12.25, nullptr},
      {"ADDDAYS(10.5, 2.9)", 12.5, nullptr},
      {"ADDMONTHS(DATE(31, 1, 2001), 1) - DATE(28, 2, 2001)", 0, nullptr},
      {"ADDMONTHS(DATE(31, 1, 2001) + 0.75, 13) - DATE(28, 2, 2002)", 0.75, nullptr},
      // Deliberately ADDYEARS counts from the day the date falls on, as
      // ADDMONTHS does, where it once took the day before a date's
      // midnight (so 29.2.2000 plus a year gave 1.3.2001).
      {"ADDYEARS(DATE(29, 2, 2000) + 0.75, 1) - DATE(28, 2, 2001)", 0.75, nullptr},
      {"ADDYEARS(DATE(29, 2, 2000), 1) - DATE(28, 2, 2001)", 0, nullptr},
      {"ADDHOURS(3600, 25)", 7200, nullptr},
      {"ADDMINS(0, -1)", 86340, nullptr},
      {"ADDSECS(86399, 1)", 0, nullptr},
      {"ADDDAYS(1, 1E10)", 0, "#ERROR"},
      {"TODAY()", kJan1st2000 + 2 + 0.75 + 36 / 86400.0, nullptr},
      {"NOW()", 18 * 3600 + 36, nullptr},
  });
}

}  // namespace
}  // namespace formulatest
