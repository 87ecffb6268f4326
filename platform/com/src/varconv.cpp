// Currency, dates and decimals to and from text in the user's locale
// (com/variant.h).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "com/variant.h"
#include "w32/codepage.h"
#include "w32/locale.h"
#include "w32/calendar.h"
#include "w32/time.h"

namespace w32 {

namespace {

using U128 = unsigned __int128;

// A CY counts ten-thousandths: 1.25 is stored as 12500.
constexpr std::int64_t kCyScale = 10000;
constexpr int kMaxDecimalScale = 28;
// The magnitude of a DECIMAL has 96 bits, so values must stay below this.
constexpr U128 kDecimalLimit = U128(1) << 96;
// The range of DATE: 1 January 100 to 31 December 9999.
constexpr double kMinDate = -657434.0;
// Exclusive: the day after 31 December 9999, so that every time on that last day is still in
// range.
constexpr double kMaxDate = 2958466.0;
constexpr std::size_t kMaxTextChars = 1024;

std::string LocaleText(LCTYPE item) {
  char buf[32];
  // The returned length is 0 on failure, which becomes an empty string; callers must cope with
  // that.
  int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, item, buf, sizeof buf);
  return n > 0 ? std::string(buf) : std::string();
}

std::string DecimalSeparator() {
  std::string s = LocaleText(LOCALE_SDECIMAL);
  return s.empty() ? std::string(",") : s;
}

HRESULT ToBStr(const std::string& text, BSTR* out) {
  if (!out) return E_INVALIDARG;
  std::u16string w = Cp1250ToUtf16(text);
  *out = SysAllocStringLen(w.data(), UINT(w.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The text of a wide argument in CP1250, trimmed; false for null or
// overlong input.
bool Narrow(const OLECHAR* text, std::string& out) {
  if (!text) return false;
  std::size_t n = 0;
  while (text[n]) {
    // Exactly 1024 characters are accepted and one more is refused, before anything is converted.
    if (++n > kMaxTextChars) return false;
  }
  out = Utf16ToCp1250(std::u16string_view(text, n));
  std::size_t b = out.find_first_not_of(" \t");
  // Blank text succeeds with an empty result; the callers refuse it as a number or a date.
  if (b == std::string::npos) {
    out.clear();
    return true;
  }
  std::size_t e = out.find_last_not_of(" \t");
  out = out.substr(b, e - b + 1);
  return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number: sign, digits, the locale's separator (or a point) and
// digits. The digits without the separator, how many followed it, and the
// sign.
bool SplitNumber(const std::string& s, bool& negative, std::string& digits, int& fraction) {
  std::size_t i = 0;
  negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  const std::string sep = DecimalSeparator();
  digits.clear();
  // -1 means no separator seen yet. Once one is found the count starts at 0, and a second
  // separator fails the whole text.
  fraction = -1;
  bool any = false;
  while (i < s.size()) {
    if (IsDigit(s[i])) {
      digits += s[i++];
      any = true;
      if (fraction >= 0) ++fraction;
    } else if (fraction < 0 && (s.compare(i, sep.size(), sep) == 0 || s[i] == '.')) {
      i += s[i] == '.' && s.compare(i, sep.size(), sep) != 0 ? 1 : sep.size();
      fraction = 0;
    } else {
      return false;
    }
  }
  if (fraction < 0) fraction = 0;
  // At least one digit is required, so a lone sign or separator fails, while "5." and ".5" pass.
  return any;
}

// Drops trailing zeros, and the separator with them when nothing is left: 3 and 1400 give 3 and
// 14, 3 and 00 give just 3.
std::string FractionText(std::string intPart, std::string frac) {
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) intPart += DecimalSeparator() + frac;
  return intPart;
}

std::string U128ToText(U128 v) {
  std::string s;
  // Runs at least once, so that 0 gives "0" and not an empty string.
  do {
    s.insert(s.begin(), char('0' + int(v % 10)));
    v /= 10;
  } while (v);
  return s;
}

// The day number of 30 December 1899, day 0 of DATE.
const std::int64_t kDateEpoch = DaysFromCivil(1899, 12, 30);

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToLower1250(a[i]) != ToLower1250(b[i])) return false;
  return true;
}

}  // namespace

// --- Currency ------------------------------------------------------------------------

HRESULT VarBstrFromCy(CY value, LCID, ULONG, BSTR* out) {
  const bool negative = value.int64 < 0;
  // Negated as unsigned because the lowest 64-bit value has no positive counterpart.
  const std::uint64_t mag = negative ? 0 - std::uint64_t(value.int64) : std::uint64_t(value.int64);
  std::string frac = std::to_string(mag % kCyScale);
  // Leading zeros matter in the fraction: 10050 leaves 50, which must become 0050 for 1.005 and
  // not 1.5.
  frac.insert(0, 4 - frac.size(), '0');
  std::string text = FractionText(std::to_string(mag / kCyScale), frac);
  if (negative) text.insert(text.begin(), '-');
  return ToBStr(text, out);
}

HRESULT VarCyFromStr(const OLECHAR* text, LCID, ULONG, CY* out) {
  if (!out) return E_INVALIDARG;
  std::string s, digits;
  bool negative;
  int fraction;
  if (!Narrow(text, s) || !SplitNumber(s, negative, digits, fraction)) return DISP_E_TYPEMISMATCH;
  // Four places kept; the rest rounds half to even.
  U128 whole = 0;
  // The integer digits and up to four after the separator. For 1.23455 this is 5, so whole becomes
  // 12345.
  std::size_t keep = digits.size() - std::size_t(fraction) + std::size_t(std::min(fraction, 4));
  for (std::size_t i = 0; i < keep; ++i) {
    whole = whole * 10 + U128(digits[i] - '0');
    // Stops long inputs before the 128-bit value can wrap; the exact limit is tested after
    // rounding.
    if (whole > (U128(1) << 64)) return DISP_E_OVERFLOW;
  }
  // Short fractions are scaled up: 1.23 gives 123, then 12300.
  for (int i = fraction; i < 4; ++i) whole *= 10;
  if (keep < digits.size()) {
    int first = digits[keep] - '0';
    bool rest = digits.find_first_not_of('0', keep + 1) != std::string::npos;
    // An exact half goes to the even neighbour: 1.23455 becomes 12346, 1.23445 stays 12344, and
    // 1.234451 becomes 12345 because a digit follows the 5.
    if (first > 5 || (first == 5 && (rest || (whole & 1)))) ++whole;
  }
  // The negative side reaches one further than the positive, and rounding may have just crossed
  // the limit.
  const U128 limit = negative ? (U128(1) << 63) : (U128(1) << 63) - 1;
  if (whole > limit) return DISP_E_OVERFLOW;
  out->int64 = negative ? std::int64_t(0 - std::uint64_t(whole)) : std::int64_t(std::uint64_t(whole));
  return S_OK;
}

// --- Decimal -------------------------------------------------------------------------

HRESULT VarBstrFromDec(const DECIMAL* value, LCID, ULONG, BSTR* out) {
  if (!value || !out || value->scale > kMaxDecimalScale || (value->sign & ~DECIMAL_NEG)) return E_INVALIDARG;
  U128 mag = (U128(value->Hi32) << 64) | value->Lo64;
  std::string digits = U128ToText(mag);
  // Pads so that at least one digit stands before the separator: magnitude 5 with scale 2 becomes
  // 005, split into 0 and 05.
  if (digits.size() <= value->scale) digits.insert(0, value->scale + 1 - digits.size(), '0');
  std::size_t split = digits.size() - value->scale;
  std::string text = FractionText(digits.substr(0, split), digits.substr(split));
  // A negative zero is written without its sign.
  if ((value->sign & DECIMAL_NEG) && mag != 0) text.insert(text.begin(), '-');
  return ToBStr(text, out);
}

HRESULT VarDecFromStr(const OLECHAR* text, LCID, ULONG, DECIMAL* out) {
  if (!out) return E_INVALIDARG;
  std::string s, digits;
  bool negative;
  int fraction;
  if (!Narrow(text, s) || !SplitNumber(s, negative, digits, fraction)) return DISP_E_TYPEMISMATCH;
  const std::size_t intDigits = digits.size() - std::size_t(fraction);
  U128 mag = 0;
  for (std::size_t i = 0; i < intDigits; ++i) {
    mag = mag * 10 + U128(digits[i] - '0');
    // Integer digits cannot be dropped, so too many of them are an overflow; surplus fraction
    // digits only cost precision.
    if (mag >= kDecimalLimit) return DISP_E_OVERFLOW;
  }
  // Fraction digits while they fit (at most 28); the next one rounds.
  int scale = 0;
  std::size_t i = intDigits;
  // Trailing zeros count towards the scale: 1.50 is stored as 150 with scale 2.
  for (; i < digits.size() && scale < kMaxDecimalScale; ++i) {
    U128 next = mag * 10 + U128(digits[i] - '0');
    if (next >= kDecimalLimit) break;
    mag = next;
    ++scale;
  }
  // Looks at the first dropped digit alone, so a half rounds away from zero, unlike currency. At
  // the largest magnitude the digit is dropped without rounding.
  if (i < digits.size() && digits[i] >= '5' && mag + 1 < kDecimalLimit) ++mag;
  out->wReserved = 0;
  out->scale = BYTE(scale);
  // Set after rounding, so a value that ends as zero carries no sign.
  out->sign = negative && mag != 0 ? DECIMAL_NEG : 0;
  out->Hi32 = ULONG(mag >> 64);
  out->Lo64 = std::uint64_t(mag);
  return S_OK;
}

// --- Dates ---------------------------------------------------------------------------

HRESULT VarBstrFromDate(DATE value, LCID, ULONG, BSTR* out) {
  if (!out) return E_INVALIDARG;
  // Written as a negated range test so that NaN, which fails every comparison, is refused as well.
  if (!(value >= kMinDate && value < kMaxDate)) return E_INVALIDARG;
  // The integer part counts days, the fraction (of either sign) the time.
  double dayPart = std::trunc(value);
  // The absolute value makes time run forward before day 0 too: -1.25 is 06:00 on day -1, 29
  // December 1899.
  std::int64_t seconds = std::llround(std::fabs(value - dayPart) * 86400.0);
  std::int64_t day = std::int64_t(dayPart);
  if (seconds >= 86400) {
    seconds -= 86400;
    day += value < 0 ? -1 : 1;
  }
  SYSTEMTIME st{};
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(kDateEpoch + day, y, m, d);
  st.wYear = WORD(y);
  st.wMonth = WORD(m);
  st.wDay = WORD(d);
  st.wHour = WORD(seconds / 3600);
  st.wMinute = WORD(seconds / 60 % 60);
  st.wSecond = WORD(seconds % 60);
  char date[80] = {}, time[80] = {};
  std::string text;
  // Day 0 stands for a time without a date, so only the time is written. On other days midnight
  // leaves the time out.
  if (day != 0 && GetDateFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, date, sizeof date) > 0) text = date;
  if ((day == 0 || seconds != 0) && GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, time, sizeof time) > 0) {
    if (!text.empty()) text += ' ';
    text += time;
  }
  return ToBStr(text, out);
}

HRESULT VarDateFromStr(const OLECHAR* text, LCID, ULONG, DATE* out) {
  if (!out) return E_INVALIDARG;
  std::string s;
  if (!Narrow(text, s) || s.empty()) return DISP_E_TYPEMISMATCH;
  // Numbers and what separates them: up to three date parts (separated by
  // '.', '/', '-' and blanks), then a time h:mm[:ss] with an optional
  // designator.
  int dateParts[3] = {};
  int nDate = 0;
  int timeParts[3] = {};
  int nTime = 0;
  std::string designator;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  auto number = [&](int& v) {
    if (i >= s.size() || !IsDigit(s[i])) return false;
    v = 0;
    int n = 0;
    while (i < s.size() && IsDigit(s[i])) {
      // More than four digits in a row fail; the caller then stops with text left over, which is
      // refused after the loop.
      if (++n > 4) return false;
      v = v * 10 + (s[i++] - '0');
    }
    return true;
  };
  while (i < s.size()) {
    skipBlanks();
    int v;
    if (!number(v)) break;
    // The colon must follow the number directly. In 1.2.2000 10:30 the 10 is the fourth number and
    // is accepted only because of its colon.
    if (i < s.size() && s[i] == ':') {  // the time starts here
      timeParts[nTime++] = v;
      while (i < s.size() && s[i] == ':' && nTime < 3) {
        ++i;
        if (!number(timeParts[nTime])) return DISP_E_TYPEMISMATCH;
        ++nTime;
      }
      skipBlanks();
      // Whatever follows the time must be a designator, so the ":4" of 1:2:3:4 ends up here and
      // matches nothing.
      designator = s.substr(i);
      i = s.size();
      break;
    }
    if (nDate == 3) return DISP_E_TYPEMISMATCH;
    dateParts[nDate++] = v;
    skipBlanks();
    if (i < s.size() && (s[i] == '.' || s[i] == '/' || s[i] == '-')) ++i;
  }
  // A date needs all three parts or none, so day and month alone are refused; a time alone belongs
  // to day 0.
  if (i < s.size() || (nDate != 0 && nDate != 3) || (nDate == 0 && nTime == 0)) return DISP_E_TYPEMISMATCH;
  if (nTime == 1) return DISP_E_TYPEMISMATCH;
  std::int64_t day = 0;
  if (nDate == 3) {
    int y, m, d;
    std::string order = LocaleText(LOCALE_IDATE);
    // LOCALE_IDATE is 0 for month first and 2 for year first; other answers, including none, are
    // read as day first.
    if (order == "0") m = dateParts[0], d = dateParts[1], y = dateParts[2];
    else if (order == "2") y = dateParts[0], m = dateParts[1], d = dateParts[2];
    else d = dateParts[0], m = dateParts[1], y = dateParts[2];
    if (y < 100) y += y < 30 ? 2000 : 1900;  // two-digit years: 1930 to 2029
    // The month is tested before DaysInMonth uses it. The year range matches that of DATE.
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || unsigned(d) > DaysInMonth(y, unsigned(m)))
      return DISP_E_TYPEMISMATCH;
    day = DaysFromCivil(y, unsigned(m), unsigned(d)) - kDateEpoch;
  }
  double fraction = 0;
  if (nTime >= 2) {
    int h = timeParts[0], mi = timeParts[1], se = nTime == 3 ? timeParts[2] : 0;
    if (!designator.empty()) {
      bool pm;
      if (EqualsNoCase(designator, LocaleText(LOCALE_S2359)) || EqualsNoCase(designator, "PM")) pm = true;
      else if (EqualsNoCase(designator, LocaleText(LOCALE_S1159)) || EqualsNoCase(designator, "AM")) pm = false;
      else return DISP_E_TYPEMISMATCH;
      if (h < 1 || h > 12) return DISP_E_TYPEMISMATCH;
      // 12 becomes 0 before the afternoon is added: 12 AM is 0, 12 PM is 12 and 1 PM is 13.
      h = h % 12 + (pm ? 12 : 0);
    }
    if (h > 23 || mi > 59 || se > 59) return DISP_E_TYPEMISMATCH;
    // 06:00 is 21600 seconds, or 0.25. On day -1 it is subtracted, giving -1.25, which
    // VarBstrFromDate reads back as the same time.
    fraction = double(h * 3600 + mi * 60 + se) / 86400.0;
  }
  // Before day 0 the fraction still counts forward in the day.
  *out = day < 0 ? double(day) - fraction : double(day) + fraction;
  return S_OK;
}

}  // namespace w32
