// The chart tools: millisecond date arithmetic, step rounding, the zone
// offset, date and time pictures, number texts, decimal exponents, masks,
// qualified, indexed and dotted names, text drawing, the list with access
// by position and the module's initialiser.
#include "vchtool/chtool.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "vchart_/sample.h"
#include "views/vdate.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "views/vwin_module.h"
#include "w32/locale.h"
#include "w32/time.h"

#include "qk_net/datepicture.h"
#include "qk_net/utc.h"
#include "qk_net/valuetext.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"

namespace vchtool {

namespace {

// SplitQualifiedName turns this section name into an empty section, but only when the text holds a
// dot.
constexpr const char* kNoSectionName = "--NONAME--";
constexpr INT kRealDigits = 15;  // significant digits of the number texts
constexpr DWORD kMsPerSecond = 1000;
constexpr double kMinutesPerDay = 1440.0;
constexpr w32::WORD kFirstZoneYear = 1601;  // the platform's clock starts there
// Locale values the date picture reads.
constexpr w32::LCTYPE kLocaleCentury = 0x24;  // "1": four-digit years
constexpr w32::LCTYPE kLocaleDayLeadingZero = 0x26;
constexpr w32::LCTYPE kLocaleMonthLeadingZero = 0x27;
constexpr INT kDefaultDateOrder = 1;  // day-month-year
constexpr INT kHighestDateOrder = 2;

// Milliseconds since midnight. The largest clock time, 23:59:59.999, gives 86,399,999, which fits
// 32 bits.
DWORD DayMsOf(const qk_def::TDateTime& dt) {
  return DWORD(dt.Millisecond) + kMsPerSecond * DWORD(dt.Second) + DWORD(kMsPerMinute) * DWORD(dt.Minute) +
         DWORD(kMsPerHour) * DWORD(dt.Hour);
}

// The date of jd with its time of day replaced by t ms.
double WithDayMs(double jd, std::int64_t t) {
  qk_def::TDateTime dt{};
  qk_def::JDToZonalDateTime(jd, dt, 0, 0);
  // Splits t by remainders: 45,296,789 ms becomes 12:34:56.789. Hours are not wrapped, so a t of
  // one full day goes to DateTimeToJD as hour 24 of the same date.
  dt.Hour = std::int32_t(t / kMsPerHour);
  dt.Minute = std::int32_t((t % kMsPerHour) / kMsPerMinute);
  dt.Second = std::int32_t((t % kMsPerMinute) / kMsPerSecond);
  dt.Millisecond = std::int32_t(t % kMsPerSecond);
  return qk_def::DateTimeToJD(dt);
}

w32::SYSTEMTIME SystemTimeOf(double jd) {
  qk_def::TDateTime dt{};
  qk_def::JDToZonalDateTime(jd, dt, 0, 0);
  w32::SYSTEMTIME st;
  // A year that does not fit 16 bits becomes 0 instead of wrapping to a plausible one. GetZoneBias
  // then sees it as below kFirstZoneYear and does not ask the platform for the zone rules.
  st.wYear = w32::WORD(dt.Year < 0 || dt.Year > 0xFFFF ? 0 : dt.Year);
  st.wMonth = w32::WORD(dt.Month);
  st.wDay = w32::WORD(dt.Day);
  st.wDayOfWeek = w32::WORD(dt.DayOfWeek);
  st.wHour = w32::WORD(dt.Hour);
  st.wMinute = w32::WORD(dt.Minute);
  st.wSecond = w32::WORD(dt.Second);
  st.wMilliseconds = w32::WORD(dt.Millisecond);
  return st;
}

}  // namespace

// The time of day comes from the calendar fields as a whole number, so the step arithmetic below
// works on integers and not on fractions of a day. A negative jd is read as its absolute value.
DWORD JDToDayMs(double jd) {
  qk_def::TDateTime dt{};
  qk_def::JDToZonalDateTime(std::fabs(jd), dt, 0, 0);
  return DayMsOf(dt);
}

// Days are added to the real and milliseconds to an integer time of day, so the fraction of the
// real collects no rounding error. At the end WithDayMs takes only the date from r and the time
// from t.
void JDAddInto(double& out, std::int32_t days, double jd, std::int64_t offsetMs) {
  double r = jd + days;
  std::int64_t t = JDToDayMs(r);
  if (offsetMs < 0) {
    // Negating in unsigned arithmetic keeps the most negative 64-bit offset defined; negating it
    // as a signed number would overflow.
    const std::uint64_t n = 0 - std::uint64_t(offsetMs);
    r -= double(n / std::uint64_t(kMsPerDay));
    const std::int64_t k = std::int64_t(n % std::uint64_t(kMsPerDay));
    // Borrows a day when the offset goes back past midnight. At 01:00 (t = 3,600,000) with an
    // offset of -7,200,000, t becomes 90,000,000 and then 82,800,000, which is 23:00 of the day
    // before.
    if (k > t) {
      r -= 1;
      t += kMsPerDay;
    }
    t -= k;
  } else {
    r += double(offsetMs / kMsPerDay);
    t += offsetMs % kMsPerDay;
    // Both summands are below one day, so at most one day carries over: 23:00 plus two hours is
    // 90,000,000 ms, one day and 3,600,000 ms.
    r += double(t / kMsPerDay);
    t %= kMsPerDay;
  }
  out = WithDayMs(r, t);
}

double JDAdd(std::int32_t days, double jd, std::int64_t offsetMs) {
  double r = 0;
  JDAddInto(r, days, jd, offsetMs);
  return r;
}

// Steps are counted from midnight of jd's own day. With 15 minutes (900,000 ms), 10:07 is
// 36,420,000 ms, which holds 40 steps and gives 10:00. A step that does not divide the day starts
// afresh at midnight, and one longer than a day gives midnight. A step of 0 or less returns jd
// unchanged.
double JDFloorToStep(double jd, std::int64_t stepMs) {
  if (stepMs <= 0) return jd;
  const std::int64_t t = JDToDayMs(jd);
  return WithDayMs(jd, (t / stepMs) * stepMs);
}

double JDCeilToStep(double jd, std::int64_t stepMs) {
  if (stepMs <= 0) return jd;
  std::int64_t t = JDToDayMs(jd);
  // A time already on a step stays where it is; any remainder moves it to the following one, so
  // 10:07 with 15 minutes becomes 10:15.
  if (t % stepMs > 0) t = (t / stepMs) * stepMs + stepMs;
  t = (t / stepMs) * stepMs;
  return WithDayMs(jd, t);
}

double JDNextStep(double jd, std::int64_t stepMs) {
  if (stepMs <= 0) return jd;
  const double up = JDCeilToStep(jd, stepMs);
  // The result has to lie after jd, or a loop over the steps would stand still. From 10:07 a
  // 15-minute step gives 10:15 by rounding up; from 10:00 rounding up gives 10:00 again, so a
  // whole step is added instead.
  return up > jd ? up : JDAdd(0, jd, stepMs);
}

// The span runs from jd1 to jd2, so it is positive when jd2 is later. Adding a half before the
// truncation rounds such a span to the nearest millisecond, which absorbs the rounding of the
// reals.
std::int64_t JDDiffMs(double jd1, double jd2) {
  return std::int64_t((jd2 - jd1) * double(kMsPerDay) + 0.5);
}

double JDDiffSec(double jd1, double jd2) { return ((jd2 - jd1) * double(kMsPerDay) + 0.5) / kMsPerSecond; }

// The span is in days and is first rounded to whole milliseconds: half a day by a step of
// 3,600,000 gives 12. JDModMs gives the remainder of the same count, so the two fit together. A
// step of 0 gives 0 in both instead of a division by zero.
std::int64_t JDDivMs(double span, std::int64_t stepMs) {
  if (stepMs == 0) return 0;
  return std::int64_t(span * double(kMsPerDay) + 0.5) / stepMs;
}

std::int64_t JDModMs(double span, std::int64_t stepMs) {
  if (stepMs == 0) return 0;
  return std::int64_t(span * double(kMsPerDay) + 0.5) % stepMs;
}

double SecondsToDays(double seconds) { return seconds / kSecondsPerDay; }

// The result is in days and is UTC minus local time, so a zone ahead of UTC gives a negative
// value: two hours ahead is -120 minutes, or -1/12. Any mode but kZoneLocal gives 0.
double GetZoneBias(DWORD mode, double jd) {
  if (mode != kZoneLocal) return 0.0;
  // The local clock at that instant, through the rules in force then.
  const w32::SYSTEMTIME utc = SystemTimeOf(jd);
  w32::SYSTEMTIME local;
  // The year is tested first, so a date before the platform's clock is never handed to the
  // conversion. Such a date, or a failed conversion, takes the bias in force now instead of the
  // one at jd.
  if (utc.wYear < kFirstZoneYear || !w32::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
    return double(qk_def::GetCurrentUTCBias()) / kMinutesPerDay;
  qk_def::TDateTime l{};
  l.Year = local.wYear;
  l.Month = local.wMonth;
  l.Day = local.wDay;
  l.Hour = local.wHour;
  l.Minute = local.wMinute;
  l.Second = local.wSecond;
  l.Millisecond = local.wMilliseconds;
  // Whole minutes: the two dates differ by the zone's offset and the
  // rounding of the reals.
  const double minutes = std::round(double(JDDiffMs(qk_def::DateTimeToJD(l), jd)) / double(kMsPerMinute));
  return minutes / kMinutesPerDay;
}

// Equal times give a here and b in MaxUTC, which matters only if the two objects differ in
// something Greater does not compare.
qk_def::CUTC MinUTC(const qk_def::CUTC& a, const qk_def::CUTC& b) { return a.Greater(b) ? b : a; }
qk_def::CUTC MaxUTC(const qk_def::CUTC& a, const qk_def::CUTC& b) { return a.Greater(b) ? a : b; }

namespace {


const char* PictureOrNull(const char* picture) { return picture != nullptr && picture[0] != 0 ? picture : nullptr; }

// A date or time written by the locale's formatter with a picture (the
// locale's own for an empty one); false when it cannot be written.
using TLocaleFormatter = int (*)(w32::LCID, DWORD, const w32::SYSTEMTIME*, const char*, char*, int);
bool LocalePicture(TLocaleFormatter format, const w32::SYSTEMTIME& st, const char* picture, std::string& out) {
  const char* pic = PictureOrNull(picture);
  // The first call, with no buffer, asks for the size including the closing zero; the second one
  // writes. For "05.03.2024" the size is 11, and the resize below drops the zero so that out holds
  // 10 characters.
  const int need = format(w32::LOCALE_USER_DEFAULT, 0, &st, pic, nullptr, 0);
  out.assign(need > 0 ? std::size_t(need) : 0, '\0');
  const int written = need > 0 ? format(w32::LOCALE_USER_DEFAULT, 0, &st, pic, out.data(), need) : 0;
  out.resize(written > 0 ? std::size_t(written - 1) : 0);
  return written > 0;
}

// The picture written into the text, cut at its capacity; FALSE (the text
// empty) when it could not be written, or cut.
BOOLEAN PutPicture(bool written, const std::string& out, DWORD high, char* text) {
  if (!written) {
    // The highest index of DWORD(-1) stands for an array without elements, where even the closing
    // zero has no room.
    if (high != DWORD(-1)) text[0] = 0;
    return 0;
  }
  PutText(out, high, text);
  // The capacity is high + 1 characters, and a text that fills it exactly counts as whole: with
  // high 9, ten characters give 1 and eleven give 0. Widening before the addition keeps the
  // largest high from wrapping to 0.
  return out.size() <= std::size_t(high) + 1 ? 1 : 0;
}

// A locale flag that reads "0", or the fallback when it cannot be read.
bool LocaleFlagOff(w32::LCTYPE type) {
  char value[8] = {};
  // A flag that cannot be read counts as on, so GetLocaleDateMask then takes the long forms
  // "yyyy", "MM" and "dd".
  if (w32::GetLocaleInfoA(w32::LOCALE_USER_DEFAULT, type, value, sizeof value) <= 0) return false;
  return value[0] == '0';
}

}  // namespace

BOOLEAN FormatDate(const char* picture, double jd, DWORD high, char* text) {
  std::string out;
  // The string is passed by reference and LocalePicture fills it before PutPicture's body runs, so
  // the order in which the arguments are evaluated does not matter.
  return PutPicture(LocalePicture(w32::GetDateFormatA, SystemTimeOf(jd), picture, out), out, high, text);
}

BOOLEAN FormatTime(const char* picture, double jd, DWORD high, char* text) {
  const w32::SYSTEMTIME st = SystemTimeOf(jd);
  std::string out;
  const bool written = LocalePicture(w32::GetTimeFormatA, st, picture, out);
  // The platform's time pictures have no milliseconds, so they are added at the very end, whatever
  // the picture holds: 7 ms gives ",007". A failed formatting adds nothing, so the text stays
  // empty.
  if (written) {
    char ms[8];
    std::snprintf(ms, sizeof ms, ",%03u", unsigned(st.wMilliseconds));
    out += ms;
  }
  return PutPicture(written, out, high, text);
}

INT GetLocaleDateOrder() {
  char value[8] = {};
  if (w32::GetLocaleInfoA(w32::LOCALE_USER_DEFAULT, w32::LOCALE_IDATE, value, sizeof value) <= 0)
    return kDefaultDateOrder;
  const INT order = value[0] - '0';
  // A value other than 0, 1 or 2 is treated like an unreadable one, so callers can switch on the
  // result without a range check.
  return order >= 0 && order <= kHighestDateOrder ? order : kDefaultDateOrder;
}

void GetLocaleDateMask(DWORD high, char* text) {
  const std::string year = LocaleFlagOff(kLocaleCentury) ? "yy" : "yyyy";
  const std::string month = LocaleFlagOff(kLocaleMonthLeadingZero) ? "M" : "MM";
  const std::string day = LocaleFlagOff(kLocaleDayLeadingZero) ? "d" : "dd";
  std::string mask;
  // Order 0 puts the month first and 2 the year; the rest is day first. The separator is a dot
  // whatever the locale uses, for example "dd.MM.yyyy".
  switch (GetLocaleDateOrder()) {
    case 0: mask = month + "." + day + "." + year; break;
    case 2: mask = year + "." + month + "." + day; break;
    default: mask = day + "." + month + "." + year; break;
  }
  PutText(mask, high, text);
}

BOOLEAN FormatDateTime(const char* picture, double jd, BOOLEAN withDate, BOOLEAN withTime, DWORD high,
                       char* text) {
  qk_def::TDateTime dt{};
  qk_def::JDToZonalDateTime(jd, dt, 0, 0);
  vdstr::TDStringA* p = nullptr;
  // The formatter takes the picture as a dynamic string, so it is copied into one owned here and
  // freed after the call. Without a picture p stays null and nothing is allocated.
  if (picture != nullptr && picture[0] != 0) utilkit::DStrAssignChars(p, picture, DWORD(std::strlen(picture)));
  const BOOLEAN ok = qk_def::DateTimeDFormatToString(dt, p, withDate, withTime, high, text);
  if (p != nullptr) rtbase::StorageFree(p);
  return ok;
}

// A comparison with NaN is false, so b comes back, here and in MinReal: a NaN in a is dropped, a
// NaN in b is returned.
double MaxReal(double a, double b) { return a > b ? a : b; }
double MinReal(double a, double b) { return a < b ? a : b; }
void SwapReal(double& a, double& b) {
  const double t = a;
  a = b;
  b = t;
}

// Values up to 1, and NaN, give 0, so the result is never negative.
double Log10Pos(double x) { return x > 1 ? std::log10(x) : 0.0; }

double DecadeExponent(bool roundUp, double x) {
  // Written as a negated comparison so that NaN is caught together with zero and negative values.
  if (!(x > 0)) return 0.0;
  const double l = Log10Pos(x);
  // An exact power of ten keeps its exponent in both directions: 1000 gives 3. For 250 the
  // logarithm is about 2.4, which gives 2, or 3 when rounding up.
  if (l == std::floor(l)) return l;
  return std::floor(l) + (roundUp ? 1.0 : 0.0);
}

INT DigitExponent(double x) {
  if (x == 0 || std::isnan(x)) return 0;
  if (x > 0 && x < 1) {
    INT e = 0;
    double p = 1;
    // Lowers p by decades until x reaches it: 0.05 passes 1 and 0.1, stops at 0.01 and gives -2.
    while (x < p && e > -400) {
      p /= 10;
      --e;
    }
    return e;
  }
  if (x >= 1 && x < 10) return 0;
  // Infinity is answered with the highest decade of a double, because converting an infinite
  // logarithm to an integer is undefined.
  if (x >= 10) return std::isinf(x) ? 308 : INT(std::log10(x));
  INT e = 0;
  double p = -1;
  while (x < p && e > -400) {
    p *= 10;
    --e;
  }
  return e;
}

// An n of 0 means no wrapping. The remainder keeps the sign of a + b: 5 + 4 by 7 gives 2, but -3 +
// 1 gives -2.
INT AddModulo(INT a, INT b, INT n) { return n == 0 ? a + b : (a + b) % n; }

void DrawClippedText(INT x, INT y, const vcom::CRect& clip, DWORD high, const char* text) {
  if (!vgr::DeviceOpen()) return;
  vgr::OutTextXYClip(x, y, clip.x, clip.y, clip.width, clip.height, high, text);
}

void DrawVerticalText(INT centreX, INT top, const vcom::CRect& clip, vgr::HFONT font, DWORD high,
                      const char* text) {
  if (!vgr::DeviceOpen() || text == nullptr) return;
  vgr::TGContext* gc = vgr::GetPGraphicsContext();
  vgr::HFONT used = font != nullptr ? font : vgr::DefaultFont();
  // The context is shared with other drawing code, so its font is kept here and put back after the
  // loop; an early return added in between would leave the wrong font behind.
  vgr::HFONT old = gc->Font;
  gc->Font = used;
  const INT line = vgr::GetTextD(used);
  for (DWORD i = 0; i <= high && text[i] != 0; ++i) {
    // The cast keeps character codes above 127 from turning negative where char is signed.
    const INT w = vgr::GetCharW(used, std::uint8_t(text[i]));
    // Every character is centred by its own width and sits one line height below the one before.
    // The 0 is the highest index of the text, so a single character of the rest is drawn.
    vgr::OutTextXYClip(centreX - w / 2, top + INT(i) * line, clip.x, clip.y, clip.width, clip.height, 0, text + i);
  }
  gc->Font = old;
}

INT DigitsWidth(vgr::HFONT font, INT n) {
  // Must come before the conversion to an unsigned length, which would turn a negative n into a
  // huge string.
  if (n <= 0) return 0;
  const std::string nines(std::size_t(n), '9');
  return vgr::GetTextW2(font != nullptr ? font : vgr::DefaultFont(), DWORD(n), nines.c_str());
}

// The pointer refers to a shared context that the caller does not own. A number out of range gives
// the default context, so the result is never null.
vgr::TGContext* GetStockGC(DWORD number) {
  return number < vcore::kStockContextCount ? &vcore::IGCArray[number] : &vcore::DefaultGC;
}

bool SetFontEscapement(vgr::HFONT& font, INT degrees) {
  vgr::TFontInfoEx info;
  if (!vgr::GetFontInfoEx(font != nullptr ? font : vgr::DefaultFont(), info)) return false;
  // The font fields count tenths of a degree, so 90 degrees becomes 900.
  info.Escapement = degrees * 10;
  info.Orientation = degrees * 10;
  vgr::HFONT turned = vgr::GetFontEx(info);
  if (turned == nullptr) return false;
  // The caller's handle changes only on success. The former font is not given back here, so a
  // caller that holds a reference to it must keep its own copy of the handle.
  font = turned;
  return true;
}

// Equal ends would divide by zero, so they count as a span of one unit. 200 pixels over 0 to 50
// give 4; reversed ends give a negative scale.
double PixelsPerUnit(INT pixels, double a, double b) { return b == a ? double(pixels) : pixels / (b - a); }

// Works on the decimal text: x is moved by half a unit of the last place kept, written out again,
// then cut or padded. With significant set, a number below 1 counts its decimals from the first
// digit that is not 0. When the conversion fails, ok is false and text is left untouched.
void RealToText(INT decimals, bool significant, double x, bool pad, bool round, DWORD high, char* text,
                bool& ok) {
  char work[64] = {};
  const INT d = decimals < 0 ? 0 : decimals;
  if (round) {
    rtbase::LngRealToStr(kRealDigits, false, x, sizeof work - 1, work, ok);
    // This first conversion only shows where the digits start. A number without a decimal point
    // has nothing to cut and needs no rounding.
    if (ok && std::strchr(work, '.') != nullptr) {
      INT z = 0;
      const char* at = work + (work[0] == '-' ? 1 : 0);
      if (significant && at[0] == '0') {
        const char* dot = std::strchr(at, '.');
        for (const char* c = dot + 1; *c == '0'; ++c) ++z;
      }
      // For 0.004567 with 2 significant decimals, z is 2 and half is 0.00005; x becomes 0.004617
      // and is cut to "0.0046". Without the shift, cutting would always round towards zero.
      const double half = 0.5 * std::pow(10.0, -(z + d));
      x += x < 0 ? -half : half;
    }
  }
  rtbase::LngRealToStr(kRealDigits, false, x, sizeof work - 1, work, ok);
  if (!ok) return;
  std::string s(work);
  const std::size_t sign = (!s.empty() && s[0] == '-') ? 1 : 0;
  const std::size_t dot = s.find('.');
  const std::size_t want = std::size_t(d);
  // Cutting to the length always happens; filling up with zeros only when pad is set.
  auto padTo = [&](std::size_t length) {
    if (s.size() > length) {
      s.resize(length);
    } else if (pad) {
      s.append(length - s.size(), '0');
    }
  };
  if (s.compare(sign, 1, "0") == 0) {
    if (dot == std::string::npos) {
      if (pad && d > 0) s.append(1, '.').append(want, '0');
    } else {
      std::size_t i = dot + 1;
      if (significant) {
        while (i < s.size() && s[i] == '0') ++i;
      }
      // When nothing but zeros follows the point there is no significant digit to count from, so
      // the decimals are counted from the point.
      if (i < s.size()) {
        padTo(i + want);
      } else {
        padTo(dot + 1 + want);
      }
    }
  } else if (dot != std::string::npos) {
    padTo(dot + 1 + want);
  } else if (pad && d > 0) {
    s.append(1, '.').append(want, '0');
  }
  // With 0 decimals the cut keeps the point, so "12.3" has become "12." by now and loses it here.
  if (!s.empty() && s.back() == '.') s.pop_back();
  rtbase::StrAssign(high, text, DWORD(s.size()), s.c_str());
}

void FormatCardPicture(DWORD value, const char* picture, DWORD high, char* text) {
  if (picture != nullptr && picture[0] != 0) {
    // A double holds every 32-bit number exactly, so the conversion loses nothing.
    qk_def::FormatNumber(double(value), DWORD(std::strlen(picture)), picture, high, text);
    return;
  }
  const std::string digits = std::to_string(value);
  PutText(digits, high, text);
}

void FormatRealPicture(const char* picture, double x, INT decimals, DWORD high, char* text) {
  if (picture != nullptr && picture[0] != 0) {
    qk_def::FormatNumber(x, DWORD(std::strlen(picture)), picture, high, text);
    return;
  }
  bool ok = false;
  rtbase::FixLngRealToStr(decimals, x, high, text, ok);
  if (!ok && high != DWORD(-1)) text[0] = 0;
}

namespace {

// Compares the whole name, case counting: "*" stands for any run of characters, also an empty one,
// and "?" for exactly one.
template <class C>
bool MatchFrom(const C* name, const C* mask) {
  for (;;) {
    if (*mask == 0) return *name == 0;
    if (*mask == '*') {
      if (mask[1] == 0) return true;
      // Tries the rest of the mask at every later position, the end of the name included. For
      // "ab.chart" and "*.ch*" it fails at "a" and "b" and succeeds at the dot. Every further star
      // nests another such search.
      for (const C* p = name;; ++p) {
        if (MatchFrom(p, mask + 1)) return true;
        if (*p == 0) return false;
      }
    }
    // Comes after the star case, so "ab" still matches "ab*", and before the "?" test, so that "?"
    // cannot step over the closing zero.
    if (*name == 0) return false;
    if (*mask != '?' && *mask != *name) return false;
    ++name;
    ++mask;
  }
}

}  // namespace

BOOLEAN MatchMask(const char* name, const char* mask) {
  if (mask == nullptr || mask[0] == 0) return 1;
  return MatchFrom(name != nullptr ? name : "", mask);
}

BOOLEAN MatchMaskW(const char16_t* name, const char16_t* mask) {
  if (mask == nullptr || mask[0] == 0) return 1;
  return MatchFrom(name != nullptr ? name : u"", mask);
}

// An empty section adds no dot, so the result is then the bare element, which SplitQualifiedName
// reads back as an element without a section.
void MakeQualifiedName(const char* section, const char* element, DWORD high, char* text) {
  std::string s = section != nullptr ? section : "";
  if (!s.empty()) s += '.';
  s += element != nullptr ? element : "";
  PutText(s, high, text);
}

// A text without a dot is all element. Otherwise runs of dots separate the pieces and the first
// two count: "A.b" gives "A" and "b", "A..b.c" the same, and "A." a section with an empty element.
void SplitQualifiedName(const char* text, DWORD sectionHigh, char* section, DWORD elementHigh, char* element) {
  const std::string s = text != nullptr ? text : "";
  std::string parts[2];
  if (s.find('.') == std::string::npos) {
    parts[1] = s;
  } else {
    int k = 0;
    std::size_t i = 0;
    while (i < s.size() && k < 2) {
      while (i < s.size() && s[i] == '.') ++i;
      const std::size_t start = i;
      while (i < s.size() && s[i] != '.') ++i;
      if (i > start) parts[k++] = s.substr(start, i - start);
    }
    if (s[0] == '.' && k == 1) {  // ".name": no section before the dot
      parts[1] = parts[0];
      parts[0].clear();
    }
    if (parts[0] == kNoSectionName) parts[0].clear();
  }
  rtbase::StrAssign(sectionHigh, section, DWORD(parts[0].size()), parts[0].c_str());
  rtbase::StrAssign(elementHigh, element, DWORD(parts[1].size()), parts[1].c_str());
}

bool SplitIndexedName(const char* text, DWORD nameHigh, char* name, INT& index) {
  const std::string s = text != nullptr ? text : "";
  const std::size_t open = s.find('[');
  if (open == std::string::npos) {
    PutText(s, nameHigh, name);
    index = 0;
    return true;
  }
  const std::size_t close = s.find(']');
  // Needs at least one character between the brackets, and also refuses a "]" that stands before
  // the "[". Name and index are left as they were in that case.
  if (close == std::string::npos || close < open + 2) return false;
  PutText(s.substr(0, open), nameHigh, name);
  const std::string number = s.substr(open + 1, close - open - 1);
  bool ok = false;
  index = INT(rtbase::StrToInt(DWORD(number.size()), number.c_str(), 10, ok));
  // "Ch[12]" gives "Ch" and 12; text after the "]" is ignored. When the number is refused, the
  // name has already been written.
  return ok;
}

// A part is stored when the dot that ends it is found, so text after the last dot is not stored
// and parts not reached keep their content. "a.b." fills two parts. A text without a dot answers
// false, and so does a fourth dot, after three parts have been written.
bool SplitDotted(const char* text, DWORD high1, char* part1, DWORD high2, char* part2, DWORD high3,
                 char* part3) {
  const std::string s = text != nullptr ? text : "";
  struct TPart {
    DWORD high;
    char* text;
  } parts[] = {{high1, part1}, {high2, part2}, {high3, part3}};
  std::size_t from = 0;
  int dots = 0;
  for (std::size_t dot = s.find('.'); dot != std::string::npos; dot = s.find('.', from)) {
    if (dots == 3) return false;
    PutText(s.substr(from, dot - from), parts[dots].high, parts[dots].text);
    ++dots;
    from = dot + 1;
  }
  return dots > 0;
}

void CCornerView::PaintView() {
  constexpr vgr::TColor kCornerPaper = 0xC0C0C0;
  // The base paints first, so the grey fill below goes over whatever it draws.
  view::CView::PaintView();
  vgr::SetGCInkStyle(vgr::isSolid);
  vgr::SetGCInkColor(0);
  vgr::SetGCPaperColor(kCornerPaper);
  vgr::FrameFill(0, 0, Rect.w, Rect.h, 1);
}

// The first child marked ofOwnerInPlace decides alone; later ones are not looked at. A null view,
// a view without children or one with no marked child gives false.
bool FirstMarkedChildHasState(const view::CView* view) {
  const auto* node = dynamic_cast<const view::CNodeView*>(view);
  if (node == nullptr) return false;
  for (const view::CView* child : node->Children())
    if ((child->Options & view::ofOwnerInPlace) != 0) return (child->State & view::sfVisible) != 0;
  return false;
}

void PutText(const std::string& s, DWORD high, char* text) {
  rtbase::StrAssign(high, text, DWORD(s.size()), s.c_str());
}

// Walks the links from the front, so the cost grows with the index. The links are followed without
// a null test, so count must match the chain. On success current moves to the element found; on
// failure it stays and out is null.
bool CItemList::GetItem(DWORD index, vlist::CListElem*& out) {
  out = nullptr;
  if (first == nullptr || index >= count) return false;
  vlist::CListElem* e = first;
  for (DWORD i = 0; i < index; ++i) e = e->next;
  current = e;
  out = e;
  return true;
}

void Init_() {
  static int calls = 0;
  // The counter rises before the work starts, so a call that comes back here during the
  // initialisation returns at once.
  if (calls++ > 0) return;
  vgr::Init_();
  view::Init_();
  vwin::Init_();
  vdate::Init_();
  vchart_::Init_();
}

}  // namespace vchtool
