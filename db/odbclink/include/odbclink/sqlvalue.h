// Column data and column descriptions: CSQLValue (a column-wise buffer of
// one column for a block of rows, with its conversions), CField (one column
// of a result set or table) and CParameter (one parameter of a command),
// and the predicates that classify ODBC SQL type codes.
//
// Ownership: a CSQLValue owns its two buffers (storage service blocks,
// released by Done); a CField owns its value. Fields and parameters live in
// the general tools library's lists, allocated with utilkit::StorageNew and
// ended by their Done before their storage is released.
//
// Threads: no locks; a value belongs to the recordset that binds it.
// Errors: getters and setters answer false (see each), never throw.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"

namespace odbclink {

using qk::DWORD;

// ODBC SQL type codes the library names.
enum : std::int16_t {
  sqlChar = 1, sqlNumeric = 2, sqlDecimal = 3, sqlInteger = 4, sqlSmallInt = 5, sqlFloat = 6,
  sqlReal = 7, sqlDouble = 8, sqlDate2 = 9, sqlTime2 = 10, sqlTimestamp2 = 11, sqlVarChar = 12,
  sqlDate = 91, sqlTime = 92, sqlTimestamp = 93, sqlLongVarChar = -1, sqlBinary = -2,
  sqlVarBinary = -3, sqlLongVarBinary = -4, sqlBigInt = -5, sqlTinyInt = -6, sqlBit = -7,
  sqlWChar = -8, sqlWVarChar = -9, sqlWLongVarChar = -10, sqlGuid = -11,
  sqlIntervalFirst = -92, sqlIntervalLast = -80,
};

// C type codes of the buffers.
enum : std::int16_t {
  ctChar = 1, ctDouble = 8, ctDate = 91, ctTime = 92, ctTimestamp = 93, ctBit = -7, ctBinary = -2,
  ctGuid = -11,
};

// Indicator values (the driver's length/indicator word).
inline constexpr std::int64_t indNull = -1;
inline constexpr std::int64_t indNoTotal = -4;

// InitFlags bits.
inline constexpr std::uint32_t ifNumericAsText = 0x1;
// Character columns get room for their UTF-8 form (bound to a driver that
// delivers UTF-8; the text is turned back into CP1250 after each fetch).
inline constexpr std::uint32_t ifUtf8Room = 0x2;

// Element sizes of the layouts.
inline constexpr std::int32_t kCharElementSize = 256;
inline constexpr std::int32_t kUtf8CharElementSize = 768;  // 255 characters of 3 bytes, and a NUL
inline constexpr std::int32_t kNumericTextElementSize = 32;
// The longest text a fetched CP1250 element keeps.
inline constexpr std::size_t kMaxTextChars = 255;

bool IsBooleanType(std::int16_t sqlType);
bool IsStringType(std::int16_t sqlType);
bool IsNumericType(std::int16_t sqlType);
bool IsRealNumberType(std::int16_t sqlType);

class CSQLValue {
 public:
  std::int16_t SQLType = 0;
  std::int32_t ColumnSize = 0;
  std::uint32_t RowCount = 0;
  std::int16_t CType = 0;
  std::int32_t ElementSize = 0;
  std::int32_t BufferSize = 0;
  std::uint32_t InitFlags = 0;
  qk::BYTE* PData = nullptr;
  // One length/indicator per row; pointer-sized words, as the driver
  // writes them on this platform.
  std::int64_t* PIndicators = nullptr;

  // Lays out and allocates the buffers; every indicator starts at 0 (no
  // row written), the data is left as allocated.
  void Init(std::int16_t sqlType, std::int32_t columnSize, std::uint32_t rowCount, std::uint32_t initFlags);
  void Done();
  // Zeroes both buffers.
  void Clear();
  // Zeroes the indicators only (every row unwritten); for a buffer that
  // a fetch writes again.
  void ClearIndicators();

  bool IsBoolean() const { return IsBooleanType(SQLType); }
  bool IsNumber() const { return IsNumericType(SQLType); }
  bool IsString() const { return IsStringType(SQLType); }
  bool IsNULL(std::uint32_t row) const;
  bool IsValidData(std::uint32_t row) const;
  bool GetPDataIndex(std::uint32_t row, qk::BYTE*& data) const;

  bool GetBoolean(std::uint32_t row, bool& value, bool& isNull) const;
  bool SetBoolean(std::uint32_t row, bool value);
  bool GetLongReal(std::uint32_t row, double& value, bool& isNull) const;
  bool SetLongReal(std::uint32_t row, double value);
  bool GetInteger(std::uint32_t row, std::int32_t& value, bool& isNull) const;
  bool SetInteger(std::uint32_t row, std::int32_t value);
  bool GetCardinal(std::uint32_t row, std::uint32_t& value, bool& isNull) const;
  bool SetCardinal(std::uint32_t row, std::uint32_t value);
  bool GetDString(std::uint32_t row, utilkit::TDStringA*& var, bool& isNull) const;
  bool SetDString(std::uint32_t row, const utilkit::TDStringA* text);
  bool GetString(std::uint32_t row, DWORD high, char* chars, bool& isNull) const;
  bool SetString(std::uint32_t row, DWORD high, const char* chars);
  // Dates and times are the framework's day numbers and seconds of the day.
  bool GetDate(std::uint32_t row, std::int32_t& date, bool& isNull) const;
  bool SetDate(std::uint32_t row, std::int32_t date);
  bool GetTime(std::uint32_t row, std::int32_t& time, bool& isNull) const;
  bool SetTime(std::uint32_t row, std::int32_t time);

  // Turns the UTF-8 texts the driver wrote into rows 0 .. rows - 1 into
  // CP1250 of at most 255 characters, in place, with their indicators.
  void Utf8RowsToAnsi(std::uint32_t rows);
};

class CField : public vlist::CBListElem {
 public:
  char FieldName[128] = {};
  char TableName[128] = {};
  std::int16_t DataType = 0;
  char TypeName[128] = {};
  std::int32_t Precision = 0;
  std::int32_t Length = 0;
  std::int16_t Scale = 0;
  std::int16_t Radix = 0;
  std::int16_t Nullable = 0;
  char Remarks[256] = {};
  char Default[128] = {};
  CSQLValue Value;

  void Done() { Value.Done(); }
  void ClearData() { Value.Clear(); }
  bool IsBoolean() const { return IsBooleanType(DataType); }
  bool IsNumber() const { return IsNumericType(DataType); }
  bool IsString() const { return IsStringType(DataType); }
  // Writes the description to the debug output.
  void ShowField() const;
};

class CParameter : public vlist::CListElem {
 public:
  utilkit::TDStringA* PValue = nullptr;
  virtual void Done();
};

// Ends every field of the list (Done, then its storage) and empties it.
void DisposeFields(vlist::CBList& fields);

}  // namespace odbclink
