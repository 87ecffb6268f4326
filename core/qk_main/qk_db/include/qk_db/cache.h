// The history caches: the result codes of the history and alarm
// questions, the read requests that wait for the database, and the cache
// of an element: its blocks of rows read back or archived (merged so that
// they never overlap, swept when idle), the times at which the table holds
// nothing, the hint clients pending while a read is in flight, the time
// range of the element's rows, the searches that answer readers (by time,
// previous and next values with a sequential state) and the notification
// of a read's end.
//
// Ownership: a cache owns its blocks, its requests, its pending hint
// clients and its no-data times; a request owns its hint-client entries.
// The table's read queues and the read recordsets only hold references to
// requests. A reader's sequential state names a block of the cache; it is
// used only while the cache's stamp is the one it carries and the block is
// still one of the cache's.
// Threads: every operation takes the server's lock (recursive), so the
// read connection's worker (AddData, AddNoData), the readers' threads and
// the GUI thread (write-back, notifications) may call them;
// NotifyRequestResult runs on the GUI thread.
// Errors: result codes below; a request without a result bit answers
// hrDatabaseError.
#pragma once

#include <cfloat>

#include "qk/types.h"
#include "qk_db/cache_blocks.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"

namespace qk_expr {
class CDataElement;
class CHistoricalValueInfo;
struct TSequentialState;
}

namespace qk_db {

using qk::DWORD;
using qk::INT;

// Result codes of history and alarm questions.
inline constexpr DWORD hrSuccess = 0;
inline constexpr DWORD hrNoData = 0x212004EB;
inline constexpr DWORD hrPending = 0x61201403;
inline constexpr DWORD hrTimeout = 0x612014ED;
inline constexpr DWORD hrDatabaseError = 0xE12014E6;
inline constexpr DWORD hrNoTimeNoState = 0xE12014E8;
inline constexpr DWORD hrConnectionLost = 0xE12014E9;

// Status bits of a read request.
inline constexpr DWORD rsNew = 1u << 0;
inline constexpr DWORD rsExecuting = 1u << 1;
inline constexpr DWORD rsSuccess = 1u << 2;
inline constexpr DWORD rsNoData = 1u << 3;
inline constexpr DWORD rsTimeout = 1u << 4;
inline constexpr DWORD rsError = 1u << 5;
inline constexpr DWORD rsConnectionLost = 1u << 6;
inline constexpr DWORD rsTableMissing = 1u << 7;
// The bits of a read's end.
inline constexpr DWORD rsResults = rsSuccess | rsNoData | rsTimeout | rsError | rsConnectionLost;

// Kinds of caches.
enum TCacheKind : DWORD { ckHistoryValues = 1, ckAlarmList = 2, ckAggregatedAlarms = 3 };

// Range flags of a cache.
inline constexpr DWORD crfNoData = 1u << 3;
inline constexpr DWORD crfRangeKnown = 1u << 4;
inline constexpr DWORD crfMinimumSet = 1u << 5;
inline constexpr DWORD crfMaximumSet = 1u << 6;

// Record kinds of a read's notification (qk_expr::THistoryNotify, kinds
// qk_expr::denkHistory for data, denkHistory2 for time ranges): history
// values, alarm list, aggregated alarms.
enum : DWORD { nrHistory = 1, nrAlarmList = 2, nrAggregatedAlarms = 3 };

// The sequential states of a reader (its index word) besides an index.
inline constexpr INT seqNoData = -5;
inline constexpr INT seqNextPending = -4;
inline constexpr INT seqPrevPending = -3;
inline constexpr INT seqTimePending = -2;

// The cache's stamp before a sweep first removed a block.
inline constexpr double kNoStamp = DBL_MAX;
// Entries the blocks of a cache may hold before the least recently read
// block is marked for the next sweep.
inline constexpr DWORD kCacheEntryBound = 50000;

// Hint-client id of an entry not yet given one.
inline constexpr DWORD kNoHintClient = 0xFFFFFFFFu;

class CCache;
class CDBArchivedExpression;
class CDBAlarmedExpression;

// One hint client of a request.
class CHintClientElem : public vlist::CListElem {
public:
  DWORD Id = kNoHintClient;
};

// One read request. Made by its cache; freed with FreeRequest.
class CRequest : public vlist::CListElem {
public:
  DWORD Kind = 0;   // TRequestKind (recordsets.h)
  DWORD Status = 0; // rs... bits
  DWORD Mode = 0;   // the reader's request set
  vlist::CList HintClientList;
  qk_def::CUTC Time; // empty for a time-range request
  qk_expr::CDataElement* Element = nullptr;
  CCache* PCache = nullptr;
  CTimeRange ReadRange;
};

// A hint client with a read in flight.
class CPendingElem : public vtree::CAVLTreeElem {
public:
  DWORD Id = kNoHintClient;
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
};

// The ways a read from a time found nothing: back (at or before it), on
// (at or after it).
inline constexpr DWORD ndBack = 1u << 0;
inline constexpr DWORD ndOn = 1u << 1;

// A time from which the table holds nothing for the element, one way or
// both.
class CNoDataElem : public vtree::CAVLTreeElem {
public:
  qk_def::CUTC Time;
  DWORD Flags = 0; // cefExpired
  DWORD Ways = 0;  // ndBack, ndOn
  double AccessTime = 0.0;
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
};

class CCache {
public:
  DWORD Kind = 0; // TCacheKind
  DWORD RangeFlags = 0;
  CDBArchivedExpression* PArchived = nullptr;
  CDBAlarmedExpression* PAlarmed = nullptr;
  CTimeRange TableRange;
  vlist::CBList Elements; // of CCacheElem, in time order; owned
  vtree::CAVLTree Pending;
  vtree::CAVLTree NoData; // of CNoDataElem
  vlist::CList Requests;  // of CRequest, owned
  DWORD EntryTotal = 0;
  double Stamp = kNoStamp;
  // The debug profiler's measurement between two questions (0: none).
  DWORD ProfilerHandle = 0;

  CCache() = default;
  CCache(const CCache&) = delete;
  CCache& operator=(const CCache&) = delete;

  void Init(DWORD kind, CDBArchivedExpression* archived = nullptr,
            CDBAlarmedExpression* alarmed = nullptr);
  // Frees the blocks, the no-data times, the requests (with their hint
  // clients) and the pending set.
  void Done();
  // The owner as a data element (null: none).
  qk_expr::CDataElement* Owner() const;

  // --- Data entering the cache -------------------------------------------------------
  // The rows of a read for request: a new block merged into the list.
  // startsTable: the read ran from at or before the table's first row.
  // tableEnd: of a forward history read, the table's last row as the read
  // knew it (empty otherwise); when the rows reach it, the block that ends
  // there is marked cefEndsTable.
  // False when no row could be kept (the read then found no data).
  bool AddData(CRequest* request, CRowSource& rows, bool startsTable,
               const qk_def::CUTC& tableEnd = qk_def::CUTC{});
  // The read for request found nothing.
  void AddNoData(CRequest* request);
  // A value the element has just archived (history caches).
  void AddWriteBackData(const qk_def::CUTC& time, double utcBias, double dstBias);
  void UpdateWriteBackRequestUTC(const qk_def::CUTC& time);
  // Removes what two sweeps found idle; marks the least recently read
  // block when the cache holds more than kCacheEntryBound entries.
  void Sweep();
  // Whether a read from time found nothing the way a question of mode
  // looks (one at the time itself: either way).
  bool TimeInNoData(const qk_def::CUTC& time, DWORD mode);
  // Debug output: text, then one line a block (marked: the block just
  // added); a block that starts before the previous one ends is an
  // assertion.
  void DbgWriteCacheList(const char* text, const CCacheElem* marked);

  // --- The table range ---------------------------------------------------------------
  // What a time-range read found: the element's rows span range, or
  // (found false) the table holds nothing for the element.
  void SetTableRange(bool found, const CTimeRange& range);
  void InvalidateTimeRange();
  void UpdateMinTimeRange(const qk_def::CUTC& time);
  void UpdateMaxTimeRange(const qk_def::CUTC& time);

  // --- Questions (reader's thread) -----------------------------------------------------
  // time and state may be null. info of an alarm cache is a
  // qk_data::CSingleEventAlarmValueInfo (aggregated: CAlarmValueInfo).
  DWORD GetHistoricalValue(qk_def::TValue* value, qk::INT index, DWORD mode,
                           const qk_def::CUTC* time, qk_expr::TSequentialState* state,
                           DWORD hintClient, qk_expr::CHistoricalValueInfo* info);
  DWORD GetAlarmEvent(DWORD mode, const qk_def::CUTC* time, qk_expr::TSequentialState* state,
                      DWORD hintClient, qk_expr::CHistoricalValueInfo* info);
  DWORD GetTimeRange(DWORD mode, DWORD hintClient, qk_expr::CHistoricalValueInfo* info);
  DWORD GetTimeData(DWORD mode, const qk_def::CUTC& time, DWORD hintClient,
                    qk_expr::CHistoricalValueInfo* info, qk_def::TValue* value);
  DWORD GetPrevData(DWORD mode, const qk_def::CUTC* time, qk_expr::TSequentialState* state,
                    DWORD hintClient, qk_expr::CHistoricalValueInfo* info, qk_def::TValue* value);
  DWORD GetNextData(DWORD mode, const qk_def::CUTC* time, qk_expr::TSequentialState* state,
                    DWORD hintClient, qk_expr::CHistoricalValueInfo* info, qk_def::TValue* value);

  // --- Searches (lock held) ------------------------------------------------------------
  bool GetCacheByTime(const qk_def::CUTC& time, DWORD mode, const qk_expr::TSequentialState* state,
                      CCacheElem*& block);
  bool GetCacheTimeIndex(const qk_def::CUTC& time, DWORD mode, CCacheElem* block, DWORD& index);
  bool GetCacheData(CCacheElem* block, DWORD index, qk_expr::CHistoricalValueInfo* info,
                    qk_def::TValue* value);
  bool GetPrevCache(CCacheElem* block, CCacheElem*& prev);
  bool GetNextCache(CCacheElem* block, CCacheElem*& next);

  // --- Requests ----------------------------------------------------------------------
  // A new request of this cache for element, filed in its request list
  // (time order) with the hint client pending.
  CRequest* NewRequest(DWORD kind, DWORD mode, qk_expr::CDataElement* element,
                       const qk_def::CUTC& time, DWORD hintClient);
  // A request of the owner handed to its table; false (nothing filed)
  // when the owner has no table for it.
  bool AddRequest(DWORD kind, DWORD mode, DWORD hintClient, const qk_def::CUTC& time);
  bool AddDataRequest(DWORD mode, DWORD hintClient, const qk_def::CUTC& time);
  bool AddTimeRangeRequest(DWORD mode, DWORD hintClient);
  // Unlinks and frees a request of this cache; its hint clients stop
  // being pending.
  void DeleteRequest(CRequest* request);
  bool IsRequsted(DWORD mode, DWORD hintClient, const qk_def::CUTC& time);
  bool IsPending(DWORD hintClient);
  void AddPending(DWORD hintClient);
  void DeletePending(DWORD hintClient);

private:
  CCacheElem* NewBlock() const;
  void DisposeBlock(CCacheElem* block);
  void InsertBefore(CCacheElem* block, CCacheElem* next);
  void AppendAfter(CCacheElem* block, CCacheElem* last);
  // Merges a new block of request's rows into the list (lock held).
  void MergeBlock(CRequest* request, CRowSource& rows, CCacheElem* block);
  // Marks the block that ends at the table's last row end (lock held).
  void MarkTableEnd(const qk_def::CUTC& end);
  // Whether the block is one of this cache's.
  bool Holds(const CCacheElem* block) const;
  // Whether the block begins with the table's first row (lock held): it is
  // the first block and was read from the table's start (cefStartsTable),
  // so nothing of the table lies before its first entry.
  bool FirstOfTable(const CCacheElem* block) const;
  // Whether the table holds nothing at or before time (lock held): the
  // first block begins with the table's first row, later than time.
  bool NothingUpTo(const qk_def::CUTC& time) const;
  // Whether the block ends with the table's last row (lock held): it is the
  // last block, carries cefEndsTable, and nothing was archived after its
  // end since (neither the element's last archived time, nor the table's
  // last row, which every row this process archives moves, nor the
  // element's known range reaches past it).
  bool LastOfTable(const CCacheElem* block) const;
  // A read to file once the lock is left.
  struct TPendingRead {
    bool File = false;
    qk_def::CUTC Time;
  };
  // The answer "pending" of a sequential read (lock held): the state
  // records the search and the read to file.
  DWORD SequentialPending(qk::INT index, CCacheElem* block, const qk_def::CUTC& searched,
                          TPendingRead& file, qk_expr::CHistoricalValueInfo* info);
  // Files the read (lock not held): pending, or hrDatabaseError when the
  // owner has no table; without a read the answer stays.
  DWORD FileRead(DWORD answer, const TPendingRead& file, DWORD mode, DWORD hintClient);
  DWORD TimeDataLocked(DWORD mode, const qk_def::CUTC& t, TPendingRead& file,
                       qk_expr::CHistoricalValueInfo* info, qk_def::TValue* value);
  DWORD GetPrevDataLocked(DWORD mode, const qk_def::CUTC* time, qk_expr::TSequentialState* state,
                          TPendingRead& file, qk_expr::CHistoricalValueInfo* info,
                          qk_def::TValue* value);
  DWORD GetNextDataLocked(DWORD mode, const qk_def::CUTC* time, qk_expr::TSequentialState* state,
                          TPendingRead& file, qk_expr::CHistoricalValueInfo* info,
                          qk_def::TValue* value);
};

// Now for the caches: the Julian date of the application's current time
// step (0 without a server or compiler). On the server's thread it is read
// from the compiler and kept in the server's StepJD; other threads (the
// read worker, readers of their own) get that copy.
double CacheNow();

// Frees a request that is in no list: its hint-client entries, then it.
void FreeRequest(CRequest* request);

// The result code that a request's status bits give (no result bit:
// hrDatabaseError).
DWORD RequestResult(DWORD status);

// Tells the request's hint clients its result (notification kind 2 for
// data requests, 3 for time-range requests) through the compiler's
// notifier; each hint client stops being pending. GUI thread.
void NotifyRequestResult(CRequest* request);

} // namespace qk_db
