// GIF files built byte by byte for the tests: sub-blocks, the header with
// a global colour table, graphic control blocks and images whose data the
// tests' own LZW encoder makes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lzw_fixtures.h"
#include "pict_fixtures.h"

namespace pict_tests {

using lzw_fixtures::Lzw;
using lzw_fixtures::LzwOptions;

// Data as sub-blocks of up to 255 bytes and the terminator.
inline void SubBlocks(Bytes& f, const std::vector<std::uint8_t>& data, std::uint32_t block = 255) {
  for (std::size_t i = 0; i < data.size(); i += block) {
    const std::size_t n = std::min<std::size_t>(block, data.size() - i);
    f.u8(static_cast<std::uint32_t>(n));
    f.b.insert(f.b.end(), data.begin() + static_cast<std::ptrdiff_t>(i), data.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  f.u8(0);
}

// The header of a file with a global table of 2^(sizeField + 1) entries,
// entry i being (i, 2i, 3i).
inline Bytes Head(std::uint32_t w, std::uint32_t h, std::uint32_t sizeField, const char* sig = "GIF89a") {
  Bytes f;
  f.tag(sig).u16(w).u16(h).u8(0x80 | sizeField).u8(0).u8(0);
  for (std::uint32_t i = 0; i < (2u << sizeField); ++i) f.u8(i).u8(2 * i).u8(3 * i);
  return f;
}

inline void Control(Bytes& f, std::uint32_t flags, std::uint32_t delay, std::uint32_t transparent) {
  f.u8(0x21).u8(0xF9).u8(4).u8(flags).u16(delay).u8(transparent).u8(0);
}

inline void Image(Bytes& f, std::uint32_t left, std::uint32_t top, std::uint32_t w, std::uint32_t h,
                  const std::vector<std::uint8_t>& pixels, std::uint32_t minSize, std::uint32_t flags = 0,
                  LzwOptions o = {}) {
  f.u8(0x2C).u16(left).u16(top).u16(w).u16(h).u8(flags).u8(minSize);
  SubBlocks(f, Lzw(pixels, minSize, o));
}

}  // namespace pict_tests
