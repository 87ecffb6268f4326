// The trend viewer's ODBC connection: connecting from a file data source
// (never prompting), the set-up of the connection, the table list and the
// diagnostics.
#include "dv_trend/odbc.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "odbclink/filedsn.h"
#include "odbclink/sqltext.h"
#include "rtbase/wildcard.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"

// The driver manager last: its headers define BOOL as a macro.
#include <sql.h>
#include <sqlext.h>

namespace dv_trend {

namespace {

constexpr std::size_t kDiagnosticPartHigh = 511;
constexpr std::size_t kTableNameSize = 260;
constexpr std::size_t kInfoSize = 512;

// SQL_SUCCESS_WITH_INFO counts as success, as with a truncated text. SQL_NO_DATA does not, which
// is how the fetch loop in CreateFileList ends.
bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// letters with accents would give where char is signed.
std::string Upper(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Cuts the text to fit and always terminates it: with size 6, "Database" becomes "Datab". size
// must be at least 1, or size - 1 wraps round.
void Bounded(char* to, std::size_t size, const std::string& from) {
  const std::size_t n = std::min(from.size(), size - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// Inserts before the first source whose upper-cased path sorts after the
// new name; equal names keep their order.
void InsertByName(vlist::CBList& list, CFileListElem* elem) {
  const std::string key = Upper(elem->path);
  for (vlist::CBListElem* e = list.first; e != nullptr; e = e->next)
    if (Upper(static_cast<CFileListElem*>(e)->path) > key) {
      list.Locate(e);
      list.Insert(elem);
      return;
    }
  list.Append(elem);
}

}  // namespace

// Sets the text that GetLastError falls back on; it is shown only while the diagnostics list is
// empty.
void CODBC::SetError(const char* text, const char* name) {
  Bounded(errorText, sizeof errorText, std::string(text) + (name != nullptr ? name : ""));
}

void CODBC::DisposeDiagnostics() { diagnostics.DisposeList(); }

// Connects and prepares the statement handle in one go. The settings in dataSource, userName and
// password must be in place before the call. When a step fails, the ODBC records read by that step
// take precedence in GetLastError over the general text set here.
bool CODBC::Init(DWORD maskHigh, const char* mask, CTrendViewer* owner) {
  viewer = owner;
  std::memset(tableMask, 0, sizeof tableMask);
  // maskHigh is the highest index, so up to maskHigh + 1 characters are copied, 259 at most.
  // strncpy adds no zero when it stops at the limit; the zero comes from the memset above.
  if (mask != nullptr) std::strncpy(tableMask, mask, std::min<std::size_t>(std::size_t(maskHigh) + 1, 259));
  if (SQL_DriverConnect() && SQL_Initialize()) return true;
  SetError(dv_trend_::_CantConnectTo, dataSource);
  return false;
}

// Drops error records nobody has read, so GetLastError must be called before this.
void CODBC::Done() {
  DisposeDiagnostics();
  SQL_Disconnect();
}

// Reads the file data source, builds the connection string from it and connects. On failure all
// handles are released again and the cause stays in errorText or in diagnostics.
bool CODBC::SQL_DriverConnect() {
  utilkit::TDStringA* cs = nullptr;
  utilkit::TDStringA* error = nullptr;
  if (!odbclink::ReadFileDSN(dataSource, userName, password, cs, error, odbclink::FileDSNSectionRules)) {
    char text[sizeof errorText] = {};
    utilkit::DStrToArray(sizeof text - 1, text, error);
    Bounded(errorText, sizeof errorText, text);
    utilkit::DStrAssign(error, nullptr);
    return false;
  }
  std::string connection;
  {
    const char* chars = nullptr;
    DWORD length = 0;
    utilkit::DStrGet(cs, chars, length);
    connection = odbclink::AnsiToUtf8(odbclink::PrepareConnectionString(std::string_view(chars, length)));
    char* own = nullptr;
    utilkit::DStrCStr(cs, own, length);
    // The string may carry the password, so its characters are overwritten before the storage is
    // given back.
    std::fill(own, own + length, '\0');
    utilkit::DStrAssign(cs, nullptr);
  }
  // Called on both ways out after the handles are requested, so the local copy does not outlive
  // its use.
  auto wipe = [&connection] { std::fill(connection.begin(), connection.end(), '\0'); };
  SQLHENV env = nullptr;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  henv = env;
  // ODBC requires the version to be set on the environment before a connection handle is allocated
  // from it.
  if (Ok(rc)) rc = SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQLLEN(odbcVersion)), 0);
  if (!Ok(rc)) {
    // The records belong to the handle, so they must be read before SQL_Disconnect frees it.
    GetDiagnostic(htEnvironment, henv);
    SQL_Disconnect();
    wipe();
    return false;
  }
  SQLHDBC dbc = nullptr;
  rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  hdbc = dbc;
  if (Ok(rc)) {
    // Reading is all the viewer does: a driver that can is told so before
    // any statement runs.
    SQLSetConnectAttr(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_MODE_READ_ONLY)), 0);
    SQLCHAR out[1025] = {};
    SQLSMALLINT outLength = 0;
    // No prompt, with or without a window: a document never opens a dialog
    // of the driver.
    rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connection.data()), SQL_NTS, out, sizeof out,
                          &outLength, SQL_DRIVER_NOPROMPT);
    // The driver returns the completed connection string here, which can include the password.
    std::fill(std::begin(out), std::end(out), SQLCHAR(0));
  }
  wipe();
  if (!Ok(rc)) {
    GetDiagnostic(htConnection, hdbc);
    SQL_Disconnect();
    return false;
  }
  // Set only after a successful connection, because SQL_Disconnect uses it to decide whether
  // SQLDisconnect is due.
  state |= osConnected;
  return true;
}

// Connects by data source name, user and password instead of a connection string. On failure it
// leaves the handles allocated; SQL_Disconnect releases them.
bool CODBC::SQL_Connect() {
  SQLHENV env = nullptr;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  henv = env;
  if (Ok(rc)) rc = SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQLLEN(odbcVersion)), 0);
  if (!Ok(rc)) {
    GetDiagnostic(htEnvironment, henv);
    return false;
  }
  SQLHDBC dbc = nullptr;
  rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  hdbc = dbc;
  if (Ok(rc)) {
    SQLSetConnectAttr(dbc, SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_MODE_READ_ONLY)), 0);
    std::string ds = odbclink::AnsiToUtf8(dataSource), user = odbclink::AnsiToUtf8(userName),
                pw = odbclink::AnsiToUtf8(password);
    rc = SQLConnect(dbc, reinterpret_cast<SQLCHAR*>(ds.data()), SQL_NTS, reinterpret_cast<SQLCHAR*>(user.data()),
                    SQL_NTS, reinterpret_cast<SQLCHAR*>(pw.data()), SQL_NTS);
    std::fill(pw.begin(), pw.end(), '\0');
  }
  if (!Ok(rc)) {
    GetDiagnostic(htConnection, hdbc);
    return false;
  }
  state |= osConnected;
  return true;
}

// Frees from the inside out, as ODBC demands: statement, connection, environment. Each handle is
// tested and then cleared, so the method also serves a half-made connection and can be called
// twice.
void CODBC::SQL_Disconnect() {
  if (hstmt != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, hstmt);
  hstmt = nullptr;
  if (hdbc != nullptr) {
    if (state & osConnected) SQLDisconnect(hdbc);
    SQLFreeHandle(SQL_HANDLE_DBC, hdbc);
  }
  hdbc = nullptr;
  if (henv != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, henv);
  henv = nullptr;
  state &= ~osConnected;
  quoteChar[0] = '\0';
}

// Needs an open connection. The first three answers are not kept; they only have to succeed. What
// remains is hstmt and quoteChar, both of which CreateFileList depends on.
bool CODBC::SQL_Initialize() {
  char info[kInfoSize] = {};
  SQLSMALLINT length = 0;
  SQLUINTEGER connections = 0;
  if (!Ok(SQLGetInfo(hdbc, SQL_DRIVER_ODBC_VER, info, sizeof info, &length)) ||
      !Ok(SQLGetInfo(hdbc, SQL_MAX_DRIVER_CONNECTIONS, &connections, sizeof connections, &length)) ||
      !Ok(SQLGetInfo(hdbc, SQL_SERVER_NAME, info, sizeof info, &length))) {
    GetDiagnostic(htConnection, hdbc);
    return false;
  }
  SQLHSTMT st = nullptr;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, hdbc, &st))) {
    GetDiagnostic(htStatement, st);
    return false;
  }
  hstmt = st;
  char quote[sizeof quoteChar] = {};
  if (!Ok(SQLGetInfo(hdbc, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length))) {
    GetDiagnostic(htConnection, hdbc);
    return false;
  }
  Bounded(quoteChar, sizeof quoteChar, odbclink::Utf8ToAnsi(std::string_view(quote, ::strnlen(quote, sizeof quote))));
  return true;
}

// Rebuilds the list of sources with one entry per table that matches tableMask. The old sources go
// first, even without a connection, so with no statement handle the list ends up empty.
void CODBC::CreateFileList(vlist::CBList& list) {
  for (vlist::CBListElem* e = list.first; e != nullptr; e = e->next) {
    static_cast<CFileListElem*>(e)->Close(viewer);
    static_cast<CFileListElem*>(e)->Done();
  }
  DisposeSources(list);
  if (hstmt == nullptr) return;
  SQLRETURN rc = SQLTables(hstmt, nullptr, 0, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(const_cast<char*>("TABLE")),
                           SQL_NTS);
  if (!Ok(rc)) {
    GetDiagnostic(htStatement, hstmt);
    return;
  }
  char name[kTableNameSize] = {};
  SQLLEN indicator = 0;
  // Column 3 of the SQLTables result is the table name. The driver writes into these locals at
  // each fetch.
  SQLBindCol(hstmt, 3, SQL_C_CHAR, name, sizeof name, &indicator);
  // The viewer's date and time items order the rows of an archive table.
  std::string order;
  // Both items must be set and quotable, or no order is added. If both name the same column, it
  // appears once.
  if (viewer != nullptr && viewer->dateItem[0] != '\0' && viewer->timeItem[0] != '\0') {
    std::string d, t;
    if (odbclink::QuoteIdentifier(viewer->dateItem, quoteChar, d) &&
        odbclink::QuoteIdentifier(viewer->timeItem, quoteChar, t))
      order = " ORDER BY " + d + (d == t ? std::string() : ", " + t);
  }
  for (;;) {
    rc = SQLFetch(hstmt);
    if (rc == SQL_STILL_EXECUTING) continue;
    if (rc == SQL_ERROR) {
      GetDiagnostic(htStatement, hstmt);
      break;
    }
    if (!Ok(rc)) break;
    // A null name or an unknown length, which ODBC reports as a negative indicator, gives no
    // usable table.
    if (indicator == SQL_NULL_DATA || indicator < 0) continue;
    // For a cut-off name the indicator gives the full length: a name of 300 bytes leaves 259 in
    // the buffer, so the smaller figure counts.
    const std::size_t n = std::min<std::size_t>(std::size_t(indicator), ::strnlen(name, sizeof name));
    const std::string table = odbclink::Utf8ToAnsi(std::string_view(name, n));
    // Bounds the strcpy into path below.
    if (table.size() > kPathHigh) continue;
    if (!rtbase::StrMatch(DWORD(table.size()), table.c_str(), DWORD(std::strlen(tableMask)), tableMask)) continue;
    // A name the driver's quote cannot enclose is left out.
    std::string quoted;
    if (!odbclink::QuoteIdentifier(table, quoteChar, quoted)) continue;
    auto* source = utilkit::StorageNew<CODBCFileListElem>();
    std::strcpy(source->path, table.c_str());
    const std::string plain = "SELECT * FROM " + quoted;
    const std::string ordered = plain + order;
    utilkit::DStrAssignChars(source->statement, ordered.data(), DWORD(ordered.size()));
    // plainStatement is filled only if it differs from statement, that is, when an ORDER BY was
    // added.
    if (!order.empty()) utilkit::DStrAssignChars(source->plainStatement, plain.data(), DWORD(plain.size()));
    InsertByName(list, source);
  }
  if (!Ok(SQLCloseCursor(hstmt))) GetDiagnostic(htStatement, hstmt);
  // The bound buffers are locals while hstmt lives on, so without this a later fetch would write
  // to a dead stack frame.
  SQLFreeStmt(hstmt, SQL_UNBIND);
}

// Copies the settings only. Handles, connection state and diagnostics stay as they are, so the
// target must connect for itself.
void CODBC::CopySelfData(const CODBC& other) {
  std::memcpy(tableMask, other.tableMask, sizeof tableMask);
  enabled = other.enabled;
  std::memcpy(dataSource, other.dataSource, sizeof dataSource);
  std::memcpy(userName, other.userName, sizeof userName);
  std::memcpy(password, other.password, sizeof password);
}

// Replaces the stored records with those of the given handle. Call it directly after the failing
// ODBC call, since the next call on the same handle discards them.
void CODBC::GetDiagnostic(std::int16_t handleType, void* handle) {
  DisposeDiagnostics();
  bool lost = false;
  switch (odbclink::ReadDiagnostics(handleType, handle, diagnostics, lost)) {
    case odbclink::deInvalidHandle: SetError(dv_trend_::_SQLInvalidHandle, nullptr); break;
    case odbclink::deInternalError: SetError(dv_trend_::_SQLInternalError, nullptr); break;
    default: break;
  }
}

// Joins all records with "; ", or gives errorText if there are none. Reading uses the records up:
// a second call returns errorText. The buffer needs high + 1 bytes.
void CODBC::GetLastError(DWORD high, char* text) {
  if (text == nullptr) return;
  std::string out;
  if (diagnostics.IsEmpty()) {
    out = errorText;
  } else {
    bool first = true;
    for (vlist::CListElem* e = diagnostics.first; e != nullptr; e = e->next) {
      auto* d = static_cast<CDiagnosticElem*>(e);
      std::string part = std::string(first ? "" : "; ") + dv_trend_::_SQLState +
                         std::string(d->SQLState, ::strnlen(d->SQLState, sizeof d->SQLState)) + ") " +
                         std::string(d->Message, ::strnlen(d->Message, sizeof d->Message));
      // The limit of 511 characters applies to each record with its separator and state, so one
      // long message cannot crowd out the others in the joined text.
      if (part.size() > kDiagnosticPartHigh) part.resize(kDiagnosticPartHigh);
      out += part;
      first = false;
    }
    DisposeDiagnostics();
  }
  const std::size_t n = std::min<std::size_t>(out.size(), high);
  std::memcpy(text, out.data(), n);
  text[n] = '\0';
}

}  // namespace dv_trend
