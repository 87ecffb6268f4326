// Colours and fonts as text. The sixteen colour names of settings files
// ("black" ... "white") with their values. The font description under
// which settings files keep a font,
// "'Face (CHARSET)', size, weight[, italic][, underline][, strikeout]" with
// the size in points at the display's vertical resolution (a normal or
// bold italic font writes "italic" or "bolditalic" in place of its weight
// name). Faces and sizes the framework offers as stock fonts are read back
// as those stock fonts.
//
// Ownership: a font FontFromDescription gives is a reference of the font
// store the caller gives back (vgr::ReleaseFont; stock fonts need
// nothing). Threads: the GUI thread. Errors: none reported: a font that
// cannot be described gives an empty text, a description that cannot be
// made into a font the framework's default font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "views/vgr.h"

namespace vgr {

// The name of a colour of the table (null for another colour).
const char* ColorTableName(TColor color);
// The colour a name of the table gives (compared without regard to case).
bool ColorFromTableName(std::string_view name, TColor& color);

// Without withCharSet the face stands alone (the reader then takes the
// default character set).
std::string FontDescription(HFONT font, bool withCharSet = true);
// Items are separated by commas and trimmed: the face (apostrophes
// removed, a character set name in parentheses after it), the size in
// points (a resolution of its own may follow in parentheses), a weight
// name or "italic" / "bolditalic", and "italic" as a fourth item. A font
// without a character set and without a fourth item is a stock font where
// its face ("COURIER", "FIXED" only 12 normal, "SWISS", "SYSTEM" only 9
// normal, "TIMES"), size (9, 10, 12, 14, 18, 24, 36) and weight (normal or
// bold) allow. Null for an empty text.
HFONT FontFromDescription(std::string_view text);

// The building blocks that font texts of other forms share.
// The face of a text's first item: trimmed, one apostrophe at each end
// removed when stripQuotes, a character set name in parentheses after it
// (an unknown name gives the default set), cut to the face's capacity.
struct TFontFace {
  std::string face;
  std::uint8_t charSet = 0;
  bool charSetGiven = false;
};
TFontFace FontFaceFromText(std::string_view item, bool stripQuotes);
// The comma-separated items of a text, trimmed of blanks and tabs.
std::vector<std::string_view> FontTextItems(std::string_view text);
// A size item: decimal points, a resolution of its own in parentheses
// after it (the display's when absent); false when it is no number.
bool FontSizeFromText(std::string_view item, std::uint32_t& points, std::int32_t& resolution);
// The stock font a face ("COURIER", "FIXED" only 12 normal, "SWISS",
// "SYSTEM" only 9 normal, "TIMES"; without regard to case), size (9, 10,
// 12, 14, 18, 24, 36) and weight (normal or bold) give; null otherwise.
HFONT StockFontFromText(std::string_view face, std::uint32_t points, std::int32_t weight, bool italic);
// A font of the described fields with the requests of a read description
// (TrueType output, proof quality); the default font when it cannot be
// made.
HFONT FontFromTextFields(const TFontFace& face, std::uint32_t points, std::int32_t resolution, std::int32_t weight,
                         bool italic, bool underline, bool strikeOut);
// The size in points of a font's height at the display's resolution.
std::int32_t FontPointsOf(const TFontInfoEx& info);

}  // namespace vgr
