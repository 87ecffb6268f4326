// Archive file naming: period starts, file codes, the three name types,
// permanent names, masks and error names, history cleanup, and the date
// and time of a record.
#include <algorithm>
#include <cstring>
#include <string>

#include "odbclink/datetext.h"
#include "text_util.h"
#include "qk_ardt/ardt.h"
#include "qk_comp/redirection.h"
#include "qk_odbc/engine.h"
#include "qk_vinst/instrument.h"
#include "rtbase/convert.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "rtbase/redir.h"
#include "rtbase/str.h"
#include "rtbase/wildcard.h"
#include "views/vcore.h"

namespace qk_odbc {

namespace {

using namespace detail;
using qk_ardt::TDate;

constexpr DWORD kMinutesPerDay = 1440;
constexpr DWORD kCodeDayFactor = 4096;
constexpr DWORD kOldCodeDays = 65536;
constexpr TDate kOldCodeBase = 0x20000;
constexpr INT kNewCodeYearShift = odbclink::kArchiveCodeYearShift;
constexpr std::size_t kNewCodePrefix = odbclink::kArchiveCodePrefix;
constexpr char kOldMask[] = "???????";
constexpr char kNewMask[] = "?????";
constexpr char kLongMask[] = " (???????? ???" "?)";  // split: no "??)" in the text
constexpr char kOldError[] = "~ERROR~";
constexpr char kNewError[] = "~ERR~";
constexpr char kLongError[] = " (~~ERROR~ FILE)";

// The name part without directory and extension.
std::string Stem(DWORD high, const char* file) {
  char dir[kPathHigh + 1] = {}, name[kPathHigh + 1] = {};
  rtbase::PathSplitName(high, file, kPathHigh, dir, kPathHigh, name);
  rtbase::PathRemoveExt(kPathHigh, name);
  return name;
}

std::string Picture(const char* picture, INT a, INT b, INT c, bool date) {
  char buf[32] = {};
  std::strncpy(buf, picture, sizeof buf - 1);
  if (date) qk_ardt::DMYtoDateString(sizeof buf - 1, buf, a, b, c);
  else qk_ardt::HMStoTimeString(sizeof buf - 1, buf, a, b, c);
  return buf;
}

std::string Lower(const char* s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return r;
}

// A decimal number of the whole text; false for none or another character.
bool Decimal(const std::string& s, DWORD& v) {
  if (s.empty()) return false;
  bool ok = true;
  v = rtbase::StrToCard(DWORD(s.size() - 1), s.c_str(), 10, ok);
  return ok;
}

// The two words between the parentheses of a long name.
bool LongWords(const std::string& stem, DWORD& date, DWORD& time) {
  const std::size_t open = stem.find('('), close = stem.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return false;
  const std::string inner = stem.substr(open + 1, close - open - 1);
  const std::size_t blank = inner.find(' ');
  if (blank == std::string::npos) return false;
  return Decimal(inner.substr(0, blank), date) && Decimal(inner.substr(blank + 1), time);
}

TDate Shift(TDate day, INT by) {
  if (day == qk_ardt::kNoDate) return day;
  return day + by;
}

// The day `want` of a month, or its last day when the month is shorter.
INT DayInMonth(INT want, INT month, INT year) {
  const INT n = qk_ardt::DaysInMonth(month, year);
  return std::min(want, n);
}

}  // namespace

void CDataEngine::ApplyExtension(DWORD high, char* name) {
  if (Descriptor == nullptr || Descriptor->FileExtension[0] == 0) return;
  char ext[kPathHigh + 1] = {};
  rtbase::PathGetExt(high, name, kPathHigh, ext);
  if (ext[0] != 0) return;
  std::string s = Text(high, name) + "." + Descriptor->FileExtension;
  Store(s, high, name);
}

bool CDataEngine::PeriodStart(INT& day, INT& month, INT& year, INT& minuteOfDay, INT hour, INT minute) {
  const CFileDescriptor& d = *Descriptor;
  const INT now = hour * 60 + minute;
  TDate date = qk_ardt::DMYtoDate(day, month, year);
  if (date == qk_ardt::kNoDate) return false;
  if (d.FileType != ftAbsolute) {
    switch (d.FileLength) {
      case flMinute: minuteOfDay = now; break;
      case flHour: minuteOfDay = hour * 60; break;
      case flDay: minuteOfDay = 0; break;
      case flMonth: day = 1, minuteOfDay = 0; break;
      default: day = 1, month = 1, minuteOfDay = 0; break;
    }
    return qk_ardt::DMYtoDate(day, month, year) != qk_ardt::kNoDate;
  }
  const INT s = d.StartHour * 60 + d.StartMinute;
  switch (d.FileLength) {
    case flHour: {
      INT h = hour;
      if (minute < d.StartMinute) {
        if (h == 0) {
          h = 23;
          date = Shift(date, -1);
        } else {
          --h;
        }
      }
      minuteOfDay = h * 60 + d.StartMinute;
      break;
    }
    case flDay:
      if (now < s) date = Shift(date, -1);
      minuteOfDay = s;
      break;
    case flMonth: {
      INT sd = DayInMonth(d.StartDay, month, year);
      if (day < sd || (day == sd && now < s)) {
        if (--month < 1) {
          month = 12;
          --year;
        }
        sd = DayInMonth(d.StartDay, month, year);
      }
      date = qk_ardt::DMYtoDate(sd, month, year);
      minuteOfDay = s;
      break;
    }
    default: {  // year
      INT sm = d.StartMonth, sd = DayInMonth(d.StartDay, sm, year);
      if (month < sm || (month == sm && (day < sd || (day == sd && now < s)))) {
        --year;
        sd = DayInMonth(d.StartDay, sm, year);
      }
      date = qk_ardt::DMYtoDate(sd, sm, year);
      minuteOfDay = s;
      break;
    }
  }
  if (date == qk_ardt::kNoDate || date < 0) return false;
  qk_ardt::DateToDMY(date, day, month, year);
  return true;
}

bool CDataEngine::PeriodCode(INT day, INT month, INT year, INT minuteOfDay, DWORD& code) {
  const TDate date = qk_ardt::DMYtoDate(day, month, year);
  if (date == qk_ardt::kNoDate) return false;
  const DWORD days = Descriptor->NameType == ntNewCode ? DWORD(date) : DWORD(date) % kOldCodeDays;
  code = days * kCodeDayFactor + DWORD(minuteOfDay);
  return true;
}

void CDataEngine::PlaceFile(const char* name, DWORD outHigh, char* out) {
  char file[kPathHigh + 1] = {};
  Store(name, kPathHigh, file);
  ApplyExtension(kPathHigh, file);
  char mask[kPathHigh + 1] = {};
  CreatePathMask(kPathHigh, mask);
  const std::string dir = DirOf(mask);
  rtbase::RedJoinPath(outHigh, out, DWORD(dir.size()), dir.c_str(), kPathHigh, file);
}

void CDataEngine::CreateFileName(DWORD year, DWORD month, DWORD day, DWORD hour, DWORD minute, DWORD outHigh,
                                 char* out) {
  const CFileDescriptor& d = *Descriptor;
  const std::string n = d.FileName;
  std::string name;
  if (d.FileType == ftPermanent) {
    const DWORD places = DWORD(std::count(n.begin(), n.end(), '@') + std::count(n.begin(), n.end(), '?'));
    if (places == 0) {
      name = n;
    } else {
      double number = 0;
      if (d.MaskExpression != nullptr && Instrument != nullptr) {
        qk_def::TValue v{};
        Instrument->EvaluateExpression(d.MaskExpression, qk_def::vtLongReal, v);
        if (v.Type != qk_def::vtLongReal) {
          qk_def::DoneValue(&v);
          CreateErrorFileName(outHigh, out);
          return;
        }
        number = v.LongReal;
      }
      char digits[64] = {};
      bool ok = true;
      rtbase::FixLngRealToStr(0, number, sizeof digits - 1, digits, ok);
      std::string t = digits;
      const bool overflow = places < t.size();
      std::size_t next = t.size();
      for (std::size_t i = n.size(); i-- > 0;) {
        const char c = n[i];
        if (c == '@' || c == '?') {
          if (overflow) name.insert(name.begin(), '#');
          else if (next > 0) name.insert(name.begin(), t[--next]);
          else if (c == '@') name.insert(name.begin(), '0');
        } else {
          name.insert(name.begin(), c);
        }
      }
    }
  } else {
    INT y = INT(year), mo = INT(month), dd = INT(day), mod = 0;
    if (d.NameType == ntNewCode) y -= kNewCodeYearShift;
    // A period that starts outside the days a code can name (a new code
    // before 1988) has no code: the record goes to the error file.
    if (!PeriodStart(dd, mo, y, mod, INT(hour), INT(minute))) {
      CreateErrorFileName(outHigh, out);
      return;
    }
    if (d.NameType == ntLongName) {
      name = n + " (" + Picture("yyyymmdd", dd, mo, y, true) + " " + Picture("hhmm", mod / 60, mod % 60, 0, false) +
             ")";
    } else {
      DWORD code = 0;
      if (!PeriodCode(dd, mo, y, mod, code)) {
        CreateErrorFileName(outHigh, out);
        return;
      }
      char digits[16] = {};
      if (d.NameType == ntOldCode) {
        bool ok = true;
        rtbase::CardToStr(code, sizeof digits - 1, digits, 16, ok);
        name = n + digits;
      } else {
        odbclink::WriteArchiveCode(code, sizeof digits - 1, digits);
        name = n.substr(0, std::min(n.size(), kNewCodePrefix)) + digits;
      }
    }
  }
  PlaceFile(name.c_str(), outHigh, out);
}

void CDataEngine::CreateErrorFileName(DWORD outHigh, char* out) {
  const std::string n = Descriptor->FileName;
  std::string name;
  switch (Descriptor->NameType) {
    case ntOldCode: name = n + kOldError; break;
    case ntNewCode: name = n.substr(0, std::min(n.size(), kNewCodePrefix)) + kNewError; break;
    default: name = n + kLongError; break;
  }
  PlaceFile(name.c_str(), outHigh, out);
}

void CDataEngine::CreatePathMask(DWORD outHigh, char* out) {
  const std::string n = Descriptor->FileName;
  std::string name;
  if (Descriptor->FileType == ftPermanent) {
    name = n;
    std::replace(name.begin(), name.end(), '@', '?');
  } else {
    switch (Descriptor->NameType) {
      case ntOldCode: name = n + kOldMask; break;
      case ntNewCode: name = n.substr(0, std::min(n.size(), kNewCodePrefix)) + kNewMask; break;
      default: name = n + kLongMask; break;
    }
  }
  char file[kPathHigh + 1] = {};
  Store(name, kPathHigh, file);
  ApplyExtension(kPathHigh, file);
  qk_comp::CQKRed* red = Instrument != nullptr ? Instrument->PRed : nullptr;
  if (red != nullptr && red->Resolve(kPathHigh, file, outHigh, out) && out[0] != 0) return;
  std::string any = std::string("*.") + Descriptor->FileExtension;
  if (red != nullptr && red->Resolve(DWORD(any.size()), any.c_str(), outHigh, out) && out[0] != 0) return;
  Store(red != nullptr ? any : std::string(file), outHigh, out);
}

bool CDataEngine::GetFileCode(DWORD fileHigh, const char* file, DWORD& code) {
  code = 0;
  const std::string stem = Stem(fileHigh, file);
  switch (Descriptor->NameType) {
    case ntOldCode: {
      if (stem.size() < 2) return false;
      bool ok = true;
      const std::string digits = stem.substr(1);
      const qk::LONG v = rtbase::StrToInt(DWORD(digits.size() - 1), digits.c_str(), 16, ok);
      if (!ok || v < 0) return false;
      code = DWORD(v);
      return true;
    }
    case ntNewCode:
      // Every character after the three of the archive's name: codes after
      // 17 December 2040 have six.
      if (!odbclink::ReadArchiveNameCode(fileHigh, file, code)) {
        code = 0;
        return false;
      }
      return true;
    default: {
      DWORD date = 0, time = 0;
      if (!LongWords(stem, date, time)) return false;
      const TDate day = qk_ardt::DMYtoDate(INT(date % 100), INT(date % 10000 / 100), INT(date / 10000));
      if (day == qk_ardt::kNoDate || time % 100 > 59 || time / 100 > 23) return false;
      code = (DWORD(day) % kOldCodeDays) * kCodeDayFactor + (time / 100) * 60 + time % 100;
      return true;
    }
  }
}

bool CDataEngine::GetMinFileCode(DWORD fileHigh, const char* file, DWORD& code) {
  code = 0;
  if (Descriptor->FileType == ftPermanent) return false;
  DWORD c = 0;
  if (!GetFileCode(fileHigh, file, c)) return false;
  const DWORD h = Descriptor->History;
  std::int64_t days = c / kCodeDayFactor, mod = c % kCodeDayFactor, result = 0;
  auto back = [&](std::int64_t minutes) {
    days -= minutes / kMinutesPerDay;
    mod -= minutes % kMinutesPerDay;
    if (mod < 0) {
      mod += kMinutesPerDay;
      --days;
    }
    result = days < 0 ? 0 : days * kCodeDayFactor + mod;
  };
  switch (Descriptor->FileLength) {
    case flMinute: back(h); break;
    case flHour: back(std::int64_t(h) * 60); break;
    case flDay: result = std::max<std::int64_t>(0, std::int64_t(c) - std::int64_t(h) * kCodeDayFactor); break;
    default: {
      DWORD fd = 0, fm = 0, fy = 0;
      char text[32] = {};
      ExtractDate(fileHigh, file, fd, fm, fy, sizeof text - 1, text);
      std::int64_t y = fy, m = fm;
      if (Descriptor->NameType == ntNewCode) y -= kNewCodeYearShift;
      if (Descriptor->FileLength == flMonth) {
        m -= h % 12;
        y -= h / 12;
        if (m < 1) {
          m += 12;
          --y;
        }
      } else {
        y -= h;
      }
      y = std::max<std::int64_t>(y, 1600);
      const INT dd = DayInMonth(INT(fd), INT(m), INT(y));
      DWORD start = 0;
      if (!PeriodCode(dd, INT(m), INT(y), INT(mod), start)) return false;
      result = start;
      break;
    }
  }
  code = DWORD(result);
  return code < c;
}

bool CDataEngine::CorrectHistory(DWORD fileHigh, const char* file) {
  DWORD minimum = 0;
  if (!GetMinFileCode(fileHigh, file, minimum)) return false;
  char mask[kPathHigh + 1] = {};
  CreatePathMask(kPathHigh, mask);
  const std::string dir = DirOf(mask), pattern = NameOf(mask);
  // A new-code name of six code characters matches with one "?" more.
  std::string longer = pattern;
  if (Descriptor->NameType == ntNewCode) longer.insert(std::min(longer.size(), kNewCodePrefix), "?");
  char all[kPathHigh + 1] = {};
  rtbase::RedJoinPath(kPathHigh, all, DWORD(dir.size()), dir.c_str(), 0, "*");
  bool deleted = false;
  rtbase::TFindRec rec{};
  for (bool ok = rtbase::FindFirst(kPathHigh, all, kSearchAttributes, rec); ok; ok = rtbase::FindNext(rec)) {
    if (rec.data.dwFileAttributes & rtbase::FILE_ATTR_DIRECTORY) continue;
    const char* entry = rec.data.cFileName;
    const DWORD n = DWORD(std::strlen(entry));
    if (n == 0) continue;
    const bool matches =
        rtbase::StrMatch(n - 1, entry, DWORD(pattern.size() - 1), pattern.c_str()) ||
        (Descriptor->NameType == ntNewCode && rtbase::StrMatch(n - 1, entry, DWORD(longer.size() - 1), longer.c_str()));
    DWORD code = 0;
    if (!matches || !GetFileCode(n - 1, entry, code) || code > minimum) continue;
    DeleteFileA(n - 1, entry);
    deleted = true;
  }
  rtbase::FindClose(rec);
  return deleted;
}

bool CDataEngine::DeleteFileA(DWORD fileHigh, const char* file) {
  qk_comp::CQKRed* red = Instrument != nullptr ? Instrument->PRed : nullptr;
  if (red != nullptr) red->DeleteLocated(fileHigh, file);
  else rtbase::FileDelete(fileHigh, file);
  return true;
}

void CDataEngine::DeletePermanentFile() {
  if (Descriptor->FileType != ftPermanent || Descriptor->DeleteExpression == nullptr || Instrument == nullptr) return;
  qk_def::TValue v{};
  Instrument->EvaluateExpression(Descriptor->DeleteExpression, qk_def::vtBoolean, v);
  if (v.Type != qk_def::vtBoolean || !v.Boolean) return;
  char path[kPathHigh + 1] = {};
  CreateFileName(0, 0, 0, 0, 0, kPathHigh, path);
  const std::string name = NameOf(path);
  if (DeleteFileA(DWORD(name.size()), name.c_str())) UpdateFileBox();
}

bool CDataEngine::GetDate(DWORD& year, DWORD& month, DWORD& day, DWORD textHigh, char* text) {
  year = month = day = 0;
  text[0] = 0;
  const TDateTimeItem& item = Descriptor->DateItem;
  double v = 0;
  if (item.Expression != nullptr && Instrument != nullptr) {
    qk_def::TValue r{};
    Instrument->EvaluateExpression(item.Expression, qk_def::vtLongReal, r);
    if (r.Type != qk_def::vtLongReal) return false;
    v = r.LongReal;
  } else if (item.ValueToWrite.Type != qk_def::vtEmpty) {
    v = item.ValueToWrite.LongReal;
  } else {
    std::int32_t y, m, d, dow;
    vcore::GetDate(y, m, d, dow);
    v = double(y) * 10000 + m * 100 + d;
  }
  const DWORD n = v >= 0 && v < 4294967296.0 ? DWORD(v) : 0;
  const INT y = INT(n / 10000), m = INT(n / 100 % 100), d = INT(n % 100);
  if (!qk_ardt::ValidDate(d, m, y)) return false;
  year = DWORD(y);
  month = DWORD(m);
  day = DWORD(d);
  Store(Picture("yyyymmdd", d, m, y, true), textHigh, text);
  return true;
}

bool CDataEngine::GetTime(DWORD& hour, DWORD& minute, DWORD& second, DWORD& fraction, DWORD textHigh, char* text) {
  hour = minute = second = fraction = 0;
  text[0] = 0;
  const TDateTimeItem& item = Descriptor->TimeItem;
  std::int64_t ms = 0;
  if (item.Expression != nullptr && Instrument != nullptr) {
    qk_def::TValue r{};
    Instrument->EvaluateExpression(item.Expression, qk_def::vtLongReal, r);
    if (r.Type != qk_def::vtLongReal) return false;
    ms = r.LongReal >= -2147483648.0 && r.LongReal < 2147483648.0 ? std::int64_t(r.LongReal) : -1;
  } else if (item.ValueToWrite.Type != qk_def::vtEmpty) {
    const double x = item.ValueToWrite.LongReal;
    ms = x >= -2147483648.0 && x < 2147483648.0 ? std::int64_t(x) : -1;
  } else {
    std::int32_t h, m, s, milli;
    vcore::GetTime(h, m, s, milli);
    ms = (std::int64_t(h) * 3600 + m * 60 + s) * 1000 + milli;
  }
  if (ms < 0) return false;
  INT h, m, s;
  qk_ardt::TimeToHMS(qk_ardt::TTime(ms / 1000), h, m, s);
  if (!qk_ardt::ValidTime(h, m, s)) return false;
  hour = DWORD(h);
  minute = DWORD(m);
  second = DWORD(s);
  fraction = DWORD(ms % 1000);
  std::string t = Picture(item.Format, h, m, s, false);
  if (Descriptor->Milliseconds) t += "," + std::to_string(fraction);
  Store(t, textHigh, text);
  return true;
}

void CDataEngine::ExtractDate(DWORD fileHigh, const char* file, DWORD& day, DWORD& month, DWORD& year,
                              DWORD textHigh, char* text) {
  day = month = year = 0;
  text[0] = 0;
  const std::string stem = Stem(fileHigh, file);
  INT d = 0, m = 0, y = 0;
  switch (Descriptor->NameType) {
    case ntOldCode: {
      DWORD code = 0;
      if (!GetFileCode(fileHigh, file, code)) return;
      qk_ardt::DateToDMY(TDate(code / kCodeDayFactor) + kOldCodeBase, d, m, y);
      break;
    }
    case ntNewCode: {
      DWORD code = 0;
      if (!GetFileCode(fileHigh, file, code)) return;
      qk_ardt::DateToDMY(TDate(code / kCodeDayFactor), d, m, y);
      if (y != 0) y += kNewCodeYearShift;
      break;
    }
    default: {
      DWORD date = 0, time = 0;
      if (!LongWords(stem, date, time)) return;
      d = INT(date % 100), m = INT(date % 10000 / 100), y = INT(date / 10000);
      break;
    }
  }
  day = DWORD(d);
  month = DWORD(m);
  year = DWORD(y);
  char buf[kFormatHigh + 1] = {};
  Store(Lower(Descriptor->DateItem.Format), kFormatHigh, buf);
  // The year of a new code can lie beyond what a picture checks (up to
  // 4387): written field by field.
  if (qk_ardt::DMYtoDateString(kFormatHigh, buf, d, m, y)) Store(buf, textHigh, text);
}

void CDataEngine::ExtractTime(DWORD fileHigh, const char* file, DWORD& hour, DWORD& minute, DWORD textHigh,
                              char* text) {
  text[0] = 0;
  const std::string stem = Stem(fileHigh, file);
  INT h = 0, m = 0;
  if (Descriptor->NameType == ntLongName) {
    DWORD date = 0, time = 0;
    if (!LongWords(stem, date, time)) {
      hour = minute = 0;
      return;
    }
    h = INT(time / 100), m = INT(time % 100);
  } else {
    DWORD code = 0;
    if (!GetFileCode(fileHigh, file, code)) return;
    const DWORD mod = code % kCodeDayFactor;
    h = INT(mod / 60), m = INT(mod % 60);
  }
  if (!qk_ardt::ValidTime(h, m, 0)) {
    hour = minute = 0;
    return;
  }
  hour = DWORD(h);
  minute = DWORD(m);
  Store(Picture(Lower(Descriptor->TimeItem.Format).c_str(), h, m, 0, false), textHigh, text);
}

}  // namespace qk_odbc
