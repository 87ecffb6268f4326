// Day numbers from 1 January 1600, seconds of the day, and their texts by
// picture.
#include "qk_ardt/ardt.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "qk/cp1250.h"
#include "rtbase/str.h"
#include "views/vcore.h"

namespace qk_ardt {

char SlashChar = '/';
char ColonChar = ':';
bool UpCaseTime = false;
std::int32_t DefaultYear = 2000;

namespace {

// A name record built at compile time from its UTF-8 spelling.
template <qk::detail::Utf8Literal L>
constexpr TNameRecord Name() {
  TNameRecord r{};
  for (std::size_t i = 0; i < qk::Cp1250<L>::size() && i + 1 < sizeof r.Text; ++i) r.Text[i] = qk::Cp1250<L>::data()[i];
  return r;
}

}  // namespace

const TNameRecord MonthString[12] = {Name<"Leden">(),    Name<"Únor">(),     Name<"Březen">(),   Name<"Duben">(),
                                     Name<"Květen">(),   Name<"Červen">(),   Name<"Červenec">(), Name<"Srpen">(),
                                     Name<"Září">(),     Name<"Říjen">(),    Name<"Listopad">(), Name<"Prosinec">()};
const TNameRecord DayString[7] = {Name<"Neděle">(), Name<"Pondělí">(), Name<"Úterý">(), Name<"Středa">(),
                                  Name<"Čtvrtek">(), Name<"Pátek">(), Name<"Sobota">()};

namespace {

constexpr std::int32_t kFirstYear = 1600;
constexpr std::int32_t kLastYear = 3999;
constexpr std::int32_t kMarch1600 = 60;
constexpr std::int32_t kDaysPer400Years = 146097;
constexpr std::int32_t kDaysPer4Years = 1461;
constexpr std::size_t kPictureCopy = 19;

std::int32_t FullYear(std::int32_t y) {
  if (y >= 0 && y < 80) return y + 2000;
  if (y >= 80 && y < 100) return y + 1900;
  return y;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

std::string Text(DWORD high, const char* s) { return s ? std::string(s, rtbase::StrLength(high, s)) : std::string(); }

void Store(const std::string& s, DWORD high, char* buffer) {
  rtbase::StrAssign(high, buffer, DWORD(s.size()), s.c_str());
  if (s.size() <= high) buffer[s.size()] = 0;
}

// One field of a text read against its picture: -1 when unreadable, absent
// reported through found.
std::int32_t ReadField(const std::string& picture, const std::string& text, char letter, bool& found) {
  const char lo = Lower(letter);
  std::size_t pos = 0;
  while (pos < picture.size() && Lower(picture[pos]) != lo) ++pos;
  found = pos < picture.size();
  if (!found || text.size() != picture.size()) return -1;
  std::string digits;
  for (; pos < picture.size() && Lower(picture[pos]) == lo; ++pos)
    if (text[pos] != ' ') digits += text[pos];
  if (digits.empty()) return -1;
  std::size_t i = 0;
  bool negative = false;
  if (digits[0] == '-' || digits[0] == '+') negative = digits[i++] == '-';
  if (i == digits.size()) return -1;
  std::int64_t v = 0;
  for (; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return -1;
    v = v * 10 + (digits[i] - '0');
    if (v > 0x7FFFFFFF) return -1;
  }
  return std::int32_t(negative ? -v : v);
}

// Writes value into the run of letter (lower case first); digits from the
// run's last character backwards, the rest of the run padded.
void WriteField(std::string& s, char letter, std::int32_t value) {
  char key = Lower(letter);
  std::size_t pos = s.find(key);
  if (pos == std::string::npos) {
    key = Upper(letter);
    pos = s.find(key);
    if (pos == std::string::npos) return;
  }
  std::size_t end = pos;
  while (end + 1 < s.size() && s[end + 1] == key) ++end;
  const char pad = key == Lower(letter) ? '0' : ' ';
  std::uint32_t v = value < 0 ? 0 : std::uint32_t(value);
  bool digitsLeft = true;
  for (std::size_t i = end + 1; i-- > pos;) {
    if (digitsLeft) {
      s[i] = char('0' + v % 10);
      v /= 10;
      digitsLeft = v != 0;
    } else {
      s[i] = pad;
    }
  }
}

void Replace(std::string& s, char letter, char by) {
  for (char& c : s)
    if (Lower(c) == Lower(letter)) c = by;
}

}  // namespace

namespace {

// The rules on a full year.
constexpr bool Leap(std::int32_t y) { return y % 4 == 0 && y % 4000 != 0 && (y % 100 != 0 || y % 400 == 0); }

constexpr std::int32_t MonthLength(std::int32_t month, std::int32_t y) {
  constexpr std::int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && Leap(y) ? 29 : kLengths[month - 1];
}

constexpr bool Valid(std::int32_t day, std::int32_t month, std::int32_t y) {
  return month >= 1 && month <= 12 && day >= 1 && y >= kFirstYear && y <= kLastYear && day <= MonthLength(month, y);
}

}  // namespace

bool IsLeapYear(std::int32_t year) { return Leap(FullYear(year)); }

std::int32_t DaysInMonth(std::int32_t month, std::int32_t year) {
  if (month < 1 || month > 12) return 0;
  return MonthLength(month, FullYear(year));
}

bool ValidDate(std::int32_t day, std::int32_t month, std::int32_t year) { return Valid(day, month, FullYear(year)); }

TDate DMYtoDate(std::int32_t day, std::int32_t month, std::int32_t year) {
  const std::int32_t y = FullYear(year);
  if (!Valid(day, month, y)) return kNoDate;
  if (y == kFirstYear && month <= 2) return month == 1 ? day - 1 : day + 30;
  std::int32_t yy = y - kFirstYear - (month <= 2 ? 1 : 0);
  std::int32_t mm = month <= 2 ? month + 9 : month - 3;
  return (mm * 153 + 2) / 5 + day + (yy % 100) * kDaysPer4Years / 4 + (yy / 100) * kDaysPer400Years / 4 + 59;
}

void DateToDMY(TDate date, std::int32_t& day, std::int32_t& month, std::int32_t& year) {
  if (date < 0 || date > kLastDate) {
    day = month = year = 0;
    return;
  }
  if (date < kMarch1600) {
    year = kFirstYear;
    if (date <= 30) {
      month = 1;
      day = date + 1;
    } else {
      month = 2;
      day = date - 30;
    }
    return;
  }
  const std::int32_t k = 4 * date - 237;
  const std::int32_t b = (k % kDaysPer400Years) / 4 * 4 + 3;
  std::int32_t offset = (k / kDaysPer400Years) * 100 + b / kDaysPer4Years;
  const std::int32_t c = ((b % kDaysPer4Years) + 4) / 4 * 5 - 3;
  std::int32_t index = c / 153;
  day = (c % 153 + 5) / 5;
  if (index > 9) {
    month = index - 9;
    ++offset;
  } else {
    month = index + 3;
  }
  year = offset + kFirstYear;
}

TDate IncDate(TDate date, std::int32_t days, std::int32_t months, std::int32_t years) {
  std::int32_t d, m, y;
  DateToDMY(date, d, m, y);
  std::int32_t index = m - 1 + months;
  std::int32_t carry = index >= 0 ? index / 12 : -((11 - index) / 12);
  y += years + carry;
  m = index - carry * 12 + 1;
  TDate r = DMYtoDate(d, m, y);
  return r == kNoDate ? kNoDate : r + days;
}

void DateDiff(TDate a, TDate b, std::int32_t& days, std::int32_t& months, std::int32_t& years) {
  if (a > b) std::swap(a, b);
  std::int32_t d1, m1, y1, d2, m2, y2;
  DateToDMY(a, d1, m1, y1);
  DateToDMY(b, d2, m2, y2);
  if (d2 < d1) {
    // Borrow the month before the later one.
    std::int32_t pm = m2 - 1, py = y2;
    if (pm < 1) {
      pm = 12;
      --py;
    }
    d2 += DaysInMonth(pm, py);
    m2 -= 1;
  }
  days = d2 - d1;
  if (m2 < m1) {
    m2 += 12;
    --y2;
  }
  months = m2 - m1;
  years = y2 - y1;
}

TDayOfWeek DayOfWeek(TDate date) { return TDayOfWeek(((std::int64_t(date) + 6) % 7 + 7) % 7); }

bool DateStringToDMY(DWORD pictureHigh, const char* picture, DWORD textHigh, const char* text, std::int32_t& day,
                     std::int32_t& month, std::int32_t& year) {
  const std::string p = Text(pictureHigh, picture), t = Text(textHigh, text);
  bool fm, fd, fy;
  month = ReadField(p, t, 'm', fm);
  day = ReadField(p, t, 'd', fd);
  year = ReadField(p, t, 'y', fy);
  if (!fm) month = 0;
  if (!fd) day = 0;
  if (!fy) year = 0;
  if (fm && fd && month != -1 && day != -1 && year == -1) year = DefaultYear;
  return ValidDate(day, month, year);
}

TDate DateStringToDate(DWORD pictureHigh, const char* picture, DWORD textHigh, const char* text) {
  std::int32_t d, m, y;
  if (!DateStringToDMY(pictureHigh, picture, textHigh, text, d, m, y)) return kNoDate;
  return DMYtoDate(d, m, y);
}

bool DMYtoDateString(DWORD high, char* buffer, std::int32_t day, std::int32_t month, std::int32_t year) {
  std::string picture = Text(high, buffer);
  if (picture.size() > kPictureCopy) picture.resize(kPictureCopy);
  std::string s = picture;
  WriteField(s, 'm', month);
  WriteField(s, 'd', day);
  WriteField(s, 'y', FullYear(year));
  Replace(s, '/', SlashChar);
  std::int32_t d, m, y;
  const bool valid = DateStringToDMY(DWORD(picture.size()), picture.c_str(), DWORD(s.size()), s.c_str(), d, m, y);
  Store(valid ? s : std::string(), high, buffer);
  return valid;
}

bool DateToDateString(DWORD high, char* buffer, TDate date) {
  std::string picture = Text(high, buffer);
  if (picture.size() > kPictureCopy) picture.resize(kPictureCopy);
  std::string s = picture;
  if (date == kNoDate) {
    Replace(s, 'd', ' ');
    Replace(s, 'm', ' ');
    Replace(s, 'y', ' ');
    Replace(s, '/', SlashChar);
  } else {
    std::int32_t d, m, y;
    DateToDMY(date, d, m, y);
    Store(s, high, buffer);
    DMYtoDateString(high, buffer, d, m, y);
    s = Text(high, buffer);
  }
  std::int32_t d, m, y;
  const bool valid = DateStringToDMY(DWORD(picture.size()), picture.c_str(), DWORD(s.size()), s.c_str(), d, m, y);
  Store(valid ? s : std::string(), high, buffer);
  return valid;
}

TDate Today() {
  std::int32_t y, m, d, dow;
  vcore::GetDate(y, m, d, dow);
  return DMYtoDate(d, m, y);
}

void TodayString(DWORD high, char* buffer) { DateToDateString(high, buffer, Today()); }

bool ValidTime(std::int32_t hour, std::int32_t minute, std::int32_t second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

void TimeToHMS(TTime time, std::int32_t& hour, std::int32_t& minute, std::int32_t& second) {
  if (time == kNoTime) {
    hour = minute = second = -1;
    return;
  }
  hour = time / 3600;
  minute = time % 3600 / 60;
  second = time % 60;
}

TTime HMStoTime(std::int32_t hour, std::int32_t minute, std::int32_t second) {
  return TTime((std::int64_t(second) + std::int64_t(hour % 24) * 3600 + std::int64_t(minute) * 60) % kSecondsPerDay);
}

TTime TimeStringToTime(DWORD pictureHigh, const char* picture, DWORD textHigh, const char* text) {
  const std::string p = Text(pictureHigh, picture), t = Text(textHigh, text);
  bool fh, fm, fs;
  std::int32_t h = ReadField(p, t, 'h', fh);
  std::int32_t m = ReadField(p, t, 'm', fm);
  std::int32_t s = ReadField(p, t, 's', fs);
  if (!fh) h = 0;
  if (!fm) m = 0;
  if (!fs) s = 0;
  const bool sameLength = p.size() == t.size();
  std::size_t at = p.find('t');
  if (at != std::string::npos) {
    const char c = sameLength ? Upper(t[at]) : 0;
    if (c == ' ' || c == 'A') {
      if (h == -1 || h > 12) return kNoTime;
      if (h == 12) h = 0;
    } else if (c == 'P') {
      if (h == -1 || h > 12) return kNoTime;
      if (h < 12) h += 12;
    } else {
      return kNoTime;
    }
  }
  at = p.find('e');
  if (at != std::string::npos) {
    const char c = sameLength ? Upper(t[at]) : 0;
    if (c != ' ' && c != 'M') return kNoTime;
  }
  if (!ValidTime(h, m, s)) return kNoTime;
  return HMStoTime(h, m, s);
}

bool TimeStringToHMS(DWORD pictureHigh, const char* picture, DWORD textHigh, const char* text,
                     std::int32_t& hour, std::int32_t& minute, std::int32_t& second) {
  TTime t = TimeStringToTime(pictureHigh, picture, textHigh, text);
  TimeToHMS(t, hour, minute, second);
  return t != kNoTime;
}

void TimeToTimeString(DWORD high, char* buffer, TTime time) {
  std::string s = Text(high, buffer);
  std::int32_t h, m, sec;
  TimeToHMS(time, h, m, sec);
  bool capitals = UpCaseTime;
  std::size_t t = s.find('t');
  if (t == std::string::npos) {
    t = s.find('T');
    if (t != std::string::npos) capitals = true;
  }
  std::size_t e = std::string::npos;
  if (t != std::string::npos) {
    const char mark = h < 12 ? 'a' : 'p';
    s[t] = capitals ? Upper(mark) : mark;
    e = s.find(capitals ? 'E' : 'e');
    if (h == 0) h = 12;
    else if (h > 12) h -= 12;
  }
  if (time == kNoTime) {
    Replace(s, 'h', ' ');
    Replace(s, 'm', ' ');
    Replace(s, 's', ' ');
  } else {
    WriteField(s, 'h', h);
    WriteField(s, 'm', m);
    WriteField(s, 's', sec);
  }
  Replace(s, ':', ColonChar);
  if (e != std::string::npos) s[e] = capitals ? 'M' : 'm';
  Store(s, high, buffer);
}

void HMStoTimeString(DWORD high, char* buffer, std::int32_t hour, std::int32_t minute, std::int32_t second) {
  TimeToTimeString(high, buffer, HMStoTime(hour, minute, second));
}

void TimeToAmPmString(DWORD high, char* buffer, TTime time) {
  std::string s = Text(high, buffer);
  if (s.find('t') == std::string::npos && s.find('T') == std::string::npos) {
    s += 't';
    Store(s, high, buffer);
  }
  TimeToTimeString(high, buffer, time);
}

TTime CurrentTime() {
  std::int32_t h, m, s, ms;
  vcore::GetTime(h, m, s, ms);
  return HMStoTime(h, m, s);
}

void CurrentTimeString(DWORD high, char* buffer) { TimeToTimeString(high, buffer, CurrentTime()); }

void TimeDiff(TTime a, TTime b, std::int32_t& hour, std::int32_t& minute, std::int32_t& second) {
  TimeToHMS(std::abs(a - b), hour, minute, second);
}

TTime IncTime(TTime time, std::int32_t hour, std::int32_t minute, std::int32_t second) {
  return TTime((std::int64_t(time) + HMStoTime(hour % 24, minute, second)) % kSecondsPerDay);
}

TTime RoundToNearestHour(TTime time, bool truncate) {
  std::int32_t h, m, s;
  TimeToHMS(time, h, m, s);
  if (!truncate && m >= 30) h = (h + 1) % 24;
  return HMStoTime(h, 0, 0);
}

TTime RoundToNearestMinute(TTime time, bool truncate) {
  std::int32_t h, m, s;
  TimeToHMS(time, h, m, s);
  TTime r = HMStoTime(h, m, 0);
  if (!truncate && s >= 30) r = (r + 60) % kSecondsPerDay;
  return r;
}

void DateTimeDiff(const TDateTimeRec& a0, const TDateTimeRec& b0, std::int32_t& days, std::int32_t& seconds) {
  TDateTimeRec a = a0, b = b0;
  if (b.D > a.D || (b.D == a.D && b.T >= a.T)) std::swap(a, b);
  days = a.D - b.D;
  if (a.T < b.T) {
    --days;
    a.T += kSecondsPerDay;
  }
  seconds = a.T - b.T;
}

void IncDateTime(const TDateTimeRec& in, TDateTimeRec& out, DWORD days, std::int32_t seconds) {
  if (seconds >= 0) {
    const std::int64_t total = std::int64_t(in.T) + seconds;
    out.D = TDate(std::int64_t(in.D) + days + total / kSecondsPerDay);
    out.T = TTime(total % kSecondsPerDay);
    return;
  }
  const std::int64_t q = -std::int64_t(seconds);
  std::int64_t date = std::int64_t(in.D) + days - q / kSecondsPerDay;
  std::int64_t time = in.T;
  if (time < q % kSecondsPerDay) {
    --date;
    time += kSecondsPerDay;
  }
  out.D = TDate(date);
  out.T = TTime(time - q % kSecondsPerDay);
}

void Init_() {
  static int calls = 0;
  if (calls++ != 0) return;
  SlashChar = '/';
  ColonChar = ':';
  UpCaseTime = false;
  std::int32_t y, m, d, dow;
  vcore::GetDate(y, m, d, dow);
  DefaultYear = y;
}

}  // namespace qk_ardt
