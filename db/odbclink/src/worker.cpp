// The request worker of CODBC: its thread, the queue processing, purges,
// the lost-connection handling and stopping.
#include <algorithm>
#include <cstring>

#include "odbc_internal.h"
#include "odbclink/command.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/view.h"
#include "w32/message.h"
#include "w32/thread.h"

namespace odbclink {

namespace {

constexpr std::uint32_t kRetryPauseFirstMs = 1000;
constexpr std::uint32_t kRetryPauseMaxMs = 60000;
constexpr std::uint32_t kStopPollMs = 50;
// A stop lets the statement under way end by itself this long, then
// cancels it, and again at each repeat while the worker has not ended (a
// cancel that comes before the driver waits, or between two of its waits,
// is lost): a locked or silent database does not hold the stop.
constexpr double kStopGraceMs = 1000;
constexpr double kStopCancelRepeatMs = 500;

bool IsCommandKind(std::uint32_t kind) { return kind >= rkExecute && kind <= rkRecordsetAction; }
bool IsPurgeable(std::uint32_t kind) { return kind >= rkOpenRecordset && kind <= rkUserAction; }

qk::UINT RecordsetMessage(std::uint32_t kind, qk::UINT offset) {
  return msgRecordsetBase + 10 * (kind - rkOpenRecordset) + offset;
}

}  // namespace

bool CODBC::HasStatus(std::uint32_t bits) {
  QueueGuard g(QueueLock);
  return (Status & bits) != 0;
}

void CODBC::PostResult(const TExecuteRequest& r, qk::UINT msg, qk::WPARAM wParam) {
  if (r.POwner == nullptr) return;
  w32::HWND hwnd = r.POwner->GetHWnd();
  if (hwnd == nullptr) return;
  qk::LPARAM lParam = r.Kind <= rkClose ? qk::LPARAM(Handle) : qk::LPARAM(r.UserPointer);
  w32::PostMessageW(hwnd, msg, wParam, lParam);
}

namespace {

// The failure or time-out message of a purged request.
void PostPurged(CODBC& c, const TExecuteRequest& r, qk::UINT offset,
                void (CODBC::*post)(const TExecuteRequest&, qk::UINT, qk::WPARAM)) {
  if (r.Kind == rkUserAction) {
    (c.*post)(r, offset == kMsgFailedOffset ? msgUserActionFailed : msgUserActionTimedOut, r.Value);
  } else {
    (c.*post)(r, RecordsetMessage(r.Kind, offset), r.Handle);
  }
}

}  // namespace

void CODBC::ReleaseRequest(TExecuteRequest* r) {
  utilkit::DStrAssign(r->PConnectionString, nullptr);
  if (r->Kind == rkUserAction && r->PUserData != nullptr) {
    r->PUserData->Done();
    r->PUserData = nullptr;
  }
  if ((r->RequestFlags & (rfOwnsCommand | rfReleaseWithQueue)) && r->PCommand != nullptr) {
    CCommand* c = r->PCommand;
    r->PCommand = nullptr;
    {
      QueueGuard g(QueueLock);
      c->Flags |= cfReleasing;
      ForgetNamedObject(c);
    }
    c->Done();
    rtbase::StorageFree(c);
  }
  std::memset(r->Password, 0, sizeof r->Password);
  rtbase::StorageFree(r);
}

// Under QueueLock.
void CODBC::FailPurge() {
  vlist::CBListElem* e = ExecuteQueue.first;
  while (e != nullptr) {
    vlist::CBListElem* next = e->next;
    auto* r = static_cast<TExecuteRequest*>(e);
    if (IsPurgeable(r->Kind) && !(r->RequestFlags & rfExecuting)) {
      ExecuteQueue.Locate(r);
      ExecuteQueue.Remove();
      if (r->PCommand != nullptr) r->PCommand->Flags = (r->PCommand->Flags & ~(cfQueued | cfExecuting)) | cfFailed;
      if (!(r->RequestFlags & rfCancelled)) PostPurged(*this, *r, kMsgFailedOffset, &CODBC::PostResult);
      ReleaseRequest(r);
    }
    e = next;
  }
}

// Under QueueLock.
void CODBC::TimeoutPurge() {
  if (Timeout == kNoTimeout) return;
  double now = NowJulianUtc();
  // Runs after every request: a long queue of rows without deadlines is
  // not walked each time.
  if (!(EarliestDeadline < now)) return;
  double earliest = kNoTimeout;
  vlist::CBListElem* e = ExecuteQueue.first;
  while (e != nullptr) {
    vlist::CBListElem* next = e->next;
    auto* r = static_cast<TExecuteRequest*>(e);
    if (IsPurgeable(r->Kind) && !(r->RequestFlags & rfExecuting) && r->Deadline < now) {
      ExecuteQueue.Locate(r);
      ExecuteQueue.Remove();
      if (r->PCommand != nullptr) r->PCommand->Flags = (r->PCommand->Flags & ~(cfQueued | cfExecuting)) | cfFailed;
      if (!(r->RequestFlags & rfCancelled)) PostPurged(*this, *r, kMsgTimedOutOffset, &CODBC::PostResult);
      ReleaseRequest(r);
    } else if (r->Deadline < earliest) {
      earliest = r->Deadline;
    }
    e = next;
  }
  EarliestDeadline = earliest;
}

bool CODBC::InitThread() {
  if (HasStatus(stThreadRunning)) return true;
  WorkEvent = w32::CreateEventW(nullptr, 1, 0, nullptr);
  StopEvent = w32::CreateEventW(nullptr, 1, 0, nullptr);
  if (WorkEvent != nullptr && StopEvent != nullptr) {
    {
      QueueGuard g(QueueLock);
      Status &= ~(stStopRequested | stThreadEnded);
      Status |= stThreadRunning;
    }
    ThreadHandle = w32::CreateThread(nullptr, 0, &CODBC::WorkerMain, this, 0, &ThreadId);
  }
  if (ThreadHandle == nullptr) {
    if (WorkEvent) w32::CloseHandle(WorkEvent);
    if (StopEvent) w32::CloseHandle(StopEvent);
    WorkEvent = StopEvent = nullptr;
    QueueGuard g(QueueLock);
    Status &= ~stThreadRunning;
    return false;
  }
  return true;
}

void CODBC::DoneThread() {
  if (!HasStatus(stThreadRunning)) return;
  StopExecuteQueue();
  w32::CloseHandle(StopEvent);
  w32::CloseHandle(WorkEvent);
  w32::CloseHandle(ThreadHandle);
  StopEvent = WorkEvent = ThreadHandle = nullptr;
  ThreadId = 0;
  QueueGuard g(QueueLock);
  Status &= ~stThreadRunning;
}

void CODBC::StopExecuteQueue() {
  if (!HasStatus(stThreadRunning)) return;
  {
    QueueGuard g(QueueLock);
    Status |= stStopRequested;
  }
  if (StopEvent == nullptr) return;
  double timeout;
  {
    QueueGuard g(QueueLock);
    timeout = Timeout;
  }
  // The request time-out when it is shorter than the grace.
  double cancelAtMs = timeout == kNoTimeout ? kStopGraceMs : std::min(kStopGraceMs, timeout * 86400000.0);
  double waitedMs = 0;
  for (;;) {
    {
      QueueGuard g(QueueLock);
      if (Status & stThreadEnded) break;
    }
    w32::SetEvent(StopEvent);
    w32::WaitForSingleObject(ThreadHandle, kStopPollMs);
    waitedMs += kStopPollMs;
    if (waitedMs >= cancelAtMs) {
      // The worker keeps the cancelled statement for the statements file.
      QueueGuard g(QueueLock);
      if (RunningStmt != nullptr) SQLCancel(RunningStmt);
      cancelAtMs = waitedMs + kStopCancelRepeatMs;
    }
  }
  w32::WaitForSingleObject(ThreadHandle, w32::INFINITE);
}

void CODBC::FreeExecuteQueue() {
  vlist::CBListElem* e = ExecuteQueue.first;
  while (e != nullptr) {
    vlist::CBListElem* next = e->next;
    auto* r = static_cast<TExecuteRequest*>(e);
    if (r->PCommand != nullptr && !(r->RequestFlags & (rfOwnsCommand | rfReleaseWithQueue)))
      r->PCommand->Flags &= ~(cfQueued | cfExecuting);
    ReleaseRequest(r);
    e = next;
  }
  ExecuteQueue.Reset();
}

qk::DWORD CODBC::WorkerMain(void* self) {
  auto* c = static_cast<CODBC*>(self);
  w32::HANDLE handles[2] = {c->StopEvent, c->WorkEvent};
  for (;;) {
    qk::DWORD w = w32::WaitForMultipleObjects(2, handles, 0, w32::INFINITE);
    if (w != w32::WAIT_OBJECT_0 + 1) {
      QueueGuard g(c->QueueLock);
      c->Status |= stThreadEnded;
      return 0;
    }
    w32::ResetEvent(c->WorkEvent);
    bool empty;
    {
      QueueGuard g(c->QueueLock);
      empty = c->ExecuteQueue.IsEmpty();
    }
    if (!empty) c->ProcessExecuteQueue();
    {
      QueueGuard g(c->QueueLock);
      if (c->Status & stStopRequested) {
        c->Status |= stThreadEnded;
        return 0;
      }
    }
    w32::Sleep(0);
  }
}

void CODBC::ProcessExecuteQueue() {
  for (;;) {
    TExecuteRequest* r = nullptr;
    CCommand* cmd = nullptr;
    // 1-2: take the first request and mark it.
    {
      QueueGuard g(QueueLock);
      if ((Status & (stStopRequested | stLossDetected | stProcessing)) || ExecuteQueue.IsEmpty()) return;
      r = static_cast<TExecuteRequest*>(ExecuteQueue.first);
      if (r->RequestFlags & rfCancelled) {
        // Cancelled while it waited for its retry: removed silently.
        ExecuteQueue.Locate(r);
        ExecuteQueue.Remove();
        ReleaseRequest(r);
        continue;
      }
      Status |= stProcessing;
      r->RequestFlags |= rfExecuting;
      cmd = IsCommandKind(r->Kind) ? r->PCommand : nullptr;
      if (cmd) cmd->Flags |= cfExecuting;
    }
    // 3: execute without the lock.
    bool ok = false;
    std::int32_t rc;
    auto* rs = cmd != nullptr && r->Kind >= rkOpenRecordset ? static_cast<CRecordset*>(cmd) : nullptr;
    switch (r->Kind) {
      case rkOpenFile:
        ok = InitByFileDSN(sizeof r->FileName - 1, r->FileName, sizeof r->UserName - 1, r->UserName,
                           sizeof r->Password - 1, r->Password);
        break;
      case rkOpenString: {
        const char* s = nullptr;
        qk::DWORD n = 0;
        utilkit::DStrGet(r->PConnectionString, s, n);
        std::string text = s ? std::string(s, n) : std::string();
        ok = InitByConnectionString(qk::DWORD(text.empty() ? 0 : text.size() - 1), text.c_str());
        std::fill(text.begin(), text.end(), '\0');
        break;
      }
      case rkReconnect: ok = Reconnect(); break;
      case rkClose: ok = Disconnect(); break;
      case rkExecute:
        rc = cmd ? cmd->Execute() : rcError;
        ok = rc == rcSuccess || rc == rcNoData;
        break;
      case rkOpenRecordset: ok = rs && rs->Open() == rcSuccess; break;
      case rkMoveFirst: rc = rs ? rs->MoveToFirst() : rcError; ok = rc == rcSuccess || rc == rcNoData; break;
      case rkMovePrev: rc = rs ? rs->MoveToPrev() : rcError; ok = rc == rcSuccess || rc == rcNoData; break;
      case rkMoveNext: rc = rs ? rs->MoveToNext() : rcError; ok = rc == rcSuccess || rc == rcNoData; break;
      case rkMoveLast: rc = rs ? rs->MoveToLast() : rcError; ok = rc == rcSuccess || rc == rcNoData; break;
      case rkMovePos:
        rc = rs ? rs->MoveToPos(std::int32_t(r->Value)) : rcError;
        ok = rc == rcSuccess || rc == rcNoData;
        break;
      case rkSearch: ok = rs && rs->SearchRecord(); break;
      case rkRecordsetAction: ok = rs && rs->UserAction(r->Value); break;
      case rkUserAction: ok = UserAction(r->Handle, r->Value, r->PUserData); break;
      default: ok = false; break;
    }
    // 4: the outcome of a reconnect.
    if (r->Kind == rkReconnect) {
      QueueGuard g(QueueLock);
      if (ok) {
        Status &= ~stConnectionLost;
      } else {
        Status &= ~stProcessing;
        r->RequestFlags &= ~rfExecuting;
        FailPurge();
        return;
      }
    }
    // 5: a lost connection.
    bool lost;
    {
      QueueGuard g(QueueLock);
      lost = (Status & stLossDetected) != 0;
      if (lost) Status |= stConnectionLost;
    }
    if (lost) {
      if (PNotifyHandler != nullptr && PNotifyHandler->GetHWnd() != nullptr)
        w32::PostMessageW(PNotifyHandler->GetHWnd(), msgConnectionLost, 0, qk::LPARAM(Handle));
      QueueGuard g(QueueLock);
      r->RequestFlags &= ~rfExecuting;
      if (cmd) cmd->Flags &= ~cfExecuting;
      Status &= ~(stLossDetected | stProcessing);
      FailPurge();
      // The purge may have taken the interrupted request (kinds 6 to 14).
      if (ExecuteQueue.Locate(r) && (r->RequestFlags & rfCancelled)) {
        ExecuteQueue.Remove();
        ReleaseRequest(r);
      }
      auto* rec = utilkit::StorageNew<TExecuteRequest>();
      rec->Kind = rkReconnect;
      rec->Handle = Handle;
      rec->POwner = PNotifyHandler;
      ExecuteQueue.InsertFirst(rec);
      return;
    }
    // 6: report.
    bool cancelled;
    bool keep;
    bool refused;
    {
      QueueGuard g(QueueLock);
      cancelled = (r->RequestFlags & rfCancelled) != 0;
      // A statement that failed while the stop was waiting for it was given
      // up by the stop (or cannot be told from one): kept for the
      // statements file, whether it would be tried again or not.
      const bool givenUp = r->Kind == rkExecute && (Status & stStopRequested);
      if (!cancelled && cmd) {
        if (ok) {
          cmd->Flags = (cmd->Flags & ~(cfFailed | cfQueued | cfExecuting)) | cfSucceeded;
        } else {
          cmd->Flags = (cmd->Flags & ~cfExecuting) | cfFailed;
          if (!(cmd->Flags & cfRetry) && !givenUp) cmd->Flags &= ~cfQueued;
        }
      }
      // A statement the data source refused for its content fails the
      // same way however often it is tried: it is handed to RefusedCommand
      // and the requests behind it go on.
      refused = !ok && !cancelled && cmd != nullptr && (cmd->Flags & cfRetry) && (cmd->Flags & cfRefused);
      keep = !ok && !cancelled && cmd != nullptr && ((cmd->Flags & cfRetry) || givenUp) && !refused;
      if (keep) {
        // Waiting for its next try, not executing: a stop lists it among
        // the statements not executed.
        r->RequestFlags &= ~rfExecuting;
      } else {
        // 7: remove.
        ExecuteQueue.Locate(r);
        ExecuteQueue.Remove();
      }
    }
    if (!cancelled) {
      qk::UINT msg;
      qk::WPARAM wParam = 0;
      switch (r->Kind) {
        case rkOpenFile: case rkOpenString: case rkClose:
          msg = ok ? (r->Kind == rkClose ? msgConnectionClosed : msgConnectionOpened) : msgConnectionFailed;
          wParam = ok ? 0 : r->Kind;
          break;
        case rkReconnect: msg = msgReconnected; break;
        case rkExecute: msg = ok ? msgCommandDone : msgCommandFailed; break;
        case rkUserAction:
          msg = ok ? msgUserActionDone : msgUserActionFailed;
          wParam = r->Value;
          break;
        default:
          msg = RecordsetMessage(r->Kind, ok ? 0 : kMsgFailedOffset);
          wParam = r->Handle;
          break;
      }
      PostResult(*r, msg, wParam);
    }
    if (!keep) {
      if (refused) RefusedCommand(cmd);
      if (r->Kind == rkExecute && (r->RequestFlags & rfOwnsCommand) && cmd) {
        QueueGuard g(QueueLock);
        cmd->Flags |= cfReleasing;
      }
      ReleaseRequest(r);
      if (ok) RetryPauseMs = 0;
    } else {
      // A failing retry command (the link, a busy or full database) stays
      // first; it is tried again after a pause that doubles up to a
      // minute, and the stop event ends the wait.
      RetryPauseMs = RetryPauseMs == 0 ? kRetryPauseFirstMs : std::min(RetryPauseMs * 2, kRetryPauseMaxMs);
      {
        QueueGuard g(QueueLock);
        Status &= ~stProcessing;
      }
      if (w32::WaitForSingleObject(StopEvent, RetryPauseMs) == w32::WAIT_OBJECT_0) return;
      QueueGuard g(QueueLock);
      TimeoutPurge();
      continue;
    }
    // 8-9.
    QueueGuard g(QueueLock);
    TimeoutPurge();
    Status &= ~stProcessing;
  }
}

}  // namespace odbclink
