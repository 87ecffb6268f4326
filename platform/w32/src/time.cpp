// System time, local time and time zones over the C library's zone rules.
#include "w32/time.h"

#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "w32/calendar.h"
#include "w32/codepage.h"

namespace w32 {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day is the last day of its year: 2024-02-29 becomes
  // day 365 of year 2023.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to round down: -1 gives
  // era -1 and yoe 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // (153 * n + 2) / 5 is the number of days before the nth month after March: 0 for March, 31 for
  // April, 337 for February.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  // For 2024-02-29 this is 5 * 146097 + 8765 - 719468 = 19782.
  return era * 146097 + std::int64_t(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // Takes out the leap days before dividing by 365. On the era's last day, 146096, this gives
  // 145999 / 365 = 399, where a plain division would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = std::int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted with the year before, so they move on to the next civil
  // year.
  y += m <= 2;
}

bool IsLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
unsigned DaysInMonth(std::int64_t y, unsigned m) {
  static const unsigned k[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12, as it indexes the table unchecked.
  return m == 2 && IsLeapYear(y) ? 29 : k[m - 1];
}

namespace {

constexpr std::int64_t kEpochDiffSeconds = 11644473600LL;  // 1601-01-01 .. 1970-01-01
constexpr std::int64_t kTicksPerSecond = 10000000LL;

bool ValidSystemTime(const SYSTEMTIME& st) {
  // The month is tested before DaysInMonth is called, which relies on it. wDayOfWeek is not looked
  // at.
  return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1 &&
         st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60 &&
         st.wMilliseconds < 1000;
}

// Seconds since 1970 (may be negative) and milliseconds of a valid SYSTEMTIME.
std::int64_t SystemTimeToUnixSeconds(const SYSTEMTIME& st) {
  return DaysFromCivil(st.wYear, st.wMonth, st.wDay) * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
}

SYSTEMTIME UnixSecondsToSystemTime(std::int64_t secs, unsigned ms) {
  // Rounds down for times before 1970, so that rem stays within 0 to 86399: -1 second gives day -1
  // and rem 86399, which is 23:59:59.
  std::int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  std::int64_t rem = secs - days * 86400;
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  SYSTEMTIME st;
  st.wYear = WORD(y);
  st.wMonth = WORD(m);
  st.wDay = WORD(d);
  // days % 7 can be as low as -6, and adding 11 keeps the sum positive. Day 0 gives 4 (Thursday),
  // day -1 gives 3.
  st.wDayOfWeek = WORD(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  st.wHour = WORD(rem / 3600);
  st.wMinute = WORD(rem / 60 % 60);
  st.wSecond = WORD(rem % 60);
  st.wMilliseconds = WORD(ms);
  return st;
}

SYSTEMTIME TmToSystemTime(const struct tm& t, unsigned ms) {
  SYSTEMTIME st;
  st.wYear = WORD(t.tm_year + 1900);
  st.wMonth = WORD(t.tm_mon + 1);
  st.wDay = WORD(t.tm_mday);
  st.wDayOfWeek = WORD(t.tm_wday);
  st.wHour = WORD(t.tm_hour);
  st.wMinute = WORD(t.tm_min);
  st.wSecond = WORD(t.tm_sec);
  st.wMilliseconds = WORD(ms);
  return st;
}

// The zone's offset from UTC (seconds east) at a moment, reading TZ anew.
long OffsetAt(time_t t, int* isDst = nullptr) {
  struct tm lt;
  localtime_r(&t, &lt);
  if (isDst) *isDst = lt.tm_isdst > 0;
  return lt.tm_gmtoff;
}

timespec Now() {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts;
}

bool HoldsClockPrivilege() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return false;
  char line[256];
  bool held = false;
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "CapEff:", 7) == 0) {
      unsigned long long caps = std::strtoull(line + 7, nullptr, 16);
      // The mask is hexadecimal and CAP_SYS_TIME is bit 25. If the file or the line can't be read,
      // the answer is no.
      held = (caps >> 25) & 1;  // CAP_SYS_TIME
      break;
    }
  }
  std::fclose(f);
  return held;
}

BOOL SetClock(std::int64_t unixSeconds, unsigned ms) {
  if (!HoldsClockPrivilege()) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return 0;
  }
  timespec ts{time_t(unixSeconds), long(ms) * 1000000L};
  if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
    SetLastError(ERROR_PRIVILEGE_NOT_HELD);
    return 0;
  }
  return 1;
}

}  // namespace

qk::LONGLONG FileTimeToUnixNs(const FILETIME& ft) {
  auto v = qk::LONGLONG(FileTimeToU64(ft));
  // Nanoseconds in 64 bits reach only about 292 years either side of 1970, so ft has to lie within
  // that range.
  return (v - kEpochDiffSeconds * kTicksPerSecond) * 100;
}

FILETIME UnixNsToFileTime(qk::LONGLONG ns) {
  qk::LONGLONG ticks = ns / 100 + kEpochDiffSeconds * kTicksPerSecond;
  return U64ToFileTime(ticks < 0 ? 0 : qk::ULONGLONG(ticks));
}

void GetSystemTimeAsFileTime(FILETIME* ft) {
  if (!ft) return;
  timespec ts = Now();
  *ft = UnixNsToFileTime(qk::LONGLONG(ts.tv_sec) * 1000000000LL + ts.tv_nsec);
}

void GetSystemTime(SYSTEMTIME* st) {
  if (!st) return;
  timespec ts = Now();
  *st = UnixSecondsToSystemTime(ts.tv_sec, unsigned(ts.tv_nsec / 1000000));
}

void GetLocalTime(SYSTEMTIME* st) {
  if (!st) return;
  // localtime_r need not reread TZ by itself; tzset makes a changed zone take effect.
  tzset();
  timespec ts = Now();
  struct tm lt;
  localtime_r(&ts.tv_sec, &lt);
  *st = TmToSystemTime(lt, unsigned(ts.tv_nsec / 1000000));
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
  if (!ft || !st || (ft->dwHighDateTime & 0x80000000u)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  qk::ULONGLONG v = FileTimeToU64(*ft);
  // v counts from 1601 and is not negative, so the split into seconds and milliseconds needs no
  // rounding down; only the shift to 1970 can make secs negative.
  std::int64_t secs = std::int64_t(v / kTicksPerSecond) - kEpochDiffSeconds;
  *st = UnixSecondsToSystemTime(secs, unsigned(v % kTicksPerSecond / 10000));
  return 1;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
  if (!st || !ft || !ValidSystemTime(*st)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Not negative, since ValidSystemTime admits no year before 1601, so the cast to unsigned keeps
  // the value.
  std::int64_t secs = SystemTimeToUnixSeconds(*st) + kEpochDiffSeconds;
  *ft = U64ToFileTime(qk::ULONGLONG(secs) * kTicksPerSecond + qk::ULONGLONG(st->wMilliseconds) * 10000);
  return 1;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (!utc || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  tzset();
  // Uses the offset in force now, not the one at the time being converted: a January time
  // converted in July is shifted by July's offset. LocalFileTimeToFileTime does the same, so the
  // two undo each other while the offset stays the same.
  qk::LONGLONG v = qk::LONGLONG(FileTimeToU64(*utc)) + qk::LONGLONG(OffsetAt(time(nullptr))) * kTicksPerSecond;
  if (v < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  *local = U64ToFileTime(qk::ULONGLONG(v));
  return 1;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
  if (!utc || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  tzset();
  qk::LONGLONG v = qk::LONGLONG(FileTimeToU64(*local)) - qk::LONGLONG(OffsetAt(time(nullptr))) * kTicksPerSecond;
  if (v < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  *utc = U64ToFileTime(qk::ULONGLONG(v));
  return 1;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* utc, SYSTEMTIME* local) {
  // Only the process's own zone is supported, so a caller's tz is refused.
  if (tz || !utc || !local || !ValidSystemTime(*utc)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  tzset();
  time_t t = time_t(SystemTimeToUnixSeconds(*utc));
  struct tm lt;
  // Unlike the FILETIME conversions, this applies the offset in force at the converted moment
  // itself.
  localtime_r(&t, &lt);
  *local = TmToSystemTime(lt, utc->wMilliseconds);
  return 1;
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* local, SYSTEMTIME* utc) {
  if (tz || !utc || !local || !ValidSystemTime(*local)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  tzset();
  struct tm lt {};
  lt.tm_year = local->wYear - 1900;
  lt.tm_mon = local->wMonth - 1;
  lt.tm_mday = local->wDay;
  lt.tm_hour = local->wHour;
  lt.tm_min = local->wMinute;
  lt.tm_sec = local->wSecond;
  // Leaves it to mktime to work out whether daylight time applies on that date.
  lt.tm_isdst = -1;
  time_t t = mktime(&lt);
  *utc = UnixSecondsToSystemTime(t, local->wMilliseconds);
  return 1;
}

namespace {

// The first moment after `from` (up to `to`) at which the offset changes,
// to the second; -1 when there is none.
time_t FindTransition(time_t from, time_t to) {
  long start = OffsetAt(from);
  const time_t step = 86400;
  for (time_t t = from; t < to; t += step) {
    time_t end = t + step < to ? t + step : to;
    if (OffsetAt(end) != start) {
      time_t lo = t, hi = end;  // offset(lo) == start, offset(hi) != start
      // Halves the day while keeping the old offset at lo and a different one at hi, so hi ends as
      // the first second of the change.
      while (hi - lo > 1) {
        time_t mid = lo + (hi - lo) / 2;
        (OffsetAt(mid) == start ? lo : hi) = mid;
      }
      return hi;
    }
  }
  return -1;
}

// A transition as Win32 describes it: the local wall time (in the offset
// in force before it) as month, weekday and week of the month.
SYSTEMTIME TransitionDate(time_t at, long offsetBefore) {
  SYSTEMTIME wall = UnixSecondsToSystemTime(std::int64_t(at) + offsetBefore, 0);
  SYSTEMTIME r;
  r.wYear = 0;
  r.wMonth = wall.wMonth;
  r.wDayOfWeek = wall.wDayOfWeek;
  r.wDay = WORD((wall.wDay - 1) / 7 + 1);
  // Week 5 means the last such weekday of the month. The 25th of a 31-day month computes as week
  // 4, but 25 + 7 > 31 makes it 5.
  if (unsigned(wall.wDay) + 7 > DaysInMonth(wall.wYear, wall.wMonth)) r.wDay = 5;
  r.wHour = wall.wHour;
  r.wMinute = wall.wMinute;
  r.wSecond = wall.wSecond;
  return r;
}

void CopyName(WCHAR (&dst)[32], const char* src) {
  std::u16string u = Utf8ToUtf16(src ? src : "");
  std::size_t n = u.size() < 31 ? u.size() : 31;
  for (std::size_t i = 0; i < n; ++i) dst[i] = u[i];
  dst[n] = 0;
}

}  // namespace

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* tzi) {
  if (!tzi) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return TIME_ZONE_ID_INVALID;
  }
  tzset();
  *tzi = TIME_ZONE_INFORMATION{};
  time_t now = time(nullptr);
  int nowDst = 0;
  OffsetAt(now, &nowDst);
  struct tm lt;
  localtime_r(&now, &lt);
  // The bounds are UTC midnights, so a day is added at each end to cover the whole local year in
  // any zone.
  time_t yearStart = time_t(DaysFromCivil(lt.tm_year + 1900, 1, 1) * 86400 - 86400);
  time_t yearEnd = time_t(DaysFromCivil(lt.tm_year + 1901, 1, 1) * 86400 + 86400);

  int dstA = 0, dstB = 0;
  long offA = OffsetAt(yearStart, &dstA);
  time_t t1 = FindTransition(yearStart, yearEnd);
  long offB = t1 >= 0 ? OffsetAt(t1, &dstB) : offA;
  // An offset change that leaves the daylight flag alone is not a daylight rule; the current
  // offset then serves as standard time.
  bool hasDst = t1 >= 0 && dstA != dstB;
  // South of the equator the year can begin in daylight time; dstA is then 1 and standard time is
  // the offset after t1.
  long stdOff = hasDst ? (dstA ? offB : offA) : OffsetAt(now);
  long dstOff = hasDst ? (dstA ? offA : offB) : stdOff;
  // Win32 counts minutes to add to local time to reach UTC, hence the sign: 3600 seconds east
  // gives -60.
  tzi->Bias = LONG(-stdOff / 60);
  tzi->StandardBias = 0;
  tzi->DaylightBias = LONG(-(dstOff - stdOff) / 60);
  CopyName(tzi->StandardName, tzname[0]);
  CopyName(tzi->DaylightName, hasDst ? tzname[1] : tzname[0]);
  if (!hasDst) return TIME_ZONE_ID_UNKNOWN;

  // Starting at t1 makes the new offset the reference, so this finds the change that ends it.
  time_t t2 = FindTransition(t1, yearEnd);
  time_t toDst = dstB ? t1 : t2, toStd = dstB ? t2 : t1;
  // Each date is written in the wall time that it ends, so daylight time starts in standard time
  // and the reverse. A change not found leaves its date zeroed.
  if (toDst >= 0) tzi->DaylightDate = TransitionDate(toDst, stdOff);
  if (toStd >= 0) tzi->StandardDate = TransitionDate(toStd, dstOff);
  return nowDst ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SetSystemTime(const SYSTEMTIME* st) {
  if (!st || !ValidSystemTime(*st)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return SetClock(SystemTimeToUnixSeconds(*st), st->wMilliseconds);
}

BOOL SetLocalTime(const SYSTEMTIME* st) {
  SYSTEMTIME utc;
  // Also refuses a null or invalid st and sets the error.
  if (!TzSpecificLocalTimeToSystemTime(nullptr, st, &utc)) return 0;
  return SetClock(SystemTimeToUnixSeconds(utc), utc.wMilliseconds);
}

}  // namespace w32
