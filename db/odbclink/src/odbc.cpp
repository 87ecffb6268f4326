// CODBC: connecting, the data source's information and type slots, and
// diagnostics.
#include <atomic>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include <strings.h>

#include "odbc_internal.h"
#include "dbgcon/dbgcon.h"
#include "text_util.h"
#include "odbclink/filedsn.h"
#include "odbclink/sqltext.h"
#include "odbclink/texts.h"
#include "rtbase/julian.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/view.h"
#include "w32/thread.h"
#include "w32/time.h"

namespace odbclink {

namespace {

constexpr std::size_t kConnOutSize = 4096;
constexpr const char* kLossState = "08S01";
constexpr const char* kServerEndedState = "57P01";
constexpr const char* kServerCrashedState = "57P02";
constexpr const char* kPostgresProduct = "PostgreSQL";
constexpr const char* kSQLiteProduct = "SQLite";
// SQL state classes of a statement refused for its content: data
// exception, integrity constraint violation.
constexpr const char* kDataExceptionClass = "22";
constexpr const char* kIntegrityViolationClass = "23";
// The SQLite driver's state of every failure, and SQLite's result codes
// (the native codes) of a value too big, a constraint and a type mismatch.
constexpr const char* kGeneralErrorState = "HY000";
constexpr std::int32_t kSQLiteTooBig = 18;
constexpr std::int32_t kSQLiteConstraint = 19;
constexpr std::int32_t kSQLiteMismatch = 20;
constexpr const char* kStandardStrings = "SET standard_conforming_strings = on";
constexpr int kInstallerErrorsMax = 8;

// Shared by every CODBC object; atomic, so objects created at once on different threads draw
// different numbers.
std::atomic<std::uint32_t> g_nextHandle{0};

// Resetting the whole record first clears what an earlier type left and supplies the final zero,
// since strncpy with size - 1 writes none when the text fills the field.
void SetDefaultType(TTypeInfo& t, const char* name, std::int32_t size, const char* quote) {
  t = TTypeInfo{};
  std::strncpy(t.TypeName, name, sizeof t.TypeName - 1);
  t.ColumnSize = size;
  std::strncpy(t.LiteralPrefix, quote, sizeof t.LiteralPrefix - 1);
  std::strncpy(t.LiteralSuffix, quote, sizeof t.LiteralSuffix - 1);
}

// A record that tells of a lost connection: "08S01", or PostgreSQL's
// "57P01" / "57P02" (the server ended the session), which its driver
// reports for the statement that found the session gone.
bool IsLossState(const char* state) {
  return std::strcmp(state, kLossState) == 0 || std::strcmp(state, kServerEndedState) == 0 ||
         std::strcmp(state, kServerCrashedState) == 0;
}

// Whether a connection string says which driver or data source to use.
bool NamesDataSource(const std::string& text) {
  for (const auto& [key, value] : SplitConnectionString(text)) {
    std::string k = key;
    for (char& ch : k) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    // A key with an empty value does not count: "DSN=;UID=x" names no data source.
    if ((k == "DRIVER" || k == "DSN" || k == "FILEDSN") && !value.empty()) return true;
  }
  return false;
}

}  // namespace

// The bound high is the highest index, not the size, so out must have room for high + 1
// characters. With high = 3, "abc" is stored with its zero at out[3], while "abcd" fills all four
// places and gets no zero.
void CopyBounded(const std::string& text, qk::DWORD high, char* out) {
  if (out == nullptr) return;
  std::size_t n = std::min<std::size_t>(text.size(), std::size_t(high) + 1);
  std::memcpy(out, text.data(), n);
  if (n <= high) out[n] = 0;
}

void ReportAssertion(const char* expression) {
  std::fprintf(stderr, "odbclink: assertion failed: %s\n", expression);
}

// The counter is raised before use and the two reserved values are skipped, also when the 32-bit
// number wraps around.
std::uint32_t NewObjectHandle() {
  for (;;) {
    std::uint32_t h = ++g_nextHandle;
    if (h != kAdHocHandle && h != kNoHandle) return h;
  }
}

double NowJulianUtc() {
  w32::SYSTEMTIME st;
  w32::GetSystemTime(&st);
  return rtbase::SystemTimeToJulian(st);
}

// With udReleaseOnDone set the object deletes itself, so it must come from new and the caller must
// not touch it after this call.
void CUserData::Done() {
  if (Flags & udReleaseOnDone) delete this;
}

CODBC::CODBC() : Handle(NewObjectHandle()) {
  Init_();
  w32::InitializeCriticalSection(&QueueLock);
  // These names serve until SQL_Initialize asks the driver. A slot the driver cannot fill and that
  // has no fallback there, such as tiBoolean, keeps what it held before.
  SetDefaultType(TypeInfo[tiNationalText], "NVARCHAR", 254, "'");
  SetDefaultType(TypeInfo[tiText], "VARCHAR", 254, "'");
  SetDefaultType(TypeInfo[tiText2], "VARCHAR", 254, "'");
  SetDefaultType(TypeInfo[tiFloat], "DOUBLE", 0, "");
  SetDefaultType(TypeInfo[tiInteger], "INT", 0, "");
  SetDefaultType(TypeInfo[tiSmallInt], "SMALLINT", 0, "");
  SetDefaultType(TypeInfo[tiTinyInt], "TINYINT", 0, "");
  SetDefaultType(TypeInfo[tiBoolean], "BIT", 1, "");
  SetDefaultType(TypeInfo[tiDateTime], "DATETIME", 19, "#");
}

// The lock goes last, because Done reaches SQL_Disconnect, which still enters QueueLock.
CODBC::~CODBC() {
  CODBC::Done();
  w32::DeleteCriticalSection(&QueueLock);
}

void CODBC::SetTimeout(std::uint32_t milliseconds) {
  QueueGuard g(QueueLock);
  // Timeout is kept in days: 30000 ms become 30000 / 86400000, about 0.000347. SQL_DriverConnect
  // turns it back into seconds.
  Timeout = milliseconds == kNoTimeoutMs ? kNoTimeout : double(milliseconds) / 86400000.0;
}

// The connection is closed only after DoneThread and FreeExecuteQueue. Disconnect itself leaves
// ConnectionString alone for the sake of Reconnect, so it is released here.
void CODBC::Done() {
  DoneThread();
  FreeExecuteQueue();
  Disconnect();
  utilkit::DStrAssign(ConnectionString, nullptr);
  utilkit::DStrAssign(PErrorText, nullptr);
}

bool CODBC::InitByBrowse() {
  Disconnect();
  // There is no data-source dialog: an empty connection string fails with
  // the driver manager's diagnostics.
  return SQL_DriverConnect(0, "") && SQL_Initialize();
}

bool CODBC::InitByFileDSN(qk::DWORD nf, const char* fileName, qk::DWORD nu, const char* userName, qk::DWORD np,
                          const char* password) {
  // Must come before the names are stored below, because Disconnect clears DSNFileName, UserName
  // and Password.
  Disconnect();
  std::string file = Bounded(nf, fileName), user = Bounded(nu, userName), pass = Bounded(np, password);
  utilkit::TDStringA* cs = nullptr;
  utilkit::TDStringA* err = nullptr;
  if (!ReadFileDSN(file.c_str(), user.c_str(), pass.c_str(), cs, err)) {
    utilkit::DStrAssign(PErrorText, err);
    utilkit::DStrAssign(err, nullptr);
    // GetLastError returns PErrorText only while the list is empty, so no older record may hide
    // the reader's message.
    EmptyDiagnostics();
    std::fill(pass.begin(), pass.end(), '\0');
    return false;
  }
  CopyBounded(file.substr(0, 259), sizeof DSNFileName - 1, DSNFileName);
  CopyBounded(user.substr(0, 127), sizeof UserName - 1, UserName);
  CopyBounded(pass.substr(0, 127), sizeof Password - 1, Password);
  std::fill(pass.begin(), pass.end(), '\0');
  const char* c = nullptr;
  qk::DWORD len = 0;
  utilkit::DStrGet(cs, c, len);
  std::string text = c ? std::string(c, len) : std::string();
  // The wipe covers the whole capacity, not just the text, and has to precede the release in the
  // next line.
  if (cs != nullptr) std::memset(cs->Chars(), 0, cs->capacity);
  utilkit::DStrAssign(cs, nullptr);
  // The length argument is the index of the last character, hence size - 1. An empty text passes
  // 0, and Bounded then stops at the terminating zero. The result is held in ok so that the text
  // is wiped after success and failure alike.
  bool ok = SQL_DriverConnect(qk::DWORD(text.empty() ? 0 : text.size() - 1), text.c_str()) && SQL_Initialize();
  std::fill(text.begin(), text.end(), '\0');
  return ok;
}

bool CODBC::InitByConnectionString(qk::DWORD n, const char* connectionString) {
  Disconnect();
  return SQL_DriverConnect(n, connectionString) && SQL_Initialize();
}

// Connects again with the string kept from the last successful connection. It calls SQL_Disconnect
// rather than Disconnect, so the file name, user name and password stay stored. A failed attempt
// leaves ConnectionString as it was, and a later call can try again.
bool CODBC::Reconnect() {
  EmptyDiagnostics();
  SQL_Disconnect();
  const char* c = nullptr;
  qk::DWORD len = 0;
  utilkit::DStrGet(ConnectionString, c, len);
  // A copy is taken because a successful SQL_DriverConnect replaces ConnectionString, the storage
  // c points into.
  std::string cs = c ? std::string(c, len) : std::string();
  return SQL_DriverConnect(qk::DWORD(cs.empty() ? 0 : cs.size() - 1), cs.c_str()) && SQL_Initialize();
}

bool CODBC::Disconnect() {
  EmptyDiagnostics();
  SQL_Disconnect();
  DSNFileName[0] = 0;
  std::memset(UserName, 0, sizeof UserName);
  std::memset(Password, 0, sizeof Password);
  return true;
}

// Builds the environment, then the connection handle, then connects. Each failure stores its error
// text first and then calls SQL_Disconnect, which frees whatever had been allocated; after a false
// result both handles are null.
bool CODBC::SQL_DriverConnect(qk::DWORD n, const char* connectionString) {
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &HEnv);
  LastReturn = rc;
  if (!Succeeded(rc)) {
    HEnv = nullptr;
    // Without an environment there is no handle to read diagnostics from, so a fixed text is set.
    SetErrorString("SQL Internal Error (Code=001)", "", "");
    SQL_Disconnect();
    return false;
  }
  // ODBC requires the version to be set before a connection handle is allocated from the
  // environment.
  rc = SQLSetEnvAttr(HEnv, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(std::uintptr_t(ODBCVersion)), 0);
  LastReturn = rc;
  if (Succeeded(rc)) {
    rc = SQLAllocHandle(SQL_HANDLE_DBC, HEnv, &HDbc);
    LastReturn = rc;
    if (!Succeeded(rc)) HDbc = nullptr;
  }
  if (!Succeeded(rc)) {
    // The records belong to the handle, so they are read before SQL_Disconnect frees it.
    GetDiagnostic(SQL_HANDLE_ENV, HEnv);
    SQL_Disconnect();
    return false;
  }
  // The value is copied under the lock and the lock released, so that other threads are not held
  // up while the connection is being made.
  double timeout;
  {
    QueueGuard g(QueueLock);
    timeout = Timeout;
  }
  if (timeout != kNoTimeout) {
    double seconds = std::ceil(timeout * 86400.0);
    // Rounded up and kept within 1 to 86400 seconds: 1500 ms give 2, and 200 ms give 1. The lower
    // bound matters because a login timeout of 0 means waiting without limit in ODBC.
    SQLUINTEGER s = seconds < 1.0 ? 1 : seconds > 86400.0 ? 86400 : SQLUINTEGER(seconds);
    // The login timeout acts only if set before connecting. A driver that refuses the attribute
    // does not stop the connection.
    SQLSetConnectAttr(HDbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(std::uintptr_t(s)), 0);
  }
  std::string cs = AnsiToUtf8(PrepareConnectionString(Bounded(n, connectionString)));
  std::vector<SQLCHAR> out(kConnOutSize, 0);
  SQLSMALLINT outLen = 0;
  rc = SQLDriverConnect(HDbc, nullptr, const_cast<SQLCHAR*>(Sql(cs)), SQLSMALLINT(cs.size()), out.data(),
                        SQLSMALLINT(out.size()), &outLen, SQL_DRIVER_NOPROMPT);
  LastReturn = rc;
  // The text of the string is wiped from this frame's copies.
  std::fill(cs.begin(), cs.end(), '\0');
  if (!Succeeded(rc)) {
    GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    std::fill(out.begin(), out.end(), 0);
    SQL_Disconnect();
    return false;
  }
  // The length is measured in the zeroed buffer; outLen is not used, since ODBC reports there the
  // full length even when the text was cut.
  std::size_t len = std::strlen(reinterpret_cast<char*>(out.data()));
  std::string completed = Utf8ToAnsi(std::string_view(reinterpret_cast<char*>(out.data()), len));
  if (!NamesDataSource(completed)) {
    // Some drivers complete the string without naming themselves (the
    // SQLite driver leaves out DRIVER): reconnecting then uses the string
    // that connected.
    completed = Bounded(n, connectionString);
  }
  if (completed.size() > kConnOutSize - 1) completed.resize(kConnOutSize - 1);
  utilkit::DStrAssignChars(ConnectionString, completed.data(), qk::DWORD(completed.size()));
  std::fill(out.begin(), out.end(), 0);
  std::fill(completed.begin(), completed.end(), '\0');
  {
    QueueGuard g(QueueLock);
    // Set only once the driver has connected. SQL_Disconnect relies on it: without the flag it
    // frees the handles but does not call SQLDisconnect.
    Status |= stConnected;
  }
  char dbms[256] = {};
  SQLSMALLINT l = 0;
  const bool named = Succeeded(SQLGetInfo(HDbc, SQL_DBMS_NAME, dbms, sizeof dbms, &l));
  // StatementRefused needs this to interpret native codes. If the driver does not give its product
  // name, the flag is false and the PostgreSQL step is skipped too.
  SQLiteSource = named && strcasecmp(dbms, kSQLiteProduct) == 0;
  if (named && std::strcmp(dbms, kPostgresProduct) == 0) {
    SQLHSTMT st = nullptr;
    if (Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st))) {
      // With this setting a backslash inside '...' is an ordinary character. QuoteLiteral depends
      // on that, as it doubles only the closing quote and leaves backslashes as they are. The
      // result is not checked, so a refusal does not fail the connection.
      SQLExecDirect(st, const_cast<SQLCHAR*>(reinterpret_cast<const SQLCHAR*>(kStandardStrings)), SQL_NTS);
      SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
  }
  return true;
}

void CODBC::SQL_Disconnect() {
  bool connected;
  {
    QueueGuard g(QueueLock);
    // The flag is read and cleared in one locked step, and the driver is called outside the lock.
    connected = (Status & stConnected) != 0;
    Status &= ~stConnected;
  }
  // The connection handle must be freed before its environment. Both pointers are set to null, so
  // a repeated call does nothing.
  if (HDbc != nullptr) {
    if (connected) SQLDisconnect(HDbc);
    SQLFreeHandle(SQL_HANDLE_DBC, HDbc);
    HDbc = nullptr;
  }
  if (HEnv != nullptr) {
    SQLFreeHandle(SQL_HANDLE_ENV, HEnv);
    HEnv = nullptr;
  }
}

// On failure length is 0 and the driver's records are in Diagnostics. For a text item length is
// the full length in bytes without the zero, even when the buffer was too short; GetKeywords
// builds on this.
bool CODBC::GetInfo(std::uint16_t infoType, void* buffer, std::int16_t bufferLength, std::int16_t& length) {
  length = 0;
  if (HDbc == nullptr) return false;
  SQLSMALLINT l = 0;
  SQLRETURN rc = SQLGetInfo(HDbc, infoType, buffer, bufferLength, &l);
  LastReturn = rc;
  if (!Succeeded(rc)) {
    GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    return false;
  }
  length = l;
  return true;
}

namespace {

// A text item, converted to CP1250.
bool TextInfo(CODBC& c, std::uint16_t item, std::string& out, std::size_t size = 256) {
  // A CP1250 character takes at most 3 bytes in UTF-8, so 256 characters need up to 769 bytes with
  // the zero. The result is then cut to size - 1 characters.
  std::vector<char> buf(size * 3 + 1, 0);
  std::int16_t len = 0;
  if (!c.GetInfo(item, buf.data(), std::int16_t(buf.size()), len)) return false;
  out = Utf8ToAnsi(std::string_view(buf.data(), std::strlen(buf.data())));
  if (out.size() > size - 1) out.resize(size - 1);
  return true;
}

}  // namespace

// Runs after a successful SQL_DriverConnect and reads what WriteIdentifier and the literals need:
// the quote character and the type slots.
bool CODBC::SQL_Initialize() {
  std::string version, server, quote, escape;
  std::uint16_t maxConnections = 0, identifierCase = 0;  // 16-bit items, read into zeroed values
  std::int16_t len = 0;
  // These four items are required: if the driver refuses one, the function fails and leaves its
  // diagnostics for the caller. Of the four only the quote character is stored.
  if (!TextInfo(*this, SQL_DRIVER_ODBC_VER, version) ||
      !GetInfo(SQL_MAX_DRIVER_CONNECTIONS, &maxConnections, sizeof maxConnections, len) ||
      !TextInfo(*this, SQL_SERVER_NAME, server) || !TextInfo(*this, SQL_IDENTIFIER_QUOTE_CHAR, quote, 32))
    return false;
  CopyBounded(quote, sizeof IdentifierQuote - 1, IdentifierQuote);
  // This item and the next are optional; when refused, the member keeps its earlier value.
  if (GetInfo(SQL_IDENTIFIER_CASE, &identifierCase, sizeof identifierCase, len)) IdentifierCase = identifierCase;
  if (TextInfo(*this, SQL_SEARCH_PATTERN_ESCAPE, escape, sizeof SearchPatternEscape))
    CopyBounded(escape, sizeof SearchPatternEscape - 1, SearchPatternEscape);

  // Takes the first of the listed types that the driver knows. If it knows none, the slot is left
  // untouched and the caller chooses the fallback.
  auto fill = [this](int slot, std::initializer_list<std::int16_t> types) {
    for (std::int16_t t : types) {
      TTypeInfo info;
      if (GetTypeInfo(t, info)) {
        TypeInfo[slot] = info;
        return true;
      }
    }
    return false;
  };
  // The order of these lines matters, since a fallback copies a slot filled above it. The chain
  // runs tiTinyInt, tiSmallInt, tiInteger, tiFloat, tiText: a driver with no TINYINT gets its
  // SMALLINT type, and one with no numeric types at all gets the text type in all four.
  if (!fill(tiFixedText, {sqlChar})) TypeInfo[tiFixedText] = TTypeInfo{};
  bool text = fill(tiText, {sqlVarChar, sqlChar});
  (void)text;
  if (!fill(tiFixedNationalText, {sqlWChar})) TypeInfo[tiFixedNationalText] = TypeInfo[tiFixedText];
  if (!fill(tiNationalText, {sqlWVarChar, sqlWChar})) TypeInfo[tiNationalText] = TypeInfo[tiText];
  TypeInfo[tiText2] = TypeInfo[tiText];
  if (!fill(tiFloat, {sqlDouble, sqlFloat, sqlNumeric, sqlDecimal, sqlReal})) TypeInfo[tiFloat] = TypeInfo[tiText];
  if (!fill(tiInteger, {sqlInteger})) TypeInfo[tiInteger] = TypeInfo[tiFloat];
  if (!fill(tiSmallInt, {sqlSmallInt})) TypeInfo[tiSmallInt] = TypeInfo[tiInteger];
  if (!fill(tiTinyInt, {sqlTinyInt})) TypeInfo[tiTinyInt] = TypeInfo[tiSmallInt];
  fill(tiBoolean, {sqlBit});
  if (!fill(tiDateTime, {sqlDate2, sqlTimestamp2, sqlTimestamp})) TypeInfo[tiDateTime] = TypeInfo[tiText2];
  // The driver's own affixes are replaced with the ODBC timestamp escape, so a date is written as
  // {ts'...'} whatever the source, and the driver translates it.
  std::strcpy(TypeInfo[tiDateTime].LiteralPrefix, "{ts'");
  std::strcpy(TypeInfo[tiDateTime].LiteralSuffix, "'}");
  // Errors of type queries that found nothing are not the caller's.
  EmptyDiagnostics();
  return true;
}

// Reads the first row the driver returns for the type. A false result without diagnostics means
// the driver has no such type.
bool CODBC::GetTypeInfo(std::int16_t sqlType, TTypeInfo& info) {
  info = TTypeInfo{};
  if (HDbc == nullptr) return false;
  SQLHSTMT st = nullptr;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st);
  LastReturn = rc;
  if (!Succeeded(rc)) {
    GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    return false;
  }
  bool found = false;
  rc = SQLGetTypeInfo(st, sqlType);
  LastReturn = rc;
  // The fetch result is assigned to rc so that the branch below can tell "no row" (SQL_NO_DATA),
  // which is no error, from a real failure.
  if (Succeeded(rc) && Succeeded(rc = SQLFetch(st))) {
    // Passing size - 2 as the bound lets at most size - 1 characters be written, so the last byte
    // keeps the zero from the reset of info. A NULL column leaves the field empty.
    auto text = [&](SQLUSMALLINT col, char* out, std::size_t size) {
      char buf[384] = {};
      SQLLEN ind = 0;
      if (Succeeded(SQLGetData(st, col, SQL_C_CHAR, buf, sizeof buf, &ind)) && ind != SQL_NULL_DATA)
        CopyBounded(Utf8ToAnsi(std::string_view(buf, std::strlen(buf))), qk::DWORD(size - 2), out);
    };
    auto num = [&](SQLUSMALLINT col, SQLINTEGER& out) {
      SQLINTEGER v = 0;
      SQLLEN ind = 0;
      if (Succeeded(SQLGetData(st, col, SQL_C_SLONG, &v, sizeof v, &ind)) && ind != SQL_NULL_DATA) out = v;
    };
    SQLINTEGER dataType = 0, sub = 0, size = 0;
    // The columns are read in ascending order, because a driver need not support SQLGetData in any
    // other.
    text(1, info.TypeName, sizeof info.TypeName);
    num(2, dataType);
    num(3, size);
    text(4, info.LiteralPrefix, sizeof info.LiteralPrefix);
    text(5, info.LiteralSuffix, sizeof info.LiteralSuffix);
    text(6, info.CreateParams, sizeof info.CreateParams);
    num(16, sub);
    info.DataType = std::int16_t(dataType);
    info.DateTimeSub = std::int16_t(sub);
    info.ColumnSize = size;
    found = true;
  } else if (rc != SQL_NO_DATA) {
    // Must be read before the statement handle is freed below.
    GetDiagnostic(SQL_HANDLE_STMT, st);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return found;
}

// A connection made from a file DSN answers with the stored file name, without asking the driver.
void CODBC::GetDSN(qk::DWORD high, char* text) {
  if (DSNFileName[0] != 0) {
    CopyBounded(DSNFileName, std::min<qk::DWORD>(high, 259), text);
    return;
  }
  std::string s;
  if (!TextInfo(*this, SQL_DATA_SOURCE_NAME, s, 260)) s.clear();
  CopyBounded(s, std::min<qk::DWORD>(high, 259), text);
}

void CODBC::GetDBMS(qk::DWORD high, char* text) {
  std::string name, version;
  // Without this check a missing connection would return the lone separating space instead of an
  // empty text.
  if (HDbc != nullptr) {
    TextInfo(*this, SQL_DBMS_NAME, name);
    TextInfo(*this, SQL_DBMS_VER, version);
    name += " " + version;
  }
  CopyBounded(name, high, text);
}

void CODBC::GetDatabaseName(qk::DWORD high, char* text) {
  std::string s;
  if (!TextInfo(*this, SQL_DATABASE_NAME, s, 128)) s.clear();
  CopyBounded(s, high, text);
}

void CODBC::GetUserNameA(qk::DWORD high, char* text) {
  std::string s;
  if (!TextInfo(*this, SQL_USER_NAME, s, 128)) s.clear();
  CopyBounded(s, high, text);
}

// Asks twice: the 4-byte probe is too short for the list but yields its full length, and the
// second call reads into a buffer of that length plus the zero. var is emptied first, so it stays
// null on failure.
bool CODBC::GetKeywords(utilkit::TDStringA*& var) {
  utilkit::DStrAssign(var, nullptr);
  std::int16_t len = 0;
  char probe[4] = {};
  if (!GetInfo(SQL_KEYWORDS, probe, sizeof probe, len)) return false;
  std::vector<char> buf(std::size_t(len) + 1, 0);
  if (!GetInfo(SQL_KEYWORDS, buf.data(), std::int16_t(buf.size()), len)) return false;
  std::string s = Utf8ToAnsi(std::string_view(buf.data(), std::strlen(buf.data())));
  utilkit::DStrAssignChars(var, s.data(), qk::DWORD(s.size()));
  return true;
}

// This implementation opens no transaction and says so with false, while commit and rollback
// report success without touching the connection.
bool CODBC::BeginTransaction() { return false; }
bool CODBC::CommitTransaction() { return true; }
bool CODBC::RollbackTransaction() { return true; }

bool CODBC::UserAction(std::uint32_t, std::uint32_t, CUserData*) { return false; }

// ---- Diagnostics -------------------------------------------------------

void CODBC::EmptyDiagnostics() { Diagnostics.DisposeList(); }

// Records are numbered from 1 and read until the driver has no more. They are appended to the
// list, which the caller must empty beforehand if it wants only the new ones. linkLost is only
// ever set to true, so the caller initializes it.
TDiagnosticsEnd ReadDiagnostics(std::int16_t handleType, void* handle, vlist::CList& list, bool& linkLost) {
  for (SQLSMALLINT rec = 1;; ++rec) {
    SQLCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLCHAR msg[1536] = {};
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRec(handleType, handle, rec, state, &native, msg, sizeof msg, &len);
    if (rc == SQL_INVALID_HANDLE) return deInvalidHandle;
    if (rc == SQL_ERROR) return deInternalError;
    if (!Succeeded(rc)) return deNoData;
    auto* d = utilkit::StorageNew<CDiagnosticElem>();
    CopyBounded(reinterpret_cast<char*>(state), sizeof d->SQLState - 2, d->SQLState);
    std::string m = Utf8ToAnsi(std::string_view(reinterpret_cast<char*>(msg), ::strnlen(reinterpret_cast<char*>(msg), sizeof msg - 1)));
    CopyBounded(m.substr(0, 511), sizeof d->Message - 1, d->Message);
    d->NativeError = native;
    list.Append(d);
    if (IsLossState(d->SQLState)) linkLost = true;
  }
}

void CODBC::GetDiagnostic(std::int16_t handleType, void* handle) {
  EmptyDiagnostics();
  bool lost = false;
  const TDiagnosticsEnd end = ReadDiagnostics(handleType, handle, Diagnostics, lost);
  // Noted before the result is examined, so a loss already seen counts even if reading the later
  // records failed.
  if (lost) {
    QueueGuard g(QueueLock);
    Status |= stLossDetected;
  }
  // SetErrorString empties the list, so in both error cases the records read so far give way to
  // the fixed text.
  if (end == deInvalidHandle) {
    SetErrorString("SQL Invalid Handle", "", "");
    return;
  }
  if (end == deInternalError) {
    SetErrorString("SQL Internal Error (Code=001)", "", "");
    return;
  }
  // GetLastError shows this text only if the list is empty, that is, when the handle had no
  // records.
  utilkit::DStrAssignChars(PErrorText, "SQL NO DATA", 11);
  if (!DebugOutput) return;
  vlist::CListElem* e;
  for (bool ok = Diagnostics.GetFirst(e); ok; ok = Diagnostics.GetNext(e)) {
    auto* d = static_cast<CDiagnosticElem*>(e);
    dbgcon::WriteStr("SQL STATE  : ");
    dbgcon::WriteStr(d->SQLState);
    dbgcon::WriteLn();
    dbgcon::WriteStr("SQL MESSAGE: ");
    dbgcon::WriteStr(d->Message);
    dbgcon::WriteLn();
  }
}

// Unlike GetDiagnostic, this appends to what the list already holds. The installer keeps at most 8
// errors, numbered from 1, and the loop ends early at the first number without a record.
void CODBC::GetInstallerError() {
  for (WORD i = 1; i <= kInstallerErrorsMax; ++i) {
    DWORD code = 0;
    char msg[512] = {};
    WORD len = 0;
    RETCODE rc = SQLInstallerError(i, &code, msg, sizeof msg, &len);
    if (rc == SQL_ERROR) {
      SetErrorString("SQL Internal Error (Code=100)", "", "");
      return;
    }
    if (!Succeeded(rc)) return;
    auto* d = utilkit::StorageNew<CDiagnosticElem>();
    d->InstallerError = code;
    CopyBounded(Utf8ToAnsi(msg).substr(0, 511), sizeof d->Message - 1, d->Message);
    Diagnostics.Append(d);
  }
}

namespace {

// Gives "(SQL state : 08S01) message; (SQL state : ...) message". A record without a state
// contributes its message alone, and each part, state included, is cut to 511 characters.
std::string DiagnosticText(const vlist::CList& list) {
  std::string text;
  for (vlist::CListElem* e = list.first; e != nullptr; e = e->next) {
    auto* d = static_cast<CDiagnosticElem*>(e);
    if (!text.empty()) text += "; ";
    std::string part;
    if (d->SQLState[0] != 0) part = std::string("(SQL state : ") + d->SQLState + ") ";
    part += d->Message;
    if (part.size() > 511) part.resize(511);
    text += part;
  }
  return text;
}


}  // namespace

// Reading consumes the error: the list and PErrorText are both cleared, so a second call returns
// an empty text. dbgGetLastError returns the same text and leaves it in place.
void CODBC::GetLastError(qk::DWORD high, char* text) {
  std::string t = Diagnostics.IsEmpty() ? DText(PErrorText) : DiagnosticText(Diagnostics);
  EmptyDiagnostics();
  utilkit::DStrAssign(PErrorText, nullptr);
  CopyBounded(t, high, text);
}

void CODBC::GetLastError2(utilkit::TDStringA*& var) {
  std::string t = Diagnostics.IsEmpty() ? DText(PErrorText) : DiagnosticText(Diagnostics);
  EmptyDiagnostics();
  utilkit::DStrAssign(PErrorText, nullptr);
  utilkit::DStrAssignChars(var, t.data(), qk::DWORD(t.size()));
}

void CODBC::dbgGetLastError(qk::DWORD high, char* text) {
  std::string t = Diagnostics.IsEmpty() ? DText(PErrorText) : DiagnosticText(Diagnostics);
  CopyBounded(t, high, text);
}

// Emptying the list makes the new text visible to GetLastError. The arguments must not point into
// Diagnostics, because they are read after it is emptied.
void CODBC::SetErrorString(const char* text1, const char* text2, const char* text3) {
  EmptyDiagnostics();
  std::string t = text1 ? text1 : "";
  if (text2 && *text2) t += std::string(" ") + text2;
  if (text3 && *text3) t += std::string(" ") + text3;
  utilkit::DStrAssignChars(PErrorText, t.data(), qk::DWORD(t.size()));
}

// Depends on IdentifierQuote, which SQL_Initialize reads from the driver. When the name is
// refused, the error text is set and out is left empty.
bool CODBC::WriteIdentifier(const char* name, std::string& out) {
  if (QuoteIdentifier(name ? name : "", IdentifierQuote, out)) return true;
  // The name is shown without its control characters.
  std::string shown;
  for (const char* p = name ? name : ""; *p; ++p) shown += (unsigned char)*p < 0x20 ? '?' : *p;
  SetErrorString(odbclink_::_InvalidName, shown.c_str(), "");
  return false;
}

// Tells a statement refused for its data from other failures: "23505" matches class "23", and with
// SQLite "HY000" with native code 19 does. It reads Diagnostics, so it must be called before
// GetLastError empties them.
bool CODBC::StatementRefused() const {
  for (vlist::CListElem* e = Diagnostics.first; e != nullptr; e = e->next) {
    const auto* d = static_cast<const CDiagnosticElem*>(e);
    if (std::strncmp(d->SQLState, kDataExceptionClass, 2) == 0 ||
        std::strncmp(d->SQLState, kIntegrityViolationClass, 2) == 0)
      return true;
    // Other drivers use this state and these numbers with other meanings, so the native codes
    // count only for SQLite.
    if (SQLiteSource && std::strcmp(d->SQLState, kGeneralErrorState) == 0 &&
        (d->NativeError == kSQLiteConstraint || d->NativeError == kSQLiteMismatch ||
         d->NativeError == kSQLiteTooBig))
      return true;
  }
  return false;
}

void CODBC::RefusedCommand(CCommand*) {}

void CODBC::ForgetNamedObject(CCommand*) {}

}  // namespace odbclink
