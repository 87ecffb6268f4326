// The text functions of the first function table (CLEAN to SPACE, the
// number texts, the day and month names), its logical text tests EXACT
// and ISODD, and VALUE and NEXTPOS. Strings hold at most 255 characters.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "dv_grid/expr_engine.h"
#include "dv_grid/texts.h"
#include "expr_tables.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "views/vdate.h"

namespace sw_expr {

namespace {

// Evaluates text arguments through the engine and builds strings, truth values or numbers from
// them. The three entry points share one protocol: they return false for a code that is not
// theirs, so a caller can try another function group, and true once they have handled it, whatever
// the outcome. An argument that fails to evaluate leaves its mark in evalError, and the results
// are reset to empty, false or 0 on that account in most cases. StrArg and NumArg hide missing
// arguments.
enum : std::int32_t {
  fnClean = 205,
  fnConcat = 206,
  fnExact = 208,
  fnLeft = 212,
  fnNextPos = 216,
  fnNStr = 217,
  fnNumToHex = 218,
  fnNumToStr = 219,
  fnProper = 222,
  fnReplace = 223,
  fnRept = 224,
  fnRight = 225,
  fnSpace = 230,
  fnIsOdd = 310,
  fnDayN = 510,
  fnMonthN = 515,
  fnValue = 521,
};

constexpr std::uint32_t h = kStringHigh;
constexpr std::int32_t kSpaceModulus = 255;
constexpr std::uint32_t kTextHexBase = 16, kLowestBase = 2;

// The letters of PROPER: A-Z, a-z and the letters of code page 1250.
bool IsProperLetter(std::uint8_t c) {
  return (c >= 65 && c <= 90) || (c >= 97 && c <= 122) || c == 138 || (c >= 140 && c <= 143) || c == 154 ||
         (c >= 156 && c <= 159) || c == 163 || c == 165 || c == 170 || c == 175 || c == 179 || c == 185 ||
         c == 186 || c == 188 || (c >= 190 && c <= 206) || (c >= 224 && c <= 238);
}

// An argument that was not given reads as an empty text, and in NumArg as 0, so the functions need
// no count checks of their own.
TStr255 StrArg(CTableExprEngine& e, std::int32_t count, TExprTreeRecord** args, std::int32_t i) {
  return i < count ? e.GetString(args[i]) : TStr255();
}
double NumArg(CTableExprEngine& e, std::int32_t count, TExprTreeRecord** args, std::int32_t i) {
  return i < count ? e.GetNumber(args[i]) : 0;
}

}  // namespace

bool TextFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args, TStr255& r,
                  bool& ok) {
  r = TStr255();
  switch (code) {
    case fnClean: {
      const TStr255 s = StrArg(e, count, args, 0);
      // k never runs ahead of the source, so the filtered text always fits. The unsigned
      // comparison keeps characters above 127, which would be negative as signed chars and be
      // dropped.
      std::uint32_t k = 0;
      for (const char* p = s.s; *p; ++p)
        if (static_cast<std::uint8_t>(*p) >= 32) r.s[k++] = *p;
      break;
    }
    case fnConcat:
      // Takes as many arguments as were given; with none the result stays empty.
      for (std::int32_t i = 0; i < count; ++i) {
        const TStr255 s = StrArg(e, count, args, i);
        rtbase::StrAppend(h, r.s, h, s.s);
      }
      break;
    case fnLeft: {
      const TStr255 s = StrArg(e, count, args, 0);
      const std::int32_t n = Trunc32(NumArg(e, count, args, 1));
      // A negative count takes the whole text, unlike fnRight, where it gives an empty one.
      rtbase::StrExtract(h, r.s, h, s.s, 0, n < 0 ? 0xFFFFFFFF : std::uint32_t(n));
      break;
    }
    case fnRight: {
      const TStr255 s = StrArg(e, count, args, 0);
      const std::int32_t n = Trunc32(NumArg(e, count, args, 1));
      const std::int32_t len = static_cast<std::int32_t>(std::strlen(s.s));
      // "abcdef" with 2 has 6 - 2 = 4 characters skipped and gives "ef". A count of 0 or less
      // leaves r empty, and one that reaches the length takes the whole text.
      if (len > n) {
        if (n > 0) PutText(h, r.s, s.s + (len - n));
      } else {
        r = s;
      }
      break;
    }
    case fnRept: {
      const TStr255 s = StrArg(e, count, args, 0);
      const std::int32_t n = Trunc32(NumArg(e, count, args, 1));
      // The loop also ends when the text is empty or r is full, so a huge count costs no more than
      // 255 rounds.
      for (std::int32_t i = 0; i < n && s.s[0] && rtbase::StrLength(h, r.s) < h; ++i) rtbase::StrAppend(h, r.s, h, s.s);
      break;
    }
    case fnReplace: {
      r = StrArg(e, count, args, 0);
      const std::uint32_t pos = static_cast<std::uint32_t>(Trunc32(NumArg(e, count, args, 1)));
      const std::uint32_t n = static_cast<std::uint32_t>(Trunc32(NumArg(e, count, args, 2)));
      const TStr255 t = StrArg(e, count, args, 3);
      // Deleting comes first, so the new text goes in where the removed characters began.
      rtbase::StrDelete(h, r.s, pos, n);
      rtbase::StrInsert(h, r.s, h, t.s, pos);
      break;
    }
    case fnProper: {
      r = StrArg(e, count, args, 0);
      // A letter is raised when the character before it is not a letter; other letters stay as
      // they are. "it's 3rd" becomes "It'S 3Rd", and "hELLO" becomes "HELLO".
      bool inWord = false;
      for (char* p = r.s; *p; ++p) {
        const bool letter = IsProperLetter(static_cast<std::uint8_t>(*p));
        if (letter && !inWord) *p = rtbase::CharUpper(*p);
        inWord = letter;
      }
      break;
    }
    case fnSpace: {
      // The remainder keeps the count within the block: 300 gives 45 spaces, 255 gives none. A
      // negative number keeps its sign in the remainder and gives none either.
      const std::int32_t n = Trunc32(NumArg(e, count, args, 0)) % kSpaceModulus;
      for (std::int32_t i = 0; i < n; ++i) r.s[i] = ' ';
      break;
    }
    case fnNStr: {
      const double x = NumArg(e, count, args, 0);
      const std::int32_t places = Trunc32(NumArg(e, count, args, 1));
      // Here the conversion itself can fail, so ok follows done and the case returns without
      // passing the common end. The text is emptied on failure.
      bool done = false;
      if (!e.evalError) rtbase::FixLngRealToStr(places, x, h, r.s, done);
      if (!done) r = TStr255();
      ok = done;
      return true;
    }
    case fnNumToHex: case fnNumToStr: {
      // Negative numbers are written as their unsigned 32-bit pattern: -1 becomes FFFFFFFF in base
      // 16.
      const std::uint32_t n = static_cast<std::uint32_t>(Trunc32(NumArg(e, count, args, 0)));
      // fnNumToHex has a fixed base, while fnNumToStr limits its argument to 2 to 16; a missing
      // base reads as 0 and so becomes 2.
      std::uint32_t base = kTextHexBase;
      if (code == fnNumToStr)
        base = static_cast<std::uint32_t>(std::clamp<std::int32_t>(Trunc32(NumArg(e, count, args, 1)), kLowestBase, kTextHexBase));
      bool done = false;
      if (!e.evalError) rtbase::CardToStr(n, h, r.s, base, done);
      if (!done) r = TStr255();
      ok = done;
      return true;
    }
    case fnDayN: {
      // A date holds its midnight at .5, so adding 0.5 before truncating yields the whole day
      // number: 2460000.5 becomes 2460001.
      const std::int32_t w = vdate::DayOfWeek(Trunc32(NumArg(e, count, args, 0) + 0.5));
      // The table starts with the day numbered 1: w = 1 reads entry 0, and w = 0 wraps round to
      // entry 6, the last.
      PutText(h, r.s, dv_grid_::_FillDay.Names[(w + 6) % 7]);
      break;
    }
    case fnMonthN: {
      std::int32_t y, m, d;
      double frac;
      vdate::JDToDate(NumArg(e, count, args, 0), y, m, d, frac);
      // A month outside 1 to 12 would read beyond the table of names, so the text stays empty.
      if (m >= 1 && m <= 12) PutText(h, r.s, dv_grid_::_FillMonth.Names[m - 1]);
      break;
    }
    default: return false;
  }
  r.s[kStringHigh] = 0;  // a full block: 255 characters
  // Cases that arrive here leave ok alone and signal a failed argument through evalError.
  if (e.evalError) r = TStr255();
  return true;
}

bool TextTest(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args, bool& result,
              bool&) {
  switch (code) {
    case fnExact: {
      const TStr255 s = StrArg(e, count, args, 0);
      const TStr255 t = StrArg(e, count, args, 1);
      // Compares byte by byte, so case matters; a failed argument counts as not equal.
      result = !e.evalError && std::strcmp(s.s, t.s) == 0;
      return true;
    }
    case fnIsOdd: {
      const double x = NumArg(e, count, args, 0);
      // The sign and the fraction are dropped first: -3 and 3.9 are both odd.
      result = !e.evalError && (static_cast<std::int64_t>(std::trunc(std::fabs(Trunc32(x)))) % 2) != 0;
      return true;
    }
    default: return false;
  }
}

bool ValueFunction(CTableExprEngine& e, std::int32_t code, std::int32_t count, TExprTreeRecord** args,
                   double& result, bool& ok) {
  if (code == fnNextPos) {
    // The first place of t in s at or after start, from 0, case ignored; -1 when none.
    TStr255 s = StrArg(e, count, args, 0), t = StrArg(e, count, args, 1);
    // A negative start searches from the beginning. Upper-casing below works on the local copies s
    // and t.
    const std::int32_t start = Trunc32(NumArg(e, count, args, 2));
    rtbase::StrUpper(h, s.s);
    rtbase::StrUpper(h, t.s);
    result = rtbase::StrFindFrom(h, s.s, h, t.s, start < 0 ? 0u : std::uint32_t(start));
    return true;
  }
  if (code != fnValue) return false;
  const TStr255 s = StrArg(e, count, args, 0);
  bool read = false;
  // StrToReal is given the index of the last character, not the length. An empty text has no such
  // index, its length minus 1 would wrap round, so it is kept away from the call; read then stays
  // false and the function fails with 0.
  result = s.s[0] ? rtbase::StrToReal(static_cast<qk::DWORD>(std::strlen(s.s) - 1), s.s, read) : 0;
  if (!read || e.evalError) {
    result = 0;
    ok = false;
  }
  return true;
}

}  // namespace sw_expr
