// The framework's standard colour tables: the 16-colour table and the
// 256-colour table with three bits of red, three of green and two of blue.
//
// Entries are four bytes in the order of a packed bitmap's colour table:
// blue, green, red, 0. The tables are constant data; any thread may read them.
#pragma once

#include <array>
#include <cstdint>

namespace vgr {

struct TRGBQuad {
  std::uint8_t Blue;
  std::uint8_t Green;
  std::uint8_t Red;
  std::uint8_t Reserved;
};
static_assert(sizeof(TRGBQuad) == 4);

// 16 colours: index 8 is the bright half, 4 red, 2 green, 1 blue. The dark
// half's components are 0 or 128 and the bright half's 0 or 255, except
// that 7 (all three bits, dark half) is light grey (192, 192, 192) and 8
// (bright half, no bit) dark grey (128, 128, 128).
extern const std::array<TRGBQuad, 16> RGB16B;

// 256 colours: index = red level x 32 + green level x 4 + blue level, with
// the levels 0, 36, 73, 109, 146, 182, 219, 255 for red and green and 0,
// 85, 170, 255 for blue; entry 109 is grey (128, 128, 128) and entry 182
// light grey (192, 192, 192).
extern const std::array<TRGBQuad, 256> RGB332B;

}  // namespace vgr
