// The read recordsets of a database: the SELECT statements of a table's
// read requests, opened by the read connection's worker, whose rows are
// fetched into the history caches under the server's lock; their
// completion reaches the table through the server's messages 15124 to
// 15126 and 15194 to 15196 (RecordsetNotify of the recordset's table).
//
// Ownership: a recordset belongs to its table's read connection from the
// read pass until the table deletes it when its end message arrives (or
// the connection ends); it owns its references to the requests, not the
// requests. Threads: made on the GUI thread, opened by the read
// connection's worker, ended on the GUI thread.
#pragma once

#include "odbclink/command.h"
#include "qk/types.h"
#include "qk_net/utc.h"
#include "utilkit/list.h"
#include "qk_db/table.h"

#include <string>
#include <vector>

namespace qk_db {

using qk::DWORD;


// Kinds of reads (and of the requests they serve).
enum TRequestKind : DWORD {
  rqHistoryData = 1,
  rqHistoryTimeRange = 2,
  rqAlarmListData = 3,
  rqAlarmListTimeRange = 4,
  rqAggregatedAlarmData = 5,
  rqAggregatedAlarmTimeRange = 6,
};

// The bounds of a read window in the statement text (inside text
// literals): the start and the other end.
inline constexpr const char* kBoundStart = "%R";
inline constexpr const char* kBoundEnd = "%C";

// Name prefixes of the read recordsets by request kind (1 to 6).
inline constexpr const char* kRecordsetPrefixes[] = {"QK_HD_", "QK_HTR_", "QK_AL_",
                                                     "QK_ALTR_", "QK_AA_", "QK_AATR_"};

class CDBRecordset : public odbclink::CRecordset {
public:
  DWORD ReadKind = 0;             // TRequestKind
  CRequest* PRequest = nullptr;   // the single request of kinds 2 to 6
  vlist::CList Requests;          // kind 1: references to the read group's requests
  CTableTreeElem* PTable = nullptr;
  qk_def::CUTC Start;             // start of a data read
  double Window = 0.0;            // signed width of the first read window, days

  // Takes the kind, the request or copies of the references of requests
  // (kind 1), the table, the start and the window; names the recordset
  // and gives it its statement on the table's read connection.
  void InitDBRecordset(DWORD kind, CRequest* request, vlist::CList* requests,
                       CTableTreeElem* table, const char* statement, const qk_def::CUTC& start,
                       double window);
  // The read (read connection's worker): data reads widen their window
  // until they find more than one row or pass the table's range; the
  // results go to the requests and their caches.
  std::int32_t Open() override;
  void Done() override;
  // Calls f for the single request or every request of the list.
  template <class F> void ForEachRequest(F f) {
    if (PRequest != nullptr) f(PRequest);
    vlist::CListElem* e = Requests.first;
    for (; e != nullptr; e = e == Requests.last ? nullptr : e->next)
      f(static_cast<CRequestRefElem*>(e)->PRequest);
  }
  // The statements run by the last Open, in order (for the profiler and
  // the tests).
  std::vector<std::string> Statements;
  // Whether the rows of a data read start at the table's first row.
  bool StartsTable = false;

private:
  // The data reads' results from the first block, which the widening
  // already fetched (its fetch result is first); tableEnd: of a forward
  // history read, the table's last row as the read knew it.
  void HistoryDataResult(std::int32_t first, bool startsTable, const qk_def::CUTC& tableEnd);
  void AlarmDataResult(std::int32_t first, bool startsTable);
  void TimeRangeResult();
  // A data read's rows for a request (its cache's AddData or AddNoData)
  // and its result bit, from the first fetch.
  void DataResult(CRequest* request, std::int32_t first, bool startsTable,
                  const qk_def::CUTC& tableEnd);
  // Sets the result bit of a request after a failed fetch.
  void FetchFailed(CRequest* request);
};

} // namespace qk_db
