// CTableTreeElem: one history or alarm table of a database, shared by every
// data section that names the same data source and table. Here: its name,
// its flags, the spelling of its name in SQL and its creation and index
// statements; its write queues and read side are ended with it.
//
// Ownership: the database's tree owns the table (Done, then released
// without a destructor); the descriptor, the connections and the
// connection string are borrowed from the section and the database.
// Threads: GUI thread; the flags are guarded by the server's lock.
// Errors: a name that SQL cannot hold gives an empty quoted name.
#pragma once

#include <string>

#include "qk/types.h"
#include "qk_net/utc.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/tree.h"

namespace qk_data {
class CDatabaseDescriptor;
}
namespace qk_expr {
class CIdTreeElem;
}

namespace qk_db {

using qk::DWORD;

class CDBConnection;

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
};

// The column of an archived element: its field_name when it has one, else
// its name, at most high characters.
void ElementColumnName(qk_expr::CIdTreeElem* element, DWORD high, char* name);

} // namespace qk_db
