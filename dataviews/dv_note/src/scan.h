// Backward byte search shared by the engine's sources.
#pragma once

#include <cstddef>
#include <cstring>

namespace dv_note {

// The last occurrence of ch in [from, to), or null. Searched in windows from
// the end, so a hit near the end costs little however long the range is.
inline const char* ScanBack(const char* from, const char* to, char ch) {
  constexpr std::size_t kWindow = 4096;
  while (to > from) {
    const std::size_t n = std::size_t(to - from) < kWindow ? std::size_t(to - from) : kWindow;
    if (const void* hit = memrchr(to - n, ch, n)) return static_cast<const char*>(hit);
    to -= n;
  }
  return nullptr;
}

}  // namespace dv_note
