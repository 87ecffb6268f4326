// The characters of a dynamic string, for the tests' comparisons.
#pragma once

#include <string>

#include "qk/types.h"
#include "utilkit/dstring.h"

inline std::string Text(const utilkit::TDStringA* s) {
  const char* c = nullptr;
  qk::DWORD n = 0;
  utilkit::DStrGet(s, c, n);
  return n ? std::string(c, n) : std::string();
}
