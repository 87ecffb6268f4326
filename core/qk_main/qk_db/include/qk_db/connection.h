// CDBConnection: one connection of a history database (the archive
// connection writes, the read connection reads), with what it learns of its
// data source when it opens (limits, row-limit syntax, server version), the
// probe that tells whether the data source can hold the system's tables,
// the column type names of the value types, the file of unexecuted
// statements that carries pending writes from one run to the next, and the
// file of refused statements beside it, where a write that the data source
// refused for its content is set aside for a person to look at.
//
// Ownership: the connection belongs to its database (database.h); the
// statements file and the table tree are only borrowed while a save runs.
//
// Threads: ReadInfo, the probe and the dialect checks run on the archive
// connection's worker as a user action (CDBUserAction) while the GUI
// thread dispatches; saving and loading the statements file run on the GUI
// thread after the workers stopped and before the statements are queued.
// RefusedCommand runs on the archive worker; the refused file's name is set
// on the GUI thread before the first write is queued.
//
// Errors: answers are booleans with the message in the caller's buffer;
// the statements file is written for its owner only and is read back as
// data: only single INSERT INTO, UPDATE and DELETE FROM statements on the
// database's own tables are queued again. A refused file that cannot be
// written is logged with the statement, so the statement is still found.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "odbclink/connection.h"
#include "qk/types.h"
#include "utilkit/tree.h"
#include "w32/sync.h"

namespace qk_db {

using qk::BYTE;
using qk::DWORD;

// Information types of the data source that the database reads.
enum : std::uint16_t {
  infoMaxColumnNameLen = 30,
  infoMaxTableNameLen = 35,
  infoDbmsName = 17,
  infoDbmsVer = 18,
  infoMaxColumnsInTable = 101,
  infoSubqueries = 95,
};
// SQL_SUBQUERIES bit of correlated subqueries.
inline constexpr std::uint32_t kSubqueriesCorrelated = 0x10;

// The probe table and the texts that name what the probe found.
inline constexpr const char* kProbeTable = "_qk__qk_";
inline constexpr const char* kSyntaxErrorState = "SQL state : 42000";

// Names of the two connections of a database.
inline constexpr const char* kArchiveConnectionName = "ArchConnection";
inline constexpr const char* kReadConnectionName = "ReadConnection";

// Extension of the file of unexecuted statements.
inline constexpr const char* kStatementsExtension = "sql";
// What the file of refused statements adds to the statements file's name
// ("app.sql.refused" beside "app.sql"): no statements file ends so.
inline constexpr const char* kRefusedSuffix = ".refused";

class CTableTreeElem;

// A statement of the statements file that may be queued again, and its table.
struct TSavedStatement {
  std::string Statement;
  CTableTreeElem* Table = nullptr;
};

// A piece of work that a connection's worker runs as a user action; the
// thread that queued it waits for Finished (set after the worker let go of
// it, whether it ran or was purged).
class CDBUserAction : public odbclink::CUserData {
public:
  CDBUserAction() { Flags = 0; }
  // Runs on the worker.
  virtual bool Run() = 0;
  void Done() override;
  bool IsFinished() const;
  bool Result = false;

private:
  std::uint32_t finished_ = 0; // atomic access
};

class CDBConnection : public odbclink::CConnection {
public:
  // Statements file while it is written (or -1), the tables while saving.
  int StatementsFile = -1;
  vtree::CAVLTree* PTableTree = nullptr;
  BYTE RowLimitByTop = 0;
  BYTE SQLServer8 = 0;
  DWORD MaxTableNameLength = 0;
  DWORD MaxColumnsInTable = 0;
  DWORD MaxColumnNameLength = 0;
  char DBMSName[256] = {};
  char DBMSVersion[256] = {};

  explicit CDBConnection(DWORD timeoutMs);

  // Whether the worker thread runs (and so takes user actions).
  bool WorkerRunning() { return HasStatus(odbclink::stThreadRunning); }
  // Limits and server kind, after opening.
  virtual void ReadInfo();
  // The probe: a table with a primary key can be created. compileError:
  // the driver's text is also given to the caller here (to be reported
  // as a compile error on the GUI thread).
  virtual bool PrimaryKeySupported(DWORD high, char* errorText, std::string& compileError);
  // Column type of a value type; empty when the type has none.
  virtual void GetDBTypeName(DWORD valueType, DWORD high, char* text);
  static bool HasColumnType(DWORD valueType);

  // Writes the statements that the worker has not started to the file
  // (none: no file); tables: the database's tables.
  virtual void SaveNotExecutedCommand(DWORD high, const char* fileName, vtree::CAVLTree* tables);
  // Reads the statements of the file that may be queued again, with their
  // tables, and deletes it; answers the number of lines dropped (logged
  // once). The caller queues them (CDatabaseTreeElem::LoadQueue).
  virtual DWORD LoadNotExecutedCommand(DWORD high, const char* fileName, vtree::CAVLTree* tables,
                                       std::vector<TSavedStatement>& statements);
  void NotExecutedCommand(odbclink::CCommand* command) override;
  // The file of refused statements (host path, CP1250; empty: none).
  std::string RefusedFileName;
  // A write command the data source refused: its statement is appended to
  // the refused file after a comment line with its table and the reason;
  // the first refusal of each table in a run is logged (message 16028)
  // with the table and the file. Worker thread.
  void RefusedCommand(odbclink::CCommand* command) override;
  bool UserAction(std::uint32_t handle, std::uint32_t value,
                  odbclink::CUserData* userData) override;

  // The statement as one line of the statements file, and back (false for
  // a line that is no statement written by WriteLine).
  static std::string EscapeLine(const std::string& statement);
  static bool UnescapeLine(const std::string& line, std::string& statement);
  // The table of a saved statement that may be queued again: one INSERT
  // INTO, UPDATE or DELETE FROM statement on one of the tables (by quoted
  // name); null for any other.
  CTableTreeElem* ReplayTable(const std::string& statement, vtree::CAVLTree* tables);

private:
  void WriteLine(const std::string& line);
  // The tables whose refusal was logged in this run (worker thread).
  std::set<std::string> refusalLogged_;
};

// The creation statement of a table and of its index, as the table's
// writes make a missing table: the alarm table's for an alarm table, else
// the history table's (not temporary).
void CreationStatements(CTableTreeElem* table, vdstr::TDStringA*& create, vdstr::TDStringA*& index);

// SQL Server 8 or later, from the upper-cased name and version texts.
bool IsSQLServer8(const char* dbmsName, const char* dbmsVersion);

// Whether any of the status bits is set, read under the connection's
// queue lock (its worker changes them): any thread.
inline bool ConnectionStatusHas(odbclink::CODBC& connection, std::uint32_t bits) {
  w32::EnterCriticalSection(&connection.QueueLock);
  const bool set = (connection.Status & bits) != 0;
  w32::LeaveCriticalSection(&connection.QueueLock);
  return set;
}

} // namespace qk_db
