// Texts the user sees as dates and times: readers of dates and times
// written with the user's short formats, and the decoder of archive file
// names (the last five characters of the name encode the moment the
// archive was started). The system procedures use the same decoder.
//
// All texts are bounded strings (highest index and characters), code page
// 1250. No state, no locks; the readers never fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "qk/types.h"

namespace odbclink {

using qk::DWORD;

// Reads day, month and year with the user's short date pattern; values the
// pattern does not name keep what the caller put there.
void WinDateStringToDMY(DWORD high, const char* text, unsigned& day, unsigned& month, unsigned& year);
// Reads hour, minute and second with the user's time pattern; 12 is added
// to an hour below 12 when the text holds the evening designator.
void WinTimeStringToHMS(DWORD high, const char* text, unsigned& hour, unsigned& minute, unsigned& second);

// The readers with the pattern (and the designators) given.
void DateStringToDMYWith(const std::string& pattern, const std::string& text, unsigned& day, unsigned& month,
                         unsigned& year);
void TimeStringToHMSWith(const std::string& pattern, const std::string& longPm, const std::string& shortPm,
                         const std::string& text, unsigned& hour, unsigned& minute, unsigned& second);

// Archive file codes in names of the new kind: up to three characters of
// the archive's name, then the code (day number × 4096 + minute of the
// day) in base 38 with the digits below, most significant first, at least
// five of them (six from 18 December 2040 on). The archive engine writes
// the names and the system procedures read them; both use these.
inline constexpr char kArchiveCodeAlphabet[] = "$0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::uint32_t kArchiveCodeBase = 38;
inline constexpr std::size_t kArchiveCodeDigits = 5;
inline constexpr std::size_t kArchiveCodePrefix = 3;
// The day number of a code counts from 1 January 1600 for a date whose
// year was lowered by this much (so day 0 is 1 January 1988).
inline constexpr std::int32_t kArchiveCodeYearShift = 388;

// The code's digits, without leading "$" (a code of 0 is "$"), cut at the
// capacity.
void WriteArchiveCode(std::uint32_t code, DWORD high, char* out);
// Reads count characters (either case) as a code; false for none, a
// character outside the alphabet or a value beyond 32 bits.
bool ReadArchiveCode(const char* chars, std::size_t count, std::uint32_t& code);
// The code of a file name (directory and extension are dropped): the
// characters after the first three, or the last five when the name is
// shorter than eight. False for a name of five characters or fewer.
bool ReadArchiveNameCode(DWORD high, const char* fileName, std::uint32_t& code);

// The moment an archive file name encodes (ReadArchiveNameCode): the date of
// the code's day number from 1 January 1600 with the year raised by 388,
// and the minute of that day. False when the name has no code or the date
// or time is invalid.
bool DecodeArchiveCode(DWORD high, const char* fileName, std::int32_t& year, std::int32_t& month,
                       std::int32_t& day, std::int32_t& hour, std::int32_t& minute);
// The moment of a name's last five characters (whatever precedes them) as
// date and time texts in the user's default formats; both texts are
// emptied first. False for a name of five characters or fewer, a character
// outside the alphabet or an invalid date or time.
bool DecodeArchiveFileName(DWORD high, const char* fileName, DWORD dateHigh, char* dateText, DWORD timeHigh,
                           char* timeText);

}  // namespace odbclink
