// Byte-pattern search of the table dialogs (module sw_dlg): a byte string
// found in a buffer forwards or backwards, on raw bytes (no terminator is
// looked at, bytes compare exactly), and the combo box whose text look-up
// ignores letter case.
//
// Results are indices; kNotFound (all bits set) when there is none, also
// for an empty pattern. The functions read no byte outside the buffer and
// the pattern they are given, whatever the lengths. Threads: any (the
// search); the combo box, GUI thread only. Ownership: nothing is kept.
#pragma once

#include <cstdint>

#include "views/vcont.h"

namespace sw_dlg {

inline constexpr std::uint32_t kNotFound = 0xFFFFFFFFu;

// The index of the first occurrence of the pattern in the buffer.
std::uint32_t BufPos(const void* buffer, std::uint32_t length, const void* pattern, std::uint32_t patternLength);
// The first occurrence beginning at or after start (counted from the
// buffer's start).
std::uint32_t BufNextPos(const void* buffer, std::uint32_t start, std::uint32_t length, const void* pattern,
                         std::uint32_t patternLength);
// Backwards: areaLast points at the last byte of an area of length bytes,
// patternLast at the last byte of the pattern; the index (from the area's
// first byte) of the last byte of the last occurrence.
std::uint32_t BufRPos(const void* areaLast, std::uint32_t length, const void* patternLast,
                      std::uint32_t patternLength);
// at points at the byte at index start of a buffer of length bytes; the
// index of the last byte of the last occurrence that ends at or before
// start.
std::uint32_t BufNextRPos(const void* at, std::uint32_t start, std::uint32_t length, const void* patternLast,
                          std::uint32_t patternLength);

// A combo box whose FindString compares upper-cased texts (80 characters).
class CNewComboBox : public vcont::CComboBox {
 public:
  // The 1-based index of the first entry equal to the text, letter case
  // ignored; 0 when none.
  std::uint32_t FindString(std::uint32_t high, const char* text) const;
};

}  // namespace sw_dlg
