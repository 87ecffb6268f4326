// The keyword arguments of the table instrument's formatting and area
// procedures: colours by index or name, font styles, justification, text
// orientation, border lines, line styles, attributes and fill directions,
// each given as a number or as a text of words (lower-cased; the lists
// split at "," and trimmed; unknown words add nothing), and the
// justification and orientation rules applied to a cell's word.
//
// Threads: any (pure functions). Errors: none; an argument of no value or
// an empty text gives 0.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/value.h"

namespace vi_gridbox {

using qk::DWORD;

// A number argument as an unsigned integer (types 3 to 8 by value, the
// reals truncated toward zero); false for a value of another type.
bool ArgumentNumber(const qk_def::TValue& v, DWORD& out);

// The colour of an index of the sixteen (red in the low byte, green, blue);
// any other index gives black.
DWORD ColorOfIndex(DWORD index);
DWORD ColorOfRgb(DWORD red, DWORD green, DWORD blue);
// A ColorIndex argument: an index or one colour name ("lblue" ...).
DWORD ColorIndexArgument(const qk_def::TValue& v);

// FontStyle: bold bit 0, italic 1, underline 2, strike 3.
DWORD FontStyleArgument(const qk_def::TValue& v);

// Bits of a cell's justification word.
enum : DWORD {
  jbNone = 0,
  jbLeft = 1,
  jbHCenter = 2,
  jbRight = 3,
  jbTop = 4,
  jbVCenter = 5,
  jbBaseline = 6,
  jbBottom = 7,
  jbFull = 8,
  jbParagraph = 9,
  jbVertical = 10,
  jb90 = 11,
  jb270 = 12,
};
inline constexpr DWORD JustifyBit(DWORD b) { return 1u << b; }
// The horizontal, vertical and orientation bits of a justification word.
inline constexpr DWORD kJustifyHorizontal = JustifyBit(jbLeft) | JustifyBit(jbHCenter) | JustifyBit(jbRight);
inline constexpr DWORD kJustifyVertical = JustifyBit(jbTop) | JustifyBit(jbVCenter) | JustifyBit(jbBottom);
inline constexpr DWORD kJustifyOrientation = JustifyBit(jbVertical) | JustifyBit(jb90) | JustifyBit(jb270);

// Justify: the words' bits, or a number's (bit 0 left, else 1 hcenter,
// else 2 right; 3 top, else 4 vcenter, else 5 bottom; 6 paragraph).
DWORD JustifyArgument(const qk_def::TValue& v);
// Orientation: vertical bit 10, "90" bit 11, "270" bit 12, a word's set
// with bit 0; a number 1 to 3 gives the same bits, others none.
DWORD OrientationArgument(const qk_def::TValue& v);
// A cell's word with the argument's justification (the horizontal,
// vertical, paragraph and orientation bits replaced; bits 0, 6 and 8 kept)
// or only its orientation.
DWORD ApplyJustify(DWORD cell, DWORD argument);
DWORD ApplyOrientation(DWORD cell, DWORD argument);

// BorderLine bits.
enum : DWORD { blTop = 1u << 0, blBottom = 1u << 1, blLeft = 1u << 2, blRight = 1u << 3, blVertical = 1u << 4,
               blHorizontal = 1u << 5 };
inline constexpr DWORD kBorderFrame = blTop | blBottom | blLeft | blRight;
inline constexpr DWORD kBorderRaster = blVertical | blHorizontal;
inline constexpr DWORD kBorderAll = kBorderFrame | kBorderRaster;
DWORD BorderLineArgument(const qk_def::TValue& v);
// LineStyle: full 0, dash 1, dot 2, dash_dot 3, dash_dot_dot 4.
inline constexpr DWORD kLineStyleHigh = 4;
DWORD LineStyleArgument(const qk_def::TValue& v);

// Attrib: read-only bit 1, hidden bit 2 (a number shifted left by one).
enum : DWORD { atReadOnly = 1u << 1, atHidden = 1u << 2 };
DWORD AttribArgument(const qk_def::TValue& v);

// The fill directions of FillArea: left 1, right 2, down 3, up 4; 0 for a
// word or number that names none.
enum : DWORD { foNone = 0, foLeft = 1, foRight = 2, foDown = 3, foUp = 4 };
DWORD FillOrientationArgument(const qk_def::TValue& v);

}  // namespace vi_gridbox
