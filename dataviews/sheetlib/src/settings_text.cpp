// The texts of the sheet's stored settings: colour names both ways, font
// descriptions both ways (with the framework's stock fonts) and the value
// of one column.
#include "settings_text.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace sheetlib_ {

using sheetlib::CColumnListElem;
using sheetlib::kDefaultColor;

namespace {

struct NamedColor {
  const char* name;
  vgr::TColor color;
};
constexpr NamedColor kColorNames[] = {
    {"black", 0x000000},   {"blue", 0x7F0000},     {"green", 0x007F00},  {"cyan", 0x7F7F00},
    {"red", 0x00007F},     {"magenta", 0x7F007F},  {"yellow", 0x007F7F}, {"lgray", 0xBFBFBF},
    {"dgray", 0x7F7F7F},   {"lblue", 0xFF0000},    {"lgreen", 0x00FF00}, {"lcyan", 0xFFFF00},
    {"lred", 0x0000FF},    {"lmagenta", 0xFF00FF}, {"lyellow", 0x00FFFF}, {"white", 0xFFFFFF},
    {"default", kDefaultColor},
};

constexpr char kDefaultWord[] = "default";
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";
constexpr char kItalic[] = "italic";
constexpr char kBoldItalic[] = "bolditalic";
constexpr char kUnderline[] = "underline";
constexpr char kStrikeOut[] = "strikeout";
constexpr char kQuote = '\'';
constexpr std::int32_t kPointsPerInch = 72;
// Font requests of a read description.
constexpr std::uint8_t kOutPrecision = 4;
constexpr std::uint8_t kClipPrecision = 0;
constexpr std::uint8_t kQuality = 2;
constexpr std::uint8_t kPitchAndFamily = 0;
// Stock fonts come in these sizes.
constexpr std::uint32_t kStockSizes[] = {9, 10, 12, 14, 18, 24, 36};
constexpr std::uint32_t kFixedSize = 12;
constexpr std::uint32_t kSystemSize = 9;
// Alignment words and their bits.
constexpr qk::DWORD kAlignBits = sheetlib::alLeft | sheetlib::alCenter | sheetlib::alRight;

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// A signed decimal number that is the whole text; false otherwise or when
// it does not fit 32 bits.
bool ParseInt(std::string_view s, std::int64_t& value) {
  s = TrimView(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return false;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 0xFFFFFFFFll) return false;
  }
  value = negative ? -v : v;
  return true;
}

// An unsigned decimal number at the start of the text (digits only).
bool ParseUnsigned(std::string_view s, std::uint32_t& value) {
  std::int64_t v = 0;
  if (!ParseInt(s, v) || v < 0 || v > 0x7FFFFFFF) return false;
  value = std::uint32_t(v);
  return true;
}

const char* AlignName(qk::DWORD align) {
  if (align & sheetlib::alRight) return "right";
  if (align & sheetlib::alCenter) return "center";
  return "left";
}

qk::DWORD AlignFromName(const std::string& word, qk::DWORD align) {
  const qk::DWORD bit = word == "right" ? sheetlib::alRight : word == "center" ? sheetlib::alCenter : sheetlib::alLeft;
  return (align & ~kAlignBits) | bit;
}

// The items of a column value: separated by blanks and commas, each with
// the offset where it starts.
struct Item {
  std::size_t start;
  std::string_view text;
};
std::vector<Item> Items(std::string_view s) {
  std::vector<Item> items;
  std::size_t i = 0;
  auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
  while (i < s.size()) {
    while (i < s.size() && separator(s[i])) ++i;
    if (i >= s.size()) break;
    const std::size_t start = i;
    while (i < s.size() && !separator(s[i])) ++i;
    items.push_back({start, s.substr(start, i - start)});
  }
  return items;
}

// The comma-separated items of a font description, trimmed.
std::vector<std::string_view> CommaItems(std::string_view s) {
  std::vector<std::string_view> items;
  for (;;) {
    const std::size_t comma = s.find(',');
    items.push_back(TrimView(s.substr(0, comma)));
    if (comma == std::string_view::npos) return items;
    s.remove_prefix(comma + 1);
  }
}

// The stock font a face names, or none (family -1).
int StockFamily(const std::string& face) {
  if (face == "COURIER") return vgr::ffCourier;
  if (face == "FIXED") return vgr::ffFixed;
  if (face == "SWISS") return vgr::ffSwiss;
  if (face == "SYSTEM") return vgr::ffSystem;
  if (face == "TIMES") return vgr::ffTimes;
  return -1;
}

}  // namespace

std::string ColorName(vgr::TColor color) {
  for (const NamedColor& n : kColorNames)
    if (n.color == color) return n.name;
  return std::to_string(color);
}

vgr::TColor ColorFromName(const char* text, std::size_t length) {
  const std::string word = Lower(TrimView(std::string_view(text ? text : "", text ? length : 0)));
  for (const NamedColor& n : kColorNames)
    if (word == n.name) return n.color;
  std::int64_t v = 0;
  if (!ParseInt(word, v) || v < -1) return kDefaultColor;
  return vgr::TColor(std::uint32_t(v));
}

std::string FontDescription(vgr::HFONT font) {
  vgr::TFontInfoEx info;
  if (!font || !vgr::GetFontInfoEx(font, info)) return kDefaultWord;
  std::string out(1, kQuote);
  out.append(info.FaceName, strnlen(info.FaceName, sizeof info.FaceName));
  const char* charSet = vgr::GetCharSetName(info.CharSet);
  if (charSet && *charSet) out += std::string(" (") + charSet + ")";
  out += "', ";
  const std::int32_t height = info.Height < 0 ? -info.Height : info.Height;
  out += std::to_string(vgr::MulDiv(height, kPointsPerInch, vgr::GetResolution()));
  out += ", ";
  const bool plainStyle = !info.Underline && !info.StrikeOut;
  if (info.Italic && plainStyle && (info.Weight == vgr::fwNormal || info.Weight == vgr::fwBold)) {
    out += info.Weight == vgr::fwBold ? kBoldItalic : kItalic;
    return out;
  }
  const char* weight = vgr::GetWeightName(info.Weight);
  out += weight ? weight : "";
  if (info.Italic) out += std::string(", ") + kItalic;
  if (info.Underline) out += std::string(", ") + kUnderline;
  if (info.StrikeOut) out += std::string(", ") + kStrikeOut;
  return out;
}

vgr::HFONT FontFromDescription(const char* text, std::size_t length) {
  std::string_view s = TrimView(std::string_view(text ? text : "", text ? length : 0));
  if (s.empty() || Lower(s) == kDefaultWord) return nullptr;
  if (s.front() == kQuote) s.remove_prefix(1);
  if (!s.empty() && s.back() == kQuote) s.remove_suffix(1);
  const std::vector<std::string_view> items = CommaItems(s);

  // The face, with the character set in brackets; a face written without
  // one keeps its closing quote, which is not part of the name.
  std::string_view face = items[0];
  std::uint8_t charSet = vgr::DefaultCharSet();
  bool charSetGiven = false;
  const std::size_t open = face.find('(');
  const std::size_t close = open == std::string_view::npos ? open : face.find(')', open);
  if (close != std::string_view::npos) {
    const std::string name(TrimView(face.substr(open + 1, close - open - 1)));
    charSet = vgr::GetCharSetFromName(name.c_str());
    charSetGiven = true;
    face = TrimView(face.substr(0, open));
  } else if (!face.empty() && face.back() == kQuote) {
    face = TrimView(face.substr(0, face.size() - 1));
  }

  // The size in points, with the resolution it was measured at in
  // brackets when the font had its own.
  std::uint32_t points = 0;
  std::int32_t resolution = vgr::GetResolution();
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

  std::int32_t weight = vgr::fwNormal;
  bool italic = false;
  if (items.size() > 2) {
    const std::string word = Lower(items[2]);
    const std::int32_t named = vgr::GetWeightFromName(word.c_str());
    if (named > 0) {
      weight = named;
    } else if (word == kItalic) {
      italic = true;
    } else if (word == kBoldItalic) {
      italic = true;
      weight = vgr::fwBold;
    }
  }
  const bool fourth = items.size() > 3;
  if (fourth && Lower(items[3]) == kItalic) italic = true;

  if (!charSetGiven && !fourth && (weight == vgr::fwNormal || weight == vgr::fwBold)) {
    const int family = StockFamily(Upper(face));
    bool sized = false;
    for (std::uint32_t s2 : kStockSizes) sized = sized || s2 == points;
    if (family == vgr::ffFixed) sized = points == kFixedSize && weight == vgr::fwNormal;
    if (family == vgr::ffSystem) sized = points == kSystemSize && weight == vgr::fwNormal;
    if (family >= 0 && sized) {
      vgr::TFontInfo info;
      info.Family = std::uint32_t(family);
      info.Size = points;
      info.Style = italic ? (weight == vgr::fwBold ? vgr::fsBoldItalic : vgr::fsItalic)
                          : (weight == vgr::fwBold ? vgr::fsBold : vgr::fsNormal);
      return vgr::GetFont(info);
    }
  }

  vgr::TFontInfoEx info;
  info.Height = -vgr::MulDiv(std::int32_t(points), resolution, kPointsPerInch);
  info.Weight = weight;
  info.Italic = italic ? 1 : 0;
  info.CharSet = charSet;
  info.OutPrecision = kOutPrecision;
  info.ClipPrecision = kClipPrecision;
  info.Quality = kQuality;
  info.PitchAndFamily = kPitchAndFamily;
  const std::size_t n = face.size() < vgr::kFaceNameSize - 1 ? face.size() : vgr::kFaceNameSize - 1;
  std::memcpy(info.FaceName, face.data(), n);
  info.FaceName[n] = '\0';
  vgr::HFONT font = info.Height < 0 ? vgr::GetFontEx(info) : nullptr;
  return font ? font : vgr::DefaultFont();
}

std::string ColumnValue(const CColumnListElem& c) {
  std::string out = c.IsHidden() ? "false, " : "true, ";
  const qk::DWORD mode = c.Mode < sheetlib::kColumnModeCount ? c.Mode : sheetlib::cmDefault;
  out += sheetlib::cColumnModeNames[mode];
  out += ", ";
  if (c.Mode == sheetlib::cmUser) out += std::to_string(c.UserWidth) + ", ";
  out += AlignName(c.Align);
  out += ", ";
  out += AlignName(c.IconAlign);
  out += ", ";
  out += ColorName(c.TextColor);
  out += ", ";
  out += FontDescription(c.Font);
  return out;
}

vgr::HFONT ReadColumnValue(CColumnListElem& c, const char* text, std::size_t length) {
  const std::string_view s(text ? text : "", text ? length : 0);
  const std::vector<Item> items = Items(s);
  std::size_t i = 0;
  auto next = [&]() -> const Item* { return i < items.size() ? &items[i++] : nullptr; };

  const Item* item = next();
  if (!item) return nullptr;
  if (!(c.Flags & sheetlib::cfKeepVisibility)) {
    const std::string word = Lower(item->text);
    if (word == kFalse)
      c.State |= sheetlib::csHidden;
    else if (word == kTrue)
      c.State &= ~sheetlib::csHidden;
  }

  if (!(item = next())) return nullptr;
  const std::string mode = Lower(item->text);
  if (c.Flags & sheetlib::cfKeepMode) {
    if (mode == sheetlib::cColumnModeNames[sheetlib::cmUser]) next();
  } else if (mode == sheetlib::cColumnModeNames[sheetlib::cmUser]) {
    const Item* width = next();
    std::int64_t w = 0;
    if (width && ParseInt(width->text, w) && w >= INT32_MIN && w <= INT32_MAX) {
      c.Mode = sheetlib::cmUser;
      c.UserWidth = std::int32_t(w);
      c.Width = std::int32_t(w);
      c.State |= sheetlib::csUserSizedMode;
    } else {
      c.Mode = sheetlib::cmDefault;
    }
  } else {
    for (qk::DWORD m = sheetlib::cmDefault; m < sheetlib::cmUser; ++m)
      if (mode == sheetlib::cColumnModeNames[m]) c.Mode = sheetlib::TColumnMode(m);
  }

  if (!(item = next())) return nullptr;
  if (!(c.Flags & sheetlib::cfKeepAlign)) c.Align = AlignFromName(Lower(item->text), c.Align);
  if (!(item = next())) return nullptr;
  if (!(c.Flags & sheetlib::cfKeepIconAlign)) c.IconAlign = AlignFromName(Lower(item->text), c.IconAlign);
  if (!(item = next())) return nullptr;
  if (!(c.Flags & sheetlib::cfKeepTextColor)) c.TextColor = ColorFromName(item->text.data(), item->text.size());
  if (!(item = next())) return nullptr;
  if (!(c.Flags & sheetlib::cfKeepFont)) {
    if (Lower(item->text) == kDefaultWord) {
      c.Font = nullptr;
    } else {
      c.Font = FontFromDescription(s.data() + item->start, s.size() - item->start);
      return c.Font;
    }
  }
  return nullptr;
}

}  // namespace sheetlib_
