// Number and text conversions. The narrow and wide forms share one template
// each; real texts are built as ASCII first and then written into the
// destination within its capacity.
#include "rtbase/convert.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "rtbase/str.h"

namespace rtbase {

namespace {

using U64 = std::uint64_t;
constexpr char kDigits[] = "0123456789ABCDEF";

DWORD ClampBase(DWORD base) { return base < 2 ? 2 : (base > 16 ? 16 : base); }

inline U64 Cap(DWORD n) { return U64(n) + 1; }

template <class C>
DWORD Len(DWORD n, const C* s) {
  if constexpr (sizeof(C) == 1)
    return StrLength(n, s);
  else
    return StrLengthW(n, s);
}

// Writes text into s within its capacity; ok false when it was cut.
template <class C>
void Put(const std::string& text, DWORD n, C* s, bool& ok) {
  U64 k = text.size();
  if (k > Cap(n)) {
    k = Cap(n);
    ok = false;
  }
  for (U64 i = 0; i < k; ++i) s[i] = C(static_cast<unsigned char>(text[i]));
  if (k <= n) s[k] = 0;
}

// ---- integers

template <class C>
void UnsignedToStr(bool negative, std::uint32_t mag, DWORD n, C* s, DWORD base, bool& ok) {
  ok = true;
  base = ClampBase(base);
  U64 at = 0;
  if (negative) s[at++] = C('-');  // index 0 always exists
  const U64 first = at;
  do {
    if (at > n) {
      ok = false;
      break;
    }
    s[at++] = C(kDigits[mag % base]);
    mag /= base;
  } while (mag != 0);
  if (at <= n) s[at] = 0;
  for (U64 i = first, j = at - 1; i < j; ++i, --j) {
    const C t = s[i];
    s[i] = s[j];
    s[j] = t;
  }
}

// The common parse of StrToInt and StrToCard: the value modulo 2^32, the
// sign, and ok.
template <class C>
std::uint32_t ParseUnsigned(DWORD n, const C* s, DWORD base, bool& negative, bool& ok) {
  ok = true;
  base = ClampBase(base);
  const DWORD l = Len(n, s);
  DWORD i = 0;
  negative = false;
  if (i < l && (s[i] == C('+') || s[i] == C('-'))) {
    negative = s[i] == C('-');
    ++i;
  }
  if (i >= l) {
    ok = false;
    return 0;
  }
  std::uint32_t value = 0;
  for (; i < l; ++i) {
    char16_t c = s[i];
    if constexpr (sizeof(C) == 1) c = static_cast<unsigned char>(s[i]);
    if (c >= 'a' && c <= 'f') c = char16_t(c - 32);
    DWORD d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else {
      ok = false;
      break;
    }
    if (d >= base) ok = false;
    const U64 next = U64(value) * base + d;
    if (next > 0xFFFFFFFFull) ok = false;
    value = static_cast<std::uint32_t>(next);
  }
  return value;
}

template <class C>
qk::LONG ToInt(DWORD n, const C* s, DWORD base, bool& ok) {
  bool negative;
  const std::uint32_t v = ParseUnsigned(n, s, base, negative, ok);
  if (v > 2147483647u) ok = false;
  return static_cast<qk::LONG>(negative ? 0u - v : v);
}

template <class C>
DWORD ToCard(DWORD n, const C* s, DWORD base, bool& ok) {
  bool negative;
  const std::uint32_t v = ParseUnsigned(n, s, base, negative, ok);
  if (negative) ok = false;
  return v;
}

// ---- text to real

template <class C>
double ToReal(DWORD n, const C* s, bool& ok) {
  ok = true;
  const DWORD l = Len(n, s);
  auto at = [&](DWORD i) -> char16_t {
    if constexpr (sizeof(C) == 1)
      return static_cast<unsigned char>(s[i]);
    else
      return s[i];
  };
  auto digit = [&](DWORD i) { return at(i) >= '0' && at(i) <= '9'; };
  DWORD i = 0;
  bool negative = false;
  if (i < l && (at(i) == '+' || at(i) == '-')) {
    negative = at(i) == '-';
    ++i;
  }
  double m = 0;
  while (i < l && digit(i)) m = m * 10 + (at(i++) - '0');
  long long f = 0;
  if (i < l && at(i) == '.') {
    ++i;
    while (i < l && digit(i)) {
      m = m * 10 + (at(i++) - '0');
      ++f;
    }
  }
  long long e = 0;
  if (i < l) {
    if (at(i) != 'E' && at(i) != 'e') {
      ok = false;
      return 0;
    }
    if (i == 0) {
      ok = false;
      return 0;
    }
    ++i;
    bool eneg = false;
    if (i < l && (at(i) == '+' || at(i) == '-')) {
      eneg = at(i) == '-';
      ++i;
    }
    if (i >= l) {
      ok = false;
      return 0;
    }
    for (; i < l; ++i) {
      if (!digit(i)) {
        ok = false;
        return 0;
      }
      if (e < 100000000) e = e * 10 + (at(i) - '0');  // far beyond any double
    }
    if (eneg) e = -e;
  }
  // A zero mantissa is zero whatever the exponent: 0 times a power that
  // overflowed to infinity would give NaN.
  if (m == 0) return negative ? -0.0 : 0.0;
  const long long q = e - f;
  double p = 1.0;
  for (long long k = q < 0 ? -q : q; k > 0 && !std::isinf(p); --k) p *= 10.0;
  const double r = q < 0 ? m / p : m * p;
  return negative ? -r : r;
}

// ---- fixed-point text

// y rounded to an integer, nearest with ties to even (as the processor's
// packed decimal store rounds by default).
double RoundHalfEven(double y) {
  const double fl = std::floor(y);
  const double diff = y - fl;
  if (diff > 0.5) return fl + 1;
  if (diff < 0.5) return fl;
  return std::fmod(fl, 2.0) == 0 ? fl : fl + 1;
}

constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

template <class C>
void FixToStr(INT places, double x, DWORD n, C* s, bool& ok) {
  ok = true;
  if (places > 17) places = 17;
  if (places < 0) places = 0;
  if (!(std::fabs(x) < 1e18)) {  // also a value that is not a number
    s[0] = C('?');
    if (n >= 1) s[1] = 0;
    ok = false;
    return;
  }
  double y = x * kPow10[places];
  while (std::fabs(y) >= 1e18 && places > 0) {
    --places;
    y = x * kPow10[places];
  }
  const double r = RoundHalfEven(y);
  const bool negative = std::signbit(y);  // rounding to zero keeps the sign
  U64 mag = static_cast<U64>(std::fabs(r));
  int digits[18];
  for (int k = 0; k < 18; ++k) {
    digits[k] = int(mag % 10);
    mag /= 10;
  }
  U64 at = 0;
  auto put = [&](char c) {
    if (at > n) {
      ok = false;
      return false;
    }
    s[at++] = C(c);
    return true;
  };
  if (negative && !put('-')) return;
  bool started = false;
  for (int k = 17; k >= 0; --k) {
    if (!started && digits[k] == 0 && k > places) continue;
    started = true;
    if (!put(char('0' + digits[k]))) return;
    if (k == places && places > 0 && !put('.')) return;
  }
  if (at <= n) s[at] = 0;
}

std::string FixText(INT places, double x, bool& ok) {
  char buf[64];
  FixToStr(places, x, 63, buf, ok);
  return buf;
}

// ---- exponent and general forms

std::string Printf(const char* format, int width, int precision, double x) {
  char buf[512];
  const int k = std::snprintf(buf, sizeof buf, format, width, precision, x);
  if (k < 0) return {};
  return std::string(buf, std::size_t(k) < sizeof buf ? std::size_t(k) : sizeof buf - 1);
}

// The system's runtime library prints at least three exponent digits.
std::string ThreeDigitExponent(std::string t) {
  const auto e = t.find('E');
  if (e == std::string::npos || e + 1 >= t.size()) return t;
  const std::size_t d = e + 2;  // after the sign
  const std::size_t count = t.size() - d;
  if (count < 3) t.insert(d, 3 - count, '0');
  return t;
}

// The mantissa with the exponent as "E", its sign and its digits.
std::string WithExponent(std::string m, long e) {
  m += 'E';
  m += e < 0 ? '-' : '+';
  m += std::to_string(e < 0 ? -e : e);
  return m;
}

// Trailing zeros of the decimals go, and the point with them when no decimal
// remains.
void TrimDecimals(std::string& m) {
  if (m.find('.') == std::string::npos) return;
  while (!m.empty() && m.back() == '0') m.pop_back();
  if (!m.empty() && m.back() == '.') m.pop_back();
}

std::string ExpText(INT digits, bool eng, double x, bool& ok) {
  if (digits > 17) digits = 17;
  if (digits < 1) digits = 1;
  std::string t = ThreeDigitExponent(Printf("%*.*E", digits + 1, digits - 1, x));
  if (t.empty()) {
    ok = false;
    return t;
  }
  const auto epos = t.find('E');
  if (t.find('.') == std::string::npos || epos == std::string::npos) return t;
  long e = std::strtol(t.c_str() + epos + 1, nullptr, 10);
  std::string m = t.substr(0, epos);
  if (eng) {
    const long target = e >= 0 ? 3 * (e / 3) : -(3 * ((-e + 2) / 3));
    const long shift = e - target;  // 0, 1 or 2 places to the right
    if (shift > 0) {
      const auto dot = m.find('.');
      std::string decimals = m.substr(dot + 1);
      while (long(decimals.size()) < shift) decimals += '0';
      std::string moved = m.substr(0, dot);
      moved.append(decimals, 0, std::size_t(shift));
      if (decimals.size() > std::size_t(shift)) {
        moved += '.';
        moved.append(decimals, std::size_t(shift), std::string::npos);
      }
      m = std::move(moved);
      e = target;
    }
  }
  TrimDecimals(m);
  return WithExponent(std::move(m), e);
}

std::string GeneralText(INT digits, bool eng, double x, DWORD n, bool& ok) {
  if (digits <= 0 || digits > 15) digits = 15;
  if (n < DWORD(digits)) digits = n <= 2 ? 1 : INT(n) - 2;
  if (eng) return ExpText(digits, true, x, ok);
  const double ax = std::fabs(x);
  if (ax > 1e-14 && ax < 1 && int(-std::log10(ax) + 0.2) < digits) {
    std::string t = FixText(digits, x, ok);
    TrimDecimals(t);
    return t;
  }
  std::string t = ThreeDigitExponent(Printf("%*.*G", digits + 1, digits - 1, x));
  if (t.empty()) {
    ok = false;
    return t;
  }
  t.erase(0, t.find_first_not_of(' '));
  const auto epos = t.find('E');
  if (epos == std::string::npos) {
    TrimDecimals(t);
    return t;
  }
  std::string m = t.substr(0, epos);
  if (m.find('.') == std::string::npos) return t;  // keeps the exponent as printed
  TrimDecimals(m);
  return WithExponent(std::move(m), std::strtol(t.c_str() + epos + 1, nullptr, 10));
}

template <class C>
void ExpToStr(INT digits, bool eng, double x, DWORD n, C* s, bool& ok) {
  ok = true;
  Put(ExpText(digits, eng, x, ok), n, s, ok);
}

template <class C>
void GeneralToStr(INT digits, bool eng, double x, DWORD n, C* s, bool& ok) {
  ok = true;
  Put(GeneralText(digits, eng, x, n, ok), n, s, ok);
}

}  // namespace

void IntToStr(qk::LONG v, DWORD n, char* s, DWORD base, bool& ok) {
  UnsignedToStr(v < 0, v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v), n, s, base, ok);
}
void IntToStrW(qk::LONG v, DWORD n, char16_t* s, DWORD base, bool& ok) {
  UnsignedToStr(v < 0, v < 0 ? 0u - std::uint32_t(v) : std::uint32_t(v), n, s, base, ok);
}
void CardToStr(DWORD v, DWORD n, char* s, DWORD base, bool& ok) { UnsignedToStr(false, v, n, s, base, ok); }
void CardToStrW(DWORD v, DWORD n, char16_t* s, DWORD base, bool& ok) { UnsignedToStr(false, v, n, s, base, ok); }

qk::LONG StrToInt(DWORD n, const char* s, DWORD base, bool& ok) { return ToInt(n, s, base, ok); }
qk::LONG StrToIntW(DWORD n, const char16_t* s, DWORD base, bool& ok) { return ToInt(n, s, base, ok); }
DWORD StrToCard(DWORD n, const char* s, DWORD base, bool& ok) { return ToCard(n, s, base, ok); }
DWORD StrToCardW(DWORD n, const char16_t* s, DWORD base, bool& ok) { return ToCard(n, s, base, ok); }

double StrToReal(DWORD n, const char* s, bool& ok) { return ToReal(n, s, ok); }
double StrToRealW(DWORD n, const char16_t* s, bool& ok) { return ToReal(n, s, ok); }

void FixLngRealToStr(INT places, double x, DWORD n, char* s, bool& ok) { FixToStr(places, x, n, s, ok); }
void FixLngRealToStrW(INT places, double x, DWORD n, char16_t* s, bool& ok) { FixToStr(places, x, n, s, ok); }

void LngRealToExpStr(INT digits, bool eng, double x, DWORD n, char* s, bool& ok) { ExpToStr(digits, eng, x, n, s, ok); }
void LngRealToExpStrW(INT digits, bool eng, double x, DWORD n, char16_t* s, bool& ok) {
  ExpToStr(digits, eng, x, n, s, ok);
}

void LngRealToStr(INT digits, bool eng, double x, DWORD n, char* s, bool& ok) { GeneralToStr(digits, eng, x, n, s, ok); }
void LngRealToStrW(INT digits, bool eng, double x, DWORD n, char16_t* s, bool& ok) {
  GeneralToStr(digits, eng, x, n, s, ok);
}

void FixLngRealToLocaleStr(INT places, double x, DWORD n, char* s, bool& ok) {
  if (places > 15) places = 15;
  if (places <= 0) places = 1;
  // Formatted in the "C" convention, then given the locale's separator, so
  // that no process-wide locale changes under other threads.
  std::string t = Printf("%*.*f", places, places, x);
  ok = !t.empty();
  const auto dot = t.find('.');
  if (dot != std::string::npos) t[dot] = ',';
  Put(t, n, s, ok);
}

}  // namespace rtbase
