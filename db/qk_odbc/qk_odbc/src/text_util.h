// Small text and path helpers shared by the engine's sources.
#pragma once

#include <cstring>
#include <string>

#include "qk/types.h"
#include "rtbase/case.h"
#include "rtbase/path.h"
#include "rtbase/str.h"

namespace qk_odbc::detail {

using qk::DWORD;

inline constexpr DWORD kPathTextHigh = 259;
// The attribute mask of the engine's directory listings.
inline constexpr DWORD kSearchAttributes = 0x3FF7;

inline DWORD Len(const char* s) { return DWORD(std::strlen(s)); }

inline std::string Text(DWORD high, const char* s) {
  return s ? std::string(s, rtbase::StrLength(high, s)) : std::string();
}

// s into the bounded string, cut at its capacity.
inline void Store(const std::string& s, DWORD high, char* out) {
  rtbase::StrAssign(high, out, DWORD(s.size()), s.c_str());
  if (s.size() <= high) out[s.size()] = 0;
}

inline std::string DirOf(const std::string& path) {
  char dir[kPathTextHigh + 1] = {}, name[kPathTextHigh + 1] = {};
  rtbase::PathSplitName(DWORD(path.size()), path.c_str(), kPathTextHigh, dir, kPathTextHigh, name);
  return dir;
}

inline std::string NameOf(const std::string& path) {
  char dir[kPathTextHigh + 1] = {}, name[kPathTextHigh + 1] = {};
  rtbase::PathSplitName(DWORD(path.size()), path.c_str(), kPathTextHigh, dir, kPathTextHigh, name);
  return name;
}

inline std::string Upper(std::string s) {
  if (!s.empty()) rtbase::StrUpper(DWORD(s.size() - 1), s.data());
  return s;
}

}  // namespace qk_odbc::detail
