// The recipe's dates and limits (vi_rcp/recipe.h): the user's short date
// format as the locale's enumeration offers it, the date texts between
// that format and the fields' "yyyymmdd", and the limits of an item's
// number box.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "qk_ardt/ardt.h"
#include "qk_net/value.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vi_rcp/recipe.h"
#include "w32/locale.h"

namespace vi_rcp {

namespace {

constexpr char kDigits[] = "0123456789";
constexpr char kFormatLetters[] = "Mdy";
constexpr char kFieldPicture[] = "yyyymmdd";

// Shared by all the date conversions and rewritten on every ParseLocalDate call; "d.M.yyyy" stands
// until the first one.
char gDateFormat[kDateFormatHigh + 1] = "d.M.yyyy";

}  // namespace

// --- Dates -------------------------------------------------------------------------------------

BOOL DateFormatProc(char* format) {
  if (format == nullptr) return 1;
  rtbase::StrAssign(kDateFormatHigh, gDateFormat, kDateFormatHigh, format);
  gDateFormat[kDateFormatHigh] = '\0';
  const char first = gDateFormat[0];
  if (first == 'M' || first == 'Y' || first == 'd') return 0;
  rtbase::StrAssign(kDateFormatHigh, gDateFormat, kDateFormatHigh, kFallbackDateFormat);
  return 1;
}

// Points into the shared buffer, so the text behind it can change with the next ParseLocalDate.
const char* DateFormat() { return gDateFormat; }

// Skips to the next run of characters from set and copies it to token. position carries over, so
// repeated calls walk the text: "05.03.2024" with the digits gives "05" (position 2), "03"
// (position 5), then "2024". At the end of the text token comes back empty.
void ScanToken(DWORD high, const char* text, const char* set, DWORD& position, DWORD tokenHigh, char* token) {
  const std::size_t n = ::strnlen(text, std::size_t(high) + 1);
  DWORD kept = 0;
  while (position < n && std::strchr(set, text[position]) == nullptr) ++position;
  while (position < n && text[position] != '\0' && std::strchr(set, text[position]) != nullptr) {
    // A run longer than the token is cut but still consumed, so the next call doesn't start in its
    // middle. token needs tokenHigh + 1 bytes.
    if (kept <= tokenHigh - 1) token[kept++] = text[position];
    ++position;
  }
  token[kept] = '\0';
}

// Pairs the n-th letter group of the user's format with the n-th number of the text. With
// "d.M.yyyy", "5.3.2024" gives day 5, month 3, year 2024. The separators needn't match, and a
// missing or unconvertible number counts as 0. Callers must check the result with ValidDate.
void ParseLocalDate(DWORD high, const char* text, DWORD& day, DWORD& month, DWORD& year) {
  if (!w32::EnumDateFormatsA(DateFormatProc, w32::LOCALE_USER_DEFAULT, w32::DATE_SHORTDATE))
    rtbase::StrAssign(kDateFormatHigh, gDateFormat, kDateFormatHigh, kFallbackDateFormat);
  day = month = year = 0;
  DWORD formatAt = 0, textAt = 0;
  for (int part = 0; part < 3; ++part) {
    char format[kTokenHigh + 1] = "", digits[kTokenHigh + 1] = "";
    ScanToken(kDateFormatHigh, gDateFormat, kFormatLetters, formatAt, kTokenHigh, format);
    ScanToken(high, text, kDigits, textAt, kTokenHigh, digits);
    bool ok = true;
    const DWORD n = digits[0] != '\0' ? rtbase::StrToCard(DWORD(std::strlen(digits)) - 1, digits, 10, ok) : 0;
    const DWORD value = ok ? n : 0;
    switch (format[0]) {
      case 'd': day = value; break;
      case 'M': month = value; break;
      case 'y': year = value; break;
      default: break;
    }
  }
}

void DateToLocal(DWORD high, const char* text, char* out) {
  out[0] = '\0';
  std::int32_t day = 0, month = 0, year = 0;
  const DWORD n = DWORD(::strnlen(text, kDateHigh + 1));
  // The lengths passed are indexes of the last character, hence 7 for the eight letters of the
  // picture; an empty text is turned away first because n - 1 would wrap around.
  if (n == 0 || !qk_ardt::DateStringToDMY(DWORD(sizeof kFieldPicture - 2), kFieldPicture, n - 1, text, day, month,
                                          year))
    return;
  w32::SYSTEMTIME date{};
  date.wYear = qk::WORD(year), date.wMonth = qk::WORD(month), date.wDay = qk::WORD(day);
  // With no flags and no picture the system uses the locale's short date. The size includes the
  // terminator, so out needs high + 1 bytes.
  if (w32::GetDateFormatA(w32::LOCALE_USER_DEFAULT, 0, &date, nullptr, out, int(high + 1)) == 0) out[0] = '\0';
}

void LocalToDate(DWORD high, const char* text, char* out) {
  out[0] = '\0';
  DWORD day = 0, month = 0, year = 0;
  ParseLocalDate(DWORD(::strnlen(text, kValueHigh + 1)), text, day, month, year);
  if (!qk_ardt::ValidDate(INT(day), INT(month), INT(year))) return;
  // 5 March 2024 becomes 2024 * 10000 + 3 * 100 + 5 = 20240305. An invalid date has already
  // returned with out empty.
  const std::string number = std::to_string(std::uint64_t(year) * 10000 + month * 100 + day);
  rtbase::StrAssign(high, out, DWORD(number.size() - 1), number.c_str());
}

// --- Limits ------------------------------------------------------------------------------------

namespace {

// The field's own limit: length nines (at most 31), a "-" first for the
// minimum, the decimal point before the decimals.
double FieldLimit(const CRecipeItem& item, bool minimum) {
  const DWORD length = std::min<DWORD>(item.length, 31);
  if (length == 0) return 0.0;
  std::string text(length, '9');
  if (minimum) text[0] = '-';
  if (item.decPlaces != 0 && length > item.decPlaces + 1) text[length - item.decPlaces - 1] = '.';
  bool ok = true;
  const double x = rtbase::StrToReal(DWORD(text.size() - 1), text.c_str(), ok);
  return ok ? x : 0.0;
}

void TypeLimits(DWORD type, double& low, double& high) {
  switch (type) {
    case qk_def::vtCard8: low = 0, high = 255; break;
    case qk_def::vtCard16: low = 0, high = 65535; break;
    case qk_def::vtCard32: low = 0, high = 4294967295.0; break;
    case qk_def::vtInt8: low = -128, high = 127; break;
    case qk_def::vtInt16: low = -32768, high = 32767; break;
    case qk_def::vtInt32: low = -2147483648.0, high = 2147483647.0; break;
    case qk_def::vtReal: low = -3.4028234663852886e38, high = 3.4028234663852886e38; break;
    default: low = std::numeric_limits<double>::lowest(), high = std::numeric_limits<double>::max(); break;
  }
}

}  // namespace

double CRecipeItem::MinValue() const {
  double low = 0, high = 0;
  TypeLimits(inputType, low, high);
  // A range end still at the extreme of double counts as not set, and the type's limit takes its
  // place. The narrower of range and field wins: length 3 without decimals in a vtCard8 gives
  // max(-99, 0) = 0 here and min(999, 255) = 255 in MaxValue.
  const double range = rangeFrom == std::numeric_limits<double>::lowest() ? low : rangeFrom;
  return std::max(FieldLimit(*this, true), range);
}

double CRecipeItem::MaxValue() const {
  double low = 0, high = 0;
  TypeLimits(inputType, low, high);
  const double range = rangeTo == std::numeric_limits<double>::max() ? high : rangeTo;
  return std::min(FieldLimit(*this, false), range);
}

}  // namespace vi_rcp
