// The ODBC table source: a table of the archive (or the result of the
// viewer's own query) read through a read-only scrollable cursor on the
// viewer's connection, its numeric, date and time columns bound to buffers,
// the rows reached by absolute and relative fetches.
//
// A count the driver cannot give (CARDINALITY null or refused) is the row
// number of the last row. Every fetched text is bounded by its buffer and
// indicator; a NULL reads as an empty text and no value.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "dv_trend/odbc.h"
#include "dv_trend/sources.h"
#include "dv_trend/texts.h"
#include "dv_trend/trendview.h"
#include "odbclink/sqltext.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "utilkit/storage_new.h"
#include "views/vdate.h"

// The driver manager last: its headers define BOOL as a macro.
#include <sql.h>
#include <sqlext.h>

namespace dv_trend {

namespace {

// The datetime types of ODBC 2 (the environment asks for its behaviour)
// and of ODBC 3.
constexpr SQLSMALLINT kSqlDate2 = 9, kSqlTime2 = 10, kSqlTimestamp2 = 11;
// These codes go to SQLBindCol as the C type of a buffer. SetSqlType picks one, and DateOf, TimeOf
// and TextOf depend on the struct of 16-bit words that it makes the driver write.
constexpr SQLSMALLINT kCDate2 = 9, kCTime2 = 10, kCTimestamp2 = 11;
// Fifteen significant decimal digits survive a trip through a double unchanged; more would show
// rounding noise in the texts.
constexpr int kSignificantDigits = 15;
// Rows a source is counted up to (the window holds fewer).
constexpr DWORD kMaxCountedRows = 0x7FFFFFFF;

// SQL_NO_DATA is not a success here, so a fetch past either end tests false; Fetch tells it apart
// from a real error.
bool Ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

bool IsText(SQLSMALLINT t) {
  return t == SQL_CHAR || t == SQL_VARCHAR || t == SQL_LONGVARCHAR || t == SQL_WCHAR || t == SQL_WVARCHAR ||
         t == SQL_WLONGVARCHAR;
}
// Open skips columns whose type none of these predicates accepts, so extending a list here also
// needs a matching branch in SetSqlType and in TextOf.
bool IsNumber(SQLSMALLINT t) {
  return t == SQL_NUMERIC || t == SQL_DECIMAL || t == SQL_INTEGER || t == SQL_SMALLINT || t == SQL_FLOAT ||
         t == SQL_REAL || t == SQL_DOUBLE;
}
bool IsDate(SQLSMALLINT t) { return t == kSqlDate2 || t == SQL_TYPE_DATE; }
bool IsTime(SQLSMALLINT t) { return t == kSqlTime2 || t == SQL_TYPE_TIME; }
bool IsTimestamp(SQLSMALLINT t) { return t == kSqlTimestamp2 || t == SQL_TYPE_TIMESTAMP; }

// Only spaces are cut, not tabs. In "  12.5 " the first other character is at 2 and the last at 5,
// so substr(2, 4) gives "12.5"; a text of spaces alone gives an empty one.
std::string Trimmed(std::string s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// high is the highest index of out, not its size, so out must hold high + 1 characters. With high
// 3, "12345" becomes "123" with the terminator at index 3.
void Put(const std::string& s, DWORD high, char* out) {
  if (out == nullptr) return;
  const std::size_t n = std::min<std::size_t>(s.size(), high);
  std::memcpy(out, s.data(), n);
  out[n] = '\0';
}

// Any negative indicator counts as null. Fetch presets SQL_NULL_DATA, so a column the driver did
// not fill reads as null too.
bool IsNull(const TColumnValue& v) { return v.indicator == SQL_NULL_DATA || v.indicator < 0; }

// The text of a bound text column, bounded by its buffer and indicator.
std::string BoundText(const TColumnValue& v) {
  if (IsNull(v)) return {};
  // The scan stops one byte short of the buffer's end, so a text without a terminator cannot be
  // read beyond it.
  std::size_t n = ::strnlen(reinterpret_cast<const char*>(v.data), sizeof v.data - 1);
  // For a cut text the driver reports the full length, which can exceed the buffer, so the smaller
  // count wins: 8 characters before the terminator with an indicator of 5 give 5.
  if (v.indicator >= 0) n = std::min<std::size_t>(n, std::size_t(v.indicator));
  return odbclink::Utf8ToAnsi(std::string_view(reinterpret_cast<const char*>(v.data), n));
}

// i counts 16-bit words, so i = 2 reads bytes 4 and 5. The copy avoids reading a byte array
// through a pointer of another type or alignment.
std::uint16_t Word(const std::uint8_t* p, int i) {
  std::uint16_t w;
  std::memcpy(&w, p + 2 * i, sizeof w);
  return w;
}

// The result has three cases: kNoValue for a null or an unreadable text, 0 for a type that carries
// no date, and otherwise the converted date.
std::int32_t DateOf(const TColumnValue& v) {
  if (IsNull(v)) return kNoValue;
  if (IsText(v.sqlType)) {
    std::int32_t d = kNoValue;
    const std::string t = Trimmed(BoundText(v));
    return vdate::DateStringToDate(t.c_str(), d) ? d : kNoValue;
  }
  if (IsDate(v.sqlType) || IsTimestamp(v.sqlType)) {
    // The year is the signed first word of both the date and the timestamp struct, so one branch
    // serves both; word 1 is the month and word 2 the day.
    SQLSMALLINT year;
    std::memcpy(&year, v.data, sizeof year);
    return vdate::DMYtoDate(Word(v.data, 2), Word(v.data, 1), year);
  }
  return 0;
}

std::int32_t TimeOf(const TColumnValue& v) {
  if (IsNull(v)) return kNoValue;
  if (IsText(v.sqlType)) {
    std::int32_t t = kNoValue;
    const std::string s = Trimmed(BoundText(v));
    return vdate::TimeStringToTime(s.c_str(), t) ? t : kNoValue;
  }
  // A time struct starts with the hour, while in a timestamp the year, month and day come first,
  // which moves hour, minute and second to words 3, 4 and 5.
  if (IsTime(v.sqlType)) return vdate::HMStoTime(Word(v.data, 0), Word(v.data, 1), Word(v.data, 2));
  if (IsTimestamp(v.sqlType)) return vdate::HMStoTime(Word(v.data, 3), Word(v.data, 4), Word(v.data, 5));
  return 0;
}

// Picks the conversion by SQL type, which must still be the one SetSqlType chose the binding for;
// otherwise the bytes would be read in the wrong layout. A type without a branch gives an empty
// text.
std::string TextOf(const TColumnValue& v) {
  if (IsNull(v)) return {};
  char buffer[64] = {};
  if (IsText(v.sqlType)) return BoundText(v);
  if (IsNumber(v.sqlType)) {
    // Every numeric type, exact decimals included, is bound as SQL_C_DOUBLE, so the first eight
    // bytes are a double.
    double x;
    std::memcpy(&x, v.data, sizeof x);
    bool ok = true;
    rtbase::LngRealToStr(kSignificantDigits, false, x, sizeof buffer - 1, buffer, ok);
    return buffer;
  }
  if (IsDate(v.sqlType) || IsTimestamp(v.sqlType)) {
    SQLSMALLINT year;
    std::memcpy(&year, v.data, sizeof year);
    vdate::DMYtoDateString(Word(v.data, 2), Word(v.data, 1), year, sizeof buffer - 1, buffer);
    // The date is copied out first because the time of a timestamp is formatted into the same
    // buffer; the two are then joined by a space.
    std::string s = buffer;
    if (IsTimestamp(v.sqlType)) {
      vdate::HMStoTimeString(Word(v.data, 3), Word(v.data, 4), Word(v.data, 5), sizeof buffer - 1, buffer);
      s += std::string(" ") + buffer;
    }
    return s;
  }
  if (IsTime(v.sqlType)) {
    vdate::HMStoTimeString(Word(v.data, 0), Word(v.data, 1), Word(v.data, 2), sizeof buffer - 1, buffer);
    return buffer;
  }
  return {};
}

}  // namespace

// Must run before SQLBindCol, which takes the C type and length set here. The length 6 is three
// 16-bit words; 16 is six words and the 32-bit fraction of a timestamp. An unlisted type leaves
// both fields as they were.
void TColumnValue::SetSqlType(std::int16_t type) {
  sqlType = type;
  std::memset(data, 0, sizeof data);
  if (IsText(type)) {
    cType = SQL_C_CHAR;
    bufferLength = sizeof data;
  } else if (IsNumber(type)) {
    cType = SQL_C_DOUBLE;
    bufferLength = 8;
  } else if (IsDate(type)) {
    cType = kCDate2;
    bufferLength = 6;
  } else if (IsTime(type)) {
    cType = kCTime2;
    bufferLength = 6;
  } else if (IsTimestamp(type)) {
    cType = kCTimestamp2;
    bufferLength = 16;
  }
}

// Clears the two statement texts only; the statement handle is released by Close.
void CODBCFileListElem::Done() {
  utilkit::DStrAssign(statement, nullptr);
  utilkit::DStrAssign(plainStatement, nullptr);
}

bool CODBCFileListElem::IsOpen() { return hstmt != nullptr; }

// Runs the statement, builds and binds the column list and then reads the range. Every path
// returns true, also without a connection or after a refused statement, so the result alone does
// not show that rows can be read; lastResult holds the outcome of the execution.
bool CODBCFileListElem::Open(CTrendViewer* viewer, CODBC* connection, DWORD, char*) {
  // On an open source only the series are bound again; the cursor, the columns and the cached row
  // count stay.
  if (hstmt != nullptr) {
    BindSeries(viewer);
    return true;
  }
  hasDate = hasTime = false;
  if (viewer != nullptr) {
    // The names are copied before the columns are examined, because the loop below compares each
    // column with them. Without a viewer the earlier names stay in force.
    rtbase::StrCopyCut(dateColumn, viewer->dateItem, sizeof viewer->dateItem);
    rtbase::StrCopyCut(timeColumn, viewer->timeItem, sizeof viewer->timeItem);
  }
  odbc = connection;
  // Columns of an earlier opening must go, since the loop below appends to this list.
  columns.DisposeList();
  rowCount_ = 0;
  rowCountKnown_ = false;
  firstDate = firstTime = lastDate = lastTime = kNoValue;
  if (odbc == nullptr || odbc->hdbc == nullptr) return true;

  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(statement, chars, length);
  // The document's own query reads only.
  if (userQuery && !IsReadOnlyQuery(chars, length)) return true;

  SQLHSTMT st = nullptr;
  if (!Ok(SQLAllocHandle(SQL_HANDLE_STMT, odbc->hdbc, &st))) {
    odbc->GetDiagnostic(htConnection, odbc->hdbc);
    return true;
  }
  // From here IsOpen answers true, even if the statement is refused below, and Close has a handle
  // to free.
  hstmt = st;
  // Used for both statements. The attributes must be set before execution, as they cannot change
  // while a cursor is open. A keyset-driven cursor can move to the last or an absolute row, which
  // a forward-only one cannot. The length is passed explicitly, so no terminator is relied on.
  auto run = [&](const utilkit::TDStringA* text) {
    const char* c = nullptr;
    DWORD n = 0;
    utilkit::DStrGet(text, c, n);
    SQLSetStmtAttr(st, SQL_ATTR_CONCURRENCY, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_CONCUR_READ_ONLY)), 0);
    SQLSetStmtAttr(st, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_CURSOR_KEYSET_DRIVEN)), 0);
    std::string utf = odbclink::AnsiToUtf8(std::string_view(c != nullptr ? c : "", n));
    return SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(utf.data()), SQLINTEGER(utf.size()));
  };
  SQLRETURN rc = run(statement);
  lastResult = rc;
  if (!Ok(rc) && plainStatement != nullptr) {
    // The driver refused the order: the plain statement.
    SQLFreeStmt(st, SQL_CLOSE);
    rc = run(plainStatement);
    lastResult = rc;
  }
  if (!Ok(rc)) {
    odbc->GetDiagnostic(htStatement, hstmt);
    return true;
  }

  // Result columns count from 1. No column count is asked for: the loop ends at the first index
  // whose name is not answered with SQL_SUCCESS.
  for (SQLUSMALLINT i = 1;; ++i) {
    char name[256] = {};
    SQLSMALLINT nameLength = 0;
    if (SQLColAttribute(st, i, SQL_DESC_NAME, name, sizeof name, &nameLength, nullptr) != SQL_SUCCESS) break;
    SQLLEN type = 0, precision = 0, scale = 0;
    SQLColAttribute(st, i, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &type);
    SQLColAttribute(st, i, SQL_COLUMN_PRECISION, nullptr, 0, nullptr, &precision);
    SQLColAttribute(st, i, SQL_COLUMN_SCALE, nullptr, 0, nullptr, &scale);
    // The name is converted before the comparison because dateColumn and timeColumn are ANSI
    // texts; the match is exact, including case.
    const std::string column = odbclink::Utf8ToAnsi(std::string_view(name, ::strnlen(name, sizeof name)));
    const SQLSMALLINT t = SQLSMALLINT(type);
    const bool isDateName = column == dateColumn, isTimeName = column == timeColumn;
    std::int32_t kind = itNone, decimals = 0, fixedLength = 0;
    if (IsNumber(t)) {
      kind = itNumeric;
      // Only the exact types keep their scale; integers and floating types stay at 0 decimals.
      if (t == SQL_NUMERIC || t == SQL_DECIMAL) decimals = std::int32_t(scale);
    } else if (IsDate(t)) {
      kind = itDate;
      if (isDateName) hasDate = true;
    } else if (IsTime(t)) {
      kind = itCharacter;
      if (isTimeName) hasTime = true;
    } else if (IsTimestamp(t)) {
      kind = itCharacter;
      // The length of a timestamp comes from its scale, not its precision: scale 3 gives 22. As it
      // is not 0, it takes precedence over the precision below.
      fixedLength = std::int32_t(scale) + 19;
      // One timestamp column can serve as both date and time when the two names are equal, so the
      // tests are independent.
      if (isDateName) hasDate = true;
      if (isTimeName) hasTime = true;
    } else if (IsText(t) && isTimeName) {
      kind = itCharacter;
      hasTime = true;
    } else {
      // Columns left out here, among them texts other than the time column, get no element and
      // stay unbound.
      continue;
    }
    auto* c = utilkit::StorageNew<CColumnListElem>();
    std::strncpy(c->name, column.c_str(), kColumnNameHigh);
    c->kind = kind;
    c->decimals = decimals;
    c->length = fixedLength != 0 ? fixedLength : std::int32_t(precision);
    // Skipped columns leave gaps: if the second of three is skipped, the elements hold 1 and 3.
    c->recordOffset = i;  // the result column it is bound to
    c->value.SetSqlType(t);
    columns.Append(c);
  }
  // The driver keeps the addresses of data and indicator and writes to them at each fetch, so the
  // elements must stay in place for as long as the statement is used.
  for (vlist::CListElem* e = columns.first; e != nullptr; e = e->next) {
    auto* c = static_cast<CColumnListElem*>(e);
    SQLLEN* indicator = reinterpret_cast<SQLLEN*>(&c->value.indicator);
    if (!Ok(SQLBindCol(st, SQLUSMALLINT(c->recordOffset), c->value.cType, c->value.data, c->value.bufferLength,
                       indicator))) {
      // Binding stops at the first refusal. The columns after it are not written by a fetch and
      // read as null through the indicators preset in Fetch.
      odbc->GetDiagnostic(htStatement, hstmt);
      break;
    }
  }
  BindSeries(viewer);
  ReadRange();
  return true;
}

// All moves of the cursor go through here. The indicators are set to null first, so a failed fetch
// leaves empty values and not those of the previous row. True means that the buffers hold the
// requested row.
bool CODBCFileListElem::Fetch(std::int16_t orientation, std::int64_t row) {
  if (hstmt == nullptr) return false;
  for (vlist::CListElem* e = columns.first; e != nullptr; e = e->next)
    static_cast<CColumnListElem*>(e)->value.indicator = SQL_NULL_DATA;
  SQLULEN fetched = 0;
  // One status entry is enough only while the rowset size stays at its default of one row.
  SQLUSMALLINT status[1] = {};
  const SQLRETURN rc = SQLExtendedFetch(hstmt, SQLUSMALLINT(orientation), SQLLEN(row), &fetched, status);
  lastResult = rc;
  if (Ok(rc) && fetched > 0) return true;
  // Running off either end is normal, as counting relies on it, so only other failures fetch a
  // diagnostic.
  if (rc != SQL_NO_DATA && odbc != nullptr) odbc->GetDiagnostic(htStatement, hstmt);
  return false;
}

bool CODBCFileListElem::ReadFirst() { return Fetch(SQL_FETCH_FIRST, 0); }
bool CODBCFileListElem::ReadNext() { return Fetch(SQL_FETCH_NEXT, 0); }
bool CODBCFileListElem::ReadLast() { return Fetch(SQL_FETCH_LAST, 0); }
// Position 0 is refused before it reaches the driver, as rows count from 1. Widening to 64 bits
// keeps a large position from turning negative, which would count from the end.
bool CODBCFileListElem::GotoRecord(DWORD position) {
  return position >= 1 && Fetch(SQL_FETCH_ABSOLUTE, std::int64_t(position));
}
bool CODBCFileListElem::HasDate() { return hasDate; }
bool CODBCFileListElem::HasTime() { return hasTime; }

// Moves the cursor, so a caller that needs its row must fetch it again.
DWORD CODBCFileListElem::LastRowNumber() {
  if (hstmt == nullptr || !ReadLast()) return 0;
  // The driver's number of the last row; a driver that does not know it
  // (it answers no number, or one that is not a row) has its rows counted.
  SQLULEN row = 0;
  // The reported number is accepted only if that row can be fetched and no row follows: for 500,
  // row 500 must be there and the next fetch must fail. This exposes a driver that numbers rows
  // within some smaller block.
  if (Ok(SQLGetStmtAttr(hstmt, SQL_ATTR_ROW_NUMBER, &row, sizeof row, nullptr)) && row >= 1 &&
      row <= kMaxCountedRows && Fetch(SQL_FETCH_ABSOLUTE, std::int64_t(row)) && !Fetch(SQL_FETCH_NEXT, 0))
    return DWORD(row);
  // Counting costs one fetch per row, so it is the last resort.
  DWORD count = 0;
  for (bool ok = ReadFirst(); ok && count < kMaxCountedRows; ok = ReadNext()) ++count;
  return count;
}

// Answers from the cache, then from the statistics, then from the cursor. The statistics use a
// statement of their own and leave the cursor alone; the last way moves it. A user query has no
// table to ask about and skips the statistics.
DWORD CODBCFileListElem::RecordCount() {
  if (odbc == nullptr || odbc->hdbc == nullptr) return 0;
  if (rowCountKnown_) return rowCount_;
  DWORD count = 0;
  bool given = false;
  SQLHSTMT st = nullptr;
  if (!userQuery && Ok(SQLAllocHandle(SQL_HANDLE_STMT, odbc->hdbc, &st))) {
    std::string table = odbclink::AnsiToUtf8(path);
    // SQL_QUICK asks only for numbers the server has at hand, so the cardinality may be missing or
    // out of date. Just the first row of the answer is read.
    SQLRETURN rc = SQLStatistics(st, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(table.data()), SQL_NTS,
                                 SQL_INDEX_ALL, SQL_QUICK);
    SQLINTEGER cardinality = 0;
    SQLLEN indicator = SQL_NULL_DATA;
    if (Ok(rc)) rc = SQLBindCol(st, 11, SQL_C_SLONG, &cardinality, sizeof cardinality, &indicator);
    if (Ok(rc)) rc = SQLFetch(st);
    if (Ok(rc) && indicator != SQL_NULL_DATA && cardinality >= 0) {
      count = DWORD(cardinality);
      given = true;
    }
    // Freeing the handle also drops its binding to the local cardinality and indicator, which end
    // with this block.
    SQLFreeHandle(SQL_HANDLE_STMT, st);
  }
  // The driver's statistics give no number: the row number of the last row
  // (or the rows counted). Answering 0 here would show such a table as empty
  // and keep the viewer from reading back into it from the next table.
  if (!given && hstmt != nullptr) count = LastRowNumber();
  // The count is cached only while the cursor is open; before that, each call asks the statistics
  // again.
  if (hstmt != nullptr) {
    rowCount_ = count;
    rowCountKnown_ = true;
  }
  return count;
}

// The cached count and range are reset even if no statement is open, so the next opening starts
// fresh.
void CODBCFileListElem::Close(CTrendViewer* viewer) {
  CFileListElem::Close(viewer);
  rowCountKnown_ = false;
  rowCount_ = 0;
  firstDate = firstTime = lastDate = lastTime = kNoValue;
  if (hstmt == nullptr) return;
  SQLCloseCursor(hstmt);
  // The handle is forgotten only once it is freed. If the driver refuses, it stays, and IsOpen
  // keeps answering true.
  if (Ok(SQLFreeHandle(SQL_HANDLE_STMT, hstmt)))
    hstmt = nullptr;
  else if (odbc != nullptr)
    odbc->GetDiagnostic(htStatement, hstmt);
}

// A missing column gives 0 while a null in an existing one gives kNoValue, so callers can tell the
// two apart; ReadDateText gives an empty text for both.
void CODBCFileListElem::ReadDate(std::int32_t& date) {
  CColumnListElem* c = hstmt != nullptr ? FindColumn(dateColumn) : nullptr;
  date = c != nullptr ? DateOf(c->value) : 0;
}

void CODBCFileListElem::ReadDateText(DWORD high, char* text) {
  CColumnListElem* c = hstmt != nullptr ? FindColumn(dateColumn) : nullptr;
  std::int32_t d = c != nullptr ? DateOf(c->value) : kNoValue;
  if (c == nullptr || d == kNoValue) return Put("", high, text);
  char buffer[32] = {};
  vdate::DateToDateString(d, sizeof buffer - 1, buffer);
  Put(buffer, high, text);
}

// Number and text come from the same bound buffer, so they belong to the same row; a missing
// column gives 0 and an empty text.
void CODBCFileListElem::ReadTime(DWORD high, char* text, std::int32_t& time) {
  CColumnListElem* c = hstmt != nullptr ? FindColumn(timeColumn) : nullptr;
  time = c != nullptr ? TimeOf(c->value) : 0;
  Put(c != nullptr ? TextOf(c->value) : std::string(), high, text);
}

void CODBCFileListElem::ReadColumn(CColumnListElem* column, DWORD high, char* text) {
  Put(column != nullptr && hstmt != nullptr ? TextOf(column->value) : std::string(), high, text);
}

void CODBCFileListElem::ReadField(DWORD nameHigh, const char* name, DWORD high, char* text) {
  char key[kColumnNameHigh + 1] = {};
  // nameHigh is an index, so 3 allows 4 characters. At most kColumnNameHigh are copied, which
  // leaves the last zero of key as the terminator.
  if (name != nullptr) std::strncpy(key, name, std::min<DWORD>(nameHigh + 1, kColumnNameHigh));
  ReadColumn(FindColumn(key), high, text);
}

}  // namespace dv_trend
