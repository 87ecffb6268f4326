// Font descriptions of the viewers both ways, on the framework's font
// text building blocks (views/vgrtext.h).
#include "vchtool/font.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "rtbase/case.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"
#include "views/vgrtext.h"

namespace vchtool {

namespace {

// Converts fonts to text and back, either as one comma-separated description or as separate face,
// style and size. FontToText and FontToParts read the font's data and share StyleText for the
// style wording. TextToFont and PartsToFont parse their input into the same set of fields and
// finish in Made, which picks a stock font or creates a new one. Words of the style are compared
// in lower case, so the case of the input does not matter for them.
constexpr char kQuote = '\'';
constexpr char kItalic[] = "italic";
constexpr char kBold[] = "bold";
constexpr char kBoldItalic[] = "bolditalic";
constexpr char kUnderline[] = "underline";
constexpr char kStrikeOut[] = "strikeout";
constexpr std::size_t kStyleItem = 2;  // items: face, size, style, then further items
constexpr std::size_t kLastItem = 5;

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), rtbase::CharLower);
  return out;
}


// The style item and the italic item after it.
std::string StyleText(const vgr::TFontInfoEx& info) {
  // Italic with normal or bold weight has a single word of its own. Other weights give the
  // weight's name followed by ", italic", which adds an item to the description; TextToFont finds
  // it among the further items.
  if (info.Italic && info.Weight == vgr::fwNormal) return kItalic;
  if (info.Italic && info.Weight == vgr::fwBold) return kBoldItalic;
  const char* weight = vgr::GetWeightName(info.Weight);
  std::string out = weight != nullptr ? weight : "";
  if (info.Italic) out += std::string(", ") + kItalic;
  return out;
}

// The font of the read fields: a stock font where the rules allow, else
// one made of the fields.
vgr::HFONT Made(const vgr::TFontFace& face, bool stockCandidate, std::uint32_t points, std::int32_t weight,
                bool italic, bool underline, bool strikeOut) {
  // The stock lookup receives neither underline nor strikeout, so a caller must pass
  // stockCandidate as false when either is set. A null from the lookup falls through to creating
  // the font.
  if (stockCandidate && !face.charSetGiven)
    if (vgr::HFONT stock = vgr::StockFontFromText(face.face, points, weight, italic)) return stock;
  return vgr::FontFromTextFields(face, points, vgr::GetResolution(), weight, italic, underline, strikeOut);
}

}  // namespace

bool FontToText(vgr::HFONT font, DWORD high, char* text) {
  vgr::TFontInfoEx info;
  if (font == nullptr || !vgr::GetFontInfoEx(font, info)) {
    PutText("", high, text);
    return false;
  }
  // strnlen bounds the read in case the face name fills its array without a terminator.
  std::string out(info.FaceName, strnlen(info.FaceName, sizeof info.FaceName));
  if (out.empty() || out.front() != kQuote) out.insert(out.begin(), kQuote);
  // The size test keeps a lone opening quote from also counting as the closing one: an empty face
  // name becomes two quotes.
  if (out.size() < 2 || out.back() != kQuote) out += kQuote;
  out += ", " + std::to_string(vgr::FontPointsOf(info)) + ", " + StyleText(info);
  if (info.Underline) out += std::string(", ") + kUnderline;
  if (info.StrikeOut) out += std::string(", ") + kStrikeOut;
  PutText(out, high, text);
  return true;
}

vgr::HFONT TextToFont(const char* text) {
  const std::vector<std::string_view> items = vgr::FontTextItems(text != nullptr ? text : "");
  // The first item is used without a size check, so this relies on FontTextItems returning at
  // least one item even for an empty text.
  const vgr::TFontFace face = vgr::FontFaceFromText(items[0], true);
  std::uint32_t points = 0;
  std::int32_t resolution = vgr::GetResolution();
  if (items.size() > 1) vgr::FontSizeFromText(items[1], points, resolution);
  std::int32_t weight = vgr::fwNormal;
  bool italic = false;
  if (items.size() > kStyleItem) {
    const std::string word(items[kStyleItem]);
    const std::int32_t named = vgr::GetWeightFromName(word.c_str());
    const std::string lower = Lower(word);
    // A weight name wins over the italic words. A style that is not recognised leaves the font
    // normal and upright.
    if (named > 0) {
      weight = named;
    } else if (lower == kItalic) {
      italic = true;
    } else if (lower == kBoldItalic) {
      italic = true;
      weight = vgr::fwBold;
    }
  }
  bool stock = true;
  bool underline = false;
  bool strikeOut = false;
  // Items 3 to 5 may come in any order, and later ones are ignored. A non-empty item rules out a
  // stock font even if its word is unknown; an empty one changes nothing.
  for (std::size_t i = kStyleItem + 1; i < items.size() && i <= kLastItem; ++i) {
    if (items[i].empty()) continue;
    stock = false;
    const std::string word = Lower(items[i]);
    italic = italic || word == kItalic;
    underline = underline || word == kUnderline;
    strikeOut = strikeOut || word == kStrikeOut;
  }
  return Made(face, stock, points, weight, italic, underline, strikeOut);
}

bool FontToParts(vgr::HFONT font, DWORD faceHigh, char* face, DWORD styleHigh, char* style, INT& points) {
  vgr::TFontInfoEx info;
  // Unlike FontToText, a failure leaves the output buffers and points untouched.
  if (font == nullptr || !vgr::GetFontInfoEx(font, info)) return false;
  PutText(std::string(info.FaceName, strnlen(info.FaceName, sizeof info.FaceName)), faceHigh, face);
  PutText(StyleText(info), styleHigh, style);
  points = vgr::FontPointsOf(info);
  return true;
}

vgr::HFONT PartsToFont(const char* face, const char* style, INT points) {
  const vgr::TFontFace f = vgr::FontFaceFromText(face != nullptr ? face : "", false);
  std::string styleText(style != nullptr ? style : "");
  while (!styleText.empty() && (styleText.back() == ' ' || styleText.back() == '\t')) styleText.pop_back();
  // After the trailing blanks are gone, a style of blanks only is already empty; the npos case
  // then erases nothing.
  styleText.erase(0, styleText.find_first_not_of(" \t") == std::string::npos ? styleText.size()
                                                                             : styleText.find_first_not_of(" \t"));
  std::int32_t weight = vgr::fwNormal;
  bool italic = false;
  const std::int32_t named = vgr::GetWeightFromName(styleText.c_str());
  if (named > 0) {
    weight = named;
  } else {
    const std::string lower = Lower(styleText);
    // Here the words are searched for anywhere in the text, so "bold italic" and "bolditalic" both
    // set the two attributes. This applies only when the whole text is not a weight name.
    italic = lower.find(kItalic) != std::string::npos;
    if (lower.find(kBold) != std::string::npos) weight = vgr::fwBold;
  }
  // Any style text makes the font one of its own.
  const bool stock = styleText.empty();
  // A size of zero or below is passed as 0, which keeps a negative value from turning into a huge
  // unsigned one.
  return Made(f, stock, points > 0 ? std::uint32_t(points) : 0, weight, italic, false, false);
}

}  // namespace vchtool
