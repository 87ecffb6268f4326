// A database of the running application: opening and probing it on the
// archive worker, closing it, its tables and the checks of the sections that
// use it, the statements file, and the history correction.
#include "text_util.h"
#include "qk_db/database.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "odbclink/sqltext.h"
#include "odbclink/texts.h"
#include "qk_comp/compiler.h"
#include "qk_data/archive.h"
#include "qk_expr/tree.h"
#include "qk_db/expressions.h"
#include "qk_db/server.h"
#include "qk_db/structure.h"
#include "qk_db/table.h"
#include "qk_db/profiler.h"
#include "qk_db/texts.h"
#include "qk_main/log.h"
#include "rtbase/case.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"

namespace qk_db {

using namespace detail;

namespace {

// Data sources whose drivers do not tell what they can, but whose servers
// have correlated subqueries and LIMIT.
bool KnownLimitDialect(const char* upperDbmsName) {
  // The comparison is exact and case-sensitive, so "PostgreSQL" in mixed case does not match; the
  // name has to arrive in capitals.
  return std::strcmp(upperDbmsName, "SQLITE") == 0 || std::strcmp(upperDbmsName, "POSTGRESQL") == 0;
}

// Opening and checking a data source, run by the archive worker.
class CInitAction : public CDBUserAction {
public:
  // Set by Init before the action is queued; the action uses the element's two connections but
  // does not own them.
  CDatabaseTreeElem* Database = nullptr;
  char Error[kErrorHigh + 2] = {};
  std::string CompileError; // the probe's driver text, reported on the GUI thread

  // Opens both connections, then tests capabilities in order, stopping at the first failure with
  // the reason left in Error. A failure leaves whatever was opened as it is, since Init closes the
  // whole element when the result is false.
  bool Run() override {
    CDBConnection& a = *Database->PArchiveConnection;
    CDBConnection& r = *Database->PReadConnection;
    const std::string cs = Text(Database->ConnectionString);
    if (!a.OpenStringConnection(cs.c_str()) || !r.OpenStringConnection(cs.c_str())) {
      SetError(kErrorHigh, Error, odbclink_::_DBCanNotConnectToDatabase);
      return false;
    }
    a.ReadInfo();
    r.ReadInfo();
    const bool known = KnownLimitDialect(r.DBMSName);
    std::uint32_t subqueries = 0;
    std::int16_t length = 0;
    // A source is refused here when the query fails or the correlated bit is missing, unless its
    // name is known. SQLITE answering 0 therefore passes, while another source answering 0 is
    // refused.
    if ((!r.GetInfo(infoSubqueries, &subqueries, sizeof subqueries, length) ||
         !(subqueries & kSubqueriesCorrelated)) &&
        !known) {
      SetError(kErrorHigh, Error, qk_db_::_Unsuitable_database);
      return false;
    }
    BYTE top = 0;
    vdstr::TDStringA* keywords = nullptr;
    // A failed call or an empty list is no refusal: the scan is skipped, top stays 0, and the
    // remaining checks go on.
    const bool listed = r.GetKeywords(keywords) && !utilkit::DStrIsEmpty(keywords);
    // Copied first, because the next statement releases the driver's string.
    const std::string list = Text(keywords);
    utilkit::DStrAssign(keywords, nullptr);
    if (listed) {
      bool found = false;
      std::size_t start = 0;
      // The first of the two words decides. In "ADD, limit,TOP" the items are "ADD" and then
      // "LIMIT", so top stays 0 and TOP is never reached. An empty item ends the scan, so in
      // "ADD,,TOP" the last word is not seen.
      while (!found) {
        const std::size_t comma = list.find(',', start);
        // Without a further comma the rest of the list is the item. For "ADD,TOP" the first pass
        // takes 3 characters from 0, the second starts at 4 and takes everything left.
        const std::string item =
            Upper(Trim(list.substr(start, comma == std::string::npos ? comma : comma - start)));
        if (item.empty()) break;
        if (item == "TOP" || item == "LIMIT") {
          top = item == "TOP" ? 1 : 0;
          found = true;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      if (!found && !known) {
        SetError(kErrorHigh, Error, qk_db_::_Unsuitable_database);
        return false;
      }
    }
    // Both connections get the same value, so statements built for either one limit their rows the
    // same way.
    a.RowLimitByTop = r.RowLimitByTop = top;
    // This probe runs on the archive connection and is the one step that can fill CompileError
    // besides Error.
    if (!a.PrimaryKeySupported(kErrorHigh, Error, CompileError)) return false;
    // The archive worker already runs, since it is executing this action; the read worker is
    // started only after every check has passed.
    if (!r.InitThread()) {
      SetError(kErrorHigh, Error, odbclink_::_DBCanNotConnectToDatabase);
      return false;
    }
    rtbase::StrAssign(sizeof a.Name - 1, a.Name, 127, kArchiveConnectionName);
    rtbase::StrAssign(sizeof r.Name - 1, r.Name, 127, kReadConnectionName);
    a.DebugOutput = r.DebugOutput = (DebugSwitches & dsTrace) ? 1 : 0;
    return true;
  }
};

} // namespace

// Creates both connections with the same timeout and hands them to the other constructor.
CDatabaseTreeElem::CDatabaseTreeElem(DWORD timeoutMs, vdstr::TDStringA* connectionString)
    : CDatabaseTreeElem(new CDBConnection(timeoutMs), new CDBConnection(timeoutMs),
                        connectionString) {}

// Takes over what it is given: Close deletes both connections, and Done wipes and releases the
// string, so a caller must not free them afterwards.
CDatabaseTreeElem::CDatabaseTreeElem(CDBConnection* archive, CDBConnection* read,
                                     vdstr::TDStringA* connectionString)
    : PArchiveConnection(archive), PReadConnection(read), ConnectionString(connectionString) {}

// Orders elements by the text of their connection strings, so equal strings mean the same
// database. The comparison is case-sensitive: "DSN=a" and "DSN=A" are two different databases.
qk::INT CDatabaseTreeElem::Compare(vtree::CAVLTreeElem* other) {
  const std::string a = Text(ConnectionString),
                    b = Text(static_cast<CDatabaseTreeElem*>(other)->ConnectionString);
  return a < b ? -1 : a > b ? 1 : 0;
}

// Close leaves both pointers null, which is why each one is tested before use.
void CDatabaseTreeElem::SetOwner(view::CEventHandler* owner) {
  for (CDBConnection* c : {PArchiveConnection, PReadConnection}) {
    if (c == nullptr) continue;
    c->Init(owner);
    c->PNotifyHandler = owner;
  }
}

// Starts the archive worker, has it run the probe and waits while dispatching messages. On failure
// errorText holds the reason and the element is closed with its connections deleted, so it cannot
// be initialised a second time.
bool CDatabaseTreeElem::Init(view::CEventHandler* owner, qk_comp::CCompiler* compiler, DWORD high,
                             char* errorText) {
  // Stored first because later calls depend on it: the statements file name, the table structure
  // check and the history correction all use the compiler.
  PCompiler = compiler;
  SetOwner(owner);
  auto* action = new CInitAction;
  action->Database = this;
  bool ok =
      PArchiveConnection->InitThread() &&
      PArchiveConnection->ExecuteUserAction(PArchiveConnection->Handle, 0, action, nullptr, 0);
  if (ok) {
    // The worker writes into the action until it is finished, so the action must outlive this
    // wait; it is deleted only after its texts have been copied.
    DispatchUntil([](void* a) { return static_cast<CInitAction*>(a)->IsFinished(); }, action);
    ok = action->Result;
    // A request purged before it ran tells nothing of itself.
    SetError(high, errorText,
             ok || action->Error[0] != '\0' ? action->Error
                                            : odbclink_::_DBCanNotConnectToDatabase);
  } else {
    // This action will not be run by the worker, so it is ended here before the common delete
    // below.
    action->Done();
    SetError(high, errorText, odbclink_::_DBCanNotConnectToDatabase);
  }
  if (!action->CompileError.empty() && compiler != nullptr)
    compiler->AddCompileError(0, 0, "", DWORD(action->CompileError.size()),
                              action->CompileError.c_str());
  delete action;
  if (ok) return true;
  // The name has to be read before Close, which deletes the read connection. When there is one,
  // the message ends in it, as in " (SQLITE)".
  char dbms[256] = {};
  PReadConnection->GetDBMS(sizeof dbms - 1, dbms);
  if (dbms[0] != '\0') {
    const std::string tail = std::string(" (") + dbms + ")";
    rtbase::StrAppend(high, errorText, DWORD(tail.size()), tail.c_str());
  }
  Close();
  return false;
}

// Close comes first so that the tables, which were created with this string, are disposed before
// it is wiped. If the element is already closed, only the string is left to handle.
void CDatabaseTreeElem::Done() {
  Close();
  // The string may hold a password: wiped before it is released.
  const char* chars = nullptr;
  DWORD length = 0;
  utilkit::DStrGet(ConnectionString, chars, length);
  if (chars != nullptr) std::memset(const_cast<char*>(chars), 0, length);
  utilkit::DStrAssign(ConnectionString, nullptr);
}

// Stops both workers, saves the queue, disposes the tables and then deletes the connections. The
// order matters, as each step uses objects that a later one destroys.
void CDatabaseTreeElem::Close() {
  if (closed_) return;
  // Set before any waiting: messages are dispatched below, and a handler that calls Close,
  // LoadQueue, GetLastError or CorrectHistory then returns at once.
  closed_ = true;
  // Stopping a worker waits for the statement it runs: the GUI thread
  // dispatches meanwhile.
  RunWhileDispatching(
      [](void* d) {
        auto* db = static_cast<CDatabaseTreeElem*>(d);
        db->PArchiveConnection->DoneThread();
        db->PReadConnection->DoneThread();
      },
      this);
  // The statements file of the last run is written again only once it was
  // read: a database closed before (a failed start) leaves it as it is.
  char path[kStatementsPathHigh + 2] = {};
  StatementsFileName(kStatementsPathHigh, path);
  if (path[0] != '\0' && queueLoaded_)
    PArchiveConnection->SaveNotExecutedCommand(kStatementsPathHigh, path, &Tables);
  // Saving is given this tree, so it must still exist until then; the tables hold pointers to the
  // connections, so they go before those are deleted.
  Tables.DisposeTree();
  RunWhileDispatching(
      [](void* d) {
        auto* db = static_cast<CDatabaseTreeElem*>(d);
        db->PReadConnection->Done();
        db->PArchiveConnection->Done();
      },
      this);
  delete PReadConnection;
  delete PArchiveConnection;
  // SetOwner and StatementsFileName test for null, so they do nothing harmful after closing.
  PReadConnection = PArchiveConnection = nullptr;
}

void CDatabaseTreeElem::StatementsFileName(DWORD high, char* path) {
  // An empty path means there is no statements file; LoadQueue and Close both test for it. It
  // stays empty when the connection is gone or has no database file name.
  path[0] = '\0';
  if (PArchiveConnection == nullptr || PArchiveConnection->DatabaseFileName[0] == '\0') return;
  char name[kStatementsPathHigh + 2] = {};
  rtbase::StrAssign(kStatementsPathHigh, name, sizeof PArchiveConnection->DatabaseFileName - 1,
                    PArchiveConnection->DatabaseFileName);
  FIOR::CRed2A* red = PCompiler ? &PCompiler->Redirection : nullptr;
  if (red != nullptr) {
    red->SetExt(kStatementsPathHigh, name, 3, kStatementsExtension);
    if (red->Resolve(kStatementsPathHigh, name, high, path)) {
      ToHostPath(high, path);
      return;
    }
  }
  rtbase::StrAssign(high, path, kStatementsPathHigh, name);
}

// Reads the statements kept by the last run and queues them again. It does nothing for a closed
// database or one without a statements file.
void CDatabaseTreeElem::LoadQueue() {
  if (closed_) return;
  char path[kStatementsPathHigh + 2] = {};
  StatementsFileName(kStatementsPathHigh, path);
  if (path[0] == '\0') return;
  // From here on Close may write the file again, because its contents have been taken over into
  // this run.
  queueLoaded_ = true;
  // Set before anything is queued, so that the name is in place when the first replayed statement
  // is refused.
  PArchiveConnection->RefusedFileName = std::string(path) + kRefusedSuffix;
  // The saved statements are written like the rows of this run: kept while
  // they fail, their table made when missing, set aside when refused.
  std::vector<TSavedStatement> saved;
  const DWORD dropped =
      PArchiveConnection->LoadNotExecutedCommand(kStatementsPathHigh, path, &Tables, saved);
  vdstr::TDStringA* create = nullptr;
  vdstr::TDStringA* index = nullptr;
  // The two strings are reused for each statement and released once after the loop; QueueCommand
  // is given copies of their text.
  for (const TSavedStatement& s : saved) {
    CreationStatements(s.Table, create, index);
    QueueCommand(s.Table, wkReplayed, nullptr, s.Statement, Text(create), Text(index));
  }
  utilkit::DStrAssign(create, nullptr);
  utilkit::DStrAssign(index, nullptr);
  if (dropped == 0) return;
  const std::string text = std::string(odbclink_::_DB) + " " +
                           PArchiveConnection->DatabaseFileName + ": " +
                           qk_db_::_Statements_dropped + path;
  // The length passed is capped at kErrorHigh, so a long path shortens the log entry at its end.
  qk_main::AddLogError(1, DWORD(text.size() < kErrorHigh ? text.size() : kErrorHigh), text.c_str());
}

// Builds a temporary element from the descriptor purely as a search key. The result is null when
// the tree has no equal table.
CTableTreeElem* CDatabaseTreeElem::FindTable(qk_data::CDatabaseDescriptor* descriptor) {
  CTableTreeElem key(descriptor, PArchiveConnection, PReadConnection, ConnectionString);
  vtree::CAVLTreeElem* found = nullptr;
  return Tables.Find(&key, found) ? static_cast<CTableTreeElem*>(found) : nullptr;
}

// Finds or creates the table and marks it for alarms or history. One table can serve both uses,
// and each use has its own flag and its own first-time check.
bool CDatabaseTreeElem::AddDatabaseDescriptor(bool alarm, qk_data::CDatabaseDescriptor* descriptor,
                                              DWORD high, char* errorText) {
  CTableTreeElem* table = FindTable(descriptor);
  if (table == nullptr) {
    table = utilkit::StorageNew<CTableTreeElem>(descriptor, PArchiveConnection, PReadConnection,
                                                ConnectionString);
    Tables.Insert(table);
  }
  const DWORD flag = alarm ? tfAlarmTable : tfHistoryTable;
  // Taken before the flag is set. A table first added for history has Flags 0, so it is checked;
  // adding it for history again skips the check, while adding it for alarms checks it for that
  // use.
  const bool first = !(table->Flags & flag);
  table->Flags |= flag;
  table->AttachElements(alarm, table);
  if (!first) return true;
  // A table left by an earlier run is checked (alarm) or brought in line
  // with its section (history) before it is read or written.
  if (!CheckTableStructure(table, alarm, PCompiler, high, errorText)) return false;
  // The range of the rows already stored, once the table is known.
  table->ReadTimeRange(alarm);
  return true;
}

// The name is valid if it can be quoted with the connection's quote character; the quoted text
// itself is not needed and is dropped.
bool CDatabaseTreeElem::CheckTableName(qk_data::CDatabaseDescriptor* descriptor, DWORD high,
                                       char* errorText) {
  const std::string name = Text(descriptor->TableName);
  std::string quoted;
  if (odbclink::QuoteIdentifier(name, PArchiveConnection->IdentifierQuote, quoted)) return true;
  SetError(high, errorText, std::string(qk_db_::_Invalid_table_name) + name);
  return false;
}

// Tests whether the section's elements can become columns of one table and stops at the first
// problem. Limits come from the read connection and the quote character from the archive one, both
// opened with the same connection string.
bool CDatabaseTreeElem::CheckArchiveSection(qk_data::CDatabaseDescriptor* descriptor, DWORD high,
                                            char* errorText) {
  if (!CheckTableName(descriptor, high, errorText)) return false;
  const CDBConnection& r = *PReadConnection;
  // Three columns are held back from the elements. A maximum of 255 leaves 252, so a section of
  // 253 is refused; a maximum of 0 becomes 4294967293.
  const DWORD limit = r.MaxColumnsInTable - 3; // 0 (no limit) wraps round
  qk_expr::CIdSection* section = descriptor->POwner;
  if (section == nullptr) return true;
  if (section->NumberOfElements() > limit) {
    SetError(high, errorText,
             std::string(qk_db_::_Too_many_elements_head) + std::to_string(limit) +
                 qk_db_::_Too_many_elements_tail);
    return false;
  }
  // Names are kept in capitals, so "Temp" and "TEMP" count as duplicates.
  std::set<std::string> seen;
  qk_expr::CIdTreeElem* e = nullptr;
  for (bool more = section->GetFirst(e); more; more = section->GetNext(e)) {
    char column[kColumnNameHigh + 2] = {};
    ElementColumnName(e, kColumnNameHigh, column);
    char name[kNameHigh + 2] = {};
    e->GetName(kNameHigh, name, false);
    const std::string head = std::string(qk_db_::_Data_element) + name + " - ";
    auto* d = dynamic_cast<qk_expr::CDataElement*>(e);
    // An element that is not a data element gives null here and is refused with the same message
    // as an unsupported type.
    if (d == nullptr || !CDBConnection::HasColumnType(d->Type)) {
      SetError(high, errorText, head + qk_db_::_Type_cannot_be_stored);
      return false;
    }
    std::string quoted;
    if (!odbclink::QuoteIdentifier(column, PArchiveConnection->IdentifierQuote, quoted)) {
      SetError(high, errorText, head + qk_db_::_Invalid_column_name + column);
      return false;
    }
    // A maximum of 0: the data source sets no limit.
    if (r.MaxColumnNameLength != 0 && std::strlen(column) > r.MaxColumnNameLength) {
      SetError(high, errorText, head + qk_db_::_Column_name_too_long);
      return false;
    }
    if (!seen.insert(Upper(column)).second) {
      SetError(high, errorText, head + qk_db_::_Duplicate_column_name + column);
      return false;
    }
  }
  return true;
}

// An error of the archive connection hides one of the read connection, which is asked only when
// the first has no text. After closing both pointers are null, so the text stays empty.
void CDatabaseTreeElem::GetLastError(DWORD high, char* text) {
  text[0] = '\0';
  if (closed_) return;
  PArchiveConnection->GetLastError(high, text);
  if (text[0] == '\0') PReadConnection->GetLastError(high, text);
}

// Goes through the tables with a defined history, queues the correcting SQL for the uses concerned
// and then makes the caches forget their time ranges. With force, neither the time test nor the
// written flags hold a table back.
void CDatabaseTreeElem::CorrectHistory(bool force) {
  if (PCompiler == nullptr || closed_) return;
  // Read once, so that all tables are corrected against the same moment.
  const qk_def::CUTC now = PCompiler->GetCurrentStepUTC();
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = Tables.GetFirst(e); more; more = Tables.GetNext(e, e)) {
    auto* t = static_cast<CTableTreeElem*>(e);
    if (t->PDescriptor->History == qk_data::kHistoryUndefined) continue;
    if (!force && !t->IsCorrectHistoryTime(now.JulianDate)) continue;
    DWORD mask = 0;
    for (bool alarmTable : {false, true}) {
      const DWORD kind = alarmTable ? tfAlarmTable : tfHistoryTable;
      const DWORD written = alarmTable ? tfAlarmsWritten : tfHistoryWritten;
      // Without force only a use written to since its last correction counts. If a table serves
      // both uses but only tfHistoryWritten is set, the alarm pass is skipped and mask ends as
      // cmHistory.
      if (!(t->Flags & kind) || !(force || (t->Flags & written))) continue;
      // Clearing the flag keeps later unforced passes away from this use until it is set again.
      t->Flags &= ~written;
      vdstr::TDStringA* sql = nullptr;
      t->CreateSQL_CorrectHistory(sql, alarmTable, now);
      PArchiveConnection->ExecuteSQL(Text(sql).c_str(), nullptr, 0, false, true, nullptr);
      utilkit::DStrAssign(sql, nullptr);
      mask |= alarmTable ? cmAlarmList | cmAggregatedAlarms : cmHistory;
    }
    if (mask == 0) continue;
    // The rows deleted may hold the ends of the caches' time ranges.
    qk_expr::CIdSection* section = t->PDescriptor->POwner;
    qk_expr::CIdTreeElem* element = nullptr;
    for (bool next = section != nullptr && section->GetFirst(element); next;
         next = section->GetNext(element)) {
      // An alarmed expression drops just the caches named in mask; an archived one has a single
      // cache, which is dropped whatever the mask holds.
      if (auto* alarmed = dynamic_cast<CDBAlarmedExpression*>(element))
        alarmed->InvalidateTimeRange(mask);
      else if (auto* archived = dynamic_cast<CDBArchivedExpression*>(element))
        archived->InvalidateTimeRange();
    }
  }
}

} // namespace qk_db
