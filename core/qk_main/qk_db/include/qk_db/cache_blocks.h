// The blocks of the history caches: consecutive table rows (or archived
// values written back) of one element in flat column arrays, the time
// range type with its comparison, the rows a block is filled from, the
// trimming of a new block against its neighbours, ageing, and an entry
// turned back into a value or an alarm event.
//
// Ownership: a block owns its column arrays and its requested times; the
// cache owns its blocks (made with utilkit::StorageNew, ended with Done,
// then released with rtbase::StorageFree). A row source only lends its
// rows for the time of an Init.
// Threads: none of their own; the cache calls every operation with the
// server's lock held.
// Errors: rows are outside input: a row whose time stamp does not parse,
// or is earlier than the row kept before it, is left out, so a block stays
// ordered; a missing column is reported as an assertion and its entries
// stay empty; texts are cut at 255 characters. A NULL value keeps its row
// and reads as an empty value.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"

namespace odbclink {
class CRecordset;
}
namespace qk_expr {
class CDataElement;
}
namespace qk_data {
class CSingleEventAlarmValueInfo;
}

namespace qk_db {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

// The order of the comparison results is the order in which Compare tests them.
enum TTimeRangeCompare : DWORD {
  trcEqual = 0,
  trcContains = 1,
  trcEqualAndGreater = 2,
  trcLessAndEqual = 3,
  trcContainsAndGreater = 4,
  trcLessAndContains = 5,
  trcGreater = 6,
  trcLess = 7,
  trcLessAndGreater = 8,
};

// First and last time stamp of a range (both empty when constructed).
struct CTimeRange {
  qk_def::CUTC UTCmin;
  qk_def::CUTC UTCmax;

  void Clear() {
    UTCmin.Clear();
    UTCmax.Clear();
  }
  bool IsBetween(const qk_def::CUTC& t) const { return UTCmin.LessOrEqual(t) && UTCmax.GreaterOrEqual(t); }
  // This range (A) against other (B), the tests made in the order of the
  // values' table: trcEqual, trcContains, trcLess, trcGreater, ...
  TTimeRangeCompare Compare(const CTimeRange& other) const;
};

// The time with its Julian date rounded to 8 decimals through its text
// (the sequence word kept): every time that enters a cache.
qk_def::CUTC RoundedStamp(const qk_def::CUTC& time);

// Flags of a block.
inline constexpr DWORD cefExpired = 1u << 1;
inline constexpr DWORD cefWriteBack = 1u << 2;
inline constexpr DWORD cefStartsTable = 1u << 7;
// The block ends with the last row that the table held when a forward
// history read reached it (valid only while nothing was archived after it:
// CCache checks that before it answers from the mark).
inline constexpr DWORD cefEndsTable = 1u << 8;

// Entries of a write-back block.
inline constexpr DWORD kWriteBackEntries = 1000;
// Highest index of a text entry (256 bytes an entry).
inline constexpr DWORD kEntryTextHigh = 255;

// The rows of a read, column by column. A recordset's fetched rows are one
// (CRecordsetRows); a test may hand in its own.
class CRowSource {
public:
  virtual ~CRowSource() = default;
  virtual DWORD RowCount() = 0;
  // The index of the named column; false when the result has none.
  virtual bool FindColumn(const char* name, DWORD& column) = 0;
  // Each answers false when the cell cannot be read; isNull for NULL.
  virtual bool Real(DWORD column, DWORD row, double& value, bool& isNull) = 0;
  virtual bool Boolean(DWORD column, DWORD row, bool& value, bool& isNull) = 0;
  virtual bool Text(DWORD column, DWORD row, DWORD high, char* text, bool& isNull) = 0;
};

// The fetched rows of a recordset (after MoveToFirst).
class CRecordsetRows : public CRowSource {
public:
  explicit CRecordsetRows(odbclink::CRecordset& recordset) : recordset_(recordset) {}
  DWORD RowCount() override;
  bool FindColumn(const char* name, DWORD& column) override;
  bool Real(DWORD column, DWORD row, double& value, bool& isNull) override;
  bool Boolean(DWORD column, DWORD row, bool& value, bool& isNull) override;
  bool Text(DWORD column, DWORD row, DWORD high, char* text, bool& isNull) override;

private:
  odbclink::CRecordset& recordset_;
};

// One column array of a block: Width bytes an entry, zero-filled.
struct TEntryColumn {
  DWORD Width = 0;
  BYTE* Data = nullptr;
  void Allocate(DWORD entries);
  // Keeps entries first .. first + entries - 1 (ReallocateBuffer).
  void Keep(DWORD first, DWORD entries);
  void Free();
  BYTE* At(DWORD index) const { return Data + std::size_t(index) * Width; }
};

// A time for which a read returned the block.
class CRequestedUTCElem : public vtree::CAVLTreeElem {
public:
  qk_def::CUTC Time;
  INT Compare(vtree::CAVLTreeElem* other) override;
};

class CCacheElem : public vlist::CBListElem {
public:
  DWORD Flags = 0;
  DWORD Size = 0;
  std::int32_t LastIndex = -1;
  double AccessTime = 0.0;
  qk_def::CUTC RequestedUTC;
  qk_def::CUTC LastWBUTC;
  vtree::CAVLTree RequestedUTCs;
  CTimeRange TimeRange;
  qk_def::CUTC* Times = nullptr;
  double* UTCBiases = nullptr;
  double* DSTBiases = nullptr;

  virtual ~CCacheElem() = default;
  // Frees every array and the requested times.
  virtual void Done();
  virtual void GetTimeRange(CTimeRange& range) const { range = TimeRange; }
  // Cuts the block to the rows from the previous block's last time to the
  // next block's first time (either may be null); false (unchanged) when
  // no row lies in that gap.
  virtual bool Trim(CCacheElem* prev, CCacheElem* next);

  // Fills the block from the rows: times from timeColumn (rounded), biases
  // from utcBiasColumn and dstBiasColumn; requested is the request's time.
  // The derived classes copy their columns for the rows kept.
  virtual void Init(const qk_def::CUTC& requested, qk_expr::CDataElement* element, CRowSource& rows) = 0;
  // An empty write-back block of kWriteBackEntries entries; with prev its
  // last entry is copied into entry 0.
  virtual void InitWB(qk_expr::CDataElement* element, CCacheElem* prev);
  // Appends an entry (false when full); the history block also stores the
  // element's present value.
  virtual bool AddWBData(const qk_def::CUTC& time, double utcBias, double dstBias);

  void Access(double now);
  // Two-step expiry: marks an idle block, answers true when marked before.
  bool Expired(double now, double period);
  void AddRequestedUTC(const qk_def::CUTC& time);
  bool IsRequestedUTC(const qk_def::CUTC& time);
  bool IsWriteBack() const { return (Flags & cefWriteBack) != 0; }
  DWORD Entries() const { return DWORD(LastIndex + 1); }

protected:
  // Reads the base columns; rowsKept gets the source rows that entered the
  // block (their count is Size).
  void InitBase(const qk_def::CUTC& requested, CRowSource& rows, const char* timeColumn,
                const char* utcBiasColumn, const char* dstBiasColumn, std::uint32_t*& rowsKept);
  void AllocateBase(DWORD entries);
  bool GetTrimIndex(CCacheElem* prev, CCacheElem* next, DWORD& first, DWORD& last) const;
  // The base arrays keep entries first .. last; true when they changed.
  bool TrimInternal(DWORD first, DWORD last);
};

// A value column of a block: the storage type of EncodeValueType of the
// element's type (boolean, long real or string; other types keep none),
// with a NULL mark an entry.
struct TValueColumn {
  DWORD StorageType = 0;
  TEntryColumn Values;
  TEntryColumn Nulls;
  void Allocate(DWORD storageType, DWORD entries);
  void Keep(DWORD first, DWORD entries);
  void Free();
  // Copies the named column of the kept rows (false: no such column).
  bool Copy(CRowSource& rows, const char* column, const std::uint32_t* rowsKept, DWORD entries);
  void Store(DWORD index, const qk_def::TValue& value);
  void Copy(DWORD to, const TValueColumn& from, DWORD index);
  // The entry as a value of the element's type (a NULL entry: empty).
  void Read(DWORD index, DWORD elementType, qk_def::TValue* value) const;
};

class CHistoryCacheElem : public CCacheElem {
public:
  qk_expr::CDataElement* Element = nullptr;
  TValueColumn Value;

  void Done() override;
  bool Trim(CCacheElem* prev, CCacheElem* next) override;
  void Init(const qk_def::CUTC& requested, qk_expr::CDataElement* element, CRowSource& rows) override;
  void InitWB(qk_expr::CDataElement* element, CCacheElem* prev) override;
  bool AddWBData(const qk_def::CUTC& time, double utcBias, double dstBias) override;
  void ReadData(DWORD index, qk_def::TValue* value) const;
};

// A text, a real or a stamp column of an alarm block, by name.
struct TNamedColumn {
  const char* Name;
  DWORD Kind; // ncReal, ncText, ncStamp
  TEntryColumn Column;
};
enum : DWORD { ncReal = 1, ncText = 2, ncStamp = 3 };

// Alarm event list rows: UTC, UTC_BIAS and DST_BIAS in the base arrays.
class CAlarmListCacheElem : public CCacheElem {
public:
  enum : DWORD { colOperator, colEvKind, colEvStatus, colUserId, colEvent, colPriority, colMessage,
                 colSUTC, colSUTCBias, colSDSTBias, kColumns };
  qk_expr::CDataElement* Element = nullptr;
  TValueColumn Value; // VALUE_X
  TNamedColumn Columns[kColumns] = {
      {"OPERATOR", ncText, {}},     {"EV_KIND", ncReal, {}},    {"EV_STATUS", ncReal, {}},
      {"USER_ID", ncReal, {}},      {"EVENT", ncReal, {}},      {"PRIORITY", ncReal, {}},
      {"MESSAGE", ncText, {}},      {"S_UTC", ncStamp, {}},     {"S_UTC_BIAS", ncReal, {}},
      {"S_DST_BIAS", ncReal, {}}};

  void Done() override;
  bool Trim(CCacheElem* prev, CCacheElem* next) override;
  void Init(const qk_def::CUTC& requested, qk_expr::CDataElement* element, CRowSource& rows) override;
  void ReadData(DWORD index, qk_data::CSingleEventAlarmValueInfo& info) const;
};

// Aggregated alarm rows: S_UTC, S_UTC_BIAS and S_DST_BIAS in the base
// arrays (the block is ordered by the alarms' starts).
// (Its finish and confirmation reach a qk_data::CAlarmValueInfo only.)
class CAlarmAggrCacheElem : public CCacheElem {
public:
  enum : DWORD { colSOperator, colFUTC, colFUTCBias, colFDSTBias, colFOperator, colFinished,
                 colCUTC, colCUTCBias, colCDSTBias, colCOperator, colConfirmed, colUserId,
                 colEvent, colPriority, colMessage, kColumns };
  qk_expr::CDataElement* Element = nullptr;
  TValueColumn Start, Finish, Confirmation; // S_VALUE_*, F_VALUE_*, C_VALUE_*
  TNamedColumn Columns[kColumns] = {
      {"S_OPERATOR", ncText, {}}, {"F_UTC", ncStamp, {}},     {"F_UTC_BIAS", ncReal, {}},
      {"F_DST_BIAS", ncReal, {}}, {"F_OPERATOR", ncText, {}}, {"FINISHED", ncReal, {}},
      {"C_UTC", ncStamp, {}},     {"C_UTC_BIAS", ncReal, {}}, {"C_DST_BIAS", ncReal, {}},
      {"C_OPERATOR", ncText, {}}, {"CONFIRMED", ncReal, {}},  {"USER_ID", ncReal, {}},
      {"EVENT", ncReal, {}},      {"PRIORITY", ncReal, {}},   {"MESSAGE", ncText, {}}};

  void Done() override;
  bool Trim(CCacheElem* prev, CCacheElem* next) override;
  void Init(const qk_def::CUTC& requested, qk_expr::CDataElement* element, CRowSource& rows) override;
  void ReadData(DWORD index, qk_data::CSingleEventAlarmValueInfo& info) const;
};

// The event flags of an alarm list row (EVENT, EV_KIND, EV_STATUS).
DWORD AlarmListEventFlags(double event, double kind, double status);
// The event flags of an aggregated alarm row (EVENT, FINISHED, CONFIRMED).
DWORD AlarmAggrEventFlags(double event, double finished, double confirmed);

} // namespace qk_db
