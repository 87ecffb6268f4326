// Status codes, their Czech texts and the summary of an error count.
//
// A status code is 32 bits: 0 is success; 1 to 0x7FFF are the platform's
// error codes (never with bit 29); the system's own codes have bit 29 set,
// the facility 0x0120 in bits 16-28, the severity in bits 30-31 (0 success
// or neutral, 1 information or warning, 3 error) and the code number in bits
// 0-15: 0x2120xxxx, 0x6120xxxx and 0xE120xxxx. The named codes are in
// qk_err/codes.h, their texts in qk_err/messages.h.
//
// Texts are written into the caller's bounded string (highest index high):
// at most high + 1 characters, with a terminator only where there is room,
// so a longer text is cut at the buffer's capacity. Nothing here fails; every
// function may be called from any thread.
#pragma once

#include "qk/types.h"
#include "qk_err/record.h"

namespace qk_err {

inline constexpr qk::DWORD kOwnCodeBit = 0x20000000;         // bit 29
inline constexpr qk::DWORD kFacility = 0x0120;
inline constexpr qk::DWORD kFacilityShift = 16;
inline constexpr qk::DWORD kSeverityShift = 30;
inline constexpr qk::DWORD kSeveritySuccess = 0;
inline constexpr qk::DWORD kSeverityInformation = 1;
inline constexpr qk::DWORD kSeverityError = 3;
inline constexpr qk::DWORD kLastSystemError = 0x7FFF;        // highest platform error code

// A code of the system: severity, facility 0x0120, bit 29 and the number.
constexpr qk::DWORD MakeCode(qk::DWORD severity, qk::DWORD number) {
  return (severity << kSeverityShift) | kOwnCodeBit | (kFacility << kFacilityShift) | (number & 0xFFFF);
}

// TRUE for 0 and for 0x8000 to 0x3FFFFFFF (the 0x2120xxxx family among
// them); platform error codes are not successes.
constexpr bool IsSuccess(qk::DWORD code) {
  return code == 0 || (code > kLastSystemError && code < (1u << kSeverityShift));
}

// TRUE for platform error codes (1 to 0x7FFF) and codes with bit 31 set.
// 0x40000000 to 0x7FFFFFFF are neither success nor error: information.
constexpr bool IsError(qk::DWORD code) {
  return (code >= 1 && code <= kLastSystemError) || (code & 0x80000000u) != 0;
}

// The Czech text of a code into buf (highest index high); always TRUE.
// Without bit 29 (0 included): the platform's text of the code. A known own
// code: its record's text. Any other own code: "<unknown error> (" +
// the code in unsigned decimal + ")".
bool GetErrorMessage(qk::DWORD code, qk::DWORD high, char* buf);

// The summary of a number of errors found: head, count in decimal, tail
// ("Byla nalezena celkem 1 chyba.", 2 to 4 "chyby", 0 and 5 or more "chyb").
void FillErrorStringWithCount(qk::DWORD count, qk::DWORD high, char* buf);

// The record of an own code, or null when the table has none.
const TRecordRef* FindStatusText(qk::DWORD code);

// Run-once initialiser: the first call initialises the connection layer
// (vnet::Init_); later calls only count.
void Init_();
qk::DWORD InitCallCount();

}  // namespace qk_err
