// CSQLValue: one column value of the SQL instrument's result sets, with the
// buffer bound to the column (or filled by reading), the ODBC C type and
// buffer length of the binding and the length indicator, and its
// conversions to and from booleans, reals, texts, dates and times; and the
// readers of date and time texts written with the user's locale formats
// (the system's one implementation, odbclink's).
//
// Ownership: a long text value (SQL types -1 and -10) owns the dynamic
// string whose pointer its data holds; Clear and Done release it. The
// record is copied member-wise, so a copy shares that string: only one of
// the copies may clear it.
// Threads: no state beyond the value; the locale is read on each call.
// Errors: getters never fail (no data reads as empty, 0 or false);
// setters answer false when the value did not take the content.
// Texts are CP1250 bounded strings (highest index and characters).
#pragma once

#include <cstdint>

#include "odbclink/datetext.h"
#include "qk/types.h"
#include "utilkit/dstring.h"

namespace vi_odbc {

using qk::DWORD;

// The readers of date and time texts in the user's short formats.
using odbclink::WinDateStringToDMY;
using odbclink::WinTimeStringToHMS;

// ODBC SQL data types (ODBC 2 numbering) the values know.
enum : std::int16_t {
  stChar = 1, stNumeric = 2, stDecimal = 3, stInteger = 4, stSmallInt = 5, stFloat = 6, stReal = 7,
  stDouble = 8, stDate = 9, stTime = 10, stTimestamp = 11, stVarChar = 12, stLongVarChar = -1,
  stBinary = -2, stVarBinary = -3, stLongVarBinary = -4, stBigInt = -5, stTinyInt = -6, stBit = -7,
  stWChar = -8, stWVarChar = -9, stWLongVarChar = -10, stGuid = -11, stVariant = -150,
};

// ODBC C types of the bindings.
enum : std::int16_t {
  ctChar = 1, ctDouble = 8, ctDate = 9, ctTime = 10, ctTimestamp = 11, ctBit = -7, ctBinary = -2,
};

// Length indicators.
inline constexpr std::int64_t kNullData = -1;  // SQL_NULL_DATA
inline constexpr std::int64_t kNts = -3;       // SQL_NTS
inline constexpr std::int64_t kNoTotal = -4;   // SQL_NO_TOTAL

// Flags bits.
inline constexpr std::uint32_t vfNumericAsText = 0x1;

// Sizes of the data area and the bindings.
inline constexpr DWORD kValueDataSize = 256;
inline constexpr DWORD kTextHigh = 255;       // the longest text a value holds
inline constexpr DWORD kShortTextHigh = 79;   // words and numbers read or written as text

// The data area's records (the layouts of ODBC's DATE, TIME and TIMESTAMP).
struct TSQLDate {
  std::int16_t Year;
  std::uint16_t Month, Day;
};
struct TSQLTime {
  std::uint16_t Hour, Minute, Second;
};
struct TSQLTimestamp {
  std::int16_t Year;
  std::uint16_t Month, Day, Hour, Minute, Second;
  std::uint32_t Fraction;
};

// The type groups.
bool IsTextType(std::int16_t sqlType);      // 1, 12, -8, -9, -11
bool IsLongTextType(std::int16_t sqlType);  // -1, -10
bool IsRealType(std::int16_t sqlType);      // 2, 3, 6, 7, 8
bool IsIntegerType(std::int16_t sqlType);   // 4, 5, -6, -5
bool IsByteArrayType(std::int16_t sqlType);  // -2, -3, -4

class CSQLValue {
 public:
  std::int16_t SQLType = 0;
  alignas(8) qk::BYTE Data[kValueDataSize] = {};
  std::int16_t CType = 0;
  std::uint32_t BufferLength = 0;
  std::uint32_t Flags = 0;
  // The driver's length or indicator word (pointer-sized here).
  std::int64_t Indicator = 0;

  // Stores both, chooses the C type and buffer length by the SQL type and
  // zeroes the data (a long text held before is released).
  void Init(std::int16_t sqlType, std::uint32_t flags);
  void Clear();
  void Done();

  bool IsNumber() const;
  bool IsNULL() const { return Indicator == kNullData; }

  // The dynamic string of a long text value (nil when none).
  utilkit::TDStringA* LongText() const;
  void SetLongText(utilkit::TDStringA* text);

  bool GetBoolean() const;
  double GetLongReal() const;
  void GetString(bool showNull, DWORD high, char* buffer) const;
  void GetDString(bool showNull, utilkit::TDStringA*& var) const;
  std::int32_t GetDate() const;
  std::int32_t GetTime() const;

  bool SetBoolean(bool flag);
  bool SetLongReal(double x);
  bool SetString(DWORD high, const char* text);
  bool SetDString(const utilkit::TDStringA* text);
  bool SetDate(std::int32_t date);
  bool SetTime(std::int32_t time);

 private:
  void StoreText(const char* text, DWORD length);
  void StoreDouble(double x);
  const char* Text() const { return reinterpret_cast<const char*>(Data); }
  double Double() const;
};

// The "<NULL>" mark of values shown with their NULLs.
extern const char* const kNullMark;

}  // namespace vi_odbc
