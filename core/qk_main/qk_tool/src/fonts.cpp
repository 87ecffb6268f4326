// Font descriptions of the application language: writing a font as text
// and making a font from its text.
#include "qk_tool/fonts.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rtbase/str.h"
#include "views/vtape.h"

namespace qk_main {
qk::BYTE FNormalizeFont = 0;
}

namespace qk_tool {

namespace {

// The display's vertical resolution: the framework draws at 96 dots per
// inch.
constexpr qk::INT kDisplayDpi = 96;
constexpr qk::INT kNormalizedDpi = 96;
constexpr DWORD kWorkHigh = 255;

struct TStockFont {
  const char* Keyword;
  vgr::HFONT (*Font)();
};
const TStockFont kStockFonts[] = {
    {"font_text", vgr::DefaultFont},      {"font_caption", vgr::CaptionFont}, {"font_small", vgr::SmallFont},
    {"font_monospaced", vgr::FixedFont}, {"font_symbol", vgr::SymbolFont},
};

const char* StockKeyword(vgr::HFONT font) {
  for (const TStockFont& s : kStockFonts)
    if (font == s.Font()) return s.Keyword;
  return nullptr;
}

void Put(bool& first, bool append, DWORD high, char* buffer, const char* text) {
  if (first && !append)
    rtbase::StrAssign(high, buffer, DWORD(std::strlen(text)), text);
  else
    rtbase::StrAppend(high, buffer, DWORD(std::strlen(text)), text);
  first = false;
}

std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

qk::INT MulDiv(qk::INT a, qk::INT b, qk::INT c) {
  if (c == 0) return -1;
  const long long p = (long long)a * b;
  const long long q = (p >= 0 ? p + c / 2 : p - c / 2) / c;
  return qk::INT(q);
}

bool IsShortcuttedFont(vgr::HFONT font) { return StockKeyword(font) != nullptr; }

bool CreateFontStringInfo(const vgr::TFontInfoEx& info, qk::INT resolution, bool append, bool stockAllowed,
                          DWORD high, char* buffer) {
  bool first = true;
  if (stockAllowed) {
    vgr::HFONT f = vgr::GetFontEx(info);
    const char* keyword = StockKeyword(f);
    vgr::ReleaseFont(f);
    if (keyword) {
      Put(first, append, high, buffer, keyword);
      return true;
    }
  }
  Put(first, append, high, buffer, "'");
  rtbase::StrAppend(high, buffer, vgr::kFaceNameSize - 1, info.FaceName);
  if (qk_main::FNormalizeFont) {
    const DWORD n = rtbase::StrLength(high, buffer);
    const char* generic = rtbase::StrFind(n, buffer, 4, "Arial") >= 0   ? "'Arial"
                          : rtbase::StrFind(n, buffer, 4, "Times") >= 0 ? "'Times New Roman"
                          : rtbase::StrFind(n, buffer, 6, "Courier") >= 0 ? "'Courier"
                                                                           : nullptr;
    if (generic) rtbase::StrAssign(high, buffer, DWORD(std::strlen(generic)), generic);
  }
  if (const char* cs = vgr::GetCharSetName(info.CharSet)) {
    rtbase::StrAppend(high, buffer, 1, " (");
    rtbase::StrAppend(high, buffer, DWORD(std::strlen(cs)), cs);
    rtbase::StrAppend(high, buffer, 0, ")");
  }
  rtbase::StrAppend(high, buffer, 2, "', ");
  const qk::INT dpi = resolution == 0 || resolution == -1 ? kDisplayDpi : resolution;
  char number[48];
  std::snprintf(number, sizeof number, "%d", std::abs(MulDiv(info.Height, 72, dpi)));
  rtbase::StrAppend(high, buffer, DWORD(std::strlen(number)), number);
  if (qk_main::FNormalizeFont) {
    std::snprintf(number, sizeof number, " (%d)", kNormalizedDpi);
    rtbase::StrAppend(high, buffer, DWORD(std::strlen(number)), number);
  } else if (resolution != 0 && resolution != -1) {
    std::snprintf(number, sizeof number, " (%d)", resolution);
    rtbase::StrAppend(high, buffer, DWORD(std::strlen(number)), number);
  }
  rtbase::StrAppend(high, buffer, 1, ", ");
  if (info.Italic && !info.Underline && !info.StrikeOut && (info.Weight == vgr::fwNormal || info.Weight == vgr::fwBold)) {
    const char* s = info.Weight == vgr::fwNormal ? "italic" : "bolditalic";
    rtbase::StrAppend(high, buffer, DWORD(std::strlen(s)), s);
    return true;
  }
  const char* weight = vgr::GetWeightName(info.Weight);
  if (weight) rtbase::StrAppend(high, buffer, DWORD(std::strlen(weight)), weight);
  if (info.Italic) rtbase::StrAppend(high, buffer, 7, ", italic");
  if (info.Underline) rtbase::StrAppend(high, buffer, 10, ", underline");
  if (info.StrikeOut) rtbase::StrAppend(high, buffer, 10, ", strikeout");
  return true;
}

bool CreateFontStringHandle(vgr::HFONT font, bool append, DWORD high, char* buffer) {
  if (const char* keyword = StockKeyword(font)) {
    bool first = true;
    Put(first, append, high, buffer, keyword);
    return true;
  }
  vgr::TFontInfoEx info;
  if (font == nullptr || !vgr::GetFontInfoEx(font, info)) return false;
  return CreateFontStringInfo(info, 0, append, false, high, buffer);
}

bool CreateFontEx(DWORD high, const char* text, vgr::HFONT& font) {
  vtape::CStringTapeReader tape(std::string_view(text, rtbase::StrLength(high, text)));
  vtape::TToken t;
  std::uint32_t error = 0;
  if (!tape.ReadToken(error, t, false)) return false;
  if (t.Kind == vtape::tkIdentifier) {
    const std::string face(t.Text, t.Length);
    vtape::TToken rest;
    if (tape.ReadToken(error, rest, true) && rest.Kind != vtape::tkEnd) return false;
    return CreateFontA(DWORD(face.size()), face.c_str(), 0, 0, 0, "", false, font);
  }
  if (t.Kind != vtape::tkString) return false;
  const std::string face(t.Text, t.Length);
  if (!tape.ReadToken(error, t, false) || t.Kind != vtape::tkComma) return false;
  if (!tape.ReadToken(error, t, false) || t.Kind != vtape::tkNumber) return false;
  const DWORD points = DWORD(std::strtoul(t.Text, nullptr, 10));
  qk::INT resolution = 0;
  if (!tape.ReadToken(error, t, false)) return false;
  if (t.Kind == vtape::tkLParen) {
    if (!tape.ReadToken(error, t, false) || t.Kind != vtape::tkNumber) return false;
    resolution = qk::INT(std::strtol(t.Text, nullptr, 10));
    if (!tape.ReadToken(error, t, false) || t.Kind != vtape::tkRParen) return false;
    if (!tape.ReadToken(error, t, false)) return false;
  }
  if (t.Kind != vtape::tkComma) return false;
  std::string style;
  while (tape.ReadToken(error, t, false) && t.Kind == vtape::tkIdentifier) {
    if (!style.empty()) style += ", ";
    style.append(t.Text, t.Length);
    if (!tape.ReadToken(error, t, false) || t.Kind != vtape::tkComma) break;
  }
  if (style.empty()) return false;
  return CreateFontA(DWORD(face.size()), face.c_str(), points, resolution, DWORD(style.size()), style.c_str(), false,
                     font);
}

bool CreateFontA(DWORD faceHigh, const char* face, DWORD points, qk::INT resolution, DWORD styleHigh,
                 const char* style, bool italic, vgr::HFONT& font) {
  std::string f(face, rtbase::StrLength(faceHigh, face));
  if (f.rfind("fo", 0) == 0)
    for (const TStockFont& s : kStockFonts)
      if (f == s.Keyword) {
        font = s.Font();
        return true;
      }
  vgr::TFontInfoEx info;
  info.CharSet = vgr::DefaultCharSet();
  bool builtInAllowed = true;
  const auto open = f.find('(');
  if (open != std::string::npos) {
    const auto close = f.find(')', open);
    if (close != std::string::npos) {
      const std::string cs = Trim(f.substr(open + 1, close - open - 1));
      if (!cs.empty()) info.CharSet = vgr::GetCharSetFromName(cs.c_str());
      builtInAllowed = false;
    }
    f = Trim(f.substr(0, open));
  }
  if (resolution != 0 && resolution != -1) {
    info.Height = -MulDiv(qk::INT(points), resolution, 72);
  } else {
    info.Height = -MulDiv(qk::INT(points), kDisplayDpi, 72);
    resolution = 0;
  }
  bool ok = true;
  const std::string st(style, rtbase::StrLength(styleHigh, style));
  const qk::INT weight = st.empty() ? 0 : vgr::GetWeightFromName(st.c_str());
  if (weight != 0) {
    info.Weight = weight;
    info.Italic = italic ? 1 : 0;
  } else {
    info.Weight = vgr::fwNormal;
    std::string word;
    const std::string lower = Lower(st) + ",";
    for (char c : lower) {
      if (c != ' ' && c != ',') {
        word += c;
        continue;
      }
      if (word.empty()) continue;
      if (word == "italic") {
        info.Italic = 1;
        info.Weight = vgr::fwNormal;
      } else if (word == "bolditalic") {
        info.Italic = 1;
        info.Weight = vgr::fwBold;
      } else if (word == "underline") {
        info.Underline = 1;
        builtInAllowed = false;
      } else if (word == "strikeout") {
        info.StrikeOut = 1;
        builtInAllowed = false;
      } else {
        ok = false;
        builtInAllowed = false;
      }
      word.clear();
    }
  }
  static const DWORD kBuiltInSizes[] = {9, 10, 12, 14, 18, 24, 36};
  static const char* const kBuiltInFaces[] = {"COURIER", "FIXED", "SWISS", "SYSTEM", "TIMES"};
  bool sized = false;
  for (DWORD s : kBuiltInSizes) sized = sized || s == points;
  const std::string upper = Upper(f);
  if (builtInAllowed && sized && (info.Weight == vgr::fwNormal || info.Weight == vgr::fwBold)) {
    for (std::uint32_t kind = 0; kind < 5; ++kind) {
      if (upper != kBuiltInFaces[kind]) continue;
      const bool normal = info.Weight == vgr::fwNormal && !info.Italic;
      if (kind == 1 && !(points == 12 && normal)) break;
      if (kind == 3 && !(points == 9 && normal)) break;
      const std::uint32_t set = info.Italic ? (info.Weight == vgr::fwBold ? vgr::fsBoldItalic : vgr::fsItalic)
                                            : (info.Weight == vgr::fwBold ? vgr::fsBold : vgr::fsNormal);
      font = vgr::GetFont2(kind, points, set, resolution);
      return ok;
    }
  }
  info.OutPrecision = 4;
  info.ClipPrecision = 0;
  info.Quality = 2;
  info.PitchAndFamily = 0;
  rtbase::StrAssign(vgr::kFaceNameSize - 1, info.FaceName, DWORD(f.size()), f.c_str());
  font = vgr::GetFontEx2(info, resolution);
  if (font == nullptr) {
    font = vgr::DefaultFont();
    return false;
  }
  return ok;
}

void CreateDefaultTextFonts(vgr::HFONT& font10, vgr::HFONT& font9) {
  // The empty character set part keeps the font off the framework's
  // built-in fonts.
  static const char kFace[] = "Courier ()";
  static const char kStyle[] = "normal";
  const auto make = [](DWORD points, vgr::HFONT& font) {
    if (!CreateFontA(sizeof kFace - 1, kFace, points, 0, sizeof kStyle - 1, kStyle, false, font) || !font) {
      if (font) vgr::ReleaseFont(font);
      font = vgr::FixedFont();
    }
  };
  make(10, font10);
  make(9, font9);
}

}  // namespace qk_tool
