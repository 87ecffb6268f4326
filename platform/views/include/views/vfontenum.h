// Font parameters and the enumeration of installed font families, as the
// document views measure and choose their fonts.
//
// A family is installed when fontconfig lists it or when the face table of
// the fonts (Arial, Times New Roman, Courier New ...) maps it to a font
// file that fontconfig has. A family's scripts are the character sets
// whose probe letters its fonts cover (kFontScripts); outline families are
// reported with output precision 3 and font type 4, bitmap families with
// output precision 1 and font type 1. The families are listed once and
// kept until the configuration (SetEnumFontConfig) or its fonts change.
//
// Threads: any thread (fontconfig is asked under the fonts' own lock).
// Errors: a null or unknown font gives the default font's parameters.
#pragma once

#include <cstddef>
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

// What the enumeration tells of a family: its description (the face name,
// the character set and the output precision filled in) first, so that
// the callback's description points at the whole record, then the full
// name and the script's name (CP1250; empty for a family that covers none
// of the scripts, reported with the default character set).
struct TEnumLogFontEx {
  TFontInfoEx LogFont;
  char FullName[64] = {};
  char Script[32] = {};
};
// The text metrics the enumeration passes: the family's outline flag and
// its character set.
struct TEnumTextMetric {
  std::uint8_t Outline = 0;
  std::uint8_t CharSet = 0;
};
// The callback of EnumFontFamiliesExA: the family's description (a
// TEnumLogFontEx's first member), its metrics (a TEnumTextMetric), the font
// type and the caller's value; 0 stops the enumeration.
using TFontEnumProc = int (*)(const TFontInfoEx* font, const void* metrics, std::uint32_t fontType,
                              std::intptr_t data);
inline constexpr std::uint32_t kRasterFontType = 1;
inline constexpr std::uint32_t kTrueTypeFontType = 4;
inline constexpr std::uint8_t kOutStringPrecision = 1;
inline constexpr std::uint8_t kOutStrokePrecision = 3;
// The scripts of the enumeration, in the order a family reports them.
struct TFontScript {
  std::uint8_t CharSet;
  const char* Name;          // CP1250
  char32_t Probes[3];        // letters a font of the script has
};
extern const TFontScript kFontScripts[];
extern const std::size_t kFontScriptCount;
// Enumerates the installed families on an information context of the
// display: with a face name in the description only that family, without
// one every family fontconfig lists and every mapped face whose file is
// there. The character set csDefault reports a family once for each of its
// scripts (once without a script when it covers none); another character
// set reports the families that cover it, once each, with its script. A
// family given by name is reported as installed even when it covers no
// listed script, with the character set asked for. Gives the callback's
// last answer, 1 when it was not called; 0 for a bad context.
int EnumFontFamiliesExA(w32::HDC dc, const TFontInfoEx* font, TFontEnumProc proc, std::intptr_t data,
                        std::uint32_t flags);
// Lets the enumeration list the fonts of a fontconfig configuration file
// instead of the system's (null: the system's again), so that lists of
// installed fonts can be fixed; mapped faces are then listed only when the
// file's fonts hold their family. FALSE when the file does not load.
bool SetEnumFontConfig(const char* file);

}  // namespace vgr
