// The write side of a database: the write pass that turns the tables'
// pending rows and alarm statements into commands of the archive
// connection, the command's execution on the worker (a missing table is
// created and the statement run again), and the server's write pass and
// confirmation notices.
#include "server_lock.h"
#include "text_util.h"
#include "qk_db/commands.h"

#include <cstdio>
#include <cstring>

#include "odbclink/connection.h"
#include "odbclink/sqlvalue.h"
#include "qk_comp/compiler.h"
#include "qk_db/cache.h"
#include "qk_db/connection.h"
#include "qk_db/database.h"
#include "qk_db/server.h"
#include "qk_db/table.h"
#include "qk_expr/tree.h"
#include "rtbase/str.h"
#include "utilkit/storage_new.h"
#include "views/view.h"
#include "qk_net/utc.h"
#include "w32/message.h"
#include "w32/thread.h"

namespace qk_db {

using namespace detail;

namespace {

// SQL state of a missing table.
constexpr const char* kTableMissingState = "42S02";
// Table type of the catalogue search.
constexpr const char* kTableType = "TABLE";

std::int32_t RowsOrUnknown(std::int32_t rows) { return rows < 0 ? -1 : rows; }

} // namespace

// ---- The command --------------------------------------------------------------------------

void CDBCommand::InitDBCommand(DWORD kind, const CWriteRequest* request, const char* statement,
                               const char* createStatement, const char* indexStatement,
                               const std::string& tableName, CDBConnection* connection,
                               view::CEventHandler* owner) {
  WriteKind = kind;
  if (request != nullptr) {
    Element = request->Element;
    Time = request->Time;
    rtbase::StrAssign(kOperatorHigh, Operator, DWORD(std::strlen(request->Operator)),
                      request->Operator);
    Confirmation = request->Confirmation;
    Confirmation.UserName = Operator;
    if (request->StampQuery != nullptr) Assign(StampQuery, Text(request->StampQuery));
  }
  utilkit::DStrAssignChars(CreateStatement, createStatement, DWORD(std::strlen(createStatement)));
  utilkit::DStrAssignChars(IndexStatement, indexStatement, DWORD(std::strlen(indexStatement)));
  Assign(TableName, tableName);
  const std::uint32_t handle = odbclink::NewObjectHandle();
  char name[sizeof Name] = {};
  std::snprintf(name, sizeof name, "%s%X", kCommandNamePrefix, unsigned(handle));
  Init(handle, DWORD(std::strlen(name)), name, statement, connection, owner, 0);
}

void CDBCommand::Done() {
  utilkit::DStrAssign(RefusalText, nullptr);
  utilkit::DStrAssign(CreateStatement, nullptr);
  utilkit::DStrAssign(IndexStatement, nullptr);
  utilkit::DStrAssign(StampQuery, nullptr);
  utilkit::DStrAssign(TableName, nullptr);
  CCommand::Done();
}

std::int32_t CDBCommand::Run(const vdstr::TDStringA* sql, std::int32_t& rows) {
  rows = -1;
  const std::string text = Text(sql);
  void* stmt = nullptr;
  const std::int32_t rc = PConnection->Execute3(DWORD(text.size()), text.c_str(), stmt, rows);
  PConnection->Finish(stmt);
  return rc;
}

bool TableMissingAfterFailure(odbclink::CConnection* connection, const std::string& table) {
  // A connection that has just been lost cannot tell; its table is not
  // taken for missing.
  if (ConnectionStatusHas(*connection, odbclink::stConnectionLost | odbclink::stLossDetected)) return false;
  if (auto* d = static_cast<odbclink::CDiagnosticElem*>(connection->Diagnostics.first);
      d != nullptr && std::strcmp(d->SQLState, kTableMissingState) == 0)
    return true;
  // Not every driver says 42S02: the catalogue answers then. Its search
  // must not lose the failure's text, which is reported when the table
  // is there.
  vdstr::TDStringA* saved = nullptr;
  connection->GetLastError2(saved);
  const bool exists = connection->TableExists(DWORD(std::strlen(kTableType)), kTableType,
                                              DWORD(table.size()), table.c_str());
  connection->SetErrorString(Text(saved).c_str(), nullptr, nullptr);
  utilkit::DStrAssign(saved, nullptr);
  return !exists;
}

bool CDBCommand::TableMissing() {
  return TableMissingAfterFailure(PConnection, Text(TableName));
}

bool CDBCommand::ReadConfirmedStamp(qk_def::CUTC& stamp) {
  const std::string sql = Text(StampQuery);
  if (sql.empty()) return false;
  void* stmt = nullptr;
  std::int32_t rows = -1;
  bool read = false;
  if (odbclink::Succeeded(PConnection->Execute3(DWORD(sql.size()), sql.c_str(), stmt, rows)) &&
      odbclink::Succeeded(PConnection->FetchNext(stmt))) {
    odbclink::CSQLValue value;
    value.Init(odbclink::sqlVarChar, kTimeStampColumnSize, 1, 0);
    char text[kTimeStampColumnSize + 1] = {};
    bool isNull = true;
    read = PConnection->ReadFieldData(stmt, 1, value) && value.GetString(0, kTimeStampColumnSize, text, isNull) &&
           !isNull && ParseStamp(text, stamp);
    value.Done();
  }
  PConnection->Finish(stmt);
  return read;
}

void PostToOwner(view::CEventHandler* owner, qk::UINT msg, qk::WPARAM wParam, qk::LPARAM lParam) {
  w32::HWND hwnd = owner ? owner->GetHWnd() : nullptr;
  if (hwnd == nullptr || !w32::PostMessageW(hwnd, msg, wParam, lParam)) {
    if (msg == msgWriteFailed) {
      auto* s = reinterpret_cast<vdstr::TDStringA*>(wParam);
      utilkit::DStrAssign(s, nullptr);
    } else if (msg == msgConfirmationStored || msg == msgConfirmationFailed) {
      delete reinterpret_cast<TConfirmationNotice*>(wParam);
    }
  }
}

std::int32_t CDBCommand::Execute() {
  RowsAffected = -1;
  if (PConnection == nullptr || PSQLCommand == nullptr) {
    qk_expr::AssertionFailed("PConnection != 0 && PSQLCommand != 0");
    return odbclink::rcInvalidHandle;
  }
  std::int32_t rows = -1;
  std::int32_t rc = Run(PSQLCommand, rows);
  auto failed = [&rc] {
    return rc != odbclink::rcSuccess && rc != odbclink::rcSuccessWithInfo && rc != odbclink::rcNoData;
  };
  // A failure while the connection stops is the stop giving the statement
  // up: it is kept for the next run, with no table to make and nothing to
  // report (the catalogue would wait for the same lock).
  const bool givenUp = failed() && ConnectionStatusHas(*PConnection, odbclink::stStopRequested);
  // Asked before anything else reads or replaces the diagnostics.
  bool refused = failed() && !givenUp && PConnection->StatementRefused();
  if (failed() && !givenUp && !refused && TableMissing()) {
    // The failure is answered by the creation; its text goes.
    std::int32_t ignored = -1;
    vdstr::TDStringA* dropped = nullptr;
    PConnection->GetLastError2(dropped);
    utilkit::DStrAssign(dropped, nullptr);
    Run(CreateStatement, ignored);
    Run(IndexStatement, ignored);
    rc = Run(PSQLCommand, rows);
    refused = failed() && PConnection->StatementRefused();
  }
  MarkRefused(refused);
  utilkit::DStrAssign(RefusalText, nullptr);
  if (failed() && !givenUp) {
    vdstr::TDStringA* text = nullptr;
    PConnection->GetLastError2(text);
    if (refused && RetriedWriteKind(WriteKind))
      RefusalText = text; // logged where the statement is set aside
    else
      PostToOwner(POwner, msgWriteFailed, qk::WPARAM(text), qk::LPARAM(PConnection->Handle));
  }
  if (rc == odbclink::rcSuccessWithInfo) rc = odbclink::rcSuccess;
  RowsAffected = rc == odbclink::rcSuccess ? RowsOrUnknown(rows) : -1;
  if (WriteKind == wkConfirmOne || WriteKind == wkConfirmAll) {
    if (RowsAffected > 0) {
      auto* notice = new TConfirmationNotice;
      notice->Element = Element;
      notice->Time = Time;
      rtbase::StrAssign(kOperatorHigh, notice->Operator, DWORD(std::strlen(Operator)), Operator);
      notice->Confirmation = Confirmation;
      notice->Confirmation.UserName = notice->Operator;
      // The row's sequence; the date stays the one the confirmation gave,
      // of which the row's text is the rounding.
      qk_def::CUTC row;
      if (WriteKind == wkConfirmOne && ReadConfirmedStamp(row))
        notice->Confirmation.ConfirmationSequence = row.Sequence;
      PostToOwner(POwner, WriteKind == wkConfirmOne ? msgConfirmationStored : msgConfirmationFailed,
                  qk::WPARAM(notice), 0);
    } else {
      PostToOwner(POwner, msgConfirmationTimedOut, qk::WPARAM(Handle), 0);
    }
  }
  return rc;
}

// ---- The write pass -------------------------------------------------------------------------

void CDatabaseTreeElem::Archive(bool stepOpen) {
  if (closed_ || PArchiveConnection == nullptr) return;
  vdstr::TDStringA* insert = nullptr;
  vdstr::TDStringA* create = nullptr;
  vdstr::TDStringA* index = nullptr;
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = Tables.GetFirst(e); more; more = Tables.GetNext(e, e)) {
    auto* t = static_cast<CTableTreeElem*>(e);
    // The row of an open step waits for the step's last value.
    if ((t->Flags & tfRowPending) && !stepOpen) {
      t->Flags = (t->Flags & ~tfRowPending) | tfHistoryWritten;
      t->CreateSQL_CreateArchiveTable(create, false);
      t->CreateSQL_CreateArchiveIndex(index);
      t->CreateSQL_InsertHistoryData(insert);
      if (!Text(insert).empty()) QueueCommand(t, wkHistoryRow, nullptr, Text(insert), Text(create), Text(index));
      {
        CServerLock lock;
        if (t->TableRange.UTCmax.Less(t->ArchiveUTC)) t->TableRange.UTCmax = t->ArchiveUTC;
      }
    }
    if (!t->AlarmWriteQueue.IsEmpty()) {
      t->Flags |= tfAlarmsWritten;
      t->CreateSQL_CreateAlarmTable(create);
      t->CreateSQL_CreateAlarmIndex(index);
      for (vlist::CListElem* r = t->AlarmWriteQueue.first; r != nullptr; r = r->next) {
        auto* request = static_cast<CWriteRequest*>(r);
        QueueCommand(t, request->Kind, request, Text(request->Statement), Text(create),
                     Text(index));
      }
    }
    t->FreeWriteRequests();
  }
  utilkit::DStrAssign(insert, nullptr);
  utilkit::DStrAssign(create, nullptr);
  utilkit::DStrAssign(index, nullptr);
}

void CDatabaseTreeElem::QueueCommand(CTableTreeElem* table, DWORD kind,
                                     const CWriteRequest* request, const std::string& statement,
                                     const std::string& create, const std::string& index) {
  auto* c = utilkit::StorageNew<CDBCommand>();
  c->InitDBCommand(kind, request, statement.c_str(), create.c_str(), index.c_str(),
                   table->TableName(), PArchiveConnection, PArchiveConnection->PNotifyHandler);
  CServerLock lock;
  if (!PArchiveConnection->AddPCommand(c)) {
    qk_expr::AssertionFailed("b");
    c->Done();
    rtbase::StorageFree(c);
    return;
  }
  // Every command is released by the worker once it ran; rows, alarm
  // events and replayed statements stay queued while they fail (unless
  // refused), confirmations are tried once.
  c->Flags |= odbclink::cfTemporary;
  PArchiveConnection->ExecuteCommand(c->Handle, RetriedWriteKind(kind), false);
}

// ---- The server ---------------------------------------------------------------------------

void CDBServer::StepBiases(qk::INT& utcBias, qk::INT& dstBias) {
  if (PCompiler == nullptr || w32::GetCurrentThreadId() != OwnerThread) {
    utcBias = qk_def::GetZonalUTCBias();
    dstBias = qk_def::GetCurrentDSTBias();
    return;
  }
  const DWORD step = PCompiler->StepSequence;
  const double stepJD = PCompiler->GetCurrentStepJD();
  if (!biasesTaken_ || step != biasStep_ || stepJD != biasStepJD_) {
    utcBias_ = qk_def::GetZonalUTCBias();
    dstBias_ = qk_def::GetCurrentDSTBias();
    biasStep_ = step;
    biasStepJD_ = stepJD;
    biasesTaken_ = true;
  }
  utcBias = utcBias_;
  dstBias = dstBias_;
}

void StepBiases(qk::INT& utcBias, qk::INT& dstBias) {
  if (CDBServer* server = PDBServer) {
    server->StepBiases(utcBias, dstBias);
    return;
  }
  utcBias = qk_def::GetZonalUTCBias();
  dstBias = qk_def::GetCurrentDSTBias();
}

void CDBServer::WriteToDatabase() {
  if (!Acting()) return;
  CacheNow(); // every step: the caches' step time follows it
  vtree::CAVLTreeElem* e = nullptr;
  for (bool more = Databases.GetFirst(e); more; more = Databases.GetNext(e, e))
    static_cast<CDatabaseTreeElem*>(e)->Archive(stepOpen_);
}

void CDBServer::BeginStep() { stepOpen_ = true; }

void CDBServer::EndStep() {
  if (!stepOpen_) return;
  stepOpen_ = false;
  WriteToDatabase();
}

void CDBServer::ConfirmationNotice(qk::UINT msg, qk::WPARAM wParam) {
  if (msg == msgConfirmationTimedOut) return; // the worker released the command
  auto* notice = reinterpret_cast<TConfirmationNotice*>(wParam);
  if (notice == nullptr) return;
  if (Acting() && notice->Element != nullptr && PCompiler != nullptr) {
    qk_expr::TAlarmEventNotify n;
    n.Count = 1;
    qk_expr::TAlarmEventRecord& r = n.Events[0];
    r.EventTime = notice->Time;
    r.UserName = notice->Operator;
    const bool one = msg == msgConfirmationStored;
    r.Event = one ? qk_expr::aeConfirm : qk_expr::aeConfirmAll;
    r.SetOffTime = notice->Confirmation.ConfirmationUTC();
    r.Limit = one ? notice->Confirmation.Alarm : qk_expr::TAlarmEvent(0);
    PCompiler->StartDENotifying(qk_expr::denkAlarmServer, false, nullptr);
    PCompiler->DENotify(qk_expr::denkAlarmServer, notice->Element, &n);
    PCompiler->DENotified(qk_expr::denkAlarmServer);
  }
  delete notice;
}

} // namespace qk_db
