// Helpers shared by the path, file and redirection sources of the library.
#pragma once

#include <string>
#include <string_view>

#include "qk/types.h"
#include "w32/errors.h"

namespace rtbase::pathutil {

using qk::DWORD;

// Longest name handed to the platform (a 260-character buffer with its
// terminator).
inline constexpr DWORD kMaxPathChars = 259;

inline bool IsSep(char c) { return c == '\\' || c == '/'; }
inline bool IsSepW(char16_t c) { return c == u'\\' || c == u'/'; }

// The text of a bounded string.
inline std::string_view View(DWORD n, const char* s) {
  if (!s) return {};
  DWORD len = 0;
  while (len <= n && s[len] != 0) ++len;
  return {s, len};
}
inline std::u16string_view ViewW(DWORD n, const char16_t* s) {
  if (!s) return {};
  DWORD len = 0;
  while (len <= n && s[len] != 0) ++len;
  return {s, len};
}

// dst := text, cut at the capacity of dst, terminated when there is room.
inline void Put(DWORD n, char* dst, std::string_view text) {
  if (!dst) return;
  std::size_t cap = static_cast<std::size_t>(n) + 1;
  std::size_t k = text.size() < cap ? text.size() : cap;
  for (std::size_t i = 0; i < k; ++i) dst[i] = text[i];
  if (k < cap) dst[k] = 0;
}
inline void PutW(DWORD n, char16_t* dst, std::u16string_view text) {
  if (!dst) return;
  std::size_t cap = static_cast<std::size_t>(n) + 1;
  std::size_t k = text.size() < cap ? text.size() : cap;
  for (std::size_t i = 0; i < k; ++i) dst[i] = text[i];
  if (k < cap) dst[k] = 0;
}

// dst := a whole path with its terminator. A path that does not fit is
// refused rather than cut (a cut path names another file): dst gets the
// empty text, the last error is ERROR_FILENAME_EXCED_RANGE, and the answer
// is false.
inline bool PutPath(DWORD n, char* dst, std::string_view text) {
  if (!dst) return false;
  if (text.size() > n) {
    dst[0] = 0;
    w32::SetLastError(w32::ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) dst[i] = text[i];
  dst[text.size()] = 0;
  return true;
}

// Index where the file name (the part after the last separator) starts.
inline std::size_t FileNameStart(std::string_view t) {
  std::size_t i = t.size();
  while (i > 0 && !IsSep(t[i - 1])) --i;
  return i;
}

// Index of the last "." of the file name, or npos.
inline std::size_t ExtDot(std::string_view t) {
  std::size_t start = FileNameStart(t);
  std::size_t dot = t.rfind('.');
  if (dot == std::string_view::npos || dot < start) return std::string_view::npos;
  return dot;
}

}  // namespace rtbase::pathutil
