// Colour words of the application language.
#include "qk_tool/colors.h"

#include <string>
#include <string_view>

#include "qk_keyw/keywords.h"
#include "rtbase/str.h"
#include "views/vscreen.h"

namespace qk_tool {

namespace {

constexpr DWORD kNoColor = 0xFFFFFFFF;
constexpr DWORD kSystemColorFlag = 0x80000000;
constexpr DWORD kSystemIndexMask = 0x7F;
constexpr DWORD kLastSystemIndex = 30;

struct TPaletteWord {
  const char* Word;
  DWORD Value;
};
#define QK_WORD(w) qk_keyw::w
const TPaletteWord kPalette[] = {
    {QK_WORD(kwCOLOR_BLACK), 0x000000},   {QK_WORD(kwCOLOR_BLUE), 0x7F0000},
    {QK_WORD(kwCOLOR_GREEN), 0x007F00},   {QK_WORD(kwCOLOR_CYAN), 0x7F7F00},
    {QK_WORD(kwCOLOR_RED), 0x00007F},     {QK_WORD(kwCOLOR_MAGENTA), 0x7F007F},
    {QK_WORD(kwCOLOR_YELLOW), 0x007F7F},  {QK_WORD(kwCOLOR_LGRAY), 0xBFBFBF},
    {QK_WORD(kwCOLOR_DGRAY), 0x7F7F7F},   {QK_WORD(kwCOLOR_LBLUE), 0xFF0000},
    {QK_WORD(kwCOLOR_LGREEN), 0x00FF00},  {QK_WORD(kwCOLOR_LCYAN), 0xFFFF00},
    {QK_WORD(kwCOLOR_LRED), 0x0000FF},    {QK_WORD(kwCOLOR_LMAGENTA), 0xFF00FF},
    {QK_WORD(kwCOLOR_LYELLOW), 0x00FFFF}, {QK_WORD(kwCOLOR_WHITE), 0xFFFFFF},
};
#undef QK_WORD

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool Decimal(std::string_view s, DWORD& value) {
  s = Trim(s);
  if (s.empty()) return false;
  DWORD v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + DWORD(ch - '0');
  }
  value = v;
  return true;
}

void Append(DWORD high, char* buffer, const char* text) {
  rtbase::StrAppend(high, buffer, DWORD(std::char_traits<char>::length(text)), text);
}

}  // namespace

bool GetWindowsColor(DWORD index, DWORD& color) {
  if (index > kLastSystemIndex) return false;
  color = kSystemColorFlag + (index << 24) + (DWORD(vcore::WindowsColor[index]) & 0xFFFFFF);
  return true;
}

bool StringToColor(DWORD high, const char* text, DWORD& color) {
  const std::string_view t(text, rtbase::StrLength(high, text));
  if (t.empty()) {
    color = kNoColor;
    return true;
  }
  for (const TPaletteWord& p : kPalette)
    if (t == std::string_view(p.Word)) {
      color = p.Value;
      return true;
    }
  for (DWORD i = 0; i <= kLastSystemIndex; ++i) {
    const qk_err::TRecordRef& w = qk_keyw::WinColor[i];
    if (w.Text && t == std::string_view(w.Text)) return GetWindowsColor(i, color);
  }
  const std::size_t c1 = t.find(',');
  if (c1 == std::string_view::npos) return false;
  const std::size_t c2 = t.find(',', c1 + 1);
  if (c2 == std::string_view::npos) return false;
  DWORD r = 0, g = 0, b = 0;
  if (!Decimal(t.substr(0, c1), r) || !Decimal(t.substr(c1 + 1, c2 - c1 - 1), g) || !Decimal(t.substr(c2 + 1), b))
    return false;
  color = r + g * 256 + b * 65536;  // unchecked: a number above 255 carries into the next byte
  return true;
}

void CreateColorString(DWORD color, bool append, DWORD high, char* buffer) {
  if (!append) buffer[0] = '\0';
  if (color == kNoColor) return;
  for (const TPaletteWord& p : kPalette)
    if (color == p.Value) return Append(high, buffer, p.Word);
  if (color & kSystemColorFlag) {
    const DWORD index = (color >> 24) & kSystemIndexMask;
    const qk_err::TRecordRef& w = qk_keyw::WinColor[index <= kLastSystemIndex ? index : kLastSystemIndex + 1];
    if (index <= kLastSystemIndex && w.Text && *w.Text) return Append(high, buffer, w.Text);
  }
  const std::string rgb = std::to_string(color & 0xFF) + ", " + std::to_string((color >> 8) & 0xFF) + ", " +
                          std::to_string((color >> 16) & 0xFF);
  Append(high, buffer, rgb.c_str());
}

}  // namespace qk_tool
