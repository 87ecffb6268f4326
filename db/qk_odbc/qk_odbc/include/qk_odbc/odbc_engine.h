// The ODBC archive engine: CODBC writes an archive into tables of an ODBC
// data source, one table a period (the table's name is the period's file
// name without its directory), reads a table back through a scrollable
// cursor, lists the archive's tables and drops those beyond the history.
// It connects through a data source file whose section "ODBC" gives the
// connection string (BuildConnectionString).
//
// Every table and column name goes into SQL through the identifier writer
// with the driver's quote; record values are bound parameters, never SQL
// text. The connection never prompts. Texts travel to and from the driver
// in UTF-8 (the system's CP1250 converted both ways).
//
// Ownership: as every engine (engine.h); the engine owns its ODBC handles
// and its diagnostics. Threads: the caller's (the GUI thread); the handles
// belong to the one engine. In a running application the records go in on
// the engine's worker (odbc_worker.h), so that a database that waits holds
// no step: each record keeps the values of its own step, what became of
// it is told on the caller's thread at a later record or at the stop. A
// new period's history check goes on the worker behind the records; every
// read, list or drop of tables waits first for the records posted before
// it, at most kReadWaitMs, and fails while they still wait. The stop
// waits for them within kStopWaitMs, one bound for all engines, and tells
// the records it gives up as lost. Errors: false with the reason in LastError, or
// the driver's diagnostics collected for GetLastError (which logs them
// under the instrument). A record that PrepareRecord or WriteRecord cannot
// put into its table is lost and told as every engine tells its losses
// (engine.h), the driver's diagnostics its reasons. No connection string,
// password or data source file content reaches the log or an error text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "odbclink/odbc.h"
#include "qk_odbc/engine.h"

namespace qk_odbc {

namespace detail {
class CEngineWorker;
struct TJobOutcome;
}  // namespace detail

// How long a stop waits for the records on their way in (one bound for
// every engine of the application together), and how many may be on
// their way (more are lost, as a full cache loses them).
inline constexpr std::uint32_t kStopWaitMs = 9000;
// How long a read, a list or a drop of tables waits for the records ahead
// of it before it fails (and is asked again later): a step waits no more.
inline constexpr std::uint32_t kReadWaitMs = 250;
inline constexpr std::uint32_t kMostOnTheirWay = 10000;

// One diagnostic record of the driver: state, message (CP1250), native code.
using CODBCDiagnostic = odbclink::CDiagnosticElem;

inline constexpr DWORD kRequestedOdbcVersion = 2;
inline constexpr DWORD kTableNameHigh = 259;
inline constexpr DWORD kQuoteSize = 32;
// Connection flags.
inline constexpr DWORD cfConnected = 1u << 0;
inline constexpr DWORD cfLinkFailure = 1u << 1;
// The key "ODBC" of a data source file and the state of a lost link.
inline constexpr char kDsnSection[] = "ODBC";
inline constexpr char kLinkFailureState[] = "08S01";

// The connection string of a data source file (already resolved): the keys
// of its section "ODBC" in file order as key=value; (a value braced as
// odbclink writes attributes), UID replaced by user (when not empty) and
// PWD by password, UID= and PWD= appended when not replaced. False with
// the error text (which names the file as dsnName, never its content).
bool BuildConnectionString(const char* file, const char* dsnName, const char* user, const char* password,
                           std::string& out, std::string& error);

class CODBC : public CDataEngine {
 public:
  CODBC();
  void Done() override;
  void Clear() override;
  bool CheckItemName(DWORD nameHigh, char* name) override;
  bool AddItem(DWORD nameHigh, const char* name, INT kind, DWORD length, DWORD decimals) override;
  bool CreateStructure() override;
  bool DatabaseConnect() override;
  void DatabaseDisconnect() override;
  bool PrepareRecord() override;
  bool WriteRecord(bool force) override;
  bool PrepareForRead(DWORD fileHigh, const char* file) override;
  bool ReadFirstRecord() override;
  bool ReadPrevRecord() override;
  bool ReadNextRecord() override;
  bool ReadLastRecord() override;
  bool ReadRecordNumber(DWORD number) override;
  bool ReadRecordsCount(DWORD& count) override;
  bool FinishRead() override;
  void CreateFileName(DWORD year, DWORD month, DWORD day, DWORD hour, DWORD minute, DWORD outHigh,
                      char* out) override;
  void CreateErrorFileName(DWORD outHigh, char* out) override;
  bool DeleteFileA(DWORD fileHigh, const char* file) override;
  bool CorrectHistory(DWORD fileHigh, const char* file) override;
  bool GetDate(DWORD& year, DWORD& month, DWORD& day, DWORD textHigh, char* text) override;
  void CreateFileList(vlist::CBList& list) override;
  bool GetDataTypeInfo(DWORD nameHigh, const char* name, TTypeInfo& info) override;
  void GetLastError(DWORD outHigh, char* out) override;

  bool TableExists(const char* name);
  void SQLStringToValues();
  bool SQL_DriverConnect();
  void SQL_Disconnect();
  bool SQL_Initialize();
  void GetDiagnostic(std::int16_t handleType, void* handle);
  bool IsConnected() const;
  // The name as SQL writes it: enclosed in the identifier quote, the quote
  // doubled inside.
  std::string Quoted(const char* name) const;

  // Built by CreateStructure: the column definitions, the column list, the
  // selection list, and the parameter marks of an insert.
  std::string ColumnDefinitions, ColumnList, SelectionList, ValueMarks;
  char TableName[kTableNameHigh + 1] = {};
  char LastTable[kTableNameHigh + 1] = {};
  void* HEnv = nullptr;
  void* HDbc = nullptr;
  DWORD RequestedVersion = kRequestedOdbcVersion;
  DWORD ConnectionFlags = 0;
  char IdentifierQuote[kQuoteSize] = {};
  void* ReadStmt = nullptr;
  char ReadTableName[kTableNameHigh + 1] = {};
  BYTE ReadPrepared = 0;
  BYTE TextConversion = 0;
  std::int16_t LastReturn = 0;
  vlist::CList Diagnostics;
  // The table last known to exist (created or found): a record for it
  // asks the catalogue again only after an insert failed.
  char KnownTable[kTableNameHigh + 1] = {};
  // Asks the catalogue before every record (the measurement of the cost).
  BYTE CheckEveryRecord = 0;
  // A record prepared and not yet written (or lost): what WriteRecord
  // writes, with or without force; without one it writes nothing.
  BYTE RecordPending = 0;
  // The worker's history check dropped tables the file box still shows.
  BYTE TablesDropped = 0;

 private:
  // One bound value of the record being prepared: its text (CP1250) and
  // the SQL type it is bound as; null when the value is empty.
  struct TBoundValue {
    std::string Text;
    std::int16_t SqlType = 0;
    bool Null = false;
  };
  std::vector<TBoundValue> RecordValues;
  // The record's date as an ODBC date structure (year, month, day).
  std::uint16_t RecordDate[3] = {};
  // One record as it goes in: its table, values and date.
  struct TRecord {
    std::string Table;
    std::vector<TBoundValue> Values;
    std::uint16_t Date[3] = {};
  };
  // The worker of a running application; null: the records go in here.
  detail::CEngineWorker* Worker = nullptr;
  TRecord PreparedRecord() const;
  // The table is known, found or made; false (diagnostics collected) else.
  bool EnsureTable(const char* table);
  // The record into its table, a table dropped from outside made again;
  // false with the insert's own diagnostics.
  bool PutRecord(const TRecord& r);
  // On the worker: the record put, its outcome, no diagnostics left.
  detail::TJobOutcome PutOnWorker(const TRecord& r);
  // The outcomes of the worker told as every record's is.
  void TakeOutcomes();
  // Waits up to kReadWaitMs for the records on their way in (before the
  // connection is used here) and tells their outcomes; false with
  // "Databáze ještě zapisuje záznamy" when they still wait.
  bool QueueIdle();
  // Drops the table, here or on the worker, without waiting for the queue.
  bool DropTable(const std::string& name);
  // Drops this archive's tables beyond the history from the file's period
  // on; whether any went.
  bool DropBeyondHistory(const std::string& file);
  // The diagnostics (else LastError) as the reasons of a loss; the
  // diagnostics cleared.
  std::vector<std::string> TakeReasons();
  // The statement the worker's job runs, for the stop's cancel.
  void Running(void* stmt);
  // The embedded driver waits a slice of another connection's lock at a
  // time, the statements repeat it up to the data source file's busy
  // time-out (BusyWaitMs; 0: another driver, which waits itself) and a
  // stop ends the wait between two slices.
  std::uint32_t BusyWaitMs = 0;
  void SliceBusyWait(std::string& cs);
  // The statement executed (UTF-8), repeated while another connection's
  // lock holds it as above; the last return code.
  std::int16_t ExecWaiting(void* stmt, const std::string& utf);
  // The SQL type found for each item kind by SQL_Initialize.
  std::int16_t KindSqlType[4] = {};
  bool Exec(const std::string& sql);
  // The collected diagnostics as "(SQL state : " state ") " message.
  std::vector<std::string> DiagnosticTexts();
  // The record in preparation is lost: it joins the run of losses with
  // the diagnostics (else LastError) as its reasons, which are logged
  // there and not again by GetLastError; false.
  bool LoseRecord();
  bool CreateTable(const char* table);
  bool Insert(const TRecord& r);
  bool Fetch(std::uint16_t orientation, std::int32_t offset);
  // Every table of type TABLE in catalogue order, its name read within
  // nameSize bytes; false (diagnostics collected) when the listing fails.
  bool ListTables(const char* pattern, DWORD nameSize, const std::function<void(const std::string&)>& each);
};

}  // namespace qk_odbc
