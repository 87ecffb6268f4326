// The string functions of the second function table (CAPS to CENTER) and
// its text functions with a numeric result (ASC, POS, LENGTH, HEXTONUM,
// STRTONUM), computed over operands the evaluation has read. Every count,
// width and position is truncated by the checked conversion and then
// clamped by the string operation that uses it.
#include <cstring>

#include "dv_grid/expr_engine.h"
#include "expr_tables.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/items.h"
#include "rtbase/str.h"

namespace sw_expr {

namespace {

// Works on plain operands and never touches the engine, so reading arguments and reporting errors
// stay with the caller. StringOperands tells which operands a code needs; these go to
// SecondTableString, which lets Compute build the text and then terminates it. Numeric results
// take the separate path of IsTextNumber and TextNumber. A new code has to be entered consistently
// in the range test, the operand flags and Compute.
enum : std::uint32_t {
  ncCaps = 70,
  ncLows = 71,
  ncLTrim = 72,
  ncRTrim = 73,
  ncTrim = 74,
  ncChar = 75,
  ncAppend = 76,
  ncItem = 77,
  ncPrepend = 78,
  ncSubstr = 79,
  ncDelete = 80,
  ncInsert = 81,
  ncItems = 82,
  ncLPad = 83,
  ncRPad = 84,
  ncCenter = 85,
  ncHexToNum = 55,
  ncStrToNum = 56,
};

constexpr std::uint32_t kAll = 0xFFFFFFFF;  // the rest of a string
constexpr std::uint32_t kHexBase = 16;

// A negative number turns into a very large unsigned one, -1 into 4294967295, and it is left to
// the string operation to bound it.
std::uint32_t Count(double x) {
  const std::int32_t n = Trunc32(x);
  return static_cast<std::uint32_t>(n);
}

}  // namespace

// Relies on the string codes being consecutive from ncCaps to ncCenter.
bool IsSecondTableString(std::uint32_t code) { return code >= ncCaps && code <= ncCenter; }

// The flags must cover what Compute uses for the code. ncChar, for instance, has no string
// operand, and Compute accordingly returns before it looks at s.
std::uint32_t StringOperands(std::uint32_t code) {
  switch (code) {
    case ncChar: return kOpNumber;
    case ncAppend: case ncPrepend: return kOpString | kOpText;
    case ncItem: return kOpString | kOpNumber;
    case ncSubstr: case ncDelete: return kOpString | kOpNumber | kOpNumber2;
    case ncInsert: case ncItems: return kOpString | kOpText | kOpNumber;
    case ncLPad: case ncRPad: case ncCenter: return kOpString | kOpNumber | kOpPadding;
    default: return kOpString;
  }
}

// The number of characters missing to the width: "abc" at width 10 lacks 7. The result is 0 or
// negative when the text already fills it.
std::int32_t Padding(const char* s, double width) {
  return Trunc32(width) - static_cast<std::int32_t>(std::strlen(s));
}

namespace {

TStr255 Compute(std::uint32_t code, const char* s, const char* t, double x, double y) {
  TStr255 r;
  constexpr std::uint32_t h = kStringHigh;
  switch (code) {
    // Just the low byte of the number counts: 321 gives character 65. Character 0 leaves an empty
    // text.
    case ncChar: r.s[0] = static_cast<char>(static_cast<std::uint8_t>(Trunc32(x))); return r;
    case ncItem: rtbase::StrItem(h, r.s, h, s, 0, " ", Count(x)); return r;
    case ncSubstr: {
      // A negative count means everything from the start position on.
      const std::int32_t count = Trunc32(y);
      rtbase::StrExtract(h, r.s, h, s, Count(x), count < 0 ? kAll : std::uint32_t(count));
      return r;
    }
    case ncItems: rtbase::StrItem(h, r.s, h, s, h, t, Count(x)); return r;
    default: break;
  }
  // The remaining functions edit their text in place, so r first receives a copy of s.
  PutText(h, r.s, s);
  switch (code) {
    case ncCaps: rtbase::StrUpper(h, r.s); break;
    case ncLows: rtbase::StrLower(h, r.s); break;
    case ncLTrim: rtbase::StrTrimLeft(h, r.s); break;
    case ncRTrim: rtbase::StrTrimRight(h, r.s); break;
    case ncTrim: rtbase::StrTrim(h, r.s); break;
    case ncAppend: rtbase::StrAppend(h, r.s, h, t); break;
    case ncPrepend: rtbase::StrPrepend(h, r.s, h, t); break;
    case ncDelete: rtbase::StrDelete(h, r.s, Count(x), Count(y)); break;
    case ncInsert: rtbase::StrInsert(h, r.s, h, t, Count(x)); break;
    case ncLPad: case ncRPad: case ncCenter: {
      const std::int32_t k = Padding(s, x);
      // A text that is already wide enough, or an empty padding text, leaves the copy unchanged.
      // Of the padding text just the first character is used.
      if (k <= 0 || !t || !t[0]) break;
      const std::uint32_t width = Count(x);
      if (code == ncLPad) rtbase::StrPadLeft(h, r.s, width, t[0]);
      else if (code == ncRPad) rtbase::StrPadRight(h, r.s, width, t[0]);
      else {
        // Half of the padding goes to the left, rounded down, and the rest to the right. "abc" at
        // width 10 has k = 7, is padded on the left to 6 characters and then on the right to 10,
        // so 3 stand before it and 4 after it.
        rtbase::StrPadLeft(h, r.s, static_cast<std::uint32_t>(std::strlen(s)) + std::uint32_t(k / 2), t[0]);
        rtbase::StrPadRight(h, r.s, width, t[0]);
      }
      break;
    }
    default: break;
  }
  return r;
}

}  // namespace

// A full block is cut to 255 characters and its terminator.
TStr255 SecondTableString(std::uint32_t code, const char* s, const char* t, double x, double y) {
  TStr255 r = Compute(code, s, t, x, y);
  r.s[kStringHigh] = 0;
  return r;
}

bool IsTextNumber(std::uint32_t code) {
  return code == ncAsc || code == ncPos || code == ncLength || code == ncHexToNum || code == ncStrToNum;
}

double TextNumber(std::uint32_t code, const char* s, const char* t, double x) {
  bool ok = false;
  switch (code) {
    // The conversion to unsigned keeps codes above 127 positive; an empty text gives 0.
    case ncAsc: return static_cast<std::uint8_t>(s[0]);
    case ncLength: return static_cast<double>(std::strlen(s));
    case ncPos: return rtbase::StrFind(kStringHigh, s, kStringHigh, t);
    case ncHexToNum: return rtbase::StrToCard(kStringHigh, s, kHexBase, ok);
    // For ncStrToNum the number operand is the base of the digits.
    default: return rtbase::StrToCard(kStringHigh, s, Count(x), ok);
  }
}

}  // namespace sw_expr
