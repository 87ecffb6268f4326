// The read requests of the history caches and what a cache keeps of them:
// the requests in flight in time order, the hint clients waiting for
// them, the element's time range in its table, and the notification of a
// read's end.
#include "server_lock.h"
#include "qk_db/cache.h"

#include "qk_comp/compiler.h"
#include "qk_db/recordsets.h"
#include "qk_db/server.h"
#include "qk_db/cache.h"
#include "qk_expr/notifier.h"
#include "qk_expr/notify.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace qk_db {

using detail::CServerLock;

qk::INT CPendingElem::Compare(vtree::CAVLTreeElem* other) {
  const DWORD o = static_cast<CPendingElem*>(other)->Id;
  return Id < o ? -1 : Id > o ? 1 : 0;
}

void FreeRequest(CRequest* request) {
  if (request == nullptr) return;
  request->HintClientList.DisposeList();
  rtbase::StorageFree(request);
}

void CCache::Done() {
  CServerLock lock;
  while (!Requests.IsEmpty()) {
    CRequest* r = static_cast<CRequest*>(Requests.first);
    Requests.Locate(r);
    Requests.Remove();
    FreeRequest(r);
  }
  Pending.DisposeTree();
}

CRequest* CCache::NewRequest(DWORD kind, DWORD mode, qk_expr::CDataElement* element,
                             const qk_def::CUTC& time, DWORD hintClient) {
  CServerLock lock;
  auto* r = utilkit::StorageNew<CRequest>();
  r->Kind = kind;
  r->Status = rsNew;
  r->Mode = mode;
  r->Time = time;
  r->Element = element;
  r->PCache = this;
  auto* h = utilkit::StorageNew<CHintClientElem>();
  h->Id = hintClient;
  r->HintClientList.Append(h);
  // In ascending order of time: before the first later request.
  vlist::CListElem* e = nullptr;
  bool placed = false;
  for (bool more = Requests.GetFirst(e); more; more = Requests.GetNext(e)) {
    if (time.Less(static_cast<CRequest*>(e)->Time)) {
      Requests.Insert(r); // before the current element
      placed = true;
      break;
    }
  }
  if (!placed) Requests.Append(r);
  if (!IsPending(hintClient)) {
    auto* p = utilkit::StorageNew<CPendingElem>();
    p->Id = hintClient;
    Pending.Insert(p);
  }
  return r;
}

void CCache::DeleteRequest(CRequest* request) {
  CServerLock lock;
  if (!Requests.Locate(request)) return;
  Requests.Remove();
  FreeRequest(request);
}

bool CCache::IsPending(DWORD hintClient) {
  CServerLock lock;
  CPendingElem key;
  key.Id = hintClient;
  vtree::CAVLTreeElem* found = nullptr;
  return Pending.Find(&key, found);
}

void CCache::DeletePending(DWORD hintClient) {
  CServerLock lock;
  CPendingElem key;
  key.Id = hintClient;
  vtree::CAVLTreeElem* found = nullptr;
  if (Pending.Remove(&key, found)) rtbase::StorageFree(found);
}

void CCache::SetTableRange(bool found, const CTimeRange& range) {
  CServerLock lock;
  if (found) {
    TableRange = range;
    RangeFlags = (RangeFlags & ~crfNoData) | crfRangeKnown;
  } else {
    TableRange = CTimeRange{};
    RangeFlags |= crfNoData | crfRangeKnown;
  }
}

void CCache::InvalidateTimeRange() {
  CServerLock lock;
  TableRange = CTimeRange{};
  RangeFlags &= ~(crfNoData | crfRangeKnown | crfMinimumSet | crfMaximumSet);
}

DWORD RequestResult(DWORD status) {
  if (status & rsSuccess) return hrSuccess;
  if (status & rsNoData) return hrNoData;
  if (status & rsTimeout) return hrTimeout;
  if (status & rsError) return hrDatabaseError;
  if (status & rsConnectionLost) return hrConnectionLost;
  return hrDatabaseError;
}

void NotifyRequestResult(CRequest* request) {
  const bool range = request->Kind == rqHistoryTimeRange || request->Kind == rqAlarmListTimeRange ||
                     request->Kind == rqAggregatedAlarmTimeRange;
  const DWORD kind = range ? qk_expr::denkHistory2 : qk_expr::denkHistory;
  qk_expr::THistoryNotify n;
  n.RequestKind = request->Kind <= rqHistoryTimeRange   ? nrHistory
                  : request->Kind <= rqAlarmListTimeRange ? nrAlarmList
                                                          : nrAggregatedAlarms;
  DWORD status = 0;
  {
    CServerLock lock;
    status = request->Status;
    if (range && (status & rsSuccess)) {
      n.From = request->ReadRange.First;
      n.To = request->ReadRange.Last;
    }
  }
  n.Result = RequestResult(status);
  qk_comp::CCompiler* compiler = PDBServer ? PDBServer->PCompiler : nullptr;
  if (request->HintClientList.IsEmpty()) qk_expr::AssertionFailed("HintClientList.Items > 0");
  if (compiler) compiler->StartDENotifying(kind, false, nullptr);
  vlist::CListElem* e = nullptr;
  for (bool more = request->HintClientList.GetFirst(e); more;
       more = request->HintClientList.GetNext(e)) {
    const DWORD id = static_cast<CHintClientElem*>(e)->Id;
    if (request->PCache) request->PCache->DeletePending(id);
    n.Hint = id;
    if (compiler) compiler->DENotify(kind, request->Element, &n);
  }
  if (compiler) compiler->DENotified(kind);
}

} // namespace qk_db
