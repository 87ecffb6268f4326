// SQL values: buffer layouts by SQL type, the conversions of the getters
// and setters, fields and parameters.
#include "text_util.h"
#include "odbclink/sqlvalue.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "odbclink/datetext.h"
#include "odbclink/sqltext.h"
#include "rtbase/case.h"
#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vdate.h"
#include "w32/locale.h"

namespace odbclink {

namespace {

// Date "no date": the day zero of OLE dates, 30 December 1899.
constexpr int kNoDateDay = 30, kNoDateMonth = 12, kNoDateYear = 1899;

// The bytes are little-endian and the result is unsigned: 0x6B, 0x07 reads as 0x076B = 1899. A
// year can be negative, so its callers cast it to int16 first.
std::uint16_t Rd16(const qk::BYTE* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
// Keeps the low 16 bits of v. A negative year survives the trip: -1 arrives as 0xFFFFFFFF, is
// stored as 0xFFFF and reads back as -1 through the int16 cast in the getters.
void Wr16(qk::BYTE* p, std::uint32_t v) {
  p[0] = qk::BYTE(v & 0xFF);
  p[1] = qk::BYTE((v >> 8) & 0xFF);
}

bool IsNoDate(int d, int m, int y) { return d == kNoDateDay && m == kNoDateMonth && y == kNoDateYear; }

// Formats in the short date form of the user's locale, so the text differs between machines. A
// date that Windows refuses, such as one with month 0 from a zeroed element, gives an empty text.
std::string DateText(int d, int m, int y) {
  w32::SYSTEMTIME st{};
  st.wYear = qk::WORD(y);
  st.wMonth = qk::WORD(m);
  st.wDay = qk::WORD(d);
  char buf[80] = {};
  if (w32::GetDateFormatA(w32::LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, sizeof buf) == 0) buf[0] = 0;
  return buf;
}

std::string TimeText(int h, int mi, int s) {
  w32::SYSTEMTIME st{};
  st.wHour = qk::WORD(h);
  st.wMinute = qk::WORD(mi);
  st.wSecond = qk::WORD(s);
  char buf[80] = {};
  if (w32::GetTimeFormatA(w32::LOCALE_USER_DEFAULT, 0, &st, nullptr, buf, sizeof buf) == 0) buf[0] = 0;
  return buf;
}

void AssignText(utilkit::TDStringA*& var, const std::string& s) {
  utilkit::DStrAssignChars(var, s.data(), DWORD(s.size()));
}


// Cuts blanks and tabs at both ends; line breaks stay. It serves number parsing and the two halves
// of a timestamp text.
std::string Trimmed(std::string s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

}  // namespace

bool IsBooleanType(std::int16_t t) { return t == sqlBit; }
// The wide types count as strings too, and Init gives them the same narrow ctChar buffer as the
// others.
bool IsStringType(std::int16_t t) {
  return t == sqlChar || t == sqlVarChar || t == sqlLongVarChar || t == sqlWChar || t == sqlWVarChar ||
         t == sqlWLongVarChar;
}
// The range test relies on ODBC's numbering, where the codes from numeric to double are contiguous
// and include the integer types. Big and tiny integers have codes outside that range and need
// their own tests.
bool IsNumericType(std::int16_t t) { return (t >= sqlNumeric && t <= sqlDouble) || t == sqlBigInt || t == sqlTinyInt; }
bool IsRealNumberType(std::int16_t t) {
  return t == sqlNumeric || t == sqlDecimal || t == sqlFloat || t == sqlReal || t == sqlDouble;
}

// Chooses the C type and the element size, then allocates one block of rowCount adjacent elements
// and one indicator per row. A timestamp with 10 rows gets 16 * 10 = 160 data bytes and 80
// indicator bytes. The column size is recorded but does not influence the element size.
void CSQLValue::Init(std::int16_t sqlType, std::int32_t columnSize, std::uint32_t rowCount, std::uint32_t initFlags) {
  // Frees the blocks of an earlier Init and resets the members, so a value can be initialised
  // again without a leak and a type that matches no branch ends with CType 0.
  Done();
  SQLType = sqlType;
  ColumnSize = columnSize;
  RowCount = rowCount;
  InitFlags = initFlags;
  if (IsStringType(sqlType)) {
    CType = ctChar;
    // One character can take several bytes in UTF-8, so a fetch needs the larger element;
    // Utf8RowsToAnsi later shortens the text in place.
    ElementSize = (initFlags & ifUtf8Room) ? kUtf8CharElementSize : kCharElementSize;
  } else if (IsNumericType(sqlType)) {
    CType = (initFlags & ifNumericAsText) ? ctChar : ctDouble;
    ElementSize = (initFlags & ifNumericAsText) ? kNumericTextElementSize : 8;
  } else if (sqlType == sqlDate2 || sqlType == sqlDate) {
    CType = ctDate;
    // Three 16-bit fields: year, month, day at offsets 0, 2 and 4.
    ElementSize = 6;
  } else if (sqlType == sqlTime2 || sqlType == sqlTime) {
    CType = ctTime;
    // Three 16-bit fields: hour, minute, second at offsets 0, 2 and 4.
    ElementSize = 6;
  } else if (sqlType == sqlTimestamp2 || sqlType == sqlTimestamp) {
    CType = ctTimestamp;
    // The date fields at offsets 0, 2, 4, the time fields at 6, 8, 10, then four bytes of fraction
    // that the getters do not read.
    ElementSize = 16;
  } else if (sqlType >= sqlIntervalFirst && sqlType <= sqlIntervalLast) {
    CType = sqlType;
    ElementSize = 26;
  } else if (sqlType == sqlGuid) {
    CType = ctGuid;
    ElementSize = 16;
  } else if (sqlType == sqlBit) {
    CType = ctBit;
    ElementSize = 1;
  } else if (sqlType == sqlBinary || sqlType == sqlVarBinary || sqlType == sqlLongVarBinary) {
    CType = ctBinary;
    ElementSize = 256;
  }
  // Other types keep CType and ElementSize of the cleared value (0).
  // The data is not cleared: a row counts only once its indicator says it
  // was written (a fetch or a setter writes the element first).
  BufferSize = ElementSize * std::int32_t(rowCount);
  // A type without an element size gets no data block; PData stays null and GetPDataIndex then
  // refuses each row.
  if (BufferSize > 0) rtbase::StorageAllocate(PData, std::size_t(BufferSize));
  if (rowCount > 0) {
    rtbase::StorageAllocate(PIndicators, sizeof(std::int64_t) * rowCount);
    // Zero marks a row as not yet written, which keeps the getters away from the uncleared data
    // block.
    std::memset(PIndicators, 0, sizeof(std::int64_t) * rowCount);
  }
}

// Resetting the whole object nulls both pointers, so a second call does nothing. Columns that
// BindFieldList bound to these blocks must not be fetched afterwards, because the driver would
// still write to the freed addresses.
void CSQLValue::Done() {
  if (PData) rtbase::StorageFree(PData);
  if (PIndicators) rtbase::StorageFree(PIndicators);
  *this = CSQLValue{};
}

// Makes each row unwritten again but keeps the blocks where they are, so column bindings to them
// stay valid.
void CSQLValue::Clear() {
  if (PData) std::memset(PData, 0, std::size_t(BufferSize));
  ClearIndicators();
}

void CSQLValue::ClearIndicators() {
  if (PIndicators) std::memset(PIndicators, 0, sizeof(std::int64_t) * RowCount);
}

// A row out of range is reported as not NULL; the getters then fail it through IsValidData.
bool CSQLValue::IsNULL(std::uint32_t row) const {
  return PIndicators != nullptr && row < RowCount && PIndicators[row] == indNull;
}

// The NULL mark is not zero and passes this test too, so the getters ask IsNULL first.
bool CSQLValue::IsValidData(std::uint32_t row) const {
  return PIndicators != nullptr && row < RowCount && PIndicators[row] != 0;
}

// Checks the range but not the indicator: setters may address a row that has not been written,
// while getters must call IsValidData before it.
bool CSQLValue::GetPDataIndex(std::uint32_t row, qk::BYTE*& data) const {
  data = nullptr;
  if (PData == nullptr || row >= RowCount) return false;
  // Elements lie without gaps, as column-wise binding expects: row 3 of a timestamp column starts
  // at byte 48. The factors are widened first so that the product does not overflow 32 bits.
  data = PData + std::size_t(row) * std::size_t(ElementSize);
  return true;
}

namespace {

// The characters of a text element: as many as the indicator says, at most
// the element size less one, never beyond a NUL.
std::string ElementText(const CSQLValue& v, std::uint32_t row, const qk::BYTE* p, std::size_t maxChars) {
  std::int64_t ind = v.PIndicators[row];
  std::size_t n = std::size_t(v.ElementSize > 0 ? v.ElementSize - 1 : 0);
  // A negative indicator carries no length, so the element size and the NUL decide. With indicator
  // 3, an element holding "12.50" gives "12.".
  if (ind >= 0 && std::size_t(ind) < n) n = std::size_t(ind);
  if (n > maxChars) n = maxChars;
  std::size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return std::string(reinterpret_cast<const char*>(p), len);
}

}  // namespace

// The getters share this contract: NULL is a success with isNull set and an empty or zero value,
// while an unwritten row, a row out of range or a type without a conversion returns false.
bool CSQLValue::GetBoolean(std::uint32_t row, bool& value, bool& isNull) const {
  value = false;
  isNull = false;
  if (IsNULL(row)) {
    isNull = true;
    return true;
  }
  qk::BYTE* p;
  if (!IsValidData(row) || !GetPDataIndex(row, p)) return false;
  switch (CType) {
    case ctBit: value = p[0] != 0; return true;
    // The comparison is exact and matches what SetBoolean writes; other texts, "TRUE" and "1"
    // among them, are a successful false.
    case ctChar: value = ElementText(*this, row, p, 31) == "true"; return true;
    case ctDouble: {
      double d;
      // Copying the bytes avoids reading a double through a byte pointer, which the language does
      // not allow.
      std::memcpy(&d, p, 8);
      value = d != 0.0;
      return true;
    }
    default: return false;
  }
}

// The base of GetInteger and GetCardinal. The value is set to 0 before any test, so they can use
// it even when this call fails.
bool CSQLValue::GetLongReal(std::uint32_t row, double& value, bool& isNull) const {
  value = 0.0;
  isNull = false;
  if (IsNULL(row)) {
    isNull = true;
    return true;
  }
  qk::BYTE* p;
  if (!IsValidData(row) || !GetPDataIndex(row, p)) return false;
  switch (CType) {
    case ctBit: {
      bool b, n;
      bool ok = GetBoolean(row, b, n);
      value = b ? 1.0 : 0.0;
      return ok;
    }
    case ctChar: {
      // Fixed-length columns may come padded with blanks, which are removed before the number is
      // parsed.
      std::string t = Trimmed(ElementText(*this, row, p, 255));
      bool ok = true;
      // The first argument is the index of the last character, not the length: "12.5" passes 3. An
      // empty text passes 0, which points at the terminating NUL.
      double d = rtbase::StrToReal(DWORD(t.size() ? t.size() - 1 : 0), t.c_str(), ok);
      value = ok ? d : 0.0;
      return ok;
    }
    case ctDouble: std::memcpy(&value, p, 8); return true;
    default: return false;
  }
}

bool CSQLValue::GetInteger(std::uint32_t row, std::int32_t& value, bool& isNull) const {
  double d;
  bool ok = GetLongReal(row, d, isNull);
  value = 0;
  // Converting a double outside the target range is undefined, hence the test. The open limits
  // admit all that truncates into range: 2147483647.9 gives 2147483647, while 2147483648 gives 0
  // with the result still true.
  if (ok && std::isfinite(d) && d > -2147483649.0 && d < 2147483648.0) value = std::int32_t(std::trunc(d));
  return ok;
}

bool CSQLValue::GetCardinal(std::uint32_t row, std::uint32_t& value, bool& isNull) const {
  double d;
  bool ok = GetLongReal(row, d, isNull);
  value = 0;
  // As in GetInteger, the limits apply before truncation: -0.5 gives 0 and 4294967295.5 gives
  // 4294967295. From -1 downwards the value is 0.
  if (ok && std::isfinite(d) && d > -1.0 && d < 4294967296.0) value = std::uint32_t(std::trunc(d));
  return ok;
}

// Each path assigns var, so an earlier text does not survive a NULL or a failure. The caller owns
// the resulting string and releases it by assigning nullptr.
bool CSQLValue::GetDString(std::uint32_t row, utilkit::TDStringA*& var, bool& isNull) const {
  isNull = false;
  if (IsNULL(row)) {
    isNull = true;
    utilkit::DStrAssign(var, nullptr);
    return true;
  }
  qk::BYTE* p;
  if (!IsValidData(row) || !GetPDataIndex(row, p)) {
    utilkit::DStrAssign(var, nullptr);
    return false;
  }
  switch (CType) {
    case ctBit: AssignText(var, p[0] ? "true" : "false"); return true;
    case ctChar: AssignText(var, ElementText(*this, row, p, std::size_t(-1))); return true;
    case ctDouble: {
      double d;
      std::memcpy(&d, p, 8);
      utilkit::DStrFromReal(var, d);
      return true;
    }
    case ctDate: {
      int y = std::int16_t(Rd16(p)), m = Rd16(p + 2), d = Rd16(p + 4);
      // The "no date" value returns false with isNull unset, so a caller can tell it from NULL.
      if (IsNoDate(d, m, y)) {
        utilkit::DStrAssign(var, nullptr);
        return false;
      }
      AssignText(var, DateText(d, m, y));
      return true;
    }
    case ctTime: AssignText(var, TimeText(Rd16(p), Rd16(p + 2), Rd16(p + 4))); return true;
    case ctTimestamp: {
      int y = std::int16_t(Rd16(p)), m = Rd16(p + 2), d = Rd16(p + 4);
      std::string t;
      // The "no date" value does not fail a timestamp: the date is left out and the time still
      // follows. With a date, two blanks separate the parts.
      if (!IsNoDate(d, m, y)) t = DateText(d, m, y) + " ";
      t += " " + TimeText(Rd16(p + 6), Rd16(p + 8), Rd16(p + 10));
      AssignText(var, t);
      return true;
    }
    default: utilkit::DStrAssign(var, nullptr); return false;
  }
}

// high is the highest index of the array, not its size. On NULL or failure the array receives an
// empty text, provided chars is not null.
bool CSQLValue::GetString(std::uint32_t row, DWORD high, char* chars, bool& isNull) const {
  if (CType == ctChar) {
    // A text element goes straight into the array, as GetDString and
    // DStrToArray would put it there.
    isNull = false;
    qk::BYTE* p = nullptr;
    std::size_t n = 0;
    bool ok = true;
    if (IsNULL(row)) {
      isNull = true;
    } else if (!IsValidData(row) || !GetPDataIndex(row, p)) {
      ok = false;
    } else {
      const std::int64_t ind = PIndicators[row];
      std::size_t limit = std::size_t(ElementSize > 0 ? ElementSize - 1 : 0);
      if (ind >= 0 && std::size_t(ind) < limit) limit = std::size_t(ind);
      while (n < limit && p[n] != 0) ++n;
    }
    if (chars != nullptr) {
      // Computed in 64 bits, because the highest 32-bit index plus one would wrap to 0.
      const std::uint64_t room = std::uint64_t(high) + 1;
      if (n > room) n = std::size_t(room);
      if (n > 0) std::memmove(chars, p, n);
      // A text that fills the array gets no terminator: with high = 4, "false" occupies indexes 0
      // to 4 and no NUL follows. Callers must use high as the limit when they read it.
      if (n < room) chars[n] = 0;
    }
    return ok;
  }
  // Other types take the detour through a temporary string, which has to be released here.
  utilkit::TDStringA* t = nullptr;
  bool ok = GetDString(row, t, isNull);
  if (t) {
    utilkit::DStrToArray(high, chars, t);
    utilkit::DStrAssign(t, nullptr);
  } else if (chars) {
    chars[0] = 0;
  }
  return ok;
}

bool CSQLValue::GetDate(std::uint32_t row, std::int32_t& date, bool& isNull) const {
  date = 0;
  isNull = false;
  if (IsNULL(row)) {
    isNull = true;
    return true;
  }
  qk::BYTE* p;
  if (!IsValidData(row) || !GetPDataIndex(row, p)) return false;
  if (CType != ctDate && CType != ctTimestamp) return false;
  // The date fields have the same offsets in a date and in a timestamp, so one read serves both.
  // Unlike GetDString, this does not single out the "no date" value.
  date = vdate::DMYtoDate(Rd16(p + 4), Rd16(p + 2), std::int16_t(Rd16(p)));
  return true;
}

bool CSQLValue::GetTime(std::uint32_t row, std::int32_t& time, bool& isNull) const {
  time = 0;
  isNull = false;
  if (IsNULL(row)) {
    isNull = true;
    return true;
  }
  qk::BYTE* p;
  if (!IsValidData(row) || !GetPDataIndex(row, p)) return false;
  // The time starts at offset 0 in a time element but at offset 6, behind the date, in a
  // timestamp.
  if (CType == ctTime) time = vdate::HMStoTime(Rd16(p), Rd16(p + 2), Rd16(p + 4));
  else if (CType == ctTimestamp) time = vdate::HMStoTime(Rd16(p + 6), Rd16(p + 8), Rd16(p + 10));
  else return false;
  return true;
}

// Like the other setters, it writes the element and leaves the indicator alone. While a row's
// indicator is 0 the getters refuse it, so the caller has to set the indicator as well.
bool CSQLValue::SetBoolean(std::uint32_t row, bool value) {
  qk::BYTE* p;
  if (!GetPDataIndex(row, p)) return false;
  switch (CType) {
    case ctBit: p[0] = value ? 1 : 0; return true;
    case ctChar: return SetString(row, 5, value ? "true" : "false");
    case ctDouble: return SetLongReal(row, value ? 1.0 : 0.0);
    default: return false;
  }
}

bool CSQLValue::SetLongReal(std::uint32_t row, double value) {
  qk::BYTE* p;
  if (!GetPDataIndex(row, p)) return false;
  switch (CType) {
    case ctBit: p[0] = value != 0.0 ? 1 : 0; return true;
    case ctChar: {
      char buf[40] = {};
      // With 17 digits any finite double reads back unchanged. The longest form, such as
      // -1.7976931348623157e+308, has 24 characters and fits the buffer.
      std::snprintf(buf, sizeof buf, "%.17g", value);  // 17 significant digits
      return SetString(row, sizeof buf - 1, buf);
    }
    case ctDouble: std::memcpy(p, &value, 8); return true;
    default: return false;
  }
}

// A double holds each 32-bit integer exactly, signed or unsigned, so the detour through
// SetLongReal loses nothing.
bool CSQLValue::SetInteger(std::uint32_t row, std::int32_t value) { return SetLongReal(row, double(value)); }
bool CSQLValue::SetCardinal(std::uint32_t row, std::uint32_t value) { return SetLongReal(row, double(value)); }

// Wraps the array in a temporary string so that SetDString does the conversion; a null pointer is
// treated as an empty text.
bool CSQLValue::SetString(std::uint32_t row, DWORD high, const char* chars) {
  utilkit::TDStringA* t = nullptr;
  utilkit::DStrAssignArray(t, high, chars ? chars : "");
  bool ok = SetDString(row, t);
  utilkit::DStrAssign(t, nullptr);
  return ok;
}

bool CSQLValue::SetDString(std::uint32_t row, const utilkit::TDStringA* text) {
  qk::BYTE* p;
  if (!GetPDataIndex(row, p)) return false;
  std::string t = DText(text);
  switch (CType) {
    case ctBit: {
      std::string l = t;
      for (char& c : l) c = rtbase::CharLower(c);
      // Text that is none of these four words leaves the bit as it was, and the call still
      // succeeds.
      if (l == "true" || l == "1") p[0] = 1;
      else if (l == "false" || l == "0") p[0] = 0;
      return true;
    }
    case ctChar: {
      // The indicator is an input here: it says how many bytes the caller reserved. With indicator
      // 10 and "abc", ten bytes are zeroed and three copied, so no tail of an older text remains.
      // An indicator of 0 or below writes nothing.
      std::int64_t ind = PIndicators[row];
      std::size_t limit = ind > 0 ? std::size_t(ind) : 0;
      if (limit > std::size_t(ElementSize)) limit = std::size_t(ElementSize);
      std::memset(p, 0, limit);
      std::memcpy(p, t.data(), std::min(limit, t.size()));
      return true;
    }
    case ctDouble: {
      std::string s = t.substr(0, 31);
      bool ok = true;
      double d = rtbase::StrToReal(DWORD(s.size() ? s.size() - 1 : 0), s.c_str(), ok);
      // Empty or unreadable text is stored as 0.0 and does not make the call fail.
      if (!ok || s.empty()) d = 0.0;
      std::memcpy(p, &d, 8);
      return true;
    }
    case ctDate: {
      unsigned d = 0, m = 0, y = 0;
      WinDateStringToDMY(DWORD(t.size()), t.c_str(), d, m, y);
      Wr16(p, y);
      Wr16(p + 2, m);
      Wr16(p + 4, d);
      return true;
    }
    case ctTime: {
      unsigned h = 0, mi = 0, s = 0;
      WinTimeStringToHMS(DWORD(t.size()), t.c_str(), h, mi, s);
      Wr16(p, h);
      Wr16(p + 2, mi);
      Wr16(p + 4, s);
      return true;
    }
    case ctTimestamp: {
      unsigned d = 0, m = 0, y = 0, h = 0, mi = 0, s = 0;
      // The last blank separates date and time: "1.2.2003 10:30:00" splits into "1.2.2003" and
      // "10:30:00". Text without a blank is taken as a time alone, and the date fields become 0.
      std::size_t blank = t.rfind(' ');
      std::string timePart = t;
      if (blank != std::string::npos) {
        std::string datePart = Trimmed(t.substr(0, blank));
        timePart = Trimmed(t.substr(blank + 1));
        WinDateStringToDMY(DWORD(datePart.size()), datePart.c_str(), d, m, y);
      }
      WinTimeStringToHMS(DWORD(timePart.size()), timePart.c_str(), h, mi, s);
      Wr16(p, y);
      Wr16(p + 2, m);
      Wr16(p + 4, d);
      Wr16(p + 6, h);
      Wr16(p + 8, mi);
      Wr16(p + 10, s);
      return true;
    }
    default: return false;
  }
}

// On a timestamp this replaces the first six bytes and keeps the time, so SetDate and SetTime can
// be called in either order.
bool CSQLValue::SetDate(std::uint32_t row, std::int32_t date) {
  qk::BYTE* p;
  if (!GetPDataIndex(row, p) || (CType != ctDate && CType != ctTimestamp)) return false;
  std::int32_t d, m, y;
  vdate::DateToDMY(date, d, m, y);
  Wr16(p, std::uint32_t(y));
  Wr16(p + 2, std::uint32_t(m));
  Wr16(p + 4, std::uint32_t(d));
  return true;
}

bool CSQLValue::SetTime(std::uint32_t row, std::int32_t time) {
  qk::BYTE* p;
  if (!GetPDataIndex(row, p) || (CType != ctTime && CType != ctTimestamp)) return false;
  std::int32_t h, m, s;
  vdate::TimeToHMS(time, h, m, s);
  qk::BYTE* q = CType == ctTime ? p : p + 6;
  Wr16(q, std::uint32_t(h));
  Wr16(q + 2, std::uint32_t(m));
  Wr16(q + 4, std::uint32_t(s));
  return true;
}

// Converts fetched rows in place and must run once per fetch, since a second pass would take the
// converted bytes for UTF-8. Values initialised without ifUtf8Room are left alone.
void CSQLValue::Utf8RowsToAnsi(std::uint32_t rows) {
  if (CType != ctChar || PData == nullptr || !(InitFlags & ifUtf8Room)) return;
  if (rows > RowCount) rows = RowCount;
  for (std::uint32_t r = 0; r < rows; ++r) {
    std::int64_t ind = PIndicators[r];
    if (ind == indNull || ind == 0) continue;
    qk::BYTE* p = PData + std::size_t(r) * std::size_t(ElementSize);
    std::size_t n = std::size_t(ElementSize - 1);
    // A negative indicator, or one longer than the element because the driver cut the text, leaves
    // the element size and the NUL to end it.
    if (ind > 0 && std::size_t(ind) < n) n = std::size_t(ind);
    std::size_t len = 0;
    bool ascii = true;
    while (len < n && p[len] != 0) {
      ascii = ascii && p[len] < 0x80;
      ++len;
    }
    if (ascii) {
      // Plain ASCII is the same in both code pages: only the cut applies.
      if (len > kMaxTextChars) len = kMaxTextChars;
      p[len] = 0;
      PIndicators[r] = std::int64_t(len);
      continue;
    }
    std::string a = Utf8ToAnsi(std::string_view(reinterpret_cast<const char*>(p), len));
    // Cutting after the conversion counts whole characters rather than UTF-8 bytes, and it bounds
    // the copy back into the element.
    if (a.size() > kMaxTextChars) a.resize(kMaxTextChars);
    std::memcpy(p, a.data(), a.size());
    p[a.size()] = 0;
    // The indicator must follow the new length: "café" arrives as five bytes with indicator 5 and
    // ends as four bytes with indicator 4.
    PIndicators[r] = std::int64_t(a.size());
  }
}

void CField::ShowField() const {
  auto line = [](const char* label, const char* text) {
    dbgcon::WriteStr(label);
    dbgcon::WriteStr(text);
    dbgcon::WriteLn();
  };
  auto num = [](const char* label, std::int64_t v) {
    dbgcon::WriteStr(label);
    dbgcon::WriteInt(v);
    dbgcon::WriteLn();
  };
  line("FieldName   : ", FieldName);
  line("  TableName : ", TableName);
  num("  DataType  : ", DataType);
  line("  TypeName  : ", TypeName);
  num("  Precision : ", Precision);
  num("  Length    : ", Length);
  num("  Scale     : ", Scale);
  num("  Radix     : ", Radix);
  num("  Nullable  : ", Nullable);
  line("  Remarks   : ", Remarks);
  line("  Default   : ", Default);
  dbgcon::WriteLn();
}

void CParameter::Done() { utilkit::DStrAssign(PValue, nullptr); }

// Expects CField elements from rtbase storage, as CreateFieldList makes them. Release the
// statement or its bindings first, because the value buffers go away here.
void DisposeFields(vlist::CBList& fields) {
  vlist::CBListElem* e = fields.first;
  while (e != nullptr) {
    // The list link is part of the field itself, so it must be read before the field is freed.
    vlist::CBListElem* next = e->next;
    auto* f = static_cast<CField*>(e);
    // Freeing the storage runs no destructor, so the field has to release its own buffers first.
    f->Done();
    rtbase::StorageFree(f);
    e = next;
  }
  // The list still points at freed elements until it is reset.
  fields.Reset();
}

}  // namespace odbclink
