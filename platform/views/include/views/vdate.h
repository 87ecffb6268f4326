// Calendar: day numbers are Julian day numbers (the day that begins at noon
// of 1 January 4713 BC is 0). Dates from 15 October 1582 on are Gregorian,
// earlier ones Julian; year 0 is 1 BC. A date with a time of day is a
// Julian date: the day number - 0.5 + the fraction of the day. Times of day
// are seconds since midnight.
#pragma once

#include <cstdint>

namespace vdate {

// A moment: a day number and a time of day (seconds since midnight).
struct TDateTimeRec {
  std::int32_t date = 0;
  std::int32_t time = 0;
};

std::int32_t DMYtoDate(std::int32_t day, std::int32_t month, std::int32_t year);
void DateToDMY(std::int32_t date, std::int32_t& day, std::int32_t& month, std::int32_t& year);
double DateToJD(std::int32_t year, std::int32_t month, std::int32_t day, double dayFraction);
void JDToDate(double jd, std::int32_t& year, std::int32_t& month, std::int32_t& day, double& dayFraction);
// 0 Sunday .. 6 Saturday.
std::int32_t DayOfWeek(std::int32_t date);
std::int32_t DaysInMonth(std::int32_t month, std::int32_t year);
bool ValidDate(std::int32_t day, std::int32_t month, std::int32_t year);
// Adds years and months (the day is cut to the length of the month reached),
// then days.
std::int32_t IncDate(std::int32_t date, std::int32_t days, std::int32_t months, std::int32_t years);

std::int32_t HMStoTime(std::int32_t hours, std::int32_t minutes, std::int32_t seconds);
void TimeToHMS(std::int32_t time, std::int32_t& hours, std::int32_t& minutes, std::int32_t& seconds);
bool ValidTime(std::int32_t hours, std::int32_t minutes, std::int32_t seconds);

// Texts: dates "DD.MM.YYYY" (reading also takes one-digit days and months
// and blanks around the parts), times "HH:MM:SS" (reading also takes
// "H:MM"). Reading checks the values; FALSE leaves the outputs unchanged.
// Writing fills a buffer of high + 1 characters, cut to fit.
bool DateStringToDMY(const char* text, std::int32_t& day, std::int32_t& month, std::int32_t& year);
bool DateStringToDate(const char* text, std::int32_t& date);
void DMYtoDateString(std::int32_t day, std::int32_t month, std::int32_t year, std::uint32_t high, char* buffer);
void DateToDateString(std::int32_t date, std::uint32_t high, char* buffer);
bool TimeStringToTime(const char* text, std::int32_t& time);
void HMStoTimeString(std::int32_t hours, std::int32_t minutes, std::int32_t seconds, std::uint32_t high, char* buffer);
void TimeToTimeString(std::int32_t time, std::uint32_t high, char* buffer);

// Module initialiser (nothing to set up).
inline void Init_() {}
// Adds the time and wraps around midnight (the result is 0 to 86399).
std::int32_t IncTime(std::int32_t time, std::int32_t hours, std::int32_t minutes, std::int32_t seconds);

}  // namespace vdate
