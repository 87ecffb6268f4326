// What the buffer instruments share: the longest word read, the read
// access of a data element entry, their common messages (CP1250) and the
// highest index of a text.
//
// Threads: any. Errors: none.
#pragma once

#include <cstring>

#include "qk/cp1250.h"
#include "qk/types.h"

namespace vi_queue {

using namespace qk::literals;

inline constexpr qk::DWORD kWordHigh = 63;
inline constexpr qk::DWORD kAccessRead = 8;
inline const char* const kNotBuffer = "Vstupní element není buffer"_cz;
inline const char* const kMissingFirst = "Chybí parametr first_sample"_cz;
inline const char* const kMissingLast = "Chybí parametr last_sample"_cz;

inline qk::DWORD TextHigh(const char* s) {
  const std::size_t n = std::strlen(s);
  return n != 0 ? qk::DWORD(n - 1) : 0;
}

}  // namespace vi_queue
