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

#include "qk/types.h"
#include "qk_expr/notify.h"
#include "qk_net/utc.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"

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
// statement is owned and freed by Release.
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
  // Element none, kind 0, statement freed.
  void Release();
};

class CTableTreeElem : public vtree::CAVLTreeElem {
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

  // --- Writes (GUI thread, one after another; not locked) ------------------------
  // The element has a value to archive at time (already rounded to 8
  // decimals): the row of this step carries that time.
  void ArchiveData(qk_expr::CDataElement* element, const qk_def::CUTC& time);
  // The INSERT of the row collected since the last call (the marks of the
  // elements it names are cleared).
  void CreateSQL_InsertHistoryData(vdstr::TDStringA*& statement);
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
  // The literal of a time stamp, and the UTC and DST bias literals of now.
  std::string StampLiteral(const qk_def::CUTC& time) const;
  std::string BiasLiteral(qk::INT bias) const;

private:
  void AppendAlarmRequest(qk_expr::CDataElement* element, DWORD kind, const std::string& sql,
                          CWriteRequest*& request);
};

// The column of an archived element: its field_name when it has one, else
// its name, at most high characters.
void ElementColumnName(qk_expr::CIdTreeElem* element, DWORD high, char* name);

// The text of a time stamp in the tables: the Julian date with 8 decimals,
// ":", the sequence word in 8 upper-case hexadecimal digits.
std::string StampText(const qk_def::CUTC& time);
// The time with its Julian date rounded to 8 decimals (as the text keeps it).
qk_def::CUTC RoundedStamp(const qk_def::CUTC& time);

} // namespace qk_db
