// The ODBC archive engine: the connection string of a data source file,
// the connection and the driver's types, tables created per period with
// records inserted through bound parameters, history, reading through a
// scrollable cursor, the table list and the driver's diagnostics; in a
// running application the records go in on the engine's worker.
#include "qk_odbc/odbc_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "odbclink/filedsn.h"
#include "odbclink/sqltext.h"
#include "qk_ardt/ardt.h"
#include "qk_comp/redirection.h"
#include "qk_main/automaton.h"
#include "qk_main/core.h"
#include "qk_main/project_manager.h"
#include "qk_odbc/common.h"
#include "qk_odbc_/texts.h"
#include "qk_serv/instrument_manager.h"
#include "qk_serv/run_messages.h"
#include "qk_comp/compiler.h"
#include "qk_vinst/instrument.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "rtbase/wildcard.h"
#include "odbc_worker.h"
#include "text_util.h"
#include "utilkit/storage_new.h"
#include "utilkit/textscan.h"

// The driver manager last: its headers define BOOL as a macro.
#include <sql.h>
#include <sqlext.h>
#undef BOOL

namespace qk_odbc {

using namespace detail;
using qk_err::High;

namespace {

// Names ending in High hold the last index of a text, not its size, so the buffers are declared
// one longer: key[kKeyHigh + 1] has 256 bytes, the last of them for the terminator.
constexpr DWORD kKeyHigh = 255;
constexpr DWORD kValueHigh = 1023;
constexpr std::size_t kConnOutSize = 1025;
constexpr SQLUSMALLINT kIdentifierQuoteInfo = 29;
constexpr SQLSMALLINT kSqlDate2 = 9;        // the date type of ODBC 2
constexpr SQLSMALLINT kSqlTimestamp2 = 11;  // the timestamp type of ODBC 2
constexpr std::size_t kTableName128 = 128;
// The larger of the two name widths handed to ListTables, whose own buffer is declared from this
// constant; a caller's nameSize must not go beyond that buffer.
constexpr std::size_t kTableName260 = 260;
constexpr char kDateMask[] = "yyyy-mm-dd";
constexpr char kTableType[] = "TABLE";
// The key of the embedded driver's busy time-out in a connection string,
// and its wait when the data source file gives none.
constexpr char kTimeoutKey[] = "TIMEOUT";
constexpr char kDriverKey[] = "DRIVER";
constexpr std::uint32_t kSQLiteDefaultBusyMs = 30000;

// SQL_NO_DATA does not count as success here, so the places where the end of the rows is normal
// test for it themselves before they treat a result as an error.
bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The one bound of a stop for all engines together: the first engine that
// waits for its records while the application stops sets its end, every
// other waits only until then; forgotten once the last worker has ended.
std::mutex gStopBoundLock;
// Valid only while gStopBoundSet is true; this, the flag and the worker count are read and written
// under gStopBoundLock.
std::chrono::steady_clock::time_point gStopBoundEnd{};
bool gStopBoundSet = false;
int gLiveWorkers = 0;

bool ApplicationStops() {
  const qk_main::CMainProjectManager* manager = qk_main::PProjectManager;
  return manager != nullptr && (manager->State & qk_main::pmStopRunning) != 0;
}

// How long this engine's stop may still wait for its records (ms).
std::uint32_t StopWaitLeft() {
  // Outside an application stop the caller gets the full kStopWaitMs and the shared end stays
  // untouched. During a stop the first call fixes the end and later calls get the rest: an engine
  // asking 400 ms before the end gets 400, one asking after it gets 0. The rest is rounded up, so
  // 0.3 ms left gives 1 and is not mistaken for an expired bound.
  const auto now = std::chrono::steady_clock::now();
  if (!ApplicationStops()) return kStopWaitMs;
  std::lock_guard<std::mutex> hold(gStopBoundLock);
  if (!gStopBoundSet) {
    gStopBoundSet = true;
    gStopBoundEnd = now + std::chrono::milliseconds(kStopWaitMs);
  }
  if (gStopBoundEnd <= now) return 0;
  return std::uint32_t(std::chrono::ceil<std::chrono::milliseconds>(gStopBoundEnd - now).count());
}

// Counts a worker that really started. DatabaseConnect calls it after a successful Start and Clear
// answers with WorkerEnded; without that pairing the stop bound would be forgotten too early or
// kept for the next run.
void WorkerStarted() {
  std::lock_guard<std::mutex> hold(gStopBoundLock);
  ++gLiveWorkers;
}

void WorkerEnded() {
  std::lock_guard<std::mutex> hold(gStopBoundLock);
  if (--gLiveWorkers <= 0) {
    gLiveWorkers = 0;
    gStopBoundSet = false;
  }
}

// Hands every element of one list to the other, whose own are released.
void MoveList(vlist::CList& from, vlist::CList& to) {
  // The target's old elements go first, as their pointers are overwritten next. Afterwards the
  // source has to forget its pointers, or both lists would release the same elements.
  to.DisposeList();
  to.first = from.first, to.last = from.last, to.current = from.current, to.count = from.count;
  from.Reset();
}

// The pointer belongs to the string passed in and ends with it, so callers keep the converted text
// in a named variable until the driver call has returned.
const SQLCHAR* Sql(const std::string& s) { return reinterpret_cast<const SQLCHAR*>(s.c_str()); }

// A fetched text: within its buffer and its length indicator, empty for
// NULL, in CP1250.
std::string Fetched(const char* buffer, std::size_t size, SQLLEN indicator) {
  // The indicator of a truncated text can be larger than the buffer, and it is negative when the
  // driver knows no length, so it may shorten the text but not lengthen it. With a buffer of 128
  // and an indicator of 200 at most 127 characters are taken.
  if (indicator == SQL_NULL_DATA) return {};
  std::size_t n = ::strnlen(buffer, size - 1);
  if (indicator >= 0 && std::size_t(indicator) < n) n = std::size_t(indicator);
  return odbclink::Utf8ToAnsi(std::string_view(buffer, n));
}

// The type searches by item kind, in order of preference.
const SQLSMALLINT kKindTypes0[] = {SQL_VARCHAR, SQL_CHAR};
const SQLSMALLINT kKindTypes1[] = {SQL_DOUBLE, SQL_FLOAT, SQL_NUMERIC, SQL_DECIMAL, SQL_REAL};
const SQLSMALLINT kKindTypes2[] = {SQL_BIT};
// The ODBC 2 codes are tried before the ODBC 3 ones; the first code the driver answers with a row
// becomes the type that date parameters are bound with.
const SQLSMALLINT kKindTypes3[] = {kSqlDate2, kSqlTimestamp2, SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP};

struct TTypeName {
  const char* Name;
  SQLSMALLINT Type;
};
// The names GetDataTypeInfo accepts. They are compared exactly, so "varchar" is found and
// "VARCHAR" is not.
const TTypeName kTypeNames[] = {
    {"varchar", SQL_VARCHAR}, {"char", SQL_CHAR},          {"bit", SQL_BIT},        {"double", SQL_DOUBLE},
    {"float", SQL_FLOAT},     {"numeric", SQL_NUMERIC},    {"decimal", SQL_DECIMAL}, {"real", SQL_REAL},
    {"datetime", kSqlDate2},  {"timestamp", kSqlTimestamp2}, {"date", SQL_TYPE_DATE}, {"type_timestamp", SQL_TYPE_TIMESTAMP},
};

// One row of SQLGetTypeInfo for the type into the record; false when none came.
bool TypeRow(SQLHSTMT st, SQLSMALLINT type, TTypeInfo& info) {
  // The row is collected in a local record and copied out at the end, so info keeps its former
  // content when the driver has no such type and the caller can try the next one.
  TTypeInfo row{};
  SQLLEN ind[5] = {};
  if (!Ok(SQLGetTypeInfo(st, type))) {
    SQLFreeStmt(st, SQL_CLOSE);
    return false;
  }
  SQLBindCol(st, 1, SQL_C_CHAR, row.TypeName, kTypeTextSize, &ind[0]);
  SQLBindCol(st, 3, SQL_C_SLONG, &row.ColumnSize, 0, &ind[1]);
  SQLBindCol(st, 4, SQL_C_CHAR, row.LiteralPrefix, kTypeTextSize, &ind[2]);
  SQLBindCol(st, 5, SQL_C_CHAR, row.LiteralSuffix, kTypeTextSize, &ind[3]);
  SQLBindCol(st, 6, SQL_C_CHAR, row.CreateParams, kTypeTextSize, &ind[4]);
  const bool got = Ok(SQLFetch(st));
  // The caller uses the same statement for its next type, which needs the cursor closed. The
  // columns are unbound because they point into the local row and ind, which are gone after the
  // return.
  SQLFreeStmt(st, SQL_CLOSE);
  SQLFreeStmt(st, SQL_UNBIND);
  if (!got) return false;
  // Texts the driver left NULL read empty; each stays within its buffer.
  char* texts[] = {row.TypeName, row.LiteralPrefix, row.LiteralSuffix, row.CreateParams};
  // Gives each text its place in ind; index 1 is left out because it belongs to the numeric column
  // size.
  const int at[] = {0, 2, 3, 4};
  for (int i = 0; i < 4; ++i) {
    const std::string t = Fetched(texts[i], kTypeTextSize, ind[at[i]]);
    std::memset(texts[i], 0, kTypeTextSize);
    std::memcpy(texts[i], t.data(), std::min(t.size(), std::size_t(kTypeTextSize - 1)));
  }
  if (ind[1] == SQL_NULL_DATA) row.ColumnSize = 0;
  info = row;
  return true;
}

}  // namespace

bool BuildConnectionString(const char* file, const char* dsnName, const char* user, const char* password,
                           std::string& out, std::string& error) {
  // Copies the keys of the file's section into one connection string in their order. A given user
  // replaces the UID and PWD values where they stand, and a UID the file does not have is appended
  // at the end.
  out.clear();
  error.clear();
  vscan::CTextScanner scanner;
  if (!scanner.Init(Len(file), file)) {
    error = std::string(qk_odbc_::_CantOpenFile) + " " + dsnName;
    return false;
  }
  char key[kKeyHigh + 1] = {}, value[kValueHigh + 1] = {};
  // The scanner takes the last index of the section name. sizeof also counts the terminator, so
  // two are subtracted: a name of four characters has sizeof 5 and last index 3.
  bool any = scanner.SetSection(DWORD(sizeof kDsnSection - 2), kDsnSection) &&
             scanner.GetFirstKey(kKeyHigh, key, kValueHigh, value);
  // A file that opens but lacks the section, or has no key in it, is reported as a bad data source
  // file, apart from one that cannot be opened. The scanner is open by now and has to be closed on
  // this way out too.
  if (!any) {
    scanner.Done();
    error = std::string(qk_odbc_::_BadDsnFile) + " " + dsnName;
    return false;
  }
  const bool hasUser = user[0] != 0;
  bool uidReplaced = false, pwdReplaced = false;
  for (; any; any = scanner.GetNextKey(kKeyHigh, key, kValueHigh, value)) {
    const std::string k = Text(kKeyHigh, key), up = Upper(k);
    std::string v = Text(kValueHigh, value);
    if (hasUser && up == "UID") v = user, uidReplaced = true;
    if (hasUser && up == "PWD") v = password, pwdReplaced = true;
    out += odbclink::ConnectionAttribute(k, v);
    // Either copy may hold the password, so both are overwritten before the next key. The finished
    // string still carries it; SQL_DriverConnect overwrites that one after the connection attempt.
    std::fill(v.begin(), v.end(), '\0');
    std::memset(value, 0, sizeof value);
  }
  scanner.Done();
  // The appended attributes: the last goes without its ";".
  std::string tail;
  if (hasUser && !uidReplaced) tail += odbclink::ConnectionAttribute("UID", user);
  if (!pwdReplaced) tail += odbclink::ConnectionAttribute("PWD", password);
  if (!tail.empty() && tail.back() == ';') tail.pop_back();
  out += tail;
  std::fill(tail.begin(), tail.end(), '\0');
  return true;
}

// Start values for kinds the driver reports no type for: SQL_Initialize replaces an entry only
// when its search finds a row.
CODBC::CODBC() {
  KindSqlType[ikCharacter] = SQL_VARCHAR;
  KindSqlType[ikNumeric] = SQL_DOUBLE;
  KindSqlType[ikLogical] = SQL_BIT;
  KindSqlType[ikDate] = kSqlDate2;
}

void CODBC::Done() {
  Clear();
  CDataEngine::Done();
}

void CODBC::Clear() {
  // The worker has to end before the rest is taken down, since its jobs use the same connection,
  // diagnostics and table names. Once Worker is null, QueueIdle answers true at once, so
  // FinishRead below can close the cursor without waiting.
  if (Worker != nullptr) {
    // The records on their way in get what is left of the stop's bound;
    // what the stop gives up is lost (a history check given up is none).
    Worker->WaitIdle(StopWaitLeft());
    // Jobs come back by the table name they were posted with. A history check is posted with an
    // empty name, which is how the loop below tells it from a record.
    const std::vector<std::string> givenUp = Worker->Stop();
    // Has to run before the worker is deleted: the outcomes of finished jobs are still held there,
    // and records written in the last moments would otherwise go uncounted.
    TakeOutcomes();
    for (const std::string& table : givenUp)
      if (!table.empty()) RecordLost(table, {});
    delete Worker;
    Worker = nullptr;
    WorkerEnded();
  }
  // The read statement belongs to the connection, so it is closed before SQL_Disconnect frees the
  // connection handle.
  FinishRead();
  CDataEngine::Clear();
  SQL_Disconnect();
  // Released, not only emptied: the engine's memory is freed without its
  // destructor running.
  std::string().swap(ColumnDefinitions);
  std::string().swap(ColumnList);
  std::string().swap(SelectionList);
  std::string().swap(ValueMarks);
  std::vector<TBoundValue>().swap(RecordValues);
  // KnownTable has to be forgotten with the connection: the next one may lead to a database
  // without that table, and EnsureTable would skip its check.
  TableName[0] = LastTable[0] = KnownTable[0] = 0;
  RecordPending = 0;
  TablesDropped = 0;
  RequestedVersion = kRequestedOdbcVersion;
  LastReturn = 0;
  Diagnostics.DisposeList();
}

bool CODBC::CheckItemName(DWORD, char*) { return true; }

bool CODBC::AddItem(DWORD nameHigh, const char* name, INT kind, DWORD length, DWORD decimals) {
  char n[kItemNameHigh + 1] = {};
  rtbase::StrAssign(kItemNameHigh, n, nameHigh, name);
  // A memo has no column type in a table: this engine refuses it.
  return AppendItem(n, kind, length, decimals, false, true);
}

std::string CODBC::Quoted(const char* name) const {
  std::string out;
  // ODBC drivers report a blank when they have no identifier quotes, and the array is empty
  // without a connection; in both cases the double quote is used.
  const std::string q = IdentifierQuote[0] != 0 && IdentifierQuote[0] != ' ' ? IdentifierQuote : "\"";
  odbclink::QuoteIdentifier(name, q, out);
  return out;
}

bool CODBC::CreateStructure() {
  // With date and time enabled, a character item Name of length 20, and a driver whose types are
  // date and varchar, the texts become ("Date" date,"Time" varchar(8),"Name" varchar(20)),
  // ("Date","Time","Name") and (?,?,?). Quotes and type names come from SQL_Initialize, so the
  // connection has to stand first. The order date, time, items is shared with PrepareRecord, which
  // fills the values, and PrepareForRead, which binds the columns by number.
  ColumnDefinitions = '(';
  ColumnList = '(';
  ValueMarks = '(';
  bool first = true;
  auto column = [&](const char* name, const std::string& type) {
    const std::string c = Quoted(name);
    if (!first) ColumnDefinitions += ",", ColumnList += ",", ValueMarks += ",";
    first = false;
    ColumnDefinitions += c + " " + type;
    ColumnList += c;
    ValueMarks += "?";
  };
  if (!Descriptor->DateItem.Disable) column(Descriptor->DateItem.Name, TypeInfo[ikDate].TypeName);
  if (!Descriptor->TimeItem.Disable) column(Descriptor->TimeItem.Name, std::string(TypeInfo[ikCharacter].TypeName) + "(8)");
  vlist::CListElem* e;
  for (bool ok = Items.GetFirst(e); ok; ok = Items.GetNext(e)) {
    auto* item = static_cast<CDataEngineItem*>(e);
    std::string type = TypeInfo[item->Kind].TypeName;
    if (item->Kind == ikCharacter) type += '(' + std::to_string(item->Length) + ')';
    column(item->Name, type);
  }
  ColumnDefinitions += ")";
  ColumnList += ")";
  ValueMarks += ")";
  // The column list without its two parentheses, as SELECT needs it; it is cut from the same text
  // so that reading and inserting cannot differ in column order.
  SelectionList = ColumnList.substr(1, ColumnList.size() - 2);
  return true;
}

bool CODBC::DatabaseConnect() {
  if (Instrument == nullptr) return false;
  // With a compiler that is not in a run build no connection is made, yet the answer is true. HDbc
  // stays null then, which is why the reading and listing methods test it.
  if (Instrument->PCompiler != nullptr && !(Instrument->PCompiler->Flags & qk_comp::kModeRunBuild)) return true;
  if (SQL_DriverConnect() && SQL_Initialize()) {
    // A running application's records go in on the worker; without one
    // they go in here.
    if (Instrument->PCompiler != nullptr && Worker == nullptr) {
      Worker = new detail::CEngineWorker;
      // If the worker cannot start, the engine goes on without one: a null Worker makes
      // PrepareRecord and WriteRecord do their database work on the calling thread.
      if (Worker->Start()) {
        WorkerStarted();
      } else {
        delete Worker;
        Worker = nullptr;
      }
    }
    return true;
  }
  // Has to be noted first, because GetLastError empties the diagnostics. That call is made for its
  // entry in the log; the text it returns in scratch is dropped in favour of the message below.
  const bool collected = !Diagnostics.IsEmpty();
  char scratch[kLastErrorHigh + 1] = {};
  if (collected) GetLastError(kLastErrorHigh, scratch);
  SetError(qk_odbc_::_CantConnect, Descriptor->DSN, collected ? qk_odbc_::_SeeLogWindowBracket : "");
  return false;
}

// Leaves the connection open. It ends in Clear, or in SQL_DriverConnect before a new attempt.
void CODBC::DatabaseDisconnect() {}

bool CODBC::SQL_DriverConnect() {
  // Frees what an earlier connection left, so the method can be called again to reconnect. Each
  // new handle is stored in its member as soon as it is allocated, so that SQL_Disconnect can
  // release a connection that got only half way.
  SQL_Disconnect();
  char file[kPathHigh + 1] = {};
  ResolvePath(Descriptor->DSN, kPathHigh, file);
  std::string cs, error;
  if (!BuildConnectionString(file, Descriptor->DSN, Descriptor->UserName, Descriptor->Password, cs, error)) {
    SetError(error.c_str());
    return false;
  }
  SQLHENV env = nullptr;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  HEnv = env;
  if (Ok(rc)) {
    // The version has to be set before a connection handle can be allocated from the environment.
    // It travels as the value of the pointer argument itself, not as the address of a variable.
    rc = SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(std::uintptr_t(RequestedVersion)), 0);
    if (!Ok(rc)) GetDiagnostic(SQL_HANDLE_ENV, env);
  }
  SQLHDBC dbc = nullptr;
  if (Ok(rc)) {
    rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    HDbc = dbc;
    if (!Ok(rc)) GetDiagnostic(SQL_HANDLE_ENV, env);
  }
  if (Ok(rc)) {
    // Has to come before the conversion to UTF-8, as it may rewrite the string with a shorter
    // driver time-out and set BusyWaitMs for ExecWaiting.
    SliceBusyWait(cs);
    std::string utf = odbclink::AnsiToUtf8(odbclink::PrepareConnectionString(cs));
    std::vector<SQLCHAR> out(kConnOutSize, 0);
    SQLSMALLINT outLen = 0;
    // Never a dialog: a missing value is an error of the data source file.
    rc = SQLDriverConnect(dbc, nullptr, const_cast<SQLCHAR*>(Sql(utf)), SQLSMALLINT(utf.size()), out.data(),
                          SQLSMALLINT(out.size()), &outLen, SQL_DRIVER_NOPROMPT);
    std::fill(utf.begin(), utf.end(), '\0');
    std::fill(out.begin(), out.end(), 0);
    if (!Ok(rc)) GetDiagnostic(SQL_HANDLE_DBC, dbc);
  }
  std::fill(cs.begin(), cs.end(), '\0');
  LastReturn = rc;
  if (!Ok(rc)) {
    SQL_Disconnect();
    return false;
  }
  // An assignment, not an OR: it also clears cfLinkFailure left by an earlier connection, without
  // which IsConnected would go on answering false.
  ConnectionFlags = cfConnected;
  return true;
}

void CODBC::SliceBusyWait(std::string& cs) {
  // Splits the embedded driver's long wait into short ones, so that ExecWaiting gets control back
  // between them and can notice a stop. With TIMEOUT=10000 and a shorter slice, BusyWaitMs becomes
  // 10000 and the driver is given the slice; without the key the total is 30000. For other drivers
  // BusyWaitMs stays 0 and the string is left as it is.
  BusyWaitMs = 0;
  auto pairs = odbclink::SplitConnectionString(cs);
  const bool embedded = std::any_of(pairs.begin(), pairs.end(), [](const auto& kv) {
    return Upper(kv.first) == kDriverKey && Upper(kv.second) == Upper(odbclink::kSQLiteDriver);
  });
  if (!embedded) return;
  // If the key stands more than once, the last one counts. A value that does not begin with a
  // number reads as 0, which is below the slice and so leaves the string unchanged.
  std::uint32_t wait = kSQLiteDefaultBusyMs;
  for (const auto& [key, value] : pairs)
    if (Upper(key) == kTimeoutKey) wait = std::uint32_t(std::strtoul(value.c_str(), nullptr, 10));
  // A wait no longer than one slice is the driver's own.
  if (wait <= odbclink::kSQLiteBusySliceMs) return;
  BusyWaitMs = wait;
  std::string out;
  for (auto& [key, value] : pairs) {
    if (Upper(key) != kTimeoutKey) out += odbclink::ConnectionAttribute(key, value);
    std::fill(value.begin(), value.end(), '\0');
  }
  out += odbclink::ConnectionAttribute("Timeout", std::to_string(odbclink::kSQLiteBusySliceMs));
  // The old text is overwritten before the swap, since out would otherwise take it along, password
  // included, when it is released.
  std::fill(cs.begin(), cs.end(), '\0');
  cs.swap(out);
}

std::int16_t CODBC::ExecWaiting(void* stmt, const std::string& utf) {
  // The statement is repeated without a pause because a try on a locked database already waits one
  // slice in the driver. Parameters bound by Insert stay bound between tries. The time is checked
  // after a try: with slices of 1000 ms and a total of 3000 the loop gives up after about the
  // third, and the last try may run past the total. An error that is not a lock, or a stopping
  // worker, ends it at once.
  const auto started = std::chrono::steady_clock::now();
  Running(stmt);
  SQLRETURN rc;
  for (;;) {
    rc = SQLExecDirect(stmt, const_cast<SQLCHAR*>(Sql(utf)), SQLINTEGER(utf.size()));
    if (Ok(rc) || BusyWaitMs == 0 || !odbclink::HeldByAnother(stmt) || (Worker != nullptr && Worker->Stopping()))
      break;
    if (std::chrono::steady_clock::now() - started >= std::chrono::milliseconds(BusyWaitMs)) break;
  }
  // Withdrawn here because the callers free the statement soon after; the worker must not keep a
  // handle that is gone.
  Running(nullptr);
  return rc;
}

void CODBC::SQL_Disconnect() {
  if (HDbc != nullptr) {
    // SQLDisconnect is called only for a connection that was made; a handle from a failed attempt
    // is just freed. The connection goes before the environment it was allocated from.
    if (ConnectionFlags & cfConnected) SQLDisconnect(HDbc);
    SQLFreeHandle(SQL_HANDLE_DBC, HDbc);
    HDbc = nullptr;
  }
  if (HEnv != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, HEnv);
  HEnv = nullptr;
  ConnectionFlags &= ~cfConnected;
  IdentifierQuote[0] = 0;
}

bool CODBC::SQL_Initialize() {
  char quote[kQuoteSize] = {};
  SQLSMALLINT len = 0;
  SQLRETURN rc = SQLGetInfo(HDbc, kIdentifierQuoteInfo, quote, sizeof quote, &len);
  if (!Ok(rc)) {
    GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    return false;
  }
  quote[kQuoteSize - 1] = 0;
  std::memcpy(IdentifierQuote, quote, sizeof quote);
  SQLHSTMT st = nullptr;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st))) {
    GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    return false;
  }
  // Takes the first type in the list the driver has a row for. If there is none, the kind keeps
  // the type set in the constructor, and initialization still succeeds.
  auto search = [&](int kind, const SQLSMALLINT* types, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
      if (TypeRow(st, types[i], TypeInfo[kind])) {
        KindSqlType[kind] = types[i];
        return;
      }
  };
  search(ikCharacter, kKindTypes0, std::size(kKindTypes0));
  search(ikNumeric, kKindTypes1, std::size(kKindTypes1));
  search(ikLogical, kKindTypes2, std::size(kKindTypes2));
  search(ikDate, kKindTypes3, std::size(kKindTypes3));
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  // The driver's own date literal marks are replaced by the ODBC escape, which reads
  // {d'2024-05-06'} and is translated by the driver.
  std::strcpy(TypeInfo[ikDate].LiteralPrefix, "{d'");
  std::strcpy(TypeInfo[ikDate].LiteralSuffix, "'}");
  return true;
}

bool CODBC::GetDataTypeInfo(DWORD nameHigh, const char* name, TTypeInfo& info) {
  const std::string n = Text(nameHigh, name);
  const TTypeName* found = nullptr;
  for (const TTypeName& t : kTypeNames)
    if (n == t.Name) found = &t;
  // An unknown name is refused before QueueIdle, so it costs no wait. The wait itself is needed
  // because the worker uses the same connection.
  if (found == nullptr || HDbc == nullptr || !QueueIdle()) return false;
  SQLHSTMT st = nullptr;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st))) return false;
  const bool got = TypeRow(st, found->Type, info);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return got;
}

// A lost link is noted by GetDiagnostic while cfConnected is still set, so both flags have to be
// looked at.
bool CODBC::IsConnected() const { return (ConnectionFlags & cfConnected) && !(ConnectionFlags & cfLinkFailure); }

void CODBC::GetDiagnostic(std::int16_t handleType, void* handle) {
  // Replaces what an earlier failure left. The driver keeps diagnostics on the handle until its
  // next use, so callers have to come here before they close, reuse or free it.
  Diagnostics.DisposeList();
  bool lost = false;
  switch (odbclink::ReadDiagnostics(handleType, handle, Diagnostics, lost)) {
    case odbclink::deInvalidHandle: SetError(qk_odbc_::_SqlInvalidHandle); break;
    case odbclink::deInternalError: SetError(qk_odbc_::_SqlInternalError); break;
    default: break;
  }
  if (lost) ConnectionFlags |= cfLinkFailure;
}

std::vector<std::string> CODBC::DiagnosticTexts() {
  std::vector<std::string> texts;
  vlist::CListElem* e;
  for (bool ok = Diagnostics.GetFirst(e); ok; ok = Diagnostics.GetNext(e)) {
    auto* d = static_cast<CODBCDiagnostic*>(e);
    texts.push_back(std::string("(SQL state : ") + d->SQLState + ") " + d->Message);
  }
  return texts;
}

void CODBC::GetLastError(DWORD outHigh, char* out) {
  // The text can be fetched once: the diagnostics are emptied at the end, and a second call gets
  // the base engine's error. With LogODBCErrors set the texts go to the log and the caller
  // receives only a reference to it; otherwise they are joined with "; ".
  if (Diagnostics.IsEmpty()) {
    CDataEngine::GetLastError(outHigh, out);
    return;
  }
  const std::vector<std::string> texts = DiagnosticTexts();
  std::string joined;
  for (const std::string& t : texts) {
    if (!joined.empty()) joined += "; ";
    joined += t;
  }
  if (LogODBCErrors != 0 && Instrument != nullptr) {
    LogEntry(InstrumentTitle(), texts);
    joined = qk_odbc_::_SeeLogWindow;
  }
  Store(joined, outHigh, out);
  Diagnostics.DisposeList();
}

std::vector<std::string> CODBC::TakeReasons() {
  std::vector<std::string> reasons = DiagnosticTexts();
  // Errors without driver diagnostics, such as an invalid statement handle, exist only as
  // LastError. It is not cleared here; PutOnWorker does that itself.
  if (reasons.empty() && LastError[0] != 0) reasons.emplace_back(LastError);
  Diagnostics.DisposeList();
  return reasons;
}

bool CODBC::LoseRecord() {
  // Read before TakeReasons, which empties the list. The fixed false lets PrepareRecord return
  // this call directly.
  const bool diagnosed = !Diagnostics.IsEmpty();
  RecordLost(TableName, TakeReasons());
  if (diagnosed) SetError(qk_odbc_::_SeeLogWindow);
  return false;
}

void CODBC::Running(void* stmt) {
  if (Worker != nullptr) Worker->SetRunning(stmt);
}

bool CODBC::Exec(const std::string& sql) {
  SQLHSTMT st = nullptr;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st))) {
    GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    return false;
  }
  // The statement stays allocated until its diagnostics have been read, as they are freed together
  // with it.
  const std::string utf = odbclink::AnsiToUtf8(sql);
  LastReturn = ExecWaiting(st, utf);
  const bool ok = Ok(LastReturn);
  if (!ok) GetDiagnostic(SQL_HANDLE_STMT, st);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return ok;
}

bool CODBC::ListTables(const char* pattern, DWORD nameSize, const std::function<void(const std::string&)>& each) {
  SQLHSTMT st = nullptr;
  if (HDbc == nullptr || !Ok(SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st))) {
    if (HDbc != nullptr) GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    return false;
  }
  const std::string p = pattern != nullptr ? odbclink::AnsiToUtf8(pattern) : std::string();
  Running(st);
  SQLRETURN rc = SQLTables(st, nullptr, 0, nullptr, 0, pattern != nullptr ? const_cast<SQLCHAR*>(Sql(p)) : nullptr,
                           pattern != nullptr ? SQLSMALLINT(p.size()) : 0,
                           const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(kTableType)), SQL_NTS);
  bool ok = Ok(rc);
  // SQLBindCol is given nameSize as the length of this buffer, so the parameter decides where long
  // names are cut. Column 3 of the SQLTables result is the table name.
  char name[kTableName260 + 1] = {};
  SQLLEN ind = 0;
  if (ok) SQLBindCol(st, 3, SQL_C_CHAR, name, SQLLEN(nameSize), &ind);
  while (ok) {
    rc = SQLFetch(st);
    if (rc == SQL_STILL_EXECUTING) continue;
    if (rc == SQL_NO_DATA) break;
    if (!Ok(rc)) {
      ok = false;
      break;
    }
    // Runs while the statement's cursor is still open, so a callback should only collect:
    // DropBeyondHistory gathers names here and drops the tables after the listing.
    each(Fetched(name, nameSize, ind));
  }
  Running(nullptr);
  // A handle the driver manager rejects cannot be asked for diagnostics, so this case gets a fixed
  // text.
  if (rc == SQL_INVALID_HANDLE) SetError(qk_odbc_::_InvalidStatementHandle);
  else if (!ok) GetDiagnostic(SQL_HANDLE_STMT, st);
  SQLFreeStmt(st, SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return ok;
}

bool CODBC::TableExists(const char* name) {
  // The driver takes the name as a search pattern in which "_" stands for one character, so asking
  // for LOG_1 can also return LOGA1; hence the second comparison. Both sides are cut to 127
  // characters, what the 128-byte column holds beside its terminator, and compared without regard
  // to case. A listing that fails gives false too.
  const std::string want = Upper(std::string(name).substr(0, kTableName128 - 1));
  bool found = false;
  ListTables(name, kTableName128, [&](const std::string& t) {
    if (Upper(t.substr(0, kTableName128 - 1)) == want) found = true;
  });
  return found;
}

void CODBC::CreateFileName(DWORD year, DWORD month, DWORD day, DWORD hour, DWORD minute, DWORD outHigh, char* out) {
  char path[kPathHigh + 1] = {};
  CDataEngine::CreateFileName(year, month, day, hour, minute, kPathHigh, path);
  Store(NameOf(path), outHigh, out);
}

void CODBC::CreateErrorFileName(DWORD outHigh, char* out) {
  char path[kPathHigh + 1] = {};
  CDataEngine::CreateErrorFileName(kPathHigh, path);
  Store(NameOf(path), outHigh, out);
}

bool CODBC::GetDate(DWORD& year, DWORD& month, DWORD& day, DWORD textHigh, char* text) {
  // The base engine finds and checks the date; only its text is replaced, by the fixed form
  // 2024-05-06 instead of 20240506.
  if (!CDataEngine::GetDate(year, month, day, textHigh, text)) return false;
  char buf[16] = {};
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u", unsigned(year), unsigned(month), unsigned(day));
  static_assert(sizeof kDateMask == 11);
  Store(buf, textHigh, text);
  return true;
}

bool CODBC::CreateTable(const char* table) {
  if (!Exec("CREATE TABLE " + Quoted(table) + " " + ColumnDefinitions)) return false;
  // Noted only after the statement succeeded; a table that could not be made is looked for again
  // at the next record.
  rtbase::StrAssign(kTableNameHigh, KnownTable, kTableNameHigh, table);
  return true;
}

bool CODBC::EnsureTable(const char* table) {
  // Spares a table listing per record while the name stays the same. The name is forgotten when an
  // insert fails, when the table is dropped and in Clear; CheckEveryRecord turns the shortcut off.
  // An empty KnownTable means that no table is known.
  const bool known = !CheckEveryRecord && rtbase::StrEqual(kTableNameHigh, table, kTableNameHigh, KnownTable) &&
                     KnownTable[0] != 0;
  if (known) return true;
  if (TableExists(table)) {
    rtbase::StrAssign(kTableNameHigh, KnownTable, kTableNameHigh, table);
    return true;
  }
  return CreateTable(table);
}

bool CODBC::PrepareRecord() {
  TakeOutcomes();
  RecordPending = 0;
  DWORD y, mo, d, h, mi, s, f;
  char dateText[32] = {}, timeText[64] = {};
  // Both calls set their numbers to 0 before anything else, so the values used below are defined
  // even after a failure. The name of a permanent archive does not depend on the date, so it keeps
  // its table; the other types put a record without a valid date or time into the error table.
  const bool dateOk = GetDate(y, mo, d, sizeof dateText - 1, dateText);
  const bool timeOk = GetTime(h, mi, s, f, sizeof timeText - 1, timeText);
  if ((dateOk && timeOk) || Descriptor->FileType == ftPermanent)
    CreateFileName(y, mo, d, h, mi, kTableNameHigh, TableName);
  else
    CreateErrorFileName(kTableNameHigh, TableName);
  // The worker looks for the table itself, after the records before.
  if (Worker == nullptr && !EnsureTable(TableName)) return LoseRecord();
  // Set only once the table is settled. After a failure above it stays 0, and WriteRecord returns
  // without writing.
  RecordPending = 1;
  RecordValues.clear();
  RecordDate[0] = std::uint16_t(y), RecordDate[1] = std::uint16_t(mo), RecordDate[2] = std::uint16_t(d);
  // The order has to be that of ColumnList. The date's text is left empty because Insert takes the
  // date from RecordDate, recognizing it by its place at index 0.
  if (!Descriptor->DateItem.Disable) RecordValues.push_back({"", SQLSMALLINT(KindSqlType[ikDate]), !dateOk});
  if (!Descriptor->TimeItem.Disable) RecordValues.push_back({timeOk ? timeText : "", SQL_VARCHAR, !timeOk});
  vlist::CListElem* e;
  for (bool ok = Items.GetFirst(e); ok; ok = Items.GetNext(e)) {
    auto* item = static_cast<CDataEngineItem*>(e);
    const qk_def::TValue& v = item->ValueToWrite;
    TBoundValue b;
    char text[kValueHigh + 1] = {};
    // Booleans come out as "1" or "0"; the 0 in front of each is the last index of that
    // one-character text.
    GetValueString(v, INT(item->Decimals), 0, "1", 0, "0", kValueHigh, text);
    b.Text = Text(kValueHigh, text);
    // A text goes in cut to its column's length in characters (code page
    // 1250 has one byte a character), as the dBase file cuts it to its
    // field: no record is refused for a column its own engine made.
    if (item->Kind == ikCharacter && b.Text.size() > item->Length) b.Text.resize(item->Length);
    // The type follows the value at hand, not the item's kind, and the driver converts to the
    // column. The test for numbers relies on the numeric types standing together in the
    // enumeration, from vtCard8 to vtLongReal. A value of no type named here, an empty one
    // included, goes in as NULL.
    if (v.Type == qk_def::vtBoolean) b.SqlType = KindSqlType[ikLogical];
    else if (v.Type >= qk_def::vtCard8 && v.Type <= qk_def::vtLongReal) {
      b.SqlType = KindSqlType[ikNumeric];
      // A real the fixed-point text cannot hold goes in as NULL, not as a
      // text in a number column.
      b.Null = b.Text == kNoNumberText;
    }
    else if (v.Type == qk_def::vtString) b.SqlType = SQL_VARCHAR;
    else b.SqlType = SQL_VARCHAR, b.Null = true;
    RecordValues.push_back(std::move(b));
  }
  return true;
}

CODBC::TRecord CODBC::PreparedRecord() const {
  // A full copy, because the worker may insert it after PrepareRecord has already overwritten the
  // members with the next record.
  TRecord r;
  r.Table = TableName;
  r.Values = RecordValues;
  std::copy(std::begin(RecordDate), std::end(RecordDate), r.Date);
  return r;
}

bool CODBC::Insert(const TRecord& r) {
  SQLHSTMT st = nullptr;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st))) {
    GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    return false;
  }
  // Sized once and not changed afterwards: SQLBindParameter keeps the addresses of the texts and
  // indicators, and the driver reads them when the statement runs. The same holds for date.
  std::vector<std::string> utf(r.Values.size());
  std::vector<SQLLEN> ind(r.Values.size());
  SQL_DATE_STRUCT date{SQLSMALLINT(r.Date[0]), r.Date[1], r.Date[2]};
  SQLRETURN rc = SQL_SUCCESS;
  const bool hasDate = !Descriptor->DateItem.Disable;
  for (std::size_t i = 0; i < r.Values.size() && Ok(rc); ++i) {
    const TBoundValue& b = r.Values[i];
    // With a date column its value is at index 0 and is bound as a structure, not as text; 10 is
    // the column size of yyyy-mm-dd.
    if (hasDate && i == 0) {
      ind[i] = b.Null ? SQL_NULL_DATA : SQLLEN(sizeof date);
      rc = SQLBindParameter(st, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_DATE, b.SqlType, 10, 0, &date,
                            sizeof date, &ind[i]);
      continue;
    }
    utf[i] = odbclink::AnsiToUtf8(b.Text);
    // Lengths count UTF-8 bytes, not characters: a five-character text with one accented letter
    // gives 6. The column size below is raised to at least 1 because drivers may refuse 0, which
    // an empty text would give.
    ind[i] = b.Null ? SQL_NULL_DATA : SQLLEN(utf[i].size());
    rc = SQLBindParameter(st, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, b.SqlType,
                          std::max<SQLULEN>(1, utf[i].size()), 0, utf[i].data(), SQLLEN(utf[i].size()), &ind[i]);
  }
  if (Ok(rc)) {
    const std::string sql =
        odbclink::AnsiToUtf8("INSERT INTO " + Quoted(r.Table.c_str()) + " " + ColumnList + " VALUES " + ValueMarks);
    rc = ExecWaiting(st, sql);
  }
  LastReturn = rc;
  const bool ok = Ok(rc);
  if (!ok) GetDiagnostic(SQL_HANDLE_STMT, st);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return ok;
}

bool CODBC::PutRecord(const TRecord& r) {
  bool ok = Insert(r);
  // A table dropped from outside is made again and the record goes in.
  if (!ok) {
    // Makes the next EnsureTable look again. If the table is made anew below, CreateTable notes it
    // once more.
    KnownTable[0] = 0;
    // A record that stays out is told with the insert's own reason, not
    // with what the table check or the making of the table said after it
    // (on a locked database they fail too).
    vlist::CList refused;
    MoveList(Diagnostics, refused);
    char refusedError[kLastErrorHigh + 1] = {};
    std::memcpy(refusedError, LastError, sizeof refusedError);
    // The insert is repeated only if the table is gone and could be made. If it exists, the
    // failure had another reason and the record stays out.
    if (!TableExists(r.Table.c_str()) && CreateTable(r.Table.c_str())) ok = Insert(r);
    if (ok) {
      // The record went in after all: the first failure is no error.
      refused.DisposeList();
      Diagnostics.DisposeList();
    } else {
      MoveList(refused, Diagnostics);
      std::memcpy(LastError, refusedError, sizeof refusedError);
    }
  }
  return ok;
}

detail::TJobOutcome CODBC::PutOnWorker(const TRecord& r) {
  // Runs on the worker's thread, so nothing is counted or reported here: the result travels in the
  // outcome and is told when TakeOutcomes runs in the engine's own calls.
  detail::TJobOutcome outcome;
  outcome.Table = r.Table;
  outcome.Written = EnsureTable(r.Table.c_str()) && PutRecord(r);
  // Called after a success as well, since it also empties the diagnostics; together with clearing
  // LastError this keeps one record's messages from being told for the next.
  std::vector<std::string> reasons = TakeReasons();
  LastError[0] = 0;
  if (!outcome.Written) outcome.Reasons = std::move(reasons);
  return outcome;
}

void CODBC::TakeOutcomes() {
  if (Worker == nullptr) return;
  for (const detail::TJobOutcome& o : Worker->TakeOutcomes()) {
    // For a history check Written means that tables were dropped. The flag is kept over several
    // checks until WriteRecord takes it and refreshes the file box.
    if (!o.Record) TablesDropped = TablesDropped || o.Written;
    else if (o.Written) RecordWritten();
    else RecordLost(o.Table, o.Reasons);
  }
}

bool CODBC::QueueIdle() {
  if (Worker == nullptr) return true;
  // The gate before the engine's own calls use the connection, as the worker shares it. If the
  // queue is not empty after kReadWaitMs the answer is false and the caller has to leave the
  // connection alone. Outcomes are collected either way, and the busy message is set after them so
  // that it is the one that remains.
  const bool idle = Worker->WaitIdle(kReadWaitMs);
  TakeOutcomes();
  if (!idle) SetError(qk_odbc_::_DatabaseBusy);
  return idle;
}

bool CODBC::WriteRecord(bool) {
  // Nothing is cached: a flush after the record went in writes nothing.
  if (!RecordPending) return true;
  RecordPending = 0;
  TakeOutcomes();
  // True for the first record after Clear, which empties LastTable, and whenever a record opens a
  // new period; the history is checked then and not at each record.
  const bool changed = !rtbase::StrEqual(kTableNameHigh, TableName, kTableNameHigh, LastTable);
  // The history check of the worker dropped tables: the file box shows it
  // here, never from inside a read.
  const bool dropped = TablesDropped != 0;
  TablesDropped = 0;
  if (changed) {
    rtbase::StrAssign(kTableNameHigh, LastTable, kTableNameHigh, TableName);
    rtbase::StrAssign(kPathHigh, CurrentFileName, kTableNameHigh, TableName);
    if (Instrument != nullptr) Instrument->InvalidateView();
    // Stands before the record is posted, so the worker checks the history first. That works
    // because the limit is computed from the table's name alone; the table need not exist yet.
    if (Descriptor->FileType != ftPermanent) CorrectHistory(kTableNameHigh, TableName);
  }
  // With a worker, true means that the record was accepted into the queue, not that it is in the
  // table.
  bool ok = true;
  if (Worker != nullptr && Worker->Queued() >= kMostOnTheirWay) {
    // A full queue gives the new record up at once instead of holding the caller until there is
    // room.
    ok = false;
    SetError(qk_odbc_::_CacheFull);
    RecordLost(TableName, {qk_odbc_::_CacheFull});
  } else if (Worker != nullptr) {
    // What became of it is told at a later record or at the stop.
    Worker->Post(TableName, [this, r = PreparedRecord()] { return PutOnWorker(r); });
  } else {
    // Without a worker the table was already settled in PrepareRecord, so the insert follows
    // directly and its result is known here.
    ok = PutRecord(PreparedRecord());
    if (ok) RecordWritten();
    else LoseRecord();
  }
  if (changed || dropped) {
    if (Instrument != nullptr) Instrument->InvalidateView();
    UpdateFileBox();
  }
  return ok;
}

bool CODBC::DeleteFileA(DWORD fileHigh, const char* file) {
  // DropBeyondHistory calls DropTable instead of this method, because on the worker it would wait
  // for the very job it is running in.
  if (!QueueIdle()) return false;
  return DropTable(Text(fileHigh, file));
}

bool CODBC::DropTable(const std::string& name) {
  // Forgotten before the drop, whatever its result: if the drop fails, the next record merely
  // looks for the table again.
  if (Upper(name) == Upper(KnownTable)) KnownTable[0] = 0;
  return Exec("DROP TABLE " + Quoted(name.c_str()));
}

bool CODBC::CorrectHistory(DWORD fileHigh, const char* file) {
  const std::string name = Text(fileHigh, file);
  if (Worker != nullptr) {
    // Behind the records posted before, on the worker: the step goes on,
    // and the file box learns of the tables dropped at a later record.
    Worker->Post("", [this, name] {
      detail::TJobOutcome outcome;
      outcome.Record = false;
      outcome.Written = DropBeyondHistory(name);
      TakeReasons();
      LastError[0] = 0;
      return outcome;
    });
    // Means that nothing has been dropped yet; the result comes later through TakeOutcomes.
    return false;
  }
  const bool dropped = DropBeyondHistory(name);
  if (dropped) UpdateFileBox();
  return dropped;
}

bool CODBC::DropBeyondHistory(const std::string& file) {
  DWORD minCode = 0;
  // Codes are days * 4096 + minutes. For daily tables with a History of 3, a table of day 100
  // starting at midnight has code 409600 and the limit is 409600 - 3 * 4096 = 397312, which is day
  // 97: day 97 and older go, while 98, 99 and 100 stay. A History of 0 gives a limit equal to the
  // code itself, for which GetMinFileCode answers false and nothing is dropped.
  if (!GetMinFileCode(DWORD(file.size()), file.c_str(), minCode)) return false;
  char mask[kPathHigh + 1] = {};
  CreatePathMask(kPathHigh, mask);
  const std::string pattern = NameOf(mask);
  std::vector<std::string> old;
  ListTables(nullptr, kTableName260, [&](const std::string& t) {
    if (t.empty() || !rtbase::StrMatch(DWORD(t.size() - 1), t.c_str(), DWORD(pattern.size() - 1), pattern.c_str()))
      return;
    DWORD code = 0;
    if (!GetFileCode(DWORD(t.size() - 1), t.c_str(), code) || code > minCode) return;
    // Only a name this archive would give that period: the mask alone
    // also matches tables of other applications.
    DWORD d, m, y, h, mi;
    char dt[64] = {}, tt[64] = {}, again[kTableNameHigh + 1] = {};
    // The two methods order the date differently: ExtractDate fills day, month, year, while
    // CreateFileName below expects year, month, day.
    ExtractDate(DWORD(t.size() - 1), t.c_str(), d, m, y, sizeof dt - 1, dt);
    ExtractTime(DWORD(t.size() - 1), t.c_str(), h, mi, sizeof tt - 1, tt);
    CreateFileName(y, m, d, h, mi, kTableNameHigh, again);
    if (Upper(again) == Upper(t)) old.push_back(t);
  });
  // Done after ListTables has returned and freed its statement, so no open listing stands in the
  // way of the drops.
  for (const std::string& t : old) DropTable(t);
  return !old.empty();
}

bool CODBC::PrepareForRead(DWORD fileHigh, const char* file) {
  if (!QueueIdle()) return false;
  // One read at a time: the earlier cursor is closed first, since its statement and the item
  // buffers are about to be used for the new table.
  if (ReadPrepared) FinishRead();
  const std::string table = Text(fileHigh, file);
  const TDateTimeItem& date = Descriptor->DateItem;
  TDateTimeItem& time = Descriptor->TimeItem;
  std::string sql = "SELECT " + SelectionList + " FROM " + Quoted(table.c_str()) + " ";
  std::string order;
  // Sorting by date and then time makes the first and last record the oldest and newest; a
  // disabled column has no place in the table and is left out.
  if (!date.Disable) order = "ORDER BY " + Quoted(date.Name);
  if (!time.Disable) order += (order.empty() ? "ORDER BY " : ", ") + Quoted(time.Name);
  if (!order.empty()) sql += order + " ";
  SQLHSTMT st = nullptr;
  if (HDbc == nullptr || !Ok(SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st))) {
    if (HDbc != nullptr) GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    return false;
  }
  ReadStmt = st;
  // The diagnostics are read before the statement is freed. ReadPrepared is still 0 on this path,
  // so Fetch refuses to run.
  auto fail = [&]() {
    GetDiagnostic(SQL_HANDLE_STMT, st);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    ReadStmt = nullptr;
    return false;
  };
  // Cursor settings have to be made before the statement is executed. Going back, to the end or to
  // a record number needs a scrollable cursor, which a forward-only default would not give.
  SQLSetStmtOption(st, SQL_CONCURRENCY, SQL_CONCUR_READ_ONLY);
  SQLSetStmtOption(st, SQL_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN);
  const std::string utf = odbclink::AnsiToUtf8(sql);
  if (!Ok(SQLExecDirect(st, const_cast<SQLCHAR*>(Sql(utf)), SQLINTEGER(utf.size())))) return fail();
  SQLUSMALLINT column = 1;
  static_assert(sizeof(SQLLEN) == sizeof(std::intptr_t));
  auto indicatorOf = [](std::intptr_t& indicator) { return reinterpret_cast<SQLLEN*>(&indicator); };
  bool ok = true;
  TDateTimeItem& d = Descriptor->DateItem;
  if (!d.Disable) {
    // Gives the value its type and an empty content before the first fetch. The column is then
    // bound to the descriptor's own memory, which has to stay in place until FinishRead because
    // each fetch writes into it.
    qk_def::SetValueString(&d.ValueRead, 0, "");
    ok = ok && Ok(SQLBindCol(st, column++, SQL_C_DATE, d.OdbcDate, sizeof d.OdbcDate, indicatorOf(d.Indicator)));
  }
  if (!time.Disable) {
    qk_def::SetValueString(&time.ValueRead, 0, "");
    ok = ok && Ok(SQLBindCol(st, column++, SQL_C_CHAR, time.Buffer, sizeof time.Buffer, indicatorOf(time.Indicator)));
  }
  vlist::CListElem* e;
  for (bool more = Items.GetFirst(e); more && ok; more = Items.GetNext(e)) {
    auto* item = static_cast<CDataEngineItem*>(e);
    switch (item->Kind) {
      case ikCharacter:
        qk_def::SetValueString(&item->ValueRead, 0, "");
        // Tells SQLStringToValues that texts have to be converted after a fetch; FinishRead resets
        // it.
        TextConversion = 1;
        ok = Ok(SQLBindCol(st, column++, SQL_C_CHAR, item->Buffer, sizeof item->Buffer, indicatorOf(item->Indicator)));
        break;
      case ikNumeric:
        qk_def::SetValueLongReal(&item->ValueRead, 0);
        ok = Ok(SQLBindCol(st, column++, SQL_C_DOUBLE, item->Buffer, sizeof(double), indicatorOf(item->Indicator)));
        break;
      case ikLogical:
        qk_def::SetValueBoolean(&item->ValueRead, false);
        ok = Ok(SQLBindCol(st, column++, SQL_C_SSHORT, item->Buffer, sizeof(std::int16_t), indicatorOf(item->Indicator)));
        break;
      default:
        qk_def::SetValueString(&item->ValueRead, 0, "");
        TextConversion = 1;
        ok = Ok(SQLBindCol(st, column++, SQL_C_DATE, item->OdbcDate, sizeof item->OdbcDate, indicatorOf(item->Indicator)));
        break;
    }
  }
  if (!ok) return fail();
  ReadPrepared = 1;
  // Kept for ReadRecordsCount, which counts the table opened here.
  rtbase::StrAssign(kTableNameHigh, ReadTableName, DWORD(table.size()), table.c_str());
  ReadTableName[std::min<std::size_t>(table.size(), kTableNameHigh)] = 0;
  return true;
}

bool CODBC::Fetch(std::uint16_t orientation, std::int32_t offset) {
  if (!QueueIdle()) return false;
  if (!ReadPrepared) {
    SetError(qk_odbc_::_NotPreparedForRead);
    return false;
  }
  SQLULEN rows = 0;
  SQLUSMALLINT status[1] = {};
  LastReturn = SQLExtendedFetch(ReadStmt, orientation, offset, &rows, status);
  if (!Ok(LastReturn)) {
    // Running past either end is a normal answer: false without diagnostics, and the values read
    // before stay as they were.
    if (LastReturn != SQL_NO_DATA) GetDiagnostic(SQL_HANDLE_STMT, ReadStmt);
    return false;
  }
  SQLStringToValues();
  return true;
}

bool CODBC::ReadFirstRecord() { return Fetch(SQL_FETCH_FIRST, 0); }
bool CODBC::ReadPrevRecord() { return Fetch(SQL_FETCH_PRIOR, 0); }
bool CODBC::ReadNextRecord() { return Fetch(SQL_FETCH_NEXT, 0); }
bool CODBC::ReadLastRecord() { return Fetch(SQL_FETCH_LAST, 0); }
bool CODBC::ReadRecordNumber(DWORD number) {
  // A larger number would turn negative in the signed offset, and a negative absolute position
  // counts from the end: 0xFFFFFFFF would become -1 and fetch the last record.
  return Fetch(SQL_FETCH_ABSOLUTE, number > 0x7FFFFFFF ? 0x7FFFFFFF : std::int32_t(number));
}

void CODBC::SQLStringToValues() {
  const char* format = Descriptor->DateItem.Format;
  auto dateText = [format](const std::uint16_t* date, std::intptr_t indicator, qk_def::TValue& out) {
    char text[64] = {};
    // The picture in, the date out.
    if (indicator != SQL_NULL_DATA) {
      std::strncpy(text, format, sizeof text - 1);
      // The bound structure holds year, month, day, while the call wants them reversed. With the
      // picture yyyy-mm-dd the values 2024, 5, 6 give 2024-05-06; a NULL date skips this and gives
      // an empty text.
      qk_ardt::DMYtoDateString(sizeof text - 1, text, date[2], date[1], std::int16_t(date[0]));
    }
    qk_def::SetValueString(&out, DWORD(std::strlen(text)), text);
  };
  auto charText = [](const char (&buffer)[256], std::intptr_t indicator, qk_def::TValue& out) {
    const std::string t = Fetched(buffer, sizeof buffer, SQLLEN(indicator));
    qk_def::SetValueString(&out, DWORD(t.size()), t.c_str());
  };
  TDateTimeItem& d = Descriptor->DateItem;
  TDateTimeItem& t = Descriptor->TimeItem;
  if (!d.Disable) dateText(d.OdbcDate, d.Indicator, d.ValueRead);
  if (!t.Disable) charText(t.Buffer, t.Indicator, t.ValueRead);
  vlist::CListElem* e;
  for (bool ok = Items.GetFirst(e); ok; ok = Items.GetNext(e)) {
    auto* item = static_cast<CDataEngineItem*>(e);
    const bool null = item->Indicator == SQL_NULL_DATA;
    switch (item->Kind) {
      case ikCharacter:
        if (TextConversion) charText(item->Buffer, item->Indicator, item->ValueRead);
        break;
      case ikNumeric: {
        double v = 0;
        // Copied bytewise because the buffer is a character array without the alignment of a
        // double. A NULL reads as 0, and as false for a logical item.
        if (!null) std::memcpy(&v, item->Buffer, sizeof v);
        qk_def::SetValueLongReal(&item->ValueRead, v);
        break;
      }
      case ikLogical: {
        std::int16_t v = 0;
        if (!null) std::memcpy(&v, item->Buffer, sizeof v);
        qk_def::SetValueBoolean(&item->ValueRead, v != 0);
        break;
      }
      default:
        if (TextConversion) dateText(item->OdbcDate, item->Indicator, item->ValueRead);
        break;
    }
  }
}

bool CODBC::ReadRecordsCount(DWORD& count) {
  count = 0;
  if (HDbc == nullptr || !QueueIdle()) return false;
  SQLHSTMT st = nullptr;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st))) {
    GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    return false;
  }
  const std::string table = odbclink::AnsiToUtf8(ReadTableName);
  SQLINTEGER n = 0;
  SQLLEN ind = 0;
  // First asks for the stored statistics, which with SQL_QUICK the driver gives only if they are
  // at hand. Column 11 is the cardinality; no row or a NULL there is no error and leads to the
  // count below.
  SQLRETURN rc = SQLStatistics(st, nullptr, 0, nullptr, 0, const_cast<SQLCHAR*>(Sql(table)), SQLSMALLINT(table.size()),
                               SQL_INDEX_ALL, SQL_QUICK);
  bool ok = Ok(rc);
  bool counted = false;
  if (ok) {
    SQLBindCol(st, 11, SQL_C_SLONG, &n, 0, &ind);
    rc = SQLFetch(st);
    counted = Ok(rc) && ind != SQL_NULL_DATA;
    ok = Ok(rc) || rc == SQL_NO_DATA;
  }
  if (!ok) GetDiagnostic(SQL_HANDLE_STMT, st);
  SQLFreeStmt(st, SQL_CLOSE);
  // The count below reuses this statement, so the binding of column 11 has to go; its result has a
  // single column.
  SQLFreeStmt(st, SQL_UNBIND);
  // A driver that keeps no table statistics (a quick answer without a
  // cardinality) is asked to count.
  if (ok && !counted) {
    const std::string sql = odbclink::AnsiToUtf8("SELECT COUNT(*) FROM " + Quoted(ReadTableName));
    ok = Ok(SQLExecDirect(st, const_cast<SQLCHAR*>(Sql(sql)), SQLINTEGER(sql.size()))) &&
         Ok(SQLBindCol(st, 1, SQL_C_SLONG, &n, 0, &ind)) && Ok(SQLFetch(st));
    if (!ok) GetDiagnostic(SQL_HANDLE_STMT, st);
    SQLFreeStmt(st, SQL_CLOSE);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  if (ok) count = n > 0 ? DWORD(n) : 0;
  return ok;
}

bool CODBC::FinishRead() {
  // A cursor the records ahead keep open is closed by a later call.
  if ((ReadPrepared || ReadStmt != nullptr) && !QueueIdle()) return false;
  // From here on the queue is idle or there was no statement. With nothing open the steps below do
  // nothing harmful and the answer is true, so the method can be called repeatedly.
  bool ok = true;
  if (ReadPrepared) {
    ReadPrepared = 0;
    // The cursor is closed before its statement is freed. A failure here is reported, but the
    // handle and the read state are released all the same.
    if (!Ok(SQLCloseCursor(ReadStmt))) {
      GetDiagnostic(SQL_HANDLE_STMT, ReadStmt);
      ok = false;
    }
  }
  if (ReadStmt != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, ReadStmt);
  ReadStmt = nullptr;
  ReadTableName[0] = 0;
  TextConversion = 0;
  return ok;
}

void CODBC::CreateFileList(vlist::CBList& list) {
  TFileListBuild build;
  BeginFileList(list, build);
  // While records ahead still wait, the list stays empty until a later one.
  if (!QueueIdle()) {
    // Each way out has to pass EndFileList, as BeginFileList has already opened the build.
    EndFileList(list, build);
    return;
  }
  char mask[kPathHigh + 1] = {};
  CreatePathMask(kPathHigh, mask);
  const std::string pattern = NameOf(mask);
  ListTables(nullptr, kTableName260, [&](const std::string& name) {
    if (name.empty()) return;
    // The error table is listed by its own name, whatever the mask says; other tables of the
    // database have to match the mask.
    if (Upper(name) != build.ErrorName &&
        !rtbase::StrMatch(DWORD(name.size() - 1), name.c_str(), DWORD(pattern.size() - 1), pattern.c_str()))
      return;
    AddToFileList(list, build, name, name.c_str());
  });
  EndFileList(list, build);
}

}  // namespace qk_odbc
