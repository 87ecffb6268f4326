// Durations as text: writing the parts, reading them back, normalising.
#include "vchtool/duration.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "vchtool/chtool.h"

namespace vchtool {

namespace {

// Converts durations between numbers and texts such as "1d, 5m". Writing splits the value into
// days, hours, minutes and seconds and ends in FormatDurationParts; reading starts in
// ParseDuration, whose parts ParseDurationNorm carries into range and ParseDurationSec adds up to
// seconds. Carry is the shared step that moves surplus seconds, minutes and hours upwards. No
// state is kept, and an empty text stands for a zero duration in both directions.
constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kMinutesPerHour = 60;
constexpr std::int64_t kHoursPerDay = 24;
constexpr double kSecondsPerDayReal = 86400.0;
constexpr double kSecondsPerHourReal = 3600.0;
constexpr double kSecondsPerMinuteReal = 60.0;
constexpr char kSeparator[] = ", ";
constexpr char kUnits[] = "dhms";

std::string Trimmed(const std::string& s) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}


// Parts carried over in 64 bits; false when the days leave 32 bits.
bool Carry(std::int64_t& d, std::int64_t& h, std::int64_t& m, std::int64_t& s) {
  // The smallest unit goes first so that a surplus can ripple up: 3700 s gives 61 m 40 s, then 1 h
  // 1 m 40 s. Division truncates towards zero, so negative parts keep their sign.
  m += s / kSecondsPerMinute;
  h += m / kMinutesPerHour;
  d += h / kHoursPerDay;
  s %= kSecondsPerMinute;
  m %= kMinutesPerHour;
  h %= kHoursPerDay;
  return d >= std::numeric_limits<INT>::min() && d <= std::numeric_limits<INT>::max();
}

}  // namespace

void FormatDurationParts(INT days, INT hours, INT minutes, INT seconds, DWORD high, char* text) {
  const INT parts[] = {days, hours, minutes, seconds};
  std::string out;
  for (int i = 0; i < 4; ++i) {
    // Zero and negative parts are left out: 1, 0, 5, 0 gives "1d, 5m", and four zeros give an
    // empty text.
    if (parts[i] <= 0) continue;
    if (!out.empty()) out += kSeparator;
    out += std::to_string(parts[i]);
    out += kUnits[i];
  }
  PutText(out, high, text);
}

void FormatDurationDHMS(INT days, INT hours, INT minutes, INT seconds, DWORD high, char* text) {
  std::int64_t d = days, h = hours, m = minutes, s = seconds;
  // When the days do not fit, they become the largest INT, while the carried hours, minutes and
  // seconds are still written.
  if (!Carry(d, h, m, s)) d = std::numeric_limits<INT>::max();
  FormatDurationParts(INT(d), INT(h), INT(m), INT(s), high, text);
}

void FormatDuration(double seconds, DWORD high, char* text) {
  // Written as a negated comparison so that NaN also ends here with an empty text.
  if (!(seconds > 0)) {
    PutText("", high, text);
    return;
  }
  const double maxDays = double(std::numeric_limits<INT>::max());
  double days = std::trunc(seconds / kSecondsPerDayReal);
  double rest = seconds - days * kSecondsPerDayReal;
  // The limit is checked while the days are still a double, because converting an out-of-range
  // double to INT is undefined. Setting rest to 0 also removes the NaN that an infinite input
  // leaves there.
  if (days > maxDays) {
    days = maxDays;
    rest = 0;
  }
  const double hours = std::trunc(rest / kSecondsPerHourReal);
  rest -= hours * kSecondsPerHourReal;
  const double minutes = std::trunc(rest / kSecondsPerMinuteReal);
  rest -= minutes * kSecondsPerMinuteReal;
  // Fractions of a second are dropped: 90061.7 gives "1d, 1h, 1m, 1s", and 0.5 gives an empty
  // text.
  FormatDurationParts(INT(days), INT(hours), INT(minutes), INT(std::trunc(rest)), high, text);
}

bool ParseDuration(const char* text, INT& days, INT& hours, INT& minutes, INT& seconds) {
  days = hours = minutes = seconds = 0;
  INT* slots[] = {&days, &hours, &minutes, &seconds};
  const std::string s = text != nullptr ? text : "";
  bool clean = true;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = s.find(',', from);
    std::string item = Trimmed(s.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    // An empty item ends the reading without counting as an error, so a trailing comma is
    // accepted, but in "1d,,5m" the minutes are not reached.
    if (item.empty()) break;
    int unit = 3;  // a bare number counts seconds
    const char last = item.back();
    // A last character that is no digit must be one of the lower-case unit letters. "1h, 30" sets
    // hours to 1 and seconds to 30; a unit given twice keeps the later value.
    if (last < '0' || last > '9') {
      const char* at = std::char_traits<char>::find(kUnits, 4, last);
      unit = at != nullptr ? int(at - kUnits) : -1;
      item.pop_back();
    }
    bool ok = false;
    const qk::LONG value = unit >= 0 && !item.empty() ? rtbase::StrToInt(DWORD(item.size()), item.c_str(), 10, ok) : 0;
    if (ok)
      *slots[unit] = INT(value);
    else
      clean = false;
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return clean;
}

// Parts that could be read are kept and normalised even when another item was bad; the result then
// is false. If the days overflow, the four parts become zero.
bool ParseDurationNorm(const char* text, INT& days, INT& hours, INT& minutes, INT& seconds) {
  const bool clean = ParseDuration(text, days, hours, minutes, seconds);
  std::int64_t d = days, h = hours, m = minutes, s = seconds;
  if (!Carry(d, h, m, s)) {
    days = hours = minutes = seconds = 0;
    return false;
  }
  days = INT(d);
  hours = INT(h);
  minutes = INT(m);
  seconds = INT(s);
  return clean;
}

bool ParseDurationSec(const char* text, double& seconds) {
  INT d = 0, h = 0, m = 0, s = 0;
  const bool clean = ParseDurationNorm(text, d, h, m, s);
  // Within 64 bits whatever the parts: |d| x 86,400 stays below 2^48.
  const std::int64_t total = std::int64_t(s) + kSecondsPerMinute * m + kSecondsPerMinute * kMinutesPerHour * h +
                             kSecondsPerMinute * kMinutesPerHour * kHoursPerDay * std::int64_t(d);
  seconds = double(total);
  return clean;
}

void NormaliseDurationText(DWORD high, char* text, const char* defaultText) {
  std::string s;
  // The text is copied before anything is written, since the result goes back into the same
  // buffer. Reading stops at index high when no terminator comes earlier.
  for (DWORD i = 0; i <= high && text[i] != 0; ++i) s += text[i];
  s = Trimmed(s);
  INT d = 0, h = 0, m = 0, sec = 0;
  ParseDurationNorm(s.c_str(), d, h, m, sec);
  FormatDurationParts(d, h, m, sec, high, text);
  // The default replaces a text that yields no positive part, and is written as given, without
  // being normalised. "90m" becomes "1h, 30m" and does not need it.
  if (text[0] == 0) PutText(defaultText != nullptr ? defaultText : "", high, text);
}

}  // namespace vchtool
