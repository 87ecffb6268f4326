// The history caches: the result codes of the history and alarm
// questions, the read requests that wait for the database and the cache
// of an element that files them, keeps its hint clients pending while a
// read is in flight, learns the time range of the element's rows and
// notifies the hint clients when the read has ended.
//
// Ownership: a cache owns its requests, its pending hint clients and its
// no-data times; a request owns its hint-client entries. The table's read
// queues and the read recordsets only hold references to requests.
// Threads: every operation takes the server's lock (recursive), so the
// read connection's worker, the readers' threads and the GUI thread may
// call them; NotifyRequestResult runs on the GUI thread.
// Errors: result codes below; a request without a result bit answers
// hrDatabaseError.
#pragma once

#include "qk/types.h"
#include "qk_net/utc.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"

namespace qk_expr {
class CDataElement;
}

namespace qk_db {

using qk::DWORD;

// Result codes of history and alarm questions.
inline constexpr DWORD hrSuccess = 0;
inline constexpr DWORD hrNoData = 0x212004EB;
inline constexpr DWORD hrPending = 0x61201403;
inline constexpr DWORD hrTimeout = 0x612014ED;
inline constexpr DWORD hrDatabaseError = 0xE12014E6;
inline constexpr DWORD hrNoTimeNoState = 0xE12014E8;
inline constexpr DWORD hrConnectionLost = 0xE12014E9;

// First and last time stamp of a range.
struct CTimeRange {
  qk_def::CUTC First;
  qk_def::CUTC Last;
};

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

// Hint-client id of an entry not yet given one.
inline constexpr DWORD kNoHintClient = 0xFFFFFFFFu;

class CCache;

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

class CCache {
public:
  DWORD Kind = 0; // TCacheKind
  DWORD RangeFlags = 0;
  CTimeRange TableRange;
  vtree::CAVLTree Pending;
  vlist::CList Requests; // of CRequest, owned

  CCache() = default;
  CCache(const CCache&) = delete;
  CCache& operator=(const CCache&) = delete;

  void Init(DWORD kind) { Kind = kind; }
  // Frees the requests (with their hint clients) and the pending set.
  void Done();

  // A new request of this cache for element, filed in its request list
  // (time order) with the hint client pending.
  CRequest* NewRequest(DWORD kind, DWORD mode, qk_expr::CDataElement* element,
                       const qk_def::CUTC& time, DWORD hintClient);
  // Unlinks and frees a request of this cache.
  void DeleteRequest(CRequest* request);
  bool IsPending(DWORD hintClient);
  void DeletePending(DWORD hintClient);

  // What a time-range read found: the element's rows span range, or
  // (found false) the table holds nothing for the element.
  void SetTableRange(bool found, const CTimeRange& range);
  void InvalidateTimeRange();
};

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
