// The user's short date and time formats and their writing (GetLocaleInfoA,
// GetDateFormatA, GetTimeFormatA), read from the C library's LC_TIME locale.
#include "w32/locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

#include "w32/errors.h"

namespace w32 {

namespace {

// What a Czech installation shows: the locale of a machine with no locale
// of its own (C, POSIX) answers these.
constexpr const char* kHomeDatePattern = "d.M.yyyy";
constexpr const char* kHomeTimePattern = "H:mm:ss";
constexpr const char* kHomeMorning = "dop.";
constexpr const char* kHomeEvening = "odp.";
constexpr const char* kHomeDecimal = ",";

// The name of the locale a category (LC_TIME, LC_NUMERIC) takes from the
// environment.
std::string EnvLocaleName(const char* category = "LC_TIME") {
  // The first variable that is set and not empty wins, in the usual POSIX order. With LC_ALL empty
  // and LC_TIME=cs_CZ.UTF-8 the answer is cs_CZ.UTF-8, whatever LANG holds.
  for (const char* var : {"LC_ALL", category, "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != 0) return v;
  }
  return "C";
}

bool IsPlainCLocale(const std::string& name) {
  // The prefix test also takes names such as C.UTF-8, which then get the Czech defaults and not
  // the C library's own formats.
  return name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0;
}

// The locale's item, or an empty optional-like flag when it has none.
bool LocaleItem(LCTYPE type, std::string& out) {
  if (type == LOCALE_IDATE) {
    // The order is derived from the short date pattern, so the two cannot disagree. The nested
    // call answers true for this type on every path.
    std::string pattern;
    LocaleItem(LOCALE_SSHORTDATE, pattern);
    out = DateOrderOfPattern(pattern);
    return true;
  }
  if (type == LOCALE_SDECIMAL) {
    std::string numeric = EnvLocaleName("LC_NUMERIC");
    locale_t num = IsPlainCLocale(numeric) ? nullptr : newlocale(LC_NUMERIC_MASK, numeric.c_str(), nullptr);
    // The text of nl_langinfo_l belongs to the locale object, so it is turned into a string of our
    // own before freelocale.
    out = num ? Utf8ToCp1250(nl_langinfo_l(RADIXCHAR, num)) : kHomeDecimal;
    if (num) freelocale(num);
    if (out.empty()) out = std::string(kHomeDecimal);
    return true;
  }
  std::string name = EnvLocaleName();
  bool plain = IsPlainCLocale(name);
  locale_t loc = plain ? nullptr : newlocale(LC_TIME_MASK, name.c_str(), nullptr);
  if (!plain && loc == nullptr) plain = true;  // an unknown locale behaves as C
  switch (type) {
    case LOCALE_SSHORTDATE:
      out = plain ? kHomeDatePattern : StrftimeToPattern(nl_langinfo_l(D_FMT, loc));
      break;
    case LOCALE_STIMEFORMAT:
      out = plain ? kHomeTimePattern : StrftimeToPattern(nl_langinfo_l(T_FMT, loc));
      break;
    case LOCALE_S1159:
      out = plain ? kHomeMorning : Utf8ToCp1250(nl_langinfo_l(AM_STR, loc));
      break;
    case LOCALE_S2359:
      out = plain ? kHomeEvening : Utf8ToCp1250(nl_langinfo_l(PM_STR, loc));
      break;
    default:
      // The locale was already opened above, so this early exit must free it too.
      if (loc != nullptr) freelocale(loc);
      return false;
  }
  if (loc != nullptr) freelocale(loc);
  // Only the two patterns fall back when the locale has none. The morning and evening marks may
  // stay empty, as in many locales with a 24-hour clock, and Format copes with that.
  if (out.empty() && (type == LOCALE_SSHORTDATE || type == LOCALE_STIMEFORMAT))
    out = type == LOCALE_SSHORTDATE ? kHomeDatePattern : kHomeTimePattern;
  return true;
}

int CopyOut(const std::string& text, char* buffer, int cch) {
  // The count includes the terminating zero: "d.M.yyyy" needs 9. A cch of 0 only asks for this
  // size and leaves the buffer untouched, so a null buffer is fine then.
  int need = int(text.size()) + 1;
  if (cch == 0) return need;
  if (cch < 0 || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (cch < need) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return need;
}

// Pads with zeros to at least width and does not cut: Num(7, 2) is "07", Num(12, 1) is "12".
std::string Num(int v, int width) {
  std::string s = std::to_string(v);
  while (int(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

// Writes st with the pattern; date letters only for dates, time letters
// only for times, other letters copied.
std::string Format(const SYSTEMTIME& st, const std::string& pattern, bool date) {
  std::string out;
  std::string am, pm;
  if (!date) {
    LocaleItem(LOCALE_S1159, am);
    LocaleItem(LOCALE_S2359, pm);
  }
  std::size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '\'') {
      if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {  // '' outside a quote
        out += '\'';
        i += 2;
        continue;
      }
      // Inside quotes everything is copied as text up to the closing quote, and a doubled quote
      // stands for one. A quote that is not closed runs to the end of the pattern.
      ++i;
      while (i < pattern.size()) {
        if (pattern[i] == '\'') {
          if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
            out += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += pattern[i++];
      }
      continue;
    }
    // Equal letters are taken as one run, whose length picks the form: in 2005, y gives "5", yy
    // "05" and yyyy "2005". For h, hour 0 becomes 12 and hour 13 becomes 1.
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    bool used = true;
    // A run of three or more d or M matches no branch and is copied as it stands by the append
    // below.
    if (date && c == 'd' && run <= 2) out += Num(st.wDay, int(run));
    else if (date && c == 'M' && run <= 2) out += Num(st.wMonth, int(run));
    else if (date && c == 'y') out += run <= 2 ? Num(st.wYear % 100, int(run)) : Num(st.wYear, int(run));
    else if (!date && c == 'H') out += Num(st.wHour, int(run > 2 ? 2 : run));
    else if (!date && c == 'h') out += Num(st.wHour % 12 == 0 ? 12 : st.wHour % 12, int(run > 2 ? 2 : run));
    else if (!date && c == 'm') out += Num(st.wMinute, int(run > 2 ? 2 : run));
    else if (!date && c == 's') out += Num(st.wSecond, int(run > 2 ? 2 : run));
    else if (!date && c == 't') {
      // A single t writes just the first byte of the mark and longer runs write all of it; an
      // empty mark writes nothing.
      const std::string& d = st.wHour < 12 ? am : pm;
      out += run == 1 ? d.substr(0, d.empty() ? 0 : 1) : d;
    } else used = false;
    if (!used) out.append(run, c);
    i += run;
  }
  return out;
}

int FormatCommon(DWORD flags, const SYSTEMTIME* st, const char* format, char* buffer, int cch, bool date) {
  // No flag is supported, so a caller that passes one gets an error and not a result that ignores
  // it.
  if (flags != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  SYSTEMTIME now;
  if (st == nullptr) {
    GetLocalTime(&now);
    st = &now;
  }
  std::string pattern;
  // Only a null format asks for the locale's pattern; an empty string is a pattern too and gives
  // empty text.
  if (format != nullptr) pattern = format;
  else LocaleItem(date ? LOCALE_SSHORTDATE : LOCALE_STIMEFORMAT, pattern);
  return CopyOut(Format(*st, pattern, date), buffer, cch);
}

}  // namespace

// Turns a strftime format into a pattern that Format understands: "%d.%m.%Y" becomes "dd.MM.yyyy".
// A null format gives an empty pattern, for which LocaleItem puts in its default.
std::string StrftimeToPattern(const char* format) {
  std::string out;
  if (format == nullptr) return out;
  for (const char* p = format; *p != 0; ++p) {
    if (*p != '%') {
      // Letters of the pattern alphabet are quoted so they stay text.
      if (std::strchr("dMyhHmst'", *p) != nullptr) {
        out += *p == '\'' ? "''" : std::string("'") + *p + "'";
      } else {
        out += *p;
      }
      continue;
    }
    ++p;
    while (*p != 0 && std::strchr("EO-_0^#", *p) != nullptr) ++p;  // modifiers
    switch (*p) {
      // A percent sign at the very end: leave here, before the loop's step moves p past the
      // terminating zero.
      case 0: return out;
      case 'd': out += "dd"; break;
      case 'e': out += "d"; break;
      case 'm': out += "MM"; break;
      case 'y': out += "yy"; break;
      case 'Y': out += "yyyy"; break;
      case 'H': out += "HH"; break;
      case 'k': out += "H"; break;
      case 'I': out += "hh"; break;
      case 'l': out += "h"; break;
      case 'M': out += "mm"; break;
      case 'S': out += "ss"; break;
      case 'p': case 'P': out += "tt"; break;
      // The compound conversions are written out in full, since a pattern has no letter for them.
      case 'D': out += "MM/dd/yy"; break;
      case 'F': out += "yyyy-MM-dd"; break;
      case 'T': out += "HH:mm:ss"; break;
      case 'R': out += "HH:mm"; break;
      case 'r': out += "hh:mm:ss tt"; break;
      case '%': out += '%'; break;
      case 'n': out += ' '; break;
      case 't': out += ' '; break;
      // Conversions with no counterpart are dropped, but the text around them stays: "%a %d"
      // becomes " dd".
      default: break;
    }
    if (*p == 0) break;
  }
  return out;
}

int GetLocaleInfoA(LCID, LCTYPE type, char* data, int cchData) {
  std::string text;
  // The language id is ignored; the environment alone chooses the locale. Only the item types that
  // LocaleItem knows are answered.
  if (!LocaleItem(type, text)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  return CopyOut(text, data, cchData);
}

int GetDateFormatA(LCID, DWORD flags, const SYSTEMTIME* date, const char* format, char* buffer, int cchBuffer) {
  return FormatCommon(flags, date, format, buffer, cchBuffer, true);
}

int GetTimeFormatA(LCID, DWORD flags, const SYSTEMTIME* time, const char* format, char* buffer, int cchBuffer) {
  return FormatCommon(flags, time, format, buffer, cchBuffer, false);
}

BOOL EnumDateFormatsA(DATEFMT_ENUMPROCA callback, LCID, DWORD flags) {
  if (callback == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (flags != DATE_SHORTDATE) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // The callback runs once, with a writable local buffer that is gone after this function returns,
  // so it must copy what it wants to keep. Its answer is ignored, as there is no second format to
  // go on to.
  std::string pattern;
  (void)LocaleItem(LOCALE_SSHORTDATE, pattern);
  (void)callback(pattern.data());
  return 1;
}

std::string DateOrderOfPattern(const std::string& pattern) {
  // The answer follows from which letter comes first: "MM/dd/yy" gives "0" (month first),
  // "d.M.yyyy" gives "1" (day first) and "yyyy-MM-dd" gives "2" (year first). Without a day or a
  // month the answer is "1".
  const std::size_t day = pattern.find('d');
  const std::size_t month = pattern.find('M');
  const std::size_t year = pattern.find('y');
  if (day == std::string::npos || month == std::string::npos) return "1";
  if (year != std::string::npos && year < day && year < month) return "2";
  return month < day ? "0" : "1";
}

}  // namespace w32
