// Dates the chart tests place their samples and windows at.
#pragma once

#include <cstdint>

#include "qk_net/utc.h"
#include "vchtool/chtool.h"

namespace chart_test {

inline constexpr double kJan2024 = 2460310.5;  // 2024-01-01 00:00 UTC

// ms milliseconds after kJan2024.
inline double At(std::int64_t ms) { return vchtool::JDAdd(0, kJan2024, ms); }

// The Julian date of a UTC date and time.
inline double DateJD(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0) {
  qk_def::TDateTime dt{};
  dt.Year = year;
  dt.Month = month;
  dt.Day = day;
  dt.Hour = hour;
  dt.Minute = minute;
  dt.Second = second;
  dt.Millisecond = ms;
  return qk_def::DateTimeToJD(dt);
}

}  // namespace chart_test
