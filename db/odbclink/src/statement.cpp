// CODBC statement level: executing SQL (with bound parameters), counting
// rows, describing and binding result columns, scrolling, reading columns
// and positioned record operations.
#include <chrono>
#include <cstring>
#include <vector>

#include "odbc_internal.h"
#include "odbclink/sqltext.h"
#include "odbclink/texts.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace odbclink {

namespace {

constexpr std::size_t kCountSqlMax = 511;
// Room for 128 characters of up to three UTF-8 bytes each and a NUL, 385 bytes in all.
constexpr std::size_t kNameBytes = 128 * 3 + 1;

// Success with information counts as success; 100 (no data) stays 100.
std::int32_t Normal(SQLRETURN rc) { return rc == SQL_SUCCESS_WITH_INFO ? SQL_SUCCESS : rc; }

// SQLite's result codes (the driver's native codes, extended codes in the
// high bytes) of a database that another connection holds.
constexpr SQLINTEGER kSQLiteBusy = 5;
constexpr SQLINTEGER kSQLiteLocked = 6;
// SQLite keeps the primary code in the low byte: the extended code 261 is 5 + 256 and masks to 5,
// busy.
constexpr SQLINTEGER kSQLitePrimaryCodeMask = 0xFF;

}  // namespace

// Whether the statement's failure is SQLite's wait for another
// connection's lock running out (the diagnostics stay for the caller).
bool HeldByAnother(void* stmt) {
  const SQLHSTMT st = stmt;
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
  SQLSMALLINT length = 0;
  // Only the first diagnostic record is examined, and a failure to read it counts as "not held".
  // Ask before the next ODBC call on the statement, which replaces the records.
  if (!Succeeded(SQLGetDiagRec(SQL_HANDLE_STMT, st, 1, state, &native, text, SQLSMALLINT(sizeof text), &length)))
    return false;
  const SQLINTEGER code = native & kSQLitePrimaryCodeMask;
  return code == kSQLiteBusy || code == kSQLiteLocked;
}

// Runs SQL without parameters directly; otherwise it prepares, binds each text and executes. The
// raw ODBC code is returned, so the caller has to tell success with information and "no data"
// apart.
std::int16_t ExecuteWithTexts(void* stmt, const char* sql, const char* const* params, std::uint32_t paramCount) {
  const std::string text = AnsiToUtf8(sql != nullptr ? sql : "");
  if (paramCount == 0) return SQLExecDirect(stmt, const_cast<SQLCHAR*>(Sql(text)), SQLINTEGER(text.size()));
  SQLRETURN rc = SQLPrepare(stmt, const_cast<SQLCHAR*>(Sql(text)), SQLINTEGER(text.size()));
  if (!Succeeded(rc)) return rc;
  // Both vectors get their full size before the loop, because the driver keeps the element
  // addresses and reads them only in SQLExecute; growing a vector would move them.
  std::vector<std::string> values(paramCount);
  std::vector<SQLLEN> lengths(paramCount);
  for (std::uint32_t i = 0; i < paramCount; ++i) {
    // A null pointer is sent as an empty text, not as SQL NULL.
    values[i] = AnsiToUtf8(params[i] ? params[i] : "");
    lengths[i] = SQLLEN(values[i].size());
    SQLSMALLINT type = SQL_VARCHAR, digits = 0, nullable = 0;
    SQLULEN size = 0;
    // Drivers that cannot describe parameters fail here, and the parameter is then bound as
    // VARCHAR.
    if (!Succeeded(SQLDescribeParam(stmt, SQLUSMALLINT(i + 1), &type, &size, &digits, &nullable))) {
      type = SQL_VARCHAR;
      digits = 0;
    }
    // An empty text still gets size 1, since drivers may refuse a character parameter of size 0.
    SQLULEN columnSize = values[i].empty() ? 1 : values[i].size();
    // The described size is used for other types, such as numbers; a string takes the length of
    // its own value instead.
    if (!IsStringType(type) && size > 0) columnSize = size;
    rc = SQLBindParameter(stmt, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, type, columnSize, digits,
                          values[i].data(), SQLLEN(values[i].size()), &lengths[i]);
    if (!Succeeded(rc)) return rc;
  }
  rc = SQLExecute(stmt);
  // The texts live only for this call: the statement forgets them.
  SQLFreeStmt(stmt, SQL_RESET_PARAMS);
  return rc;
}

// The common path of the Execute methods and OpenTable: allocate, configure, run, then optionally
// count, describe and bind. On success the caller owns stmt and gives it back through Finish; on
// failure stmt is null and the handle is already freed.
std::int32_t CODBC::ExecuteBound(const char* sql, const char* const* params, std::uint32_t paramCount,
                                 vlist::CBList* fields, bool createFields, bool countRecords,
                                 std::uint32_t rowsetSize, std::uint16_t* rowStatus, std::uint64_t* rowsFetched,
                                 void*& stmt, std::uint32_t& recordsCount, std::int32_t* rowCount, bool keepOpen,
                                 const char* cursorName) {
  stmt = nullptr;
  recordsCount = 0;
  if (rowCount) *rowCount = -1;
  if (sql == nullptr) return rcError;
  if (HDbc == nullptr) {
    SetErrorString(odbclink_::_DBCanNotConnectToDatabase, "", "");
    return rcError;
  }
  SQLHSTMT st = nullptr;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st);
  LastReturn = rc;
  if (!Succeeded(rc)) {
    GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    return rc;
  }
  if (keepOpen) {
    // A keyset cursor with row versions; drivers that offer less say so
    // with 01S02 and go on.
    SQLSetStmtAttr(st, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_ROWVER), 0);
    SQLSetStmtAttr(st, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_KEYSET_DRIVEN), 0);
  }
  // The order matters: diagnostics are read while the handle exists, and RunningStmt is cleared
  // under the lock before the handle is freed, so another thread that takes the lock does not find
  // a dead statement.
  auto fail = [&](SQLRETURN r) {
    GetDiagnostic(SQL_HANDLE_STMT, st);
    {
      QueueGuard g(QueueLock);
      RunningStmt = nullptr;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    stmt = nullptr;
    return std::int32_t(r);
  };
  if (cursorName != nullptr && *cursorName != 0) {
    // The name belongs to this statement, the one that runs the SQL; a
    // refused name fails as the execution would.
    const std::string name = AnsiToUtf8(cursorName);
    rc = SQLSetCursorName(st, const_cast<SQLCHAR*>(Sql(name)), SQLSMALLINT(name.size()));
    LastReturn = rc;
    if (!Succeeded(rc)) return fail(rc);
  }
  double timeout = kNoTimeout;
  {
    // The running statement is published and the time-out read under one lock, so the loop below
    // works with a local copy of the limit.
    QueueGuard g(QueueLock);
    RunningStmt = st;
    timeout = Timeout;
  }
  // A SQLite file that another connection holds: the driver waits one
  // slice of kSQLiteBusySliceMs, and the slices go on here up to the
  // request time-out, unless a stop gives the statement up.
  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    rc = ExecuteWithTexts(st, sql, params, paramCount);
    // The tests run from left to right, so the diagnostics are read only after a real failure on a
    // SQLite source. Any other error leaves the loop at once.
    if (Succeeded(rc) || rc == SQL_NO_DATA || !SQLiteSource || !HeldByAnother(st) || HasStatus(stStopRequested))
      break;
    // The time-out is measured in days, hence the division by 86400 seconds: 30 seconds are about
    // 0.000347.
    const double waitedDays =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() / 86400.0;
    // The limit is tested after a failed attempt, so the total wait can exceed it by part of a
    // slice. With kNoTimeout the attempts go on until the lock is released or a stop is requested.
    if (timeout != kNoTimeout && waitedDays >= timeout) break;
  }
  LastReturn = rc;
  {
    QueueGuard g(QueueLock);
    RunningStmt = nullptr;
  }
  if (!Succeeded(rc) && rc != SQL_NO_DATA) return fail(rc);
  std::int32_t result = Normal(rc);
  if (rowCount) {
    SQLLEN n = -1;
    if (Succeeded(SQLRowCount(st, &n))) *rowCount = std::int32_t(n);
  }
  stmt = st;
  // Without keepOpen the caller can receive "no data", for instance from an UPDATE that met no
  // row. The paths below report rcSuccess instead.
  if (!keepOpen) return result;
  // Counting has to precede the binding: it fetches at many positions, and with bound columns each
  // probe would fill the buffers with a whole rowset.
  if (countRecords) ReadRecordsHandleCount(st, recordsCount);
  if (!createFields) return rcSuccess;
  CreateFieldList(st, fields);
  // A rowset size of 0 asks for the whole result as one block, so the number of rows must be
  // known. If the caller did not want the count, it goes to a local and recordsCount stays 0.
  if (rowsetSize == 0) {
    if (countRecords) {
      rowsetSize = recordsCount;
    } else {
      std::uint32_t n = 0;
      ReadRecordsHandleCount(st, n);
      rowsetSize = n;
    }
    if (rowsetSize == 0) rowsetSize = 1;  // a block has at least one row
  }
  if (BindFieldList(st, fields, rowsetSize, rowStatus, rowsFetched)) return rcSuccess;
  // An empty field list fails without a failed ODBC call, so LastReturn may still say success;
  // rcError replaces it. Fields already created stay in the list for the caller to dispose of.
  std::int32_t last = LastReturn;
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  stmt = nullptr;
  return last == rcSuccess ? rcError : last;
}

std::int32_t CODBC::Execute(qk::DWORD n, const char* sql, vlist::CBList* fields, bool createFields, bool countRecords,
                            std::uint32_t rowsetSize, std::uint16_t* rowStatus, std::uint64_t* rowsFetched,
                            void*& stmt, std::uint32_t& recordsCount) {
  return CODBC::Execute2(0, "", n, sql, fields, createFields, countRecords, rowsetSize, rowStatus, rowsFetched, stmt,
                         recordsCount);
}

std::int32_t CODBC::Execute2(qk::DWORD nc, const char* cursorName, qk::DWORD n, const char* sql,
                             vlist::CBList* fields, bool createFields, bool countRecords, std::uint32_t rowsetSize,
                             std::uint16_t* rowStatus, std::uint64_t* rowsFetched, void*& stmt,
                             std::uint32_t& recordsCount) {
  if (sql == nullptr) {
    ReportAssertion("FALSE");
    stmt = nullptr;
    recordsCount = 0;
    return rcError;
  }
  // The local copies must live until ExecuteBound returns, since it receives pointers into them.
  // An empty cursor name is skipped there, and the driver then chooses its own.
  const std::string cursor = Bounded(nc, cursorName);
  const std::string text = Bounded(n, sql);
  return ExecuteBound(text.c_str(), nullptr, 0, fields, createFields, countRecords, rowsetSize, rowStatus,
                      rowsFetched, stmt, recordsCount, nullptr, true, cursor.c_str());
}

// For statements whose affected rows matter: no cursor settings, no fields. rowCount is -1 if the
// driver gives no number. The statement comes back still allocated, so Finish is needed here too.
std::int32_t CODBC::Execute3(qk::DWORD n, const char* sql, void*& stmt, std::int32_t& rowCount) {
  std::uint32_t records = 0;
  std::string text = Bounded(n, sql);
  return ExecuteBound(text.c_str(), nullptr, 0, nullptr, false, false, 0, nullptr, nullptr, stmt, records, &rowCount,
                      false);
}

bool CODBC::OpenTable(qk::DWORD n, const char* name, vlist::CBList* fields, void*& stmt) {
  std::string id;
  stmt = nullptr;
  // The name passes through WriteIdentifier before it joins the SQL; if it is refused, the method
  // returns without touching the database.
  if (!WriteIdentifier(Bounded(n, name).c_str(), id)) return false;
  std::string sql = "SELECT * FROM " + id;
  std::uint32_t records = 0;
  // With createFields false the field list is not filled; the open statement can be given to
  // CreateFieldList and BindFieldList afterwards.
  return ExecuteBound(sql.c_str(), nullptr, 0, fields, false, false, 0, nullptr, nullptr, stmt, records, nullptr,
                      true) == rcSuccess;
}

// Freeing the handle closes the cursor and drops the bindings, after which the fields' buffers may
// be disposed of. The pointer is nulled, so a repeated call does nothing.
void CODBC::Finish(void*& stmt) {
  if (stmt == nullptr) return;
  SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  stmt = nullptr;
}

namespace {

// Reduces the ODBC result to rcSuccess, rcNoData or rcError, while LastReturn keeps the raw code.
// Reaching the end is not an error and records no diagnostic. Bound texts are left as the driver
// delivered them.
std::int32_t Scroll(CODBC& c, void* stmt, SQLSMALLINT orientation, SQLLEN offset) {
  if (stmt == nullptr) return rcInvalidHandle;
  SQLRETURN rc = SQLFetchScroll(stmt, orientation, offset);
  c.LastReturn = rc;
  if (Succeeded(rc)) return rcSuccess;
  if (rc == SQL_NO_DATA) return rcNoData;
  c.GetDiagnostic(SQL_HANDLE_STMT, stmt);
  return rcError;
}

}  // namespace

std::int32_t CODBC::FetchFirst(void* stmt) { return Scroll(*this, stmt, SQL_FETCH_FIRST, 0); }
std::int32_t CODBC::FetchPrev(void* stmt) { return Scroll(*this, stmt, SQL_FETCH_PRIOR, 0); }
// The step is a whole rowset: with 10 rows per block, the call moves from the block at row 1 to
// the block at row 11.
std::int32_t CODBC::FetchNext(void* stmt) { return Scroll(*this, stmt, SQL_FETCH_NEXT, 0); }
std::int32_t CODBC::FetchLast(void* stmt) { return Scroll(*this, stmt, SQL_FETCH_LAST, 0); }
// Rows count from 1, and by ODBC's rule a negative number counts from the end, -1 being the last
// row.
std::int32_t CODBC::FetchAbsolute(void* stmt, std::int32_t row) { return Scroll(*this, stmt, SQL_FETCH_ABSOLUTE, row); }

// Reads one column of the current row into row 0 of the value, which must have been initialised.
// Because the value is cleared first, a failed read leaves it unwritten rather than holding the
// previous data.
bool CODBC::ReadFieldData(void* stmt, std::uint16_t column, CSQLValue& value) {
  value.Clear();
  if (stmt == nullptr || value.PData == nullptr || value.PIndicators == nullptr) return false;
  SQLLEN ind = 0;
  SQLRETURN rc;
  if (value.CType == ctChar) {
    // Room for the UTF-8 form; the element receives its CP1250 text.
    std::vector<char> buf(std::size_t(value.ElementSize) * 3 + 1, 0);
    rc = SQLGetData(stmt, column, SQL_C_CHAR, buf.data(), SQLLEN(buf.size()), &ind);
    LastReturn = rc;
    if (!Succeeded(rc)) {
      GetDiagnostic(SQL_HANDLE_STMT, stmt);
      return false;
    }
    if (ind == SQL_NULL_DATA) {
      value.PIndicators[0] = indNull;
      return true;
    }
    // The text is measured by its NUL and not by ind, which can state a total longer than the
    // buffer or no total at all.
    std::string a = Utf8ToAnsi(std::string_view(buf.data(), std::strlen(buf.data())));
    // One byte stays free for the terminator, which Clear has already zeroed: an element of 8
    // bytes takes at most 7 characters.
    std::size_t n = std::min<std::size_t>(a.size(), std::size_t(value.ElementSize - 1));
    std::memcpy(value.PData, a.data(), n);
    value.PIndicators[0] = std::int64_t(n);
    return true;
  }
  // Other types are stored as the driver delivers them, so CType and ElementSize from Init must
  // agree on the layout.
  rc = SQLGetData(stmt, column, value.CType, value.PData, value.ElementSize, &ind);
  LastReturn = rc;
  if (!Succeeded(rc)) {
    GetDiagnostic(SQL_HANDLE_STMT, stmt);
    return false;
  }
  value.PIndicators[0] = ind;
  return true;
}

namespace {

// Works on row 1 of the current rowset, whatever its size, so a fetch must first bring the wanted
// record there.
bool PositionedOp(CODBC& c, void* stmt, SQLUSMALLINT op) {
  if (stmt == nullptr) return false;
  SQLRETURN rc = SQLSetPos(stmt, 1, op, SQL_LOCK_NO_CHANGE);
  c.LastReturn = rc;
  if (!Succeeded(rc)) {
    c.GetDiagnostic(SQL_HANDLE_STMT, stmt);
    return false;
  }
  return true;
}

}  // namespace

// The driver takes the new column values from the bound buffers, so the setters have to run before
// this.
bool CODBC::UpdateRecordData(void* stmt) { return PositionedOp(*this, stmt, SQL_UPDATE); }
// Reads the row again into the bound buffers, which overwrites changes made there but not yet
// sent.
bool CODBC::RefreshRecordData(void* stmt) { return PositionedOp(*this, stmt, SQL_REFRESH); }
bool CODBC::AddRecordData(void* stmt) { return PositionedOp(*this, stmt, SQL_ADD); }
bool CODBC::DeleteRecordData(void* stmt) { return PositionedOp(*this, stmt, SQL_DELETE); }

bool CODBC::ReadRecordsTableCount(qk::DWORD n, const char* tableName, std::uint32_t& count) {
  count = 0;
  std::string id;
  if (!WriteIdentifier(Bounded(n, tableName).c_str(), id)) return false;
  std::string sql = "SELECT COUNT(*) FROM " + id;
  // Tested before a handle is allocated, so an overlong name costs no database call and is
  // reported as an invalid name.
  if (sql.size() > kCountSqlMax) {
    SetErrorString(odbclink_::_InvalidName, Bounded(n, tableName).c_str(), "");
    return false;
  }
  if (HDbc == nullptr) return false;
  SQLHSTMT st = nullptr;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st);
  LastReturn = rc;
  if (!Succeeded(rc)) {
    GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    return false;
  }
  SQLSetStmtAttr(st, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQL_CONCUR_READ_ONLY), 0);
  SQLSetStmtAttr(st, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_KEYSET_DRIVEN), 0);
  std::string text = AnsiToUtf8(sql);
  // A double receives counts beyond 32 bits without a conversion error. It and ind must outlive
  // the fetch, because SQLBindCol stores only their addresses.
  double value = 0;
  SQLLEN ind = 0;
  rc = SQLExecDirect(st, const_cast<SQLCHAR*>(Sql(text)), SQL_NTS);
  if (Succeeded(rc)) rc = SQLBindCol(st, 1, SQL_C_DOUBLE, &value, sizeof value, &ind);
  if (Succeeded(rc)) rc = SQLFetch(st);
  LastReturn = rc;
  if (!Succeeded(rc)) {
    GetDiagnostic(SQL_HANDLE_STMT, st);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return false;
  }
  SQLCloseCursor(st);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  // A count that does not fit 32 bits is returned as 0, with the result still true.
  count = value > 0 && value < 4294967296.0 ? std::uint32_t(value) : 0;
  return true;
}

// Finds the number of rows by probing absolute positions, which takes far fewer fetches than
// reading a large result. The cursor must be scrollable and ends up wherever the last probe left
// it, so position it again before reading.
bool CODBC::ReadRecordsHandleCount(void* stmt, std::uint32_t& count) {
  count = 0;
  if (stmt == nullptr) return false;
  // A position beyond the largest 32-bit signed number counts as absent without asking the driver,
  // which also bounds the growing loop below.
  auto ok = [&](std::int64_t k) {
    if (k <= 0 || k > 0x7FFFFFFF) return false;
    SQLRETURN rc = SQLFetchScroll(stmt, SQL_FETCH_ABSOLUTE, SQLLEN(k));
    return Succeeded(rc);
  };
  std::int64_t step = 10;
  while (ok(step)) step *= 10;
  // step is now the first power of ten that failed, so this is the last one that held, or 1 if
  // even row 10 is absent.
  std::int64_t pos = step / 10;
  // The first jump lands on five times the smaller step, later ones five steps on, halving each
  // digit's search. For 37 rows, 10 holds and 100 fails; 50 fails, so the search returns to 10 and
  // walks to 30. Then 35 holds, it walks on to 37, and 38 fails.
  std::int64_t m = 4;
  do {
    if (step > 1) step /= 10;
    pos += m * step;
    m = 5;
    if (ok(pos)) pos += step;
    else pos -= 4 * step;
    while (ok(pos)) pos += step;
    // The walk ends one step past the last row found, so that step is taken back. For an empty
    // result, this turns 1 into 0.
    pos -= step;
  } while (step != 1);
  count = pos < 0 ? 0 : std::uint32_t(pos);
  return true;
}

// Appends one CField per result column, in column order, which BindFieldList relies on for the
// numbering. A statement whose column count cannot be read adds nothing and still returns true.
bool CODBC::CreateFieldList(void* stmt, vlist::CBList* fields) {
  if (stmt == nullptr || fields == nullptr) return false;
  SQLSMALLINT columns = 0;
  if (!Succeeded(SQLNumResultCols(stmt, &columns))) return true;
  for (SQLUSMALLINT n = 1; n <= SQLUSMALLINT(columns); ++n) {
    char name[kNameBytes] = {};
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLColAttribute(stmt, n, SQL_DESC_NAME, name, sizeof name, &len, nullptr);
    if (!Succeeded(rc)) break;  // a name returned with information (cut) still counts
    auto* f = utilkit::StorageNew<CField>();
    CopyBounded(Utf8ToAnsi(std::string_view(name, std::strlen(name))).substr(0, 127), sizeof f->FieldName - 1,
                f->FieldName);
    SQLLEN v = 0;
    // The concise type tells date, time and timestamp apart, where the general type code would be
    // the same for all three.
    SQLColAttribute(stmt, n, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &v);
    f->DataType = std::int16_t(v);
    char typeName[kNameBytes] = {};
    SQLColAttribute(stmt, n, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &len, nullptr);
    CopyBounded(Utf8ToAnsi(std::string_view(typeName, std::strlen(typeName))).substr(0, 127),
                sizeof f->TypeName - 1, f->TypeName);
    // Reset before each query, because the results are not checked: an attribute the driver does
    // not supply becomes 0 instead of repeating the previous one.
    v = 0;
    SQLColAttribute(stmt, n, SQL_DESC_LENGTH, nullptr, 0, nullptr, &v);
    f->Precision = std::int32_t(v);
    v = 0;
    // This is the length in bytes, while the one above counts characters for text columns.
    // BindFieldList passes the byte length to Init.
    SQLColAttribute(stmt, n, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr, &v);
    f->Length = std::int32_t(v);
    v = 0;
    SQLColAttribute(stmt, n, SQL_DESC_SCALE, nullptr, 0, nullptr, &v);
    f->Scale = std::int16_t(v);
    v = 0;
    SQLColAttribute(stmt, n, SQL_DESC_NULLABLE, nullptr, 0, nullptr, &v);
    f->Nullable = std::int16_t(v);
    fields->Append(f);
  }
  return true;
}

bool CODBC::BindFieldList(void* stmt, vlist::CBList* fields, std::uint32_t rowsetSize, std::uint16_t* rowStatus,
                          std::uint64_t* rowsFetched) {
  if (stmt == nullptr || fields == nullptr || fields->IsEmpty()) return false;
  // Column-wise binding gives each column its own array of rows, which is how CSQLValue lays out
  // its data.
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0);
  // The number itself travels in the pointer argument. The driver fills this many rows in each
  // buffer, so the same number must go to Init below.
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(std::uintptr_t(rowsetSize)), 0);
  // The driver keeps both addresses for later fetches: rowStatus needs rowsetSize entries, and
  // neither variable may go away while the statement is in use.
  SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, rowStatus, 0);
  SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, rowsFetched, 0);
  SQLUSMALLINT n = 1;
  // The column number advances in the loop header, so a skipped column does not shift the numbers
  // of those after it.
  for (vlist::CBListElem* e = fields->first; e != nullptr; e = e->next, ++n) {
    auto* f = static_cast<CField*>(e);
    f->Value.Init(f->DataType, f->Length, rowsetSize, ifUtf8Room);
    // Types without a C form here (intervals, unknown types) stay unbound.
    if (f->Value.CType == 0 || (f->Value.CType >= sqlIntervalFirst && f->Value.CType <= sqlIntervalLast)) continue;
    // For fixed-size types the driver steps from row to row by the size of the C type, so the
    // element sizes set in Init have to equal those sizes. The value must not be initialised again
    // while it is bound.
    SQLRETURN rc = SQLBindCol(stmt, n, f->Value.CType, f->Value.PData, f->Value.ElementSize,
                              reinterpret_cast<SQLLEN*>(f->Value.PIndicators));
    LastReturn = rc;
    // Columns bound so far stay bound; ExecuteBound answers this failure by freeing the statement.
    if (!Succeeded(rc)) {
      GetDiagnostic(SQL_HANDLE_STMT, stmt);
      return false;
    }
  }
  return true;
}

}  // namespace odbclink
