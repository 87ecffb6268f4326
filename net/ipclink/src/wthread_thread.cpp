// Dispatcher threads and their tables of workers and waited handles.
#include "ipclink/linkkey.h"
#include "rtbase/storage.h"
#include "rtbase/timing.h"
#include "w32/thread.h"
#include "w32/window.h"
#include "wthread_internal.h"

namespace vwthread {

using namespace detail;

namespace detail {

void ReleaseThread(CThread* t) {
  if (!t) return;
  t->~CThread();
  void* block = t;
  rtbase::StorageFree(block);
}

}  // namespace detail

// --- Tables --------------------------------------------------------------------------
//
// Places are reserved by requesters (under the dispatcher's thread-list
// lock) and filled or emptied by the thread itself. A filled reservation
// raises Occupied before it lowers Reserved, and AbleToAppend reads
// Reserved before Occupied, so a concurrent fill can only make the sum look
// larger, never smaller.

namespace {

template <class T>
void InitTable(std::atomic<DWORD>& allocated, T*& entries, DWORD capacity) {
  if (allocated.load() != 0) {
    Violated("Allocated == 0");
    return;
  }
  entries = nullptr;
  if (capacity) {
    rtbase::StorageAllocate(entries, capacity * sizeof(T));
    rtbase::MemZero(entries, capacity * sizeof(T));
  }
  allocated.store(capacity);
}

bool Reserve(std::atomic<DWORD>& allocated, std::atomic<DWORD>& occupied,
             std::atomic<DWORD>& reserved, DWORD n) {
  qk::ULONGLONG r = reserved.load();
  qk::ULONGLONG o = occupied.load();
  if (o + r + n >= allocated.load()) return false;
  reserved.fetch_add(n);
  return true;
}

template <class T>
void Append(std::atomic<DWORD>& allocated, std::atomic<DWORD>& occupied,
            std::atomic<DWORD>& reserved, T* entries, T entry, bool fromReservation) {
  DWORD o = occupied.load();
  if (o >= allocated.load()) {
    Violated("Occupied < Allocated");
    return;
  }
  entries[o] = entry;
  occupied.store(o + 1);
  if (fromReservation) {
    if (reserved.load() == 0) {
      Violated("Reserved > 0");
      return;
    }
    reserved.fetch_sub(1);
  }
}

template <class T>
void RemoveEntry(std::atomic<DWORD>& occupied, T* entries, T entry) {
  DWORD o = occupied.load();
  for (DWORD i = 0; i < o && entries[i]; ++i) {
    if (entries[i] != entry) continue;
    for (DWORD j = i + 1; j < o; ++j) entries[j - 1] = entries[j];
    entries[o - 1] = nullptr;
    occupied.store(o - 1);
    return;
  }
}

template <class T>
void DoneTable(std::atomic<DWORD>& allocated, std::atomic<DWORD>& occupied,
               std::atomic<DWORD>& reserved, T*& entries) {
  if (entries) rtbase::StorageFree(entries);
  allocated.store(0);
  occupied.store(0);
  reserved.store(0);
}

}  // namespace

void CWorkers::Init(DWORD capacity) { InitTable(Allocated, entries, capacity); }
bool CWorkers::AbleToAppendWorker(DWORD n) { return Reserve(Allocated, Occupied, Reserved, n); }
void CWorkers::AppendWorker(CWorker* w, bool fromReservation) {
  Append(Allocated, Occupied, Reserved, entries, w, fromReservation);
}
void CWorkers::RemoveWorker(CWorker* w) { RemoveEntry(Occupied, entries, w); }
void CWorkers::Done() { DoneTable(Allocated, Occupied, Reserved, entries); }

void CHandlesToWait::Init(DWORD capacity) { InitTable(Allocated, entries, capacity); }
bool CHandlesToWait::AbleToAppendHandle(DWORD n) {
  return Reserve(Allocated, Occupied, Reserved, n);
}
void CHandlesToWait::AppendHandle(w32::HANDLE h, bool fromReservation) {
  Append(Allocated, Occupied, Reserved, entries, h, fromReservation);
}
void CHandlesToWait::RemoveHandle(w32::HANDLE h) { RemoveEntry(Occupied, entries, h); }
void CHandlesToWait::Done() { DoneTable(Allocated, Occupied, Reserved, entries); }

// --- CThread -------------------------------------------------------------------------

namespace {

DWORD ThreadStart(void* parameter) { return static_cast<CThread*>(parameter)->Exec(); }

}  // namespace

DWORD CThread::Init(CDispatcher* d, DWORD initFlags) {
  if (!d) d = CreateDefaultDispatcher(false);
  dispatcher = d;
  DWORD cls = initFlags & wfThreadClassMask;
  flags.store(cls);
  DWORD workers;
  if (cls & wfDedicatedThread) {
    workers = 2;  // one worker: a table of capacity N holds N - 1
  } else if (cls & wfLargeThread) {
    workers = d ? d->largeCapacity : kDefaultLargeCapacity;
  } else {
    workers = d ? d->smallCapacity : kDefaultSmallCapacity;
  }
  workerTable.Init(workers);
  waitTable.Init(d ? d->handleCapacity : kDefaultHandleCapacity);
  return Initialize(true);
}

DWORD CThread::Initialize(bool handshake) {
  if (HThread != nullptr) {
    Violated("HThread == 0");
    return 0;
  }
  if (handshake) {
    flags.fetch_or(tfStartHandshake);
  } else {
    flags.fetch_and(~tfStartHandshake);
  }
  w32::InitializeCriticalSection(&cs);
  csReady = true;
  w32::HANDLE stop = w32::CreateEventW(nullptr, 0, 0, nullptr);
  if (!stop) return w32::GetLastError();
  stopEvent.store(stop);
  waitTable.AppendHandle(stop, false);
  startEvent = w32::CreateEventW(nullptr, 0, 0, nullptr);
  if (!startEvent) return w32::GetLastError();
  HThread = w32::CreateThread(nullptr, 0, &ThreadStart, this, 0, &threadId);
  if (!HThread) return w32::GetLastError();
  if (handshake) w32::WaitForSingleObject(startEvent, w32::INFINITE);
  return 0;
}

bool CThread::IsCurrent() const { return CurrentThread() == this; }

DWORD CThread::Exec() {
  CurrentThread() = this;
  w32::MSG m{};
  w32::PeekMessageW(&m, nullptr, 0, 0, w32::PM_NOREMOVE);
  if (flags.load() & tfStartHandshake) w32::SetEvent(startEvent);

  auto drain = [this] {
    w32::MSG msg{};
    while (w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_REMOVE)) {
      if (msg.hwnd) {
        w32::DispatchMessageW(&msg);
      } else {
        LRESULT result = 0;
        ReceiveMsg(msg.message, msg.wParam, msg.lParam, result);
      }
    }
  };

  DWORD r;
  for (;;) {
    DWORD count = waitTable.Occupied.load();
    r = rtbase::MsgWait(count, waitTable.entries, w32::INFINITE, 0xFF, w32::MWMO_INPUTAVAILABLE);
    // With more than 128 handles a handle's index can equal an abandoned
    // result (128 + index) or the message result can be 128: normal results
    // are read first. Entry 0 is the stop event, which is never abandoned.
    if (r == 0 || r == w32::WAIT_FAILED) break;
    if (r < count) {
      dispatcher->HandleSignalized(waitTable.entries[r]);
    } else if (r > count) {
      if (r < w32::WAIT_ABANDONED_0 || r - w32::WAIT_ABANDONED_0 >= count ||
          r == w32::WAIT_ABANDONED_0) {
        break;  // not a result of this wait
      }
      // An abandoned mutex among the handles: it was taken, so report it.
      dispatcher->HandleSignalized(waitTable.entries[r - w32::WAIT_ABANDONED_0]);
    }
    // Messages are taken after a signalled handle too, so that a handle that
    // stays signalled cannot starve the queue (and the requests to remove it).
    drain();
  }
  if (r != 0) Violated("Status == 0");
  // The handshakes of the thread's connections left the crypto library's
  // state of this thread behind: it goes now, before the thread's end is
  // told (a program that waited for it may end at once).
  vnet::LinkThreadEnds();
  DWORD f = flags.load();
  CurrentThread() = nullptr;
  if (!(f & tfStopperWaits)) {
    if (f & tfStopping) {
      // Stopped by someone who does not wait (or by itself): it is out of
      // its dispatcher's list and nobody refers to it any more.
      FreeResources();
      ReleaseThread(this);
    } else {
      DoneDispatchData();
    }
  }
  return r;
}

bool CThread::ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  result = 0;
  return ProcessInThreadMessage(true, msg, wParam, lParam);
}

bool CThread::ProcessInThreadMessage(bool fromQueue, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case TM_ATTACHWORKER: {
      auto* w = reinterpret_cast<CWorker*>(lParam);
      if (!(w->flags.load() & wfUncounted)) workerTable.AppendWorker(w, true);
      w->CreateHWNDInternal();
      w->thread.store(this);
      w->ThreadInitialize();
      break;
    }
    case TM_DETACHWORKER: {
      auto* w = reinterpret_cast<CWorker*>(lParam);
      if (!(w->flags.load() & wfUncounted)) workerTable.RemoveWorker(w);
      w->ThreadFinalize();
      w->thread.store(nullptr);
      w->DestroyHWNDInternal();
      break;
    }
    case TM_ADDHANDLE:
      waitTable.AppendHandle(reinterpret_cast<w32::HANDLE>(lParam), true);
      break;
    case TM_REMOVEHANDLE:
      waitTable.RemoveHandle(reinterpret_cast<w32::HANDLE>(lParam));
      break;
    case TM_WORKERIDLE: {
      auto* w = reinterpret_cast<CWorker*>(lParam);
      if (w->CheckPendingMessage()) {
        // A message of the worker is still on its way (often in a thread
        // that waits for something else, a dialog say): look again later,
        // yielding at first and then sleeping longer each time, so that a
        // long wait costs no processor time.
        w32::Sleep(WorkerIdleRetryDelay(wParam));
        w32::PostThreadMessageW(w32::GetCurrentThreadId(), TM_WORKERIDLE, wParam + 1, lParam);
      } else if (CDispatcher* d = w->dispatcher.load()) {
        d->PostDoneSafeMessage(WM_DESTROYWORKER, 0, lParam);
      }
      return true;
    }
    default:
      return false;
  }
  // A request posted by a thread that waits for it (wParam 1) is answered
  // through the start event; one posted without waiting is not, so that it
  // cannot wake a later requester before that one's request has run.
  if (fromQueue && wParam != 0) w32::SetEvent(startEvent);
  return true;
}

void CThread::RealizeInThreadAction(UINT msg, WPARAM wParam, LPARAM lParam, bool wait) {
  if (IsCurrent()) {
    ProcessInThreadMessage(false, msg, wParam, lParam);
    return;
  }
  w32::EnterCriticalSection(&cs);
  if (wait) w32::ResetEvent(startEvent);
  bool done = w32::PostThreadMessageW(threadId, msg, wait ? 1 : 0, lParam) != 0;
  if (done && wait) {
    // A thread that ends before it took the request (its wait failed) does
    // not answer: then the action runs here.
    w32::HANDLE both[2] = {startEvent, HThread};
    done = w32::WaitForMultipleObjects(2, both, 0, w32::INFINITE) == w32::WAIT_OBJECT_0;
  }
  if (!done) ProcessInThreadMessage(false, msg, wParam, lParam);
  w32::LeaveCriticalSection(&cs);
}

void CThread::InitWorkerInThread(CWorker* w) {
  RealizeInThreadAction(TM_ATTACHWORKER, 0, reinterpret_cast<LPARAM>(w), true);
}

void CThread::DoneWorkerInThread(CWorker* w) {
  RealizeInThreadAction(TM_DETACHWORKER, 0, reinterpret_cast<LPARAM>(w), true);
}

void CThread::InitHandleInThread(w32::HANDLE h) {
  RealizeInThreadAction(TM_ADDHANDLE, 0, reinterpret_cast<LPARAM>(h), false);
}

void CThread::DoneHandleInThread(w32::HANDLE h) {
  RealizeInThreadAction(TM_REMOVEHANDLE, 0, reinterpret_cast<LPARAM>(h), true);
}

bool CThread::Release() {
  if (RefCount <= 0) {
    Violated("RefCount > 0");
    return false;
  }
  return --RefCount == 0;
}

void CThread::DoneDispatchData() {
  waitTable.Done();
  if (w32::HANDLE stop = stopEvent.exchange(nullptr)) w32::CloseHandle(stop);
}

void CThread::FreeResources() {
  if (startEvent) w32::CloseHandle(startEvent);
  startEvent = nullptr;
  if (HThread) w32::CloseHandle(HThread);
  HThread = nullptr;
  if (csReady) w32::DeleteCriticalSection(&cs);
  csReady = false;
  workerTable.Done();
  DoneDispatchData();
}

bool CThread::Done(bool wait) {
  if (IsCurrent()) wait = false;  // a thread cannot wait for its own end
  // Stopping and whether the stopper waits are set in one step, so that a
  // thread ending on its own sees both or neither.
  DWORD cur = flags.load();
  DWORD next;
  do {
    if (cur & tfStopping) return false;
    next = cur | tfStopping;
    next = wait ? (next | tfStopperWaits) : (next & ~tfStopperWaits);
  } while (!flags.compare_exchange_weak(cur, next));
  if (!HThread) {
    FreeResources();  // never started: nothing runs that could use them
    return true;
  }
  w32::SetEvent(startEvent);
  w32::SetEvent(stopEvent.load());
  if (!wait) return false;  // the thread frees everything and itself when it ends
  w32::WaitForSingleObject(HThread, w32::INFINITE);
  FreeResources();
  return true;
}

}  // namespace vwthread
