// The keyword arguments of the table instrument's procedures
// (vi_gridbox/table_formats.h).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "rtbase/case.h"
#include "vi_gridbox/table_formats.h"

namespace vi_gridbox {

namespace {

using qk_def::TValue;

struct TKeyword {
  const char* Word;
  DWORD Value;
};

// The text capacities of the arguments.
constexpr DWORD kColorNameHigh = 255;
constexpr DWORD kListHigh = 79;
constexpr DWORD kAttribHigh = 255;

// Each row holds red, green and blue, and its position is the number used in kColorNames: "red" is
// 4, and row 4 is 127, 0, 0.
constexpr DWORD kColorTable[16][3] = {
    {0, 0, 0},       {0, 0, 127},   {0, 127, 0},   {0, 127, 127}, {127, 0, 0},   {127, 0, 127},
    {127, 127, 0},   {191, 191, 191}, {127, 127, 127}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
    {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
// Black has no entry. Its index 0 is also the fallback for a word that is not found, so "black"
// still comes out right.
constexpr TKeyword kColorNames[] = {{"blue", 1},   {"green", 2},  {"cyan", 3},     {"red", 4},      {"magenta", 5},
                                    {"yellow", 6}, {"lgray", 7},  {"dgray", 8},    {"lblue", 9},    {"lgreen", 10},
                                    {"lcyan", 11}, {"lred", 12},  {"lmagenta", 13}, {"lyellow", 14}, {"white", 15}};
constexpr TKeyword kFontStyles[] = {{"bold", 1u << 0}, {"italic", 1u << 1}, {"underline", 1u << 2},
                                    {"strike", 1u << 3}};
constexpr TKeyword kJustifyWords[] = {
    {"none", JustifyBit(jbNone)},         {"left", JustifyBit(jbLeft)},       {"hcenter", JustifyBit(jbHCenter)},
    {"right", JustifyBit(jbRight)},       {"top", JustifyBit(jbTop)},         {"vcenter", JustifyBit(jbVCenter)},
    {"baseline", JustifyBit(jbBaseline)}, {"bottom", JustifyBit(jbBottom)},   {"full", JustifyBit(jbFull)},
    {"paragraph", JustifyBit(jbParagraph)}, {"vertical", JustifyBit(jbVertical)}, {"90", JustifyBit(jb90)},
    {"270", JustifyBit(jb270)}};
constexpr TKeyword kOrientationWords[] = {
    {"vertical", JustifyBit(jbVertical)}, {"90", JustifyBit(jb90)}, {"270", JustifyBit(jb270)}};
constexpr TKeyword kBorderWords[] = {{"top", blTop},   {"bottom", blBottom},     {"left", blLeft},
                                     {"right", blRight}, {"vertical", blVertical}, {"horizontal", blHorizontal}};
// The words that stand for a whole set, replacing what came before.
constexpr TKeyword kBorderSets[] = {{"frame", kBorderFrame}, {"raster", kBorderRaster}, {"all", kBorderAll}};
constexpr TKeyword kLineStyles[] = {{"full", 0}, {"dash", 1}, {"dot", 2}, {"dash_dot", 3}, {"dash_dot_dot", 4}};
constexpr TKeyword kAttribWords[] = {{"readonly", atReadOnly}, {"hidden", atHidden}};
constexpr TKeyword kFillWords[] = {{"left", foLeft}, {"right", foRight}, {"down", foDown}, {"up", foUp}};

// A text argument's words: its text cut at high and lower-cased, split at
// "," when a list, each trimmed of blanks.
std::vector<std::string> Words(const TValue& v, DWORD high, bool list) {
  std::vector<char> buffer(high + 1, '\0');
  if (!qk_def::GetValueString(v, high, buffer.data())) return {};
  std::string text(buffer.data());
  for (char& ch : text) ch = rtbase::CharLower(ch);
  std::vector<std::string> words;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list ? text.find(',', start) : std::string::npos;
    std::string word = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t first = word.find_first_not_of(" \t");
    const std::size_t last = word.find_last_not_of(" \t");
    words.push_back(first == std::string::npos ? std::string() : word.substr(first, last - first + 1));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return words;
}

// The comparison is exact. It works for any letter case in the argument only because Words has
// already lower-cased the text and the tables are written in lower case.
template <std::size_t N>
const TKeyword* Find(const TKeyword (&table)[N], const std::string& word) {
  for (const TKeyword& k : table)
    if (word == k.Word) return &k;
  return nullptr;
}

// The bits of a list's recognised words ORed together.
template <std::size_t N>
DWORD ListBits(const TValue& v, DWORD high, const TKeyword (&table)[N]) {
  // Words that are not in the table are skipped without an error, so "bold,xyz" gives just the bit
  // of bold.
  DWORD bits = 0;
  for (const std::string& w : Words(v, high, true))
    if (const TKeyword* k = Find(table, w)) bits |= k->Value;
  return bits;
}

// The value of one word, or fallback.
template <std::size_t N>
DWORD OneWord(const TValue& v, DWORD high, const TKeyword (&table)[N], DWORD fallback) {
  const std::vector<std::string> words = Words(v, high, false);
  const TKeyword* k = words.empty() ? nullptr : Find(table, words.front());
  return k != nullptr ? k->Value : fallback;
}

// The argument's number, 0 for no value or a value of no number type.
DWORD NumberOrZero(const TValue& v) {
  DWORD n = 0;
  return ArgumentNumber(v, n) ? n : 0;
}

// The first bit of the argument among the candidates, in their order.
DWORD FirstOf(DWORD argument, std::initializer_list<DWORD> bits) {
  // The order of the candidates is the order of precedence: when the argument has several of their
  // bits, only the first one listed is returned.
  for (DWORD b : bits)
    if (argument & JustifyBit(b)) return JustifyBit(b);
  return 0;
}

}  // namespace

// Small signed values are widened with their sign, so -1 becomes 0xFFFFFFFF and a caller can cast
// it back. Reals are cut towards zero and held within the signed 32-bit range: 3.9 gives 3, and
// 1e12 gives 2147483647. When the type is not a number, false is returned and out keeps its old
// value.
bool ArgumentNumber(const TValue& v, DWORD& out) {
  switch (v.Type) {
    case qk_def::vtCard8: out = v.Card8; return true;
    case qk_def::vtCard16: out = v.Card16; return true;
    case qk_def::vtCard32: out = v.Card32; return true;
    case qk_def::vtInt8: out = DWORD(std::int32_t(v.Int8)); return true;
    case qk_def::vtInt16: out = DWORD(std::int32_t(v.Int16)); return true;
    case qk_def::vtInt32: out = DWORD(v.Int32); return true;
    case qk_def::vtReal:
    case qk_def::vtLongReal: {
      const double r = v.Type == qk_def::vtReal ? double(v.Real) : v.LongReal;
      // NaN must be caught before the conversion: clamping does not remove it, and casting it to
      // an integer is undefined.
      if (std::isnan(r)) return false;
      out = DWORD(std::int32_t(std::clamp(std::trunc(r), double(INT32_MIN), double(INT32_MAX))));
      return true;
    }
    default:
      return false;
  }
}

// Red goes into the lowest byte: 255, 127, 0 gives 0x007FFF. Only the low 8 bits of each part
// count, so 256 acts as 0.
DWORD ColorOfRgb(DWORD red, DWORD green, DWORD blue) {
  return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}

DWORD ColorOfIndex(DWORD index) {
  // An index past the table falls back to black and keeps the lookups below within the 16 rows.
  if (index >= 16) index = 0;
  return ColorOfRgb(kColorTable[index][0], kColorTable[index][1], kColorTable[index][2]);
}

// A text is taken as a colour name only. The text "4" is no name and gives black, while the number
// 4 gives red.
DWORD ColorIndexArgument(const TValue& v) {
  if (qk_def::IsStringType(v.Type)) return ColorOfIndex(OneWord(v, kColorNameHigh, kColorNames, 0));
  return ColorOfIndex(NumberOrZero(v));
}

DWORD FontStyleArgument(const TValue& v) {
  if (qk_def::IsStringType(v.Type)) return ListBits(v, kListHigh, kFontStyles);
  return NumberOrZero(v);
}

DWORD JustifyArgument(const TValue& v) {
  if (qk_def::IsStringType(v.Type)) return ListBits(v, kListHigh, kJustifyWords);
  const DWORD n = NumberOrZero(v);
  DWORD bits = 0;
  // The numeric form has its own bit layout: bits 0 to 2 for the horizontal place, 3 to 5 for the
  // vertical one, 6 for paragraph. The lowest bit set in a group wins. 18 is bit 1 and bit 4,
  // centred both ways; 3 gives left.
  if (n & 1u << 0) bits |= JustifyBit(jbLeft);
  else if (n & 1u << 1) bits |= JustifyBit(jbHCenter);
  else if (n & 1u << 2) bits |= JustifyBit(jbRight);
  if (n & 1u << 3) bits |= JustifyBit(jbTop);
  else if (n & 1u << 4) bits |= JustifyBit(jbVCenter);
  else if (n & 1u << 5) bits |= JustifyBit(jbBottom);
  if (n & 1u << 6) bits |= JustifyBit(jbParagraph);
  return bits;
}

DWORD OrientationArgument(const TValue& v) {
  // jbNone is added to each text result, so even an unknown word gives a value other than 0.
  // ApplyOrientation does not look at that bit and then just clears the orientation.
  if (qk_def::IsStringType(v.Type)) return OneWord(v, kListHigh, kOrientationWords, 0) | JustifyBit(jbNone);
  switch (NumberOrZero(v)) {
    case 1: return JustifyBit(jbVertical);
    case 2: return JustifyBit(jb90);
    case 3: return JustifyBit(jb270);
    default: return 0;
  }
}

// The old orientation is removed in any case, so an argument that names none resets the cell to no
// orientation.
DWORD ApplyOrientation(DWORD cell, DWORD argument) {
  return (cell & ~kJustifyOrientation) | FirstOf(argument, {jbVertical, jb90, jb270});
}

DWORD ApplyJustify(DWORD cell, DWORD argument) {
  // Old placement bits are cleared first, because the new ones are added with OR and would
  // otherwise mix with them. A direction the argument does not mention ends up unset, not
  // unchanged.
  DWORD w = cell & ~(kJustifyHorizontal | kJustifyVertical | JustifyBit(jbParagraph));
  w |= FirstOf(argument, {jbLeft, jbRight, jbHCenter});
  w |= FirstOf(argument, {jbTop, jbVCenter, jbBottom});
  w |= argument & JustifyBit(jbParagraph);
  return ApplyOrientation(w, argument);
}

DWORD BorderLineArgument(const TValue& v) {
  if (!qk_def::IsStringType(v.Type)) return NumberOrZero(v);
  DWORD bits = 0;
  for (const std::string& w : Words(v, kListHigh, true)) {
    // A set word replaces the bits gathered so far, so the order matters: "left,frame" gives just
    // the frame, "frame,vertical" gives the frame with the vertical lines added.
    if (const TKeyword* set = Find(kBorderSets, w)) bits = set->Value;
    else if (const TKeyword* k = Find(kBorderWords, w)) bits |= k->Value;
  }
  return bits;
}

DWORD LineStyleArgument(const TValue& v) {
  if (qk_def::IsStringType(v.Type)) return OneWord(v, kListHigh, kLineStyles, 0);
  const DWORD n = NumberOrZero(v);
  // A number above the last style falls back to 0, the full line, as an unknown word does.
  return n <= kLineStyleHigh ? n : 0;
}

DWORD AttribArgument(const TValue& v) {
  if (qk_def::IsStringType(v.Type)) return ListBits(v, kAttribHigh, kAttribWords);
  // The numeric form lies one bit lower than the attribute bits: 1 becomes 2, and 3 becomes 6.
  return NumberOrZero(v) << 1;
}

DWORD FillOrientationArgument(const TValue& v) {
  if (qk_def::IsStringType(v.Type)) return OneWord(v, kListHigh, kFillWords, foNone);
  const DWORD n = NumberOrZero(v);
  // A number outside the range from foLeft to foUp gives foNone, just as an unknown word does.
  return n >= foLeft && n <= foUp ? n : foNone;
}

}  // namespace vi_gridbox
