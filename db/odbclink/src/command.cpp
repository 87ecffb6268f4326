// Named commands and recordsets: parameters, execution, fetching in
// blocks, reading fields and searching.
#include "odbc_internal.h"
#include "text_util.h"
#include "odbclink/command.h"

#include <cstring>

#include "dbgcon/dbgcon.h"
#include "odbclink/connection.h"
#include "odbclink/texts.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace odbclink {

namespace {

// Length of macroParameter. The searches and replacements below step by it, so the two have to
// change together.
constexpr std::size_t kMarkerLength = 2;
constexpr std::size_t kTraceSqlMax = 16383;


// Writes one executed statement to the debug output, with its error text or its row count. No data
// counts as success, since a statement that touches no row has not failed. Without a connection,
// or with DebugOutput off, nothing is written.
void Trace(CConnection* c, const char* okTag, const char* failTag, const char* errTag, const char* name,
           const std::string& sql, std::int32_t rc, std::int32_t rows, bool withRows) {
  if (c == nullptr || !c->DebugOutput) return;
  bool ok = rc == rcSuccess || rc == rcNoData;
  dbgcon::WriteStr(name);
  dbgcon::WriteStr(ok ? okTag : failTag);
  dbgcon::WriteStr(sql.substr(0, kTraceSqlMax).c_str());
  dbgcon::WriteLn();
  if (!ok) {
    char err[4096] = {};
    c->dbgGetLastError(sizeof err - 1, err);
    dbgcon::WriteStr(errTag);
    dbgcon::WriteStr(err);
  } else if (withRows) {
    dbgcon::WriteStr("  ");
    dbgcon::WriteInt(rows);
    dbgcon::WriteStr(" row(s) affected");
  }
  dbgcon::WriteLn();
}

}  // namespace

// Handle and Name are what Compare1 and Compare2 order by, so they must not change while the
// command is in a tree; call this before inserting it.
void CCommand::Init(std::uint32_t handle, qk::DWORD nn, const char* name, const char* sql, CConnection* connection,
                    view::CEventHandler* owner, std::uint32_t userPointer) {
  Handle = handle;
  CopyBounded(Bounded(nn, name).substr(0, 127), sizeof Name - 1, Name);
  InitCommand(sql);
  PConnection = connection;
  POwner = owner;
  UserPointer = userPointer;
}

qk::INT CCommand::Compare1(vtree::CAVLTreeElem2* other) {
  auto* o = static_cast<CCommand*>(other);
  // Compared and not subtracted: the handles are unsigned 32-bit numbers, and a difference such as
  // 1 - 4000000000 would wrap.
  return Handle < o->Handle ? -1 : Handle > o->Handle ? 1 : 0;
}

qk::INT CCommand::Compare2(vtree::CAVLTreeElem2* other) {
  auto* o = static_cast<CCommand*>(other);
  // The order is case-sensitive, so "Orders" and "ORDERS" are two different names in a tree.
  int c = std::strcmp(Name, o->Name);  // byte order of unsigned characters
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void CCommand::Done() { DoneCommand(); }

// Stores the SQL and makes one parameter per marker, from left to right. The search knows nothing
// of SQL quoting, so a marker inside a string literal counts as well. Null leaves the command
// without text or parameters.
void CCommand::InitCommand(const char* sql) {
  // The old text is dropped before sql is read, so sql must not point into this command's own
  // text.
  DoneCommand();
  if (sql == nullptr) return;
  utilkit::DStrAssignChars(PSQLCommand, sql, qk::DWORD(std::strlen(sql)));
  std::string text = sql;
  for (std::size_t p = text.find(macroParameter); p != std::string::npos;
       p = text.find(macroParameter, p + kMarkerLength)) {
    auto* param = utilkit::StorageNew<CParameter>();
    // Until SetParameter is called, the value is the marker itself, so GetCommand shows an unset
    // parameter as it stood in the SQL.
    utilkit::DStrAssignChars(param->PValue, macroParameter, qk::DWORD(kMarkerLength));
    Parameters.Append(param);
  }
}

void CCommand::DoneCommand() {
  utilkit::DStrAssign(PSQLCommand, nullptr);
  vlist::CListElem* e = Parameters.first;
  while (e != nullptr) {
    // The link is read before the element's storage is released.
    vlist::CListElem* next = e->next;
    auto* p = static_cast<CParameter*>(e);
    p->Done();
    rtbase::StorageFree(p);
    e = next;
  }
  // Empties the list, whose elements no longer exist, so that a later InitCommand or Done starts
  // from nothing.
  Parameters.Reset();
}

// Parameters are numbered from 1 in the order of their markers; 0 or a number past the last one
// answers false and changes nothing.
bool CCommand::SetParameter(std::uint32_t n, const char* text) {
  std::uint32_t i = 1;
  for (vlist::CListElem* e = Parameters.first; e != nullptr; e = e->next, ++i) {
    if (i != n) continue;
    auto* p = static_cast<CParameter*>(e);
    // Null is stored as an empty text, not as an SQL NULL.
    if (text == nullptr) utilkit::DStrAssignChars(p->PValue, "", 0);
    else utilkit::DStrAssignChars(p->PValue, text, qk::DWORD(std::strlen(text)));
    return true;
  }
  return false;
}

// Pastes the values into the SQL as they are, without quotes or escapes. Both Execute methods use
// the result for the debug trace only; what they run comes from BoundText.
void CCommand::GetCommand(utilkit::TDStringA*& text) {
  utilkit::DStrAssign(text, nullptr);
  if (PSQLCommand == nullptr) return;
  std::string s = DText(PSQLCommand);
  std::size_t p = s.find(macroParameter);
  for (vlist::CListElem* e = Parameters.first; e != nullptr && p != std::string::npos; e = e->next) {
    std::string v = DText(static_cast<CParameter*>(e)->PValue);
    s.replace(p, kMarkerLength, v);
    p = s.find(macroParameter, p + kMarkerLength);
  }
  utilkit::DStrAssignChars(text, s.data(), qk::DWORD(s.size()));
}

// Turns each marker into "?" and lists the values in the same order: "a = \? AND b = \?" with 5
// and x gives "a = ? AND b = ?" and the values 5, x. Only the SQL is searched, so a marker inside
// a value stays plain text.
std::string BoundText(std::string_view sql, const std::vector<std::string>& parameters,
                      std::vector<std::string>& values) {
  values.clear();
  std::string out;
  std::size_t from = 0;
  std::size_t next = 0;
  for (std::size_t p = sql.find(macroParameter); p != std::string_view::npos; p = sql.find(macroParameter, from)) {
    out.append(sql.substr(from, p - from));
    out += '?';
    from = p + kMarkerLength;
    // A marker without a parameter gets the marker text as its value, so the number of values
    // equals the number of "?" written here.
    values.push_back(next < parameters.size() ? parameters[next++] : std::string(macroParameter));
  }
  out.append(sql.substr(from));
  return out;
}

std::string CCommand::BoundText(std::vector<std::string>& values) const {
  std::vector<std::string> texts;
  for (vlist::CListElem* e = Parameters.first; e != nullptr; e = e->next)
    texts.push_back(DText(static_cast<CParameter*>(e)->PValue));
  // The qualified name is needed: inside the class, the member of the same name hides the free
  // function.
  return odbclink::BoundText(DText(PSQLCommand), texts, values);
}

// Runs a command that keeps no rows. The statement handle lives in a local and is given to Finish
// at once, unlike that of a recordset, which stays open for fetching.
std::int32_t CCommand::Execute() {
  // Replaces the count of the previous run, so a run that yields no count doesn't show an old one.
  RowsAffected = -1;
  if (PConnection == nullptr) {
    ReportAssertion("PConnection != 0");
    return rcInvalidHandle;
  }
  std::vector<std::string> values;
  std::string sql = BoundText(values);
  std::vector<const char*> params;
  // These pointers lead into the strings of values, which must not change or go away before
  // ExecuteBound returns.
  for (const auto& v : values) params.push_back(v.c_str());
  void* stmt = nullptr;
  std::uint32_t records = 0;
  std::int32_t rc = PConnection->ExecuteBound(sql.c_str(), params.data(), std::uint32_t(params.size()), nullptr,
                                              false, false, 0, nullptr, nullptr, stmt, records, &RowsAffected, false);
  // The connection is asked right after the execution, before Finish and the trace call it again.
  // No data is not a refusal, and any other outcome clears the mark of an earlier run.
  MarkRefused(!Succeeded(rc) && rc != rcNoData && PConnection->StatementRefused());
  PConnection->Finish(stmt);
  if (PConnection->DebugOutput) {
    utilkit::TDStringA* pasted = nullptr;
    GetCommand(pasted);
    Trace(PConnection, "SQLc  ok: ", "SQLc !ok: ", "   ERROR: ", Name, DText(pasted), rc, RowsAffected, true);
    utilkit::DStrAssign(pasted, nullptr);
  }
  return rc;
}

// True whenever the command is neither waiting nor running, so also for one never queued; it says
// nothing about success.
bool CCommand::IsExecuted() { return (Flags & (cfQueued | cfExecuting)) == 0; }

void CCommand::MarkRefused(bool refused) {
  if (PConnection == nullptr) return;
  // Changing one bit rewrites the whole Flags word; the lock keeps a change made meanwhile by
  // another holder of it from being lost.
  QueueGuard g(PConnection->QueueLock);
  Flags = refused ? Flags | cfRefused : Flags & ~cfRefused;
}

// ---- Recordsets ----------------------------------------------------------

void CRecordset::Init(std::uint32_t handle, std::int32_t kind, const char* catalog, const char* schema, qk::DWORD nn,
                      const char* name, std::uint32_t rowsetSize, const char* sql, CConnection* connection,
                      view::CEventHandler* owner, std::uint32_t userPointer) {
  Handle = handle;
  Kind = kind;
  CopyBounded(std::string(catalog ? catalog : "").substr(0, 127), sizeof Catalog - 1, Catalog);
  CopyBounded(std::string(schema ? schema : "").substr(0, 127), sizeof Schema - 1, Schema);
  CopyBounded(Bounded(nn, name).substr(0, 127), sizeof Name - 1, Name);
  RowsetSize = rowsetSize;
  if (PRowStatus) rtbase::StorageFree(PRowStatus);
  if (rowsetSize > 0) {
    // One 16-bit status per row of the block: a rowset of 100 rows takes 200 bytes.
    rtbase::StorageAllocate(PRowStatus, sizeof(std::uint16_t) * rowsetSize);
    std::memset(PRowStatus, 0, sizeof(std::uint16_t) * rowsetSize);
  }
  PConnection = connection;
  POwner = owner;
  UserPointer = userPointer;
  std::string text;
  // A table or view given without SQL selects all of its own rows. If WriteIdentifier refuses the
  // name, the text stays empty, the command gets no SQL, and Execute answers rcInvalidHandle.
  if (sql == nullptr && (kind == ckTable || kind == ckView)) {
    std::string id;
    if (connection == nullptr) {
      text = std::string("SELECT * FROM ") + Name;
    } else if (connection->WriteIdentifier(Name, id)) {
      text = "SELECT * FROM " + id;
    }
    InitCommand(text.empty() ? nullptr : text.c_str());
  } else {
    InitCommand(sql);
  }
}

void CRecordset::Done() {
  Close();
  // Close returns early when there is no connection or open statement, so fields that are still in
  // the list are released here.
  DisposeFields(Fields);
  if (PRowStatus) rtbase::StorageFree(PRowStatus);
  CCommand::Done();
}

std::int32_t CRecordset::Execute() {
  if (PConnection == nullptr || PSQLCommand == nullptr) {
    ReportAssertion("PConnection != 0 && PSQLCommand != 0");
    return rcInvalidHandle;
  }
  // Running again ends the previous statement first, and with it the fields that were bound for
  // its rows.
  if (HStmt != nullptr) Close();
  std::vector<std::string> values;
  std::string sql = BoundText(values);
  std::vector<const char*> params;
  for (const auto& v : values) params.push_back(v.c_str());
  // Fields, PRowStatus and RowsFetched are handed over here, while the later fetches pass only
  // HStmt and write through these addresses. They must stay where they are for as long as the
  // statement is open.
  std::int32_t rc = PConnection->ExecuteBound(sql.c_str(), params.data(), std::uint32_t(params.size()), &Fields,
                                              true, true, RowsetSize, PRowStatus, &RowsFetched, HStmt, RecordsCount,
                                              nullptr, true);
  if (PConnection->DebugOutput) {
    utilkit::TDStringA* pasted = nullptr;
    GetCommand(pasted);
    Trace(PConnection, "SQLr  ok: ", "SQLr !ok: ", "  ERROR: ", Name, DText(pasted), rc, 0, false);
    utilkit::DStrAssign(pasted, nullptr);
  }
  return rc;
}

void CRecordset::Close() {
  if (PConnection == nullptr || HStmt == nullptr) return;
  DisposeFields(Fields);
  RecordsCount = 0;
  Position = -1;
  PConnection->Finish(HStmt);
}

bool CRecordset::SearchRecord() { return false; }
bool CRecordset::UserAction(std::uint32_t) { return false; }

void CRecordset::ClearFieldData() {
  // Every move clears before it fetches, so after a failed move the previous block can't be taken
  // for the new one.
  RowsFetched = 0;
  if (PRowStatus) std::memset(PRowStatus, 0, sizeof(std::uint16_t) * RowsetSize);
  // The fetch writes the data of every row it fetches, and a row whose
  // indicator is 0 reads as no data: the indicators are enough.
  for (vlist::CBListElem* e = Fields.first; e != nullptr; e = e->next) static_cast<CField*>(e)->Value.ClearIndicators();
}

// Gives rc back unchanged, so it can wrap a fetch call. It must run exactly once per successful
// fetch: a second pass would read text that is already CP1250 as UTF-8.
std::int32_t CRecordset::AfterFetch(std::int32_t rc) {
  if (rc != rcSuccess) return rc;
  // The driver wrote UTF-8: the bound texts are turned into CP1250.
  std::uint32_t rows = std::uint32_t(std::min<std::uint64_t>(RowsFetched, 0xFFFFFFFFu));
  for (vlist::CBListElem* e = Fields.first; e != nullptr; e = e->next)
    static_cast<CField*>(e)->Value.Utf8RowsToAnsi(rows);
  return rc;
}

std::int32_t CRecordset::MoveToFirst() {
  ClearFieldData();
  if (PConnection == nullptr) return rcInvalidHandle;
  std::int32_t rc = AfterFetch(PConnection->FetchFirst(HStmt));
  // As in the other moves, Position changes only on success; after a failure it still names the
  // earlier row, although the buffers are cleared.
  if (rc == rcSuccess) Position = 1;
  return rc;
}

std::int32_t CRecordset::MoveToPrev() {
  ClearFieldData();
  if (PConnection == nullptr) return rcInvalidHandle;
  std::int32_t rc = AfterFetch(PConnection->FetchPrev(HStmt));
  if (rc == rcSuccess) Position -= 1;
  return rc;
}

std::int32_t CRecordset::MoveToNext() {
  ClearFieldData();
  if (PConnection == nullptr) return rcInvalidHandle;
  std::int32_t rc = AfterFetch(PConnection->FetchNext(HStmt));
  if (rc == rcSuccess) Position += 1;
  return rc;
}

std::int32_t CRecordset::MoveToLast() {
  ClearFieldData();
  if (PConnection == nullptr) return rcInvalidHandle;
  std::int32_t rc = AfterFetch(PConnection->FetchLast(HStmt));
  // The number of the last row isn't known here, so -1 stands for it; ReadFieldIndex turns it back
  // into FetchLast.
  if (rc == rcSuccess) Position = -1;
  return rc;
}

std::int32_t CRecordset::MoveToPos(std::int32_t row) {
  ClearFieldData();
  if (PConnection == nullptr) return rcInvalidHandle;
  std::int32_t rc = AfterFetch(PConnection->FetchAbsolute(HStmt, row));
  if (rc == rcSuccess) Position = row;
  return rc;
}

// Compares names byte by byte, so case matters. When a join yields two columns named ID, the first
// is found and the second can be reached by index only. A null name finds nothing.
bool CRecordset::GetPFieldName(const char* name, CField*& field, std::uint32_t& index) {
  field = nullptr;
  index = 0;
  // Numbers start at 1, like the column numbers of ODBC, and the index is passed on as such to
  // ReadFieldData.
  std::uint32_t i = 1;
  for (vlist::CBListElem* e = Fields.first; e != nullptr; e = e->next, ++i) {
    auto* f = static_cast<CField*>(e);
    if (name != nullptr && std::strcmp(f->FieldName, name) == 0) {
      field = f;
      index = i;
      return true;
    }
  }
  return false;
}

bool CRecordset::GetPFieldIndex(std::uint32_t index, CField*& field) {
  field = nullptr;
  std::uint32_t i = 1;
  for (vlist::CBListElem* e = Fields.first; e != nullptr; e = e->next, ++i)
    if (i == index) {
      field = static_cast<CField*>(e);
      return true;
    }
  return false;
}

bool CRecordset::ReadFieldName(const char* name, CSQLValue& value) {
  if (PConnection == nullptr) return false;
  CField* f = nullptr;
  std::uint32_t index = 0;
  if (!GetPFieldName(name, f, index)) {
    PConnection->SetErrorString(odbclink_::_UnknownColumnName, name ? name : "", "");
    return false;
  }
  return ReadFieldIndex(index, value);
}

bool CRecordset::ReadFieldIndex(std::uint32_t index, CSQLValue& value) {
  if (PConnection == nullptr) return false;
  // Fetches the current row again before the column is read from the statement. This also rewrites
  // the bound buffers with UTF-8, so AfterFetch has to convert them once more.
  std::int32_t rc = Position == -1 ? PConnection->FetchLast(HStmt) : PConnection->FetchAbsolute(HStmt, Position);
  AfterFetch(rc);
  // A value with type 0 has not been laid out yet and takes the layout of the column, or 255
  // characters if there is no such column. This happens even when the fetch failed. A value that
  // already has a type keeps it, also when it is used for another column.
  if (value.SQLType == 0) {
    CField* f = nullptr;
    if (GetPFieldIndex(index, f)) value.Init(f->DataType, f->Length, RowsetSize ? RowsetSize : 1, 0);
    else value.Init(sqlChar, 255, RowsetSize ? RowsetSize : 1, 0);
  }
  if (rc != rcSuccess) return false;
  return PConnection->ReadFieldData(HStmt, std::uint16_t(index), value);
}

// An open statement is asked first; without one a table is counted by its name. In other cases the
// last known count is returned.
std::uint32_t CRecordset::GetRecordsCount() {
  if (PConnection != nullptr && PSQLCommand != nullptr && HStmt != nullptr) {
    PConnection->ReadRecordsHandleCount(HStmt, RecordsCount);
  } else if (Kind == ckTable && PConnection != nullptr) {
    PConnection->ReadRecordsTableCount(sizeof Name - 1, Name, RecordsCount);
  }
  return RecordsCount;
}

// Searches forward, block by block. The row index counts from 0 within the fetched block, not
// within the whole result, and is left alone when nothing is found. On a hit the recordset stays
// on the block that holds it.
bool CRecordset::SearchRecordByCriteria(const TSearchCriteria& criteria, std::uint32_t& rowIndex) {
  CField* f = nullptr;
  std::uint32_t index = 0;
  if (!GetPFieldName(criteria.FieldName, f, index)) return false;
  if (!f->IsBoolean() && !f->IsNumber() && !f->IsString()) {
    ReportAssertion("FALSE");
    return false;
  }
  std::uint32_t start = 0;
  std::int32_t rc;
  if (criteria.FromFirst) {
    rc = MoveToFirst();
  } else {
    // The search includes this row itself: to go on after a hit in row 3, the caller passes 4.
    start = rowIndex;
    rc = rcSuccess;
  }
  utilkit::TDStringA* text = nullptr;
  bool found = false;
  while (rc == rcSuccess && !found) {
    for (std::uint32_t i = start; i < RowsFetched && !found; ++i) {
      bool isNull = false;
      if (f->IsBoolean()) {
        bool b = false;
        f->Value.GetBoolean(i, b, isNull);
        found = (b ? 1 : 0) == (criteria.BoolValue ? 1 : 0);
      } else if (f->IsNumber()) {
        double d = 0;
        f->Value.GetLongReal(i, d, isNull);
        // The comparison is exact, without a tolerance, so a fraction such as 0.1 is found only if
        // both sides hold the same double.
        found = d == criteria.RealValue;
      } else {
        f->Value.GetDString(i, text, isNull);
        found = utilkit::DStrCompare(text, const_cast<utilkit::TDStringA*&>(criteria.TextValue)) == 0;
      }
      if (found) rowIndex = i;
    }
    if (found) break;
    // The starting row applies to the first block only; later blocks are searched from their first
    // row.
    start = 0;
    rc = MoveToNext();
  }
  // One string serves all rows and is released here, so the loop has to be left by break and not
  // by return.
  utilkit::DStrAssign(text, nullptr);
  return found;
}

}  // namespace odbclink
