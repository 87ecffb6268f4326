// The read recordsets: one read of a table on its read connection. Data
// reads widen their time window (1, 3, 9, 27 ... steps of at least a day)
// until they find more than one row or pass the table's range; time-range
// reads run once. The results go to the requests (status bits) and their
// caches under the server's lock.
#include "server_lock.h"
#include "text_util.h"
#include "qk_db/recordsets.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "odbclink/connection.h"
#include "qk_db/cache.h"
#include "qk_db/connection.h"
#include "qk_db/server.h"
#include "qk_expr/tree.h"
#include "utilkit/storage_new.h"
#include "w32/thread.h"

namespace qk_db {

using namespace detail;

namespace {

// The search goes on behind the inserted text, so a replacement that contains the searched text
// does not lead to an endless loop. The searched text must not be empty, as that would match at
// every position.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
    text.replace(p, what.size(), with);
  return text;
}

// The time-range fields read back.
constexpr const char* kMinField = "MIN_UTC";
constexpr const char* kMaxField = "MAX_UTC";
// MAX_S_UTC must stay the first entry: TimeRangeResult lets it decide whether there is a range at
// all.
constexpr const char* kMaxFields[] = {"MAX_S_UTC", "MAX_F_UTC", "MAX_C_UTC"};

} // namespace

// Takes either one request or a list. The references of the list are made anew, so the caller may
// dispose its own list while the read is still running; the requests themselves are shared.
void CDBRecordset::InitDBRecordset(DWORD kind, CRequest* request, vlist::CList* requests,
                                   CTableTreeElem* table, const char* statement,
                                   const qk_def::CUTC& start, double window) {
  ReadKind = kind;
  PRequest = request;
  if (requests != nullptr) {
    for (vlist::CListElem* e = requests->first; e != nullptr;
         e = e == requests->last ? nullptr : e->next) {
      auto* r = utilkit::StorageNew<CRequestRefElem>();
      r->PRequest = static_cast<CRequestRefElem*>(e)->PRequest;
      Requests.Append(r);
    }
  }
  PTable = table;
  Start = start;
  Window = window;
  const std::uint32_t handle = odbclink::NewObjectHandle();
  char name[64] = {};
  if (kind >= rqHistoryData && kind <= rqAggregatedAlarmTimeRange) {
    // The kind serves as a 1-based index, so the prefixes must keep the order of the kinds. The
    // handle follows in hexadecimal and tells the names apart: handle 26 ends in 1A.
    std::snprintf(name, sizeof name, "%s%X", kRecordsetPrefixes[kind - 1], unsigned(handle));
  } else {
    qk_expr::AssertionFailed("FALSE");
  }
  Init(handle, odbclink::ckRecordset, nullptr, nullptr, DWORD(std::strlen(name)), name,
       kReadRowLimit, statement, table != nullptr ? table->PReadConnection : nullptr,
       PDBServer, 0);
}

// Must be called before the memory is released. It frees the references but not the requests.
void CDBRecordset::Done() {
  Requests.DisposeList();
  std::vector<std::string>().swap(Statements); // released without a destructor
  PRequest = nullptr;
  odbclink::CRecordset::Done();
}

// Runs the statement and puts the outcome into the requests. Success means that the statement was
// executed; whether there were rows, none, or a failed fetch is told by the request status alone.
std::int32_t CDBRecordset::Open() {
  std::int32_t rc = odbclink::rcInvalidHandle;
  // The fetch of the first block of the last data statement: the rows stay
  // in the fields for the results.
  std::int32_t first = odbclink::rcNoData;
  bool startsTable = false;
  // Of a forward history read: the table's last row as the read knows it.
  qk_def::CUTC tableEnd;
  if (PConnection == nullptr || PSQLCommand == nullptr || PTable == nullptr) {
    qk_expr::AssertionFailed("PConnection != 0 && PSQLCommand != 0");
  } else {
    if (HStmt != nullptr) Close();
    const std::string statement = Text(PSQLCommand);
    // Closes the previous execution first, since each widened window uses the same fields and
    // statement handle, and records the text that is really sent.
    auto run = [&](const std::string& sql) {
      Close();
      Statements.push_back(sql);
      std::uint32_t count = 0;
      return PConnection->Execute(DWORD(sql.size()), sql.c_str(), &Fields, true, false, RowsetSize,
                                  PRowStatus, &RowsFetched, HStmt, count);
    };
    if (ReadKind == rqHistoryData || ReadKind == rqAlarmListData ||
        ReadKind == rqAggregatedAlarmData) {
      CTimeRange range;
      {
        CServerLock lock;
        // A copy, so that the loop runs without the lock and against bounds that do not move.
        range = PTable->TableRange;
      }
      // Tells the cache that the read began at or before the table's first row.
      startsTable = Start.LessOrEqual(range.UTCmin);
      // A start before the first row is moved up to it, which saves reads of windows that must be
      // empty.
      qk_def::CUTC from = Start.Less(range.UTCmin) ? range.UTCmin : Start;
      qk_def::CUTC to = from;
      double factor = 1.0, step = 0.0;
      const bool backward = Window < 0;
      if (ReadKind == rqHistoryData && !backward) tableEnd = range.UTCmax;
      if (!backward) {
        step = Window > 1.0 ? Window : 1.0;
        // The highest sequence takes in the rows that share the end's Julian date. Going backward,
        // the end is the lower bound and gets 0 for the same reason.
        to.Sequence = 0xFFFFFFFFu;
      } else {
        step = Window < -1.0 ? Window : -1.0;
        // Going backward from beyond the last row, the steps are counted from that row. The start
        // bound itself stays where it was.
        if (to.Greater(range.UTCmax)) to = range.UTCmax;
        to.Sequence = 0;
      }
      const std::string fromText = StampText(from);
      for (;;) {
        // The steps add up while the start stays fixed, so a window contains the one before it.
        // With a step of 1 day the end lies 1, then 4, then 13 days from where it began.
        to.JulianDate += factor * step;
        rc = run(ReplaceAll(ReplaceAll(statement, kBoundStart, fromText), kBoundEnd, StampText(to)));
        if (!odbclink::Succeeded(rc)) break;
        first = MoveToFirst();
        if (first != odbclink::rcSuccess && first != odbclink::rcNoData) break;
        // A single row does not end the search, as there may be just the one at the start itself.
        if (first == odbclink::rcSuccess && RowsFetched > 1) break;
        // The window has reached the table's end in its direction, so the last result counts, even
        // with one row or none.
        if (backward ? to.LessOrEqual(range.UTCmin) : to.GreaterOrEqual(range.UTCmax)) break;
        factor *= 3.0;
        w32::Sleep(0);
      }
    } else {
      rc = run(statement);
    }
  }
  if (odbclink::Succeeded(rc)) {
    if (ReadKind == rqHistoryData)
      HistoryDataResult(first, startsTable, tableEnd);
    else if (ReadKind == rqAlarmListData || ReadKind == rqAggregatedAlarmData)
      AlarmDataResult(first, startsTable);
    else
      TimeRangeResult();
    return odbclink::rcSuccess;
  }
  if (PConnection != nullptr &&
      ConnectionStatusHas(*PConnection, odbclink::stConnectionLost | odbclink::stLossDetected)) {
    // Said here, on the worker: by the time the failure reaches the GUI
    // thread the connection may be back.
    ForEachRequest([](CRequest* q) {
      CServerLock lock;
      q->Status = (q->Status & ~rsExecuting) | rsConnectionLost;
    });
  } else if (PConnection != nullptr && PTable != nullptr &&
             TableMissingAfterFailure(PConnection, PTable->TableName())) {
    ForEachRequest([](CRequest* q) {
      CServerLock lock;
      q->Status = (q->Status & ~rsExecuting) | rsNoData | rsTableMissing;
    });
  }
  // A statement that did not succeed must not be reported as opened, so a plain success code is
  // replaced here.
  return rc == odbclink::rcSuccess ? odbclink::rcError : rc;
}

// Takes the server's lock itself; its callers hold none of their own at that point.
void CDBRecordset::FetchFailed(CRequest* request) {
  const bool lost = ConnectionStatusHas(*PConnection, odbclink::stConnectionLost);
  CServerLock lock;
  request->Status = (request->Status & ~rsExecuting) | (lost ? rsConnectionLost : rsError);
}

// Turns the first fetch into one answer: rows kept by the cache give rsSuccess, none found or none
// kept rsNoData, any other code an error. The cache is filled before the status is set, so a
// request marked successful finds its rows there.
void CDBRecordset::DataResult(CRequest* request, std::int32_t first, bool startsTable,
                              const qk_def::CUTC& tableEnd) {
  if (first == odbclink::rcSuccess && RowsFetched > 0) {
    // The rows enter the cache (it locks for itself); rows of which none
    // could be kept answer no data.
    CRecordsetRows rows(*this);
    const bool kept = request->PCache != nullptr &&
                      request->PCache->AddData(request, rows, startsTable, tableEnd);
    if (!kept && request->PCache != nullptr) request->PCache->AddNoData(request);
    CServerLock lock;
    request->Status = (request->Status & ~rsExecuting) | (kept ? rsSuccess : rsNoData);
  } else if (first == odbclink::rcSuccess || first == odbclink::rcNoData) {
    if (request->PCache != nullptr) request->PCache->AddNoData(request);
    CServerLock lock;
    request->Status = (request->Status & ~rsExecuting) | rsNoData;
  } else {
    FetchFailed(request);
  }
}

void CDBRecordset::HistoryDataResult(std::int32_t first, bool startsTable,
                                     const qk_def::CUTC& tableEnd) {
  StartsTable = startsTable;
  if (Requests.IsEmpty()) {
    qk_expr::AssertionFailed("! TableRqList.Empty()");
    return;
  }
  // The group shares one result, and each request picks its rows out of the same fetched block.
  ForEachRequest([&](CRequest* q) { DataResult(q, first, startsTable, tableEnd); });
}

void CDBRecordset::AlarmDataResult(std::int32_t first, bool startsTable) {
  StartsTable = startsTable;
  if (PRequest == nullptr) {
    qk_expr::AssertionFailed("PRequest != 0");
    return;
  }
  // Alarm reads pass an empty table end; it is known for forward history reads only.
  DataResult(PRequest, first, startsTable, qk_def::CUTC{});
}

void CDBRecordset::TimeRangeResult() {
  if (PRequest == nullptr) {
    qk_expr::AssertionFailed("PRequest != 0");
    return;
  }
  const std::int32_t first = MoveToFirst();
  if (first != odbclink::rcSuccess && first != odbclink::rcNoData) {
    FetchFailed(PRequest);
    return;
  }
  // A missing field leaves isNull true and so counts as no value. An unreadable stamp leaves out
  // unchanged.
  auto stamp = [&](const char* name, qk_def::CUTC& out, bool& isNull) {
    odbclink::CField* f = nullptr;
    std::uint32_t index = 0;
    isNull = true;
    if (!GetPFieldName(name, f, index)) {
      qk_expr::AssertionFailed("b");
      return;
    }
    char text[kTextColumnSize + 1] = {};
    if (f->Value.GetString(0, kTextColumnSize, text, isNull) && !isNull) ParseStamp(text, out);
  };
  CTimeRange range;
  bool noMaximum = true;
  if (first == odbclink::rcSuccess && RowsFetched > 0) {
    bool isNull = true;
    stamp(kMinField, range.UTCmin, isNull);
    if (ReadKind == rqAlarmListTimeRange) {
      for (const char* name : kMaxFields) {
        qk_def::CUTC t;
        stamp(name, t, isNull);
        // Compares pointers, which works because name runs over the array itself. A NULL here
        // means no data, even if a finish or confirmation stamp was found.
        if (name == kMaxFields[0]) noMaximum = isNull;
        if (!t.Empty() && t.Greater(range.UTCmax)) range.UTCmax = t;
      }
    } else {
      stamp(kMaxField, range.UTCmax, isNull);
      noMaximum = isNull;
    }
  }
  // Held to the end, so that the range in the cache and the status of the request change together.
  CServerLock lock;
  CCache* cache = PRequest->PCache;
  if (noMaximum) {
    if (cache) cache->SetTableRange(false, CTimeRange{});
    PRequest->Status = (PRequest->Status & ~rsExecuting) | rsNoData;
  } else {
    PRequest->ReadRange = range;
    if (cache) cache->SetTableRange(true, range);
    PRequest->Status = (PRequest->Status & ~rsExecuting) | rsSuccess;
  }
}

} // namespace qk_db
