// Colour names and font descriptions both ways, with the framework's
// stock fonts.
#include "views/vgrtext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rtbase/case.h"

namespace vgr {

namespace {

// Turns colours and fonts into text and back. A font text is split at commas into face, size,
// weight or style and an optional fourth item, and each of the first two goes through a parser of
// its own. FontFromDescription then tries the stock fonts and builds a font from the separate
// fields when none fits. FontDescription writes the items in the order in which they are read. The
// code keeps no state of its own beyond constant tables.
struct TNamedColor {
  const char* name;
  TColor color;
};
// The low byte is red and the high byte blue, as "red" 0x00007F and "blue" 0x7F0000 show. Lookups
// by value are exact, so 0x00007E has no name.
constexpr TNamedColor kColorNames[] = {
    {"black", 0x000000},   {"blue", 0x7F0000},     {"green", 0x007F00},  {"cyan", 0x7F7F00},
    {"red", 0x00007F},     {"magenta", 0x7F007F},  {"yellow", 0x007F7F}, {"lgray", 0xBFBFBF},
    {"dgray", 0x7F7F7F},   {"lblue", 0xFF0000},    {"lgreen", 0x00FF00}, {"lcyan", 0xFFFF00},
    {"lred", 0x0000FF},    {"lmagenta", 0xFF00FF}, {"lyellow", 0x00FFFF}, {"white", 0xFFFFFF},
};

constexpr char kItalic[] = "italic";
constexpr char kBoldItalic[] = "bolditalic";
constexpr char kUnderline[] = "underline";
constexpr char kStrikeOut[] = "strikeout";
constexpr char kQuote = '\'';
// Font requests of a read description.
constexpr std::uint8_t kOutPrecision = 4;
constexpr std::uint8_t kClipPrecision = 0;
constexpr std::uint8_t kQuality = 2;
constexpr std::uint8_t kPitchAndFamily = 0;
// Stock fonts come in these sizes.
constexpr std::uint32_t kStockSizes[] = {9, 10, 12, 14, 18, 24, 36};
constexpr std::uint32_t kFixedSize = 12;
constexpr std::uint32_t kSystemSmallSize = 9;

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), rtbase::CharLower);
  return out;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), rtbase::CharUpper);
  return out;
}

// A decimal number that is the whole (trimmed) text, at most 0x7FFFFFFF.
bool ParseUnsigned(std::string_view s, std::uint32_t& value) {
  s = Trim(s);
  // One leading plus is accepted: "+12" gives 12, while "-12", "+ 12" and a lone "+" fail.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + std::uint64_t(c - '0');
    // Tested after every digit, so v cannot wrap however long the text is. 2147483647 passes and
    // 2147483648 fails.
    if (v > 0x7FFFFFFF) return false;
  }
  // Written only on success, so a caller's default survives a bad text.
  value = std::uint32_t(v);
  return true;
}

// The comma-separated items, trimmed.
std::vector<std::string_view> CommaItems(std::string_view s) {
  std::vector<std::string_view> items;
  // Runs at least once, so even an empty text yields one empty item and callers may use items[0]
  // unchecked. "a,,b" yields three items, the middle one empty.
  for (;;) {
    const std::size_t comma = s.find(',');
    items.push_back(Trim(s.substr(0, comma)));
    if (comma == std::string_view::npos) return items;
    s.remove_prefix(comma + 1);
  }
}

// The stock font a face names, or none (family -1).
int StockFamily(const std::string& face) {
  // The comparison is exact, so the caller passes the face in upper case.
  if (face == "COURIER") return ffCourier;
  if (face == "FIXED") return ffFixed;
  if (face == "SWISS") return ffSwiss;
  if (face == "SYSTEM") return ffSystem;
  if (face == "TIMES") return ffTimes;
  return -1;
}

}  // namespace

const char* ColorTableName(TColor color) {
  for (const TNamedColor& n : kColorNames)
    if (n.color == color) return n.name;
  return nullptr;
}

// Ignores case and outer blanks. When no name matches, color keeps its old value.
bool ColorFromTableName(std::string_view name, TColor& color) {
  const std::string word = Lower(Trim(name));
  for (const TNamedColor& n : kColorNames)
    if (word == n.name) {
      color = n.color;
      return true;
    }
  return false;
}

// Gives an empty string when the font is null or its data cannot be read. A bold italic Arial of
// 12 points without character set becomes 'Arial', 12, bolditalic.
std::string FontDescription(HFONT font, bool withCharSet) {
  TFontInfoEx info;
  if (!font || !GetFontInfoEx(font, info)) return {};
  std::string out(1, kQuote);
  // The length is bounded by the field, so a name that fills it without a terminator is not read
  // past its end.
  out.append(info.FaceName, strnlen(info.FaceName, sizeof info.FaceName));
  const char* charSet = withCharSet ? GetCharSetName(info.CharSet) : nullptr;
  if (charSet && *charSet) out += std::string(" (") + charSet + ")";
  out += "', ";
  out += std::to_string(FontPointsOf(info));
  out += ", ";
  const bool plainStyle = !info.Underline && !info.StrikeOut;
  // One word can stand for the style only with normal or bold weight and no underline or
  // strikeout. Otherwise the weight comes third and italic follows as an item of its own.
  if (info.Italic && plainStyle && (info.Weight == fwNormal || info.Weight == fwBold)) {
    out += info.Weight == fwBold ? kBoldItalic : kItalic;
    return out;
  }
  const char* weight = GetWeightName(info.Weight);
  // A weight without a name leaves the third item empty, but its place is kept, so italic still
  // comes fourth.
  out += weight ? weight : "";
  if (info.Italic) out += std::string(", ") + kItalic;
  if (info.Underline) out += std::string(", ") + kUnderline;
  if (info.StrikeOut) out += std::string(", ") + kStrikeOut;
  return out;
}

HFONT FontFromDescription(std::string_view text) {
  std::string_view s = Trim(text);
  if (s.empty()) return nullptr;
  if (s.front() == kQuote) s.remove_prefix(1);
  // Emptiness is tested again because a text of one lone quote is already used up by the step
  // before.
  if (!s.empty() && s.back() == kQuote) s.remove_suffix(1);
  const std::vector<std::string_view> items = FontTextItems(s);

  // The face, with the character set in brackets; a face written without
  // one keeps its closing quote, which is not part of the name.
  const TFontFace face = FontFaceFromText(items[0], true);

  // The size in points, with the resolution it was measured at in
  // brackets when the font had its own.
  std::uint32_t points = 0;
  std::int32_t resolution = GetResolution();
  // A missing or unreadable size leaves points at 0. No stock font has that size and the height
  // becomes 0, so the result is DefaultFont().
  if (items.size() > 1) FontSizeFromText(items[1], points, resolution);

  std::int32_t weight = fwNormal;
  bool italic = false;
  if (items.size() > 2) {
    const std::string word = Lower(items[2]);
    // Weight names are tried before the two italic words; an unknown word leaves normal weight,
    // upright.
    const std::int32_t named = GetWeightFromName(word.c_str());
    if (named > 0) {
      weight = named;
    } else if (word == kItalic) {
      italic = true;
    } else if (word == kBoldItalic) {
      italic = true;
      weight = fwBold;
    }
  }
  const bool fourth = items.size() > 3;
  if (fourth && Lower(items[3]) == kItalic) italic = true;

  // TFontInfo carries only family, size and style, so a given character set or a fourth item goes
  // straight to the full field form.
  if (!face.charSetGiven && !fourth)
    if (HFONT stock = StockFontFromText(face.face, points, weight, italic)) return stock;
  return FontFromTextFields(face, points, resolution, weight, italic, false, false);
}

TFontFace FontFaceFromText(std::string_view item, bool stripQuotes) {
  TFontFace out;
  out.charSet = DefaultCharSet();
  std::string_view face = Trim(item);
  if (stripQuotes && !face.empty() && face.front() == kQuote) face = Trim(face.substr(1));
  const std::size_t open = face.find('(');
  // Without an opening bracket this is npos too, so one test below covers both brackets.
  const std::size_t close = open == std::string_view::npos ? open : face.find(')', open);
  if (close != std::string_view::npos) {
    const std::string name(Trim(face.substr(open + 1, close - open - 1)));
    out.charSet = GetCharSetFromName(name.c_str());
    out.charSetGiven = true;
  }
  // An opening bracket ends the name even when it is never closed: "Arial (x" gives "Arial" and
  // keeps the default character set.
  if (open != std::string_view::npos) face = Trim(face.substr(0, open));
  if (stripQuotes && !face.empty() && face.back() == kQuote) face = Trim(face.substr(0, face.size() - 1));
  // Cut at the capacity and trimmed again, so that the face written back
  // reads as the same face.
  out.face.assign(Trim(face.substr(0, std::min<std::size_t>(face.size(), kFaceNameSize - 1))));
  return out;
}

std::vector<std::string_view> FontTextItems(std::string_view text) { return CommaItems(text); }

bool FontSizeFromText(std::string_view item, std::uint32_t& points, std::int32_t& resolution) {
  std::string_view size = Trim(item);
  const std::size_t bracket = size.find('(');
  if (bracket != std::string_view::npos) {
    const std::size_t end = size.find(')', bracket);
    std::uint32_t r = 0;
    // "12 (120)" gives 12 points at resolution 120. An unclosed, zero or non-numeric bracket
    // leaves resolution alone, and the points are still read.
    if (end != std::string_view::npos && ParseUnsigned(size.substr(bracket + 1, end - bracket - 1), r) && r > 0)
      resolution = std::int32_t(r);
    size = size.substr(0, bracket);
  }
  return ParseUnsigned(size, points);
}

// Null means that no stock font fits, and the caller then builds one from the fields.
HFONT StockFontFromText(std::string_view face, std::uint32_t points, std::int32_t weight, bool italic) {
  if (weight != fwNormal && weight != fwBold) return nullptr;
  const int family = StockFamily(Upper(face));
  bool sized = false;
  for (std::uint32_t s2 : kStockSizes) sized = sized || s2 == points;
  // Replaces the result of the size list: FIXED exists only in its one size and in normal weight.
  if (family == ffFixed) sized = points == kFixedSize && weight == fwNormal;
  // SYSTEM takes every stock size, its smallest in the normal weight only.
  if (family == ffSystem && points == kSystemSmallSize) sized = weight == fwNormal;
  if (family < 0 || !sized) return nullptr;
  TFontInfo info;
  info.Family = std::uint32_t(family);
  info.Size = points;
  info.Style = italic ? (weight == fwBold ? fsBoldItalic : fsItalic) : (weight == fwBold ? fsBold : fsNormal);
  return GetFont(info);
}

HFONT FontFromTextFields(const TFontFace& face, std::uint32_t points, std::int32_t resolution, std::int32_t weight,
                         bool italic, bool underline, bool strikeOut) {
  TFontInfoEx info;
  // With 72 points per inch, 12 points at resolution 96 give a height of -16.
  info.Height = -MulDiv(std::int32_t(points), resolution, kPointsPerInch);
  info.Weight = weight;
  info.Italic = italic ? 1 : 0;
  info.Underline = underline ? 1 : 0;
  info.StrikeOut = strikeOut ? 1 : 0;
  info.CharSet = face.charSet;
  info.OutPrecision = kOutPrecision;
  info.ClipPrecision = kClipPrecision;
  info.Quality = kQuality;
  info.PitchAndFamily = kPitchAndFamily;
  // Leaves room for the terminator written below, whatever length the caller's face has.
  const std::size_t n = std::min<std::size_t>(face.face.size(), kFaceNameSize - 1);
  std::memcpy(info.FaceName, face.face.data(), n);
  info.FaceName[n] = '\0';
  // A height of 0, or a request that GetFontEx cannot meet, ends in the default font.
  HFONT font = info.Height < 0 ? GetFontEx(info) : nullptr;
  return font ? font : DefaultFont();
}

std::int32_t FontPointsOf(const TFontInfoEx& info) {
  // Either sign of height counts the same. The current resolution is used, so with 72 points per
  // inch a font made as 12 points at 120 has height -20 and reads as 15 at 96.
  const std::int32_t height = info.Height < 0 ? -info.Height : info.Height;
  return MulDiv(height, kPointsPerInch, GetResolution());
}

}  // namespace vgr
