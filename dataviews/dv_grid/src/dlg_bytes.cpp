// Byte-pattern search forwards and backwards, and the case-blind look-up
// of the combo box.
#include <cstring>
#include <string>

#include "dv_grid/dlg_bytes.h"
#include "rtbase/storage.h"
#include "rtbase/case.h"

namespace sw_dlg {

namespace {

// The number of characters that take part in a comparison. Two texts that differ only after the
// first 80 count as equal.
constexpr std::uint32_t kNewComboTextHigh = 80;

std::string UpperComboText(std::uint32_t high, const char* text) {
  char buf[kNewComboTextHigh + 1] = {};
  std::uint32_t n = 0;
  // high is the highest index and not a length, so up to high + 1 characters are copied; a zero
  // byte ends the text earlier. The second limit leaves room in the zeroed buffer for the
  // terminator. A null text gives an empty string.
  while (text && n <= high && n < kNewComboTextHigh && text[n]) {
    buf[n] = text[n];
    ++n;
  }
  rtbase::StrUpper(kNewComboTextHigh, buf);
  return buf;
}

}  // namespace

std::uint32_t BufPos(const void* buffer, std::uint32_t length, const void* pattern, std::uint32_t patternLength) {
  // An empty pattern is never found. The length test also keeps the subtraction for the candidates
  // from wrapping below zero.
  if (patternLength == 0 || length < patternLength) return kNotFound;
  const auto* b = static_cast<const std::uint8_t*>(buffer);
  const auto* p = static_cast<const std::uint8_t*>(pattern);
  // The number of places where the pattern can start: 10 bytes and a pattern of 3 give 8 places, 0
  // to 7.
  const std::uint32_t candidates = length - patternLength + 1;
  std::uint32_t at = 0;
  while (at < candidates) {
    const std::uint32_t k = rtbase::FindByte(b + at, candidates - at, p[0]);
    // FindByte reports a miss with a value that is not below the count it was given.
    if (k >= candidates - at) return kNotFound;
    at += k;
    // The first byte is already known to match, so only the rest is compared; the result is the
    // number of equal bytes. For a pattern of one byte this compares nothing, and 0 == 0 is a
    // match.
    if (rtbase::CompareBytes(b + at + 1, p + 1, patternLength - 1) == patternLength - 1) return at;
    // Moves on by one byte only, so a match overlapping the failed one is not missed.
    ++at;
  }
  return kNotFound;
}

std::uint32_t BufNextPos(const void* buffer, std::uint32_t start, std::uint32_t length, const void* pattern,
                         std::uint32_t patternLength) {
  if (start >= length) return kNotFound;
  const std::uint32_t r =
      BufPos(static_cast<const std::uint8_t*>(buffer) + start, length - start, pattern, patternLength);
  // The position is turned back into one from the start of the buffer. kNotFound must be kept
  // apart, or adding start would make it look like a position.
  return r == kNotFound ? kNotFound : r + start;
}

std::uint32_t BufRPos(const void* areaLast, std::uint32_t length, const void* patternLast,
                      std::uint32_t patternLength) {
  if (patternLength == 0 || length < patternLength) return kNotFound;
  const auto* last = static_cast<const std::uint8_t*>(areaLast);
  // Both pointers arrive at the last byte of their area and are moved back to its first byte here.
  // The result is the index of the last byte of the match, not of its first.
  const std::uint8_t* first = last - (length - 1);
  const std::uint8_t* pattern = static_cast<const std::uint8_t*>(patternLast) - (patternLength - 1);
  // End positions from length - 1 down to patternLength - 1.
  std::uint32_t ends = length - patternLength + 1;
  while (ends > 0) {
    // In "abcab" with the pattern "ab" there are 4 possible ends, so top is 1 + 4 - 1 = 4. The
    // byte there is 'b', the rest matches from index 3, and the result is 4.
    const std::uint32_t top = patternLength - 1 + ends - 1;  // the highest end still open
    const std::uint32_t k = rtbase::FindByteBack(first + top, ends, pattern[patternLength - 1]);
    if (k >= ends) return kNotFound;
    const std::uint32_t end = top - k;
    const std::uint32_t begin = end - (patternLength - 1);
    if (rtbase::CompareBytes(first + begin, pattern, patternLength - 1) == patternLength - 1) return end;
    // Drops the k ends passed over and the one that failed, so each round closes at least one end
    // and the loop finishes.
    ends -= k + 1;
  }
  return kNotFound;
}

std::uint32_t BufNextRPos(const void* at, std::uint32_t start, std::uint32_t length, const void* patternLast,
                          std::uint32_t patternLength) {
  if (start >= length) return kNotFound;
  // at must point to the byte with index start, since it is passed on as the last byte of the
  // area. The area then holds start + 1 bytes, and the result counts from its first byte.
  return BufRPos(at, start + 1, patternLast, patternLength);
}

// Returns the number of the first equal entry counted from 1, which leaves 0 free to mean not
// found.
std::uint32_t CNewComboBox::FindString(std::uint32_t high, const char* text) const {
  if (List == nullptr) return 0;
  const std::string wanted = UpperComboText(high, text);
  const std::int32_t n = Count();
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::string entry = GetString(i);
    // Empty entries are passed over, so a search for an empty text returns 0.
    if (entry.empty()) continue;
    if (UpperComboText(static_cast<std::uint32_t>(entry.size()), entry.c_str()) == wanted)
      return static_cast<std::uint32_t>(i);
  }
  return 0;
}

}  // namespace sw_dlg
