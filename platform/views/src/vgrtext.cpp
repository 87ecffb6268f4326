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

struct TNamedColor {
  const char* name;
  TColor color;
};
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
constexpr std::uint32_t kSystemSize = 9;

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
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + std::uint64_t(c - '0');
    if (v > 0x7FFFFFFF) return false;
  }
  value = std::uint32_t(v);
  return true;
}

// The comma-separated items, trimmed.
std::vector<std::string_view> CommaItems(std::string_view s) {
  std::vector<std::string_view> items;
  for (;;) {
    const std::size_t comma = s.find(',');
    items.push_back(Trim(s.substr(0, comma)));
    if (comma == std::string_view::npos) return items;
    s.remove_prefix(comma + 1);
  }
}

// The stock font a face names, or none (family -1).
int StockFamily(const std::string& face) {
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

bool ColorFromTableName(std::string_view name, TColor& color) {
  const std::string word = Lower(Trim(name));
  for (const TNamedColor& n : kColorNames)
    if (word == n.name) {
      color = n.color;
      return true;
    }
  return false;
}

std::string FontDescription(HFONT font, bool withCharSet) {
  TFontInfoEx info;
  if (!font || !GetFontInfoEx(font, info)) return {};
  std::string out(1, kQuote);
  out.append(info.FaceName, strnlen(info.FaceName, sizeof info.FaceName));
  const char* charSet = withCharSet ? GetCharSetName(info.CharSet) : nullptr;
  if (charSet && *charSet) out += std::string(" (") + charSet + ")";
  out += "', ";
  const std::int32_t height = info.Height < 0 ? -info.Height : info.Height;
  out += std::to_string(MulDiv(height, kPointsPerInch, GetResolution()));
  out += ", ";
  const bool plainStyle = !info.Underline && !info.StrikeOut;
  if (info.Italic && plainStyle && (info.Weight == fwNormal || info.Weight == fwBold)) {
    out += info.Weight == fwBold ? kBoldItalic : kItalic;
    return out;
  }
  const char* weight = GetWeightName(info.Weight);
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
  if (!s.empty() && s.back() == kQuote) s.remove_suffix(1);
  const std::vector<std::string_view> items = CommaItems(s);

  // The face, with the character set in brackets; a face written without
  // one keeps its closing quote, which is not part of the name.
  std::string_view face = items[0];
  std::uint8_t charSet = DefaultCharSet();
  bool charSetGiven = false;
  const std::size_t open = face.find('(');
  const std::size_t close = open == std::string_view::npos ? open : face.find(')', open);
  if (close != std::string_view::npos) {
    const std::string name(Trim(face.substr(open + 1, close - open - 1)));
    charSet = GetCharSetFromName(name.c_str());
    charSetGiven = true;
    face = Trim(face.substr(0, open));
    if (!face.empty() && face.back() == kQuote) face = Trim(face.substr(0, face.size() - 1));
  } else if (!face.empty() && face.back() == kQuote) {
    face = Trim(face.substr(0, face.size() - 1));
  }

  // The size in points, with the resolution it was measured at in
  // brackets when the font had its own.
  std::uint32_t points = 0;
  std::int32_t resolution = GetResolution();
  if (items.size() > 1) {
    std::string_view size = items[1];
    const std::size_t bracket = size.find('(');
    if (bracket != std::string_view::npos) {
      const std::size_t end = size.find(')', bracket);
      std::uint32_t r = 0;
      if (end != std::string_view::npos && ParseUnsigned(size.substr(bracket + 1, end - bracket - 1), r) && r > 0)
        resolution = std::int32_t(r);
      size = size.substr(0, bracket);
    }
    ParseUnsigned(size, points);
  }

  std::int32_t weight = fwNormal;
  bool italic = false;
  if (items.size() > 2) {
    const std::string word = Lower(items[2]);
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

  if (!charSetGiven && !fourth && (weight == fwNormal || weight == fwBold)) {
    const int family = StockFamily(Upper(face));
    bool sized = false;
    for (std::uint32_t s2 : kStockSizes) sized = sized || s2 == points;
    if (family == ffFixed) sized = points == kFixedSize && weight == fwNormal;
    if (family == ffSystem) sized = points == kSystemSize && weight == fwNormal;
    if (family >= 0 && sized) {
      TFontInfo info;
      info.Family = std::uint32_t(family);
      info.Size = points;
      info.Style = italic ? (weight == fwBold ? fsBoldItalic : fsItalic) : (weight == fwBold ? fsBold : fsNormal);
      return GetFont(info);
    }
  }

  TFontInfoEx info;
  info.Height = -MulDiv(std::int32_t(points), resolution, kPointsPerInch);
  info.Weight = weight;
  info.Italic = italic ? 1 : 0;
  info.CharSet = charSet;
  info.OutPrecision = kOutPrecision;
  info.ClipPrecision = kClipPrecision;
  info.Quality = kQuality;
  info.PitchAndFamily = kPitchAndFamily;
  const std::size_t n = face.size() < kFaceNameSize - 1 ? face.size() : kFaceNameSize - 1;
  std::memcpy(info.FaceName, face.data(), n);
  info.FaceName[n] = '\0';
  HFONT font = info.Height < 0 ? GetFontEx(info) : nullptr;
  return font ? font : DefaultFont();
}

}  // namespace vgr
