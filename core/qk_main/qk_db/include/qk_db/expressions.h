// The history database's data elements: the archived expression that files
// its values in its table's history row, and the alarmed expression that
// also writes its alarm events; both refuse at once the history questions
// that the database cannot answer yet (no server, an imported element, no
// data, a time beyond the last value stored).
//
// Ownership: the tables are the database's (borrowed; set when the server
// adds the element's section and cleared when the databases go); the
// caches of what was read back are the expression's (ended by Done).
// Threads: ArchiveValue runs on the GUI thread; the questions on the
// caller's thread. The database status and the last times are read and
// written under the server's lock (qk_db::PDBServer->Lock).
// Errors: result codes of cache.h.
#pragma once

#include "qk/types.h"
#include "qk_data/alarm.h"
#include "qk_db/cache.h"
#include "qk_data/archive.h"
#include "qk_net/utc.h"

namespace qk_db {

using qk::DWORD;

class CTableTreeElem;

// Database status bits of the expressions.
inline constexpr DWORD dbsValueWaiting = 1u << 0; // a value waits for the next history row
inline constexpr DWORD dbsNoHistoryData = 1u << 1;
inline constexpr DWORD dbsNoAlarmData = 1u << 2;

// History request set bits that the expressions test.
inline constexpr DWORD hvrExactTimeValue = 1u << 0;
inline constexpr DWORD hvrNearestTimeValue = 1u << 1;
inline constexpr DWORD hvrSoonerValue = 1u << 2;
inline constexpr DWORD hvrLaterValue = 1u << 3;
inline constexpr DWORD hvrPreviousValue = 1u << 4;
inline constexpr DWORD hvrNextValue = 1u << 5;
inline constexpr DWORD hvrTimeRange = 1u << 6;
inline constexpr DWORD hvrAlarmReserved1 = 1u << 7;
inline constexpr DWORD hvrAlarmReserved2 = 1u << 8;
// A request set that reads backwards (earlier values).
inline constexpr DWORD hvrBackward = hvrSoonerValue | hvrPreviousValue;

// Masks of an alarmed expression's caches (time-range bookkeeping).
inline constexpr DWORD cmHistory = 1u << 2;
inline constexpr DWORD cmAlarmList = 1u << 4;
inline constexpr DWORD cmAggregatedAlarms = 1u << 6;

class CDBArchivedExpression : public qk_data::CArchivedExpression {
public:
  DWORD DBStatus = 0;
  CTableTreeElem* PTable = nullptr;
  CCache Cache; // history values
  // Time of the last value archived in this run (empty: none yet).
  qk_def::CUTC LastStoredUTC;

  CDBArchivedExpression() { Cache.Init(ckHistoryValues, this, nullptr); }
  void Done() override;
  // Forgets the cache's table range (the history correction deleted rows).
  void InvalidateTimeRange();
  void ArchiveValue(DWORD flags, void* descriptor, const qk_def::CUTC& time) override;
  DWORD GetHistoricalValue(qk_def::TValue* value, qk::INT index, DWORD request,
                           const qk_def::CUTC& time, qk_expr::TSequentialState* state, DWORD& count,
                           qk_expr::CHistoricalValueInfo* info) override;
};

class CDBAlarmedExpression : public qk_data::CAlarmedExpression {
public:
  DWORD DBStatus = 0;
  CTableTreeElem* PTable = nullptr;
  CCache HistoryCache;
  qk_def::CUTC LastStoredUTC;
  CTableTreeElem* PAlarmTable = nullptr;
  CCache AlarmListCache;
  CCache AggregatedAlarmCache;
  // Latest alarm time written (raised by UpdateLastAlarmUTC).
  qk_def::CUTC LastAlarmUTC;

  CDBAlarmedExpression() {
    HistoryCache.Init(ckHistoryValues, nullptr, this);
    AlarmListCache.Init(ckAlarmList, nullptr, this);
    AggregatedAlarmCache.Init(ckAggregatedAlarms, nullptr, this);
  }
  void Done() override;
  // The caches of the mask's bits (cm...).
  void InvalidateTimeRange(DWORD mask);
  void UpdateMinTimeRange(const qk_def::CUTC& time, DWORD mask);
  void UpdateMaxTimeRange(const qk_def::CUTC& time, DWORD mask);
  void ArchiveValue(DWORD flags, void* descriptor, const qk_def::CUTC& time) override;
  DWORD GetHistoricalValue(qk_def::TValue* value, qk::INT index, DWORD request,
                           const qk_def::CUTC& time, qk_expr::TSequentialState* state, DWORD& count,
                           qk_expr::CHistoricalValueInfo* info) override;
  DWORD GetAlarmEvent(DWORD request, const qk_def::CUTC& time, qk_expr::TSequentialState* state,
                      DWORD hint, qk_expr::CHistoricalValueInfo* info) override;
  // The last alarm time becomes time when it is earlier.
  void UpdateLastAlarmUTC(const qk_def::CUTC& time);
};

// The database status word of a database expression; null for any other
// element. Under the server's lock.
DWORD* DBStatusOf(qk_expr::CIdTreeElem* element);
// The history table of a database expression (null: none or another element).
CTableTreeElem** HistoryTableOf(qk_expr::CIdTreeElem* element);

// Enters the expressions as the creators of the archived and alarmed
// element classes (module initialisation).
void RegisterExpressionCreators();

} // namespace qk_db
