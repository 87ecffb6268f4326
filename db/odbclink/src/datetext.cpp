// Date and time readers with the user's patterns, and archive file names.
#include "odbclink/datetext.h"

#include <algorithm>
#include <cstring>

#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/path.h"
#include "rtbase/str.h"
#include "views/vdate.h"
#include "w32/locale.h"

namespace odbclink {

namespace {

constexpr std::size_t kMaxToken = 79;
constexpr const char* kDefaultDatePattern = "d.M.yyyy";
constexpr const char* kDefaultTimePattern = "H.mm.ss";
constexpr std::uint32_t kMinutesPerDayCode = 4096;

// The next maximal run of characters of the set, from pos on; pos ends
// after the run.
std::string NextToken(const std::string& s, std::size_t& pos, const char* set) {
  auto in = [set](char c) { return c != 0 && std::strchr(set, c) != nullptr; };
  while (pos < s.size() && !in(s[pos])) ++pos;
  std::string tok;
  while (pos < s.size() && in(s[pos])) {
    if (tok.size() < kMaxToken) tok += s[pos];
    ++pos;
  }
  return tok;
}

unsigned ReadNumber(const std::string& tok) {
  if (tok.empty()) return 0;
  bool ok = true;
  return rtbase::StrToCard(DWORD(tok.size() - 1), tok.c_str(), 10, ok);
}

std::string LocaleText(w32::LCTYPE type, const char* fallback) {
  char buf[32] = {};
  if (w32::GetLocaleInfoA(w32::LOCALE_USER_DEFAULT, type, buf, sizeof buf) == 0) return fallback;
  return buf;
}

// The evening designator as the platform writes 23:00:00 with the pattern,
// less its first 9 characters.
std::string Designator(const char* pattern) {
  w32::SYSTEMTIME st{};
  st.wHour = 23;
  char buf[80] = {};
  if (w32::GetTimeFormatA(w32::LOCALE_USER_DEFAULT, 0, &st, pattern, buf, sizeof buf) == 0) return "";
  std::string s = buf;
  return s.size() > 9 ? s.substr(9, kMaxToken) : std::string();
}

}  // namespace

void DateStringToDMYWith(const std::string& pattern, const std::string& text, unsigned& day, unsigned& month,
                         unsigned& year) {
  std::size_t pp = 0, vp = 0;
  std::string pat[3], val[3];
  for (auto& p : pat) p = NextToken(pattern, pp, "Mdy");
  for (auto& v : val) v = NextToken(text, vp, "0123456789");
  for (int k = 0; k < 3; ++k) {
    if (pat[k].empty()) continue;
    switch (pat[k][0]) {
      case 'M': month = ReadNumber(val[k]); break;
      case 'd': day = ReadNumber(val[k]); break;
      case 'y': year = ReadNumber(val[k]); break;
      default: break;
    }
  }
}

void TimeStringToHMSWith(const std::string& pattern, const std::string& longPm, const std::string& shortPm,
                         const std::string& text, unsigned& hour, unsigned& minute, unsigned& second) {
  std::size_t pp = 0, vp = 0;
  std::string pat[3], val[3];
  for (auto& p : pat) p = NextToken(pattern, pp, "Hhms");
  for (auto& v : val) v = NextToken(text, vp, "0123456789");
  for (int k = 0; k < 3; ++k) {
    if (pat[k].empty()) continue;
    switch (pat[k][0]) {
      case 'H': case 'h': hour = ReadNumber(val[k]); break;
      case 'm': minute = ReadNumber(val[k]); break;
      case 's': second = ReadNumber(val[k]); break;
      default: break;
    }
  }
  // 12 PM is noon: only a morning hour moves into the afternoon.
  if (hour < 12 && ((!longPm.empty() && text.find(longPm) != std::string::npos) ||
                    (!shortPm.empty() && text.find(shortPm) != std::string::npos)))
    hour += 12;
}

void WinDateStringToDMY(DWORD high, const char* text, unsigned& day, unsigned& month, unsigned& year) {
  std::string t(text ? text : "", text ? rtbase::StrLength(high, text) : 0);
  DateStringToDMYWith(LocaleText(w32::LOCALE_SSHORTDATE, kDefaultDatePattern), t, day, month, year);
}

void WinTimeStringToHMS(DWORD high, const char* text, unsigned& hour, unsigned& minute, unsigned& second) {
  std::string t(text ? text : "", text ? rtbase::StrLength(high, text) : 0);
  TimeStringToHMSWith(LocaleText(w32::LOCALE_STIMEFORMAT, kDefaultTimePattern), Designator("hh:mm:ss tt"),
                      Designator("hh:mm:ss t"), t, hour, minute, second);
}

void WriteArchiveCode(std::uint32_t code, DWORD high, char* out) {
  char digits[8];
  std::size_t n = 0;
  do {
    digits[n++] = kArchiveCodeAlphabet[code % kArchiveCodeBase];
    code /= kArchiveCodeBase;
  } while (code != 0);
  std::size_t k = 0;
  while (n > 0 && k < std::size_t(high)) out[k++] = digits[--n];
  out[k] = 0;
}

bool ReadArchiveCode(const char* chars, std::size_t count, std::uint32_t& code) {
  code = 0;
  if (count == 0) return false;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    char c = chars[i];
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    const char* hit = c != 0 ? std::strchr(kArchiveCodeAlphabet, c) : nullptr;
    if (hit == nullptr) return false;
    value = value * kArchiveCodeBase + std::uint64_t(hit - kArchiveCodeAlphabet);
    if (value > 0xFFFFFFFFull) return false;
  }
  code = std::uint32_t(value);
  return true;
}

namespace {

constexpr std::size_t kNameHigh = 259;

// The file name part of fileName without its extension, and its length.
std::size_t ArchiveNameStem(DWORD high, const char* fileName, char (&name)[kNameHigh + 1]) {
  char dir[kNameHigh + 1] = {};
  name[0] = 0;
  rtbase::PathSplitName(high, fileName, kNameHigh, dir, kNameHigh, name);
  rtbase::PathRemoveExt(kNameHigh, name);
  return rtbase::StrLength(kNameHigh, name);
}

}  // namespace

bool ReadArchiveNameCode(DWORD high, const char* fileName, std::uint32_t& code) {
  code = 0;
  if (fileName == nullptr) return false;
  char name[kNameHigh + 1] = {};
  const std::size_t len = ArchiveNameStem(high, fileName, name);
  if (len <= kArchiveCodeDigits) return false;
  std::size_t first = std::min(kArchiveCodePrefix, len - kArchiveCodeDigits);
  return ReadArchiveCode(name + first, len - first, code);
}

namespace {

// The moment of a code: its day number counts from 1 January 1600 with the
// year raised afterwards, its remainder is the minute of that day.
bool CodeMoment(std::uint32_t value, std::int32_t& year, std::int32_t& month, std::int32_t& day,
                std::int32_t& hour, std::int32_t& minute) {
  std::int32_t days = std::int32_t(value / kMinutesPerDayCode);
  std::int32_t minuteOfDay = std::int32_t(value % kMinutesPerDayCode);
  std::int32_t first = vdate::DMYtoDate(1, 1, 1600);
  vdate::DateToDMY(first + days, day, month, year);
  year += kArchiveCodeYearShift;
  hour = minuteOfDay / 60;
  minute = minuteOfDay % 60;
  return vdate::ValidDate(day, month, year) && vdate::ValidTime(hour, minute, 0);
}

}  // namespace

bool DecodeArchiveCode(DWORD high, const char* fileName, std::int32_t& year, std::int32_t& month,
                       std::int32_t& day, std::int32_t& hour, std::int32_t& minute) {
  std::uint32_t value = 0;
  if (!ReadArchiveNameCode(high, fileName, value)) return false;
  return CodeMoment(value, year, month, day, hour, minute);
}

bool DecodeArchiveFileName(DWORD high, const char* fileName, DWORD dateHigh, char* dateText, DWORD timeHigh,
                           char* timeText) {
  if (dateText) dateText[0] = 0;
  if (timeText) timeText[0] = 0;
  if (fileName == nullptr) return false;
  // The shown moment is always the name's last five characters, whatever
  // comes before them.
  char name[kNameHigh + 1] = {};
  const std::size_t len = ArchiveNameStem(high, fileName, name);
  if (len <= kArchiveCodeDigits) return false;
  std::uint32_t value = 0;
  if (!ReadArchiveCode(name + len - kArchiveCodeDigits, kArchiveCodeDigits, value)) return false;
  std::int32_t y, mo, d, h, mi;
  if (!CodeMoment(value, y, mo, d, h, mi)) return false;
  w32::SYSTEMTIME st{};
  st.wYear = qk::WORD(y);
  st.wMonth = qk::WORD(mo);
  st.wDay = qk::WORD(d);
  st.wHour = qk::WORD(h);
  st.wMinute = qk::WORD(mi);
  char buf[80] = {};
  if (w32::GetDateFormatA(w32::LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, sizeof buf) == 0) buf[0] = 0;
  if (dateText) rtbase::StrAssign(dateHigh, dateText, sizeof buf - 1, buf);
  if (w32::GetTimeFormatA(w32::LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, sizeof buf) == 0) buf[0] = 0;
  if (timeText) rtbase::StrAssign(timeHigh, timeText, sizeof buf - 1, buf);
  return true;
}

}  // namespace odbclink
