// Small text helpers shared by the sources of the library: upper case by the
// code page's rules and the text of a dynamic string.
#pragma once

#include <string>

#include "qk/types.h"
#include "rtbase/case.h"
#include "utilkit/dstring.h"

namespace odbclink {

inline std::string Upper(std::string s) {
  for (char& c : s) c = rtbase::CharUpper(c);
  return s;
}

// The characters of a dynamic string (empty for a nil string).
inline std::string DText(const utilkit::TDStringA* s) {
  const char* c = nullptr;
  qk::DWORD n = 0;
  utilkit::DStrGet(s, c, n);
  return n ? std::string(c, n) : std::string();
}

}  // namespace odbclink
