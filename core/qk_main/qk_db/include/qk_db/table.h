// CTableTreeElem: one history or alarm table of a database, shared by every
// data section that names the same data source and table. Here: its name,
// its flags, the spelling of its name in SQL, its creation and index
// statements, the history row collected in a step and the alarm
// statements waiting for the database's next write pass (writes.cpp); its
// write queues and read side are ended with it.
//
// Ownership: the database's tree owns the table (Done, then released
// without a destructor); the descriptor, the connections and the
// connection string are borrowed from the section and the database.
// Threads: GUI thread; the flags are guarded by the server's lock.
// Errors: a name that SQL cannot hold gives an empty quoted name.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "qk/types.h"
#include "qk_db/cache.h"
#include "qk_expr/notify.h"
#include "qk_net/utc.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"

namespace odbclink {
class CConnection;
}
namespace qk_data {
class CDatabaseDescriptor;
}
namespace qk_expr {
class CIdTreeElem;
class CDataElement;
}

namespace qk_db {

using qk::DWORD;

class CDBConnection;
class CDBRecordset;
class CRequest;
class IStructureHost;

// Rows a read fetches at most (the rowset of a read recordset).
inline constexpr DWORD kReadRowLimit = 1000;
// The table range before it is read: 1 January 1990 00:00.
inline constexpr double kTableRangeDefaultJD = 2447892.5;
// Name of the start-up table range read.
inline constexpr const char* kTableRangeRecordsetName = "MinUTC";
// Longest text of a time-stamp field read back (highest index).
inline constexpr DWORD kStampFieldHigh = 79;

// A reference to a read request in a table's queue or a recordset's list
// (the request is its cache's).
class CRequestRefElem : public vlist::CListElem {
public:
  CRequest* PRequest = nullptr;
};

// The history data requests of one requested time.
class CReadGroupElem : public vtree::CAVLTreeElem {
public:
  qk_def::CUTC Time;
  vlist::CList Requests; // of CRequestRefElem
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override { Requests.DisposeList(); }
};

// Table flags.
inline constexpr DWORD tfHistoryTable = 1u << 0;
inline constexpr DWORD tfAlarmTable = 1u << 1;
inline constexpr DWORD tfCreationSaved = 1u << 2;
inline constexpr DWORD tfRowPending = 1u << 3;
inline constexpr DWORD tfHistoryWritten = 1u << 5;
inline constexpr DWORD tfAlarmsWritten = 1u << 6;

// Column sizes of the text columns.
inline constexpr DWORD kTimeStampColumnSize = 32;
inline constexpr DWORD kTextColumnSize = 255;
inline constexpr DWORD kElementIdColumnSize = 129;
// Longest column name of an element.
inline constexpr DWORD kColumnNameHigh = 127;
// Longest element column name written (rule of the column names).
inline constexpr DWORD kElementColumnHigh = 63;
// Longest element identifier written to ELEM_ID.
inline constexpr DWORD kElementIdHigh = 128;
// Longest operator text kept by a write request (highest index).
inline constexpr DWORD kOperatorHigh = 255;

// Kinds of write requests (and of the write commands made of them).
enum : DWORD {
  wkHistoryRow = 1,
  wkAlarmStart = 2,
  wkAlarmFinish = 3,
  wkConfirmOne = 4,
  wkConfirmAll = 5,
  wkReplayed = 6, // a statement of the statements file, queued again
};

// Values of the alarm table's code columns.
inline constexpr DWORD kAlarmActive = 0;
inline constexpr DWORD kAlarmFinished = 2;
inline constexpr DWORD kNotConfirmed = 0;
inline constexpr DWORD kConfirmedOne = 4;
inline constexpr DWORD kConfirmedAll = 8;
// Value categories of an alarm row (VALUE_TYPE).
enum : DWORD { vcOther = 0, vcNumeric = 1, vcBoolean = 2, vcString = 3 };

// One statement waiting in a table's write queue. Owned by the queue; its
// statements are owned and freed by Release.
class CWriteRequest : public vlist::CListElem {
public:
  qk_expr::CDataElement* Element = nullptr;
  DWORD Kind = 0;
  vdstr::TDStringA* Statement = nullptr;
  // Confirmations: the confirmation time, the operator (or the login
  // name) and a copy of the confirmation request.
  qk_def::CUTC Time;
  char Operator[kOperatorHigh + 1] = {};
  qk_expr::TAlarmConfirmationRequest Confirmation;
  // The confirmation of one alarm: the query of the start stamp of the
  // row it confirmed (null for any other kind).
  vdstr::TDStringA* StampQuery = nullptr;
  // Element none, kind 0, statements freed.
  void Release();
};

class CTableTreeElem final : public vtree::CAVLTreeElem {
public:
  DWORD Flags = 0;
  qk_data::CDatabaseDescriptor* PDescriptor = nullptr;
  CDBConnection* PArchiveConnection = nullptr;
  CDBConnection* PReadConnection = nullptr;
  vdstr::TDStringA* PConnectionString = nullptr;
  qk_def::CUTC ArchiveUTC;
  vlist::CList AlarmWriteQueue;
  vlist::CList HistoryWriteQueue;
  double NextCorrectionTime = 0.0; // Julian date
  // Read side, under the server's lock: the history data read groups (one
  // a requested time), the queues of request kinds 2 to 6 and the table
  // range.
  vtree::CAVLTree DataReadGroups;
  vlist::CList TimeRangeQueue;
  vlist::CList AlarmListQueue;
  vlist::CList AlarmListTimeRangeQueue;
  vlist::CList AggregatedAlarmQueue;
  vlist::CList AggregatedTimeRangeQueue;
  CTimeRange TableRange{{kTableRangeDefaultJD, 0}, {kTableRangeDefaultJD, 0}};

  CTableTreeElem(qk_data::CDatabaseDescriptor* descriptor, CDBConnection* archive,
                 CDBConnection* read, vdstr::TDStringA* connectionString);

  // By the descriptor's data source name, then its table name.
  qk::INT Compare(vtree::CAVLTreeElem* other) override;
  void Done() override;

  // The table name as the descriptor gives it.
  std::string TableName() const;
  // The name in the archive connection's identifier quote; false (empty)
  // when SQL cannot hold it.
  bool QuotedName(const std::string& name, std::string& quoted) const;
  bool QuotedTableName(std::string& quoted) const { return QuotedName(TableName(), quoted); }

  // The layout the descriptor's storage method chooses: without its table
  // bit the journal, one row a value with the element's identity
  // (ELEM_ID), its value category and its value; else one row a step with
  // a column an element.
  bool JournalLayout() const;
  // The history table in its layout (a temporary copy of a conversion
  // always in the column layout).
  void CreateSQL_CreateArchiveTable(vdstr::TDStringA*& statement, bool temporary);
  void CreateSQL_CreateArchiveIndex(vdstr::TDStringA*& statement);
  void CreateSQL_CreateAlarmTable(vdstr::TDStringA*& statement);
  void CreateSQL_CreateAlarmIndex(vdstr::TDStringA*& statement);
  // Removal of the rows older than the history length, at the time step now.
  void CreateSQL_CorrectHistory(vdstr::TDStringA*& statement, bool alarmTable,
                                const qk_def::CUTC& now);
  // Whether a correction is due at now (Julian date); moves the next time.
  bool IsCorrectHistoryTime(double now);

  // A fixed column name of the statements: bare, or quoted when the data
  // source folds bare names (so that it meets the quoted columns of the
  // creation statements).
  std::string FixedName(const char* name) const;
  // A fixed template with its fixed names quoted when the data source
  // folds bare names, then its placeholders filled in one pass.
  std::string FillTemplate(const char* sqlTemplate,
                           const std::vector<std::pair<std::string, std::string>>& values) const;

  // --- Structure of an existing table (structure.cpp) --------------------------------
  // Run on the archive connection's worker before the table is read or
  // written; the user is reached through host. False: the section cannot
  // be added (message in the error text).
  bool CheckAlarmTableStructure(IStructureHost& host, DWORD high, char* errorText);
  bool AlterArchiveTable(IStructureHost& host, DWORD high, char* errorText);
  // Converts a table in the old layout (its listed columns); converted:
  // whether it was one.
  bool ConvertTableFormatFromSP0toSP1(vlist::CBList& columns, bool& converted,
                                      IStructureHost& host, DWORD high, char* errorText);

  // --- Writes (GUI thread, one after another; not locked) ------------------------
  // The element has a value to archive at time (already rounded to 8
  // decimals): the row of this step carries that time.
  void ArchiveData(qk_expr::CDataElement* element, const qk_def::CUTC& time);
  // The INSERT of the row collected since the last call (the marks of the
  // elements it names are cleared); in the journal layout one row a value
  // collected, and an empty statement when none was.
  void CreateSQL_InsertHistoryData(vdstr::TDStringA*& statement);
  void CreateSQL_InsertJournalData(vdstr::TDStringA*& statement);
  // Kind 4 (data: a qk_expr::TAlarmEventNotify) or 5 (data: a
  // qk_expr::TAlarmConfirmationRequest): the alarm statements are appended
  // to the alarm write queue.
  void ArchiveAlarm(qk_expr::CDataElement* element, DWORD kind, void* data);
  // Gives the elements of the descriptor's section their history table
  // (alarm: their alarm table), or with null takes it back.
  void AttachElements(bool alarm, CTableTreeElem* table);
  // Releases and frees every write request of both queues.
  void FreeWriteRequests();

  // --- Reads -------------------------------------------------------------------------
  // The end of a read on the read connection (the worker's message 15124,
  // 15125 or 15126; any other message is ignored): the recordset is
  // deleted from the read connection. GUI thread.
  void RecordsetNotify(qk::UINT msg, CDBRecordset* recordset);
  // Queues a request (reader's thread); merged: its hint clients were
  // given to a time-range request already queued for its element, and the
  // caller frees it. Schedules the server's read pass.
  void AddReadRequest(CRequest* request, bool& merged);
  // Turns every queued request into reads on the read connection and
  // empties the queues (GUI thread).
  void ExecuteReadRequests();
  // Reads the table range in the calling thread; failures leave it.
  void ReadTimeRange(bool alarmTable);

  // Read statements. The bounds stay in the text as the quoted literals
  // of "%R" (the start) and "%C" (the other end of the window); the
  // recordset puts the times in. Start and window (signed days) come from
  // the first request. A journal is read in the shape of the table layout:
  // a row a time stamp at which one of the elements asked for has a
  // value, a column an element under its column name.
  void CreateSQL_ReadTableData(vdstr::TDStringA*& statement, qk_def::CUTC& start, double& window,
                               vlist::CList& requests);
  void CreateSQL_ReadDataElementTimeRange(vdstr::TDStringA*& statement,
                                          qk_expr::CDataElement* element);
  void CreateSQL_ReadDataElementAlarmsList(vdstr::TDStringA*& statement, qk_def::CUTC& start,
                                           double& window, CRequest* request);
  void CreateSQL_ReadDataElementAggregateAlarms(vdstr::TDStringA*& statement,
                                                qk_def::CUTC& start, double& window,
                                                CRequest* request);
  void CreateSQL_ReadDataElementAlarmTimeRange(vdstr::TDStringA*& statement,
                                               qk_expr::CDataElement* element, bool aggregate);
  // Signed width in days of the first read window of a request.
  static double ReadWindow(CRequest* request, bool alarm);

  // The literal of a time stamp, and the UTC and DST bias literals of now.
  std::string StampLiteral(const qk_def::CUTC& time) const;
  std::string BiasLiteral(qk::INT bias) const;

private:
  // The queue of a request kind 2 to 6 (null for others).
  vlist::CList* QueueOf(DWORD kind);
  // Makes, queues and opens one read; false when it could not be started
  // (its requests are then answered with an error).
  void RunRead(DWORD kind, CRequest* request, vlist::CList* requests, const char* statement,
               const qk_def::CUTC& start, double window);
  // The ELEM_ID literal of an element, cut as the writes cut it.
  std::string ElementIdLiteral(qk_expr::CDataElement* element) const;
  // The journal's rows of the requested elements between the bounds, as a
  // derived table of the table layout's columns (UTC, UTC_BIAS, DST_BIAS,
  // then each element's column name).
  std::string JournalSteps(vlist::CList& requests, bool backward) const;
  void AppendAlarmRequest(qk_expr::CDataElement* element, DWORD kind, const std::string& sql,
                          CWriteRequest*& request);
};

// The column of an archived element: its field_name when it has one, else
// its name, at most high characters.
void ElementColumnName(qk_expr::CIdTreeElem* element, DWORD high, char* name);

// The text of a time stamp in the tables: the Julian date with 8 decimals,
// ":", the sequence word in 8 upper-case hexadecimal digits.
std::string StampText(const qk_def::CUTC& time);
// Whether the failure just reported by the connection says that the table
// (unquoted name) does not exist: SQL state 42S02, or the catalogue lacks
// it. The failure's text stays to be read.
bool TableMissingAfterFailure(odbclink::CConnection* connection, const std::string& table);

// A time stamp text of the tables; false (out unchanged) when it is none.
bool ParseStamp(const char* text, qk_def::CUTC& out);

} // namespace qk_db
