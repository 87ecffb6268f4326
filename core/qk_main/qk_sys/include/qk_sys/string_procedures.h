// The string, checksum and name look-up procedures of the `system`
// instrument (checksums of strings, code-page conversions, string buffers,
// host names and addresses).
//
// Threads: RegisterStringProcedures runs once from the module's
// initialiser; the bodies run on the GUI thread inside CSystem::Invoke, a
// waiting look-up blocking it for at most five seconds. Errors: reported
// through the procedures' ErrorCode, text and result.
#pragma once

#include "qk/types.h"

namespace qk_sys {

// The checksum kinds the procedures take (1 CRC-16, 2 CRC-16-CCITT, 3
// CRC-32, none inverted) and the start value of every checksum.
inline constexpr qk::DWORD kCrcFirstKind = 1;
inline constexpr qk::DWORD kCrcLastKind = 3;
inline constexpr qk::DWORD kCrcStart = 45693;
// The tool library's checksum kind of a procedure's kind (1 to 3).
inline constexpr qk::DWORD ChecksumKindOf(qk::DWORD kind) {
  return kind == 1 ? 2 : kind == 2 ? 1 : kind;
}

void RegisterStringProcedures();

}  // namespace qk_sys
