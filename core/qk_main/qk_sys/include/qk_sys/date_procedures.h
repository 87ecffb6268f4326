// The procedures of the `date` instrument: the clock, conversions between
// calendar dates, Julian dates and texts, and the names of archive files
// named after the time they start.
//
// Threads: RegisterDateProcedures runs once from the module's initialiser;
// the bodies run on the GUI thread inside CSystem::Invoke. Errors: every
// body succeeds; unreadable texts and names are reported through the
// procedures' own outputs.
#pragma once

#include <string>

#include "qk/types.h"

namespace qk_sys {

inline constexpr qk::DWORD kIdFirstDate = 155;
inline constexpr qk::DWORD kIdLastDate = 209;

// The texts delivered for an invalid input.
inline constexpr char kInvalidJDText[] = "<invalid JD on input>";
inline constexpr char kInvalidFormatText[] = "<invalid format string on input>";
// The Julian date that marks an invalid date.
inline constexpr double kInvalidJD = -1.0;

void RegisterDateProcedures();

// The archive file name of a time: the first three characters of the mask
// and the time code in base 38 (see date_procedures.cpp).
std::string EncodeArchiveFileName(const std::string& mask, bool absolute, qk::DWORD fileLen, qk::DWORD startMin,
                                  qk::DWORD startHour, qk::DWORD startDay, qk::DWORD startMonth, qk::DWORD minute,
                                  qk::DWORD hour, qk::DWORD day, qk::DWORD month, qk::DWORD year);
// The start time an archive file name encodes; false (every field 0) when
// the name holds no code.
struct TArchiveTime {
  qk::DWORD Day = 0, Month = 0, Year = 0, Hour = 0, Minute = 0;
};
bool DecodeArchiveFileName(const std::string& fileName, TArchiveTime& time);

}  // namespace qk_sys
