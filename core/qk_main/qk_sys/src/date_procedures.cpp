// The procedures of the `date` instrument: reading and setting the clock,
// conversions between dates, Julian dates (JD) and texts, and the archive
// file names that encode the start of the period a file holds.
//
// Weekdays delivered count from Monday = 0; the framework's clock counts
// from Sunday = 0. A zone Bias is in minutes with local = UTC - Bias, passed
// on with a daylight bias of 0.
#include "qk_sys/date_procedures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "odbclink/datetext.h"
#include "qk_net/datepicture.h"
#include "qk_net/utc.h"
#include "qk_sys/procedure_args.h"
#include "rtbase/julian.h"
#include "rtbase/path.h"
#include "utilkit/dstring.h"
#include "views/vcore.h"
#include "w32/locale.h"

namespace qk_sys {

namespace {

using qk_def::TDateTime;

// Ids of the group, in table order.
enum : DWORD {
  idGetDate = 155,
  idSetDate,
  idGetTime,
  idSetTime,
  idGetDateString,
  idGetTimeString,
  idGetDateJD,
  idSetDateJD,
  idGetDateTimeJD,
  idSetDateTimeJD,
  idDateToJDOut,
  idDateToJD,
  idDateToJDBias,
  idJDToDate,
  idJDToDateBias,
  idDateTimeToJDOut,
  idDateTimeToJD,
  idDateTimeToJDBias,
  idJDToDateTime,
  idJDToDateTimeBias,
  idDayOfWeekOut,
  idDayOfWeek,
  idDayOfWeekJDOut,
  idDayOfWeekJD,
  idTodayToString,
  idTodayToStringFormat,
  idNowToString,
  idNowToStringFormat,
  idJDToString,
  idJDToStringBias,
  idJDToStringFormat,
  idJDToStringFormatBias,
  idDateToString,
  idDateToStringFormat,
  idTimeToString,
  idTimeToStringFormat,
  idDateTimeToString,
  idDateTimeToStringFormat,
  idStringToJD,
  idStringToJDBias,
  idStringToJDFormat,
  idStringToJDFormatBias,
  idStringToDate,
  idStringToDateFormat,
  idStringToTime,
  idStringToTimeFormat,
  idStringToDateTime,
  idStringToDateTimeFormat,
  idGetTimeFormat,
  idGetDateFormat,
  idGetDateTimeFormat,
  idEncodeArchiveOut,
  idEncodeArchive,
  idDecodeArchiveOut,
  idDecodeArchive,
};
static_assert(idDecodeArchive == kIdLastDate);

// Capacities (highest indices) of the texts.
constexpr DWORD kDateClockTextHigh = 255;      // GetDateString, GetTimeString
constexpr DWORD kFormattedHigh = 2047;     // a formatted date and time
constexpr DWORD kFormattedPartHigh = 1023; // the date or the time alone
constexpr DWORD kReadTextHigh = 1023;      // a text to read
constexpr DWORD kPictureHigh = 255;        // the picture it is read by
constexpr int kLocaleDateCapacity = 2049;  // the user's short date format
constexpr int kLocaleTimeCapacity = 1025;  // the user's time format

// Half a millisecond in days: keeps a JD computed at midnight on its day.
constexpr double kHalfMillisecondDays = 5.787037037037037e-9;
constexpr int kDaysInWeek = 7;

// --- Archive names -----------------------------------------------------------------------
// The code's alphabet, length and year shift are the archive engine's
// (odbclink/datetext.h): one writer and one reader of the codes.
constexpr std::int64_t kArchiveYearShift = odbclink::kArchiveCodeYearShift;
constexpr std::int64_t kMinutesPerDayCode = 4096;  // t = day number x 4096 + minute of the day
constexpr std::int64_t kInvalidDayNumber = 2147483647;
constexpr std::int64_t kFirstYear = 1600, kLastYear = 3999;
constexpr DWORD kMaskHigh = 259;
constexpr std::size_t kArchiveNameCapacity = 260;  // a file name's folder or name part

bool IsArchiveLeapYear(std::int64_t y) { return y % 4 == 0 && y % 4000 != 0 && (y % 100 != 0 || y % 400 == 0); }

std::int64_t MonthLength(std::int64_t month, std::int64_t year) {
  static constexpr std::int8_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsArchiveLeapYear(year) ? 29 : kLengths[month - 1];
}

// Days from 1 March of year 0 of the proleptic Gregorian calendar, shifted
// so that 1 January 1970 is 0 (and back).
std::int64_t DaysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, std::int64_t& m, std::int64_t& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

const std::int64_t kDay1600 = DaysFromCivil(kFirstYear, 1, 1);

// The day number of a date counted from 1 January 1600 (two-digit years
// taken as 1980 to 2079); kInvalidDayNumber for a date that does not exist
// or lies outside 1600 to 3999.
std::int64_t ArchiveDayNumber(std::int64_t day, std::int64_t month, std::int64_t year) {
  if (year >= 0 && year < 100) year += year >= 80 ? 1900 : 2000;
  if (month < 1 || month > 12 || year < kFirstYear || year > kLastYear || day < 1 || day > MonthLength(month, year))
    return kInvalidDayNumber;
  return DaysFromCivil(year, month, day) - kDay1600;
}

// --- Dates, JDs and texts -----------------------------------------------------------------

TDateTime Date(std::int32_t year, std::uint32_t month, std::uint32_t day) {
  TDateTime dt;
  qk_def::InitDateTime(dt);
  dt.Year = year;
  dt.Month = std::int32_t(month);
  dt.Day = std::int32_t(day);
  return dt;
}

// The framework clock's local date and time now.
TDateTime ClockNow() {
  std::int32_t y, mo, d, wd, h, mi, s, ms;
  vcore::GetDate(y, mo, d, wd);
  vcore::GetTime(h, mi, s, ms);
  TDateTime dt = Date(y, DWORD(mo), DWORD(d));
  dt.DayOfWeek = wd;
  dt.Hour = h;
  dt.Minute = mi;
  dt.Second = s;
  dt.Millisecond = ms;
  return dt;
}

// Monday = 0 of a JD.
DWORD WeekdayOfJD(double jd) {
  const auto w = std::int64_t(jd + 0.5 + kHalfMillisecondDays);
  return DWORD(std::llabs(w % kDaysInWeek));
}

// Formats with a picture ("" none: the default forms); false when the
// formatting refuses it.
bool Formatted(const TDateTime& dt, const std::string* picture, bool withDate, bool withTime, DWORD high,
               std::string& out) {
  vdstr::TDStringA* p = nullptr;
  if (picture != nullptr && !picture->empty()) utilkit::DStrAssignChars(p, picture->data(), DWORD(picture->size()));
  std::string buffer(high + 1, '\0');
  const bool ok = qk_def::DateTimeDFormatToString(dt, p, withDate, withTime, high, buffer.data()) != 0;
  if (p != nullptr) rtbase::StorageFree(p);
  out = ok ? std::string(buffer.c_str()) : std::string();
  return ok;
}

// With a picture: both parts as the picture says, or the invalid-format
// text. Without one: the parts asked for; date and time apart, joined by a
// blank, when both are.
std::string FormatDateTime(const TDateTime& dt, const std::string* picture, bool withDate, bool withTime) {
  std::string out;
  if (picture != nullptr) return Formatted(dt, picture, true, true, kFormattedHigh, out) ? out : kInvalidFormatText;
  if (withDate && withTime) {
    std::string date, time;
    Formatted(dt, nullptr, true, false, kFormattedPartHigh, date);
    Formatted(dt, nullptr, false, true, kFormattedPartHigh, time);
    return date + " " + time;
  }
  Formatted(dt, nullptr, withDate, withTime, kFormattedHigh, out);
  return out;
}

std::string LocaleItem(w32::LCTYPE item, int capacity) {
  std::string text(std::size_t(capacity), '\0');
  if (w32::GetLocaleInfoA(w32::LOCALE_USER_DEFAULT, item, text.data(), capacity) == 0) return {};
  return text.c_str();
}
std::string UserDateFormat() { return LocaleItem(w32::LOCALE_SSHORTDATE, kLocaleDateCapacity); }
std::string UserTimeFormat() { return LocaleItem(w32::LOCALE_STIMEFORMAT, kLocaleTimeCapacity); }

// Reads argument 0 by the picture; false leaves dt as it was.
bool ReadText(const TSystemCall& call, const std::string& picture, TDateTime& dt) {
  const std::string text = ArgText(call, 0, kReadTextHigh);
  TDateTime read;
  qk_def::InitDateTime(read);
  if (!qk_def::DateTimeStringFormatToDateTime(DWORD(text.size()), text.c_str(), kPictureHigh, picture.c_str(),
                                              read))
    return false;
  dt = read;
  return true;
}

// Local or zonal with the Bias of argument i.
double ToJD(const TDateTime& dt, const TSystemCall* call, DWORD biasArg) {
  return call == nullptr ? qk_def::LocalDateTimeToJD(dt) : qk_def::ZonalDateTimeToJD(dt, ArgInt(*call, biasArg), 0);
}
TDateTime FromJD(double jd, const TSystemCall* call, DWORD biasArg) {
  TDateTime dt;
  qk_def::InitDateTime(dt);
  if (call == nullptr)
    qk_def::JDToLocalDateTime(jd, dt);
  else
    qk_def::JDToZonalDateTime(jd, dt, ArgInt(*call, biasArg), 0);
  return dt;
}

// Arguments Year Month Day Hour Minute Second(long real) from argument 0.
TDateTime DateTimeArgs(const TSystemCall& call) {
  TDateTime dt = Date(ArgInt(call, 0), ArgCard(call, 1), ArgCard(call, 2));
  dt.Hour = std::int32_t(ArgCard(call, 3));
  dt.Minute = std::int32_t(ArgCard(call, 4));
  const double s = ArgReal(call, 5);
  const DWORD whole = s > 0 && s < 4294967296.0 ? DWORD(s) : 0;
  dt.Second = std::int32_t(whole);
  dt.Millisecond = std::int32_t(s * 1000 - double(whole) * 1000 + 0.5);
  return dt;
}

void OutDate(TSystemCall& call, DWORD first, const TDateTime& dt) {
  OutInt16(call, first, dt.Year);
  OutCard16(call, first + 1, DWORD(dt.Month));
  OutCard16(call, first + 2, DWORD(dt.Day));
}
void OutTime(TSystemCall& call, DWORD first, const TDateTime& dt) {
  OutCard16(call, first, DWORD(dt.Hour));
  OutCard16(call, first + 1, DWORD(dt.Minute));
  OutCard16(call, first + 2, DWORD(dt.Second));
}

std::string ClockDateString() {
  char text[kDateClockTextHigh + 1] = "";
  vcore::GetDateStr(0, "", kDateClockTextHigh, text);
  return text;
}
std::string ClockTimeString() {
  char text[kDateClockTextHigh + 1] = "";
  vcore::GetTimeStr(0, "", kDateClockTextHigh, text);
  return text;
}

// Sets the clock's date from a JD's calendar date (no zone conversion);
// the fraction of the day is given back.
double SetClockDateOfJD(double jd) {
  qk::INT y = 0, m = 0, d = 0;
  double fraction = 0;
  rtbase::JulianToDate(y, m, jd, d, fraction);
  vcore::SetDate(DWORD(std::max(y, 0)), DWORD(std::max(m, 0)), DWORD(std::max(d, 0)));
  return fraction;
}

bool ClockProcedure(TSystemCall& call) {
  switch (call.Id) {
    case idGetDate: {
      std::int32_t y, m, d, wd;
      vcore::GetDate(y, m, d, wd);
      OutInt16(call, 0, y);
      OutCard16(call, 1, DWORD(m));
      OutCard16(call, 2, DWORD(d));
      OutCard16(call, 3, DWORD((wd + 6) % kDaysInWeek));
      return true;
    }
    case idSetDate: vcore::SetDate(ArgCard(call, 0), ArgCard(call, 1), ArgCard(call, 2)); return true;
    case idGetTime: {
      std::int32_t h, m, s, ms;
      vcore::GetTime(h, m, s, ms);
      OutCard16(call, 0, DWORD(h));
      OutCard16(call, 1, DWORD(m));
      OutCard16(call, 2, DWORD(s));
      OutCard16(call, 3, DWORD(ms));
      return true;
    }
    case idSetTime: vcore::SetTime(ArgCard(call, 0), ArgCard(call, 1), ArgCard(call, 2), 0); return true;
    case idGetDateString: OutText(call, 0, ClockDateString()); return true;
    case idGetTimeString: OutText(call, 0, ClockTimeString()); return true;
    case idTodayToString: ResultText(call, ClockDateString()); return true;
    case idNowToString: ResultText(call, ClockTimeString()); return true;
    case idGetDateJD: {
      if (call.Result == nullptr) return true;
      std::int32_t y, m, d, wd;
      vcore::GetDate(y, m, d, wd);
      ResultReal(call, rtbase::DateToJulian(y, m, d, 0.0));
      return true;
    }
    case idSetDateJD: SetClockDateOfJD(ArgReal(call, 0)); return true;
    case idGetDateTimeJD: ResultReal(call, qk_def::GetCurrentJD()); return true;
    case idSetDateTimeJD: {
      const double fraction = SetClockDateOfJD(ArgReal(call, 0));
      qk::INT h = 0, m = 0, s = 0, ms = 0;
      qk_def::fd2HMS(fraction, h, m, s, ms);
      vcore::SetTime(DWORD(h), DWORD(m), DWORD(s), 0);
      return true;
    }
    default: return true;
  }
}

bool ConversionProcedure(TSystemCall& call) {
  switch (call.Id) {
    case idDateToJDOut:
      OutReal(call, 3, qk_def::ZonalDateTimeToJD(Date(ArgInt(call, 0), ArgCard(call, 1), ArgCard(call, 2)), 0, 0));
      return true;
    case idDateToJD:
      if (call.Result != nullptr)
        ResultReal(call, qk_def::ZonalDateTimeToJD(Date(ArgInt(call, 0), ArgCard(call, 1), ArgCard(call, 2)), 0, 0));
      return true;
    case idDateToJDBias:
      if (call.Result != nullptr)
        ResultReal(call, ToJD(Date(ArgInt(call, 0), ArgCard(call, 1), ArgCard(call, 2)), &call, 3));
      return true;
    case idJDToDate: OutDate(call, 1, FromJD(ArgReal(call, 0), nullptr, 0)); return true;
    case idJDToDateBias: OutDate(call, 1, FromJD(ArgReal(call, 0), &call, 4)); return true;
    case idDateTimeToJDOut: OutReal(call, 6, ToJD(DateTimeArgs(call), nullptr, 0)); return true;
    case idDateTimeToJD:
      if (call.Result != nullptr) ResultReal(call, ToJD(DateTimeArgs(call), nullptr, 0));
      return true;
    case idDateTimeToJDBias:
      if (call.Result != nullptr) ResultReal(call, ToJD(DateTimeArgs(call), &call, 6));
      return true;
    case idJDToDateTime:
    case idJDToDateTimeBias: {
      const TDateTime dt = FromJD(ArgReal(call, 0), call.Id == idJDToDateTime ? nullptr : &call, 7);
      OutDate(call, 1, dt);
      OutCard16(call, 4, DWORD(dt.Hour));
      OutCard16(call, 5, DWORD(dt.Minute));
      OutReal(call, 6, dt.Second + dt.Millisecond / 1000.0);
      return true;
    }
    case idDayOfWeekOut:
    case idDayOfWeek: {
      if (call.Id == idDayOfWeek && call.Result == nullptr) return true;
      const double jd = qk_def::ZonalDateTimeToJD(Date(ArgInt(call, 0), ArgCard(call, 1), ArgCard(call, 2)), 0, 0);
      if (call.Id == idDayOfWeekOut)
        OutCard8(call, 3, WeekdayOfJD(jd));
      else
        ResultCard8(call, WeekdayOfJD(jd));
      return true;
    }
    case idDayOfWeekJDOut: OutCard8(call, 1, WeekdayOfJD(ArgReal(call, 0))); return true;
    case idDayOfWeekJD: ResultCard8(call, WeekdayOfJD(ArgReal(call, 0))); return true;
    default: return true;
  }
}

bool TextProcedure(TSystemCall& call) {
  if (call.Result == nullptr) return true;
  std::string picture;
  auto withPicture = [&](DWORD i) {
    picture = ArgText(call, i);
    return &picture;
  };
  switch (call.Id) {
    case idTodayToStringFormat:
    case idNowToStringFormat: ResultText(call, FormatDateTime(ClockNow(), withPicture(0), true, true)); return true;
    case idJDToString:
    case idJDToStringBias:
    case idJDToStringFormat:
    case idJDToStringFormatBias: {
      const double jd = ArgReal(call, 0);
      if (jd == kInvalidJD) {
        ResultText(call, kInvalidJDText);
        return true;
      }
      const bool formatted = call.Id == idJDToStringFormat || call.Id == idJDToStringFormatBias;
      const bool zonal = call.Id == idJDToStringBias || call.Id == idJDToStringFormatBias;
      const TDateTime dt = FromJD(jd, zonal ? &call : nullptr, formatted ? 2 : 1);
      ResultText(call, FormatDateTime(dt, formatted ? withPicture(1) : nullptr, true, true));
      return true;
    }
    case idDateToString:
    case idDateToStringFormat: {
      const TDateTime dt = Date(ArgInt(call, 0), ArgCard(call, 1), ArgCard(call, 2));
      ResultText(call, FormatDateTime(dt, call.Id == idDateToStringFormat ? withPicture(3) : nullptr, true, false));
      return true;
    }
    case idTimeToString:
    case idTimeToStringFormat: {
      TDateTime dt;
      qk_def::InitDateTime(dt);
      dt.Hour = std::int32_t(ArgCard(call, 0));
      dt.Minute = std::int32_t(ArgCard(call, 1));
      dt.Second = std::int32_t(ArgCard(call, 2));
      ResultText(call, FormatDateTime(dt, call.Id == idTimeToStringFormat ? withPicture(3) : nullptr, false, true));
      return true;
    }
    case idDateTimeToString:
    case idDateTimeToStringFormat: {
      TDateTime dt = Date(ArgInt(call, 0), ArgCard(call, 1), ArgCard(call, 2));
      dt.Hour = std::int32_t(ArgCard(call, 3));
      dt.Minute = std::int32_t(ArgCard(call, 4));
      dt.Second = std::int32_t(ArgCard(call, 5));
      ResultText(call, FormatDateTime(dt, call.Id == idDateTimeToStringFormat ? withPicture(6) : nullptr, true, true));
      return true;
    }
    case idGetTimeFormat: ResultText(call, UserTimeFormat()); return true;
    case idGetDateFormat: ResultText(call, UserDateFormat()); return true;
    case idGetDateTimeFormat: ResultText(call, UserDateFormat() + " " + UserTimeFormat()); return true;
    default: return true;
  }
}

bool ReadingProcedure(TSystemCall& call) {
  const std::string dateTime = UserDateFormat() + " " + UserTimeFormat();
  TDateTime dt;
  qk_def::InitDateTime(dt);
  switch (call.Id) {
    case idStringToJD:
    case idStringToJDBias:
    case idStringToJDFormat:
    case idStringToJDFormatBias: {
      if (call.Result == nullptr) return true;
      const bool formatted = call.Id == idStringToJDFormat || call.Id == idStringToJDFormatBias;
      const bool zonal = call.Id == idStringToJDBias || call.Id == idStringToJDFormatBias;
      if (!ReadText(call, formatted ? ArgText(call, 1) : dateTime, dt)) {
        ResultReal(call, kInvalidJD);
        return true;
      }
      ResultReal(call, ToJD(dt, zonal ? &call : nullptr, formatted ? 2 : 1));
      return true;
    }
    case idStringToDate:
    case idStringToDateFormat: {
      const bool ok = ReadText(call, call.Id == idStringToDateFormat ? ArgText(call, 4) : UserDateFormat(), dt);
      if (ok) OutDate(call, 1, dt);
      ResultBool(call, ok);
      return true;
    }
    case idStringToTime:
    case idStringToTimeFormat: {
      const bool ok = ReadText(call, call.Id == idStringToTimeFormat ? ArgText(call, 4) : UserTimeFormat(), dt);
      if (ok) OutTime(call, 1, dt);
      ResultBool(call, ok);
      return true;
    }
    case idStringToDateTime:
    case idStringToDateTimeFormat: {
      const bool ok = ReadText(call, call.Id == idStringToDateTimeFormat ? ArgText(call, 7) : dateTime, dt);
      if (ok) {
        OutDate(call, 1, dt);
        OutTime(call, 4, dt);
      }
      ResultBool(call, ok);
      return true;
    }
    default: return true;
  }
}

bool ArchiveProcedure(TSystemCall& call) {
  switch (call.Id) {
    case idEncodeArchiveOut:
    case idEncodeArchive: {
      if (call.Id == idEncodeArchive && call.Result == nullptr) return true;
      DWORD v[10];
      for (DWORD i = 0; i < 10; ++i) v[i] = ArgCard(call, 2 + i);
      const std::string name = EncodeArchiveFileName(ArgText(call, 0, kMaskHigh), ArgBool(call, 1), v[0], v[1], v[2],
                                                     v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
      if (call.Id == idEncodeArchiveOut)
        OutText(call, 12, name);
      else
        ResultText(call, name);
      return true;
    }
    case idDecodeArchiveOut:
    case idDecodeArchive: {
      TArchiveTime t;
      const bool ok = DecodeArchiveFileName(ArgText(call, 0, kArgPathHigh), t);
      OutCard(call, 1, t.Day);
      OutCard(call, 2, t.Month);
      OutCard(call, 3, t.Year);
      OutCard(call, 4, t.Hour);
      OutCard(call, 5, t.Minute);
      if (call.Id == idDecodeArchiveOut)
        OutBool(call, 6, ok);
      else
        ResultBool(call, ok);
      return true;
    }
    default: return true;
  }
}

bool DateProcedure(TSystemCall& call) {
  if (call.Id <= idSetDateTimeJD || call.Id == idTodayToString || call.Id == idNowToString)
    return ClockProcedure(call);
  if (call.Id <= idDayOfWeekJD) return ConversionProcedure(call);
  if (call.Id >= idStringToJD && call.Id <= idStringToDateTimeFormat) return ReadingProcedure(call);
  if (call.Id >= idEncodeArchiveOut) return ArchiveProcedure(call);
  return TextProcedure(call);
}

}  // namespace

std::string EncodeArchiveFileName(const std::string& mask, bool absolute, DWORD fileLen, DWORD startMin,
                                  DWORD startHour, DWORD startDay, DWORD startMonth, DWORD minute, DWORD hour,
                                  DWORD day, DWORD month, DWORD year) {
  const std::int64_t y = std::int64_t(year) - kArchiveYearShift;
  const std::int64_t e = std::int64_t(startHour) * 60 + startMin;
  const std::int64_t now = std::int64_t(hour) * 60 + minute;
  std::int64_t d = 0, m = 0;
  if (!absolute || fileLen < 2 || fileLen > 5) {
    switch (fileLen) {
      case 2: d = ArchiveDayNumber(day, month, y), m = std::int64_t(hour) * 60; break;
      case 3: d = ArchiveDayNumber(day, month, y), m = 0; break;
      case 4: d = ArchiveDayNumber(1, month, y), m = 0; break;
      case 5: d = ArchiveDayNumber(1, 1, y), m = 0; break;
      default: d = ArchiveDayNumber(day, month, y), m = now; break;  // 1 and any other: the minute itself
    }
  } else {
    switch (fileLen) {
      case 2: {
        d = ArchiveDayNumber(day, month, y);
        std::int64_t h = hour;
        if (minute < startMin) {
          if (h == 0) {
            h = 23;
            d -= 1;
          } else {
            h -= 1;
          }
        }
        m = std::int64_t(startMin) + h * 60;
        break;
      }
      case 3:
        d = ArchiveDayNumber(day, month, y) - (now < e ? 1 : 0);
        m = e;
        break;
      case 4:
        d = ArchiveDayNumber(startDay, month, y);
        if (day < startDay || (day == startDay && now < e)) {
          const std::int64_t pm = month <= 1 ? 12 : std::int64_t(month) - 1;
          const std::int64_t py = month <= 1 ? y - 1 : y;
          if (pm >= 1 && pm <= 12) d -= MonthLength(pm, py);
        }
        m = e;
        break;
      default: {  // 5
        d = ArchiveDayNumber(startDay, startMonth, y);
        const bool before = month < startMonth || (month == startMonth && (day < startDay || (day == startDay && now < e)));
        if (before) d -= IsArchiveLeapYear(y - 1) ? 365 : 364;
        m = e;
        break;
      }
    }
  }
  const std::uint32_t t = std::uint32_t(std::uint64_t(d * kMinutesPerDayCode + m));
  // The digits as the archive engine writes them, without leading zeros:
  // the name of the file that holds the period.
  char code[16] = "";
  odbclink::WriteArchiveCode(t, sizeof code - 1, code);
  const std::string head = mask.substr(0, std::min<std::size_t>(mask.size(), odbclink::kArchiveCodePrefix));
  return head + code;
}

bool DecodeArchiveFileName(const std::string& fileName, TArchiveTime& time) {
  time = TArchiveTime{};
  // The name without folder and extension; its code is its last five
  // characters, whatever stands before them (so a six-digit code, from
  // 18 December 2040 on, reads as its last five digits).
  char dir[kArchiveNameCapacity] = "", name[kArchiveNameCapacity] = "";
  rtbase::PathSplitName(DWORD(fileName.size()), fileName.c_str(), sizeof dir - 1, dir, sizeof name - 1, name);
  rtbase::PathRemoveExt(sizeof name - 1, name);
  const std::size_t length = std::strlen(name);
  if (length <= odbclink::kArchiveCodeDigits) return false;
  std::uint32_t t = 0;
  if (!odbclink::ReadArchiveCode(name + length - odbclink::kArchiveCodeDigits, odbclink::kArchiveCodeDigits, t))
    return false;
  const std::int64_t d = std::int64_t(t) / kMinutesPerDayCode;
  const std::int64_t m = std::int64_t(t) % kMinutesPerDayCode;
  std::int64_t y = 0, mo = 0, dd = 0;
  CivilFromDays(kDay1600 + d, y, mo, dd);
  time.Day = DWORD(dd);
  time.Month = DWORD(mo);
  time.Year = DWORD(y + kArchiveYearShift);
  time.Hour = DWORD(m / 60);
  time.Minute = DWORD(m % 60);
  return true;
}

void RegisterDateProcedures() { RegisterProcedureBody(kIdFirstDate, kIdLastDate, DateProcedure); }

}  // namespace qk_sys
