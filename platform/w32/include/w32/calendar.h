// The proleptic Gregorian calendar the time functions count with: days
// since 1970-01-01 of a date and back (any year), leap years and the days
// of a month (1 to 12).
//
// Threads: any. Errors: none (dates are not checked).
#pragma once

#include <cstdint>

namespace w32 {

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d);
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d);
bool IsLeapYear(std::int64_t y);
unsigned DaysInMonth(std::int64_t y, unsigned m);

}  // namespace w32
