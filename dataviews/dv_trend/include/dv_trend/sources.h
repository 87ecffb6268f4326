// The trend viewer's series and archive sources: the series descriptor, the
// columns of an open source, the source base class with its seventeen
// virtual operations, the dBase archive file source and the ODBC table
// source, and the text conversions of dates, times and archive table names.
//
// A source is created closed, opened by Open (which may be called again: it
// only rebinds the viewer's series to its columns), moved and read while
// open, closed by Close and ended by Done before its storage is released.
// All reads concern the current record.
//
// Ownership: the viewer owns its list of sources and every source in it
// (made with utilkit::StorageNew, released by the list's DisposeList after
// Close and Done); a source owns its columns, its record buffer, its file
// handle or statement and its SQL text. A series owns nothing and points to
// a column of the open source only while that source is open.
//
// Threads: GUI thread only. Errors: Open answers FALSE with the system's
// text in the caller's buffer (a dBase source; an ODBC source leaves its
// diagnostics in the viewer's CODBC and always answers TRUE); moves answer
// FALSE, reads "" and 0, a missing date or time 0x7FFFFFFF.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "w32/handle.h"

namespace dv_trend {

using qk::DWORD;

class CTrendViewer;
class CODBC;

// No date, no time, no range value.
inline constexpr std::int32_t kNoValue = 0x7FFFFFFF;

// Item type codes of a series and a column.
enum : std::int32_t {
  itNone = 0,
  itCharacter = 1,
  itNumeric = 2,
  itLogical = 3,
  itDate = 4,
  itMemo = 5,  // a dBase memo field (columns only)
};
// The names of the type codes 0 to 4.
extern const char* const ItemTypeNames[5];

// Status bits of a series.
enum : std::uint32_t {
  ssSelected = 1u << 0,
  ssInvisible = 1u << 1,
  ssUnavailable = 1u << 2,  // no matching column in the open source
};

// Line style codes.
enum : std::uint32_t { lsFull = 0, lsDashed = 1, lsDot = 2, lsDashDot = 3, lsDashDotDot = 4 };

inline constexpr DWORD kPathHigh = 259;
inline constexpr DWORD kColumnNameHigh = 63;
inline constexpr DWORD kTimeMaskHigh = 10;
// A field's text is at most this long.
inline constexpr DWORD kFieldTextHigh = 255;

// The bound ODBC value of a column: the SQL type chooses the binding
// (SetSqlType). The indicator is the driver manager's length type.
struct TColumnValue {
  std::int16_t sqlType = 0;
  std::uint8_t data[256] = {};
  std::int16_t cType = 0;
  std::int32_t bufferLength = 0;
  std::int64_t indicator = 0;
  // Chooses the binding of the SQL type (other types leave it) and clears
  // the data.
  void SetSqlType(std::int16_t type);
};

class CColumnListElem : public vlist::CListElem {
 public:
  char name[kColumnNameHigh + 1] = {};
  std::int32_t length = 0;    // field length, ODBC precision or time stamp text length
  std::int32_t kind = itNone;
  std::int32_t decimals = 0;
  std::int32_t recordOffset = 0;  // byte offset in a dBase record
  TColumnValue value;
};

class CSerieDescriptor : public vlist::CListElem {
 public:
  char itemName[128] = {};
  std::int32_t itemType = itNone;
  std::int32_t itemLength = 0;
  std::int32_t precision = 0;
  char label[80] = {};
  char units[64] = {};
  double rangeFrom = 0.0;
  double rangeTo = 100.0;
  std::uint32_t color = 0x00FF00;
  std::uint32_t screenLine = lsFull;
  std::uint32_t printLine = lsFull;
  std::uint32_t status = 0;
  std::int32_t fieldOffset = 0;
  CColumnListElem* column = nullptr;

  CSerieDescriptor() = default;
  CSerieDescriptor(const CSerieDescriptor& other);
  CSerieDescriptor& operator=(const CSerieDescriptor& other);
  // Every field but the bound column.
  void Copy(const CSerieDescriptor& other);
};

class CFileListElem : public vlist::CBListElem {
 public:
  char path[kPathHigh + 1] = {};
  vlist::CList columns;
  std::int32_t firstDate = kNoValue;
  std::int32_t firstTime = kNoValue;
  std::int32_t lastDate = kNoValue;
  std::int32_t lastTime = kNoValue;

  // Slots 1 to 17.
  virtual void Done();
  virtual bool Open(CTrendViewer* viewer, CODBC* odbc, DWORD errorHigh, char* error);
  // Unbinds the viewer's series and disposes the columns.
  virtual void Close(CTrendViewer* viewer);
  virtual bool IsOpen();
  virtual bool ReadFirst();
  virtual bool ReadNext();
  virtual bool ReadLast();
  virtual bool GotoRecord(DWORD position);
  // From position on, the first record whose stamp equals date and time,
  // with orLater also the first one after them (after := TRUE).
  virtual bool FindRecord(bool orLater, std::int32_t date, std::int32_t time, DWORD& position, bool& after);
  virtual bool HasDate();
  virtual bool HasTime();
  virtual DWORD RecordCount();
  virtual void ReadDate(std::int32_t& date);
  virtual void ReadDateText(DWORD high, char* text);
  virtual void ReadTime(DWORD high, char* text, std::int32_t& time);
  virtual void ReadField(DWORD nameHigh, const char* name, DWORD high, char* text);
  virtual void ReadColumn(CColumnListElem* column, DWORD high, char* text);

  // Binds the viewer's series to the columns of this source.
  void BindSeries(CTrendViewer* viewer);
  // The column of that exact name, or null.
  CColumnListElem* FindColumn(const char* name);
  // The four range values from the first and last records.
  void ReadRange();
};

// A dBase archive file.
class CDBFFileListElem : public CFileListElem {
 public:
  w32::HANDLE handle = w32::INVALID_HANDLE_VALUE;
  std::uint8_t header[32] = {};
  std::int32_t dateOffset = -1;
  std::int32_t timeOffset = -1;
  char timeMask[kTimeMaskHigh + 1] = "hh:mm:ss";
  std::int32_t hourItem = -1, minuteItem = -1, secondItem = -1;
  std::int32_t hourAddend = 0;
  char separators[32] = {};
  std::uint8_t* buffer = nullptr;
  DWORD bufferSize = 0;
  DWORD recordsPerBuffer = 0;
  DWORD current = 0;
  DWORD windowFirst = 0;
  DWORD windowLast = 0;

  void Done() override;
  bool Open(CTrendViewer* viewer, CODBC* odbc, DWORD errorHigh, char* error) override;
  void Close(CTrendViewer* viewer) override;
  bool IsOpen() override;
  bool ReadFirst() override;
  bool ReadNext() override;
  bool ReadLast() override;
  bool GotoRecord(DWORD position) override;
  bool HasDate() override;
  bool HasTime() override;
  DWORD RecordCount() override;
  void ReadDate(std::int32_t& date) override;
  void ReadDateText(DWORD high, char* text) override;
  void ReadTime(DWORD high, char* text, std::int32_t& time) override;
  void ReadField(DWORD nameHigh, const char* name, DWORD high, char* text) override;
  void ReadColumn(CColumnListElem* column, DWORD high, char* text) override;

  // Header values (the record count limited to the whole records the file
  // holds when it was opened).
  DWORD RecordTotal() const { return recordTotal_; }
  DWORD HeaderLength() const;
  DWORD RecordLength() const;

 private:
  const std::uint8_t* Record() const;
  DWORD recordTotal_ = 0;
};

// An ODBC table, or the result of the viewer's own query.
class CODBCFileListElem : public CFileListElem {
 public:
  char dateColumn[kColumnNameHigh + 1] = {};
  char timeColumn[kColumnNameHigh + 1] = {};
  bool hasDate = false;
  bool hasTime = false;
  CODBC* odbc = nullptr;
  utilkit::TDStringA* statement = nullptr;
  std::int16_t lastResult = 0;
  void* hstmt = nullptr;
  // The plain statement of a catalogue table, used when the driver refuses
  // the ordered one (null for the viewer's own query).
  utilkit::TDStringA* plainStatement = nullptr;
  // Set for the viewer's own query: executed only when it is one SELECT
  // (or WITH) statement.
  bool userQuery = false;

  void Done() override;
  bool Open(CTrendViewer* viewer, CODBC* odbc, DWORD errorHigh, char* error) override;
  void Close(CTrendViewer* viewer) override;
  bool IsOpen() override;
  bool ReadFirst() override;
  bool ReadNext() override;
  bool ReadLast() override;
  bool GotoRecord(DWORD position) override;
  bool HasDate() override;
  bool HasTime() override;
  DWORD RecordCount() override;
  void ReadDate(std::int32_t& date) override;
  void ReadDateText(DWORD high, char* text) override;
  void ReadTime(DWORD high, char* text, std::int32_t& time) override;
  void ReadField(DWORD nameHigh, const char* name, DWORD high, char* text) override;
  void ReadColumn(CColumnListElem* column, DWORD high, char* text) override;

 private:
  bool Fetch(std::int16_t orientation, std::int64_t row);
  // The row number of the last row (0 without rows).
  DWORD LastRowNumber();
  DWORD rowCount_ = 0;
  bool rowCountKnown_ = false;
};

// Releases a source made with utilkit::StorageNew (closed and ended
// before), and every source of a list (the list is then empty).
void DisposeSource(CFileListElem* source);
void DisposeSources(vlist::CBList& list);

// Whether a query of a document may run: one statement beginning with
// SELECT or WITH (comments and a final ";" allowed).
bool IsReadOnlyQuery(const char* text, DWORD length);

// A date (time) text read by a mask of d, m, y (h, m, s) items; see the
// implementation's opening for the separator rules.
std::int32_t StrToDate(DWORD maskHigh, const char* mask, DWORD textHigh, const char* text);
std::int32_t StrToTime(DWORD maskHigh, const char* mask, DWORD textHigh, const char* text);

// The moment an archive table (file) name encodes, as "dd.mm.yyyy" and
// "hh:mm:ss"; FALSE when the name does not decode.
bool DecodeArchiveTableName(const char* name, DWORD dateHigh, char* date, DWORD timeHigh, char* time);

}  // namespace dv_trend
