// The texts of the sheet's stored settings: colour names both ways, font
// descriptions both ways (with the framework's stock fonts) and the value
// of one column.
#include "settings_text.h"

#include "views/vgrtext.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace sheetlib_ {

using sheetlib::CColumnListElem;
using sheetlib::kDefaultColor;

namespace {

// Converts colours, fonts and whole column settings to text and back. ColumnValue joins a column's
// settings into one line, and ReadColumnValue splits that line and takes the items by position, so
// the two must keep the same order. The font comes last because its description has blanks and
// commas of its own. Unknown words and bad numbers end in a default or leave the field as it is.
constexpr char kDefaultWord[] = "default";
constexpr char kTrue[] = "true";
constexpr char kFalse[] = "false";
// Alignment words and their bits.
constexpr qk::DWORD kAlignBits = sheetlib::alLeft | sheetlib::alCenter | sheetlib::alRight;

// The result points into the caller's text, which must outlive it.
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
    // Tested after every digit, so v is at most 4294967295 before the next step and ten times that
    // still fits 64 bits. 4294967296 is refused; the sign is applied afterwards.
    if (v > 0xFFFFFFFFll) return false;
  }
  value = negative ? -v : v;
  return true;
}

const char* AlignName(qk::DWORD align) {
  // Right wins when several bits are set, and no bit at all reads as left.
  if (align & sheetlib::alRight) return "right";
  if (align & sheetlib::alCenter) return "center";
  return "left";
}

qk::DWORD AlignFromName(const std::string& word, qk::DWORD align) {
  const qk::DWORD bit = word == "right" ? sheetlib::alRight : word == "center" ? sheetlib::alCenter : sheetlib::alLeft;
  // Replaces the three alignment bits and keeps the others. An unknown word gives left.
  return (align & ~kAlignBits) | bit;
}

// The items of a column value: separated by blanks and commas, each with
// the offset where it starts.
struct Item {
  std::size_t start;
  std::string_view text;
};
// A run of separators counts as one, so no item is empty: "true, 120" gives "true" at 0 and "120"
// at 6.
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

}  // namespace

std::string ColorName(vgr::TColor color) {
  if (color == kDefaultColor) return kDefaultWord;
  const char* name = vgr::ColorTableName(color);
  return name ? name : std::to_string(color);
}

vgr::TColor ColorFromName(const char* text, std::size_t length) {
  const std::string word = Lower(TrimView(std::string_view(text ? text : "", text ? length : 0)));
  vgr::TColor named = 0;
  if (word == kDefaultWord) return kDefaultColor;
  if (vgr::ColorFromTableName(word, named)) return named;
  std::int64_t v = 0;
  if (!ParseInt(word, v) || v < -1) return kDefaultColor;
  // Both -1 and 4294967295 end as the same 32 bits, the default colour; anything below -1 was
  // turned away above.
  return vgr::TColor(std::uint32_t(v));
}

std::string FontDescription(vgr::HFONT font) {
  std::string text = vgr::FontDescription(font);
  return text.empty() ? kDefaultWord : text;
}

vgr::HFONT FontFromDescription(const char* text, std::size_t length) {
  const std::string_view s(text ? text : "", text ? length : 0);
  if (Lower(TrimView(s)) == kDefaultWord) return nullptr;
  return vgr::FontFromDescription(s);
}

std::string ColumnValue(const CColumnListElem& c) {
  std::string out = c.IsHidden() ? "false, " : "true, ";
  // A mode outside the name table is written as the default one, which keeps the index in range.
  const qk::DWORD mode = c.Mode < sheetlib::kColumnModeCount ? c.Mode : sheetlib::cmDefault;
  out += sheetlib::cColumnModeNames[mode];
  out += ", ";
  // The width is present for the user mode alone; the reader expects the extra item after that
  // mode's name and nowhere else.
  if (c.Mode == sheetlib::cmUser) out += std::to_string(c.UserWidth) + ", ";
  out += AlignName(c.Align);
  out += ", ";
  out += AlignName(c.IconAlign);
  out += ", ";
  out += ColorName(c.TextColor);
  out += ", ";
  out += sheetlib_::FontDescription(c.Font);
  return out;
}

// A protected item is still consumed, so that the ones after it keep their places. A text that
// ends early leaves the remaining fields unchanged.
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
    // The mode is kept, but its width must be skipped too, or it would be read as the alignment.
    if (mode == sheetlib::cColumnModeNames[sheetlib::cmUser]) next();
  } else if (mode == sheetlib::cColumnModeNames[sheetlib::cmUser]) {
    const Item* width = next();
    std::int64_t w = 0;
    // ParseInt lets through up to 4294967295, more than the signed field holds: 3000000000 is
    // refused here and the mode falls back to default.
    if (width && ParseInt(width->text, w) && w >= INT32_MIN && w <= INT32_MAX) {
      c.Mode = sheetlib::cmUser;
      c.UserWidth = std::int32_t(w);
      c.Width = std::int32_t(w);
      c.State |= sheetlib::csUserSizedMode;
    } else {
      c.Mode = sheetlib::cmDefault;
    }
  } else {
    // An unknown mode name matches nothing and leaves the mode unchanged.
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
      // With no font of its own the column shows the table's font.
      c.Font = nullptr;
    } else {
      // Takes the rest of the line from the item's start, since the item alone stops at the first
      // blank or comma inside the description.
      c.Font = FontFromDescription(s.data() + item->start, s.size() - item->start);
      return c.Font;
    }
  }
  return nullptr;
}

}  // namespace sheetlib_
