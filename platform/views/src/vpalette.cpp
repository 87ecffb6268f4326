// The standard colour tables of the framework (16 and 256 colours), made
// at compile time from their index rules.
#include "views/vpalette.h"

namespace vgr {

namespace {

// TRGBQuad stores blue first, so the arguments are turned round here and callers can keep to red,
// green, blue.
constexpr TRGBQuad PalQuad(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return TRGBQuad{b, g, r, 0}; }

constexpr std::uint8_t kPalDarkLevel = 128;
constexpr std::uint8_t kPalBrightLevel = 255;
constexpr std::uint8_t kPalLightGrey = 192;
constexpr std::uint8_t kPalDarkGrey = 128;
constexpr unsigned kPalBright = 8, kPalRed = 4, kPalGreen = 2, kPalBlue = 1;
constexpr unsigned kPalLightGreyIndex = 7, kPalDarkGreyIndex = 8;

constexpr std::array<TRGBQuad, 16> MakePal16() {
  std::array<TRGBQuad, 16> t{};
  for (unsigned i = 0; i < 16; ++i) {
    // Bit 8 sets the level of the colour bits: index 4 gives (128, 0, 0), index 12 gives (255, 0,
    // 0).
    const std::uint8_t on = (i & kPalBright) ? kPalBrightLevel : kPalDarkLevel;
    t[i] = PalQuad((i & kPalRed) ? on : 0, (i & kPalGreen) ? on : 0, (i & kPalBlue) ? on : 0);
  }
  // By the rule alone, index 7 would be (128, 128, 128) and index 8 black, a duplicate of index 0;
  // the two greys must be written after the loop.
  t[kPalLightGreyIndex] = PalQuad(kPalLightGrey, kPalLightGrey, kPalLightGrey);
  t[kPalDarkGreyIndex] = PalQuad(kPalDarkGrey, kPalDarkGrey, kPalDarkGrey);
  return t;
}

constexpr std::uint8_t kPalLevels8[8] = {0, 36, 73, 109, 146, 182, 219, 255};
constexpr std::uint8_t kPalLevels4[4] = {0, 85, 170, 255};
constexpr unsigned kPalGreyIndex = 109, kPalLightGreyIndex256 = 182;

constexpr std::array<TRGBQuad, 256> MakePal256() {
  std::array<TRGBQuad, 256> t{};
  // The index holds three bits of red, three of green and two of blue: 0xE0 gives (255, 0, 0).
  for (unsigned i = 0; i < 256; ++i) t[i] = PalQuad(kPalLevels8[(i >> 5) & 7], kPalLevels8[(i >> 2) & 7], kPalLevels4[i & 3]);
  // Two blue bits can't match these greys: 109 would come out as (109, 109, 85) and 182 as (182,
  // 182, 170), so exact greys replace them.
  t[kPalGreyIndex] = PalQuad(128, 128, 128);
  t[kPalLightGreyIndex256] = PalQuad(kPalLightGrey, kPalLightGrey, kPalLightGrey);
  return t;
}

}  // namespace

const std::array<TRGBQuad, 16> RGB16B = MakePal16();
const std::array<TRGBQuad, 256> RGB332B = MakePal256();

}  // namespace vgr
