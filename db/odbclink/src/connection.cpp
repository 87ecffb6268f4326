// CConnection: opening and closing, the catalogue as recordsets, named
// commands and recordsets, direct execution and the queue producers.
#include "odbc_internal.h"
#include "odbclink/connection.h"

#include <cstring>

#include "odbclink/texts.h"
#include "rtbase/path.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"

namespace odbclink {

namespace {

qk::DWORD High(const char* s) {
  std::size_t n = s ? std::strlen(s) : 0;
  return qk::DWORD(n ? n - 1 : 0);
}

}  // namespace

CConnection::~CConnection() { CConnection::Done(); }

void CConnection::Lock() { w32::EnterCriticalSection(&QueueLock); }
void CConnection::Unlock() { w32::LeaveCriticalSection(&QueueLock); }

void CConnection::Done() {
  // The worker stops first (it may still release commands of the trees),
  // then the queue goes while the commands it names still exist.
  DoneThread();
  FreeExecuteQueue();
  Lock();
  Commands.DisposeTree();
  Recordsets.DisposeTree();
  Commands.root1 = Commands.root2 = nullptr;
  Commands.count = 0;
  Recordsets.root1 = Recordsets.root2 = nullptr;
  Recordsets.count = 0;
  Unlock();
  DatabaseFileName[0] = 0;
  DatabaseName[0] = 0;
  CODBC::Done();
}

void CConnection::AfterOpen(bool ok) {
  if (!ok) return;
  GetDatabaseName(sizeof DatabaseName - 1, DatabaseName);
  char dir[260] = {}, name[260] = {};
  rtbase::PathSplitName(sizeof DatabaseName - 1, DatabaseName, sizeof dir - 1, dir, sizeof name - 1, name);
  CopyBounded(name, sizeof DatabaseFileName - 1, DatabaseFileName);
}

bool CConnection::BrowseConnection() {
  bool ok = InitByBrowse();
  AfterOpen(ok);
  return ok;
}

bool CConnection::OpenFileConnection(const char* fileDSN, const char* userName, const char* password) {
  bool ok = InitByFileDSN(High(fileDSN), fileDSN ? fileDSN : "", High(userName), userName ? userName : "",
                          High(password), password ? password : "");
  AfterOpen(ok);
  return ok;
}

bool CConnection::OpenStringConnection(const char* connectionString) {
  bool ok = InitByConnectionString(High(connectionString), connectionString ? connectionString : "");
  AfterOpen(ok);
  return ok;
}

void CConnection::CloseConnection() { Done(); }

bool CConnection::CreateCatalog(bool tables, bool views) {
  bool ok = true;
  if (tables) ok = CreateTableList(4, "TABLE", 0, "", Recordsets) && ok;
  if (views) ok = CreateTableList(3, "VIEW", 0, "", Recordsets) && ok;
  return ok;
}

void CConnection::FreeCatalog() {
  // Commands with requests queued leave the queue first.
  std::vector<std::uint32_t> handles;
  Lock();
  for (auto* tree : {&Commands, &Recordsets}) {
    vtree::CAVLTreeElem2* e = nullptr;
    for (bool ok = tree->GetFirst1(e); ok; ok = tree->GetNext1(e, e)) handles.push_back(static_cast<CCommand*>(e)->Handle);
  }
  Unlock();
  for (std::uint32_t h : handles) RemoveRequestFromExecuteQueue(h);
  Lock();
  Commands.DisposeTree();
  Recordsets.DisposeTree();
  Commands.root1 = Commands.root2 = nullptr;
  Commands.count = 0;
  Recordsets.root1 = Recordsets.root2 = nullptr;
  Recordsets.count = 0;
  Unlock();
}

// ---- The registries of named objects ---------------------------------------

template <class T>
bool CConnection::InsertNamed(vtree::CAVLTree2& tree, T* object) {
  Lock();
  vtree::CAVLTreeElem2* found = nullptr;
  const bool clash = object->Handle == kNoHandle || object->Handle == kAdHocHandle || tree.Find1(object, found) ||
                     tree.Find2(object, found);
  if (!clash) tree.Insert(object);
  Unlock();
  return !clash;
}

template <class T>
void CConnection::DeleteNamed(vtree::CAVLTree2& tree, std::uint32_t handle) {
  // Requests of the object leave the queue first (also when the worker
  // does not run, so no request is left pointing at a released object).
  RemoveRequestFromExecuteQueue(handle);
  T key;
  key.Handle = handle;
  vtree::CAVLTreeElem2* out = nullptr;
  Lock();
  const bool found = tree.Extract1(&key, out);
  Unlock();
  if (!found) return;
  auto* object = static_cast<T*>(out);
  object->Done();
  rtbase::StorageFree(object);
}

template <class T>
bool CConnection::FindByName(vtree::CAVLTree2& tree, const char* name, T*& object) {
  object = nullptr;
  T key;
  CopyBounded(name ? name : "", sizeof key.Name - 1, key.Name);
  vtree::CAVLTreeElem2* out = nullptr;
  Lock();
  const bool found = tree.Find2(&key, out);
  Unlock();
  if (found) object = static_cast<T*>(out);
  return found;
}

template <class T>
bool CConnection::FindByHandle(vtree::CAVLTree2& tree, std::uint32_t handle, T*& object) {
  object = nullptr;
  T key;
  key.Handle = handle;
  vtree::CAVLTreeElem2* out = nullptr;
  Lock();
  const bool found = tree.Find1(&key, out);
  Unlock();
  if (found) object = static_cast<T*>(out);
  return found;
}

// ---- Named commands ---------------------------------------------------------

bool CConnection::AddCommand(const char* name, const char* sql, view::CEventHandler* owner, std::uint32_t userPointer,
                             CCommand*& command) {
  command = nullptr;
  if (CommandNameExists(name)) return false;
  auto* c = utilkit::StorageNew<CCommand>();
  c->Init(NewObjectHandle(), High(name), name ? name : "", sql, this, owner, userPointer);
  Lock();
  Commands.Insert(c);
  Unlock();
  command = c;
  return true;
}

bool CConnection::AddPCommand(CCommand* command) { return command != nullptr && InsertNamed(Commands, command); }

void CConnection::DeleteCommand(std::uint32_t handle) { DeleteNamed<CCommand>(Commands, handle); }

bool CConnection::GetPCommandName(const char* name, CCommand*& command) { return FindByName(Commands, name, command); }

bool CConnection::GetPCommandHandle(std::uint32_t handle, CCommand*& command) {
  return FindByHandle(Commands, handle, command);
}

bool CConnection::GetPCommandOrder(std::uint32_t n, CCommand*& command) {
  command = nullptr;
  vtree::CAVLTreeElem2* out = nullptr;
  Lock();
  bool found = n >= 1 && Commands.GetNth2(n, out);
  Unlock();
  if (found) command = static_cast<CCommand*>(out);
  return found;
}

bool CConnection::CommandNameExists(const char* name) {
  CCommand* c = nullptr;
  return GetPCommandName(name, c);
}

// ---- Named recordsets -------------------------------------------------------

bool CConnection::AddRecordset(const char* name, std::uint32_t rowsetSize, const char* sql, view::CEventHandler* owner,
                               std::uint32_t userPointer, CRecordset*& recordset) {
  recordset = nullptr;
  if (RecordsetNameExists(name)) return false;
  auto* r = utilkit::StorageNew<CRecordset>();
  r->Init(NewObjectHandle(), ckRecordset, "", "", High(name), name ? name : "", rowsetSize, sql, this, owner,
          userPointer);
  Lock();
  Recordsets.Insert(r);
  Unlock();
  recordset = r;
  return true;
}

bool CConnection::AddPRecordset(CRecordset* recordset) {
  if (recordset == nullptr) {
    ReportAssertion("PRecordset != 0");
    return false;
  }
  return InsertNamed(Recordsets, recordset);
}

void CConnection::DeleteRecordset(std::uint32_t handle) { DeleteNamed<CRecordset>(Recordsets, handle); }

bool CConnection::GetPRecordsetName(const char* name, CRecordset*& recordset) {
  return FindByName(Recordsets, name, recordset);
}

bool CConnection::GetPRecordsetHandle(std::uint32_t handle, CRecordset*& recordset) {
  return FindByHandle(Recordsets, handle, recordset);
}

bool CConnection::GetPRecordsetOrder(std::int32_t kind, std::uint32_t n, CRecordset*& recordset) {
  recordset = nullptr;
  std::uint32_t seen = 0;
  vtree::CAVLTreeElem2* e = nullptr;
  Lock();
  for (bool ok = Recordsets.GetFirst2(e); ok; ok = Recordsets.GetNext2(e, e)) {
    auto* r = static_cast<CRecordset*>(e);
    if (r->Kind == kind && ++seen == n) {
      recordset = r;
      break;
    }
  }
  Unlock();
  return recordset != nullptr;
}

bool CConnection::RecordsetNameExists(const char* name) {
  CRecordset* r = nullptr;
  return GetPRecordsetName(name, r);
}

void CConnection::ForgetNamedObject(CCommand* command) {
  Lock();
  vtree::CAVLTreeElem2* out = nullptr;
  for (auto* tree : {&Commands, &Recordsets}) {
    vtree::CAVLTreeElem2* found = nullptr;
    if (tree->Find1(command, found) && found == command) tree->Extract1(command, out);
  }
  Unlock();
}

// ---- Direct execution -------------------------------------------------------

bool CConnection::DirectExecuteSQL(const char* sql) {
  if (sql == nullptr) return false;
  void* stmt = nullptr;
  std::uint32_t records = 0;
  std::int32_t rc = Execute(High(sql), sql, nullptr, false, false, 0, nullptr, nullptr, stmt, records);
  if (rc != rcSuccess) return false;
  Finish(stmt);
  return true;
}

bool CConnection::DirectExecuteCommand(std::uint32_t handle) {
  CCommand* c = nullptr;
  if (!GetPCommandHandle(handle, c)) return false;
  std::int32_t rc = c->Execute();
  return rc == rcSuccess || rc == rcNoData;
}

// ---- Producers --------------------------------------------------------------

TExecuteRequest* CConnection::NewRequest(std::uint32_t kind, std::uint32_t handle, view::CEventHandler* owner,
                                         std::uint32_t userPointer, bool withDeadline) {
  auto* r = utilkit::StorageNew<TExecuteRequest>();
  r->Kind = kind;
  r->Handle = handle;
  r->POwner = owner;
  r->UserPointer = userPointer;
  double timeout;
  {
    QueueGuard g(QueueLock);
    timeout = Timeout;
  }
  r->Deadline = withDeadline && timeout != kNoTimeout ? NowJulianUtc() + timeout : kNoTimeout;
  return r;
}

void CConnection::Enqueue(TExecuteRequest* r) {
  if (r->Handle == kNoHandle) ReportAssertion("PRequest->Handle != 4294967295");
  Lock();
  ExecuteQueue.Append(r);
  if (r->Deadline < EarliestDeadline) EarliestDeadline = r->Deadline;
  Unlock();
  if (WorkEvent != nullptr) w32::SetEvent(WorkEvent);
}

bool CConnection::AsyncOpenFileConnection(const char* fileName, const char* userName, const char* password,
                                          view::CEventHandler* owner, std::uint32_t userPointer) {
  TExecuteRequest* r = NewRequest(rkOpenFile, Handle, owner, userPointer, true);
  CopyBounded(std::string(fileName ? fileName : "").substr(0, 259), sizeof r->FileName - 1, r->FileName);
  CopyBounded(std::string(userName ? userName : "").substr(0, 127), sizeof r->UserName - 1, r->UserName);
  CopyBounded(std::string(password ? password : "").substr(0, 127), sizeof r->Password - 1, r->Password);
  Enqueue(r);
  return true;
}

bool CConnection::AsyncOpenStringConnection(const char* connectionString, view::CEventHandler* owner,
                                            std::uint32_t userPointer) {
  TExecuteRequest* r = NewRequest(rkOpenString, Handle, owner, userPointer, true);
  utilkit::DStrAssignChars(r->PConnectionString, connectionString ? connectionString : "",
                           qk::DWORD(connectionString ? std::strlen(connectionString) : 0));
  Enqueue(r);
  return true;
}

bool CConnection::AsyncCloseConnection(view::CEventHandler* owner, std::uint32_t userPointer) {
  Enqueue(NewRequest(rkClose, Handle, owner, userPointer, true));
  return true;
}

bool CConnection::AsyncReconnect(view::CEventHandler* owner, std::uint32_t userPointer) {
  Enqueue(NewRequest(rkReconnect, Handle, owner, userPointer, true));
  return true;
}

bool CConnection::ExecuteSQL(const char* sql, view::CEventHandler* owner, std::uint32_t userPointer, bool retry,
                             bool withTimeout, void*) {
  if (sql == nullptr || *sql == 0) return false;
  auto* c = utilkit::StorageNew<CCommand>();
  c->Init(kNoHandle, 0, "", sql, this, owner, userPointer);
  c->Flags = cfQueued | cfTemporary | (retry ? cfRetry : 0);
  TExecuteRequest* r = NewRequest(rkExecute, kAdHocHandle, owner, userPointer, withTimeout);
  r->PCommand = c;
  r->RequestFlags = rfOwnsCommand | rfReleaseWithQueue;
  Enqueue(r);
  return true;
}

bool CConnection::ExecuteCommand(std::uint32_t handle, bool retry, bool withTimeout) {
  Lock();
  CCommand* c = nullptr;
  if (!GetPCommandHandle(handle, c) || (c->Flags & (cfQueued | cfExecuting))) {
    Unlock();
    return false;
  }
  c->Flags |= cfQueued;
  if (retry) c->Flags |= cfRetry;
  else c->Flags &= ~cfRetry;
  TExecuteRequest* r = NewRequest(rkExecute, handle, c->POwner, c->UserPointer, withTimeout);
  r->PCommand = c;
  if (c->Flags & cfTemporary) r->RequestFlags |= rfOwnsCommand;
  Unlock();
  Enqueue(r);
  return true;
}

bool CConnection::QueueRecordsetRequest(std::uint32_t kind, std::uint32_t handle, std::uint32_t value,
                                        bool checkTemporary) {
  Lock();
  CRecordset* rs = nullptr;
  if (!GetPRecordsetHandle(handle, rs) || (rs->Flags & (cfQueued | cfExecuting))) {
    Unlock();
    return false;
  }
  rs->Flags |= cfQueued;
  TExecuteRequest* r = NewRequest(kind, handle, rs->POwner, rs->UserPointer, true);
  r->PCommand = rs;
  r->Value = value;
  if (checkTemporary && (rs->Flags & cfTemporary)) r->RequestFlags |= rfOwnsCommand;
  Unlock();
  Enqueue(r);
  return true;
}

bool CConnection::OpenRecordset(std::uint32_t handle) { return QueueRecordsetRequest(rkOpenRecordset, handle, 0, true); }
bool CConnection::MoveToFirst(std::uint32_t handle) { return QueueRecordsetRequest(rkMoveFirst, handle, 0, false); }
bool CConnection::MoveToPrev(std::uint32_t handle) { return QueueRecordsetRequest(rkMovePrev, handle, 0, false); }
bool CConnection::MoveToNext(std::uint32_t handle) { return QueueRecordsetRequest(rkMoveNext, handle, 0, false); }
bool CConnection::MoveToLast(std::uint32_t handle) { return QueueRecordsetRequest(rkMoveLast, handle, 0, false); }
bool CConnection::MoveToPos(std::uint32_t handle, std::uint32_t position) {
  return QueueRecordsetRequest(rkMovePos, handle, position, false);
}
bool CConnection::RecordsetSearch(std::uint32_t handle) { return QueueRecordsetRequest(rkSearch, handle, 0, false); }
bool CConnection::RecordsetAction(std::uint32_t handle, std::uint32_t action) {
  return QueueRecordsetRequest(rkRecordsetAction, handle, action, false);
}

bool CConnection::ExecuteUserAction(std::uint32_t handle, std::uint32_t action, CUserData* userData,
                                    view::CEventHandler* owner, std::uint32_t userPointer) {
  TExecuteRequest* r = NewRequest(rkUserAction, handle, owner, userPointer, true);
  r->Value = action;
  r->PUserData = userData;
  Enqueue(r);
  return true;
}

bool CConnection::IsExecuted(std::uint32_t handle) {
  Lock();
  CCommand* c = nullptr;
  CRecordset* r = nullptr;
  bool result = false;
  if (GetPCommandHandle(handle, c)) result = c->IsExecuted();
  else if (GetPRecordsetHandle(handle, r)) result = r->IsExecuted();
  Unlock();
  return result;
}

void CConnection::RemoveRequestFromExecuteQueue(std::uint32_t handle) {
  Lock();
  vlist::CBListElem* e = ExecuteQueue.first;
  while (e != nullptr) {
    vlist::CBListElem* next = e->next;
    auto* r = static_cast<TExecuteRequest*>(e);
    if (r->Handle == handle) {
      if (r->RequestFlags & rfExecuting) {
        // The worker finishes it silently and releases the object once,
        // after the request; the object leaves the named objects now.
        r->RequestFlags |= rfCancelled;
        if (r->PCommand != nullptr) {
          ForgetNamedObject(r->PCommand);
          r->RequestFlags |= rfOwnsCommand;
        }
      } else {
        ExecuteQueue.Locate(r);
        ExecuteQueue.Remove();
        if (r->PCommand != nullptr && !(r->RequestFlags & (rfOwnsCommand | rfReleaseWithQueue)))
          r->PCommand->Flags &= ~cfQueued;
        ReleaseRequest(r);
      }
    }
    e = next;
  }
  Unlock();
}

void CConnection::ListNotExecutedCommands() {
  for (vlist::CBListElem* e = ExecuteQueue.first; e != nullptr; e = e->next) {
    auto* r = static_cast<TExecuteRequest*>(e);
    if (r->Kind == rkExecute && !(r->RequestFlags & rfExecuting) && r->PCommand != nullptr)
      NotExecutedCommand(r->PCommand);
  }
}

void CConnection::NotExecutedCommand(CCommand*) {}

}  // namespace odbclink
