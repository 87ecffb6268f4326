// The archived and alarmed expressions of the history database: archiving
// a value into the table's row of the step, the early answers of history
// and alarm questions, the last alarm time, and their creators.
#include "server_lock.h"
#include "qk_db/expressions.h"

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

bool Imported(const qk_expr::CIdTreeElem* e) {
  return (e->StateFlags & qk_expr::sfImported) != 0;
}

// Archiving a value, shared by both expressions.
void ArchiveInto(qk_expr::CDataElement* element, CTableTreeElem* table, DWORD& status,
                 qk_def::CUTC& lastStored, const qk_def::CUTC& time) {
  if (table == nullptr || Imported(element)) return;
  DWORD info = 0;
  element->GetCommunicationInfo(0, info);
  if (info & qk_data::ciStale) return;
  const qk_def::CUTC t = RoundedStamp(time);
  {
    CServerLock lock;
    status = (status | dbsValueWaiting) & ~dbsNoHistoryData;
  }
  table->ArchiveData(element, t);
  CServerLock lock;
  lastStored = t;
}

// The answers of a history question that need no read: hrSuccess when
// the question goes on to the data.
DWORD EarlyHistoryAnswer(qk_expr::CDataElement* element, const DWORD& status,
                         const qk_def::CUTC& lastStored, DWORD request, const qk_def::CUTC& time,
                         const qk_expr::TSequentialState* state) {
  if (PDBServer == nullptr || Imported(element)) return hrDatabaseError;
  CServerLock lock;
  if (status & dbsNoHistoryData) return hrNoData;
  if (lastStored.Empty()) return hrSuccess;
  const bool beyondExact = (request & hvrExactTimeValue) && lastStored.Less(RoundedStamp(time));
  bool beyondForward = false;
  if (request & (hvrLaterValue | hvrNextValue)) {
    const qk_def::CUTC& from = state != nullptr ? state->Time : time;
    beyondForward = RoundedStamp(from).GreaterOrEqual(lastStored);
  }
  return beyondExact || beyondForward ? hrNoData : hrSuccess;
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
  ArchiveInto(this, PTable, DBStatus, LastStoredUTC, time);
}

DWORD CDBArchivedExpression::GetHistoricalValue(qk_def::TValue* value, qk::INT index,
                                                DWORD request, const qk_def::CUTC& time,
                                                qk_expr::TSequentialState* state, DWORD& count,
                                                qk_expr::CHistoricalValueInfo* info) {
  const DWORD r = EarlyHistoryAnswer(this, DBStatus, LastStoredUTC, request, time, state);
  if (r != hrSuccess) return r;
  return CArchivedExpression::GetHistoricalValue(value, index, request, time, state, count, info);
}

// ---- Alarmed expression --------------------------------------------------------------------

void CDBAlarmedExpression::ArchiveValue(DWORD, void*, const qk_def::CUTC& time) {
  ArchiveInto(this, PTable, DBStatus, LastStoredUTC, time);
}

DWORD CDBAlarmedExpression::GetHistoricalValue(qk_def::TValue* value, qk::INT index,
                                               DWORD request, const qk_def::CUTC& time,
                                               qk_expr::TSequentialState* state, DWORD& count,
                                               qk_expr::CHistoricalValueInfo* info) {
  const DWORD r = EarlyHistoryAnswer(this, DBStatus, LastStoredUTC, request, time, state);
  if (r != hrSuccess) return r;
  return CAlarmedExpression::GetHistoricalValue(value, index, request, time, state, count, info);
}

DWORD CDBAlarmedExpression::GetAlarmEvent(DWORD request, const qk_def::CUTC& time,
                                          qk_expr::TSequentialState* state, DWORD hint,
                                          qk_expr::CHistoricalValueInfo* info) {
  if (PDBServer == nullptr || Imported(this)) return hrDatabaseError;
  {
    CServerLock lock;
    if (DBStatus & dbsNoAlarmData) return hrNoData;
  }
  return CAlarmedExpression::GetAlarmEvent(request, time, state, hint, info);
}

void CDBAlarmedExpression::UpdateLastAlarmUTC(const qk_def::CUTC& time) {
  CServerLock lock;
  if (LastAlarmUTC.Less(time)) LastAlarmUTC = time;
}

// ---- Shared --------------------------------------------------------------------------------

DWORD* DBStatusOf(qk_expr::CIdTreeElem* element) {
  if (auto* a = dynamic_cast<CDBArchivedExpression*>(element)) return &a->DBStatus;
  if (auto* a = dynamic_cast<CDBAlarmedExpression*>(element)) return &a->DBStatus;
  return nullptr;
}

CTableTreeElem** HistoryTableOf(qk_expr::CIdTreeElem* element) {
  if (auto* a = dynamic_cast<CDBArchivedExpression*>(element)) return &a->PTable;
  if (auto* a = dynamic_cast<CDBAlarmedExpression*>(element)) return &a->PTable;
  return nullptr;
}

void CTableTreeElem::AttachElements(bool alarm, CTableTreeElem* table) {
  qk_expr::CIdSection* section = PDescriptor->POwner;
  qk_expr::CIdTreeElem* e = nullptr;
  CServerLock lock;
  for (bool more = section && section->GetFirst(e); more; more = section->GetNext(e)) {
    if (alarm) {
      if (auto* a = dynamic_cast<CDBAlarmedExpression*>(e)) a->PAlarmTable = table;
    } else if (CTableTreeElem** t = HistoryTableOf(e)) {
      *t = table;
    }
  }
}

void RegisterExpressionCreators() {
  qk_expr::SetElementCreator(qk_expr::dcArchivedExpression, &NewDBArchivedExpression);
  qk_expr::SetElementCreator(qk_expr::dcAlarmedExpression, &NewDBAlarmedExpression);
}

} // namespace qk_db
