// The patterns of number formats and the conversions they drive: numbers,
// exponents, dates and times to text, typed dates and times back to
// values, and the recognisers of weekday and month names.
//
// A number pattern is an optional quoted prefix, the mask, and an optional
// quoted suffix; only the mask's first "." and, for exponents, its first
// "E" matter. Date and time patterns are read token by token.
#include <cmath>
#include <cstring>
#include <string>

#include "dv_grid/numbers.h"
#include "rtbase/convert.h"
#include "rtbase/math.h"
#include "views/vcore.h"
#include "views/vdate.h"
#include "text_util.h"

namespace gr_dta {

using dv_grid_text::Bounded;
using dv_grid_text::Put;
using dv_grid_text::Trim;
using dv_grid_text::Upper;

namespace {

constexpr char kFormatError[] = "#FORMAT";
// Compared with the finished text in NumberToStrWithPlaces, where a match shows the format error
// instead. Numeric arrives at it when Fixed yields a lone "?" for a mask with two decimals: with
// no point to be found, its padding loop adds one zero and stops.
constexpr char kOverflowTwoPlaces[] = "?0";
constexpr char kHalfDay[] = "O/D";
constexpr char kMorning[] = " dop";
constexpr char kAfternoon[] = " odp";
constexpr char kBlanks[] = " \t";
// Caps a literal token's text, which the date writer shows; its raw form stays whole, and that is
// what the readers match.
constexpr std::uint32_t kDateLiteralLimit = 80;
constexpr std::uint32_t kNameWindow = 12;
constexpr std::int32_t kSecondsPerDay = 86400;
// Day numbers beyond this are no calendar days of 32-bit arithmetic.
constexpr double kDayLimit = 2147483000.0;

std::string UpperText(std::string s) {
  for (char& c : s) c = Upper(c);
  return s;
}

std::string Fixed(int places, double x) {
  char buf[64];
  bool ok = false;
  rtbase::FixLngRealToStr(places, x, sizeof buf - 1, buf, ok);
  return buf;
}

// The sign is dropped, and width is a minimum: 7 in width 2 gives "07", 123 in width 2 stays
// "123". Widening to 64 bits before negating keeps the lowest 32-bit value from overflowing.
std::string Digits(std::int32_t v, std::size_t width) {
  std::string s = std::to_string(v < 0 ? -static_cast<std::int64_t>(v) : v);
  if (s.size() < width) s.insert(s.begin(), width - s.size(), '0');
  return s;
}

// --- Number patterns -----------------------------------------------------------------------------

// A quoted text from position i (at its opening quote); "" inside stands for
// one quote. i ends after the closing quote.
std::string Quoted(const std::string& p, std::size_t& i) {
  std::string out;
  ++i;
  while (i < p.size()) {
    if (p[i] == '"') {
      if (i + 1 < p.size() && p[i + 1] == '"') {
        out += '"';
        i += 2;
        continue;
      }
      ++i;
      return out;
    }
    out += p[i++];
  }
  // An unclosed quote takes the rest of the pattern as its text and leaves i at the end.
  return out;
}

// Prefix and suffix are kept without their quotes, the mask exactly as written. ReadEra relies on
// the mask's length being its length in the pattern.
struct TSplit {
  std::string prefix, mask, suffix;
};

// The pattern "a"0.00"b" splits into a, 0.00 and b. A pattern that doesn't open with a quote has
// an empty prefix, and whatever follows the quoted suffix is dropped.
TSplit Split(const std::string& p) {
  TSplit s;
  std::size_t i = 0;
  if (i < p.size() && p[i] == '"') s.prefix = Quoted(p, i);
  while (i < p.size() && p[i] != '"') s.mask += p[i++];
  if (i < p.size() && p[i] == '"') s.suffix = Quoted(p, i);
  return s;
}

// The mask only decides how many decimals are shown: the count of characters after its first
// point, whichever they are. It is handed back in upper case, which NumericToStr passes on to its
// caller. An empty mask gives an empty text.
std::string Numeric(double value, std::string& mask, bool thousands) {
  mask = UpperText(mask);
  if (mask.empty()) return {};
  // The sign comes from the patterns: a negative value shows its magnitude.
  value = std::fabs(value);
  const std::size_t p = mask.find('.');
  std::string out;
  if (p == std::string::npos) {
    // Without a point in the mask the value is rounded by adding a half and cutting the decimals
    // later: 2.7 becomes 3.20 and then 3. The two decimals are written so that the grouping below
    // has a point to count from.
    out = Fixed(2, value + 0.5);
  } else {
    const int d = static_cast<int>(mask.size() - p - 1);
    if (value == 0) value = +0.0;
    out = Fixed(d, value);
    // Pads with zeros until d digits follow the point: for d = 3, "1.5" grows to "1.500". A text
    // without a point counts as if the point stood just before its first character.
    for (;;) {
      const std::size_t dot = out.find('.');
      const long long at = dot == std::string::npos ? -1 : static_cast<long long>(dot);
      if (d < static_cast<long long>(out.size()) - at) break;
      out += '0';
    }
  }
  std::size_t q = out.find('.');
  if (thousands && q != std::string::npos) {
    // Works from the point to the left, so an insertion never shifts the part still to be grouped:
    // 1234567.00 becomes 1234 567.00 and then 1 234 567.00. The loop ends once three digits or
    // fewer are left in front.
    while (q > 3) {
      q -= 3;
      out.insert(q, " ");
    }
  }
  // The cut has to follow the grouping, which finds its groups by the point.
  if (p == std::string::npos) {
    const std::size_t dot = out.find('.');
    if (dot != std::string::npos) out.resize(dot);
  }
  return out;
}

// The mask showing at least places decimals: digits appended after its
// point, the point first where it has none.
std::string WithPlaces(std::string mask, std::uint32_t places) {
  // An empty mask stays empty, so a pattern that shows no number doesn't start to show one.
  // Otherwise places is a lower bound: with 2, "0" becomes "0.##", "0.0" becomes "0.0#" and
  // "0.000" is left alone. Numeric counts the added "#" like any other digit position.
  if (places == 0 || mask.empty()) return mask;
  std::size_t point = mask.find('.');
  if (point == std::string::npos) {
    point = mask.size();
    mask += '.';
  }
  const std::size_t shown = mask.size() - point - 1;
  if (shown < places) mask.append(places - shown, '#');
  return mask;
}

// Scales the value so that its mantissa has as many integer digits as the mask has characters
// before the point, or before the "E" if there is no point. For 12345 and "0.00E+00", e10 is 4 and
// e is 1, so shift is -4, the mantissa 1.23 and the result 1.23E+04. For 0.00123, shift is 3 and
// the result 1.23E-03.
std::string Exponent(double value, std::string& mask) {
  mask = UpperText(mask);
  if (mask.empty()) return {};
  // Must come before the logarithm, whose result is cast to an integer.
  if (!std::isfinite(value)) return kFormatError;
  // The sign comes from the patterns: a negative value shows its magnitude.
  value = std::fabs(value);
  // Zero has no logarithm, so its exponent is set by hand.
  const long long e10 = value == 0 ? 0 : static_cast<long long>(std::floor(rtbase::Log10(value)));
  const std::size_t p = mask.find('.');
  const std::size_t maskE = mask.find('E');
  long long e = maskE == std::string::npos ? -1 : static_cast<long long>(maskE);
  int d = 0;
  if (p != std::string::npos) {
    const long long end = maskE == std::string::npos ? static_cast<long long>(mask.size()) : e;
    d = static_cast<int>(end - static_cast<long long>(p) - 1);
    e = static_cast<long long>(p);
  }
  long long shift = 0;
  // Zero keeps its mantissa and shows the exponent +00.
  if (e >= 0 && value != 0 && e != e10 + 1) {
    shift = e - 1 - e10;
    value *= rtbase::Power(10, static_cast<double>(shift));
  }
  std::string out;
  if (d > 0) {
    out = Fixed(d, value);
  } else {
    out = Fixed(2, value);
    const std::size_t dot = out.find('.');
    if (dot != std::string::npos) out.resize(dot);
  }
  // A mask with neither point nor "E" was not scaled either, since e is still -1, and shows plain
  // digits. A mask with a point but no "E" does get an exponent, without padding.
  if (p == std::string::npos && maskE == std::string::npos) return out;
  out += 'E';
  // shift is the power of ten multiplied in, so the exponent shown has the opposite sign.
  out += shift > 0 ? '-' : '+';
  std::size_t n = 0;
  if (maskE != std::string::npos) {
    // The exponent's least width is the number of characters after "E", less a sign: "E+00" asks
    // for two digits. A longer exponent is shown in full.
    n = mask.size() - maskE - 1;
    if (n > 0 && (mask[maskE + 1] == '+' || mask[maskE + 1] == '-')) --n;
  }
  std::string digits = std::to_string(shift < 0 ? -shift : shift);
  while (digits.size() < n) digits.insert(0, "0");
  return out + digits;
}

// --- Date and time tokens ------------------------------------------------------------------------

enum class TKind { End, Day, Month, Year, Hour, Minute, Second, Literal, Quoted, Invalid };
// The default kind marks the end of the pattern. count stays 0 for literal and quoted text.
// Writers mostly use text and readers match raw, from which they strip the quotes themselves.
struct TToken {
  TKind kind = TKind::End;
  std::size_t count = 0;  // letters of the run
  std::string text;       // literal or quoted text (quoted: without quotes)
  std::string raw;        // as it stands in the pattern
};

// The grammars: dates only (letters D, M, Y in either case), the list's
// dates and times (case of "M" matters), and times (H, M, S in either case).
enum class TGrammar { Date, DateTime, Time };

bool StartsToken(char c, TGrammar g) {
  switch (g) {
    case TGrammar::Date: return std::strchr("DMYdmy", c) != nullptr;
    case TGrammar::DateTime: return std::strchr("DHMSYdhmsy", c) != nullptr;
    case TGrammar::Time: return std::strchr("HMShms", c) != nullptr;
  }
  return false;
}

// Returns the token at i and moves i past it; at the end of the pattern the kind is End. With the
// date grammar, dd/mm/yyyy gives a day of 2 letters, "/", a month of 2, "/" and a year of 4. An
// invalid run is passed over as well, so a caller may go on after it, as FormatTime does.
TToken NextToken(const std::string& p, std::size_t& i, TGrammar g) {
  TToken t;
  if (i >= p.size()) return t;
  const std::size_t start = i;
  const char c = p[i];
  if (c == '"') {
    t.kind = TKind::Quoted;
    ++i;
    while (i < p.size() && p[i] != '"') t.text += p[i++];
    // An unclosed quote runs to the end of the pattern. A doubled quote has no special meaning
    // here, unlike in Quoted.
    if (i < p.size()) ++i;
    t.raw = p.substr(start, i - start);
    return t;
  }
  if (!c || !StartsToken(c, g)) {
    t.kind = TKind::Literal;
    while (i < p.size() && p[i] != '"' && !StartsToken(p[i], g)) ++i;
    t.raw = p.substr(start, i - start);
    t.text = t.raw.substr(0, kDateLiteralLimit);
    while (!t.text.empty() && t.text.front() == '"') t.text.erase(0, 1);
    while (!t.text.empty() && t.text.back() == '"') t.text.pop_back();
    return t;
  }
  const char u = Upper(c);
  // Moves i over the characters that satisfy same and returns the length counted from the token's
  // start.
  auto run = [&](auto same) {
    while (i < p.size() && same(p[i])) ++i;
    return i - start;
  };
  if (g == TGrammar::Time) {
    t.count = run([u](char x) { return Upper(x) == u; });
    t.kind = u == 'H' ? TKind::Hour : u == 'M' ? TKind::Minute : TKind::Second;
    if (t.count >= 3) t.kind = TKind::Invalid;
  } else if (g == TGrammar::DateTime && c == 'm') {
    // A run begun with a small "m" holds small ones alone, so "mM" is a minute followed by a
    // month. A run begun with "M" goes on over both cases.
    t.count = run([](char x) { return x == 'm'; });
    t.kind = t.count >= 3 ? TKind::Invalid : TKind::Minute;
  } else {
    // Here "m" is a month in either case for the date grammar. Three letters are valid for a day,
    // where they pick the first of two name tables, but not for a month or a year.
    t.count = run([u](char x) { return Upper(x) == u; });
    switch (u) {
      case 'D': t.kind = t.count >= 5 ? TKind::Invalid : TKind::Day; break;
      case 'M': t.kind = t.count == 3 || t.count >= 5 ? TKind::Invalid : TKind::Month; break;
      case 'Y': t.kind = t.count == 3 || t.count >= 5 ? TKind::Invalid : TKind::Year; break;
      case 'H': t.kind = t.count >= 3 ? TKind::Invalid : TKind::Hour; break;
      default: t.kind = t.count >= 3 ? TKind::Invalid : TKind::Second; break;
    }
  }
  t.raw = p.substr(start, i - start);
  return t;
}

// Removes the first "O/D"; whether there was one.
bool TakeHalfDay(std::string& p) {
  const std::size_t at = p.find(kHalfDay);
  if (at == std::string::npos) return false;
  p.erase(at, sizeof kHalfDay - 1);
  return true;
}

// weekday counts from Monday as 0 and indexes the name tables directly. Hours run from 0 to 23
// whatever the pattern asks for; the writer reduces them.
struct TDateParts {
  std::int32_t year = 0, month = 0, day = 0, weekday = 0;
  std::int32_t hours = 0, minutes = 0, seconds = 0;
};

TDateParts SplitDate(double value) {
  TDateParts d;
  double fraction = 0;
  vdate::JDToDate(value, d.year, d.month, d.day, fraction);
  // The weekday of the calendar day (Sunday 0), Monday first in the tables.
  d.weekday = (vdate::DayOfWeek(static_cast<std::int32_t>(std::trunc(value + 0.5))) + 6) % 7;
  // The time of day in whole seconds, cut and not rounded: a fraction of 0.75 gives 64800, which
  // is 18:00:00.
  const std::int32_t s = static_cast<std::int32_t>(fraction * kSecondsPerDay);
  d.hours = s / 3600;
  d.minutes = s % 3600 / 60;
  d.seconds = s % 60;
  return d;
}

// The pattern is taken by value because the half-day marker is cut out of it. An invalid token
// ends the output, and what was written before it stays: "dd-ddddd" on the 5th gives "05-".
std::string FormatDate(double value, std::string pattern, TGrammar g) {
  // Keeps the conversions to 32-bit integers in SplitDate within range.
  if (!std::isfinite(value) || std::fabs(value) > kDayLimit) return kFormatError;
  // The marker must go before the tokens are read, since its "D" would otherwise count as a day.
  const bool halfDay = g == TGrammar::DateTime && TakeHalfDay(pattern);
  const TDateParts d = SplitDate(value);
  // Year 0 is shown as 1 and year -1 as 2: there is no year 0 in the text. StrToNumber turns this
  // back with the same 1 - y.
  const std::int32_t shownYear = d.year <= 0 ? 1 - d.year : d.year;
  // Midnight and noon both show as 0, and 15 as 3; the ending added after the loop tells them
  // apart.
  const std::int32_t hours = halfDay ? d.hours % 12 : d.hours;
  std::string out;
  std::size_t i = 0;
  for (;;) {
    const TToken t = NextToken(pattern, i, g);
    if (t.kind == TKind::End || t.kind == TKind::Invalid) break;
    switch (t.kind) {
      case TKind::Day:
        if (t.count <= 2) out += Digits(d.day, t.count);
        else out += (t.count == 3 ? dv_grid_::_FillDay2 : dv_grid_::_FillDay).Names[d.weekday];
        break;
      case TKind::Month:
        if (t.count <= 2) out += Digits(d.month, t.count);
        else if (d.month >= 1 && d.month <= 12) out += dv_grid_::_FillMonth.Names[d.month - 1];
        break;
      case TKind::Year: {
        std::string y = std::to_string(shownYear);
        // One letter shows the whole year. More letters show exactly that many last digits, padded
        // with zeros: 1987 with "yy" gives 87, and 5 with "yyyy" gives 0005.
        if (t.count == 1) { out += y; break; }
        while (y.size() < t.count) y.insert(0, "0");
        out += y.substr(y.size() - t.count);
        break;
      }
      case TKind::Hour: out += Digits(hours, t.count); break;
      case TKind::Minute: out += Digits(d.minutes, t.count); break;
      case TKind::Second: out += Digits(d.seconds, t.count); break;
      case TKind::Quoted: out += t.text; break;
      default: out += t.text; break;
    }
  }
  // The ending goes to the end of the text, wherever the marker stood in the pattern, and is
  // chosen by the unreduced hour.
  if (halfDay) out += d.hours < 12 ? kMorning : kAfternoon;
  return out;
}

// The pattern is changed in place when it holds the marker; TimeToStr notices this by the shorter
// length.
std::string FormatTime(double value, std::string& pattern) {
  // The bounds are those of a 32-bit integer, the upper one excluded, because the value is cast to
  // one below.
  if (!std::isfinite(value) || value < -2147483648.0 || value >= 2147483648.0) return kFormatError;
  bool halfDay = TakeHalfDay(pattern);
  std::int32_t h = 0, m = 0, s = 0;
  vdate::TimeToHMS(static_cast<std::int32_t>(value), h, m, s);
  std::string out;
  std::size_t i = 0;
  std::int32_t shown = h;
  for (;;) {
    const TToken t = NextToken(pattern, i, TGrammar::Time);
    if (t.kind == TKind::End) break;
    // Worked out anew for each token because a literal can still switch halfDay on: hours before
    // that literal are shown on the 24-hour scale, those after it on the 12-hour one.
    shown = halfDay ? h % 12 : h;
    switch (t.kind) {
      // Unlike in FormatDate, an invalid run wipes what was written so far and the loop goes on:
      // "hhh:mm" at five past the hour gives ":05".
      case TKind::Invalid: out.clear(); break;
      case TKind::Hour: out += Digits(shown, t.count); break;
      case TKind::Minute: out += Digits(m, t.count); break;
      case TKind::Second: out += Digits(s, t.count); break;
      case TKind::Quoted: out += t.text; break;
      default:
        // The first marker was cut out above, so this catches a further one. No letter of it
        // starts a time token, so it arrives whole inside a literal, and that literal isn't
        // written.
        if (t.raw.find(kHalfDay) != std::string::npos) halfDay = true;
        else out += t.raw;
        break;
    }
  }
  if (halfDay) out += h < 12 ? kMorning : kAfternoon;
  return out;
}

// --- Readers -------------------------------------------------------------------------------------

struct TReader {
  // Held by reference, so the string must outlive the reader. pos is the next unread character and
  // never passes the end.
  const std::string& text;
  std::size_t pos = 0;

  // A field of decimal digits: at least minDigits, at most maxDigits.
  bool Number(std::size_t minDigits, std::size_t maxDigits, std::int32_t& v) {
    // The whole run of digits is measured first and must fit: "123" is refused for a two-digit
    // field instead of being read as 12.
    std::size_t n = 0;
    while (pos + n < text.size() && text[pos + n] >= '0' && text[pos + n] <= '9') ++n;
    if (n == 0 || n > maxDigits || n < minDigits) return false;
    bool ok = false;
    // The first argument is the index of the last digit, not the length. The check for n == 0
    // above keeps it from wrapping around.
    v = rtbase::StrToInt(static_cast<qk::DWORD>(n - 1), text.c_str() + pos, 10, ok);
    pos += n;
    return ok;
  }
  bool Literal(const std::string& lit) {
    // On a mismatch pos stays put, so ReadTime can try one ending after another. An empty literal
    // matches without moving.
    if (text.compare(pos, lit.size(), lit) != 0) return false;
    pos += lit.size();
    return true;
  }
  // A weekday or month name in the next twelve characters; none: the token
  // is passed over.
  void Name(const dv_grid_::TPeriod& names, std::uint32_t count, std::int32_t* month) {
    const std::string window = text.substr(pos, kNameWindow);
    std::uint32_t index = 0;
    if (!InPeriod(static_cast<std::uint32_t>(window.size()), window.c_str(), names, count, index)) return;
    pos += std::strlen(names.Names[index]);
    // Weekday names are read with a null month: they move the position but have no influence on
    // the date.
    if (month) *month = static_cast<std::int32_t>(index) + 1;
  }
  bool AtEnd() const { return pos == text.size(); }
  // A day, month or year token of both date readers; false for other tokens.
  bool DateField(const TToken& t, std::int32_t& y, std::int32_t& mo, std::int32_t& d, bool& ok) {
    // The return value tells whether the token was a date field, ok whether reading it succeeded.
    // Name doesn't touch ok, so callers set it to true beforehand.
    switch (t.kind) {
      case TKind::Day:
        if (t.count <= 2) ok = Number(t.count, 2, d);
        else Name(t.count == 3 ? dv_grid_::_FillDay2 : dv_grid_::_FillDay, dv_grid_::kDayCount, nullptr);
        return true;
      case TKind::Month:
        if (t.count <= 2) ok = Number(t.count, 2, mo);
        else Name(dv_grid_::_FillMonth, dv_grid_::kMonthCount, &mo);
        return true;
      case TKind::Year:
        // A year may have fewer digits than letters and is taken literally: "87" under "yyyy" is
        // the year 87.
        ok = Number(1, t.count, y);
        return true;
      default:
        return false;
    }
  }
};

std::string StripOneQuote(std::string s) {
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  return s;
}

void Today(std::int32_t& y, std::int32_t& m, std::int32_t& d) {
  std::int32_t wd = 0;
  vcore::GetDate(y, m, d, wd);
}

bool ReadDateTime(const std::string& pattern, const std::string& text, double& value) {
  std::int32_t y, mo, d, h = 0, mi = 0, s = 0;
  // Fields that the pattern lacks keep today's values: a pattern of day and month alone yields a
  // date in the current year.
  Today(y, mo, d);
  const bool halfDay = pattern.find(kHalfDay) != std::string::npos;
  const bool afternoon = text.find(kAfternoon) != std::string::npos;
  TReader r{text};
  std::size_t i = 0;
  for (;;) {
    const TToken t = NextToken(pattern, i, TGrammar::DateTime);
    // A one-letter year ends the reading just as the end of the pattern does; any text still
    // unread then fails the check after the loop.
    if (t.kind == TKind::End || t.kind == TKind::Invalid || (t.kind == TKind::Year && t.count == 1)) break;
    bool ok = true;
    if (r.DateField(t, y, mo, d, ok)) {
      if (!ok) return false;
      continue;
    }
    switch (t.kind) {
      case TKind::Hour:
        ok = r.Number(t.count, 2, h);
        if (ok && halfDay && afternoon) h += 12;
        break;
      case TKind::Minute: ok = r.Number(t.count, 2, mi); break;
      case TKind::Second: ok = r.Number(t.count, 2, s); break;
      default: ok = r.Literal(StripOneQuote(t.raw)); break;
    }
    if (!ok) return false;
  }
  if (!r.AtEnd()) return false;
  // value is written on success alone. The time becomes a fraction of a day: 6:00 is 21600 / 86400
  // = 0.25.
  value = vdate::DateToJD(y, mo, d, (h * 3600.0 + mi * 60.0 + s) / kSecondsPerDay);
  return true;
}

// Reads dates by the negative pattern. The year comes back as it stands in the text, and
// StrToNumber moves it to before year 1.
bool ReadEra(const std::string& pattern, const std::string& text, double& value) {
  std::int32_t y, mo, d;
  Today(y, mo, d);
  const TSplit parts = Split(pattern);
  TReader r{text};
  if (!parts.prefix.empty() && !r.Literal(parts.prefix)) return false;
  // The tokens after the prefix, up to the suffix.
  std::size_t from = 0;
  // Called for its effect on from alone, which ends after the prefix's closing quote. Measuring
  // the prefix text would go wrong where a doubled quote was reduced to one.
  if (!pattern.empty() && pattern[0] == '"') Quoted(pattern, from);
  const std::string body = pattern.substr(from, parts.mask.size());
  std::size_t i = 0;
  for (;;) {
    const TToken t = NextToken(body, i, TGrammar::Date);
    if (t.kind == TKind::End || t.kind == TKind::Invalid || (t.kind == TKind::Year && t.count == 1)) break;
    bool ok = true;
    // The body ends before the next quote, so a raw literal has no quotes to strip.
    if (!r.DateField(t, y, mo, d, ok)) ok = r.Literal(t.raw);
    if (!ok) return false;
  }
  if (!parts.suffix.empty() && !r.Literal(parts.suffix)) return false;
  if (!r.AtEnd()) return false;
  // The same midnight as the date-and-time reader.
  value = vdate::DateToJD(y, mo, d, 0);
  return true;
}

// With the pattern "hh:mm O/D" and the text "03:15 odp", the hour 3 becomes 15 at once, ":" and 15
// follow, the literal's own blank is matched, and then "odp" without its blank. The result is the
// time 15:15:00.
bool ReadTime(const std::string& pattern, const std::string& text, double& value) {
  std::int32_t h = 0, m = 0, s = 0;
  const bool halfDay = pattern.find(kHalfDay) != std::string::npos;
  // Looked up in the whole text beforehand, because the hour is usually read before the ending is
  // reached.
  const bool afternoon = text.find(kAfternoon) != std::string::npos;
  TReader r{text};
  std::size_t i = 0;
  for (;;) {
    const TToken t = NextToken(pattern, i, TGrammar::Time);
    if (t.kind == TKind::End || t.kind == TKind::Invalid) break;
    bool ok = true;
    switch (t.kind) {
      case TKind::Hour:
        ok = r.Number(t.count, 2, h);
        // Noon is written as 0 with the afternoon ending, so adding 12 restores it.
        if (ok && halfDay && afternoon) h += 12;
        break;
      case TKind::Minute: ok = r.Number(t.count, 2, m); break;
      case TKind::Second: ok = r.Number(t.count, 2, s); break;
      default: {
        const std::size_t at = t.raw.find(kHalfDay);
        if (at == std::string::npos) {
          ok = r.Literal(StripOneQuote(t.raw));
          break;
        }
        // The run stands for the half-day marker, as TimeToStr writes it
        // (the pattern's text around it, then " dop" or " odp", whose blank
        // may be the pattern's own).
        ok = r.Literal(t.raw.substr(0, at));
        if (ok && !r.Literal(kMorning) && !r.Literal(kAfternoon))
          ok = r.Literal(kMorning + 1) || r.Literal(kAfternoon + 1);
        if (ok) ok = r.Literal(t.raw.substr(at + sizeof kHalfDay - 1));
        break;
      }
    }
    if (!ok) return false;
  }
  if (!r.AtEnd()) return false;
  value = vdate::HMStoTime(h, m, s);
  return true;
}

}  // namespace

// --- Public conversions --------------------------------------------------------------------------

void NumericToStr(double value, std::uint32_t maskHigh, char* mask, bool thousands, std::uint32_t high, char* out) {
  std::string m = Bounded(maskHigh, mask);
  Put(Numeric(value, m, thousands), high, out);
  // Hands the upper-case mask back, so the buffer must be writable. The length is unchanged and no
  // terminator is written.
  std::memcpy(mask, m.c_str(), m.size());
}

void ExponentToStr(double value, std::uint32_t maskHigh, char* mask, std::uint32_t high, char* out) {
  std::string m = Bounded(maskHigh, mask);
  Put(Exponent(value, m), high, out);
  std::memcpy(mask, m.c_str(), m.size());
}

void DateToStr(double value, std::uint32_t patternHigh, const char* pattern, std::uint32_t high, char* out) {
  Put(FormatDate(value, Bounded(patternHigh, pattern), TGrammar::Date), high, out);
}

// The caller's pattern loses its first half-day marker: "hh:mm O/D" comes back as "hh:mm ".
// Another call with the same buffer then shows 24-hour time, so pass a fresh copy to keep the
// marker.
void TimeToStr(double value, std::uint32_t patternHigh, char* pattern, std::uint32_t high, char* out) {
  std::string p = Bounded(patternHigh, pattern);
  const std::size_t before = p.size();
  Put(FormatTime(value, p), high, out);
  if (p.size() != before) {
    std::memcpy(pattern, p.c_str(), p.size());
    pattern[p.size()] = 0;
  }
}

// Compares the whole text, less blanks at its ends, with the names, and case matters. If none
// matches, index is set to count, a value no match can give unless count is 0.
bool InPeriod(std::uint32_t textHigh, const char* text, const dv_grid_::TPeriod& names, std::uint32_t count,
              std::uint32_t& index) {
  const std::string s = Trim(Bounded(textHigh, text), kBlanks);
  const std::uint32_t n = count > 12 ? 12 : count;
  // At most twelve names are compared, and the first one even when count is 0.
  for (std::uint32_t i = 0; i < (n == 0 ? 1 : n); ++i)
    if (s == names.Names[i]) {
      index = i;
      return true;
    }
  index = count;
  return false;
}

// Stricter than InPeriod: blanks are not trimmed, and index keeps its old value when no name
// matches.
bool IsDay(std::uint32_t textHigh, const char* text, const dv_grid_::TPeriod& names, std::uint32_t& index) {
  const std::string s = Bounded(textHigh, text);
  for (std::uint32_t i = 0; i < dv_grid_::kDayCount; ++i)
    if (s == names.Names[i]) {
      index = i;
      return true;
    }
  return false;
}

// Searches _Months, not the _FillMonth table that the date writer and readers use.
bool IsMonth(std::uint32_t textHigh, const char* text, std::uint32_t& index) {
  const std::string s = Bounded(textHigh, text);
  for (std::uint32_t i = 0; i < dv_grid_::kMonthCount; ++i)
    if (s == dv_grid_::_Months.Names[i]) {
      index = i;
      return true;
    }
  return false;
}

void UpgradeMonthTokens(char* pattern) {
  // Tokens are read from a copy; since letters are replaced one for one, its positions hold for
  // the buffer too.
  const std::string p = pattern;
  std::size_t i = 0;
  for (;;) {
    const std::size_t start = i;
    const TToken t = NextToken(p, i, TGrammar::Date);
    if (t.kind == TKind::End || t.kind == TKind::Invalid) return;
    if (t.kind == TKind::Month)
      for (std::size_t k = start; k < i; ++k) pattern[k] = Upper(pattern[k]);
  }
}

// --- The list's formatting -----------------------------------------------------------------------

void CNumberList::NumberToStr(double value, std::uint32_t formatId, std::uint32_t high, char* out) const {
  NumberToStrWithPlaces(value, formatId, 0, high, out);
}

void CNumberList::NumberToStrWithPlaces(double value, std::uint32_t formatId, std::uint32_t leastPlaces,
                                        std::uint32_t high, char* out) const {
  // The text stays empty if the format has no entry.
  out[0] = 0;
  // A format id holds the category in bits 8 to 15 and the entry in the low byte. An unknown
  // category falls back to plain numbers with the same entry.
  std::uint32_t category = (formatId >> 8) & 0xFF;
  if (category >= kGroups) category = fcNumber;
  const TNumberListElem* e = Entry((category << 8) | (formatId & 0xFF), false);
  if (!e) return;
  if (!std::isfinite(value)) {
    Put(kFormatError, high, out);
    return;
  }
  // For dates the negative pattern serves days before 1 January of year 1; elsewhere the sign
  // chooses, and zero has a pattern of its own.
  const char* pattern;
  if (category == fcDate)
    pattern = value < vdate::DateToJD(1, 1, 1, 0) ? e->negative : e->positive;
  else
    pattern = value > 0 ? e->positive : value == 0 ? e->zero : e->negative;
  TSplit parts = Split(Bounded(kPatternHigh, pattern));
  std::string text;
  switch (category) {
    case fcExponent: text = Exponent(std::fabs(value), parts.mask); break;
    case fcDate:
      text = FormatDate(value, Bounded(kPatternHigh, pattern), TGrammar::DateTime);
      // FormatDate has already written the quoted parts as tokens; keeping them here would show
      // them twice.
      parts.prefix.clear();
      parts.suffix.clear();
      break;
    case fcTime: {
      std::string p = Bounded(kPatternHigh, pattern);
      text = FormatTime(std::fabs(value), p);
      parts.prefix.clear();
      parts.suffix.clear();
      break;
    }
    default: {
      std::string mask = WithPlaces(parts.mask, leastPlaces);
      text = Numeric(std::fabs(value), mask, false);
      break;
    }
  }
  if (text == kOverflowTwoPlaces) {
    Put(kFormatError, high, out);
    return;
  }
  Put(parts.prefix + text + parts.suffix, high, out);
}

// Reads dates and times alone; other categories return false. value is 0 after a failure, as
// results are first collected in v.
bool CNumberList::StrToNumber(std::uint32_t textHigh, const char* text, std::uint32_t formatId, double& value) const {
  value = 0;
  const std::uint32_t category = (formatId >> 8) & 0xFF;
  if (category != fcDate && category != fcTime) return false;
  if (!groups_) return false;
  const TNumberListElem* e = groups_[category].entries[formatId & 0xFF];
  if (!e) return false;
  const std::string t = Bounded(textHigh, text);
  double v = 0;
  if (category == fcTime) {
    if (!ReadTime(Bounded(kPatternHigh, e->positive), t, v)) return false;
    value = v;
    return true;
  }
  if (ReadDateTime(Bounded(kPatternHigh, e->positive), t, v)) {
    value = v;
    return true;
  }
  if (!ReadEra(Bounded(kPatternHigh, e->negative), t, v)) return false;
  std::int32_t y, m, d;
  double fraction;
  vdate::JDToDate(v, y, m, d, fraction);
  // Year 44 of the text becomes -43, which FormatDate shows as 1 + 43 = 44 again.
  value = vdate::DateToJD(1 - y, m, d, fraction);
  return true;
}

// Entries are tried in ascending order and the first that reads the whole text wins, so their
// order decides between patterns that fit the same text. formatId is set on success alone, while
// value is 0 after a failure.
bool CNumberList::IsDateStr(std::uint32_t textHigh, const char* text, std::uint32_t& formatId, double& value) const {
  for (std::uint32_t k = 0; k < kGroupEntries; ++k)
    if (StrToNumber(textHigh, text, (fcDate << 8) | k, value)) {
      formatId = (fcDate << 8) | k;
      return true;
    }
  return false;
}

bool CNumberList::IsTimeStr(std::uint32_t textHigh, const char* text, std::uint32_t& formatId, double& value) const {
  for (std::uint32_t k = 0; k < kGroupEntries; ++k)
    if (StrToNumber(textHigh, text, (fcTime << 8) | k, value)) {
      formatId = (fcTime << 8) | k;
      return true;
    }
  return false;
}

// which picks the pattern: 0 positive, 1 negative, anything else zero. The mask comes without its
// quoted prefix and suffix, and is empty if there is no entry.
void CNumberList::GetMask(std::uint32_t formatId, std::uint32_t which, TStr32_& mask) const {
  mask[0] = 0;
  const TNumberListElem* e = Entry(formatId, false);
  if (!e) return;
  const char* pattern = which == 0 ? e->positive : which == 1 ? e->negative : e->zero;
  Put(Split(Bounded(sizeof(TStr32_) - 2, pattern)).mask, sizeof(TStr32_) - 1, mask);
}

void CNumberList::GetPrec(std::uint32_t formatId, std::uint32_t which, std::uint32_t& places) const {
  TStr32_ mask;
  GetMask(formatId, which, mask);
  const char* dot = std::strchr(mask, '.');
  // Counts what follows the first point: "0.00" gives 2. A missing entry leaves the mask empty and
  // gives 0.
  places = dot ? static_cast<std::uint32_t>(std::strlen(dot + 1)) : 0;
}

}  // namespace gr_dta
