// CODBC: the library's connection to one ODBC data source, with its
// statement level, catalogue, diagnostics and one worker thread that runs
// queued requests and posts each outcome to the request's owner window.
//
// Ownership: the object owns its ODBC handles, its strings, its diagnostic
// records and its request queue. Requests are made by the producers of
// CConnection (connection.h).
//
// Threads: the caller's thread and the worker thread meet here. QueueLock
// guards the queue, the request flags, the command status bits 2 and 3,
// the Status bits the worker changes, and the named-object trees of a
// CConnection. A user that takes a lock of its own takes it before
// QueueLock, never after. The synchronous operations share the ODBC
// handles with the worker without a lock: a user that needs both keeps a
// second connection.
//
// Errors: ODBC calls succeed on return code 0 or 1 (success with
// information counts as success throughout); every failure leaves
// diagnostic records (or the error text) that GetLastError reads once.
// No password or connection string is ever written to the debug output or
// an error text.
#pragma once

#include <cstdint>
#include <string>

#include "odbclink/sqlvalue.h"
#include "qk/types.h"
#include "utilkit/dstring.h"
#include "utilkit/list.h"
#include "utilkit/tree2.h"
#include "w32/handle.h"
#include "w32/sync.h"

namespace view {
class CEventHandler;
}

namespace odbclink {

class CCommand;
class CRecordset;

// ODBC return codes the library reads.
enum : std::int16_t {
  rcSuccess = 0, rcSuccessWithInfo = 1, rcStillExecuting = 2, rcNoData = 100, rcError = -1,
  rcInvalidHandle = -2,
};
inline bool Succeeded(std::int32_t rc) { return rc == rcSuccess || rc == rcSuccessWithInfo; }

// Status bits.
inline constexpr std::uint32_t stConnected = 0x01;
inline constexpr std::uint32_t stConnectionLost = 0x02;
inline constexpr std::uint32_t stLossDetected = 0x04;
inline constexpr std::uint32_t stThreadRunning = 0x08;
inline constexpr std::uint32_t stStopRequested = 0x10;
inline constexpr std::uint32_t stProcessing = 0x20;
inline constexpr std::uint32_t stThreadEnded = 0x40;

// Request flags.
inline constexpr std::uint32_t rfExecuting = 0x1;
inline constexpr std::uint32_t rfCancelled = 0x2;
inline constexpr std::uint32_t rfOwnsCommand = 0x4;
inline constexpr std::uint32_t rfReleaseWithQueue = 0x8;

// Command status bits (Flags of CCommand and CRecordset).
inline constexpr std::uint32_t cfSucceeded = 0x01;
inline constexpr std::uint32_t cfFailed = 0x02;
inline constexpr std::uint32_t cfQueued = 0x04;
inline constexpr std::uint32_t cfExecuting = 0x08;
inline constexpr std::uint32_t cfTemporary = 0x10;
inline constexpr std::uint32_t cfRetry = 0x20;
inline constexpr std::uint32_t cfReleasing = 0x40;
// The data source refused the last execution for what the statement holds
// (a constraint, a key, a value its column does not take): trying it again
// cannot help. Set by Execute under QueueLock (CCommand::MarkRefused).
inline constexpr std::uint32_t cfRefused = 0x80;

// Request kinds.
enum : std::uint32_t {
  rkOpenFile = 1, rkOpenString = 2, rkReconnect = 3, rkClose = 4, rkExecute = 5, rkOpenRecordset = 6,
  rkMoveFirst = 7, rkMovePrev = 8, rkMoveNext = 9, rkMoveLast = 10, rkMovePos = 11, rkSearch = 12,
  rkRecordsetAction = 13, rkUserAction = 14,
};

// Messages posted to owners.
enum : qk::UINT {
  msgConnectionOpened = 15025,
  msgReconnected = 15026,
  msgConnectionClosed = 15027,
  msgConnectionFailed = 15028,
  msgConnectionLost = 15029,
  msgCommandDone = 15034,
  msgCommandFailed = 15035,
  msgRecordsetBase = 15124,  // kind k (6..13): 15124 + 10 (k - 6), then + 1 failed, + 2 timed out
  msgUserActionDone = 15224,
  msgUserActionFailed = 15225,
  msgUserActionTimedOut = 15226,
};
inline constexpr qk::UINT kMsgFailedOffset = 1;
inline constexpr qk::UINT kMsgTimedOutOffset = 2;

// Handle values: none is 0xFFFFFFFF; 0 marks ad-hoc SQL.
inline constexpr std::uint32_t kNoHandle = 0xFFFFFFFFu;
inline constexpr std::uint32_t kAdHocHandle = 0;

// "No time-out": the largest finite double.
inline constexpr double kNoTimeout = 1.7976931348623157e308;
inline constexpr std::uint32_t kNoTimeoutMs = 0xFFFFFFFFu;

// Payload of a user action (request kind 14).
class CUserData {
 public:
  std::uint32_t Flags = udReleaseOnDone;
  static constexpr std::uint32_t udReleaseOnDone = 0x1;
  virtual ~CUserData() = default;
  // Releases the object when bit 0 is set (objects made with new).
  virtual void Done();
};

// One SQL type of the data source.
struct TTypeInfo {
  char TypeName[128] = {};
  std::int16_t DataType = 0;
  std::int16_t DateTimeSub = 0;
  std::int32_t ColumnSize = 0;
  char LiteralPrefix[128] = {};
  char LiteralSuffix[128] = {};
  char CreateParams[128] = {};
};
inline constexpr int kTypeInfoCount = 11;
// Slots of TypeInfo.
enum : int {
  tiFixedText = 0, tiFixedNationalText = 1, tiNationalText = 2, tiText = 3, tiText2 = 4, tiFloat = 5,
  tiInteger = 6, tiSmallInt = 7, tiTinyInt = 8, tiBoolean = 9, tiDateTime = 10,
};

class CDiagnosticElem : public vlist::CListElem {
 public:
  char SQLState[32] = {};
  std::int32_t NativeError = 0;
  std::uint32_t InstallerError = 0;
  char Message[512] = {};
};

// How a reading of diagnostic records ended.
enum TDiagnosticsEnd : int { deNoData = 0, deInvalidHandle = 1, deInternalError = 2 };

// Appends the diagnostic records of an ODBC handle to list as
// CDiagnosticElem, in the driver's order (state, native code, message in
// CP1250 cut at 511 characters); linkLost is set when a record says the
// connection was lost. The caller owns the elements.
TDiagnosticsEnd ReadDiagnostics(std::int16_t handleType, void* handle, vlist::CList& list, bool& linkLost);

// Whether the statement's failure is SQLite's wait for another
// connection's lock running out (the diagnostics stay for the caller).
bool HeldByAnother(void* stmt);

// One queued request.
class TExecuteRequest : public vlist::CBListElem {
 public:
  std::uint32_t Handle = kNoHandle;
  std::uint32_t RequestFlags = 0;
  std::uint32_t Kind = 0;
  char FileName[260] = {};
  char UserName[128] = {};
  char Password[128] = {};
  utilkit::TDStringA* PConnectionString = nullptr;
  std::uint32_t Value = 0;
  CUserData* PUserData = nullptr;
  CCommand* PCommand = nullptr;
  view::CEventHandler* POwner = nullptr;
  std::uint32_t UserPointer = 0;
  double Deadline = kNoTimeout;
};

// Runs the SQL (CP1250, turned into the driver's UTF-8) on an allocated
// statement: without parameters directly; with them prepared, each "?"
// bound as a character parameter holding its text (CP1250), then executed.
// The answer is the return code of the call that ended it; the statement
// keeps its diagnostics and no parameter binding.
std::int16_t ExecuteWithTexts(void* stmt, const char* sql, const char* const* params, std::uint32_t paramCount);

// A new number for a connection, command or recordset: never 0 or
// 0xFFFFFFFF, never reused within the process (until 2^32 - 2 numbers).
std::uint32_t NewObjectHandle();

// The current UTC time as a Julian date with the time of day.
double NowJulianUtc();

class CODBC {
 public:
  char DSNFileName[260] = {};
  char UserName[128] = {};
  char Password[128] = {};
  void* HEnv = nullptr;
  void* HDbc = nullptr;
  std::uint32_t Status = 0;
  std::uint32_t ODBCVersion = 3;
  std::int16_t LastReturn = 0;
  utilkit::TDStringA* PErrorText = nullptr;
  vlist::CList Diagnostics;
  TTypeInfo TypeInfo[kTypeInfoCount];
  char IdentifierQuote[32] = {};
  utilkit::TDStringA* ConnectionString = nullptr;
  qk::DWORD ThreadId = 0;
  w32::HANDLE WorkEvent = nullptr;
  w32::HANDLE StopEvent = nullptr;
  w32::HANDLE ThreadHandle = nullptr;
  w32::CRITICAL_SECTION QueueLock;
  vlist::CBList ExecuteQueue;
  double Timeout = kNoTimeout;
  view::CEventHandler* PView = nullptr;
  view::CEventHandler* PNotifyHandler = nullptr;
  char Name[128] = {};
  qk::BYTE DebugOutput = 0;

  // The connection's own handle (lParam of its messages).
  std::uint32_t Handle;
  // How the driver stores bare identifiers (SQL_IDENTIFIER_CASE: 1 upper,
  // 2 lower, 3 as given, 4 mixed) and its search-pattern escape.
  std::uint16_t IdentifierCase = 0;
  char SearchPatternEscape[8] = {};

  CODBC();
  virtual ~CODBC();
  CODBC(const CODBC&) = delete;
  CODBC& operator=(const CODBC&) = delete;

  void Init(view::CEventHandler* pView) { PView = pView; }
  // 0xFFFFFFFF: none.
  void SetTimeout(std::uint32_t milliseconds);
  // The pending error text without consuming it (for debug output).
  void dbgGetLastError(qk::DWORD high, char* text);

  virtual void Done();
  virtual bool InitByBrowse();
  virtual bool InitByFileDSN(qk::DWORD nf, const char* fileName, qk::DWORD nu, const char* userName, qk::DWORD np,
                             const char* password);
  virtual bool InitByConnectionString(qk::DWORD n, const char* connectionString);
  virtual bool Reconnect();
  virtual bool Disconnect();
  virtual bool InitThread();
  virtual void DoneThread();
  virtual void ProcessExecuteQueue();
  virtual void StopExecuteQueue();
  virtual void FreeExecuteQueue();
  virtual void GetDSN(qk::DWORD high, char* text);
  virtual void GetDBMS(qk::DWORD high, char* text);
  virtual void GetDatabaseName(qk::DWORD high, char* text);
  virtual void GetUserNameA(qk::DWORD high, char* text);
  virtual bool GetKeywords(utilkit::TDStringA*& var);
  virtual bool GetTypeInfo(std::int16_t sqlType, TTypeInfo& info);
  virtual bool GetInfo(std::uint16_t infoType, void* buffer, std::int16_t bufferLength, std::int16_t& length);
  virtual bool TableExists(qk::DWORD nt, const char* tableType, qk::DWORD nn, const char* tableName);
  virtual bool TableExists2(qk::DWORD nt, const char* tableType, qk::DWORD ns, const char* schema, qk::DWORD nn,
                            const char* tableName);
  virtual bool CreateTableList(qk::DWORD nt, const char* tableType, qk::DWORD nm, const char* nameMask,
                               vtree::CAVLTree2& tree);
  virtual bool CreateTableFieldList(qk::DWORD nt, const char* text, qk::DWORD nn, const char* tableName,
                                    vlist::CBList& fields);
  virtual bool BeginTransaction();
  virtual bool CommitTransaction();
  virtual bool RollbackTransaction();
  virtual bool ReadRecordsTableCount(qk::DWORD n, const char* tableName, std::uint32_t& count);
  virtual bool ReadRecordsHandleCount(void* stmt, std::uint32_t& count);
  virtual bool CreateFieldList(void* stmt, vlist::CBList* fields);
  virtual bool BindFieldList(void* stmt, vlist::CBList* fields, std::uint32_t rowsetSize, std::uint16_t* rowStatus,
                             std::uint64_t* rowsFetched);
  virtual std::int32_t Execute(qk::DWORD n, const char* sql, vlist::CBList* fields, bool createFields,
                               bool countRecords, std::uint32_t rowsetSize, std::uint16_t* rowStatus,
                               std::uint64_t* rowsFetched, void*& stmt, std::uint32_t& recordsCount);
  virtual std::int32_t Execute2(qk::DWORD nc, const char* cursorName, qk::DWORD n, const char* sql,
                                vlist::CBList* fields, bool createFields, bool countRecords,
                                std::uint32_t rowsetSize, std::uint16_t* rowStatus, std::uint64_t* rowsFetched,
                                void*& stmt, std::uint32_t& recordsCount);
  virtual std::int32_t Execute3(qk::DWORD n, const char* sql, void*& stmt, std::int32_t& rowCount);
  virtual bool OpenTable(qk::DWORD n, const char* name, vlist::CBList* fields, void*& stmt);
  virtual void Finish(void*& stmt);
  virtual std::int32_t FetchFirst(void* stmt);
  virtual std::int32_t FetchPrev(void* stmt);
  virtual std::int32_t FetchNext(void* stmt);
  virtual std::int32_t FetchLast(void* stmt);
  virtual std::int32_t FetchAbsolute(void* stmt, std::int32_t row);
  virtual bool ReadFieldData(void* stmt, std::uint16_t column, CSQLValue& value);
  virtual bool UpdateRecordData(void* stmt);
  virtual bool RefreshRecordData(void* stmt);
  virtual bool AddRecordData(void* stmt);
  virtual bool DeleteRecordData(void* stmt);
  virtual bool UserAction(std::uint32_t handle, std::uint32_t value, CUserData* userData);
  virtual bool SQL_DriverConnect(qk::DWORD n, const char* connectionString);
  virtual void SQL_Disconnect();
  virtual bool SQL_Initialize();
  virtual void GetLastError(qk::DWORD high, char* text);
  virtual void GetLastError2(utilkit::TDStringA*& var);
  virtual void GetDiagnostic(std::int16_t handleType, void* handle);
  virtual void GetInstallerError();
  virtual void SetErrorString(const char* text1, const char* text2, const char* text3);

  // Executes SQL whose parameters are bound: each "?" of sql takes the
  // next text of params (CP1250) as a character value. The rest as
  // Execute / Execute3; a cursor name that is given and not empty
  // (CP1250) names the statement's cursor before the SQL runs (Execute2).
  std::int32_t ExecuteBound(const char* sql, const char* const* params, std::uint32_t paramCount,
                            vlist::CBList* fields, bool createFields, bool countRecords, std::uint32_t rowsetSize,
                            std::uint16_t* rowStatus, std::uint64_t* rowsFetched, void*& stmt,
                            std::uint32_t& recordsCount, std::int32_t* rowCount, bool keepOpen,
                            const char* cursorName = nullptr);
  // An identifier for SQL with this connection's quote; false (and the
  // error text "ODBC: Nepřípustné jméno" with the name) when refused.
  bool WriteIdentifier(const char* name, std::string& out);
  // Whether the diagnostics of the last failure say that the data source
  // refused the statement for its content: SQL state class 22 (data
  // exception) or 23 (integrity constraint violation), or, from the SQLite
  // driver, which reports every failure as HY000, its native codes of a
  // constraint, a type mismatch or a value too big. A lost link, a busy
  // database or a missing table is no refusal. Read before the diagnostics
  // are taken (GetLastError).
  bool StatementRefused() const;
  // Called by the worker for a retry command that the data source refused
  // (cfRefused) before the command is released in place of being tried
  // again; on the worker thread. Nothing here.
  virtual void RefusedCommand(CCommand* command);

 protected:
  // The statement the worker is running (for SQLCancel), under QueueLock.
  void* RunningStmt = nullptr;
  // Pause before the next try of a failing retry command (ms).
  std::uint32_t RetryPauseMs = 0;
  // The data source is SQLite (its driver's native codes tell refusals).
  bool SQLiteSource = false;
  // No queued request has a deadline before this one (kNoTimeout: none
  // has one), under QueueLock. It may lag behind removals, never behind
  // arrivals, so the time-out purge walks the queue only when a request
  // may be due.
  double EarliestDeadline = kNoTimeout;

  static qk::DWORD WorkerMain(void* self);
  // Status bits read under QueueLock.
  bool HasStatus(std::uint32_t bits);
  void PostResult(const TExecuteRequest& r, qk::UINT msg, qk::WPARAM wParam);
  void ReleaseRequest(TExecuteRequest* r);
  void FailPurge();
  void TimeoutPurge();
  void EmptyDiagnostics();
  bool ListTables(void* stmt, const char* tableType, const std::string& pattern);
  std::string EscapePattern(const std::string& name) const;
  virtual void ForgetNamedObject(CCommand* command);
  friend class CCommand;
  friend class CRecordset;
};

}  // namespace odbclink
