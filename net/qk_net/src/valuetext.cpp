// Values as text, value/text comparison and driver string values.
#include "qk_net/valuetext.h"

#include <cmath>
#include <cstring>
#include <string>

#include "rtbase/codepage.h"
#include "rtbase/convert.h"
#include "rtbase/math.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_def {

namespace {

const char kTrue[] = "true";
const char kFalse[] = "false";

void PutA(DWORD high, char* buffer, const char* text) {
  rtbase::StrAssign(high, buffer, DWORD(std::strlen(text)), text);
}
void PutW(DWORD high, char16_t* buffer, const char* text) {
  DWORD i = 0;
  for (; text[i] && i <= high; ++i) buffer[i] = char16_t(static_cast<unsigned char>(text[i]));
  if (i <= high) buffer[i] = 0;
}

// The number of a value written by the plain bounded form into s (64
// characters); false for a value that is not numeric.
bool PlainNumber(const TValue& v, DWORD high, char* s) {
  bool ok = true;
  switch (v.Type) {
    case 3: rtbase::CardToStr(v.Card8, high, s, 10, ok); return true;
    case 4: rtbase::CardToStr(v.Card16, high, s, 10, ok); return true;
    case 5: rtbase::CardToStr(v.Card32, high, s, 10, ok); return true;
    case 6: rtbase::IntToStr(v.Int8, high, s, 10, ok); return true;
    case 7: rtbase::IntToStr(v.Int16, high, s, 10, ok); return true;
    case 8:
    case 21: rtbase::IntToStr(v.Int32, high, s, 10, ok); return true;
    case 9: rtbase::LngRealToStr(15, false, double(v.Real), high, s, ok); return true;
    case 10:
    case 20: rtbase::LngRealToStr(15, false, v.LongReal, high, s, ok); return true;
    default: return false;
  }
}
// The wide form of PlainNumber: the same digits, widened (they are ASCII).
bool PlainNumberW(const TValue& v, DWORD high, char16_t* s) {
  char narrow[64];
  if (!PlainNumber(v, high < sizeof narrow - 1 ? high : DWORD(sizeof narrow - 1), narrow)) return false;
  PutW(high, s, narrow);
  return true;
}

void SetEmptyA(TDStringA*& out) {
  if (out) out->length = 0;
}
void SetEmptyW(TDStringW*& out) {
  if (out) out->length = 0;
}

// Characters of a type-15 value; nothing for a nil pointer.
DWORD DrvCount(const TValue& v) { return v.DrvChars ? v.DrvCount : 0; }

}  // namespace

// --- Plain text -------------------------------------------------------------------------

void ValueToStringA(const TValue& v, BOOLEAN, DWORD high, char* buffer) {
  switch (v.Type) {
    case 2: PutA(high, buffer, v.Boolean ? kTrue : kFalse); return;
    case 14: utilkit::DStrToArray(high, buffer, v.String); return;
    case 15: DrvValueToStringA(v, 0, high, buffer); return;
    default:
      if (!PlainNumber(v, high, buffer)) buffer[0] = 0;
      return;
  }
}

void ValueToStringW(const TValue& v, BOOLEAN, DWORD high, char16_t* buffer) {
  switch (v.Type) {
    case 2: PutW(high, buffer, v.Boolean ? kTrue : kFalse); return;
    case 14: utilkit::WDStrToArray(high, buffer, v.StringW); return;
    case 15: DrvValueToStringW(v, 0, high, buffer); return;
    default:
      if (!PlainNumberW(v, high, buffer)) buffer[0] = 0;
      return;
  }
}

void ValueToDStringA(const TValue& v, BOOLEAN, TDStringA*& out) {
  switch (v.Type) {
    case 2: utilkit::DStrAssignArray(out, v.Boolean ? 3 : 4, v.Boolean ? kTrue : kFalse); return;
    case 14:
      if (out != v.String) utilkit::DStrAssign(out, v.String);
      return;
    case 15: DrvValueToDStringA(v, 0, out); return;
    default:
      if (IsNumericType(v.Type))
        utilkit::DStrFromReal(out, ValueToLongReal(v, 0));
      else
        SetEmptyA(out);
      return;
  }
}

void ValueToDStringW(const TValue& v, BOOLEAN, TDStringW*& out) {
  switch (v.Type) {
    case 2:
      utilkit::WDStrAssignArray(out, v.Boolean ? 3 : 4, v.Boolean ? u"true" : u"false");
      return;
    case 14:
      if (out != v.StringW) utilkit::WDStrAssign(out, v.StringW);
      return;
    case 15: DrvValueToDStringW(v, 0, out); return;
    default:
      if (IsNumericType(v.Type))
        utilkit::WDStrFromReal(out, ValueToLongReal(v, 0));
      else
        SetEmptyW(out);
      return;
  }
}

// --- Decimal places ----------------------------------------------------------------------

void ValueToStringDecPlaces(const TValue& v, qk::INT places, DWORD high, char* buffer) {
  char s[64] = {};
  switch (v.Type) {
    case 2: case 14: case 15: ValueToStringA(v, 0, high, buffer); return;
    case 9: case 10: case 20: {
      double x = ValueToLongReal(v, 0);
      const double half = 0.5 * rtbase::Power(10.0, -double(places));
      x = x >= 0 ? x + half : x - half;
      bool ok = true;
      rtbase::LngRealToStr(15, false, x, 63, s, ok);
      break;
    }
    default:
      if (!PlainNumber(v, 63, s)) {
        buffer[0] = 0;
        return;
      }
      break;
  }
  std::string t(s);
  const std::size_t point = t.find('.');
  if (places == 0) {
    if (point != std::string::npos) t.resize(point);
  } else if (places > 0) {
    if (point != std::string::npos && t.size() > point + 1 + std::size_t(places)) t.resize(point + 1 + places);
  } else {
    if (point != std::string::npos) t.resize(point);
    const std::size_t n = std::size_t(-std::int64_t(places));
    if (t.size() <= n)
      t = "0";
    else
      for (std::size_t i = t.size() - n; i < t.size(); ++i) t[i] = '0';
  }
  PutA(high, buffer, t.c_str());
}

void ValueToDStringDecPlaces(const TValue& v, qk::INT places, TDStringA*& out) {
  char s[32] = {};
  ValueToStringDecPlaces(v, places, 31, s);
  utilkit::DStrAssignArray(out, 31, s);
}

// --- Picture masks ---------------------------------------------------------------------

namespace {

bool IsDigitPos(char c) { return c == '#' || c == '@' || c == '*'; }

// Rewrites an exponent form ("1.5E+20", "2E-7") as plain digits.
void ExpandExponent(std::string& s) {
  const std::size_t e = s.find('E');
  if (e == std::string::npos) return;
  int exp = 0;
  bool neg = false;
  std::size_t i = e + 1;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) exp = exp * 10 + (s[i] - '0');
  if (neg) exp = -exp;
  s.resize(e);
  std::string sign;
  if (!s.empty() && s[0] == '-') {
    sign = "-";
    s.erase(0, 1);
  }
  const std::size_t point = s.find('.');
  std::size_t intDigits = point == std::string::npos ? s.size() : point;
  if (point != std::string::npos) s.erase(point, 1);
  // The point now belongs after intDigits + exp digits.
  const long pos = long(intDigits) + exp;
  if (pos <= 0) {
    s = "0." + std::string(std::size_t(-pos), '0') + s;
  } else if (std::size_t(pos) >= s.size()) {
    s.append(std::size_t(pos) - s.size(), '0');
  } else {
    s.insert(std::size_t(pos), ".");
  }
  s = sign + s;
}

std::string StarForm(const std::string& mask) {
  std::string o = mask;
  for (char& c : o)
    if (c == '#' || c == '@') c = '*';
  return o;
}

std::string Format(double x, const std::string& mask) {
  if (std::fabs(x) < 1e-15) x = 0.0;
  std::string o = mask;
  char buf[128] = {};
  bool ok = true;
  rtbase::LngRealToStr(15, false, x, 127, buf, ok);
  if (!ok) return StarForm(mask);
  std::string s(buf);
  ExpandExponent(s);

  const std::size_t M = o.size();
  const std::size_t pointInMask = o.find('.');
  const std::size_t P = pointInMask == std::string::npos ? M : pointInMask;
  const std::size_t Q = s.find('.') == std::string::npos ? s.size() : s.find('.');

  bool roundUp = false;
  long lastFrac = -1;  // position of the last fraction digit written
  if (pointInMask != std::string::npos) {
    std::size_t j = Q + 1;
    for (std::size_t i = P + 1; i < o.size() && IsDigitPos(o[i]); ++i) {
      if (j < s.size()) {
        o[i] = s[j];
        roundUp = j + 1 < s.size() && s[j + 1] >= '5' && s[j + 1] <= '9';
        ++j;
        lastFrac = long(i);
      } else if (o[i] == '*') {
        o.resize(i);
        break;
      } else {
        o[i] = '0';
        lastFrac = long(i);
      }
    }
  }

  long k = long(Q) - 1;  // next character of s, right to left
  bool negative = false;
  long minusPos = -1;
  char fill = ' ';
  for (long i = long(P) - 1; i >= 0; --i) {
    const char c = o[std::size_t(i)];
    if (c == '#') {
      if (k >= 0) {
        const char ch = s[std::size_t(k--)];
        o[std::size_t(i)] = ch;
        if (ch == '-') {
          negative = true;
          minusPos = i;
          fill = ' ';
        }
      } else {
        o[std::size_t(i)] = ' ';
      }
    } else if (c == '@') {
      if (k >= 0) {
        const char ch = s[std::size_t(k--)];
        o[std::size_t(i)] = ch;
        if (ch == '-') {
          negative = true;
          minusPos = i;
          fill = '0';
        }
      } else if (!negative) {
        o[std::size_t(i)] = '0';
      } else {
        o[std::size_t(minusPos)] = fill;
        o[std::size_t(i)] = '-';
        minusPos = i;
        fill = '0';
      }
    } else if (c == '*') {
      if (k >= 0) {
        o[std::size_t(i)] = s[std::size_t(k--)];
      } else {
        o.erase(std::size_t(i), 1);
        if (lastFrac >= 0) --lastFrac;
        if (minusPos > i) --minusPos;
      }
    }
  }
  if (k >= 0) return StarForm(mask);

  if (roundUp && lastFrac >= 0) {
    long i = lastFrac;
    bool carry = true;
    for (; i >= 0; --i) {
      char& c = o[std::size_t(i)];
      if (c == '-' || c == '.') continue;
      if (c >= '0' && c <= '8') {
        ++c;
        carry = false;
        break;
      }
      if (c == '9') {
        c = '0';
        continue;
      }
      break;
    }
    if (carry) {
      // The carry needs a new leading digit: a free blank takes it (a minus
      // sign right of that blank moves into it first); otherwise the number
      // does not fit.
      if (i >= 0 && o[std::size_t(i)] == ' ') {
        o[std::size_t(i)] = '1';
        // A minus sign the walk passed over must stay in front of the 1.
        for (long q = i + 1; q <= lastFrac; ++q)
          if (o[std::size_t(q)] == '-') {
            o[std::size_t(i)] = '-';
            o[std::size_t(q)] = '1';
            break;
          }
      } else {
        return StarForm(mask);
      }
    }
  }
  return o;
}

}  // namespace

void FormatNumber(double x, DWORD maskHigh, const char* mask, DWORD high, char* buffer) {
  const DWORD mlen = rtbase::StrLength(maskHigh, mask);
  // The output starts as the mask cut to the output's capacity.
  std::string m(mask, mlen < high + 1 ? mlen : high + 1);
  const std::string o = Format(x, m);
  rtbase::StrAssign(high, buffer, DWORD(o.size()), o.c_str());
  if (o.size() <= high) buffer[o.size()] = 0;
}

void ValueToStringFormat(const TValue& v, DWORD maskHigh, const char* mask, DWORD high, char* buffer) {
  switch (v.Type) {
    case 2: PutA(high, buffer, v.Boolean ? kTrue : kFalse); return;
    case 14: utilkit::DStrToArray(high, buffer, v.String); return;
    case 15: DrvValueToStringA(v, 0, high, buffer); return;
    default:
      if (mask && rtbase::StrLength(maskHigh, mask) > 0)
        FormatNumber(ValueToLongReal(v, 1), maskHigh, mask, high, buffer);
      else
        ValueToStringA(v, 0, high, buffer);
      return;
  }
}

void ValueToStringDFormat(const TValue& v, TDStringA*& mask, DWORD high, char* buffer) {
  char* chars = nullptr;
  DWORD len = 0;
  utilkit::DStrCStr(mask, chars, len);
  if (len > 0)
    ValueToStringFormat(v, len < 511 ? len : 511, chars, high, buffer);
  else
    ValueToStringFormat(v, 0, "", high, buffer);
}

void ValueToDStringFormat(const TValue& v, DWORD maskHigh, const char* mask, TDStringA*& out) {
  char s[512] = {};
  ValueToStringFormat(v, maskHigh, mask, 511, s);
  utilkit::DStrAssignArray(out, 511, s);
}

void ValueToDStringDFormat(const TValue& v, TDStringA*& mask, TDStringA*& out) {
  char s[512] = {};
  ValueToStringDFormat(v, mask, 511, s);
  utilkit::DStrAssignArray(out, 511, s);
}

// --- Comparison with a text --------------------------------------------------------------

namespace {

template <class C>
qk::INT CompareChars(const C* a, DWORD na, const C* b, DWORD nb) {
  const DWORD n = na < nb ? na : nb;
  for (DWORD i = 0; i < n; ++i) {
    const auto x = static_cast<std::make_unsigned_t<C>>(a[i]);
    const auto y = static_cast<std::make_unsigned_t<C>>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (na == nb) return 0;
  return na < nb ? -1 : 1;
}

std::u16string Widen(const char* s, DWORD n) {
  std::u16string w;
  if (n == 0 || !s) return w;
  w.resize(n);
  DWORD room = n;
  rtbase::BufAnsiToWide(s, n, w.data(), room);
  w.resize(room);
  return w;
}

std::string Narrow(const char16_t* s, DWORD n) {
  std::string a;
  if (n == 0 || !s) return a;
  a.resize(n);
  DWORD room = n;
  rtbase::BufWideToAnsi(s, n, a.data(), room);
  a.resize(room);
  return a;
}

// The value's own characters when it is a type-14 or type-15 value.
bool OwnChars(const TValue& v, BOOLEAN wide, const void*& chars, DWORD& n) {
  if (v.Type == 14) {
    if (wide) {
      const char16_t* c = nullptr;
      utilkit::WDStrGet(v.StringW, c, n);
      chars = c;
    } else {
      const char* c = nullptr;
      utilkit::DStrGet(v.String, c, n);
      chars = c;
    }
    return true;
  }
  if (v.Type == 15) {
    chars = v.DrvChars;
    n = DrvCount(v);
    return true;
  }
  return false;
}

qk::INT CompareWithA(const TValue& v, BOOLEAN wide, const char* text, DWORD tn) {
  const void* chars = nullptr;
  DWORD n = 0;
  if (OwnChars(v, wide, chars, n)) {
    if (!wide) return CompareChars(static_cast<const char*>(chars), n, text, tn);
    const std::string a = Narrow(static_cast<const char16_t*>(chars), n);
    return CompareChars(a.data(), DWORD(a.size()), text, tn);
  }
  TDStringA* s = nullptr;
  ValueToDStringA(v, 0, s);
  const char* c = nullptr;
  utilkit::DStrGet(s, c, n);
  const qk::INT r = CompareChars(c, n, text, tn);
  if (s) rtbase::StorageFree(s);
  return r;
}

qk::INT CompareWithW(const TValue& v, BOOLEAN wide, const char16_t* text, DWORD tn) {
  const void* chars = nullptr;
  DWORD n = 0;
  if (OwnChars(v, wide, chars, n)) {
    if (wide) return CompareChars(static_cast<const char16_t*>(chars), n, text, tn);
    const std::u16string w = Widen(static_cast<const char*>(chars), n);
    return CompareChars(w.data(), DWORD(w.size()), text, tn);
  }
  TDStringW* s = nullptr;
  ValueToDStringW(v, 0, s);
  const char16_t* c = nullptr;
  utilkit::WDStrGet(s, c, n);
  const qk::INT r = CompareChars(c, n, text, tn);
  if (s) rtbase::StorageFree(s);
  return r;
}

}  // namespace

qk::INT CompareValueStringA(const TValue& v, BOOLEAN wide, DWORD high, const char* text) {
  return CompareWithA(v, wide, text, text ? rtbase::StrLength(high, text) : 0);
}

qk::INT CompareValueStringW(const TValue& v, BOOLEAN wide, DWORD high, const char16_t* text) {
  return CompareWithW(v, wide, text, text ? rtbase::StrLengthW(high, text) : 0);
}

qk::INT CompareValueDStringA(const TValue& v, BOOLEAN wide, const TDStringA* str) {
  const char* c = nullptr;
  DWORD n = 0;
  utilkit::DStrGet(str, c, n);
  return CompareWithA(v, wide, c, n);
}

qk::INT CompareValueDStringW(const TValue& v, BOOLEAN wide, const TDStringW* str) {
  const char16_t* c = nullptr;
  DWORD n = 0;
  utilkit::WDStrGet(str, c, n);
  return CompareWithW(v, wide, c, n);
}

// --- Driver strings ---------------------------------------------------------------------

namespace {

// Fills the driver characters of a type-15 value from a text of L
// characters (8-bit when srcWide is false). A refused fill gives the value
// no characters (nil pointer) and the needed length in its count, so the
// caller can offer a buffer of that size.
//
// A forced fill writes no further than the capacity the caller gave and
// counts the characters it wrote: the count is all this value knows of the
// caller's buffer, and every later reader of the value reads that many
// characters from it, so neither the copy nor the count may pass it.
BOOLEAN FillDrv(TValue* v, BOOLEAN wide, BOOLEAN force, const void* text, bool srcWide, DWORD L) {
  const DWORD C = v->DrvChars ? v->DrvCount : 0;
  v->DrvCount = L;
  if (L == 0) return 1;
  if (L > C && !force) {
    v->DrvChars = nullptr;
    return 0;
  }
  const DWORD n = L < C ? L : C;  // never past the caller's buffer
  DWORD written = n;
  if (n > 0) {
    if (bool(wide) == srcWide) {
      std::memmove(v->DrvChars, text, std::size_t(n) * (wide ? 2 : 1));
    } else if (wide) {
      DWORD room = n;
      rtbase::BufAnsiToWide(static_cast<const char*>(text), n, static_cast<char16_t*>(v->DrvChars), room);
      written = room;
    } else {
      DWORD room = n;
      rtbase::BufWideToAnsi(static_cast<const char16_t*>(text), n, static_cast<char*>(v->DrvChars), room);
      written = room;
    }
  }
  v->DrvCount = written;
  return 1;
}

}  // namespace

BOOLEAN AssignDrvValueStringA(TValue* v, BOOLEAN wide, BOOLEAN force, DWORD high, const char* text) {
  if (v->Type != 15) {
    AssignValueStringA(v, 0, high, text);
    return 1;
  }
  return FillDrv(v, wide, force, text, false, text ? rtbase::StrLength(high, text) : 0);
}

BOOLEAN AssignDrvValueStringW(TValue* v, BOOLEAN wide, BOOLEAN force, DWORD high, const char16_t* text) {
  if (v->Type != 15) return 1;
  return FillDrv(v, wide, force, text, true, text ? rtbase::StrLengthW(high, text) : 0);
}

BOOLEAN AssignDrvValueDStringA(TValue* v, BOOLEAN wide, BOOLEAN force, const TDStringA* str) {
  if (v->Type != 15) {
    AssignValueDStringA(v, 0, str);
    return 1;
  }
  const char* c = nullptr;
  DWORD n = 0;
  utilkit::DStrGet(str, c, n);
  return FillDrv(v, wide, force, c, false, n);
}

BOOLEAN AssignDrvValueDStringW(TValue* v, BOOLEAN wide, BOOLEAN force, const TDStringW* str) {
  if (v->Type != 15) return 1;
  const char16_t* c = nullptr;
  DWORD n = 0;
  utilkit::WDStrGet(str, c, n);
  return FillDrv(v, wide, force, c, true, n);
}

BOOLEAN CopyValueToDrvValue(TValue* drv, BOOLEAN toWide, BOOLEAN force, const TValue& src, BOOLEAN srcWide) {
  if (src.Type != 14 && src.Type != 11) {
    CopyValue(drv, src);
    return 1;
  }
  if (drv->Type != 15) return 0;  // no driver characters to fill
  if (src.Type == 11) {
    DWORD n = 0;
    if (src.DrvBuffer)
      while (n < 256 && src.DrvBuffer[n]) ++n;
    return FillDrv(drv, toWide, force, src.DrvBuffer, false, n);
  }
  const void* chars = nullptr;
  DWORD n = 0;
  OwnChars(src, srcWide, chars, n);
  return FillDrv(drv, toWide, force, chars, srcWide != 0, n);
}

void CopyDrvValueToValue(TValue* dest, BOOLEAN destWide, BOOLEAN toBuffer, const TValue& src, BOOLEAN srcWide) {
  if (src.Type != 15) {
    CopyValue(dest, src);
    return;
  }
  const DWORD n = DrvCount(src);
  DoneValue(dest);
  if (toBuffer) {
    std::string a = srcWide ? Narrow(static_cast<const char16_t*>(src.DrvChars), n)
                            : std::string(static_cast<const char*>(src.DrvChars), n);
    if (a.size() > 255) a.resize(255);
    char* block = nullptr;
    rtbase::StorageAllocate(block, 256);
    std::memcpy(block, a.data(), a.size());
    block[a.size()] = 0;
    dest->Type = 11;
    dest->DrvBuffer = block;
    return;
  }
  dest->Type = 14;
  dest->String = nullptr;
  if (n == 0) return;
  if (destWide) {
    const std::u16string w = srcWide ? std::u16string(static_cast<const char16_t*>(src.DrvChars), n)
                                     : Widen(static_cast<const char*>(src.DrvChars), n);
    utilkit::WDStrAssignChars(dest->StringW, w.data(), DWORD(w.size()));
  } else {
    const std::string a = srcWide ? Narrow(static_cast<const char16_t*>(src.DrvChars), n)
                                  : std::string(static_cast<const char*>(src.DrvChars), n);
    utilkit::DStrAssignChars(dest->String, a.data(), DWORD(a.size()));
  }
}

void DrvValueToStringA(const TValue& v, BOOLEAN wide, DWORD high, char* buffer) {
  if (v.Type != 15) {
    ValueToStringA(v, 0, high, buffer);
    return;
  }
  const DWORD cap = high + 1;
  DWORD n = DrvCount(v);
  if (n > cap) n = cap;
  DWORD written = n;
  if (n > 0) {
    if (wide) {
      const std::string a = Narrow(static_cast<const char16_t*>(v.DrvChars), n);
      written = DWORD(a.size());
      std::memcpy(buffer, a.data(), written);
    } else {
      std::memcpy(buffer, v.DrvChars, n);
    }
  }
  if (written < cap) buffer[written] = 0;
}

void DrvValueToStringW(const TValue& v, BOOLEAN wide, DWORD high, char16_t* buffer) {
  if (v.Type != 15) return;
  const DWORD cap = high + 1;
  DWORD n = DrvCount(v);
  if (n > cap) n = cap;
  DWORD written = n;
  if (n > 0) {
    if (wide) {
      std::memcpy(buffer, v.DrvChars, std::size_t(n) * 2);
    } else {
      const std::u16string w = Widen(static_cast<const char*>(v.DrvChars), n);
      written = DWORD(w.size());
      std::memcpy(buffer, w.data(), std::size_t(written) * 2);
    }
  }
  if (written < cap) buffer[written] = 0;
}

void DrvValueToDStringA(const TValue& v, BOOLEAN wide, TDStringA*& out) {
  if (v.Type != 15) {
    ValueToDStringA(v, 0, out);
    return;
  }
  const DWORD n = DrvCount(v);
  if (n == 0) {
    SetEmptyA(out);
    return;
  }
  if (wide) {
    const std::string a = Narrow(static_cast<const char16_t*>(v.DrvChars), n);
    utilkit::DStrAssignChars(out, a.data(), DWORD(a.size()));
  } else {
    utilkit::DStrAssignChars(out, static_cast<const char*>(v.DrvChars), n);
  }
}

void DrvValueToDStringW(const TValue& v, BOOLEAN wide, TDStringW*& out) {
  if (v.Type != 15) return;
  const DWORD n = DrvCount(v);
  if (n == 0) {
    SetEmptyW(out);
    return;
  }
  if (wide) {
    utilkit::WDStrAssignChars(out, static_cast<const char16_t*>(v.DrvChars), n);
  } else {
    const std::u16string w = Widen(static_cast<const char*>(v.DrvChars), n);
    utilkit::WDStrAssignChars(out, w.data(), DWORD(w.size()));
  }
}

}  // namespace qk_def
