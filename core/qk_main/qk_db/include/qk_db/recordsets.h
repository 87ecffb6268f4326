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

namespace qk_db {

using qk::DWORD;

class CRequest;
class CTableTreeElem;

// Kinds of reads (and of the requests they serve).
enum TRequestKind : DWORD {
  rqHistoryData = 1,
  rqHistoryTimeRange = 2,
  rqAlarmListData = 3,
  rqAlarmListTimeRange = 4,
  rqAggregatedAlarmData = 5,
  rqAggregatedAlarmTimeRange = 6,
};

class CDBRecordset : public odbclink::CRecordset {
public:
  DWORD ReadKind = 0;             // TRequestKind
  CRequest* PRequest = nullptr;   // the single request of kinds 2 to 6
  vlist::CList Requests;          // kind 1: references to the read group's requests
  CTableTreeElem* PTable = nullptr;
  qk_def::CUTC Start;             // start of a data read
  double Window = 0.0;            // signed width of the first read window, days
};

} // namespace qk_db
