// Date and time pictures: writing through the locale's date and time
// formatting, and reading a text by a picture.
#include "qk_net/datepicture.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "rtbase/julian.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"

namespace qk_def {

namespace {

// --- The system's Czech locale ------------------------------------------------------

const char* const kDayNames[7] = {"neděle"_cz, "pondělí"_cz, "úterý"_cz, "středa"_cz,
                                  "čtvrtek"_cz, "pátek"_cz,  "sobota"_cz};
const char* const kDayAbbrev[7] = {"ne", "po", "út"_cz, "st", "čt"_cz, "pá"_cz, "so"};
const char* const kMonthNames[12] = {"leden"_cz, "únor"_cz,  "březen"_cz, "duben"_cz,
                                     "květen"_cz, "červen"_cz, "červenec"_cz, "srpen"_cz,
                                     "září"_cz,  "říjen"_cz, "listopad"_cz, "prosinec"_cz};
const char* const kMonthAbbrev[12] = {"led",    "úno"_cz, "bře"_cz, "dub", "kvě"_cz, "čvn"_cz,
                                      "čvc"_cz, "srp",    "zář"_cz, "říj"_cz, "lis", "pro"};
const char* const kEra = "n. l.";
const char* const kMorning = "dop.";
const char* const kAfternoon = "odp.";
const char* const kDefaultDate = "d.M.yyyy";
const char* const kDefaultTime = "H:mm:ss";

// The record as the platform's time record holds it.
struct TPlatformTime {
  int year, month, day, hour, minute, second, millisecond;
};

TPlatformTime PlatformTime(const TDateTime& dt) {
  return TPlatformTime{dt.Year < 1601 ? 1601 : dt.Year, dt.Month, dt.Day, dt.Hour, dt.Minute, dt.Second,
                       dt.Millisecond};
}

int DayOfWeekOf(const TPlatformTime& t) {
  const double jd = rtbase::DateToJulian(t.year, t.month, t.day, 0.5);
  long long w = (long long)(jd + 1.5) % 7;
  if (w < 0) w += 7;
  return int(w);
}

void AppendNumber(std::string& out, int value, bool twoDigits) {
  char s[16];
  std::snprintf(s, sizeof s, twoDigits ? "%02d" : "%d", value);
  out += s;
}

void AppendName(std::string& out, const char* name) { out += name; }

bool IsDateLetter(char c) { return c == 'd' || c == 'M' || c == 'y' || c == 'g'; }
bool IsTimeLetter(char c) { return c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't'; }

// The locale's formatting over a picture: the date letters, the time
// letters or both replaced. Both at once is the date formatting followed by
// the time formatting of its result, except that names written by the
// first (days, months, era) are not read again as time letters.
std::string Pass(const TPlatformTime& t, const char* picture, bool date, bool time) {
  std::string out;
  const std::size_t n = std::strlen(picture);
  std::size_t i = 0;
  while (i < n) {
    const char c = picture[i];
    if (c == '\'') {
      if (i + 1 < n && picture[i + 1] == '\'') {
        out += '\'';
        i += 2;
        continue;
      }
      ++i;
      while (i < n) {
        if (picture[i] == '\'') {
          if (i + 1 < n && picture[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += picture[i++];
      }
      continue;
    }
    const bool letter = (date && IsDateLetter(c)) || (time && IsTimeLetter(c));
    if (!letter) {
      out += c;
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < n && picture[i + run] == c) ++run;
    i += run;
    switch (c) {
      case 'd':
        if (run <= 2)
          AppendNumber(out, t.day, run == 2);
        else
          AppendName(out, (run == 3 ? kDayAbbrev : kDayNames)[DayOfWeekOf(t)]);
        break;
      case 'M':
        if (run <= 2)
          AppendNumber(out, t.month, run == 2);
        else if (t.month >= 1 && t.month <= 12)
          AppendName(out, (run == 3 ? kMonthAbbrev : kMonthNames)[t.month - 1]);
        break;
      case 'y':
        if (run <= 2)
          AppendNumber(out, t.year % 100, run == 2);
        else
          AppendNumber(out, t.year, false);
        break;
      case 'g': AppendName(out, kEra); break;
      case 'h': {
        int h = t.hour % 12;
        if (h == 0) h = 12;
        AppendNumber(out, h, run >= 2);
        break;
      }
      case 'H': AppendNumber(out, t.hour, run >= 2); break;
      case 'm': AppendNumber(out, t.minute, run >= 2); break;
      case 's': AppendNumber(out, t.second, run >= 2); break;
      case 't': {
        const char* mark = t.hour < 12 ? kMorning : kAfternoon;
        if (run == 1)
          out += mark[0];
        else
          out += mark;
        break;
      }
      default: break;
    }
  }
  return out;
}

int Deliver(const std::string& text, char* out, int capacity) {
  if (capacity <= 0 || text.size() + 1 > std::size_t(capacity)) return 0;
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = 0;
  return int(text.size() + 1);
}

// --- Preparing a picture --------------------------------------------------------------

bool IsSeparator(char c) { return c != 0 && std::strchr("(),-./:;[\\]_{}", c) != nullptr; }

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += '\'';
    q += c;
  }
  q += '\'';
  return q;
}

// The digits a run of up to three 'f'/'F' stands for: tenths, hundredths
// and thousandths of the milliseconds. A run of one or two ending in 'F'
// rounds its last digit up when the remainder it drops is more than half;
// a rounded 9 stays 9 (the digit before it is not carried into).
std::string FractionDigits(const std::string& run, int ms) {
  const int digits[3] = {ms / 100, (ms / 10) % 10, ms % 10};
  std::string out;
  for (std::size_t k = 0; k < run.size(); ++k) out += char('0' + digits[k]);
  if (run.back() == 'F' && run.size() < 3) {
    const bool up = run.size() == 1 ? (ms % 100) > 50 : (ms % 10) > 5;
    if (up && out.back() != '9') ++out.back();
  }
  return out;
}

// Separators and quoted texts become quoted literals (neighbouring pieces
// merged); runs of 'f'/'F' outside quoted text become the digits of the
// milliseconds, quoted as well, so that quoted text keeps every letter.
std::string PreparePicture(const std::string& p, int ms) {
  std::string out, literal;
  auto flush = [&] {
    if (literal.empty()) return;
    out += Quote(literal);
    literal.clear();
  };
  std::size_t i = 0;
  while (i < p.size()) {
    const char c = p[i];
    if (c == '\'') {
      ++i;
      while (i < p.size()) {
        if (p[i] == '\'') {
          if (i + 1 < p.size() && p[i + 1] == '\'') {
            literal += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal += p[i++];
      }
      continue;
    }
    if (IsSeparator(c)) {
      literal += c;
      ++i;
      continue;
    }
    if (c == 'f' || c == 'F') {
      std::size_t run = 1;
      while (run < 3 && i + run < p.size() && (p[i + run] == 'f' || p[i + run] == 'F')) ++run;
      literal += FractionDigits(p.substr(i, run), ms);
      i += run;
      continue;
    }
    flush();
    out += c;
    ++i;
  }
  flush();
  return out;
}

}  // namespace

namespace detail {

int FormatDate(const TDateTime& dt, const char* picture, char* out, int capacity) {
  return Deliver(Pass(PlatformTime(dt), picture ? picture : kDefaultDate, true, false), out, capacity);
}

int FormatTime(const TDateTime& dt, const char* picture, char* out, int capacity) {
  return Deliver(Pass(PlatformTime(dt), picture ? picture : kDefaultTime, false, true), out, capacity);
}

}  // namespace detail

BOOLEAN DateTimeDFormatToString(const TDateTime& dt, const vdstr::TDStringA* picture, BOOLEAN withDate,
                                BOOLEAN withTime, DWORD high, char* buffer) {
  const char* chars = nullptr;
  DWORD len = 0;
  utilkit::DStrGet(picture, chars, len);
  const bool hasPicture = len > 0;
  const int capacity = high > 0x7FFFFFFF ? 0x7FFFFFFF : int(high);
  const TPlatformTime t = PlatformTime(dt);
  std::string prepared;
  if (hasPicture) prepared = PreparePicture(std::string(chars, len), dt.Millisecond);

  if (withDate && withTime) {
    if (!hasPicture) {
      if (detail::FormatDate(dt, nullptr, buffer, capacity) == 0) return 0;
      static char s_space[] = " ";
      rtbase::StrAppend(high, buffer, 1, s_space);
      char time[4096];
      if (detail::FormatTime(dt, nullptr, time, sizeof time) == 0) return 0;
      rtbase::StrAppend(high, buffer, DWORD(sizeof time - 1), time);
    } else {
      const std::string text = Pass(t, prepared.c_str(), true, true);
      if (text.size() + 1 > 4096) return 0;
      if (Deliver(text, buffer, capacity) == 0) return 0;
    }
  } else if (withDate) {
    if (detail::FormatDate(dt, hasPicture ? prepared.c_str() : nullptr, buffer, capacity) == 0) return 0;
  } else if (withTime) {
    if (detail::FormatTime(dt, hasPicture ? prepared.c_str() : nullptr, buffer, capacity) == 0) return 0;
  } else {
    if (capacity == 0) return 0;
    buffer[0] = 0;
  }
  return 1;
}

// --- Reading -------------------------------------------------------------------------

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsRunStop(unsigned char c) {
  return c == 9 || (c >= 32 && c <= 57) || (c >= 91 && c <= 95) || (c >= 123 && c <= 127);
}

struct Parser {
  const char* s;
  std::size_t n;
  std::size_t i = 0;

  bool Left() const { return i < n; }
  std::size_t Remaining() const { return n - i; }

  // One or two digits (the first not 0 when noLeadingZero).
  bool OneOrTwo(int& v, bool noLeadingZero) {
    if (!Left() || !IsDigit(s[i])) return false;
    if (noLeadingZero && s[i] == '0') return false;
    v = s[i++] - '0';
    if (Left() && IsDigit(s[i])) v = v * 10 + (s[i++] - '0');
    return true;
  }
  bool Exactly(int count, int& v) {
    if (Remaining() < std::size_t(count)) return false;
    v = 0;
    for (int k = 0; k < count; ++k) {
      if (!IsDigit(s[i + k])) return false;
      v = v * 10 + (s[i + k] - '0');
    }
    i += std::size_t(count);
    return true;
  }
  void SkipRun() {
    while (Left() && !IsRunStop(static_cast<unsigned char>(s[i]))) ++i;
  }
};

int MaxRun(char c) {
  switch (c) {
    case 'd': case 'M': case 'y': return 4;
    case 'f': return 3;
    case 'g': case 's': case 'm': case 'h': case 'H': case 't': return 2;
    default: return 0;
  }
}

int MinLength(char c, int run) {
  switch (c) {
    case 'd': case 'M': return run >= 3 ? 3 : run;
    case 'y': return run;
    case 'g': return 2;
    default: return run;
  }
}

bool ParsePicture(const char* text, std::size_t tn, const char* pic, std::size_t pn, TDateTime& out) {
  TDateTime r{};
  Parser p{text, tn};
  std::size_t j = 0;
  bool afternoon = false;
  bool twelveHour = false;
  while (p.Left()) {
    if (j >= pn) break;  // picture used up: the rest of the text is ignored
    const char c = pic[j];
    if (c == ' ') {
      if (p.Remaining() < 1) return false;
      while (p.Left() && (text[p.i] == ' ' || text[p.i] == '\t')) ++p.i;
      ++j;
      continue;
    }
    if (c == '\'') {
      std::size_t k = j + 1;
      while (k < pn && pic[k] != '\'') ++k;
      if (k >= pn) return false;  // the picture ends inside quoted text
      if (p.Remaining() < 2) return false;
      const std::size_t len = k - j - 1;
      if (p.Remaining() < len || std::memcmp(text + p.i, pic + j + 1, len) != 0) return false;
      p.i += len;
      j = k + 1;
      continue;
    }
    if (IsSeparator(c)) {
      if (text[p.i] != c) return false;
      ++p.i;
      ++j;
      continue;
    }
    const int maxRun = MaxRun(c);
    if (maxRun == 0) return false;
    int run = 1;
    while (run < maxRun && j + std::size_t(run) < pn && pic[j + std::size_t(run)] == c) ++run;
    if ((c == 'y' && run == 3) || (c == 'g' && run == 1)) return false;
    j += std::size_t(run);
    if (p.Remaining() < std::size_t(MinLength(c, run))) return false;
    int v = 0;
    switch (c) {
      case 'd':
      case 'M': {
        int* field = c == 'd' ? &r.Day : &r.Month;
        if (run == 1) {
          if (!p.OneOrTwo(v, true)) return false;
          *field = v;
        } else if (run == 2) {
          if (!p.Exactly(2, v)) return false;
          *field = v;
        } else {
          p.SkipRun();
        }
        break;
      }
      case 'y':
        if (run == 1) {
          if (!p.OneOrTwo(v, false)) return false;
        } else if (!p.Exactly(run, v)) {
          return false;
        }
        r.Year = v;
        break;
      case 'g': p.SkipRun(); break;
      case 'f':
        if (!p.Exactly(run, v)) return false;
        r.Millisecond = run == 1 ? v * 100 : run == 2 ? v * 10 : v;
        break;
      case 's':
      case 'm':
      case 'h':
      case 'H': {
        if (run == 1) {
          if (!p.OneOrTwo(v, false)) return false;
        } else if (!p.Exactly(2, v)) {
          return false;
        }
        if (c == 's') r.Second = v;
        if (c == 'm') r.Minute = v;
        if (c == 'h' || c == 'H') {
          r.Hour = v;
          twelveHour = c == 'h';
        }
        break;
      }
      case 't': {
        const char m = text[p.i];
        if (m != 'A' && m != 'P') return false;
        afternoon = m == 'P';
        p.i += std::size_t(run);
        break;
      }
      default: return false;
    }
  }
  if (!p.Left() && j < pn && pn - j >= 2) return false;
  if (twelveHour && afternoon && r.Hour >= 1 && r.Hour <= 11) r.Hour += 12;
  out = r;
  return true;
}

}  // namespace

BOOLEAN DateTimeDStringDFormatToDateTime(const vdstr::TDStringA* text, const vdstr::TDStringA* picture,
                                         TDateTime& dt) {
  const char* t = nullptr;
  const char* p = nullptr;
  DWORD tn = 0, pn = 0;
  utilkit::DStrGet(text, t, tn);
  utilkit::DStrGet(picture, p, pn);
  return ParsePicture(t ? t : "", tn, p ? p : "", pn, dt) ? 1 : 0;
}

BOOLEAN DateTimeStringFormatToDateTime(DWORD textHigh, const char* text, DWORD pictureHigh, const char* picture,
                                       TDateTime& dt) {
  vdstr::TDStringA* t = nullptr;
  vdstr::TDStringA* p = nullptr;
  utilkit::DStrAssignArray(t, textHigh, text);
  utilkit::DStrAssignArray(p, pictureHigh, picture);
  const BOOLEAN r = DateTimeDStringDFormatToDateTime(t, p, dt);
  if (t) rtbase::StorageFree(t);
  if (p) rtbase::StorageFree(p);
  return r;
}

}  // namespace qk_def
