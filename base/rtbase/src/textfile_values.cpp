// Typed values in text files: written adjusted in fields, read from items.
#include <cmath>
#include <limits>
#include <string_view>

#include "rtbase/convert.h"
#include "rtbase/textfile.h"

namespace rtbase {

namespace {

constexpr DWORD kValueHigh = 80;  // converted values have at most 80 characters
constexpr DWORD kItemHigh = 79;   // items are read into 80 characters

template <class C>
std::basic_string_view<C> ItemText(DWORD n, const C* s) {
  DWORD len = 0;
  while (len <= n && s[len] != 0) ++len;
  return {s, len};
}

// Writes a converted value unless the conversion failed.
void Put(HFILE h, const char* s, bool ok, INT width) {
  if (ok) WrStrAdj(h, kValueHigh, s, width);
}
void Put(HFILE h, const char16_t* s, bool ok, INT width) {
  if (ok) WrStrAdjW(h, kValueHigh, s, width);
}

void WrSigned(HFILE h, qk::LONG v, INT width) {
  char s[kValueHigh + 1];
  bool ok = true;
  IntToStr(v, kValueHigh, s, 10, ok);
  Put(h, s, ok, width);
}
void WrSignedW(HFILE h, qk::LONG v, INT width) {
  char16_t s[kValueHigh + 1];
  bool ok = true;
  IntToStrW(v, kValueHigh, s, 10, ok);
  Put(h, s, ok, width);
}
void WrUnsigned(HFILE h, DWORD v, DWORD base, INT width) {
  char s[kValueHigh + 1];
  bool ok = true;
  CardToStr(v, kValueHigh, s, base, ok);
  Put(h, s, ok, width);
}
void WrUnsignedW(HFILE h, DWORD v, DWORD base, INT width) {
  char16_t s[kValueHigh + 1];
  bool ok = true;
  CardToStrW(v, kValueHigh, s, base, ok);
  Put(h, s, ok, width);
}
void WrExp(HFILE h, INT digits, double x, INT width) {
  char s[kValueHigh + 1];
  bool ok = true;
  LngRealToExpStr(digits, TextEngNotation != 0, x, kValueHigh, s, ok);
  Put(h, s, ok, width);
}
void WrExpW(HFILE h, INT digits, double x, INT width) {
  char16_t s[kValueHigh + 1];
  bool ok = true;
  LngRealToExpStrW(digits, TextEngNotation != 0, x, kValueHigh, s, ok);
  Put(h, s, ok, width);
}
void WrFix(HFILE h, INT places, double x, INT width) {
  char s[kValueHigh + 1];
  bool ok = true;
  FixLngRealToStr(places, x, kValueHigh, s, ok);
  Put(h, s, ok, width);
}
void WrFixW(HFILE h, INT places, double x, INT width) {
  char16_t s[kValueHigh + 1];
  bool ok = true;
  FixLngRealToStrW(places, x, kValueHigh, s, ok);
  Put(h, s, ok, width);
}

// The next item as a signed or unsigned number in base, with ok telling
// whether it converted and lies in [lo, hi].
long long RdSigned(HFILE h, DWORD base, long long lo, long long hi, bool& ok) {
  char s[kItemHigh + 1];
  RdItem(h, kItemHigh, s);
  ok = true;
  long long v = StrToInt(kItemHigh, s, base, ok);
  ok = ok && v >= lo && v <= hi;
  return v;
}
long long RdSignedW(HFILE h, DWORD base, long long lo, long long hi, bool& ok) {
  char16_t s[kItemHigh + 1];
  RdItemW(h, kItemHigh, s);
  ok = true;
  long long v = StrToIntW(kItemHigh, s, base, ok);
  ok = ok && v >= lo && v <= hi;
  return v;
}
DWORD RdUnsigned(HFILE h, DWORD base, DWORD hi, bool& ok) {
  char s[kItemHigh + 1];
  RdItem(h, kItemHigh, s);
  ok = true;
  DWORD v = StrToCard(kItemHigh, s, base, ok);
  ok = ok && v <= hi;
  return v;
}
DWORD RdUnsignedW(HFILE h, DWORD base, DWORD hi, bool& ok) {
  char16_t s[kItemHigh + 1];
  RdItemW(h, kItemHigh, s);
  ok = true;
  DWORD v = StrToCardW(kItemHigh, s, base, ok);
  ok = ok && v <= hi;
  return v;
}

// A double narrowed to float; beyond the float range it becomes infinite.
float ToFloat(double v) {
  if (std::isnan(v)) return std::numeric_limits<float>::quiet_NaN();
  if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

constexpr double kFloatLimit = 3.4e38;

}  // namespace

void WrBool(HFILE h, BOOL b, INT width) {
  if (b) WrStrAdj(h, 4, "TRUE", width);
  else WrStrAdj(h, 5, "FALSE", width);
}
void WrBoolW(HFILE h, BOOL b, INT width) {
  if (b) WrStrAdjW(h, 4, u"TRUE", width);
  else WrStrAdjW(h, 5, u"FALSE", width);
}
void WrInt8(HFILE h, std::int8_t v, INT width) { WrSigned(h, v, width); }
void WrInt8W(HFILE h, std::int8_t v, INT width) { WrSignedW(h, v, width); }
void WrInt16(HFILE h, std::int16_t v, INT width) { WrSigned(h, v, width); }
void WrInt16W(HFILE h, std::int16_t v, INT width) { WrSignedW(h, v, width); }
void WrInt32(HFILE h, std::int32_t v, INT width) { WrSigned(h, v, width); }
void WrInt32W(HFILE h, std::int32_t v, INT width) { WrSignedW(h, v, width); }
void WrCard8(HFILE h, std::uint8_t v, INT width) { WrUnsigned(h, v, 10, width); }
void WrCard8W(HFILE h, std::uint8_t v, INT width) { WrUnsignedW(h, v, 10, width); }
void WrCard16(HFILE h, std::uint16_t v, INT width) { WrUnsigned(h, v, 10, width); }
void WrCard16W(HFILE h, std::uint16_t v, INT width) { WrUnsignedW(h, v, 10, width); }
void WrCard32(HFILE h, std::uint32_t v, INT width) { WrUnsigned(h, v, 10, width); }
void WrCard32W(HFILE h, std::uint32_t v, INT width) { WrUnsignedW(h, v, 10, width); }
void WrHex8(HFILE h, std::uint8_t v, INT width) { WrUnsigned(h, v, 16, width); }
void WrHex8W(HFILE h, std::uint8_t v, INT width) { WrUnsignedW(h, v, 16, width); }
void WrHex16(HFILE h, std::uint16_t v, INT width) { WrUnsigned(h, v, 16, width); }
void WrHex16W(HFILE h, std::uint16_t v, INT width) { WrUnsignedW(h, v, 16, width); }
void WrHex32(HFILE h, std::uint32_t v, INT width) { WrUnsigned(h, v, 16, width); }
void WrHex32W(HFILE h, std::uint32_t v, INT width) { WrUnsignedW(h, v, 16, width); }
void WrReal(HFILE h, INT digits, float x, INT width) { WrExp(h, digits, x, width); }
void WrRealW(HFILE h, INT digits, float x, INT width) { WrExpW(h, digits, x, width); }
void WrLngReal(HFILE h, INT digits, double x, INT width) { WrExp(h, digits, x, width); }
void WrLngRealW(HFILE h, INT digits, double x, INT width) { WrExpW(h, digits, x, width); }
void WrFixReal(HFILE h, INT places, float x, INT width) { WrFix(h, places, x, width); }
void WrFixRealW(HFILE h, INT places, float x, INT width) { WrFixW(h, places, x, width); }
void WrFixLngReal(HFILE h, INT places, double x, INT width) { WrFix(h, places, x, width); }
void WrFixLngRealW(HFILE h, INT places, double x, INT width) { WrFixW(h, places, x, width); }

BOOL RdBool(HFILE h, bool& ok) {
  char s[kItemHigh + 1];
  RdItem(h, kItemHigh, s);
  auto t = ItemText(kItemHigh, s);
  ok = t == "TRUE" || t == "FALSE";
  return t == "TRUE" ? 1 : 0;
}
BOOL RdBoolW(HFILE h, bool& ok) {
  char16_t s[kItemHigh + 1];
  RdItemW(h, kItemHigh, s);
  auto t = ItemText(kItemHigh, s);
  ok = t == u"TRUE" || t == u"FALSE";
  return t == u"TRUE" ? 1 : 0;
}

std::int8_t RdInt8(HFILE h, bool& ok) { return static_cast<std::int8_t>(RdSigned(h, 10, -128, 127, ok)); }
std::int8_t RdInt8W(HFILE h, bool& ok) { return static_cast<std::int8_t>(RdSignedW(h, 10, -128, 127, ok)); }
std::int16_t RdInt16(HFILE h, bool& ok) {
  return static_cast<std::int16_t>(RdSigned(h, 10, -32768, 32767, ok));
}
std::int16_t RdInt16W(HFILE h, bool& ok) {
  return static_cast<std::int16_t>(RdSignedW(h, 10, -32768, 32767, ok));
}
std::int32_t RdInt32(HFILE h, bool& ok) {
  return static_cast<std::int32_t>(RdSigned(h, 10, INT32_MIN, INT32_MAX, ok));
}
std::int32_t RdInt32W(HFILE h, bool& ok) {
  return static_cast<std::int32_t>(RdSignedW(h, 10, INT32_MIN, INT32_MAX, ok));
}
std::uint8_t RdCard8(HFILE h, bool& ok) { return static_cast<std::uint8_t>(RdUnsigned(h, 10, 255, ok)); }
std::uint8_t RdCard8W(HFILE h, bool& ok) { return static_cast<std::uint8_t>(RdUnsignedW(h, 10, 255, ok)); }
std::uint16_t RdCard16(HFILE h, bool& ok) { return static_cast<std::uint16_t>(RdUnsigned(h, 10, 65535, ok)); }
std::uint16_t RdCard16W(HFILE h, bool& ok) {
  return static_cast<std::uint16_t>(RdUnsignedW(h, 10, 65535, ok));
}
std::uint32_t RdCard32(HFILE h, bool& ok) { return RdUnsigned(h, 10, 0xFFFFFFFFu, ok); }
std::uint32_t RdCard32W(HFILE h, bool& ok) { return RdUnsignedW(h, 10, 0xFFFFFFFFu, ok); }
std::uint8_t RdHex8(HFILE h, bool& ok) { return static_cast<std::uint8_t>(RdUnsigned(h, 16, 255, ok)); }
std::uint8_t RdHex8W(HFILE h, bool& ok) { return static_cast<std::uint8_t>(RdUnsignedW(h, 16, 255, ok)); }
std::uint16_t RdHex16(HFILE h, bool& ok) { return static_cast<std::uint16_t>(RdUnsigned(h, 16, 65535, ok)); }
std::uint16_t RdHex16W(HFILE h, bool& ok) {
  return static_cast<std::uint16_t>(RdUnsignedW(h, 16, 65535, ok));
}
std::uint32_t RdHex32(HFILE h, bool& ok) { return RdUnsigned(h, 16, 0xFFFFFFFFu, ok); }
std::uint32_t RdHex32W(HFILE h, bool& ok) { return RdUnsignedW(h, 16, 0xFFFFFFFFu, ok); }

float RdReal(HFILE h, bool& ok) {
  char s[kItemHigh + 1];
  RdItem(h, kItemHigh, s);
  ok = true;
  double v = StrToReal(kItemHigh, s, ok);
  ok = ok && std::fabs(v) <= kFloatLimit;
  return ToFloat(v);
}
float RdRealW(HFILE h, bool& ok) {
  char16_t s[kItemHigh + 1];
  RdItemW(h, kItemHigh, s);
  ok = true;
  double v = StrToRealW(kItemHigh, s, ok);
  ok = ok && std::fabs(v) <= kFloatLimit;
  return ToFloat(v);
}
double RdLngReal(HFILE h, bool& ok) {
  char s[kItemHigh + 1];
  RdItem(h, kItemHigh, s);
  ok = true;
  return StrToReal(kItemHigh, s, ok);
}
double RdLngRealW(HFILE h, bool& ok) {
  char16_t s[kItemHigh + 1];
  RdItemW(h, kItemHigh, s);
  ok = true;
  return StrToRealW(kItemHigh, s, ok);
}

}  // namespace rtbase
