// Fonts as text: FontToText writes a font's description, TextToFont makes
// a font of one (a stock font where the face and size allow).
#include "dv_leaf/fonttext.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "rtbase/case.h"
#include "rtbase/str.h"

namespace dv_leaf {

// Converts fonts to a quoted text of comma-separated items (face with an optional character set in
// parentheses, point size, weight or style, extra style) and back. FontToText builds that text
// from the font's description and cuts it to the caller's buffer. TextToFont edits the buffer in
// place, splits it into items, fills a description and asks for a stock font if StockFamily
// accepts the face, size and weight, or for a font by description otherwise. A null font and the
// bare word "default" stand for each other in both directions.
const char* const _DefaultFontText = "default";
const char* const _UnknownFontText = "'COURIER, 10, normal'";

namespace {

constexpr char kQuote = '\'';
constexpr const char* kItemSeparator = ", ";
constexpr const char* kItalicWord = "italic";
constexpr const char* kBoldItalicWord = "bolditalic";
constexpr std::uint8_t kOutPrecision = 4;
constexpr std::uint8_t kQuality = 2;
constexpr qk::DWORD kCharSetNameHigh = 31;
constexpr std::size_t kItems = 4;
constexpr std::uint32_t kStockSizes[] = {9, 10, 12, 14, 18, 24, 36};
constexpr std::uint32_t kSystemOnlyNormalSize = 9;
constexpr std::uint32_t kFixedSize = 12;

// The item cut to its capacity and trimmed of blanks and tabs.
std::string Item(const std::string& text) {
  char item[kFontItemHigh + 1];
  // The cut comes before the trimming, so leading blanks use up part of the capacity.
  const std::size_t n = std::min<std::size_t>(text.size(), kFontItemHigh);
  std::memcpy(item, text.data(), n);
  item[n] = '\0';
  rtbase::StrTrim(kFontItemHigh, item);
  return item;
}

std::string Cased(std::string s, bool upper) {
  // The bound passed on is the index of the last character; for an empty string size() - 1 would
  // wrap round to a huge bound, hence the test.
  if (!s.empty()) (upper ? rtbase::StrUpper : rtbase::StrLower)(qk::DWORD(s.size() - 1), s.data());
  return s;
}

// The buffer must hold high + 1 characters, because the terminator comes after at most high copied
// ones: "COURIER" with high 3 becomes "COU" and a zero at index 3.
void Put(const std::string& s, qk::DWORD high, char* text) {
  const std::size_t n = std::min<std::size_t>(s.size(), high);
  std::memcpy(text, s.data(), n);
  text[n] = '\0';
}

// Reads an unsigned decimal number; false when it does not fit 32 bits.
bool ReadSize(const std::string& item, std::uint32_t& size) {
  std::uint64_t v = 0;
  for (char c : item) {
    // Reading stops at the first character that is no digit, so "12pt" gives 12, while an empty
    // item or "-5" gives 0 and still counts as success.
    if (c < '0' || c > '9') break;
    v = v * 10 + std::uint64_t(c - '0');
    // Tested after each digit, so the 64-bit sum cannot overflow however long the item is;
    // "4294967296" fails here and leaves size untouched.
    if (v > 0xFFFFFFFFull) return false;
  }
  size = static_cast<std::uint32_t>(v);
  return true;
}

bool IsStockSize(std::uint32_t size) {
  return std::find(std::begin(kStockSizes), std::end(kStockSizes), size) != std::end(kStockSizes);
}

// The stock family of a face that offers one at this size and weight;
// false when the font is to be asked for by description.
bool StockFamily(const std::string& face, std::uint32_t size, std::int32_t weight, std::uint32_t& family) {
  // On false the family is left unset, so callers may read it only after true.
  if ((weight != vgr::fwNormal && weight != vgr::fwBold) || !IsStockSize(size)) return false;
  const std::string u = Cased(face, true);
  if (u == "SYSTEM") {
    // SYSTEM comes bold at the other stock sizes, but at 9 points in the normal weight alone.
    if (size == kSystemOnlyNormalSize && weight != vgr::fwNormal) return false;
  } else if (u == "FIXED") {
    if (size != kFixedSize || weight != vgr::fwNormal) return false;
  } else if (u != "TIMES" && u != "SWISS" && u != "COURIER") {
    return false;
  }
  // One of the five accepted names is certain here, so the first letter tells them apart, except
  // that SWISS and SYSTEM need the second.
  switch (u[0]) {
    case 'C': family = vgr::ffCourier; break;
    case 'F': family = vgr::ffFixed; break;
    case 'S': family = u[1] == 'W' ? vgr::ffSwiss : vgr::ffSystem; break;
    default: family = vgr::ffTimes; break;
  }
  return true;
}

}  // namespace

void FontToText(vgr::HFONT font, qk::DWORD high, char* text) {
  if (text == nullptr) return;
  if (font == nullptr) return Put(_DefaultFontText, high, text);
  vgr::TFontInfoEx info;
  if (!vgr::GetFontInfoEx(font, info)) return Put(_UnknownFontText, high, text);

  // The length is bounded because a face name that fills its array may have no terminator.
  std::string s(info.FaceName, strnlen(info.FaceName, vgr::kFaceNameSize - 1));
  // The character set is written only where it differs from the default, as "FACE (name)";
  // TextToFont takes a face without parentheses to mean the default set.
  if (info.CharSet != vgr::DefaultCharSet()) {
    const char* name = vgr::GetCharSetName(info.CharSet);
    if (name != nullptr && *name != '\0') s += " (" + std::string(name, strnlen(name, kCharSetNameHigh)) + ")";
  }
  s += kItemSeparator;
  // The height may carry either sign, and the text shows the points without it. At 72 points to
  // the inch and a resolution of 96, a height of -16 gives -12 and is written as 12.
  std::int32_t points = vgr::MulDiv(info.Height, vgr::kPointsPerInch, vgr::GetResolution());
  if (points <= 0) points = -points;
  s += std::to_string(points) + kItemSeparator;
  // Italic merges with the normal and the bold weight into one word. With another weight it
  // becomes a fourth item after the weight's name, which TextToFont reads back from items[3].
  if (info.Italic && info.Weight == vgr::fwNormal) {
    s += kItalicWord;
  } else if (info.Italic && info.Weight == vgr::fwBold) {
    s += kBoldItalicWord;
  } else {
    s += vgr::GetWeightName(info.Weight);
    if (info.Italic) s += std::string(kItemSeparator) + kItalicWord;
  }
  Put(kQuote + s + kQuote, high, text);
}

// The text is changed when it is quoted, so it must be writable. An unreadable size or a failed
// request yields the default font; the bare word "default" yields null.
vgr::HFONT TextToFont(qk::DWORD high, char* text) {
  if (text == nullptr) return vgr::DefaultFont();
  // Up to high + 1 characters are looked at, so a buffer filled to the end without a terminator is
  // accepted. The sum is made in size_t to keep the largest DWORD from wrapping to 0.
  std::size_t n = strnlen(text, std::size_t(high) + 1);
  // Compared before the apostrophes go and with regard to case, so 'default' in quotes or
  // "Default" is parsed as a face name instead.
  if (n == std::strlen(_DefaultFontText) && std::memcmp(text, _DefaultFontText, n) == 0) return nullptr;
  // The apostrophes go from the text itself.
  if (n > 0 && text[0] == kQuote) {
    std::memmove(text, text + 1, n - 1);
    text[--n] = '\0';
  }
  if (n > 0 && text[n - 1] == kQuote) text[--n] = '\0';

  vgr::TFontInfoEx info{};
  // Zero means that no weight has been found yet; it is tested again after the third item is read.
  info.Weight = 0;
  info.CharSet = vgr::DefaultCharSet();
  // Cleared once the text asks for something the stock request cannot carry, as that one has only
  // family, size and style.
  bool stock = true;
  std::uint32_t size = 0;

  std::string items[kItems];
  {
    const std::string all(text, n);
    std::size_t start = 0;
    // With "TIMES, 12, bold" start runs through 0, 6, 10 and 16, and 16 is past the size of 15 and
    // ends the loop. Items not reached stay empty, and text after a fourth comma is ignored.
    for (std::size_t i = 0; i < kItems && start <= all.size(); ++i) {
      std::size_t comma = all.find(',', start);
      if (comma == std::string::npos) comma = all.size();
      items[i] = Item(all.substr(start, comma - start));
      start = comma + 1;
    }
  }

  std::string face = items[0];
  // Without a closing parenthesis the character set stays the default, but the face is still cut
  // at the opening one.
  if (const std::size_t open = face.find('('); open != std::string::npos) {
    if (const std::size_t close = face.find(')', open + 1); close != std::string::npos) {
      const std::string name = Item(face.substr(open + 1, close - open - 1));
      info.CharSet = vgr::GetCharSetFromName(name.c_str());
      stock = false;
    }
    face = Item(face.substr(0, open));
  }
  Put(face, vgr::kFaceNameSize - 1, info.FaceName);

  if (!ReadSize(items[1], size)) return vgr::DefaultFont();
  if (size > 0) {
    // A size too large for the signed argument is turned into -1, so it takes the same exit as a
    // negative result of MulDiv. A size of 0 skips this block and leaves the height at 0.
    const std::int32_t pixels = size > std::uint32_t(INT32_MAX)
                                    ? -1
                                    : vgr::MulDiv(std::int32_t(size), vgr::GetResolution(), vgr::kPointsPerInch);
    if (pixels < 0) return vgr::DefaultFont();  // the height does not fit
    info.Height = -pixels;
  }

  // Weight names are tried first; the italic words are looked at only when GetWeightFromName gives
  // 0.
  if (const std::int32_t weight = vgr::GetWeightFromName(items[2].c_str()); weight != 0) {
    info.Weight = weight;
  } else if (Cased(items[2], false) == kItalicWord) {
    info.Italic = 1;
    info.Weight = vgr::fwNormal;
  } else if (Cased(items[2], false) == kBoldItalicWord) {
    info.Italic = 1;
    info.Weight = vgr::fwBold;
  }
  // A third item that names no weight gives the normal weight.
  if (info.Weight == 0) info.Weight = vgr::fwNormal;

  // A fourth item rules out a stock font whatever it says. Thus "bold, italic" is asked for by
  // description, while "bolditalic" can still be a stock font of the same look.
  if (!items[3].empty()) {
    stock = false;
    if (Cased(items[3], false) == kItalicWord) info.Italic = 1;
  }

  vgr::HFONT font = nullptr;
  std::uint32_t family = 0;
  if (stock && StockFamily(face, size, info.Weight, family)) {
    vgr::TFontInfo s;
    s.Family = family;
    s.Size = size;
    const bool bold = info.Weight == vgr::fwBold;
    // StockFamily has let only normal and bold through, so bold and italic together decide among
    // the four styles.
    s.Style = info.Italic && bold ? vgr::fsBoldItalic
              : info.Italic       ? vgr::fsItalic
              : bold              ? vgr::fsBold
                                  : vgr::fsNormal;
    font = vgr::GetFont(s);
  } else {
    info.OutPrecision = kOutPrecision;
    info.ClipPrecision = 0;
    info.Quality = kQuality;
    info.PitchAndFamily = 0;
    font = vgr::GetFontEx(info);
  }
  return font != nullptr ? font : vgr::DefaultFont();
}

}  // namespace dv_leaf
