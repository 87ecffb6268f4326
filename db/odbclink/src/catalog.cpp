// CODBC catalogue: whether tables exist, lists of tables and views as
// recordsets, and the columns of a table.
//
// Catalogue names are search patterns for the drivers ("_" and "%" match
// any character): names asked for are escaped, and only rows of the name
// asked for are kept, so no table gets another's columns.
#include <cstring>
#include <vector>

#include "odbc_internal.h"
#include "text_util.h"
#include "odbclink/command.h"
#include "odbclink/connection.h"
#include "odbclink/sqltext.h"
#include "odbclink/texts.h"
#include "rtbase/case.h"
#include "rtbase/wildcard.h"
#include "utilkit/storage_new.h"

namespace odbclink {

namespace {

// Room for 128 characters of up to three UTF-8 bytes each and a NUL, 385 bytes in all; TextColumn
// cuts the text to its final length only after conversion.
constexpr std::size_t kNameBytes = 128 * 3 + 1;
constexpr std::size_t kRemarksBytes = 256 * 3 + 1;
// The two values of IdentifierCase that Spellings folds for; with any other value only the name as
// given is asked for.
constexpr std::uint16_t kCaseUpper = SQL_IC_UPPER;
constexpr std::uint16_t kCaseLower = SQL_IC_LOWER;


std::string Lower(std::string s) {
  for (char& c : s) c = rtbase::CharLower(c);
  return s;
}

// Column col of the current row as CP1250 text (empty for NULL).
std::string TextColumn(SQLHSTMT st, SQLUSMALLINT col, std::size_t bytes, std::size_t maxChars) {
  std::vector<char> buf(bytes, 0);
  SQLLEN ind = 0;
  if (!Succeeded(SQLGetData(st, col, SQL_C_CHAR, buf.data(), SQLLEN(buf.size()), &ind)) || ind == SQL_NULL_DATA)
    return {};
  std::string s = Utf8ToAnsi(std::string_view(buf.data(), std::strlen(buf.data())));
  // The cut comes after the conversion, when one byte is one character; cutting the UTF-8 text
  // could split a sequence.
  if (s.size() > maxChars) s.resize(maxChars);
  return s;
}

SQLINTEGER IntColumn(SQLHSTMT st, SQLUSMALLINT col) {
  SQLINTEGER v = 0;
  SQLLEN ind = 0;
  // A failed read and a NULL both give 0, so a caller can't tell them from a stored 0.
  if (!Succeeded(SQLGetData(st, col, SQL_C_SLONG, &v, sizeof v, &ind)) || ind == SQL_NULL_DATA) return 0;
  return v;
}

}  // namespace

// Makes a name match literally in a catalogue call: with "\" as the escape, A_B becomes A\_B. With
// no escape known the name goes out unchanged and its "_" still matches any character, which is
// why the callers compare the name of each row again.
std::string CODBC::EscapePattern(const std::string& name) const {
  std::string esc = SearchPatternEscape;
  if (esc.empty()) return name;
  std::string out;
  for (char c : name) {
    // The last test is true when c is the first character of the escape itself, which has to be
    // escaped too.
    if (c == '_' || c == '%' || esc.find(c) == 0) out += esc;
    out += c;
  }
  return out;
}

// Starts the listing on a statement the caller allocated and still has to free, also after false.
// An empty type or pattern is passed as null, which puts no restriction on the listing.
bool CODBC::ListTables(void* stmt, const char* tableType, const std::string& pattern) {
  std::string type = AnsiToUtf8(tableType ? tableType : "");
  std::string name = AnsiToUtf8(pattern);
  SQLRETURN rc = SQLTables(stmt, nullptr, 0, nullptr, 0,
                           pattern.empty() ? nullptr : const_cast<SQLCHAR*>(Sql(name)),
                           pattern.empty() ? 0 : SQL_NTS, type.empty() ? nullptr : const_cast<SQLCHAR*>(Sql(type)),
                           type.empty() ? 0 : SQL_NTS);
  LastReturn = rc;
  if (!Succeeded(rc)) {
    // The diagnostics are read here because the callers free the statement as soon as they see
    // false, and its records go with it.
    GetDiagnostic(SQL_HANDLE_STMT, stmt);
    return false;
  }
  return true;
}

namespace {

// The spellings to ask the catalogue for: the name as given, then the name
// as the driver stores bare identifiers.
std::vector<std::string> Spellings(const std::string& name, std::uint16_t identifierCase) {
  // For a driver that stores upper case, "Orders" gives "Orders" and "ORDERS", while "ORDERS"
  // gives one entry, so the same question is not asked twice.
  std::vector<std::string> out{name};
  std::string folded = identifierCase == kCaseUpper ? Upper(name) : identifierCase == kCaseLower ? Lower(name) : name;
  if (folded != name) out.push_back(folded);
  return out;
}

}  // namespace

bool CODBC::TableExists(qk::DWORD nt, const char* tableType, qk::DWORD nn, const char* tableName) {
  return TableExists2(nt, tableType, 0, "", nn, tableName);
}

// Asks for each spelling on a statement of its own and stops at the first row that fits. False
// stands for a missing table as well as for a failure; after a failed allocation or SQLTables
// call, LastReturn holds the code.
bool CODBC::TableExists2(qk::DWORD nt, const char* tableType, qk::DWORD ns, const char* schema, qk::DWORD nn,
                         const char* tableName) {
  if (HDbc == nullptr) return false;
  std::string type = Bounded(nt, tableType);
  // Both sides of the later comparison go through Upper and are held to 127 characters, so the
  // case the driver reports does not matter.
  std::string wanted = Upper(Bounded(nn, tableName).substr(0, 127));
  std::string wantedSchema = Upper(Bounded(ns, schema));
  bool found = false;
  for (const std::string& spelling : Spellings(Bounded(nn, tableName).substr(0, 127), IdentifierCase)) {
    SQLHSTMT st = nullptr;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st);
    LastReturn = rc;
    if (!Succeeded(rc)) {
      GetDiagnostic(SQL_HANDLE_DBC, HDbc);
      return false;
    }
    if (!ListTables(st, type.c_str(), EscapePattern(spelling))) {
      SQLFreeHandle(SQL_HANDLE_STMT, st);
      return false;
    }
    for (;;) {
      rc = SQLFetch(st);
      // An asynchronous statement answers this until the fetch is complete; the same call has to
      // be repeated until then.
      if (rc == SQL_STILL_EXECUTING) continue;
      if (rc == SQL_INVALID_HANDLE) {
        SetErrorString(odbclink_::_InternalError_InvalidStatementHandle, "", "");
        break;
      }
      if (rc == SQL_ERROR) {
        GetDiagnostic(SQL_HANDLE_STMT, st);
        break;
      }
      // The normal end of the rows, SQL_NO_DATA, leaves the loop here without a diagnostic.
      if (!Succeeded(rc)) break;
      std::string rowSchema = Upper(TextColumn(st, 2, kNameBytes, 127));
      std::string rowName = Upper(TextColumn(st, 3, kNameBytes, 127));
      // The schema decides only when both sides have one: asked for DBO, a row of SALES is passed
      // over, but a row without a schema is accepted.
      if (rowName == wanted && (wantedSchema.empty() || rowSchema.empty() || rowSchema == wantedSchema)) {
        found = true;
        break;
      }
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    if (found) break;
  }
  return found;
}

bool CODBC::CreateTableList(qk::DWORD nt, const char* tableType, qk::DWORD nm, const char* nameMask,
                            vtree::CAVLTree2& tree) {
  if (HDbc == nullptr) return false;
  std::string type = Bounded(nt, tableType);
  std::string mask = Bounded(nm, nameMask);
  // Only the exact words TABLE and VIEW give a kind for which CRecordset::Init writes a SELECT; a
  // type such as "SYSTEM TABLE" gives a recordset without SQL.
  std::int32_t kind = type == "TABLE" ? ckTable : type == "VIEW" ? ckView : ckCatalogOther;
  SQLHSTMT st = nullptr;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st);
  LastReturn = rc;
  if (!Succeeded(rc)) {
    GetDiagnostic(SQL_HANDLE_DBC, HDbc);
    return false;
  }
  // The driver lists every name of the type; the mask is applied row by row below, since StrMatch
  // and not the driver interprets it.
  if (!ListTables(st, type.c_str(), "")) {
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return false;
  }
  // Null when this object is not a CConnection; the recordsets made below then have no connection
  // and can't be executed.
  auto* connection = dynamic_cast<CConnection*>(this);
  for (;;) {
    rc = SQLFetch(st);
    if (rc == SQL_STILL_EXECUTING) continue;
    if (rc == SQL_INVALID_HANDLE) {
      SetErrorString(odbclink_::_InternalError_InvalidStatementHandle, "", "");
      break;
    }
    if (rc == SQL_ERROR) {
      GetDiagnostic(SQL_HANDLE_STMT, st);
      break;
    }
    if (!Succeeded(rc)) break;
    std::string catalog = TextColumn(st, 1, kNameBytes, 127);
    std::string schema = TextColumn(st, 2, kNameBytes, 127);
    std::string name = TextColumn(st, 3, kNameBytes, 127);
    // Besides being useless as a key, an empty name would make size() - 1 wrap round to a huge
    // index below.
    if (name.empty()) continue;
    if (!mask.empty() && !rtbase::StrMatch(qk::DWORD(name.size() - 1), name.c_str(), qk::DWORD(mask.size() - 1),
                                           mask.c_str()))
      continue;
    // A name already in the tree is not inserted again.
    CCommand key;
    // Compare2 looks at Name alone, so the key needs nothing else. Tables of the same name in two
    // schemas therefore share one entry, and the first one listed stays.
    std::strncpy(key.Name, name.c_str(), sizeof key.Name - 1);
    vtree::CAVLTreeElem2* existing = nullptr;
    bool present;
    {
      // The lock covers the lookup only and is released at the end of this block, so the recordset
      // is built without holding it.
      QueueGuard g(QueueLock);
      present = tree.Find2(&key, existing);
    }
    if (present) continue;
    auto* r = utilkit::StorageNew<CRecordset>();
    // With null SQL, Init itself writes the SELECT for a table or view; the rowset is a single
    // row.
    r->Init(NewObjectHandle(), kind, catalog.c_str(), schema.c_str(), qk::DWORD(name.size() - 1), name.c_str(), 1,
            nullptr, connection, nullptr, 0);
    QueueGuard g(QueueLock);
    tree.Insert(r);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return true;
}

bool CODBC::CreateTableFieldList(qk::DWORD, const char*, qk::DWORD nn, const char* tableName, vlist::CBList& fields) {
  // The old fields go first, even without a connection, so every false answer leaves an empty
  // list.
  DisposeFields(fields);
  if (HDbc == nullptr) return false;
  std::string asked = Bounded(nn, tableName).substr(0, 127);
  std::string wanted = Upper(asked);
  for (const std::string& spelling : Spellings(asked, IdentifierCase)) {
    SQLHSTMT st = nullptr;
    SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, HDbc, &st);
    LastReturn = rc;
    if (!Succeeded(rc)) {
      GetDiagnostic(SQL_HANDLE_DBC, HDbc);
      return false;
    }
    std::string pattern = AnsiToUtf8(EscapePattern(spelling));
    rc = SQLColumns(st, nullptr, 0, nullptr, 0, const_cast<SQLCHAR*>(Sql(pattern)), SQL_NTS, nullptr, 0);
    LastReturn = rc;
    if (!Succeeded(rc)) {
      GetDiagnostic(SQL_HANDLE_STMT, st);
      SQLFreeHandle(SQL_HANDLE_STMT, st);
      return false;
    }
    while (Succeeded(rc = SQLFetch(st))) {
      std::string table = TextColumn(st, 3, kNameBytes, 127);
      // Without an escape a request for A_B also brings the columns of AXB; this test keeps them
      // out.
      if (Upper(table) != wanted) continue;
      auto* f = utilkit::StorageNew<CField>();
      // The columns are read in ascending order, which many drivers require of SQLGetData; keep
      // the order when adding one.
      CopyBounded(table, sizeof f->TableName - 1, f->TableName);
      CopyBounded(TextColumn(st, 4, kNameBytes, 127), sizeof f->FieldName - 1, f->FieldName);
      f->DataType = std::int16_t(IntColumn(st, 5));
      CopyBounded(TextColumn(st, 6, kNameBytes, 127), sizeof f->TypeName - 1, f->TypeName);
      f->Precision = IntColumn(st, 7);
      f->Length = IntColumn(st, 8);
      f->Scale = std::int16_t(IntColumn(st, 9));
      f->Radix = std::int16_t(IntColumn(st, 10));
      f->Nullable = std::int16_t(IntColumn(st, 11));
      CopyBounded(TextColumn(st, 12, kRemarksBytes, 255), sizeof f->Remarks - 1, f->Remarks);
      CopyBounded(TextColumn(st, 13, kNameBytes, 127), sizeof f->Default - 1, f->Default);
      // From here the list holds the field, and DisposeFields ends it and releases its storage.
      fields.Append(f);
    }
    // An error leaves its records; rows that ended leave the text "SQL NO DATA".
    GetDiagnostic(SQL_HANDLE_STMT, st);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    // The folded spelling is tried only when the first gave no column, so the columns of one table
    // are not listed twice.
    if (!fields.IsEmpty()) break;
  }
  // True with an empty list means that the catalogue was asked but no matching column was read.
  return true;
}

}  // namespace odbclink
