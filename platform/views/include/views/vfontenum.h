// Font parameters and the enumeration of installed font families, as the
// document views measure and choose their fonts.
//
// A family is installed when fontconfig lists it or when the face table of
// the fonts (Arial, Times New Roman, Courier New ...) maps it to a font
// file that fontconfig has.
//
// Threads: any thread (fontconfig is asked under the fonts' own lock).
// Errors: a null or unknown font gives the default font's parameters.
#pragma once

#include <cstdint>

#include "views/vgdi.h"
#include "views/vgr.h"

namespace vgr {

// The measures of a font in pixels: ascent, descent, the extra space of a
// justified blank (0 here), the height (ascent + descent) and the average
// character width (never 0).
struct TFontParams {
  std::int32_t Ascent = 0;
  std::int32_t Descent = 0;
  std::int32_t Extra = 0;
  std::int32_t Height = 0;
  std::int32_t AveCharWidth = 1;
};
void GetFontParams(HFONT font, TFontParams& params);

// The callback of EnumFontFamiliesExA: the family's description (its face
// name filled in), no text metrics, the font type and the caller's value;
// 0 stops the enumeration.
using TFontEnumProc = int (*)(const TFontInfoEx* font, const void* metrics, std::uint32_t fontType,
                              std::intptr_t data);
inline constexpr std::uint32_t kTrueTypeFontType = 4;
// Enumerates the installed families on an information context of the
// display: with a face name in the description only that family (once,
// when installed), without one every family fontconfig lists. Gives the
// callback's last answer, 1 when it was not called; 0 for a bad context.
int EnumFontFamiliesExA(w32::HDC dc, const TFontInfoEx* font, TFontEnumProc proc, std::intptr_t data,
                        std::uint32_t flags);

}  // namespace vgr
