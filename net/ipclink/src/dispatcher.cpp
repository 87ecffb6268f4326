// The dispatcher: places workers and waited handles into its threads,
// reports signalled handles and finishes delayed destructions.
#include <vector>

#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "w32/thread.h"
#include "w32/window.h"
#include "wthread_internal.h"

namespace vwthread {

using namespace detail;

// --- Handle tree elements ------------------------------------------------------------

qk::INT CWaitHandleElem::Compare(vtree::CAVLTreeElem* other) {
  auto a = reinterpret_cast<std::uintptr_t>(handle);
  auto b = reinterpret_cast<std::uintptr_t>(static_cast<CWaitHandleElem*>(other)->handle);
  return a < b ? -1 : (a > b ? 1 : 0);
}

void CWaitHandleElem::Done() { registrations.DisposeList(); }

namespace {

CWaitHandleElem* FindElem(vtree::CLockedAVLTree& tree, w32::HANDLE h) {
  CWaitHandleElem key;
  key.handle = h;
  vtree::CAVLTreeElem* found = nullptr;
  if (!tree.Find(&key, found)) return nullptr;
  return static_cast<CWaitHandleElem*>(found);
}

void ReleaseElem(CWaitHandleElem* e) {
  e->Done();
  e->~CWaitHandleElem();
  void* block = e;
  rtbase::StorageFree(block);
}

}  // namespace

void StopThread(CThread* t) {
  if (t && t->Done(true)) ReleaseThread(t);
}

// --- Set-up and tear-down -------------------------------------------------------------

DWORD CDispatcher::Init(DWORD initFlags, DWORD largeCap, DWORD smallCap, DWORD handleCap) {
  auto given = [](DWORD v) { return v != 0 && v != 0xFFFFFFFF; };
  if (given(largeCap)) largeCapacity = largeCap;
  if (given(smallCap)) smallCapacity = smallCap;
  if (given(handleCap)) handleCapacity = handleCap;
  // One wait takes at most MAXIMUM_WAIT_HANDLES handles; a larger table
  // would make the wait, and with it the thread, fail.
  if (handleCapacity > w32::MAXIMUM_WAIT_HANDLES) handleCapacity = w32::MAXIMUM_WAIT_HANDLES;
  DWORD f = initFlags & ~wfSmallThread;
  if (!(f & (wfDedicatedThread | wfLargeThread))) f |= wfLargeThread;
  threads.InitLock(nullptr);
  handleTree.InitLock(nullptr);
  return CWorker::Init(this, f);
}

void CDispatcher::Done() {
  if (flags.load() & wfDone) return;
  CWorker::Done();  // forgets the dispatcher's own registration and window

  // Workers still registered are detached in their threads (their
  // ThreadFinalize runs and their windows go), so that none is left
  // pointing at a stopped thread or at this dispatcher.
  std::vector<CWorker*> left;
  {
    ModuleLockGuard guard;
    for (vlist::CBListElem* e = HandlerRegistry().first; e; e = e->next) {
      auto* w = dynamic_cast<CWorker*>(static_cast<CMessageHandler*>(e));
      if (w && w != this && w->dispatcher.load() == this) left.push_back(w);
    }
  }
  std::vector<CWorker*> doomed;
  for (CWorker* w : left) {
    if (CThread* t = w->thread.load()) t->DoneWorkerInThread(w);
    w->dispatcher.store(nullptr);
    workerCount.fetch_sub(1);
    if (w->DestroyedByDispatcher()) doomed.push_back(w);
  }

  for (;;) {
    threads.Lock();
    vlist::CListElem* e = threads.first;
    if (e && threads.Locate(e)) threads.Remove();
    threads.Unlock();
    if (!e) break;
    StopThread(static_cast<CThread*>(e));
  }
  threads.DoneLock();
  // Workers whose destruction was left to this dispatcher go now that no
  // thread can run a message of theirs any more.
  for (CWorker* w : doomed) {
    w->Finalize();
    w->Done();
    ReleaseStorage(w);
  }
  handleTree.DisposeTree();
  handleTree.DoneLock();
  CDispatcher* self = this;
  DefaultDispatcher().compare_exchange_strong(self, nullptr);
  ReleaseStorage(this);
}

bool CDispatcher::ReceiveMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (CMessageHandler::ReceiveMsg(msg, wParam, lParam, result)) return true;
  if (msg != WM_DESTROYWORKER) return false;
  result = 0;
  auto* w = reinterpret_cast<CWorker*>(lParam);
  if (w->CheckPendingMessage()) {
    w32::Sleep(WorkerIdleRetryDelay(0));
    if (w->PostThreadControlMessage(TM_WORKERIDLE, 1, lParam)) return true;
    // No thread is left to drain the worker's messages: nothing can arrive.
  }
  w->Finalize();
  w->Done();
  ReleaseStorage(w);
  return true;
}

// --- Workers ---------------------------------------------------------------------------

DWORD CDispatcher::RegisterWorker(CWorker* w) {
  CThread* t = nullptr;
  threads.Lock();
  DWORD status = GetEmptyThread(t, true, w->flags.load());
  threads.Unlock();
  if (status != 0) return status;
  w->dispatcher.store(this);
  t->InitWorkerInThread(w);
  workerCount.fetch_add(1);
  return 0;
}

void CDispatcher::ReleaseThreadPlace(CThread* t) {
  bool stop = false;
  threads.Lock();
  if (t->Release()) {
    RemoveThread(t);
    stop = true;
  }
  threads.Unlock();
  if (stop) StopThread(t);
}

void CDispatcher::ForgetWorker(CWorker* w) {
  if (CThread* t = w->thread.load()) {
    t->DoneWorkerInThread(w);
    ReleaseThreadPlace(t);
  }
  w->dispatcher.store(nullptr);
  workerCount.fetch_sub(1);
}

// --- Threads ----------------------------------------------------------------------------

DWORD CDispatcher::GetEmptyThread(CThread*& out, bool workerMode, DWORD classFlags) {
  DWORD cls = classFlags & wfThreadClassMask;
  // A worker that takes no place in the worker table reserves none.
  DWORD n = (workerMode && (classFlags & wfUncounted)) ? 0 : 1;
  auto reserve = [&](CThread* t) {
    return workerMode ? t->AbleToAppendWorker(n) : t->AbleToAppendHandle(1);
  };
  if (!(cls & wfDedicatedThread)) {
    for (vlist::CListElem* e = threads.first; e; e = e->next) {
      auto* t = static_cast<CThread*>(e);
      if ((t->flags.load() & cls) && reserve(t)) {
        t->AddRef();
        out = t;
        return 0;
      }
    }
  }
  auto* t = utilkit::StorageNew<CThread>();
  DWORD status = t->Init(this, cls);
  if (status != 0) {
    StopThread(t);
    return status;
  }
  threads.Append(t);
  t->AddRef();
  if (!reserve(t)) {
    Violated("FALSE");
    t->Release();
    RemoveThread(t);
    StopThread(t);
    return 5;
  }
  out = t;
  return 0;
}

void CDispatcher::RemoveThread(CThread* t) {
  if (threads.Locate(t)) threads.Remove();
}

DWORD CDispatcher::ThreadCount() {
  threads.Lock();
  DWORD n = threads.count;
  threads.Unlock();
  return n;
}

bool CDispatcher::IsEmpty() {
  handleTree.Lock();
  bool noHandles = handleTree.count == 0;
  handleTree.Unlock();
  DWORD own = (flags.load() & wfCallerThread) ? 0 : 1;
  return noHandles && workerCount.load() <= own;
}

// --- Waited handles ---------------------------------------------------------------------

DWORD CDispatcher::RegisterHandle(bool ownThread, w32::HANDLE h, const void* owner, DWORD regFlags,
                                  w32::HANDLE event, w32::HWND window, UINT message,
                                  WPARAM wParam, LPARAM lParam) {
  if (!h) return w32::ERROR_INVALID_PARAMETER;
  // A value that cannot be waited on would make the thread's wait fail and
  // end the thread with every worker in it.
  auto obj = w32::ReferenceHandle(h);
  if (!obj || !obj->IsWaitable()) return w32::ERROR_INVALID_HANDLE;

  handleTree.Lock();
  CWaitHandleElem* elem = FindElem(handleTree, h);
  if (!elem) {
    elem = utilkit::StorageNew<CWaitHandleElem>();
    elem->handle = h;
    handleTree.Insert(elem);
    CThread* t = nullptr;
    threads.Lock();
    DWORD status = GetEmptyThread(t, false, ownThread ? wfDedicatedThread : wfLargeThread);
    threads.Unlock();
    if (status != 0) {
      handleTree.Delete(elem);
      handleTree.Unlock();
      return status;
    }
    elem->thread = t;
    t->InitHandleInThread(h);
  }
  auto* reg = utilkit::StorageNew<CWaitRegistration>();
  reg->owner = owner;
  reg->flags = regFlags;
  reg->event = event;
  reg->window = window;
  reg->message = message;
  reg->wParam = wParam;
  reg->lParam = lParam;
  elem->registrations.Append(reg);
  handleTree.Unlock();
  return 0;
}

void CDispatcher::HandleSignalized(w32::HANDLE h) {
  handleTree.Lock();
  CWaitHandleElem* elem = FindElem(handleTree, h);
  if (!elem) {
    handleTree.Unlock();
    return;
  }
  bool oneShot = false;
  for (vlist::CListElem* e = elem->registrations.first; e; e = e->next) {
    auto* r = static_cast<CWaitRegistration*>(e);
    if (r->flags & rfPostMessage) w32::PostMessageW(r->window, r->message, r->wParam, r->lParam);
    if (r->flags & rfSetEvent) w32::SetEvent(r->event);
    if (r->flags & rfOneShot) oneShot = true;
  }
  while (oneShot) {
    CWaitRegistration* first = nullptr;
    for (vlist::CListElem* e = elem->registrations.first; e; e = e->next) {
      auto* r = static_cast<CWaitRegistration*>(e);
      if (r->flags & rfOneShot) {
        first = r;
        break;
      }
    }
    if (!first) break;
    if (ForgetHandle(h, nullptr, first)) break;  // the element is gone
  }
  handleTree.Unlock();
}

bool CDispatcher::ForgetHandle(w32::HANDLE h, const void* owner, CWaitRegistration* registration) {
  if (!h) return false;
  handleTree.Lock();
  CWaitHandleElem* elem = FindElem(handleTree, h);
  if (!elem) {
    handleTree.Unlock();
    return false;
  }
  vlist::CList& regs = elem->registrations;
  for (vlist::CListElem* e = regs.first; e;) {
    vlist::CListElem* next = e->next;
    auto* r = static_cast<CWaitRegistration*>(e);
    // A given registration is removed alone; otherwise every one of owner.
    bool match = registration ? r == registration : r->owner == owner;
    if (match && regs.Locate(e)) {
      regs.Remove();
      void* block = r;
      rtbase::StorageFree(block);
      if (registration) break;
    }
    e = next;
  }
  bool removed = false;
  if (regs.IsEmpty()) {
    vtree::CAVLTreeElem* out = nullptr;
    handleTree.Remove(elem, out);
    removed = true;
  }
  handleTree.Unlock();
  if (!removed) return false;

  if (CThread* t = elem->thread) {
    t->DoneHandleInThread(h);
    ReleaseThreadPlace(t);
  }
  ReleaseElem(elem);
  return true;
}

}  // namespace vwthread
