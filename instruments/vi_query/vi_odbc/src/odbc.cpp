// The SQL instrument's ODBC connection: connecting, the catalogue,
// statements and cursor moves, positioned rows, long and streamed data,
// diagnostics and the embedded database files.
#include "odbc_internal.h"
#include "running.h"

namespace vi_odbc {

namespace {

constexpr const char* kInvalidRecordNumber = "Neplatné číslo záznamu"_cz;
constexpr const char* kInvalidHandle = "SQL Invalid Handle";
constexpr const char* kInternalError = "SQL Internal Error (001)";
constexpr const char* kTableType = "TABLE";
constexpr const char* kViewType = "VIEW";
constexpr const char* kDiagnosticSeparator = "; ";
constexpr std::size_t kDiagnosticTextMax = 511;
constexpr std::size_t kErrorMax = 511;
constexpr SQLSMALLINT kOutConnectionSize = 1025;
constexpr SQLSMALLINT kNameBytes = 128;
constexpr std::size_t kUtf8Room = 3;  // UTF-8 bytes a CP1250 character may take
constexpr SQLLEN kStreamPiece = 65536;
constexpr std::int64_t kProbeLimit = 1000000000;  // positions beyond this are not probed
// The general error of the system's installer functions.
constexpr std::uint32_t kInstallerGeneralError = 1;

// A UTF-8 answer of the driver as CP1250.
std::string FromUtf8(const SQLCHAR* text, std::size_t capacity) {
  // The length is bounded by the buffer, so an answer that fills it without a closing zero is not
  // read past its end.
  const char* c = reinterpret_cast<const char*>(text);
  return odbclink::Utf8ToAnsi(std::string_view(c, ::strnlen(c, capacity)));
}

bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Overwrites the characters but keeps the length; used on strings that hold a password or a
// connection string.
void Wipe(std::string& s) { std::fill(s.begin(), s.end(), '\0'); }

// The bound text columns of a list: bindable character values.
template <class F>
void ForTextColumns(vlist::CBList* list, F f) {
  if (list == nullptr) return;
  for (vlist::CBListElem* e = list->first; e != nullptr; e = e->next) {
    auto* c = static_cast<CColumnListElem*>(e);
    if (c->Bindable() && c->Value.CType == ctChar && c->Value.BufferLength > 0) f(c->Value);
  }
}

// The value's UTF-8 text of the driver turned into CP1250 in place.
// ASCII reads the same in both (most texts of a table are).
bool IsAscii(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
  return true;
}

void TextFromDriver(CSQLValue& v) {
  if (v.IsNULL()) return;
  char* data = reinterpret_cast<char*>(v.Data);
  const std::size_t length = ::strnlen(data, kValueDataSize - 1);
  if (!IsAscii(data, length)) {
    const std::string ansi = odbclink::Utf8ToAnsi(std::string_view(data, length));
    CopyTo(ansi, kValueDataSize, data);
  }
  // A length from the driver counts UTF-8 bytes and has to follow the conversion: é comes as 2
  // bytes and is 1 in CP1250. Negative marks such as kNts stay.
  if (v.Indicator >= 0) v.Indicator = std::int64_t(std::strlen(data));
}

// The value's CP1250 text as UTF-8 for the driver, cut at a whole character.
void TextToDriver(CSQLValue& v) {
  if (v.IsNULL()) return;
  char* data = reinterpret_cast<char*>(v.Data);
  std::string utf8 = odbclink::AnsiToUtf8(std::string_view(data, ::strnlen(data, kValueDataSize - 1)));
  // The text may grow beyond the 255 bytes that fit. With 254 ASCII letters and an é it has 256; n
  // starts at 255, inside the é, and steps back to 254, so the é is dropped whole.
  std::size_t n = std::min(utf8.size(), std::size_t(kValueDataSize - 1));
  while (n > 0 && n < utf8.size() && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  utf8.resize(n);
  CopyTo(utf8, kValueDataSize, data);
  v.Indicator = kNts;
}

}  // namespace

CODBC::~CODBC() { Done(); }

bool CODBC::AllocStatement(void*& statement) {
  statement = nullptr;
  const SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, Connection, &statement);
  LastReturn = rc;
  if (Ok(rc)) return true;
  statement = nullptr;
  GetDiagnostic(htConnection, Connection);
  return false;
}

bool CODBC::FailStatement(void*& statement) {
  // The diagnostics belong to the handle and are gone once it is freed, so they are read first.
  // The false answer lets callers return this call directly.
  GetDiagnostic(htStatement, statement);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  statement = nullptr;
  return false;
}

// --- Connection -----------------------------------------------------------------

bool CODBC::Init(bool prompt, DWORD dsnHigh, const char* dsn, DWORD userHigh, const char* user, DWORD passwordHigh,
                 const char* password, view::CNodeView* ownerView) {
  Done();
  // The limits are highest indexes: 258 admits 259 characters and leaves the last of the 260 bytes
  // for the zero; 78 does the same for the 80-byte fields.
  CopyTo(Bounded(std::min<DWORD>(dsnHigh, 258), dsn), sizeof DataSource, DataSource);
  CopyTo(Bounded(std::min<DWORD>(userHigh, 78), user), sizeof UserName, UserName);
  std::string p = Bounded(std::min<DWORD>(passwordHigh, 78), password);
  CopyTo(p, sizeof Password, Password);
  Wipe(p);
  OwnerView = ownerView;
  return SQL_DriverConnect(prompt) && SQL_Initialize();
}

// Statements handed out must be finished before, as they cannot outlive the connection. DataSource
// and UserName stay; only the password is cleared.
void CODBC::Done() {
  EmptyDiagnostics();
  SQL_Disconnect();
  std::memset(Password, 0, sizeof Password);
}

bool CODBC::BuildConnectionString(std::string& utf8) {
  Wipe(utf8);
  utf8.clear();
  utilkit::TDStringA* text = nullptr;
  utilkit::TDStringA* error = nullptr;
  if (!odbclink::ReadFileDSN(DataSource, UserName, Password, text, error, odbclink::FileDSNSectionRules)) {
    SetLastError(DText(error));
    utilkit::DStrAssign(error, nullptr);
    return false;
  }
  std::string ansi = DText(text);
  // The text holds the password, so its characters are zeroed before the storage is given back.
  if (text != nullptr) {
    char* chars = nullptr;
    DWORD n = 0;
    utilkit::DStrCStr(text, chars, n);
    std::memset(chars, 0, n);
  }
  utilkit::DStrAssign(text, nullptr);
  std::string prepared = odbclink::PrepareConnectionString(ansi);
  utf8 = odbclink::AnsiToUtf8(prepared);
  Wipe(ansi);
  Wipe(prepared);
  return true;
}

bool CODBC::SQL_DriverConnect(bool prompt) {
  std::string cs;
  if (!prompt && !BuildConnectionString(cs)) return false;
  auto fail = [&](std::int16_t type, void* handle) {
    // The diagnostics are read before SQL_Disconnect frees the handle they hang on.
    GetDiagnostic(type, handle);
    SQL_Disconnect();
    Wipe(cs);
    return false;
  };
  SQLHENV env = nullptr;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  LastReturn = rc;
  if (!Ok(rc)) {
    // Without an environment there is no handle to read diagnostics from, so a fixed text is set.
    SetLastError(kInternalError);
    return false;
  }
  // Stored at once, so that SQL_Disconnect finds and frees it when a later step fails; the same
  // goes for Connection.
  Environment = env;
  // The version has to be set before a connection handle is allocated. With ODBC 2 behaviour dates
  // and times have the type codes 9, 10 and 11 that the values know.
  rc = SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(std::uintptr_t(ODBCVersion)), 0);
  LastReturn = rc;
  if (!Ok(rc)) return fail(htEnvironment, env);
  SQLHDBC dbc = nullptr;
  rc = SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  LastReturn = rc;
  if (!Ok(rc)) return fail(htEnvironment, env);
  Connection = dbc;
  // Asked before connecting, as the cursor library must be chosen then; a
  // driver manager that cannot answer yet leaves both words 0.
  StaticCursorAttributes1 = StaticCursorAttributes2 = 0;
  SQLUINTEGER word = 0;
  if (Ok(SQLGetInfo(dbc, SQL_STATIC_CURSOR_ATTRIBUTES1, &word, sizeof word, nullptr)))
    StaticCursorAttributes1 = word;
  word = 0;
  if (Ok(SQLGetInfo(dbc, SQL_STATIC_CURSOR_ATTRIBUTES2, &word, sizeof word, nullptr)))
    StaticCursorAttributes2 = word;
  // Without the cursor library the connection goes on with the driver's
  // own cursors.
  if ((StaticCursorAttributes1 & SQL_CA1_RELATIVE) != 0)
    SQLSetConnectAttr(dbc, SQL_ATTR_ODBC_CURSORS, reinterpret_cast<SQLPOINTER>(SQL_CUR_USE_ODBC), 0);
  // There are no driver dialogs: a prompted connection connects with what
  // it has (nothing) and the driver manager says why it cannot.
  SQLCHAR out[kOutConnectionSize] = {};
  SQLSMALLINT outLength = 0;
  rc = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQLSMALLINT(cs.size()), out,
                        kOutConnectionSize, &outLength, SQL_DRIVER_NOPROMPT);
  LastReturn = rc;
  // The completed connection string that the driver returned may contain the password.
  std::memset(out, 0, sizeof out);
  if (!Ok(rc)) return fail(htConnection, dbc);
  Wipe(cs);
  // Set only after a successful connect; SQL_Disconnect calls SQLDisconnect by this bit. An
  // earlier loss is forgotten here.
  State |= csConnected;
  State &= ~csLost;
  return true;
}

bool CODBC::SQL_Initialize() {
  SQLCHAR quote[32] = {};
  SQLSMALLINT length = 0;
  const SQLRETURN rc = SQLGetInfo(Connection, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &length);
  LastReturn = rc;
  if (!Ok(rc)) {
    GetDiagnostic(htConnection, Connection);
    return false;
  }
  // QuoteIdentifier needs this character for the table names in OpenTable and
  // ReadRecordsTableCount.
  CopyTo(FromUtf8(quote, sizeof quote), sizeof Quote, Quote);
  return true;
}

void CODBC::SQL_Disconnect() {
  // The order is fixed by ODBC: disconnect, free the connection, then the environment, which
  // cannot be freed while it has connections. A connection marked csLost still takes this path, as
  // csConnected stays set until here.
  if (Connection != nullptr) {
    if ((State & csConnected) != 0) SQLDisconnect(Connection);
    SQLFreeHandle(SQL_HANDLE_DBC, Connection);
    Connection = nullptr;
  }
  if (Environment != nullptr) {
    SQLFreeHandle(SQL_HANDLE_ENV, Environment);
    Environment = nullptr;
  }
  bound_.clear();
  State &= ~csConnected;
  Quote[0] = 0;
}

void CODBC::GetDatabaseName(DWORD high, char* buffer) {
  if (buffer == nullptr) return;
  buffer[0] = 0;
  if (Connection == nullptr) return;
  SQLCHAR name[kNameBytes * kUtf8Room] = {};
  SQLSMALLINT length = 0;
  LastReturn = SQLGetInfo(Connection, SQL_DATABASE_NAME, name, sizeof name, &length);
  if (!Ok(LastReturn)) return;
  // Cut after the conversion, so the limit counts characters and never splits one. buffer must
  // hold high + 1 bytes.
  const std::string s = FromUtf8(name, sizeof name).substr(0, kNameBytes - 1);
  CopyTo(s, std::size_t(high) + 1, buffer);
}

void CODBC::ShowODBCAdministrator() { odbclink::ShowODBCAdministrator(); }

// --- Catalogue ------------------------------------------------------------------

bool CODBC::CreateTableList(DWORD typeHigh, const char* type, DWORD maskHigh, const char* mask,
                            vlist::CBList& list) {
  // New entries join whatever the list already holds; unlike in CreateColumnList, it is not
  // emptied first.
  const std::string t = Bounded(typeHigh, type);
  const std::string m = Bounded(maskHigh, mask);
  const std::uint32_t kind = t == kTableType ? std::uint32_t(rkTable) : t == kViewType ? std::uint32_t(rkView) : 0;
  SQLHSTMT st = nullptr;
  if (!AllocStatement(st)) return false;
  SQLRETURN rc = SQL_SUCCESS;
  SQLSetStmtAttr(st, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
  std::string typeUtf8 = odbclink::AnsiToUtf8(t);
  rc = SQLTables(st, nullptr, 0, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(typeUtf8.data()), SQL_NTS);
  LastReturn = rc;
  if (!Ok(rc)) return FailStatement(st);
  SQLCHAR name[kNameBytes * kUtf8Room] = {};
  SQLLEN indicator = 0;
  SQLBindCol(st, 3, SQL_C_CHAR, name, sizeof name, &indicator);
  for (;;) {
    // A NULL name leaves the buffer as it is, so it is cleared to keep the previous row's name
    // from showing again.
    std::memset(name, 0, sizeof name);
    rc = SQLFetch(st);
    LastReturn = rc;
    if (rc == SQL_STILL_EXECUTING) continue;
    if (rc == SQL_INVALID_HANDLE) {
      SetLastError(odbclink_::_InternalError_InvalidStatementHandle);
      break;
    }
    if (rc == SQL_ERROR) {
      GetDiagnostic(htStatement, st);
      break;
    }
    if (!Ok(rc)) break;
    const std::string n = FromUtf8(name, sizeof name).substr(0, kNameHigh);
    // The mask is applied on this side, to the CP1250 name; SQLTables was asked for the type
    // alone.
    if (!rtbase::StrMatch(DWORD(n.size()), n.c_str(), DWORD(m.size()), m.c_str())) continue;
    auto* r = utilkit::StorageNew<CRecordset>();
    r->Kind = kind;
    CopyTo(n, sizeof r->Name, r->Name);
    // Keeps the list sorted by name: the walk passes smaller and equal names, so with A and C in
    // the list B stops at C and is put before it. Equal names stay in the order they came.
    vlist::CBListElem* e = list.first;
    while (e != nullptr &&
           rtbase::StrCompare(kNameHigh, static_cast<CRecordset*>(e)->Name, kNameHigh, r->Name) <= 0)
      e = e->next;
    if (e == nullptr) {
      list.Append(r);
    } else {
      list.Locate(e);
      list.Insert(r);
    }
  }
  SQLFreeStmt(st, SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return true;
}

bool CODBC::CreateRecordsetList(std::uint32_t kind, DWORD maskHigh, const char* mask, vlist::CBList& list) {
  if (kind == rkTable) return CreateTableList(DWORD(std::strlen(kTableType) - 1), kTableType, maskHigh, mask, list);
  if (kind == rkView) return CreateTableList(DWORD(std::strlen(kViewType) - 1), kViewType, maskHigh, mask, list);
  return false;
}

void CODBC::DoneRecordsetList(vlist::CBList& list) {
  for (vlist::CBListElem* e = list.first; e != nullptr; e = e->next) {
    auto* r = static_cast<CRecordset*>(e);
    // Finish comes before Done, because Done releases the columns whose buffers the open statement
    // is bound to.
    Finish(r->Statement);
    r->Done();
  }
  list.DisposeList();
}

bool CODBC::CreateColumnList(DWORD high, const char* table, vlist::CBList& list) {
  // The old columns go first, so the list must not be bound to an open statement.
  DisposeColumns(list);
  SQLHSTMT st = nullptr;
  if (!AllocStatement(st)) return false;
  SQLRETURN rc = SQL_SUCCESS;
  auto fail = [&] { return FailStatement(st); };
  std::string name = odbclink::AnsiToUtf8(Bounded(high, table));
  rc = SQLColumns(st, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(name.data()), SQLSMALLINT(name.size()),
                  nullptr, 0);
  LastReturn = rc;
  if (!Ok(rc)) return fail();
  SQLCHAR columnName[kNameBytes * kUtf8Room], typeName[kNameBytes * kUtf8Room], remarks[256 * kUtf8Room];
  SQLSMALLINT dataType, scale, radix, nullable;
  SQLINTEGER precision, length;
  SQLLEN ind[9];
  // Columns 4 to 12 of the SQLColumns result, from the column's name to its remarks; 1 to 3 name
  // the table. Fixed-size types need no buffer size, hence 0.
  struct Binding {
    SQLUSMALLINT column;
    SQLSMALLINT cType;
    void* data;
    SQLLEN size;
  } bindings[] = {
      {4, SQL_C_CHAR, columnName, sizeof columnName}, {5, SQL_C_SSHORT, &dataType, 0},
      {6, SQL_C_CHAR, typeName, sizeof typeName},     {7, SQL_C_SLONG, &precision, 0},
      {8, SQL_C_SLONG, &length, 0},                   {9, SQL_C_SSHORT, &scale, 0},
      {10, SQL_C_SSHORT, &radix, 0},                  {11, SQL_C_SSHORT, &nullable, 0},
      {12, SQL_C_CHAR, remarks, sizeof remarks},
  };
  for (std::size_t i = 0; i < std::size(bindings); ++i) {
    rc = SQLBindCol(st, bindings[i].column, bindings[i].cType, bindings[i].data, bindings[i].size, &ind[i]);
    LastReturn = rc;
    if (!Ok(rc)) return fail();
  }
  for (;;) {
    // A NULL column changes only its indicator. Without the reset a text column, which has no
    // scale, would show the scale of the numeric column before it.
    columnName[0] = typeName[0] = remarks[0] = 0;
    dataType = scale = radix = nullable = 0;
    precision = length = 0;
    rc = SQLFetch(st);
    LastReturn = rc;
    if (rc == SQL_STILL_EXECUTING) continue;
    if (rc == SQL_NO_DATA) break;
    if (!Ok(rc)) return fail();
    auto* c = utilkit::StorageNew<CColumnListElem>();
    CopyTo(FromUtf8(columnName, sizeof columnName).substr(0, kNameHigh), sizeof c->Name, c->Name);
    CopyTo(FromUtf8(typeName, sizeof typeName).substr(0, 127), sizeof c->TypeName, c->TypeName);
    CopyTo(FromUtf8(remarks, sizeof remarks).substr(0, 255), sizeof c->Remarks, c->Remarks);
    // Value is not prepared here. When the list goes to OpenTable, Execute calls Value.Init with
    // this DataType before binding.
    c->DataType = dataType;
    c->Precision = std::uint32_t(precision);
    c->Length = std::uint32_t(length);
    c->Scale = scale;
    c->Radix = radix;
    c->Nullable = nullable;
    list.Append(c);
  }
  EmptyDiagnostics();
  SQLFreeStmt(st, SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return true;
}

std::uint32_t CODBC::GetRecordsCount(DWORD high, const char* table) {
  SQLHSTMT st = nullptr;
  if (!AllocStatement(st)) return 0;
  SQLRETURN rc = SQL_SUCCESS;
  std::string name = odbclink::AnsiToUtf8(Bounded(high, table));
  SQLINTEGER cardinality = 0;
  SQLLEN indicator = 0;
  // SQL_QUICK lets the driver answer with what it has at hand, so the number can be out of date or
  // missing; ReadRecordsTableCount counts the rows instead. Column 11 is the cardinality, read
  // from the first row only.
  rc = SQLStatistics(st, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(name.data()), SQLSMALLINT(name.size()),
                     SQL_INDEX_ALL, SQL_QUICK);
  if (Ok(rc)) rc = SQLBindCol(st, 11, SQL_C_SLONG, &cardinality, 0, &indicator);
  if (Ok(rc)) rc = SQLFetch(st);
  LastReturn = rc;
  std::uint32_t count = 0;
  if (Ok(rc) && indicator != SQL_NULL_DATA) {
    count = std::uint32_t(cardinality);
  } else {
    // 0 is therefore the answer both for an empty table and for a number the driver could not
    // give.
    GetDiagnostic(htStatement, st);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return count;
}

bool CODBC::ReadRecordsTableCount(DWORD high, const char* table, std::uint32_t& count) {
  count = 0;
  std::string id;
  // The name becomes part of the SQL, so it has to be quoted with the driver's character; a name
  // that cannot be quoted ends here, before a statement is made.
  if (!odbclink::QuoteIdentifier(Bounded(high, table), Quote, id)) {
    SetLastError(std::string(odbclink_::_InvalidName) + " " + Bounded(high, table));
    return false;
  }
  std::string sql = ("SELECT COUNT(*) FROM " + id).substr(0, kErrorMax);
  SQLHSTMT st = nullptr;
  if (!AllocStatement(st)) return false;
  SQLRETURN rc = SQL_SUCCESS;
  SQLSetStmtAttr(st, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
  SQLSetStmtAttr(st, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_KEYSET_DRIVEN), 0);
  double value = 0;
  SQLLEN indicator = 0;
  rc = odbclink::ExecuteWithTexts(st, sql.c_str(), nullptr, 0);
  if (Ok(rc)) rc = SQLBindCol(st, 1, SQL_C_DOUBLE, &value, 0, &indicator);
  if (Ok(rc)) rc = SQLFetch(st);
  LastReturn = rc;
  if (!Ok(rc)) return FailStatement(st);
  count = value > 0 ? std::uint32_t(value) : 0;
  SQLFreeStmt(st, SQL_CLOSE);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return true;
}

// --- Statements -----------------------------------------------------------------

bool CODBC::ExecuteSteps(DWORD cursorHigh, const char* cursorName, const utilkit::TDStringA* sql,
                         vlist::CBList* columns, bool describe, bool count, bool initBindings, void*& statement,
                         std::uint32_t& rows, const std::vector<std::string>& parameters) {
  rows = 0;
  // Null until execution succeeded; a later failure to bind sets it back, so the caller is not
  // left with a freed handle.
  statement = nullptr;
  SQLHSTMT st = nullptr;
  if (!AllocStatement(st)) return false;
  SQLRETURN rc = SQL_SUCCESS;
  auto fail = [&] {
    statement = nullptr;
    return FailStatement(st);
  };
  std::string cursor = odbclink::AnsiToUtf8(Bounded(cursorHigh, cursorName));
  // The name must be set before the statement runs. An empty one leaves the naming to the driver.
  if (!cursor.empty()) {
    rc = SQLSetCursorName(st, reinterpret_cast<SQLCHAR*>(cursor.data()), SQLSMALLINT(cursor.size()));
    LastReturn = rc;
    if (!Ok(rc)) return fail();
  }
  // A driver that offers less says so (01S02) and goes on with its best.
  SQLSetStmtAttr(st, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_ROWVER), 0);
  SQLSetStmtAttr(st, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_DYNAMIC), 0);
  std::vector<const char*> params;
  for (const auto& p : parameters) params.push_back(p.c_str());
  bool executed;
  {
    // The driver's work, which a cancel or a stop ends; the mark ends
    // before the statement is freed.
    CRunningStatement running(*this, st);
    rc = odbclink::ExecuteWithTexts(st, DText(sql).c_str(), params.data(), std::uint32_t(params.size()));
    LastReturn = rc;
    // A statement that changes no row is no failure.
    executed = Ok(rc) || rc == SQL_NO_DATA;
    // The count is taken before the columns are bound, so its probing does not write into the
    // values. It leaves the cursor where the last probe went, and the caller has to position it.
    if (executed && count) ReadRecordsHandleCount(st, rows);
  }
  if (!executed) return fail();
  statement = st;
  if (columns == nullptr) return true;
  if (describe) {
    DisposeColumns(*columns);
    SQLSMALLINT columnCount = 0;
    SQLNumResultCols(st, &columnCount);
    for (SQLUSMALLINT n = 1; n <= SQLUSMALLINT(columnCount); ++n) {
      SQLCHAR name[256] = {};
      SQLSMALLINT length = 0;
      SQLLEN number = 0;
      if (SQLColAttributes(st, n, SQL_COLUMN_NAME, name, sizeof name, &length, &number) != SQL_SUCCESS) break;
      auto* c = utilkit::StorageNew<CColumnListElem>();
      CopyTo(FromUtf8(name, sizeof name).substr(0, kNameHigh), sizeof c->Name, c->Name);
      auto numeric = [&](SQLUSMALLINT field) {
        SQLLEN v = 0;
        SQLColAttributes(st, n, field, nullptr, 0, nullptr, &v);
        return v;
      };
      c->DataType = std::int16_t(numeric(SQL_COLUMN_TYPE));
      SQLCHAR typeName[kNameBytes * kUtf8Room] = {};
      SQLColAttributes(st, n, SQL_COLUMN_TYPE_NAME, typeName, sizeof typeName, &length, &number);
      CopyTo(FromUtf8(typeName, sizeof typeName).substr(0, 127), sizeof c->TypeName, c->TypeName);
      c->Precision = std::uint32_t(numeric(SQL_COLUMN_PRECISION));
      c->Length = std::uint32_t(numeric(SQL_COLUMN_LENGTH));
      c->Scale = std::int16_t(numeric(SQL_COLUMN_SCALE));
      c->Nullable = std::int16_t(numeric(SQL_COLUMN_NULLABLE));
      columns->Append(c);
    }
  }
  SQLUSMALLINT n = 1;
  // n advances on skipped columns as well, since binding goes by position: with a long text in
  // column 2, the third element still binds to column 3.
  for (vlist::CBListElem* e = columns->first; e != nullptr; e = e->next, ++n) {
    auto* c = static_cast<CColumnListElem*>(e);
    // Execute prepares each value by its SQL type. Execute2 leaves the values alone, so their C
    // type and length must have been set by the caller.
    if (initBindings) c->Value.Init(c->DataType, 0);
    // A type the values do not know has no binding and reads as no data.
    if (!c->Bindable() || c->Value.CType == 0) continue;
    // The driver keeps these addresses and fills them on each fetch, so the elements must neither
    // move nor be released until Finish.
    rc = SQLBindCol(st, n, c->Value.CType, c->Value.Data, SQLLEN(c->Value.BufferLength),
                    reinterpret_cast<SQLLEN*>(&c->Value.Indicator));
    LastReturn = rc;
    if (!Ok(rc)) return fail();
  }
  // From now on Scroll and SetPos find the list by its statement and convert the texts. The entry
  // comes last, so a failed statement leaves none behind.
  bound_.emplace_back(st, columns);
  return true;
}

bool CODBC::Execute(const utilkit::TDStringA* sql, vlist::CBList* columns, bool describe, bool count,
                    void*& statement, std::uint32_t& rows, const std::vector<std::string>& parameters) {
  return ExecuteSteps(0, "", sql, columns, describe, count, true, statement, rows, parameters);
}

bool CODBC::Execute2(DWORD cursorHigh, const char* cursorName, const utilkit::TDStringA* sql, vlist::CBList* columns,
                     bool describe, bool count, void*& statement, std::uint32_t& rows,
                     const std::vector<std::string>& parameters) {
  return ExecuteSteps(cursorHigh, cursorName, sql, columns, describe, count, false, statement, rows, parameters);
}

bool CODBC::OpenTable(DWORD high, const char* table, vlist::CBList* columns, void*& statement) {
  statement = nullptr;
  std::string id;
  if (!odbclink::QuoteIdentifier(Bounded(high, table), Quote, id)) {
    SetLastError(std::string(odbclink_::_InvalidName) + " " + Bounded(high, table));
    return false;
  }
  const std::string sql = "SELECT * FROM " + id;
  utilkit::TDStringA* text = nullptr;
  utilkit::DStrAssignChars(text, sql.data(), DWORD(sql.size()));
  std::uint32_t rows = 0;
  // describe is false, so columns must already describe the table in its column order, as
  // CreateColumnList builds it; null opens the table without binding.
  const bool ok = Execute(text, columns, false, false, statement, rows);
  utilkit::DStrAssign(text, nullptr);
  return ok;
}

bool CODBC::Finish(void*& statement) {
  if (statement != nullptr) {
    // The entry goes with the handle. Left behind, it would point to a list that may be gone, and
    // a later statement given the same address would find it.
    bound_.erase(std::remove_if(bound_.begin(), bound_.end(), [&](const auto& b) { return b.first == statement; }),
                 bound_.end());
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    statement = nullptr;
  }
  return true;
}

vlist::CBList* CODBC::BoundColumns(void* statement) const {
  for (const auto& b : bound_)
    if (b.first == statement) return b.second;
  return nullptr;
}

void CODBC::FromDriver(void* statement) { ForTextColumns(BoundColumns(statement), TextFromDriver); }

void CODBC::ToDriver(void* statement) { ForTextColumns(BoundColumns(statement), TextToDriver); }

bool CODBC::Scroll(void* statement, std::int16_t orientation, std::int32_t offset) {
  if (statement == nullptr) return false;
  const SQLRETURN rc = SQLFetchScroll(statement, orientation, offset);
  LastReturn = rc;
  if (Ok(rc)) {
    // The row now lies in the bound buffers as UTF-8 and is turned into CP1250 before the caller
    // sees it.
    FromDriver(statement);
    return true;
  }
  if (rc == SQL_NO_DATA) {
    // SQL_NO_DATA brings no diagnostic record, so moves beyond either end get this text.
    SetLastError(kInvalidRecordNumber);
  } else {
    GetDiagnostic(htStatement, statement);
  }
  return false;
}

bool CODBC::ReadFirstRecord(void* statement) { return Scroll(statement, SQL_FETCH_FIRST, 1); }
bool CODBC::ReadPrevRecord(void* statement) { return Scroll(statement, SQL_FETCH_PRIOR, 1); }
bool CODBC::ReadNextRecord(void* statement) { return Scroll(statement, SQL_FETCH_NEXT, 1); }
bool CODBC::ReadLastRecord(void* statement) { return Scroll(statement, SQL_FETCH_LAST, 1); }
bool CODBC::ReadRecordNumber(void* statement, std::int32_t number) {
  // Numbers count from 1; negative ones count from the end, so kLastRecord (-1) is the last row. 0
  // stands before the first row and fails as SQL_NO_DATA.
  return Scroll(statement, SQL_FETCH_ABSOLUTE, number);
}

bool CODBC::ReadColumnData(void* statement, std::uint16_t column, CSQLValue& value) {
  value.Clear();
  if (statement == nullptr) return false;
  // The C type and length come from the value, so Init must have set them before. A text too long
  // for the buffer is cut with SQL_SUCCESS_WITH_INFO, which counts as success.
  const SQLRETURN rc = SQLGetData(statement, column, value.CType, value.Data, SQLLEN(value.BufferLength),
                                  reinterpret_cast<SQLLEN*>(&value.Indicator));
  LastReturn = rc;
  if (!Ok(rc)) {
    GetDiagnostic(htStatement, statement);
    return false;
  }
  if (value.CType == ctChar && value.BufferLength > 0) TextFromDriver(value);
  return true;
}

bool CODBC::SetPos(void* statement, std::uint16_t operation) {
  if (statement == nullptr) return false;
  const bool writes = operation == SQL_UPDATE || operation == SQL_ADD;
  if (writes) ToDriver(statement);
  const SQLRETURN rc = SQLSetPos(statement, 1, operation, SQL_LOCK_NO_CHANGE);
  LastReturn = rc;
  // After a write the values go back to CP1250 even if it failed: an é left as two UTF-8 bytes
  // would be encoded again at the next write.
  if (writes || Ok(rc)) FromDriver(statement);
  if (!Ok(rc)) {
    GetDiagnostic(htStatement, statement);
    return false;
  }
  return true;
}

bool CODBC::UpdateRecordData(void* statement) { return SetPos(statement, SQL_UPDATE); }
bool CODBC::RefreshRecordData(void* statement) { return SetPos(statement, SQL_REFRESH); }
bool CODBC::AddRecordData(void* statement) { return SetPos(statement, SQL_ADD); }
bool CODBC::DeleteRecordData(void* statement) { return SetPos(statement, SQL_DELETE); }

bool CODBC::ReadRecordsHandleCount(void* statement, std::uint32_t& count) {
  // Finds the last position by probing in powers of ten, then narrowing digit by digit. For 37
  // rows: 10 exists, 100 does not, so position is 10; with step 10, 50 fails and 10, 20, 30 exist,
  // giving 30; with step 1, 35 exists, then 36 and 37, and 38 ends it. The probes move the cursor,
  // and columns bound by then would be left with the driver's unconverted text.
  count = 0;
  if (statement == nullptr) return false;
  // A position exists when the cursor can stand on it.
  auto exists = [&](std::int64_t position) {
    return SQLFetchScroll(statement, SQL_FETCH_ABSOLUTE, SQLLEN(position)) == SQL_SUCCESS;
  };
  std::int64_t step = 10;
  while (step < kProbeLimit && exists(step)) step *= 10;
  std::int64_t position = step / 10;
  // position starts at one whole step, so adding 4 reaches digit 5, the middle; later digits start
  // at 0 and need 5. When the middle is missing, going back 4 leaves digit 1.
  std::int64_t factor = 4;
  do {
    if (step > 1) step /= 10;
    position += factor * step;
    factor = 5;
    if (exists(position)) {
      position += step;
    } else {
      position -= 4 * step;
    }
    while (exists(position)) position += step;
    // The walk stops one step too far, so one step is taken back; with no rows 1 is missing and
    // this gives 0.
    position -= step;
  } while (step != 1);
  count = std::uint32_t(position > 0 ? position : 0);
  return true;
}

bool CODBC::ReadStreamData(const utilkit::TDStringA* sql, utilkit::TDStringA*& out) {
  utilkit::DStrAssign(out, nullptr);
  SQLHSTMT st = nullptr;
  if (!AllocStatement(st)) return false;
  std::string collected;
  // The rows of every result, each column's text whole.
  const auto read = [&] {
    SQLRETURN rc = odbclink::ExecuteWithTexts(st, DText(sql).c_str(), nullptr, 0);
    LastReturn = rc;
    if (!Ok(rc)) return false;
    SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    SQLSetStmtAttr(st, SQL_ROWSET_SIZE, reinterpret_cast<SQLPOINTER>(1), 0);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(st, &columns);
    std::vector<char> piece(kStreamPiece + 1);
    while (Ok(rc)) {
      if (columns > 0) {
        for (;;) {
          rc = SQLFetch(st);
          LastReturn = rc;
          if (rc == SQL_NO_DATA) break;
          if (rc == SQL_ERROR) return false;
          for (SQLUSMALLINT n = 1; n <= SQLUSMALLINT(columns); ++n) {
            char probe[1];
            SQLLEN indicator = 0;
            // One byte has room for the closing zero only. An empty text fits and gives
            // SQL_SUCCESS, a longer one SQL_SUCCESS_WITH_INFO, so the test below passes over NULL
            // and empty columns, and nothing of the text is used up.
            rc = SQLGetData(st, n, SQL_C_CHAR, probe, sizeof probe, &indicator);
            LastReturn = rc;
            if (rc == SQL_ERROR) return false;
            if (indicator == SQL_NULL_DATA || rc != SQL_SUCCESS_WITH_INFO) continue;
            // The rest in pieces, also when the driver cannot tell the length.
            std::string utf8;
            for (;;) {
              // The extra byte takes the closing zero, so a full piece brings 65536 bytes.
              // SQL_SUCCESS marks the last piece.
              rc = SQLGetData(st, n, SQL_C_CHAR, piece.data(), kStreamPiece + 1, &indicator);
              LastReturn = rc;
              if (rc == SQL_ERROR) return false;
              if (!Ok(rc)) break;
              utf8.append(piece.data(), ::strnlen(piece.data(), kStreamPiece));
              if (rc == SQL_SUCCESS) break;
            }
            // Converted only when the column is whole, as a piece may end inside a character.
            // Columns and rows follow each other without a separator.
            collected += odbclink::Utf8ToAnsi(utf8);
          }
        }
      }
      // Goes on to the next result of a batch; SQL_NO_DATA after the last one ends the loop. A
      // result without columns, such as an update's, is passed over by the test on columns.
      rc = SQLMoreResults(st);
      LastReturn = rc;
      if (Ok(rc)) SQLNumResultCols(st, &columns);
    }
    return true;
  };
  bool ok;
  {
    // The driver's work, which a cancel or a stop ends, as every
    // statement's; the mark ends before the statement is freed.
    CRunningStatement running(*this, st);
    ok = read();
  }
  if (!ok) return FailStatement(st);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  utilkit::DStrAssignChars(out, collected.data(), DWORD(collected.size()));
  return true;
}

// --- Errors ---------------------------------------------------------------------

void CODBC::EmptyDiagnostics() { Diagnostics.DisposeList(); }

void CODBC::SetLastError(const std::string& text) { CopyTo(text.substr(0, kErrorMax), sizeof LastError, LastError); }

void CODBC::GetDiagnostic(std::int16_t handleType, void* handle) {
  EmptyDiagnostics();
  bool lossOfAnyKind = false;
  const odbclink::TDiagnosticsEnd end = odbclink::ReadDiagnostics(handleType, handle, Diagnostics, lossOfAnyKind);
  if (end == odbclink::deInvalidHandle) SetLastError(kInvalidHandle);
  if (end == odbclink::deInternalError) SetLastError(kInternalError);
  // Only the exact state 08S01 marks the connection as lost; lossOfAnyKind is not used for it.
  // IsConnected is false from then on, while the handles stay until SQL_Disconnect.
  for (vlist::CListElem* e = Diagnostics.first; e != nullptr; e = e->next)
    if (std::strcmp(static_cast<CDiagnosticElem*>(e)->SQLState, kLostState) == 0) State |= csLost;
}

void CODBC::GetInstallerError() {
  if (installerError_.empty()) return;
  auto* d = utilkit::StorageNew<CDiagnosticElem>();
  d->InstallerError = kInstallerGeneralError;
  CopyTo(installerError_.substr(0, kDiagnosticTextMax), sizeof d->Message, d->Message);
  Diagnostics.Append(d);
  installerError_.clear();
}

void CODBC::GetLastError(DWORD high, char* buffer) {
  std::string text;
  if (!Diagnostics.IsEmpty()) {
    for (vlist::CListElem* e = Diagnostics.first; e != nullptr; e = e->next) {
      auto* d = static_cast<CDiagnosticElem*>(e);
      // A record reads like (SQL state : 08S01) followed by its message; one without a state gives
      // the message alone.
      std::string one = d->SQLState[0] != 0 ? std::string("(SQL state : ") + d->SQLState + ") " + d->Message
                                            : std::string(d->Message);
      if (!text.empty()) text += kDiagnosticSeparator;
      text += one.substr(0, kDiagnosticTextMax);
    }
    EmptyDiagnostics();
  } else {
    text = LastError;
  }
  // Both sources are emptied, so an error is given out once and a second call returns an empty
  // text.
  LastError[0] = 0;
  CopyOut(text, high, buffer);
}

// --- Embedded database files ----------------------------------------------------

bool CODBC::FileOperation(bool ok, const char* errorText) {
  if (ok) return true;
  // Old records go first, so GetLastError reports this failure alone.
  EmptyDiagnostics();
  installerError_ = errorText;
  GetInstallerError();
  return false;
}

bool CODBC::CreateMDB(DWORD high, const char* path) {
  char error[kErrorMax + 1] = {};
  const std::string p = Bounded(high, path);
  // The buffer is passed by address and read only inside FileOperation, after CreateMDB has filled
  // it.
  return FileOperation(odbclink::CreateMDB(p.c_str(), kErrorMax, error), error);
}

bool CODBC::CompactMDB(DWORD sourceHigh, const char* source, DWORD targetHigh, const char* target) {
  char error[kErrorMax + 1] = {};
  const std::string s = Bounded(sourceHigh, source), t = Bounded(targetHigh, target);
  return FileOperation(odbclink::CompactMDB(s.c_str(), t.c_str(), kErrorMax, error), error);
}

bool CODBC::RepairMDB(DWORD high, const char* path) {
  char error[kErrorMax + 1] = {};
  const std::string p = Bounded(high, path);
  return FileOperation(odbclink::RepairMDB(p.c_str(), kErrorMax, error), error);
}

}  // namespace vi_odbc
