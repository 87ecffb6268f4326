// HTTP dates: the text form of RFC 1123 with one leading blank
// (" Sun, 06 Nov 1994 08:49:37 GMT") to and from a SYSTEMTIME in
// Coordinated Universal Time, and the order of two such times.
//
// Threads: pure functions, any thread. Errors: none; see each function.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "w32/time.h"

namespace httplink {

// Writes the text form of the time into text (highest index high, cut
// there). A day of week outside 0..6 writes no day name, a month outside
// 1..12 no month name.
void SystemTimeToString(const w32::SYSTEMTIME& time, qk::DWORD high, char* text);

// Reads a text form into the time. Items are split at blanks, commas and
// colons: day name, day, month name, year, hour, minute, second. A name
// sets its field only when it is exactly one of the three-letter names
// (case ignored); other fields keep their values; milliseconds become 0.
void StringToSystemTime(qk::DWORD high, const char* text, w32::SYSTEMTIME& time);

// 1 when a is later than b, -1 when earlier, 0 when equal; year, month,
// day, hour, minute and second decide, in that order.
std::int32_t CompareSystemTime(const w32::SYSTEMTIME& a, const w32::SYSTEMTIME& b);

}  // namespace httplink
