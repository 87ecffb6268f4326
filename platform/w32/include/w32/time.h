// System time, local time and the time zone.
//
// FILETIME counts 100-nanosecond intervals since 1 January 1601 UTC.
// Local time follows the platform's zone (the TZ setting, read anew on
// every call, so a change of TZ takes effect at once).
#pragma once

#include "qk/types.h"
#include "w32/errors.h"

namespace w32 {

using qk::BOOL;
using qk::DWORD;
using qk::LONG;
using qk::WCHAR;
using qk::WORD;

struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

struct SYSTEMTIME {
  WORD wYear = 0;
  WORD wMonth = 0;      // 1..12
  WORD wDayOfWeek = 0;  // 0 = Sunday
  WORD wDay = 0;        // 1..31
  WORD wHour = 0;
  WORD wMinute = 0;
  WORD wSecond = 0;
  WORD wMilliseconds = 0;
};

// A transition date is given as month, day of week, week of the month
// (1..4, 5 = the last) and time of day, with wYear = 0.
struct TIME_ZONE_INFORMATION {
  LONG Bias = 0;  // minutes: UTC = local + Bias
  WCHAR StandardName[32] = {};
  SYSTEMTIME StandardDate;
  LONG StandardBias = 0;
  WCHAR DaylightName[32] = {};
  SYSTEMTIME DaylightDate;
  LONG DaylightBias = 0;
};

inline constexpr DWORD TIME_ZONE_ID_UNKNOWN = 0;
inline constexpr DWORD TIME_ZONE_ID_STANDARD = 1;
inline constexpr DWORD TIME_ZONE_ID_DAYLIGHT = 2;
inline constexpr DWORD TIME_ZONE_ID_INVALID = 0xFFFFFFFF;

// FILETIME <-> 64-bit count.
inline qk::ULONGLONG FileTimeToU64(const FILETIME& ft) {
  return (qk::ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}
inline FILETIME U64ToFileTime(qk::ULONGLONG v) {
  return FILETIME{DWORD(v & 0xFFFFFFFFu), DWORD(v >> 32)};
}
// FILETIME <-> POSIX time in nanoseconds since 1970.
qk::LONGLONG FileTimeToUnixNs(const FILETIME& ft);
FILETIME UnixNsToFileTime(qk::LONGLONG ns);

void GetSystemTime(SYSTEMTIME* st);
void GetLocalTime(SYSTEMTIME* st);
void GetSystemTimeAsFileTime(FILETIME* ft);

// FALSE with ERROR_INVALID_PARAMETER for a time out of range (years
// 1601..30827; a FILETIME at or above 2^63).
BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);

// As on the platform they stand in for, these two apply the bias in force
// now (standard or daylight) to every time, whatever its date.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);

// UTC -> local time with the rules in force at that date. Only the
// current zone is supported: tz must be null (else ERROR_INVALID_PARAMETER).
BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* utc,
                                     SYSTEMTIME* local);
BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* tz, const SYSTEMTIME* local,
                                     SYSTEMTIME* utc);

// The zone of TZ: bias, names and this year's transition dates.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* tzi);

// Setting the clock needs the privilege to do so (CAP_SYS_TIME); without
// it these answer FALSE with ERROR_PRIVILEGE_NOT_HELD.
BOOL SetSystemTime(const SYSTEMTIME* st);
BOOL SetLocalTime(const SYSTEMTIME* st);

}  // namespace w32
