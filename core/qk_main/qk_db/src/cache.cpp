// The history cache: what enters it (rows of a read merged into the block
// list so that blocks never overlap, values written back, times without
// data), the sweep that ages blocks out, the element's table range, and
// the read requests with their pending hint clients and notification.
#include "server_lock.h"
#include "qk_db/cache.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "dbgcon/dbgcon.h"
#include "qk_comp/compiler.h"
#include "qk_db/expressions.h"
#include "qk_db/profiler.h"
#include "qk_db/recordsets.h"
#include "qk_db/server.h"
#include "qk_db/table.h"
#include "qk_expr/notifier.h"
#include "qk_expr/notify.h"
#include "qk_expr/tree.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "w32/thread.h"

namespace qk_db {

using detail::CServerLock;

// Gives the time against which blocks and no-data times age. On the server's thread it takes the
// compiler's step time and publishes it in StepJD; other threads get that copy, which may lag by
// one step. Without a server the result is 0.0.
double CacheNow() {
  CDBServer* server = PDBServer;
  if (server == nullptr) return 0.0;
  // Only the server's thread reads the compiler's step time (the GUI
  // thread writes it); the other threads take its last copy.
  if (w32::GetCurrentThreadId() != server->OwnerThread)
    return server->StepJD.load(std::memory_order_relaxed);
  const double now = server->PCompiler != nullptr ? server->PCompiler->GetCurrentStepJD() : 0.0;
  // Relaxed order is enough because the number stands alone: no other data is published through
  // it.
  server->StepJD.store(now, std::memory_order_relaxed);
  return now;
}

namespace {

// The debug output of the merge walk.
constexpr const char* kTraceAddData = "CCache.AddData";
// Indexed by the numeric value of TTimeRangeCompare, so a change to the order of that enumeration
// has to be repeated here. TraceMerge prints "?" for a value past the end.
constexpr const char* kCompareNames[] = {
    "trcEqual",          "trcContains",         "trcEqualAndGreater",
    "trcLessAndEqual",   "trcContainsAndGreater", "trcLessAndContains",
    "trcGreater",        "trcLess",             "trcLessAndGreater"};

void TraceMerge(TTimeRangeCompare order) {
  dbgcon::WriteStr("Compare");
  dbgcon::WriteDelim();
  dbgcon::WriteStr(DWORD(order) < std::size(kCompareNames) ? kCompareNames[order] : "?");
  dbgcon::WriteLn();
}

// The expiry period of blocks and no-data times, in days.
double SweepPeriod() {
  // The default is held in milliseconds and has to become days, since Sweep compares it with
  // differences of CacheNow.
  return PDBServer != nullptr ? PDBServer->SweepDays : kDefaultSweepMs / kMsPerDay;
}

// A period of an element that is set (neither unset value).
bool PeriodSet(qk_expr::CDataElement* element, bool second) {
  // The period starts out as kUndefinedTime, so a getter that succeeds without filling it in still
  // counts as not set.
  DWORD period = qk_expr::kUndefinedTime, offset = 0;
  const bool got = second ? element->GetPeriod2(period, offset) : element->GetPeriod1(period, offset);
  return got && period < qk_expr::kUndefinedTime;
}

} // namespace

// Compares instead of subtracting: the ids are unsigned, and the difference of 1 and 2 would wrap
// to a large positive number and upset the tree's order.
qk::INT CPendingElem::Compare(vtree::CAVLTreeElem* other) {
  const DWORD o = static_cast<CPendingElem*>(other)->Id;
  return Id < o ? -1 : Id > o ? 1 : 0;
}

// Two times are the same node when neither is less nor greater, which gives the NoData tree one
// node per time.
qk::INT CNoDataElem::Compare(vtree::CAVLTreeElem* other) {
  const qk_def::CUTC& o = static_cast<CNoDataElem*>(other)->Time;
  return Time.Less(o) ? -1 : Time.Greater(o) ? 1 : 0;
}

// The request must already be out of its cache's Requests list, because its links lie in the
// storage released here. The hint clients go first, while the list that holds them still exists. A
// null request is ignored.
void FreeRequest(CRequest* request) {
  if (request == nullptr) return;
  request->HintClientList.DisposeList();
  rtbase::StorageFree(request);
}

void CCache::Init(DWORD kind, CDBArchivedExpression* archived, CDBAlarmedExpression* alarmed) {
  Kind = kind;
  PArchived = archived;
  PAlarmed = alarmed;
}

// The archived expression wins when both are set; the result is null when neither is. The cache
// only refers to these elements and does not free them in Done.
qk_expr::CDataElement* CCache::Owner() const {
  if (PArchived != nullptr) return PArchived;
  return PAlarmed;
}

// Empties the cache under the server lock. Each block or request is unlinked before it is freed,
// as the list runs through the objects themselves; Locate makes the element current, and Remove
// takes out the current one.
void CCache::Done() {
  CServerLock lock;
  while (!Elements.IsEmpty()) {
    auto* b = static_cast<CCacheElem*>(Elements.first);
    Elements.Locate(b);
    Elements.Remove();
    DisposeBlock(b);
  }
  NoData.DisposeTree();
  while (!Requests.IsEmpty()) {
    CRequest* r = static_cast<CRequest*>(Requests.first);
    Requests.Locate(r);
    Requests.Remove();
    FreeRequest(r);
  }
  Pending.DisposeTree();
  EntryTotal = 0;
}

// ---- Blocks ----------------------------------------------------------------------------------

CCacheElem* CCache::NewBlock() const {
  // Kind decides the block class, and with it the columns that are read from the rows. An unknown
  // kind asserts and gives null, which AddData turns into a failed add.
  switch (Kind) {
  case ckHistoryValues:
    return utilkit::StorageNew<CHistoryCacheElem>();
  case ckAlarmList:
    return utilkit::StorageNew<CAlarmListCacheElem>();
  case ckAggregatedAlarms:
    return utilkit::StorageNew<CAlarmAggrCacheElem>();
  default:
    qk_expr::AssertionFailed("FALSE");
    return nullptr;
  }
}

// Done releases the arrays and the tree of requested times, then the destructor runs by hand
// because the memory is returned through StorageFree and not by delete. The caller has to unlink
// the block and correct EntryTotal itself; neither is touched here.
void CCache::DisposeBlock(CCacheElem* block) {
  block->Done();
  block->~CCacheElem();
  rtbase::StorageFree(block);
}

// Only compares addresses and does not look into the block, so a pointer kept from earlier can be
// tested even if its block has since been freed. It takes no lock of its own.
bool CCache::Holds(const CCacheElem* block) const {
  for (const vlist::CBListElem* e = Elements.first; e != nullptr; e = e->next)
    if (e == block) return true;
  return false;
}

// Takes over the block: afterwards it is either linked before next or disposed, so the caller may
// not look into it any more. next must be in the list; it may be the first element, and then there
// is no lower neighbour to trim against.
void CCache::InsertBefore(CCacheElem* block, CCacheElem* next) {
  auto* prev = static_cast<CCacheElem*>(next->prev);
  block->Trim(prev, next); // a block that cannot be trimmed is linked as it is
  // Example: prev ends at 5, next starts at 8 and the read gave 5 and 9. Trimming drops 9 and
  // leaves only 5, which prev already holds, so prev takes the requested time and the block goes.
  if (block->Entries() == 1) {
    // Only the boundary row of a neighbour is left: the neighbour keeps
    // the requested time (the table has nothing between them), the block
    // adds nothing.
    CCacheElem* owner = block->Times[0].Equal(next->TimeRange.UTCmin) ? next
                        : prev != nullptr && block->Times[0].Equal(prev->TimeRange.UTCmax) ? prev
                                                                                          : nullptr;
    if (owner != nullptr) {
      // The later part of a split block has had its requested time cleared, and an empty time must
      // not enter the neighbour's tree.
      if (!block->RequestedUTC.Empty()) owner->AddRequestedUTC(block->RequestedUTC);
      DisposeBlock(block);
      return;
    }
  }
  // Counted after trimming, so that the total includes only the rows that really stay.
  EntryTotal += block->Entries();
  Elements.Locate(next);
  Elements.Insert(block);
}

// The counterpart of InsertBefore for the end of the list, with the same transfer of ownership.
// Rows earlier than last's end are trimmed away; a row exactly at its end stays and is shared by
// both blocks, unless it is the only one left.
void CCache::AppendAfter(CCacheElem* block, CCacheElem* last) {
  block->Trim(last, nullptr);
  if (block->Entries() == 1 && block->Times[0].Equal(last->TimeRange.UTCmax)) {
    if (!block->RequestedUTC.Empty()) last->AddRequestedUTC(block->RequestedUTC);
    DisposeBlock(block);
    return;
  }
  EntryTotal += block->Entries();
  Elements.Append(block);
}

// Builds a block from the rows of a read and merges it into the list. The result is false when no
// row had a usable time, and nothing is cached then. The sweep comes first, so the new rows are
// not merged into a block that is about to be removed.
bool CCache::AddData(CRequest* request, CRowSource& rows, bool startsTable,
                     const qk_def::CUTC& tableEnd) {
  CServerLock lock;
  Sweep();
  CCacheElem* block = NewBlock();
  if (block == nullptr) return false;
  block->Init(request->Time, request->Element, rows);
  if (block->LastIndex < 0) {
    DisposeBlock(block);
    return false;
  }
  if (startsTable) block->Flags |= cefStartsTable;
  // Worked out before MergeBlock, which may dispose the block or cut it down; after that call the
  // pointer is no longer usable.
  const bool endsTable = !tableEnd.Empty() && block->TimeRange.UTCmax.Equal(tableEnd);
  MergeBlock(request, rows, block);
  if (endsTable) MarkTableEnd(tableEnd);
  return true;
}

void CCache::MarkTableEnd(const qk_def::CUTC& end) {
  // The block may have been absorbed by one that already ends there, or
  // split around one: the block that ends at the row carries the mark.
  for (auto* b = static_cast<CCacheElem*>(Elements.last); b != nullptr;
       b = static_cast<CCacheElem*>(b->prev)) {
    if (b->TimeRange.UTCmax.Equal(end)) {
      b->Flags |= cefEndsTable;
      return;
    }
    // The blocks ascend in time, so once one ends before the row no earlier block can end at it.
    if (b->TimeRange.UTCmax.Less(end)) return;
  }
}

// Walks the blocks in ascending order until the place of the new one is found, and takes over its
// ownership. The rows must stay readable until the walk ends, because a split builds its second
// part from them again.
void CCache::MergeBlock(CRequest* request, CRowSource& rows, CCacheElem* block) {
  const bool trace = (DebugSwitches & dsTrace) != 0;
  const double now = CacheNow();
  block->Access(now);
  // A copy, since the block may be handed over or replaced during the walk.
  CTimeRange range = block->TimeRange;
  auto* e = static_cast<CCacheElem*>(Elements.first);
  while (e != nullptr) {
    // The result is seen from the new rows: trcContains means that they lie inside e,
    // trcContainsAndGreater that they begin inside e and end after it.
    const TTimeRangeCompare order = range.Compare(e->TimeRange);
    if (trace) TraceMerge(order);
    switch (order) {
    case trcEqual:
    case trcContains:
      // Already cached: the block only learns the time asked for.
      e->AddRequestedUTC(block->RequestedUTC);
      // The rows lie within e, so if they begin with the table's first row, e begins with it too
      // and takes over the mark.
      if (block->Flags & cefStartsTable) e->Flags |= cefStartsTable;
      DisposeBlock(block);
      if (trace) DbgWriteCacheList(kTraceAddData, e);
      return;
    case trcContainsAndGreater:
      // The rows begin with e's first row and reach past its end: e holds
      // the start of what was asked, so it learns the time asked (and that
      // it starts the table); the part past e goes on without them, so
      // that no search takes that part for the time.
      if (range.UTCmin.Equal(e->TimeRange.UTCmin)) {
        // Example: e covers 10 to 20 and the rows run from 10 to 30. A search for the requested
        // time must find e, which holds row 10; the new block will keep only the rows from 20 on.
        if (!block->RequestedUTC.Empty()) e->AddRequestedUTC(block->RequestedUTC);
        if (block->Flags & cefStartsTable) e->Flags |= cefStartsTable;
        block->RequestedUTCs.DisposeTree();
        block->RequestedUTC.Clear();
        block->Flags &= ~cefStartsTable;
      }
      // Nothing is cut yet. The insert or append that ends the walk has e as the lower neighbour
      // and trims the block against its end.
      e = static_cast<CCacheElem*>(e->next);
      continue;
    case trcEqualAndGreater:
    case trcGreater:
      e = static_cast<CCacheElem*>(e->next);
      continue;
    case trcLessAndEqual:
    case trcLessAndContains:
    case trcLess:
      InsertBefore(block, e);
      // The block may already be disposed at this point; the trace only compares its address with
      // those of the linked blocks.
      if (trace) DbgWriteCacheList(kTraceAddData, block);
      return;
    case trcLessAndGreater: {
      // The rows cover e and reach past it on both sides: the part before
      // e now, the part after it from e's end on.
      InsertBefore(block, e);
      // Example: e covers 10 to 20 and the rows run from 5 to 30. The first part was cut to 5 to
      // 10 and handed over, so a fresh block is filled from the same rows and then cut to 20 to
      // 30.
      block = NewBlock();
      block->Init(request->Time, request->Element, rows);
      // Its rows do not start at the time asked for: that time stays the
      // first part's, so that no search takes this part for it.
      block->RequestedUTCs.DisposeTree();
      block->RequestedUTC.Clear();
      // The new block has no access time yet; without this the next sweep would take it for one
      // long unused.
      block->Access(now);
      block->Trim(e, nullptr);
      // The walk goes on with the range of the second part only. With the old range the following
      // blocks would be compared as if the rows before e were still to be placed.
      range = block->TimeRange;
      e = static_cast<CCacheElem*>(e->next);
      continue;
    }
    }
  }
  // The rows reach past the end of the last block, or the list is empty. Only with a last block is
  // there anything to trim against.
  if (Elements.last != nullptr) {
    AppendAfter(block, static_cast<CCacheElem*>(Elements.last));
  } else {
    EntryTotal += block->Entries();
    Elements.Append(block);
  }
  if (trace) DbgWriteCacheList(kTraceAddData, block);
}

// Writes one line per block and checks the order on the way. "WB" stands for a write-back block
// and takes precedence over "N!", which stands for the marked one. marked is compared by address
// and not read.
void CCache::DbgWriteCacheList(const char* text, const CCacheElem* marked) {
  CServerLock lock;
  dbgcon::WriteStr(text);
  dbgcon::WriteLn();
  const CCacheElem* previous = nullptr;
  for (auto* b = static_cast<const CCacheElem*>(Elements.first); b != nullptr;
       b = static_cast<const CCacheElem*>(b->next)) {
    CTimeRange range;
    b->GetTimeRange(range);
    dbgcon::WriteStr(b->IsWriteBack() ? "WB UTCmin :" : b == marked ? "N! UTCmin :" : "-- UTCmin :");
    dbgcon::WriteStr(StampText(range.UTCmin).c_str());
    dbgcon::WriteStr(" || UTCmax :");
    dbgcon::WriteStr(StampText(range.UTCmax).c_str());
    dbgcon::WriteStr(" || Size : ");
    dbgcon::WriteCard(b->Size);
    dbgcon::WriteStr(" || LastIndex : ");
    dbgcon::WriteInt(b->LastIndex);
    dbgcon::WriteStr(" || ADDRESS : ");
    dbgcon::WriteCard(reinterpret_cast<std::uintptr_t>(b));
    dbgcon::WriteLn();
    if (previous != nullptr) {
      CTimeRange before;
      previous->GetTimeRange(before);
      // A block may start exactly where the previous one ends, as neighbours can share their
      // boundary row; only a start before that end breaks the rule.
      if (range.UTCmin.Less(before.UTCmax)) qk_expr::AssertionFailed("FAsserte");
    }
    previous = b;
  }
}

// Appends the element's current value to the write-back block, which is the last block of the list
// if it exists. A new block is made when there is none or when the current one is full. Caches of
// alarms ignore the call.
void CCache::AddWriteBackData(const qk_def::CUTC& time, double utcBias, double dstBias) {
  if (Kind != ckHistoryValues) return;
  CServerLock lock;
  const double now = CacheNow();
  auto* last = static_cast<CCacheElem*>(Elements.last);
  CCacheElem* block = last != nullptr && last->IsWriteBack() ? last : nullptr;
  bool made = false;
  if (block == nullptr) {
    block = NewBlock();
    block->InitWB(Owner(), nullptr);
    made = true;
  }
  // The full block stays linked and only loses its write-back flag. Its successor repeats the last
  // entry, so that the two ranges meet without a gap; this step therefore adds two entries to the
  // total, the repeated one here and the new one below.
  if (!block->AddWBData(time, utcBias, dstBias)) {
    // Full: it becomes an ordinary block; the next one starts with its
    // last entry (counted, so that the total stays the sum of entries).
    block->Flags &= ~cefWriteBack;
    CCacheElem* full = block;
    block = NewBlock();
    block->InitWB(Owner(), full);
    EntryTotal += block->Entries();
    block->AddWBData(time, utcBias, dstBias);
    made = true;
  }
  // Renews the block with every value, so that a block still being written does not age out.
  block->Access(now);
  EntryTotal += 1;
  // The block is linked once it holds its entry, and the sweep runs only when a block was made,
  // not with each value.
  if (made) {
    Elements.Append(block);
    Sweep();
  }
}

// Moves the write-back time forward without adding an entry; the block's range stays as it is. An
// earlier time is ignored.
void CCache::UpdateWriteBackRequestUTC(const qk_def::CUTC& time) {
  CServerLock lock;
  auto* last = static_cast<CCacheElem*>(Elements.last);
  if (Kind == ckHistoryValues && last != nullptr && last->IsWriteBack() && last->LastWBUTC.Less(time))
    last->LastWBUTC = time;
}

// Ageing takes two sweeps. Example: with a period of 0.5 and the last access at 10.0, a sweep at
// 10.6 only marks the block, and the next one removes it, unless Access has cleared the mark in
// between.
void CCache::Sweep() {
  CServerLock lock;
  const double now = CacheNow();
  const double period = SweepPeriod();
  bool removed = false;
  CCacheElem* oldest = nullptr;
  auto* e = static_cast<CCacheElem*>(Elements.first);
  while (e != nullptr) {
    // Read before the block may be disposed, as its links go with it.
    auto* next = static_cast<CCacheElem*>(e->next);
    if (e->Expired(now, period)) {
      // EntryTotal is unsigned, and taking away more than is left would wrap it to a huge count
      // that stays over the bound.
      EntryTotal -= std::min(EntryTotal, e->Entries());
      Elements.Locate(e);
      Elements.Remove();
      DisposeBlock(e);
      removed = true;
    } else if (oldest == nullptr || e->AccessTime < oldest->AccessTime) {
      oldest = e;
    }
    e = next;
  }
  // The stamp moves with every sweep that removes a block, so that a
  // state kept across any removal is never trusted.
  if (removed) Stamp = Stamp == kNoStamp ? 1.0 : Stamp + 1.0;
  // Over the bound only the block with the oldest access is marked, so a cache that is too large
  // shrinks by one block per sweep, beginning with the next. An access before then still saves the
  // block.
  if (EntryTotal > kCacheEntryBound && oldest != nullptr) oldest->Flags |= cefExpired;
  vtree::CAVLTreeElem* n = nullptr;
  for (bool more = NoData.GetFirst(n); more;) {
    auto* node = static_cast<CNoDataElem*>(n);
    vtree::CAVLTreeElem* following = nullptr;
    // The successor is fetched while the node is still in the tree, since Delete below may take it
    // out.
    more = NoData.GetNext(n, following);
    // The mark is read before a new one is set, so a node marked in this sweep stays until the
    // next.
    bool expired = (node->Flags & cefExpired) != 0;
    if (!expired && now - node->AccessTime > period) node->Flags |= cefExpired;
    if (expired) NoData.Delete(node);
    n = following;
  }
}

// Remembers that a read found nothing from its time on, or back from it, so that the same question
// need not go to the table again. Times after the last stored one are not remembered, because
// values may still be written there.
void CCache::AddNoData(CRequest* request) {
  CServerLock lock;
  const qk_def::CUTC& t = request->Time;
  const bool missing = (request->Status & rsTableMissing) != 0;
  if (Kind == ckHistoryValues) {
    // For the history of values an archived expression is judged by its first period and an
    // alarmed one by its second. A missing table is noted in the element's status instead of in
    // the tree.
    if (PArchived != nullptr && PeriodSet(PArchived, false) && t.Greater(PArchived->LastStoredUTC)) {
      if (missing) PArchived->DBStatus |= dbsNoHistoryData;
      return;
    }
    if (PAlarmed != nullptr && PeriodSet(PAlarmed, true) && t.Greater(PAlarmed->LastStoredUTC)) {
      if (missing) PAlarmed->DBStatus |= dbsNoHistoryData;
      return;
    }
  } else if (PAlarmed != nullptr && PeriodSet(PAlarmed, false) && !PAlarmed->LastAlarmUTC.Empty() &&
             t.Greater(PAlarmed->LastAlarmUTC)) {
    if (missing) PAlarmed->DBStatus |= dbsNoAlarmData;
    return;
  }
  const double now = CacheNow();
  // A read runs one way from its time: finding nothing on from it tells
  // nothing of the rows before it, nor the other way round.
  const DWORD way = (request->Mode & hvrBackward) != 0 ? ndBack : ndOn;
  CNoDataElem key;
  key.Time = t;
  vtree::CAVLTreeElem* found = nullptr;
  // A second result for the same time adds its direction to the node. Example: after a read onward
  // and one backward, both without rows, the node holds ndOn and ndBack.
  if (NoData.Find(&key, found)) {
    auto* node = static_cast<CNoDataElem*>(found);
    node->AccessTime = now;
    node->Flags &= ~cefExpired;
    node->Ways |= way;
    return;
  }
  auto* node = utilkit::StorageNew<CNoDataElem>();
  node->Time = t;
  node->AccessTime = now;
  node->Ways = way;
  NoData.Insert(node);
}

// Answers only for the exact time and only in the direction that was tried: a node with ndBack
// alone does not answer a request for a later value. A mode that names no direction is content
// with either. Only a hit renews the node.
bool CCache::TimeInNoData(const qk_def::CUTC& time, DWORD mode) {
  CServerLock lock;
  CNoDataElem key;
  key.Time = time;
  vtree::CAVLTreeElem* found = nullptr;
  if (!NoData.Find(&key, found)) return false;
  auto* node = static_cast<CNoDataElem*>(found);
  DWORD ways = ndBack | ndOn;
  if (mode & hvrBackward)
    ways = ndBack;
  else if (mode & (hvrLaterValue | hvrNextValue))
    ways = ndOn;
  if ((node->Ways & ways) == 0) return false;
  node->AccessTime = CacheNow();
  node->Flags &= ~cefExpired;
  return true;
}

// ---- Table range -----------------------------------------------------------------------------

void CCache::SetTableRange(bool found, const CTimeRange& range) {
  // Three states are kept apart: crfRangeKnown unset means not yet asked, set with crfNoData means
  // that the table is known to be empty, and set alone means that TableRange is valid.
  CServerLock lock;
  if (found) {
    TableRange = range;
    RangeFlags = (RangeFlags & ~crfNoData) | crfRangeKnown;
  } else {
    TableRange.Clear();
    RangeFlags |= crfNoData | crfRangeKnown;
  }
}

void CCache::InvalidateTimeRange() {
  CServerLock lock;
  TableRange.Clear();
  RangeFlags &= ~(crfNoData | crfRangeKnown | crfMinimumSet | crfMaximumSet);
}

void CCache::UpdateMinTimeRange(const qk_def::CUTC& time) {
  CServerLock lock;
  // The start is replaced by any time given, while UpdateMaxTimeRange only moves the end forward.
  // The range counts as known once both ends have been set, in either order.
  TableRange.UTCmin = RoundedStamp(time);
  RangeFlags |= crfMinimumSet;
  if ((RangeFlags & (crfMinimumSet | crfMaximumSet)) == (crfMinimumSet | crfMaximumSet))
    RangeFlags = (RangeFlags & ~crfNoData) | crfRangeKnown;
}

void CCache::UpdateMaxTimeRange(const qk_def::CUTC& time) {
  CServerLock lock;
  const qk_def::CUTC t = RoundedStamp(time);
  if (TableRange.UTCmax.Less(t)) {
    TableRange.UTCmax = t;
    RangeFlags |= crfMaximumSet;
  }
  if ((RangeFlags & (crfMinimumSet | crfMaximumSet)) == (crfMinimumSet | crfMaximumSet))
    RangeFlags = (RangeFlags & ~crfNoData) | crfRangeKnown;
}

// ---- Requests --------------------------------------------------------------------------------

CRequest* CCache::NewRequest(DWORD kind, DWORD mode, qk_expr::CDataElement* element,
                             const qk_def::CUTC& time, DWORD hintClient) {
  // Makes a request with one hint client and links it into Requests. The client is entered as
  // pending before the request can be seen in the list.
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
  AddPending(hintClient);
  CServerLock lock;
  // In ascending order of time: before the first later request.
  vlist::CListElem* e = nullptr;
  // The comparison is strict, so a request goes behind those already waiting for the same time: a
  // new 7 put into 5, 7, 9 lands between 7 and 9.
  for (bool more = Requests.GetFirst(e); more; more = Requests.GetNext(e)) {
    if (time.Less(static_cast<CRequest*>(e)->Time)) {
      Requests.Insert(r); // before the current element
      return r;
    }
  }
  Requests.Append(r);
  return r;
}

// Queues a read at the element's table. For an alarmed element the kind selects between value
// table and alarm table, which relies on the history kinds being numbered first. The result is
// false only when there is no table; a merged request counts as queued.
bool CCache::AddRequest(DWORD kind, DWORD mode, DWORD hintClient, const qk_def::CUTC& time) {
  CTableTreeElem* table = nullptr;
  {
    CServerLock lock;
    if (PArchived != nullptr)
      table = PArchived->PTable;
    else if (PAlarmed != nullptr)
      table = kind <= rqHistoryTimeRange ? PAlarmed->PTable : PAlarmed->PAlarmTable;
  }
  if (table == nullptr) return false;
  CRequest* r = NewRequest(kind, mode, Owner(), time, hintClient);
  bool merged = false;
  // The request is already in Requests when the table gets it. The lock is not held across the
  // call.
  table->AddReadRequest(r, merged);
  if (merged) {
    // Its hint clients went to the request already queued.
    CServerLock lock;
    // Freed only if it is still listed.
    if (Requests.Locate(r)) {
      Requests.Remove();
      FreeRequest(r);
    }
  }
  return true;
}

bool CCache::AddDataRequest(DWORD mode, DWORD hintClient, const qk_def::CUTC& time) {
  if (Kind < ckHistoryValues || Kind > ckAggregatedAlarms) return false;
  // The array is indexed by Kind - 1, so the three kinds have to stay consecutive and in this
  // order, starting at 1.
  const DWORD kinds[] = {rqHistoryData, rqAlarmListData, rqAggregatedAlarmData};
  return AddRequest(kinds[Kind - 1], mode, hintClient, time);
}

bool CCache::AddTimeRangeRequest(DWORD mode, DWORD hintClient) {
  if (Kind < ckHistoryValues || Kind > ckAggregatedAlarms) return false;
  const DWORD kinds[] = {rqHistoryTimeRange, rqAlarmListTimeRange, rqAggregatedAlarmTimeRange};
  return AddRequest(kinds[Kind - 1], mode, hintClient, qk_def::CUTC{});
}

// A request that is not in this cache's list is left alone. Otherwise its hint clients stop being
// pending before their list is freed with it.
void CCache::DeleteRequest(CRequest* request) {
  CServerLock lock;
  if (!Requests.Locate(request)) return;
  for (vlist::CListElem* h = request->HintClientList.first; h != nullptr;
       h = h == request->HintClientList.last ? nullptr : h->next)
    DeletePending(static_cast<CHintClientElem*>(h)->Id);
  Requests.Locate(request);
  Requests.Remove();
  FreeRequest(request);
}

// Matches the mode and both parts of the time exactly; the hint client plays no role, as a request
// may serve several.
bool CCache::IsRequsted(DWORD mode, DWORD, const qk_def::CUTC& time) {
  CServerLock lock;
  for (vlist::CListElem* e = Requests.first; e != nullptr; e = e == Requests.last ? nullptr : e->next) {
    auto* r = static_cast<CRequest*>(e);
    if (r->Mode == mode && r->Time.JulianDate == time.JulianDate && r->Time.Sequence == time.Sequence)
      return true;
  }
  return false;
}

bool CCache::IsPending(DWORD hintClient) {
  CServerLock lock;
  CPendingElem key;
  key.Id = hintClient;
  vtree::CAVLTreeElem* found = nullptr;
  return Pending.Find(&key, found);
}

// Test and insertion happen under one lock, so two threads cannot both enter the same id.
// IsPending locks again inside it, which means that CServerLock has to allow nested use by one
// thread.
void CCache::AddPending(DWORD hintClient) {
  CServerLock lock;
  if (IsPending(hintClient)) return;
  auto* p = utilkit::StorageNew<CPendingElem>();
  p->Id = hintClient;
  Pending.Insert(p);
}

void CCache::DeletePending(DWORD hintClient) {
  CServerLock lock;
  CPendingElem key;
  key.Id = hintClient;
  vtree::CAVLTreeElem* found = nullptr;
  // Remove only unlinks the node and hands it back, so it is freed here. An id is entered once
  // however often it was added; the first deletion ends its pending state.
  if (Pending.Remove(&key, found)) rtbase::StorageFree(found);
}

// The order of the tests is the ranking when several bits are set: success together with a timeout
// counts as success. A status with none of the bits is reported as a database error.
DWORD RequestResult(DWORD status) {
  if (status & rsSuccess) return hrSuccess;
  if (status & rsNoData) return hrNoData;
  if (status & rsTimeout) return hrTimeout;
  if (status & rsError) return hrDatabaseError;
  if (status & rsConnectionLost) return hrConnectionLost;
  return hrDatabaseError;
}

// Reports a finished request to each of its hint clients. The request must carry a result and at
// least one client. It is not freed here.
void NotifyRequestResult(CRequest* request) {
  const bool range = request->Kind == rqHistoryTimeRange || request->Kind == rqAlarmListTimeRange ||
                     request->Kind == rqAggregatedAlarmTimeRange;
  const DWORD kind = range ? qk_expr::denkHistory2 : qk_expr::denkHistory;
  qk_expr::THistoryNotify n;
  // Kinds are told apart by comparing their numbers, so they have to stay grouped: values first,
  // then alarm lists, then aggregated alarms.
  n.RequestKind = request->Kind <= rqHistoryTimeRange   ? nrHistory
                  : request->Kind <= rqAlarmListTimeRange ? nrAlarmList
                                                          : nrAggregatedAlarms;
  DWORD status = 0;
  {
    // Status and range are copied under one lock so that they belong together; the notifications
    // below run without it.
    CServerLock lock;
    status = request->Status;
    if (range && (status & rsSuccess)) {
      n.From = request->ReadRange.UTCmin;
      n.To = request->ReadRange.UTCmax;
    }
  }
  n.Result = RequestResult(status);
  if (!(status & rsResults)) qk_expr::AssertionFailed("FALSE");
  // Recorded before any client hears of the result, so that a client that asks again at once finds
  // the time already known as empty.
  if (n.Result == hrNoData && request->PCache != nullptr) request->PCache->AddNoData(request);
  qk_comp::CCompiler* compiler = PDBServer ? PDBServer->PCompiler : nullptr;
  if (request->HintClientList.IsEmpty()) qk_expr::AssertionFailed("HintClientList.Items > 0");
  if (compiler) compiler->StartDENotifying(kind, false, nullptr);
  vlist::CListElem* e = nullptr;
  for (bool more = request->HintClientList.GetFirst(e); more;
       more = request->HintClientList.GetNext(e)) {
    const DWORD id = static_cast<CHintClientElem*>(e)->Id;
    // Cleared before the notification, otherwise a client that reacts with a new request would
    // still be seen as pending. This also happens when there is no compiler to notify.
    if (request->PCache) request->PCache->DeletePending(id);
    n.Hint = id;
    // The same structure goes to each client with only Hint changed.
    if (compiler) compiler->DENotify(kind, request->Element, &n);
  }
  if (compiler) compiler->DENotified(kind);
}

} // namespace qk_db
