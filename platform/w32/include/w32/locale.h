// The user's date and time formats: GetLocaleInfoA for the short date
// pattern, the time pattern, the two time designators, the date order and
// the decimal separator, and
// GetDateFormatA / GetTimeFormatA that write a date or time with a pattern.
//
// The user's default locale is the C library's LC_TIME locale named by
// the environment (LC_ALL, LC_TIME, LANG), read anew on every call; the
// decimal separator comes from its LC_NUMERIC locale (LC_ALL, LC_NUMERIC,
// LANG). Its
// strftime formats (D_FMT, T_FMT) are given back written with the Windows
// pattern letters ("%d.%m.%Y" reads "dd.MM.yyyy"). The C and POSIX locales
// (C.UTF-8 included) have no formats of their own: they answer what a Czech
// installation shows, "d.M.yyyy", "H:mm:ss" and the designators "dop." and
// "odp.", and the decimal separator ",".
//
// Pattern letters: d, dd (day), M, MM (month), y, yy, yyyy (year), h, hh
// (12-hour), H, HH (24-hour), m, mm, s, ss, t (first character of the
// designator), tt (the designator); text in single quotes is copied, ''
// gives one quote. Narrow texts are code page 1250. All functions may be
// called from any thread.
#pragma once

#include <string>

#include "qk/types.h"
#include "w32/codepage.h"
#include "w32/time.h"

namespace w32 {

using LCTYPE = DWORD;

inline constexpr LCTYPE LOCALE_S1159 = 0x0028;       // morning designator
inline constexpr LCTYPE LOCALE_S2359 = 0x0029;       // evening designator
inline constexpr LCTYPE LOCALE_SSHORTDATE = 0x001F;  // short date pattern
inline constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003; // time pattern
// The order of the short date's parts, one digit: "0" month-day-year, "1"
// day-month-year, "2" year-month-day (the order of d, M and y in the short
// date pattern; "1" for a pattern without a day or a month).
inline constexpr LCTYPE LOCALE_IDATE = 0x0021;
inline constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;    // decimal separator

// The item's text with its terminator into data (cchData characters); the
// result counts the terminator. cchData 0 asks for the size needed. 0 with
// ERROR_INSUFFICIENT_BUFFER when data is too small, ERROR_INVALID_FLAGS for
// an item not listed above.
int GetLocaleInfoA(LCID locale, LCTYPE type, char* data, int cchData);

// The date (or time) written with the pattern; a null pattern takes the
// locale's short date (time) pattern, a null date the current local time.
// Results and buffer sizes as GetLocaleInfoA. Flags: none defined (pass 0).
int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, const char* format, char* buffer,
                   int cchBuffer);
int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, const char* format, char* buffer,
                   int cchBuffer);

// Offers the locale's date formats to the callback one at a time until it
// answers FALSE or none is left: with DATE_SHORTDATE the short date pattern
// (the one GetLocaleInfoA gives for LOCALE_SSHORTDATE), the only one this
// implementation knows. FALSE with ERROR_INVALID_PARAMETER for a null
// callback, ERROR_INVALID_FLAGS for other flags.
inline constexpr DWORD DATE_SHORTDATE = 0x1;
using DATEFMT_ENUMPROCA = BOOL (*)(char* format);
BOOL EnumDateFormatsA(DATEFMT_ENUMPROCA callback, LCID locale, DWORD flags);

// A strftime format written with the pattern letters above (conversions
// without a counterpart are left out).
std::string StrftimeToPattern(const char* format);
// The LOCALE_IDATE digit of a date pattern.
std::string DateOrderOfPattern(const std::string& pattern);

}  // namespace w32
