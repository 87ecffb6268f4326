// The archived and alarmed expressions of the history database: archiving
// a value into the table's row of the step, the early answers of history
// and alarm questions, the last alarm time, and their creators.
#include "server_lock.h"
#include "qk_db/expressions.h"

#include "dbgcon/dbgcon.h"
#include "qk_data/value.h"
#include "qk_db/cache.h"
#include "qk_db/server.h"
#include "qk_db/table.h"
#include "qk_expr/element.h"
#include "qk_expr/factory.h"
#include "qk_expr/notify.h"
#include "utilkit/storage_new.h"

namespace qk_db {

using detail::CServerLock;

namespace {

// The debug output's line when an alarmed expression's history cache
// forgets its range.
constexpr const char* kInvalidateTrace = "** CDBAlarmedExpression.InvalidateTimeRange";

bool Imported(const qk_expr::CIdTreeElem* e) {
  // Imported elements are left out throughout: their values are not archived here, and history or
  // alarm questions about them get hrDatabaseError.
  return (e->StateFlags & qk_expr::sfImported) != 0;
}

// Archiving a value, shared by both expressions: the table's row of the
// step, the cache's write-back entry and its table range.
void ArchiveInto(qk_expr::CDataElement* element, CTableTreeElem* table, CCache& cache, DWORD& status,
                 qk_def::CUTC& lastStored, const qk_def::CUTC& time) {
  // Without an attached table there is nowhere to put the row, so the value is passed over
  // silently.
  if (table == nullptr || Imported(element)) return;
  DWORD info = 0;
  element->GetCommunicationInfo(0, info);
  // A stale value leaves no trace: no row, no cache entry and no change of the last stored time.
  if (info & qk_data::ciStale) return;
  // The row, the cache entry and lastStored all share this rounded stamp. AskHistory rounds the
  // asked time too, so the comparisons there match.
  const qk_def::CUTC t = RoundedStamp(time);
  qk::INT utcBias = 0, dstBias = 0;
  StepBiases(utcBias, dstBias);
  // One hold of the lock for the element's whole state (the cache takes it
  // again inside).
  CServerLock lock;
  // Clearing dbsNoHistoryData matters as much as setting the waiting bit: while it is set,
  // AskHistory answers hrNoData without asking the cache.
  status = (status | dbsValueWaiting) & ~dbsNoHistoryData;
  table->ArchiveData(element, t);
  cache.AddWriteBackData(t, double(utcBias), double(dstBias));
  lastStored = t;
  cache.UpdateMaxTimeRange(t);
}

// A history question: the answers that need no read, else the cache's.
DWORD AskHistory(qk_expr::CDataElement* element, CCache& cache, const DWORD& status,
                 const qk_def::CUTC& lastStored, qk_def::TValue* value, qk::INT index, DWORD request,
                 const qk_def::CUTC& time, qk_expr::TSequentialState* state, DWORD hint,
                 qk_expr::CHistoricalValueInfo* info) {
  if (PDBServer == nullptr || Imported(element)) return hrDatabaseError;
  // An empty time means that none was given, which the cache is told by a null pointer.
  const qk_def::CUTC* at = time.Empty() ? nullptr : &time;
  qk_def::CUTC last;
  {
    // Held just long enough to read the status and copy the last stored time; the cache is called
    // after it is released.
    CServerLock lock;
    if (status & dbsNoHistoryData) return hrNoData;
    last = lastStored;
  }
  if (!last.Empty()) {
    // With a last stored value at 10:00:05, an exact request for 10:00:07 cannot be met and needs
    // no read, while one for 10:00:05 goes on to the cache.
    const bool beyondExact = (request & hvrExactTimeValue) && at != nullptr && last.Less(RoundedStamp(time));
    bool beyondForward = false;
    if (request & (hvrLaterValue | hvrNextValue)) {
      // A forward request without a time continues from the sequential state; with neither,
      // nothing can be decided early. For a last value at 10:00:05, starting at 10:00:05 already
      // gives no data, but starting at 10:00:04 goes to the cache.
      const qk_def::CUTC* from = at != nullptr ? at : state != nullptr ? &state->Time : nullptr;
      beyondForward = from != nullptr && RoundedStamp(*from).GreaterOrEqual(last);
    }
    if (beyondExact || beyondForward) {
      // The cache still learns of the request, although it is answered without it.
      cache.UpdateWriteBackRequestUTC(last);
      return hrNoData;
    }
  }
  return cache.GetHistoricalValue(value, index, request, at, state, hint, info);
}

qk_expr::CDataElement* NewDBArchivedExpression() {
  return utilkit::StorageNew<CDBArchivedExpression>();
}
qk_expr::CDataElement* NewDBAlarmedExpression() {
  return utilkit::StorageNew<CDBAlarmedExpression>();
}

} // namespace

// ---- Archived expression -------------------------------------------------------------------

void CDBArchivedExpression::ArchiveValue(DWORD, void*, const qk_def::CUTC& time) {
  ArchiveInto(this, PTable, Cache, DBStatus, LastStoredUTC, time);
}

// The count is passed on by value as a hint, so the caller's variable is not changed.
DWORD CDBArchivedExpression::GetHistoricalValue(qk_def::TValue* value, qk::INT index,
                                                DWORD request, const qk_def::CUTC& time,
                                                qk_expr::TSequentialState* state, DWORD& count,
                                                qk_expr::CHistoricalValueInfo* info) {
  return AskHistory(this, Cache, DBStatus, LastStoredUTC, value, index, request, time, state, count,
                    info);
}

// The cache is ended while the base part of the element is still intact.
void CDBArchivedExpression::Done() {
  Cache.Done();
  CArchivedExpression::Done();
}

// ---- Alarmed expression --------------------------------------------------------------------

void CDBAlarmedExpression::ArchiveValue(DWORD, void*, const qk_def::CUTC& time) {
  ArchiveInto(this, PTable, HistoryCache, DBStatus, LastStoredUTC, time);
}

// Uses the history cache alone; alarm questions go through GetAlarmEvent and the other two caches.
DWORD CDBAlarmedExpression::GetHistoricalValue(qk_def::TValue* value, qk::INT index,
                                               DWORD request, const qk_def::CUTC& time,
                                               qk_expr::TSequentialState* state, DWORD& count,
                                               qk_expr::CHistoricalValueInfo* info) {
  return AskHistory(this, HistoryCache, DBStatus, LastStoredUTC, value, index, request, time, state,
                    count, info);
}

DWORD CDBAlarmedExpression::GetAlarmEvent(DWORD request, const qk_def::CUTC& time,
                                          qk_expr::TSequentialState* state, DWORD hint,
                                          qk_expr::CHistoricalValueInfo* info) {
  if (PDBServer == nullptr || Imported(this)) return hrDatabaseError;
  {
    CServerLock lock;
    // Read under the lock, which is released before the cache is asked, as in AskHistory.
    if (DBStatus & dbsNoAlarmData) return hrNoData;
  }
  // One request bit chooses between aggregated alarms and the plain alarm list; a single call
  // never consults both.
  CCache& cache = (request & hvrAlarmReserved2) ? AggregatedAlarmCache : AlarmListCache;
  return cache.GetAlarmEvent(request, time.Empty() ? nullptr : &time, state, hint, info);
}

void CDBAlarmedExpression::Done() {
  HistoryCache.Done();
  AlarmListCache.Done();
  AggregatedAlarmCache.Done();
  CAlarmedExpression::Done();
}

void CDBArchivedExpression::InvalidateTimeRange() {
  Cache.InvalidateTimeRange();
}

// The bits are independent, so cmAlarmList | cmAggregatedAlarms drops both alarm ranges and keeps
// the history one. The debug line is written for the history cache only.
void CDBAlarmedExpression::InvalidateTimeRange(DWORD mask) {
  if (mask & cmHistory) {
    HistoryCache.InvalidateTimeRange();
    dbgcon::WriteStr(kInvalidateTrace);
    dbgcon::WriteLn();
  }
  if (mask & cmAlarmList) AlarmListCache.InvalidateTimeRange();
  if (mask & cmAggregatedAlarms) AggregatedAlarmCache.InvalidateTimeRange();
}

// Passes the time to each cache named in mask; a mask of 0 changes nothing.
void CDBAlarmedExpression::UpdateMinTimeRange(const qk_def::CUTC& time, DWORD mask) {
  if (mask & cmHistory) HistoryCache.UpdateMinTimeRange(time);
  if (mask & cmAlarmList) AlarmListCache.UpdateMinTimeRange(time);
  if (mask & cmAggregatedAlarms) AggregatedAlarmCache.UpdateMinTimeRange(time);
}

void CDBAlarmedExpression::UpdateMaxTimeRange(const qk_def::CUTC& time, DWORD mask) {
  if (mask & cmHistory) HistoryCache.UpdateMaxTimeRange(time);
  if (mask & cmAlarmList) AlarmListCache.UpdateMaxTimeRange(time);
  if (mask & cmAggregatedAlarms) AggregatedAlarmCache.UpdateMaxTimeRange(time);
}

// The time only moves forward: after an alarm at 10:00, a report for 09:50 is ignored. Comparing
// and assigning under one lock keeps a concurrent later time from being overwritten by an earlier
// one.
void CDBAlarmedExpression::UpdateLastAlarmUTC(const qk_def::CUTC& time) {
  CServerLock lock;
  if (LastAlarmUTC.Less(time)) LastAlarmUTC = time;
}

// ---- Shared --------------------------------------------------------------------------------

DWORD* DBStatusOf(qk_expr::CIdTreeElem* element) {
  // The pointer leads into the element itself and is valid only as long as the element lives.
  // Other kinds of elements give null, so callers have to test the result.
  if (auto* a = dynamic_cast<CDBArchivedExpression*>(element)) return &a->DBStatus;
  if (auto* a = dynamic_cast<CDBAlarmedExpression*>(element)) return &a->DBStatus;
  return nullptr;
}

// Returns the address of the element's table pointer, not its value, so that AttachElements can
// set it for both classes. An alarmed expression's PAlarmTable is not reached this way.
CTableTreeElem** HistoryTableOf(qk_expr::CIdTreeElem* element) {
  if (auto* a = dynamic_cast<CDBArchivedExpression*>(element)) return &a->PTable;
  if (auto* a = dynamic_cast<CDBAlarmedExpression*>(element)) return &a->PTable;
  return nullptr;
}

// Points the elements of the table's section at the given table, under one hold of the lock for
// the whole walk. A table without a section attaches nothing.
void CTableTreeElem::AttachElements(bool alarm, CTableTreeElem* table) {
  qk_expr::CIdSection* section = PDescriptor->POwner;
  qk_expr::CIdTreeElem* e = nullptr;
  CServerLock lock;
  for (bool more = section && section->GetFirst(e); more; more = section->GetNext(e)) {
    // An alarmed expression has separate pointers for its two uses, so attaching one leaves the
    // other alone. Archived expressions are skipped for alarms, having no alarm table.
    if (alarm) {
      if (auto* a = dynamic_cast<CDBAlarmedExpression*>(e)) a->PAlarmTable = table;
    } else if (CTableTreeElem** t = HistoryTableOf(e)) {
      *t = table;
    }
  }
}

// The history and alarm code finds its elements by casting to these two classes, so elements made
// by other creators would be passed over by AttachElements and CorrectHistory.
void RegisterExpressionCreators() {
  qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, &NewDBArchivedExpression);
  qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, &NewDBAlarmedExpression);
}

} // namespace qk_db
