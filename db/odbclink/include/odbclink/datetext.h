// Texts the user sees as dates and times: readers of dates and times
// written with the user's short formats, and the decoder of archive file
// names (the last five characters of the name encode the moment the
// archive was started). The system procedures use the same decoder.
//
// All texts are bounded strings (highest index and characters), code page
// 1250. No state, no locks; the readers never fail.
#pragma once

#include <cstdint>
#include <string>

#include "qk/types.h"

namespace odbclink {

using qk::DWORD;

// Reads day, month and year with the user's short date pattern; values the
// pattern does not name keep what the caller put there.
void WinDateStringToDMY(DWORD high, const char* text, unsigned& day, unsigned& month, unsigned& year);
// Reads hour, minute and second with the user's time pattern; 12 is added
// to the hour when the text holds the evening designator.
void WinTimeStringToHMS(DWORD high, const char* text, unsigned& hour, unsigned& minute, unsigned& second);

// The readers with the pattern (and the designators) given.
void DateStringToDMYWith(const std::string& pattern, const std::string& text, unsigned& day, unsigned& month,
                         unsigned& year);
void TimeStringToHMSWith(const std::string& pattern, const std::string& longPm, const std::string& shortPm,
                         const std::string& text, unsigned& hour, unsigned& minute, unsigned& second);

// The moment an archive file name encodes: day from 1 January 1988 and
// minute of that day. False for a name shorter than 6 characters (without
// directory and extension), a character outside the code alphabet, a code
// beyond 32 bits or an invalid date or time.
bool DecodeArchiveCode(DWORD high, const char* fileName, std::int32_t& year, std::int32_t& month,
                       std::int32_t& day, std::int32_t& hour, std::int32_t& minute);
// The same as date and time texts in the user's default formats.
bool DecodeArchiveFileName(DWORD high, const char* fileName, DWORD dateHigh, char* dateText, DWORD timeHigh,
                           char* timeText);

}  // namespace odbclink
