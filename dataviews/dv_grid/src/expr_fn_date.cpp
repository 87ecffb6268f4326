// The date and time functions of both function tables. Dates are day
// numbers of the date library, a date with a time of day its day number
// - 0.5 + the fraction of the day; times are seconds since midnight.
// Years are historical: -1 is the year 1 before Christ, there is no year 0.
#include "dv_grid/datatable.h"
#include "dv_grid/expr_engine.h"
#include "expr_tables.h"
#include "views/vcore.h"
#include "views/vdate.h"

namespace sw_expr {

namespace {

enum : std::int32_t {
  fnDate = 506,
  fnDStr = 507,
  fnDay = 508,
  fnDays = 509,
  fnDayOfWeek = 511,
  fnHour = 512,
  fnMinute = 513,
  fnMonth = 514,
  fnNow = 516,
  fnSec = 517,
  fnTime = 518,
  fnTStr = 520,
  fnJdToDate = 524,
  fnYear = 522,
  fnDmyToJd = 523,
  fnDaysInMonth = 525,
};

// Second-table codes.
enum : std::uint32_t {
  ncAddDays = 30,
  ncAddHours = 31,
  ncAddMins = 32,
  ncAddMonths = 33,
  ncAddSecs = 34,
  ncAddYears = 35,
};
constexpr double kEarliestYear = -4713;
constexpr double kSecondsPerDay = 86400;

// A historical year as the date library counts it; error 4 at its
// argument for the year 0 and years before the earliest.
bool LibraryYear(CTableExprEngine& e, double year, TExprTreeRecord* at, double& out) {
  if (year == 0 || year < kEarliestYear) {
    e.SetError(ecValue, at ? at->pos : 0);
    return false;
  }
  out = year < 0 ? year + 1 : year;
  return true;
}

double Arg(CTableExprEngine& e, std::int32_t count, TExprTreeRecord** args, std::int32_t i) {
  return i < count ? e.GetNumber(args[i]) : 0;
}

// The number format of the formula being evaluated: its own cell's, not
// whichever cell the storage loaded last.
std::uint32_t OwnCellFormat(CTableExprEngine& e) {
  if (!e.current || !e.table) return 0;
  sw_dta::TBakElem saved;
  e.table->Push2(saved);
  const bool found = e.table->ReadLayerElem(e.current->layer, e.current->row, e.current->col);
  const std::uint32_t format = found ? e.table->item.numberFormat : 0;
  e.table->Pop2(saved);
  return format;
}

}  // namespace

double TodayValue() {
  std::int32_t y, m, d, dow, h, mi, s, ms;
  vcore::GetDate(y, m, d, dow);
  vcore::GetTime(h, mi, s, ms);
  return vdate::DMYtoDate(d, m, y) - 0.5 + vdate::HMStoTime(h, mi, s) / kSecondsPerDay;
}

bool IsDateAddition(std::uint32_t code) { return code >= ncAddDays && code <= ncAddYears; }

double DateAddition(std::uint32_t code, double date, double n) {
  const std::int32_t k = Trunc32(n);
  switch (code) {
    case ncAddDays: return date + k;
    case ncAddMonths:
    case ncAddYears: {
      // The day the date falls on (a date holds its midnight at .5).
      const std::int32_t d = Trunc32(date + 0.5);
      return date + (code == ncAddMonths ? vdate::IncDate(d, 0, k, 0) : vdate::IncDate(d, 0, 0, k)) - d;
    }
    case ncAddHours: return vdate::IncTime(Trunc32(date), k, 0, 0);
    case ncAddMins: return vdate::IncTime(Trunc32(date), 0, k, 0);
    default: return vdate::IncTime(Trunc32(date), 0, 0, k);
  }
}

bool DateFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                  double& result, bool& ok) {
  result = 0;
  switch (code) {
    case fnDate: {
      const std::int32_t d = Trunc32(Arg(e, count, args, 0));
      const std::int32_t m = Trunc32(Arg(e, count, args, 1));
      const double y = Trunc32(Arg(e, count, args, 2));
      double year;
      if (e.evalError || !LibraryYear(e, y, count > 2 ? args[2] : nullptr, year)) break;
      // Midnight of the day, as a typed, imported or read date holds it.
      result = vdate::DateToJD(static_cast<std::int32_t>(year), m, d, 0);
      break;
    }
    case fnTime: {
      const std::int32_t s = Trunc32(Arg(e, count, args, 2));
      const std::int32_t m = Trunc32(Arg(e, count, args, 1));
      const std::int32_t h = Trunc32(Arg(e, count, args, 0));
      result = vdate::HMStoTime(h, m, s);
      break;
    }
    case fnDay: case fnMonth: case fnYear: {
      const double x = Arg(e, count, args, 0);
      std::int32_t y, m, d;
      double frac;
      vdate::JDToDate(x, y, m, d, frac);
      result = code == fnDay ? d : code == fnMonth ? m : y <= 0 ? y - 1 : y;
      break;
    }
    case fnDayOfWeek: {
      const std::int32_t w = vdate::DayOfWeek(Trunc32(Arg(e, count, args, 0) + 0.5));
      result = w == 0 ? 7 : w;
      break;
    }
    case fnHour: case fnMinute: case fnSec: {
      std::int32_t h, m, s;
      vdate::TimeToHMS(Trunc32(Arg(e, count, args, 0)), h, m, s);
      result = code == fnHour ? h : code == fnMinute ? m : s;
      break;
    }
    case fnDays: {
      const double a = Arg(e, count, args, 0);
      result = a - Arg(e, count, args, 1);
      break;
    }
    case fnDaysInMonth: {
      const std::int32_t m = Trunc32(Arg(e, count, args, 0));
      const double y = Trunc32(Arg(e, count, args, 1));
      double year;
      if (e.evalError || !LibraryYear(e, y, count > 1 ? args[1] : nullptr, year)) break;
      result = vdate::DaysInMonth(m, static_cast<std::int32_t>(year));
      break;
    }
    case fnDmyToJd: {
      const std::int32_t d = Trunc32(Arg(e, count, args, 0));
      const std::int32_t m = Trunc32(Arg(e, count, args, 1));
      const double y = Arg(e, count, args, 2);
      const double t = Arg(e, count, args, 3);
      double year;
      if (e.evalError || !LibraryYear(e, y, count > 2 ? args[2] : nullptr, year)) break;
      result = vdate::DateToJD(Trunc32(year), m, d, t);
      break;
    }
    case fnJdToDate: result = Arg(e, count, args, 0); break;
    case fnNow: {
      std::int32_t h, m, s, ms;
      vcore::GetTime(h, m, s, ms);
      result = vdate::HMStoTime(h, m, s);
      break;
    }
    default: return false;
  }
  ok = e.evalError == 0;
  if (!ok) result = 0;
  return true;
}

bool DateText(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args, TStr255& r,
              bool& ok) {
  if (code != fnDStr && code != fnTStr) return false;
  r = TStr255();
  const double x = Arg(e, count, args, 0);
  if (e.evalError || !e.table || !e.table->numberList) {
    ok = false;
    return true;
  }
  const std::uint32_t category = code == fnDStr ? kDateCategory : kTimeCategory;
  std::uint32_t format = OwnCellFormat(e);
  if ((format >> 8) != category) format = category << 8;
  e.table->numberList->NumberToStr(x, format, kStringHigh, r.s);
  r.s[kStringHigh] = 0;
  return true;
}

}  // namespace sw_expr
