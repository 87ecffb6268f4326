// Calendar and clock of the archive files: dates as day numbers from
// 1 January 1600 (day 0; Gregorian, and a year divisible by 4000 is no leap
// year; valid for the years 1600 to 3999), times as seconds since midnight,
// and their texts laid out by pictures such as "dd.mm.yyyy" or "hh:mm:ss".
//
// Pictures: runs of d, m, y (dates) or h, m, s (times) hold the fields; a
// lower-case letter pads with zeros, an upper-case one with blanks; "/" in a
// date picture becomes SlashChar and ":" in a time picture ColonChar; in a
// time picture t holds the a or p of am/pm and e its m. A text is read
// position by position against its picture and must be exactly as long.
// Two-digit years mean 1980 to 2079 (80 to 99 → 19xx, 0 to 79 → 20xx)
// wherever a year is accepted.
//
// Texts are bounded CP1250 strings (highest index and characters); a
// buffer holds the picture on entry and the text on return. kNoDate and
// kNoTime stand for no date and no time. Plain functions of the GUI thread;
// the module settings below are process-wide and unlocked.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace qk_ardt {

using qk::DWORD;
using TDate = std::int32_t;
using TTime = std::int32_t;

inline constexpr TDate kNoDate = 0x7FFFFFFF;
inline constexpr TTime kNoTime = 0x7FFFFFFF;
inline constexpr TDate kLastDate = 876581;  // 31 December 3999
inline constexpr std::int32_t kSecondsPerDay = 86400;

struct TDateTimeRec {
  TDate D;
  TTime T;
};

enum TDayOfWeek : std::int32_t { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// Module settings: the characters that replace "/" and ":" ("/" and ":"
// at start), am/pm written in capitals (false), the year of a date text
// without a readable year (the current year at start).
extern char SlashChar;
extern char ColonChar;
extern bool UpCaseTime;
extern std::int32_t DefaultYear;

// Czech month names (January first) and day names (Sunday first) in
// 16-character records, for the module's users.
struct TNameRecord {
  char Text[16];
};
extern const TNameRecord MonthString[12];
extern const TNameRecord DayString[7];

// --- Dates ---------------------------------------------------------------------
bool IsLeapYear(std::int32_t year);
// 0 for a month outside 1 to 12.
std::int32_t DaysInMonth(std::int32_t month, std::int32_t year);
bool ValidDate(std::int32_t day, std::int32_t month, std::int32_t year);
TDate DMYtoDate(std::int32_t day, std::int32_t month, std::int32_t year);
// kNoDate (and any day number outside the valid years) gives 0, 0, 0.
void DateToDMY(TDate date, std::int32_t& day, std::int32_t& month, std::int32_t& year);
// Whole months and years first (keeping the day; kNoDate when the new
// month lacks it), then days.
TDate IncDate(TDate date, std::int32_t days, std::int32_t months, std::int32_t years);
// The calendar difference between the earlier and the later date.
void DateDiff(TDate a, TDate b, std::int32_t& days, std::int32_t& months, std::int32_t& years);
TDayOfWeek DayOfWeek(TDate date);
// Reads the fields (an unreadable one is -1, an absent one 0); the result
// is ValidDate of them.
bool DateStringToDMY(DWORD pictureHigh, const char* picture, DWORD textHigh, const char* text, std::int32_t& day,
                     std::int32_t& month, std::int32_t& year);
TDate DateStringToDate(DWORD pictureHigh, const char* picture, DWORD textHigh, const char* text);
// Write a date into the picture; an invalid one empties the buffer.
bool DMYtoDateString(DWORD high, char* buffer, std::int32_t day, std::int32_t month, std::int32_t year);
bool DateToDateString(DWORD high, char* buffer, TDate date);
TDate Today();
void TodayString(DWORD high, char* buffer);

// --- Times ---------------------------------------------------------------------
bool ValidTime(std::int32_t hour, std::int32_t minute, std::int32_t second);
// kNoTime gives -1, -1, -1.
void TimeToHMS(TTime time, std::int32_t& hour, std::int32_t& minute, std::int32_t& second);
TTime HMStoTime(std::int32_t hour, std::int32_t minute, std::int32_t second);
TTime TimeStringToTime(DWORD pictureHigh, const char* picture, DWORD textHigh, const char* text);
bool TimeStringToHMS(DWORD pictureHigh, const char* picture, DWORD textHigh, const char* text,
                     std::int32_t& hour, std::int32_t& minute, std::int32_t& second);
// kNoTime writes blanks in place of the h, m and s letters.
void TimeToTimeString(DWORD high, char* buffer, TTime time);
void HMStoTimeString(DWORD high, char* buffer, std::int32_t hour, std::int32_t minute, std::int32_t second);
// Appends the marker t to a picture without one first.
void TimeToAmPmString(DWORD high, char* buffer, TTime time);
TTime CurrentTime();
void CurrentTimeString(DWORD high, char* buffer);
void TimeDiff(TTime a, TTime b, std::int32_t& hour, std::int32_t& minute, std::int32_t& second);
TTime IncTime(TTime time, std::int32_t hour, std::int32_t minute, std::int32_t second);
// Minutes and seconds (seconds) dropped; unless truncating, the second half
// rounds up (23:30 becomes 0:00).
TTime RoundToNearestHour(TTime time, bool truncate);
TTime RoundToNearestMinute(TTime time, bool truncate);

// --- Moments -------------------------------------------------------------------
// The later moment minus the earlier: whole days and seconds 0 to 86399.
void DateTimeDiff(const TDateTimeRec& a, const TDateTimeRec& b, std::int32_t& days, std::int32_t& seconds);
// Moves by days and seconds; negative seconds borrow whole days.
void IncDateTime(const TDateTimeRec& in, TDateTimeRec& out, DWORD days, std::int32_t seconds);

// Run once: the settings to their start values.
void Init_();

}  // namespace qk_ardt
