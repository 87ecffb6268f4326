// Small text helpers shared by the sources of the table engine: bounded
// strings to std::string and back, trimming and strict unsigned decimals.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "rtbase/convert.h"
#include "rtbase/str.h"

namespace dv_grid_text {

// The characters of a bounded string (highest index high), at most limit.
inline std::string Bounded(std::uint32_t high, const char* text, std::uint32_t limit = 0xFFFFFFFF) {
  std::string s;
  if (!text) return s;
  for (std::uint32_t i = 0; i <= high && i < limit && text[i]; ++i) s += text[i];
  return s;
}

// Into a buffer of high + 1 bytes, cut and terminated.
inline void Put(const std::string& s, std::uint32_t high, char* out) {
  const std::size_t n = s.size() < high ? s.size() : high;
  std::memcpy(out, s.data(), n);
  out[n] = 0;
}

template <std::size_t N>
void Copy(char (&dst)[N], const char* src) {
  rtbase::StrCopyCut(dst, src, N - 1);
}

inline std::string Trim(const std::string& s, const char* blanks = " ") {
  const std::size_t a = s.find_first_not_of(blanks);
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

inline char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Digits only, no sign, no blanks, below 2^32.
inline bool UnsignedDecimal(const std::string& s, std::uint32_t& v) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  bool ok = false;
  v = rtbase::StrToCard(static_cast<qk::DWORD>(s.size() - 1), s.c_str(), 10, ok);
  return ok;
}

}  // namespace dv_grid_text
