// Bounded-string helpers shared by the compiler's sources.
#pragma once

#include <cstddef>
#include <string_view>

#include "qk/types.h"
#include "qk_err/record.h"
#include "rtbase/str.h"

namespace qk_comp::bounded {

// buf := a text record, cut at the buffer's capacity.
template <std::size_t N>
void Put(qk::DWORD high, char* buf, const char (&record)[N]) {
  rtbase::StrAssign(high, buf, qk_err::High(record), record);
}

// buf := at most N - 1 characters of text and always a terminator: a name
// the compiler keeps in N - 1 characters, cut there, so that it reads as a
// C string and compares equal wherever it is looked up.
template <std::size_t N>
void Keep(char (&buf)[N], qk::DWORD high, const char* text) {
  rtbase::StrExtract(N - 1, buf, high, text, 0, N - 1);
}

// The text of a bounded string (empty for null).
inline std::string_view View(qk::DWORD high, const char* text) {
  return text ? std::string_view(text, rtbase::StrLength(high, text)) : std::string_view();
}

}  // namespace qk_comp::bounded
