// CODBC: the SQL instrument's connection to one ODBC data source through
// the driver manager (ODBC 2 behaviour): connecting through a file data
// source, the catalogue (tables, views, columns, counts), statements with
// bound column lists and bound parameters, cursor moves, positioned row
// operations, long and streamed data, the diagnostics of the last failure,
// and the embedded database files (Access databases are SQLite files
// here, made by odbclink).
//
// Texts: the system's CP1250 on this side, the drivers' UTF-8 on the
// other; every text crosses through odbclink's conversion (bound text
// columns are turned into CP1250 after each fetch, and back before a row
// is written). Connection strings come from odbclink's one builder.
//
// Ownership: the object owns its ODBC handles and its diagnostics; a
// statement it hands out belongs to the caller until Finish. The password
// is held for the connection only and never reaches a trace or an error.
// Threads: no lock; the GUI thread, or a job's worker on an object the job
// owns. CancelRunning alone is for any thread: it ends the statement under
// way, which a stop signal also ends (the framework's stop watcher
// cancels every statement under way once a stop signal came).
// Errors: every operation answers false and leaves the reason in the
// diagnostics or the last error, which GetLastError reads once.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "vi_odbc/command.h"
#include "vi_odbc/value.h"

namespace view {
class CNodeView;
}

namespace vi_odbc {

// ODBC return codes.
enum : std::int16_t {
  rcSuccess = 0, rcSuccessWithInfo = 1, rcStillExecuting = 2, rcNoData = 100, rcError = -1, rcInvalidHandle = -2,
};
// Handle types.
enum : std::int16_t { htEnvironment = 1, htConnection = 2, htStatement = 3 };
// State bits.
inline constexpr std::uint32_t csConnected = 0x1;
inline constexpr std::uint32_t csLost = 0x2;
// SQL_OV_ODBC2.
inline constexpr std::uint32_t kOdbcVersion2 = 2;
// The diagnostic state of a lost connection.
inline constexpr const char* kLostState = "08S01";

class CODBC {
 public:
  char DataSource[260] = {};
  char UserName[80] = {};
  char Password[80] = {};
  void* Environment = nullptr;
  void* Connection = nullptr;
  std::uint32_t State = 0;
  std::uint32_t ODBCVersion = kOdbcVersion2;
  std::int16_t LastReturn = 0;
  char LastError[512] = {};
  vlist::CList Diagnostics;
  char Quote[32] = {};
  std::uint32_t StaticCursorAttributes1 = 0;
  std::uint32_t StaticCursorAttributes2 = 0;
  view::CNodeView* OwnerView = nullptr;

  CODBC() = default;
  ~CODBC();
  CODBC(const CODBC&) = delete;
  CODBC& operator=(const CODBC&) = delete;

  // --- Connection ---
  bool Init(bool prompt, DWORD dsnHigh, const char* dsn, DWORD userHigh, const char* user, DWORD passwordHigh,
            const char* password, view::CNodeView* ownerView);
  void Done();
  bool SQL_DriverConnect(bool prompt);
  // The connection string of the data source file with the user name and
  // password, as the driver gets it (UTF-8); false with the last error
  // naming the file.
  bool BuildConnectionString(std::string& utf8);
  bool SQL_Initialize();
  void SQL_Disconnect();
  bool IsConnected() const { return (State & csConnected) != 0 && (State & csLost) == 0; }
  void GetDatabaseName(DWORD high, char* buffer);
  // Starts the ODBC administrator program (not waited for).
  void ShowODBCAdministrator();

  // --- Catalogue ---
  bool CreateTableList(DWORD typeHigh, const char* type, DWORD maskHigh, const char* mask, vlist::CBList& list);
  bool CreateRecordsetList(std::uint32_t kind, DWORD maskHigh, const char* mask, vlist::CBList& list);
  void DoneRecordsetList(vlist::CBList& list);
  bool CreateColumnList(DWORD high, const char* table, vlist::CBList& list);
  std::uint32_t GetRecordsCount(DWORD high, const char* table);
  bool ReadRecordsTableCount(DWORD high, const char* table, std::uint32_t& count);

  // --- Statements ---
  // The SQL runs with each "?" bound to the next text of parameters (see
  // CCommand::BoundText); without parameters it runs as written.
  bool Execute(const utilkit::TDStringA* sql, vlist::CBList* columns, bool describe, bool count, void*& statement,
               std::uint32_t& rows, const std::vector<std::string>& parameters = {});
  bool Execute2(DWORD cursorHigh, const char* cursorName, const utilkit::TDStringA* sql, vlist::CBList* columns,
                bool describe, bool count, void*& statement, std::uint32_t& rows,
                const std::vector<std::string>& parameters = {});
  bool OpenTable(DWORD high, const char* table, vlist::CBList* columns, void*& statement);
  bool Finish(void*& statement);
  bool ReadFirstRecord(void* statement);
  bool ReadPrevRecord(void* statement);
  bool ReadNextRecord(void* statement);
  bool ReadLastRecord(void* statement);
  bool ReadRecordNumber(void* statement, std::int32_t number);
  bool ReadColumnData(void* statement, std::uint16_t column, CSQLValue& value);
  bool UpdateRecordData(void* statement);
  bool RefreshRecordData(void* statement);
  bool AddRecordData(void* statement);
  bool DeleteRecordData(void* statement);
  bool ReadRecordsHandleCount(void* statement, std::uint32_t& count);
  bool ReadStreamData(const utilkit::TDStringA* sql, utilkit::TDStringA*& out);

  // --- A statement under way ---
  // Cancels the statement that runs on this connection (SQLCancel: it ends
  // with the driver's error); nothing when none runs. Any thread.
  void CancelRunning();

  // --- Errors ---
  void GetDiagnostic(std::int16_t handleType, void* handle);
  void GetInstallerError();
  void GetLastError(DWORD high, char* buffer);
  void EmptyDiagnostics();
  void SetLastError(const std::string& text);

  // --- Embedded database files ---
  bool CreateMDB(DWORD high, const char* path);
  bool CompactMDB(DWORD sourceHigh, const char* source, DWORD targetHigh, const char* target);
  bool RepairMDB(DWORD high, const char* path);

 private:
  friend class CRunningStatement;
  // The statement under way (null: none), under runningLock_.
  std::mutex runningLock_;
  void* running_ = nullptr;
  // The column lists bound to open statements, for the text conversion.
  std::vector<std::pair<void*, vlist::CBList*>> bound_;
  // The error text odbclink's file operations left, as a diagnostic.
  std::string installerError_;

  // A new statement (the connection's diagnostics when there is none).
  bool AllocStatement(void*& statement);
  // Collects the statement's diagnostics, frees it; false.
  bool FailStatement(void*& statement);
  bool Scroll(void* statement, std::int16_t orientation, std::int32_t offset);
  bool SetPos(void* statement, std::uint16_t operation);
  bool ExecuteSteps(DWORD cursorHigh, const char* cursorName, const utilkit::TDStringA* sql, vlist::CBList* columns,
                    bool describe, bool count, bool initBindings, void*& statement, std::uint32_t& rows,
                    const std::vector<std::string>& parameters);
  vlist::CBList* BoundColumns(void* statement) const;
  void FromDriver(void* statement);
  void ToDriver(void* statement);
  bool FileOperation(bool ok, const char* errorText);
};

}  // namespace vi_odbc
