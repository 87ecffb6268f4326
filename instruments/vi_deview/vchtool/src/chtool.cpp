// The chart tools: millisecond date arithmetic, step rounding, the zone
// offset, number texts, decimal exponents, masks and qualified names, and
// the list with access by position.
#include "vchtool/chtool.h"

#include <cmath>
#include <cstring>
#include <string>

#include "qk_net/datepicture.h"
#include "qk_net/utc.h"
#include "qk_net/valuetext.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "utilkit/dstring.h"

namespace vchtool {

namespace {

constexpr const char* kNoSectionName = "--NONAME--";
constexpr INT kRealDigits = 15;  // significant digits of the number texts
constexpr DWORD kMsPerSecond = 1000;

DWORD DayMsOf(const qk_def::TDateTime& dt) {
  return DWORD(dt.Millisecond) + kMsPerSecond * DWORD(dt.Second) + DWORD(kMsPerMinute) * DWORD(dt.Minute) +
         DWORD(kMsPerHour) * DWORD(dt.Hour);
}

// The date of jd with its time of day replaced by t ms.
double WithDayMs(double jd, std::int64_t t) {
  qk_def::TDateTime dt{};
  qk_def::JDToZonalDateTime(jd, dt, 0, 0);
  dt.Hour = std::int32_t(t / kMsPerHour);
  dt.Minute = std::int32_t((t % kMsPerHour) / kMsPerMinute);
  dt.Second = std::int32_t((t % kMsPerMinute) / kMsPerSecond);
  dt.Millisecond = std::int32_t(t % kMsPerSecond);
  return qk_def::DateTimeToJD(dt);
}

}  // namespace

DWORD JDToDayMs(double jd) {
  qk_def::TDateTime dt{};
  qk_def::JDToZonalDateTime(std::fabs(jd), dt, 0, 0);
  return DayMsOf(dt);
}

void JDAddInto(double& out, std::int32_t days, double jd, std::int64_t offsetMs) {
  double r = jd + days;
  std::int64_t t = JDToDayMs(r);
  if (offsetMs < 0) {
    const std::uint64_t n = 0 - std::uint64_t(offsetMs);
    r -= double(n / std::uint64_t(kMsPerDay));
    const std::int64_t k = std::int64_t(n % std::uint64_t(kMsPerDay));
    if (k > t) {
      r -= 1;
      t += kMsPerDay;
    }
    t -= k;
  } else {
    r += double(offsetMs / kMsPerDay);
    t += offsetMs % kMsPerDay;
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

double JDFloorToStep(double jd, std::int64_t stepMs) {
  if (stepMs <= 0) return jd;
  const std::int64_t t = JDToDayMs(jd);
  return WithDayMs(jd, (t / stepMs) * stepMs);
}

double JDCeilToStep(double jd, std::int64_t stepMs) {
  if (stepMs <= 0) return jd;
  std::int64_t t = JDToDayMs(jd);
  if (t % stepMs > 0) t = (t / stepMs) * stepMs + stepMs;
  t = (t / stepMs) * stepMs;
  return WithDayMs(jd, t);
}

std::int64_t JDDiffMs(double jd1, double jd2) {
  return std::int64_t((jd2 - jd1) * double(kMsPerDay) + 0.5);
}

double SecondsToDays(double seconds) { return seconds / kSecondsPerDay; }

double GetZoneBias(DWORD mode) {
  if (mode != kZoneLocal) return 0.0;
  return double(qk_def::GetCurrentUTCBias()) / 1440.0;
}

BOOLEAN FormatDateTime(const char* picture, double jd, BOOLEAN withDate, BOOLEAN withTime, DWORD high,
                       char* text) {
  qk_def::TDateTime dt{};
  qk_def::JDToZonalDateTime(jd, dt, 0, 0);
  vdstr::TDStringA* p = nullptr;
  if (picture != nullptr && picture[0] != 0) utilkit::DStrAssignChars(p, picture, DWORD(std::strlen(picture)));
  const BOOLEAN ok = qk_def::DateTimeDFormatToString(dt, p, withDate, withTime, high, text);
  if (p != nullptr) rtbase::StorageFree(p);
  return ok;
}

double MaxReal(double a, double b) { return a > b ? a : b; }
double MinReal(double a, double b) { return a < b ? a : b; }

double Log10Pos(double x) { return x > 1 ? std::log10(x) : 0.0; }

double DecadeExponent(bool roundUp, double x) {
  if (!(x > 0)) return 0.0;
  const double l = Log10Pos(x);
  if (l == std::floor(l)) return l;
  return std::floor(l) + (roundUp ? 1.0 : 0.0);
}

INT DigitExponent(double x) {
  if (x == 0 || std::isnan(x)) return 0;
  if (x > 0 && x < 1) {
    INT e = 0;
    double p = 1;
    while (x < p && e > -400) {
      p /= 10;
      --e;
    }
    return e;
  }
  if (x >= 1 && x < 10) return 0;
  if (x >= 10) return std::isinf(x) ? 308 : INT(std::log10(x));
  INT e = 0;
  double p = -1;
  while (x < p && e > -400) {
    p *= 10;
    --e;
  }
  return e;
}

INT AddModulo(INT a, INT b, INT n) { return n == 0 ? a + b : (a + b) % n; }

void DrawClippedText(INT x, INT y, const vcom::CRect& clip, DWORD high, const char* text) {
  if (vgr::GetDC() == nullptr) return;
  vgr::OutTextXYClip(x, y, clip.x, clip.y, clip.width, clip.height, high, text);
}

bool RotateFont(vgr::HFONT& font, INT degrees) {
  vgr::TFontInfoEx info;
  if (!vgr::GetFontInfoEx(font != nullptr ? font : vgr::DefaultFont(), info)) return false;
  info.Escapement = degrees * 10;
  info.Orientation = degrees * 10;
  vgr::HFONT turned = vgr::GetFontEx(info);
  if (turned == nullptr) return false;
  font = turned;
  return true;
}

double PixelsPerUnit(INT pixels, double a, double b) { return b == a ? double(pixels) : pixels / (b - a); }

void RealToText(INT decimals, bool significant, double x, bool pad, bool round, DWORD high, char* text,
                bool& ok) {
  char work[64] = {};
  const INT d = decimals < 0 ? 0 : decimals;
  if (round) {
    rtbase::LngRealToStr(kRealDigits, false, x, sizeof work - 1, work, ok);
    if (ok && std::strchr(work, '.') != nullptr) {
      INT z = 0;
      const char* at = work + (work[0] == '-' ? 1 : 0);
      if (significant && at[0] == '0') {
        const char* dot = std::strchr(at, '.');
        for (const char* c = dot + 1; *c == '0'; ++c) ++z;
      }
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
  if (!s.empty() && s.back() == '.') s.pop_back();
  rtbase::StrAssign(high, text, DWORD(s.size()), s.c_str());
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

bool MatchFrom(const char* name, const char* mask) {
  for (;;) {
    if (*mask == 0) return *name == 0;
    if (*mask == '*') {
      if (mask[1] == 0) return true;
      for (const char* p = name;; ++p) {
        if (MatchFrom(p, mask + 1)) return true;
        if (*p == 0) return false;
      }
    }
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

bool CItemList::GetItem(DWORD index, vlist::CListElem*& out) {
  out = nullptr;
  if (first == nullptr || index >= count) return false;
  vlist::CListElem* e = first;
  for (DWORD i = 0; i < index; ++i) e = e->next;
  current = e;
  out = e;
  return true;
}

}  // namespace vchtool
