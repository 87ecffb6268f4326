// The font dialog: Qt's with a display, the dialog script headless, where
// the answer is a font written as the application writes one.
#include <QFont>
#include <QFontDialog>
#include <QString>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "app_internal.h"
#include "qk/cp1250.h"
#include "views/vcolor.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "qt_text.h"

namespace vdlg {

namespace {

// Turns a comma-separated font description into a font handle, and lets the user pick a font
// either from that text or from Qt's dialog. GetFont reads the current font's parameters first,
// then branches: headless, it asks the script and hands the answer to FontFromText; otherwise it
// seeds a QFont, runs the dialog and converts the result back. FontFromText peels off a trailing
// colour, then resolves a keyword, a standard family or a freely described font. Both paths
// express sizes as negative pixel heights, and GetFont writes its outputs only when it returns
// cmOK.
constexpr std::int32_t kPointsPerInch = 72;
constexpr std::int32_t kMinResolution = 1;
constexpr std::int32_t kMaxResolution = 512;
constexpr std::uint8_t kOutPrecision = 4;
constexpr std::uint8_t kQuality = 2;
constexpr std::uint32_t kStandardSizes[] = {9, 10, 12, 14, 18, 24, 36};

// An all-blank string gives an empty one, which callers treat as a missing item. The cast matters
// because isspace is undefined for negative values, and bytes above 0x7F are negative where char
// is signed.
std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Succeeds only when the whole string is an unsigned decimal number: empty text, a sign, inner
// blanks, trailing characters or overflow all fail, so callers trim first.
bool ParseNumber(const std::string& s, std::uint32_t& v) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

// Computes a * b / c rounded to nearest, halves away from zero, for positive c. The product is
// 64-bit so it cannot overflow before the division. 10 points at 96 per inch: 960 + 36 = 996, and
// 996 / 72 gives 13.
std::int32_t MulDivRound(std::int32_t a, std::int32_t b, std::int32_t c) {
  const std::int64_t p = std::int64_t{a} * b;
  return static_cast<std::int32_t>((p + (p >= 0 ? c / 2 : -c / 2)) / c);
}

// The framework fonts the font keywords name (a new reference each).
vgr::HFONT KeywordFont(const std::string& word) {
  struct K {
    const char* name;
    vgr::HFONT (*font)();
  };
  // Names here must be lower case, because the word is lowered before the comparison.
  static const K kKeywords[] = {{"font_text", vgr::DefaultFont},        {"font_caption", vgr::CaptionFont},
                                {"font_small", vgr::SmallFont},        {"font_monospaced", vgr::FixedFont},
                                {"font_symbol", vgr::SymbolFont}};
  for (const K& k : kKeywords)
    if (Lower(word) == k.name) return k.font();
  return nullptr;
}

// The family of a standard face, or -1 when the face is none of them.
int StandardFamily(const std::string& face, std::uint32_t size, std::int32_t weight) {
  // SYSTEM at size 9 qualifies only with normal weight, and FIXED only at size 12 with normal
  // weight; other combinations give -1 and are built from the face name instead.
  const std::string f = Upper(face);
  if (f == "SYSTEM") return size == 9 && weight != vgr::fwNormal ? -1 : static_cast<int>(vgr::ffSystem);
  if (f == "FIXED") return size == 12 && weight == vgr::fwNormal ? static_cast<int>(vgr::ffFixed) : -1;
  if (f == "TIMES") return vgr::ffTimes;
  if (f == "SWISS") return vgr::ffSwiss;
  if (f == "COURIER") return vgr::ffCourier;
  return -1;
}

}  // namespace

// The caller must check the returned handle: hasColor and color may already be set when a later
// item is rejected and null comes back. Without a colour item, color is left untouched.
vgr::HFONT FontFromText(const char* text, bool& hasColor, vgr::TColor& color) {
  hasColor = false;
  if (!text) return nullptr;
  std::vector<std::string> items;
  std::string item;
  for (const char* p = text;; ++p) {
    // The terminator is handled like a comma so that the last item is stored too; even empty text
    // yields one (empty) item.
    if (*p == ',' || *p == '\0') {
      items.push_back(Trim(item));
      item.clear();
      if (!*p) break;
    } else {
      item.push_back(*p);
    }
  }
  vgr::TColor c = 0;
  // A lone item is never tried as a colour, so a single word is always looked up as a keyword. The
  // colour is removed first so that the counts below cover only the font.
  if (items.size() > 1 && vcolor::ParseColorText(items.back().c_str(), c)) {
    items.pop_back();
    hasColor = true;
    color = c;
  }
  if (items.empty() || items[0].empty()) return nullptr;
  if (items.size() == 1) return KeywordFont(items[0]);
  // Face, size and weight are required, followed by at most three styles.
  if (items.size() < 3 || items.size() > 6) return nullptr;

  vgr::TFontInfoEx info;
  info.CharSet = vgr::DefaultCharSet();
  // Stays true only while the text holds nothing but face, size and weight; an explicit character
  // set or a further style rules out the standard fonts, whose request below has no place for
  // them.
  bool standard = true;
  std::string face = items[0];
  if (const std::size_t open = face.find('('); open != std::string::npos) {
    const std::size_t close = face.find(')', open);
    if (close != std::string::npos) {
      info.CharSet = vgr::GetCharSetFromName(Trim(face.substr(open + 1, close - open - 1)).c_str());
      standard = false;
    }
    face = Trim(face.substr(0, open));
  }
  if (face.empty()) return nullptr;

  // The size, with the resolution in parentheses.
  std::string sizeText = items[1];
  std::int32_t resolution = vgr::GetResolution();
  if (const std::size_t open = sizeText.find('('); open != std::string::npos) {
    const std::size_t close = sizeText.find(')', open);
    std::uint32_t res = 0;
    if (close == std::string::npos || !ParseNumber(Trim(sizeText.substr(open + 1, close - open - 1)), res))
      return nullptr;
    // A number outside 1 to 512 is ignored rather than rejected: "10(300)" uses 300, while
    // "10(600)" keeps the default resolution.
    if (res >= static_cast<std::uint32_t>(kMinResolution) && res <= static_cast<std::uint32_t>(kMaxResolution))
      resolution = static_cast<std::int32_t>(res);
    sizeText = Trim(sizeText.substr(0, open));
  }
  std::uint32_t size = 0;
  // The upper bound keeps the later cast and the pixel height well within 32 bits.
  if (!ParseNumber(sizeText, size) || size == 0 || size > 0xFFFF) return nullptr;

  // The weight word, then the further styles.
  const std::string weightWord = Lower(items[2]);
  if (const std::int32_t w = vgr::GetWeightFromName(weightWord.c_str()); w > 0) {
    info.Weight = w;
  } else if (weightWord == "italic") {
    info.Weight = vgr::fwNormal;
    info.Italic = 1;
  } else if (weightWord == "bolditalic") {
    info.Weight = vgr::fwBold;
    info.Italic = 1;
  } else {
    return nullptr;
  }
  for (std::size_t i = 3; i < items.size(); ++i) {
    standard = false;
    const std::string style = Lower(items[i]);
    if (style == "italic") info.Italic = 1;
    else if (style == "bolditalic") info.Italic = 1, info.Weight = vgr::fwBold;
    else if (style == "underline") info.Underline = 1;
    else if (style == "strikeout") info.StrikeOut = 1;
    else return nullptr;
  }

  const int family = StandardFamily(face, size, info.Weight);
  if (standard && family >= 0 && (info.Weight == vgr::fwNormal || info.Weight == vgr::fwBold) &&
      std::find(std::begin(kStandardSizes), std::end(kStandardSizes), size) != std::end(kStandardSizes)) {
    std::uint32_t style = vgr::fsNormal;
    if (info.Italic) style = info.Weight == vgr::fwBold ? vgr::fsBoldItalic : vgr::fsItalic;
    else if (info.Weight == vgr::fwBold) style = vgr::fsBold;
    return vgr::GetFont2(static_cast<std::uint32_t>(family), size, style, resolution);
  }
  // Sizes are in points, heights in pixels, stored negative: size 10 at resolution 96 gives -13.
  info.Height = -MulDivRound(static_cast<std::int32_t>(size), resolution, kPointsPerInch);
  info.OutPrecision = kOutPrecision;
  info.ClipPrecision = 0;
  info.Quality = kQuality;
  info.PitchAndFamily = 0;
  std::memset(info.FaceName, 0, sizeof info.FaceName);
  // Copies at most kFaceNameSize - 1 bytes, so the zeroed last byte still ends a truncated name.
  std::memcpy(info.FaceName, face.data(), std::min<std::size_t>(face.size(), vgr::kFaceNameSize - 1));
  return vgr::GetFontEx2(info, resolution);
}

std::uint32_t GetFont(view::CEventHandler*, std::uint32_t, vgr::HFONT font, vgr::TColor color, bool, bool, bool,
                      view::CEventHandler*, vgr::HFONT& chosen, vgr::TColor& chosenColor) {
  vgr::TFontInfoEx current;
  vgr::GetFontInfoEx(font ? font : vgr::DefaultFont(), current);
  if (view::IsHeadless()) {
    const std::string question = std::string("font on \"") + current.FaceName + "\" " +
                                 std::to_string(current.Height) + " " + std::to_string(current.Weight);
    std::string answer;
    if (!ScriptedAnswer(question.c_str(), answer) || answer == kCancelAnswer) return cmCancel;
    bool hasColor = false;
    vgr::TColor c = color;
    vgr::HFONT made = FontFromText(answer.c_str(), hasColor, c);
    if (!made) return cmCancel;
    chosen = made;
    chosenColor = hasColor ? c : color;
    return cmOK;
  }
  QFont start(view::QtText(current.FaceName));
  // Drops the sign of the height and raises 0 to 1, since Qt requires a positive pixel size.
  start.setPixelSize(std::max(1, current.Height < 0 ? -current.Height : current.Height));
  start.setWeight(static_cast<QFont::Weight>(std::clamp(current.Weight, 100, 900)));
  start.setItalic(current.Italic != 0);
  start.setUnderline(current.Underline != 0);
  start.setStrikeOut(current.StrikeOut != 0);
  bool ok = false;
  const view::CQtLoop loop;  // a stop meanwhile waits for the top level
  if (view::NestedLoopsEnding()) return cmCancel;
  const QFont picked = QFontDialog::getFont(&ok, start, nullptr, view::QtText(vmsg_::_FontTitle));
  if (!ok) return cmCancel;
  // Starting from the current font keeps the fields not overwritten below, such as the character
  // set.
  vgr::TFontInfoEx info = current;
  std::memset(info.FaceName, 0, sizeof info.FaceName);
  std::size_t n = 0;
  for (const char32_t u : picked.family().toUcs4()) {
    const int b = qk::UnicodeToCp1250(u);
    // Stops at the first character without a CP1250 byte, or when only the terminator's place is
    // left.
    if (b < 0 || n + 1 >= vgr::kFaceNameSize) break;
    info.FaceName[n++] = static_cast<char>(b);
  }
  // Qt reports a pixel size of -1 for a font set in points, so the points are converted: 12 at
  // resolution 96 gives 16, stored as -16.
  const int px = picked.pixelSize() > 0 ? picked.pixelSize()
                                        : MulDivRound(picked.pointSize(), vgr::GetResolution(), kPointsPerInch);
  info.Height = -std::max(1, px);
  info.Weight = picked.weight();
  info.Italic = picked.italic() ? 1 : 0;
  info.Underline = picked.underline() ? 1 : 0;
  info.StrikeOut = picked.strikeOut() ? 1 : 0;
  chosen = vgr::GetFontEx(info);
  chosenColor = color;
  return cmOK;
}

}  // namespace vdlg
