// The SQL instrument's column values: bindings by SQL type and the
// conversions of each type group, dates and times in the user's formats.
#include "odbc_internal.h"

namespace vi_odbc {

// Keeps one column value as raw bytes in Data, which SQLType and Flags tell how to read and
// Indicator marks as filled or NULL. Init chooses the binding for a column; the get methods then
// convert the bytes to text, number, flag, date or time, and the set methods convert back and
// renew Indicator. For the long text types Data holds a pointer to a dynamic string instead of
// characters, so SQLType must not change before Clear has given that string up. The records loaded
// from Data must have the sizes of the ODBC structures, which is asserted first.
static_assert(sizeof(TSQLDate) == sizeof(SQL_DATE_STRUCT) && sizeof(TSQLTime) == sizeof(SQL_TIME_STRUCT) &&
              sizeof(TSQLTimestamp) == sizeof(SQL_TIMESTAMP_STRUCT));

const char* const kNullMark = "<NULL>";

namespace {

constexpr DWORD kTextBuffer = 256;
// Serves dates and times alike, as each record is three 16-bit fields: 3 * 2 = 6 bytes.
constexpr DWORD kDateBuffer = 6;
// Six 16-bit fields and a 32-bit fraction: 6 * 2 + 4 = 16 bytes.
constexpr DWORD kTimestampBuffer = 16;
constexpr DWORD kDoubleBuffer = 8;
constexpr DWORD kBitBuffer = 1;
constexpr int kRealDigits = 17;
// The day the date numbers start from, which a date part leaves out.
constexpr std::int32_t kNoDateYear = 1899, kNoDateMonth = 12, kNoDateDay = 30;
constexpr const char* kDefaultTimePattern = "H:mm:ss";
// The largest part kept: 65535 stays as it is, 65536 reads as 0.
constexpr unsigned kPartMax = 0xFFFF;
constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";

// Copies the bytes out instead of casting the pointer, so Data needs no alignment for T and no
// aliasing rule is broken. T must be trivially copyable.
template <class T>
T Load(const qk::BYTE* data) {
  T v;
  std::memcpy(&v, data, sizeof v);
  return v;
}
// Overwrites only the first sizeof v bytes; whatever lies behind them in Data stays.
template <class T>
void Put(qk::BYTE* data, const T& v) {
  std::memcpy(data, &v, sizeof v);
}

// Cuts to high + 1 characters before it strips, so blanks in front count towards the limit. Only
// the blank character goes, tabs stay: "  ab " gives b = 2, e = 3 and the two characters "ab". A
// text of blanks only gives an empty one.
std::string Trimmed(std::string s, DWORD high) {
  if (s.size() > high + 1) s.resize(high + 1);
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

std::string Lower(std::string s) {
  for (char& c : s) c = rtbase::CharLower(c);
  return s;
}

bool IsNoDate(std::int32_t year, std::int32_t month, std::int32_t day) {
  return year == kNoDateYear && month == kNoDateMonth && day == kNoDateDay;
}

// Gives the date in the user's default format, or an empty text when the formatting call returns
// 0.
std::string DateText(std::int32_t year, std::int32_t month, std::int32_t day) {
  w32::SYSTEMTIME st{};
  st.wYear = qk::WORD(year);
  st.wMonth = qk::WORD(month);
  st.wDay = qk::WORD(day);
  char buf[kTextBuffer] = {};
  if (w32::GetDateFormatA(w32::LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, sizeof buf) == 0) return {};
  return buf;
}

std::string TimeText(std::int32_t hour, std::int32_t minute, std::int32_t second) {
  w32::SYSTEMTIME st{};
  // The record's date fields get a real day rather than zeros, though only the time is formatted.
  st.wYear = qk::WORD(kNoDateYear);
  st.wMonth = qk::WORD(kNoDateMonth);
  st.wDay = qk::WORD(kNoDateDay);
  st.wHour = qk::WORD(hour);
  st.wMinute = qk::WORD(minute);
  st.wSecond = qk::WORD(second);
  char buf[kTextBuffer] = {};
  if (w32::GetTimeFormatA(w32::LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, sizeof buf) == 0) return {};
  return buf;
}

// The first character of the user's time format that is no blank and no
// pattern letter.
char TimeSeparator() {
  // With "H:mm:ss" the letter H is passed over and ':' is returned. A pattern of nothing but
  // letters and blanks gives 0, which SetString takes as no separator.
  char buf[32] = {};
  std::string pattern = w32::GetLocaleInfoA(w32::LOCALE_USER_DEFAULT, w32::LOCALE_STIMEFORMAT, buf, sizeof buf) > 0
                            ? std::string(buf)
                            : std::string();
  if (pattern.empty()) pattern = kDefaultTimePattern;
  for (char c : pattern)
    if (c != ' ' && std::strchr("Hhmst", c) == nullptr) return c;
  return 0;
}

std::string RealText(double x, int digits, bool& ok) {
  char buf[kShortTextHigh + 1] = {};
  rtbase::LngRealToStr(digits, false, x, kShortTextHigh, buf, ok);
  return std::string(buf, rtbase::StrLength(kShortTextHigh, buf));
}

// A part read from a text fits the 16 bits of the records' fields, or it
// reads as 0 (so that no text makes the date or time number overflow).
std::int32_t Part(unsigned value) { return value <= kPartMax ? std::int32_t(value) : 0; }

void ReadDate(const std::string& text, std::int32_t& day, std::int32_t& month, std::int32_t& year) {
  // Starting from zeros means that a part the parser doesn't set reads as 0. No check of the
  // calendar is made here; callers that need one use ValidDate.
  unsigned d = 0, m = 0, y = 0;
  WinDateStringToDMY(DWORD(text.size()), text.c_str(), d, m, y);
  day = Part(d);
  month = Part(m);
  year = Part(y);
}

void ReadTime(const std::string& text, std::int32_t& hour, std::int32_t& minute, std::int32_t& second) {
  unsigned h = 0, m = 0, s = 0;
  WinTimeStringToHMS(DWORD(text.size()), text.c_str(), h, m, s);
  hour = Part(h);
  minute = Part(m);
  second = Part(s);
}

}  // namespace

// The types whose characters lie in Data itself. The long text types are kept apart because their
// Data is a pointer.
bool IsTextType(std::int16_t t) {
  return t == stChar || t == stVarChar || t == stWChar || t == stWVarChar || t == stGuid;
}
bool IsLongTextType(std::int16_t t) { return t == stLongVarChar || t == stWLongVarChar; }
bool IsRealType(std::int16_t t) {
  return t == stNumeric || t == stDecimal || t == stFloat || t == stReal || t == stDouble;
}
bool IsIntegerType(std::int16_t t) { return t == stInteger || t == stSmallInt || t == stTinyInt || t == stBigInt; }
bool IsByteArrayType(std::int16_t t) { return t == stBinary || t == stVarBinary || t == stLongVarBinary; }

// The text types a real, date or time is read from (the GUID is not one).
static bool IsReadableText(std::int16_t t) { return (IsTextType(t) && t != stGuid) || IsLongTextType(t); }

void CSQLValue::Init(std::int16_t sqlType, std::uint32_t flags) {
  // Must come before SQLType is replaced: Clear looks at the old type to know whether Data holds a
  // string to give up.
  Clear();
  SQLType = sqlType;
  Flags = flags;
  if (IsTextType(sqlType)) {
    CType = ctChar;
    BufferLength = kTextBuffer;
  } else if (IsLongTextType(sqlType)) {
    CType = ctChar;
    // The characters don't go into Data, which only keeps the string's pointer, so there is no
    // length to bind.
    BufferLength = 0;
  } else if (sqlType == stBit) {
    CType = ctBit;
    BufferLength = kBitBuffer;
  } else if (IsRealType(sqlType) || IsIntegerType(sqlType)) {
    // The flag decides how Data is read from here on: characters when set, a double when not.
    // Every numeric branch below has to test it before it calls Double or Text.
    const bool asText = (flags & vfNumericAsText) != 0;
    CType = asText ? ctChar : ctDouble;
    BufferLength = asText ? kTextBuffer : kDoubleBuffer;
  } else if (IsByteArrayType(sqlType)) {
    CType = ctBinary;
    BufferLength = kTextBuffer;
  } else if (sqlType == stDate || sqlType == stTime) {
    CType = sqlType;
    BufferLength = kDateBuffer;
  } else if (sqlType == stTimestamp) {
    CType = ctTimestamp;
    BufferLength = kTimestampBuffer;
  }
}

// The pointer is nil after Clear, as Data is then all zeros. The value stays the owner of the
// string.
utilkit::TDStringA* CSQLValue::LongText() const { return Load<utilkit::TDStringA*>(Data); }

// Stores the pointer without giving up an earlier string, so callers first assign through the
// pointer LongText returned and then store the result.
void CSQLValue::SetLongText(utilkit::TDStringA* text) { Put(Data, text); }

void CSQLValue::Clear() {
  // The string is given up before the bytes are zeroed, or its only pointer would be lost. Zeroing
  // then leaves a nil pointer, so a second Clear finds nothing to give up.
  if (IsLongTextType(SQLType)) {
    utilkit::TDStringA* s = LongText();
    utilkit::DStrAssign(s, nullptr);
  }
  std::memset(Data, 0, sizeof Data);
}

void CSQLValue::Done() {
  Clear();
  // With no type left, a later Clear doesn't take Data for a string pointer.
  SQLType = 0;
}

bool CSQLValue::IsNumber() const { return IsRealType(SQLType) || IsIntegerType(SQLType); }

// Meaningful only for a number bound without vfNumericAsText; otherwise the bytes are characters.
double CSQLValue::Double() const { return Load<double>(Data); }

void CSQLValue::StoreText(const char* text, DWORD length) {
  // Longer text is cut without notice. Data is zeroed before the copy, so no rest of a longer
  // earlier text remains, and text must therefore not point into Data. The indicator kNts says
  // that the length follows from the terminator.
  if (length > kTextHigh) length = kTextHigh;
  std::memset(Data, 0, sizeof Data);
  if (length > 0) std::memcpy(Data, text, length);
  Indicator = kNts;
}

void CSQLValue::StoreDouble(double x) {
  Put(Data, x);
  Indicator = kDoubleBuffer;
}

// --- Reading ------------------------------------------------------------------

void CSQLValue::GetString(bool showNull, DWORD high, char* buffer) const {
  if (buffer == nullptr) return;
  // Ends the text at once, so the NULL return below leaves an empty string when no mark is asked
  // for.
  buffer[0] = 0;
  if (IsNULL()) {
    if (showNull) CopyOut(kNullMark, high, buffer);
    return;
  }
  const bool asText = (Flags & vfNumericAsText) != 0;
  bool ok = true;
  std::string s;
  if (IsTextType(SQLType)) {
    s = Bounded(kTextHigh, Text());
  } else if (IsRealType(SQLType) || IsIntegerType(SQLType)) {
    s = asText ? Bounded(kTextHigh, Text()) : RealText(Double(), IsRealType(SQLType) ? kRealDigits : 0, ok);
  } else if (SQLType == stDate) {
    const auto d = Load<TSQLDate>(Data);
    // The start day of the date numbers, 30 December 1899, stands for no date and is shown as an
    // empty text.
    if (!IsNoDate(d.Year, d.Month, d.Day)) s = DateText(d.Year, d.Month, d.Day);
  } else if (SQLType == stTime) {
    const auto t = Load<TSQLTime>(Data);
    s = TimeText(t.Hour, t.Minute, t.Second);
  } else if (SQLType == stTimestamp) {
    const auto ts = Load<TSQLTimestamp>(Data);
    // The date and the time each bring a blank, so two stand between them; SetString trims both
    // halves when it reads such a text.
    if (!IsNoDate(ts.Year, ts.Month, ts.Day)) s = DateText(ts.Year, ts.Month, ts.Day) + " ";
    s += " " + TimeText(ts.Hour, ts.Minute, ts.Second);
  } else if (IsLongTextType(SQLType)) {
    // Written straight to the buffer; the return keeps CopyOut below from overwriting it with the
    // empty s.
    utilkit::DStrToArray(high, buffer, LongText());
    return;
  } else if (SQLType == stBit) {
    s = Data[0] != 0 ? kTrue : kFalse;
  }
  CopyOut(s, high, buffer);
}

void CSQLValue::GetDString(bool showNull, utilkit::TDStringA*& var) const {
  // Emptied first, so a NULL without the mark leaves var nil.
  utilkit::DStrAssign(var, nullptr);
  if (IsNULL()) {
    if (showNull) utilkit::DStrAssignChars(var, kNullMark, DWORD(std::strlen(kNullMark)));
    return;
  }
  if (IsTextType(SQLType)) {
    const std::string s = Bounded(kTextHigh, Text());
    utilkit::DStrAssignChars(var, s.data(), DWORD(s.size()));
    return;
  }
  if (IsLongTextType(SQLType)) {
    // The whole string is passed on here, whereas GetString would cut it to the size of a buffer.
    utilkit::DStrAssign(var, LongText());
    return;
  }
  char buf[kTextHigh + 1] = {};
  GetString(showNull, kTextHigh, buf);
  utilkit::DStrAssignArray(var, kTextHigh, buf);
}

bool CSQLValue::GetBoolean() const {
  if (SQLType == stBit) return !IsNULL() && Data[0] != 0;
  // A NULL number counts as 0.0 and so as false.
  if (IsNumber()) return GetLongReal() != 0.0;
  char buf[kShortTextHigh + 1] = {};
  GetString(false, kShortTextHigh, buf);
  // Other types are true only when their text is the word itself: " TRUE " is true, "1" is not. A
  // NULL gives an empty text and so false.
  return Lower(Trimmed(Bounded(kShortTextHigh, buf), kShortTextHigh)) == kTrue;
}

double CSQLValue::GetLongReal() const {
  if (IsNULL()) return 0.0;
  bool ok = true;
  // Long and short text both go through GetString, so at most kTextHigh + 1 characters of a long
  // text are read.
  if (IsReadableText(SQLType)) {
    char buf[kTextHigh + 1] = {};
    GetString(false, kTextHigh, buf);
    const std::string t = Trimmed(Bounded(kTextHigh, buf), kTextHigh);
    return rtbase::StrToReal(DWORD(t.size()), t.c_str(), ok);
  }
  if (IsNumber()) {
    if ((Flags & vfNumericAsText) == 0) return Double();
    const std::string t = Trimmed(Bounded(kTextHigh, Text()), kTextHigh);
    return rtbase::StrToReal(DWORD(t.size()), t.c_str(), ok);
  }
  if (SQLType == stBit) return Data[0] != 0 ? 1.0 : 0.0;
  // Dates, times, GUIDs and byte arrays have no number and give 0, as NULL does; a caller that
  // must tell them apart asks IsNULL.
  return 0.0;
}

std::int32_t CSQLValue::GetDate() const {
  if (IsNULL()) return 0;
  // Text is read by the date parser whatever the column was meant for; a part it doesn't find goes
  // into the date number as 0.
  if (IsReadableText(SQLType)) {
    char buf[kTextHigh + 1] = {};
    GetString(false, kTextHigh, buf);
    std::int32_t d, m, y;
    ReadDate(Trimmed(Bounded(kTextHigh, buf), kTextHigh), d, m, y);
    return vdate::DMYtoDate(d, m, y);
  }
  if (SQLType == stDate) {
    const auto d = Load<TSQLDate>(Data);
    return vdate::DMYtoDate(d.Day, d.Month, d.Year);
  }
  if (SQLType == stTimestamp) {
    const auto ts = Load<TSQLTimestamp>(Data);
    return vdate::DMYtoDate(ts.Day, ts.Month, ts.Year);
  }
  // A type without a date part, stTime included, gives 0 just like NULL.
  return 0;
}

std::int32_t CSQLValue::GetTime() const {
  if (IsNULL()) return 0;
  if (IsReadableText(SQLType)) {
    char buf[kTextHigh + 1] = {};
    GetString(false, kTextHigh, buf);
    std::int32_t h, m, s;
    ReadTime(Trimmed(Bounded(kTextHigh, buf), kTextHigh), h, m, s);
    return vdate::HMStoTime(h, m, s);
  }
  if (SQLType == stTime) {
    const auto t = Load<TSQLTime>(Data);
    return vdate::HMStoTime(t.Hour, t.Minute, t.Second);
  }
  if (SQLType == stTimestamp) {
    const auto ts = Load<TSQLTimestamp>(Data);
    return vdate::HMStoTime(ts.Hour, ts.Minute, ts.Second);
  }
  // Likewise 0 for a type without a time part, such as stDate.
  return 0;
}

// --- Writing ------------------------------------------------------------------
// A value that takes a content of a fixed-size type holds data again: its
// indicator becomes the type's size (a NULL read before would otherwise
// stay NULL when the row is written back).

bool CSQLValue::SetString(DWORD high, const char* text) {
  // Working on a copy lets text point into this value's own Data, which StoreText zeroes before it
  // writes.
  const std::string s = Bounded(high, text);
  const bool asText = (Flags & vfNumericAsText) != 0;
  bool ok = true;
  if (IsTextType(SQLType)) {
    StoreText(s.data(), DWORD(s.size()));
    return true;
  }
  if (IsRealType(SQLType) || IsIntegerType(SQLType)) {
    if (asText) {
      StoreText(s.data(), DWORD(s.size()));
      return true;
    }
    const double x = IsRealType(SQLType) ? rtbase::StrToReal(DWORD(s.size()), s.c_str(), ok)
                                         : double(rtbase::StrToInt(DWORD(s.size()), s.c_str(), 10, ok));
    // A text that is no number leaves both the old content and the indicator untouched.
    if (ok) StoreDouble(x);
    return ok;
  }
  if (SQLType == stDate) {
    std::int32_t d, m, y;
    ReadDate(s, d, m, y);
    Put(Data, TSQLDate{std::int16_t(y), std::uint16_t(m), std::uint16_t(d)});
    Indicator = kDateBuffer;
    return true;
  }
  if (SQLType == stTime) {
    std::int32_t h, m, sec;
    ReadTime(s, h, m, sec);
    Put(Data, TSQLTime{std::uint16_t(h), std::uint16_t(m), std::uint16_t(sec)});
    // The time record has the same 6 bytes as the date record, hence the shared constant.
    Indicator = kDateBuffer;
    return true;
  }
  if (SQLType == stTimestamp) {
    // Starts from the stored timestamp, so a text with only one half keeps the other: 2024-02-01
    // 10:20:30 given "11:00:00" becomes 2024-02-01 11:00:00.
    auto ts = Load<TSQLTimestamp>(Data);
    std::int32_t d = 0, mo = 0, y = 0, h = 0, mi = 0, sec = 0;
    // The last blank parts date from time, so further blanks between them fall to the date half
    // and are trimmed there.
    const auto blank = s.rfind(' ');
    if (blank != std::string::npos) {
      ReadDate(Trimmed(s.substr(0, blank), kShortTextHigh), d, mo, y);
      ReadTime(Trimmed(s.substr(blank + 1), kShortTextHigh), h, mi, sec);
      // Checked before Put, so a refused text changes nothing in the value.
      if (!vdate::ValidDate(d, mo, y) || !vdate::ValidTime(h, mi, sec)) return false;
      ts = TSQLTimestamp{std::int16_t(y), std::uint16_t(mo), std::uint16_t(d), std::uint16_t(h),
                         std::uint16_t(mi), std::uint16_t(sec), 0};
    } else {
      // Without a blank the user's time separator decides: with ':' the text "8:30" is a time,
      // while "1.2.2024" has no ':' and is read as a date. If no separator is known, the text is a
      // date.
      const char sep = TimeSeparator();
      if (sep != 0 && s.find(sep) != std::string::npos) {
        ReadTime(s, h, mi, sec);
        if (!vdate::ValidTime(h, mi, sec)) return false;
        ts.Hour = std::uint16_t(h);
        ts.Minute = std::uint16_t(mi);
        ts.Second = std::uint16_t(sec);
      } else {
        ReadDate(s, d, mo, y);
        if (!vdate::ValidDate(d, mo, y)) return false;
        ts.Year = std::int16_t(y);
        ts.Month = std::uint16_t(mo);
        ts.Day = std::uint16_t(d);
      }
    }
    Put(Data, ts);
    Indicator = kTimestampBuffer;
    return true;
  }
  if (IsLongTextType(SQLType)) {
    utilkit::TDStringA* t = LongText();
    utilkit::DStrAssignChars(t, s.data(), DWORD(s.size()));
    if (t == nullptr) utilkit::DStrAssignArray(t, 0, "");
    // The assign may have changed t, which is only a copy of the pointer in Data, so it has to be
    // stored back.
    SetLongText(t);
    Indicator = kNts;
    return true;
  }
  if (SQLType == stBit) {
    // Case doesn't matter but blanks do, as nothing is trimmed here. Any word other than the four
    // below is refused and the bit stays as it was.
    const std::string w = Lower(s.substr(0, kShortTextHigh + 1));
    if (w == kTrue || w == "1") {
      Data[0] = 1;
    } else if (w == kFalse || w == "0") {
      Data[0] = 0;
    } else {
      return false;
    }
    Indicator = kBitBuffer;
    return true;
  }
  // Byte arrays, and types Init has no binding for, take no text.
  return false;
}

bool CSQLValue::SetDString(const utilkit::TDStringA* text) {
  // Assigned directly to keep the full length; for other types the text passes through a buffer of
  // kTextHigh + 1 characters and is cut there.
  if (IsLongTextType(SQLType)) {
    utilkit::TDStringA* t = LongText();
    utilkit::DStrAssign(t, text);
    if (t == nullptr) utilkit::DStrAssignArray(t, 0, "");
    SetLongText(t);
    Indicator = kNts;
    return true;
  }
  char buf[kTextHigh + 1] = {};
  utilkit::DStrToArray(kTextHigh, buf, text);
  return SetString(kTextHigh, buf);
}

bool CSQLValue::SetBoolean(bool flag) {
  const char* word = flag ? kTrue : kFalse;
  if (IsReadableText(SQLType) || (IsNumber() && (Flags & vfNumericAsText) != 0)) {
    // StoreText would write the word over the string pointer in Data, so long text takes the way
    // through SetString.
    if (IsLongTextType(SQLType)) return SetString(DWORD(std::strlen(word)), word);
    StoreText(word, DWORD(std::strlen(word)));
  } else if (IsNumber()) {
    StoreDouble(flag ? 1.0 : 0.0);
  } else if (SQLType == stBit) {
    Data[0] = flag ? 1 : 0;
    Indicator = kBitBuffer;
  }
  // Types without a branch above, such as dates and byte arrays, keep their content and also give
  // true.
  return true;
}

bool CSQLValue::SetLongReal(double x) {
  if (IsReadableText(SQLType)) {
    bool ok = true;
    const std::string s = RealText(x, kRealDigits, ok);
    if (!ok) return false;
    return SetString(DWORD(s.size()), s.c_str());
  }
  if (SQLType == stBit) {
    // Any number but zero sets the bit, so 0.1 gives 1.
    Data[0] = x != 0.0 ? 1 : 0;
    Indicator = kBitBuffer;
    return true;
  }
  if (IsNumber()) {
    if ((Flags & vfNumericAsText) == 0) {
      StoreDouble(x);
      return true;
    }
    bool ok = true;
    const std::string s = RealText(x, kRealDigits, ok);
    StoreText(s.data(), DWORD(s.size()));
    return true;
  }
  return false;
}

bool CSQLValue::SetDate(std::int32_t date) {
  std::int32_t d, m, y;
  vdate::DateToDMY(date, d, m, y);
  if (IsReadableText(SQLType)) {
    // Written in the user's date format, the form in which GetString shows dates.
    const std::string s = DateText(y, m, d);
    SetString(DWORD(s.size()), s.c_str());
    return true;
  }
  if (SQLType == stDate) {
    Put(Data, TSQLDate{std::int16_t(y), std::uint16_t(m), std::uint16_t(d)});
    Indicator = kDateBuffer;
  } else if (SQLType == stTimestamp) {
    // Only the date fields are replaced; the hour, minute, second and fraction stay.
    auto ts = Load<TSQLTimestamp>(Data);
    ts.Year = std::int16_t(y);
    ts.Month = std::uint16_t(m);
    ts.Day = std::uint16_t(d);
    Put(Data, ts);
    Indicator = kTimestampBuffer;
  }
  return true;
}

bool CSQLValue::SetTime(std::int32_t time) {
  std::int32_t h, m, s;
  vdate::TimeToHMS(time, h, m, s);
  if (IsReadableText(SQLType)) {
    const std::string t = TimeText(h, m, s);
    SetString(DWORD(t.size()), t.c_str());
    return true;
  }
  if (SQLType == stTime) {
    Put(Data, TSQLTime{std::uint16_t(h), std::uint16_t(m), std::uint16_t(s)});
    Indicator = kDateBuffer;
  } else if (SQLType == stTimestamp) {
    // The counterpart of SetDate: the date fields and the fraction stay, so the two calls together
    // fill a timestamp in either order.
    auto ts = Load<TSQLTimestamp>(Data);
    ts.Hour = std::uint16_t(h);
    ts.Minute = std::uint16_t(m);
    ts.Second = std::uint16_t(s);
    Put(Data, ts);
    Indicator = kTimestampBuffer;
  }
  return true;
}

}  // namespace vi_odbc
