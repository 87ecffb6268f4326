// Message handlers (a hidden window each, counted messages) and workers
// (handlers placed into the threads of a dispatcher, delayed destruction).
#include "rtbase/storage.h"
#include "w32/thread.h"
#include "w32/window.h"
#include "wthread_internal.h"

namespace vwthread {

using namespace detail;

// --- CMessageHandler --------------------------------------------------------------

DWORD CMessageHandler::Init() {
  CreateHWNDInternal();
  return Initialize();
}

DWORD CMessageHandler::Initialize() { return 0; }

void CMessageHandler::Done() { DestroyHWNDInternal(); }

void CMessageHandler::CreateHWND() {
  CreateWndClass();
  if (hwnd.load() != nullptr) {
    Violated("HWND == 0");
    return;
  }
  w32::HWND w = w32::CreateWindowExW(w32::WS_EX_TOOLWINDOW, WndClassName(), u"", 0, -1, -1, 0, 0,
                                     nullptr, nullptr, ModuleInstance(), nullptr);
  hwnd.store(w);
}

void CMessageHandler::DestroyHWND() {
  w32::HWND w = hwnd.load();
  if (w) w32::DestroyWindow(w);
  hwnd.store(nullptr);
}

void CMessageHandler::CreateHWNDInternal() {
  ModuleLockGuard guard;
  CreateHWND();
  w32::HWND w = hwnd.load();
  if (!w) return;  // no window: posts fail and nothing is received
  w32::SetWindowLongPtrW(w, w32::GWLP_USERDATA, reinterpret_cast<w32::LONG_PTR>(this));
  HandlerRegistry().Append(this);
}

void CMessageHandler::DestroyHWNDInternal() {
  ModuleLockGuard guard;
  w32::HWND w = hwnd.load();
  if (w) w32::SetWindowLongPtrW(w, w32::GWLP_USERDATA, 0);
  DestroyHWND();
  if (HandlerRegistry().Locate(this)) HandlerRegistry().Remove();
  // The window took its queued messages with it: counted messages that can
  // no longer arrive must not keep the handler busy.
  DWORD lost = ForgetDoneSafeMessagesOf(this);
  if (lost) DoneSafeMessageCount.fetch_sub(lost);
}

bool CMessageHandler::ReceiveMsg(UINT msg, WPARAM, LPARAM lParam, LRESULT& result) {
  if (msg != WM_DONESAFE) return false;
  UINT realMsg = 0;
  WPARAM realW = 0;
  LPARAM realL = 0;
  if (!GetAndForgetDoneSafeMessage(static_cast<DWORD>(lParam), realMsg, realW, realL)) {
    Violated("FALSE");
    return false;
  }
  bool handled = ReceiveMsg(realMsg, realW, realL, result);
  DoneBlockingMessageProcessed();
  return handled;
}

bool CMessageHandler::PostMessageA(UINT msg, WPARAM wParam, LPARAM lParam) {
  w32::HWND w = hwnd.load();
  return w && w32::PostMessageW(w, msg, wParam, lParam);
}

bool CMessageHandler::PostDoneSafeMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  w32::HWND w = hwnd.load();
  if (!w) return false;
  DoneSafeMessageCount.fetch_add(1);
  DWORD key = RegisterDoneSafeMessageFor(this, msg, wParam, lParam);
  if (w32::PostMessageW(w, WM_DONESAFE, 0, static_cast<LPARAM>(key))) return true;
  // Not delivered: take the entry back unless the window's destruction
  // already did (which then also took back the count).
  UINT m;
  WPARAM wp;
  LPARAM lp;
  if (GetAndForgetDoneSafeMessage(key, m, wp, lp)) DoneSafeMessageCount.fetch_sub(1);
  return false;
}

bool CMessageHandler::PostDoneBlockingMessage(w32::HWND window, UINT msg, WPARAM wParam,
                                              LPARAM lParam) {
  DoneSafeMessageCount.fetch_add(1);
  if (w32::PostMessageW(window, msg, wParam, lParam)) return true;
  DoneSafeMessageCount.fetch_sub(1);
  return false;
}

void CMessageHandler::DoneBlockingMessageProcessed() {
  DWORD c = DoneSafeMessageCount.load();
  while (true) {
    if (c == 0) {
      Violated("DoneSafeMessageCount > 0");
      return;
    }
    if (DoneSafeMessageCount.compare_exchange_weak(c, c - 1)) return;
  }
}

bool CMessageHandler::CheckPendingMessage() const {
  return (flags.load() & hfInWindowProc) || DoneSafeMessageCount.load() > 0;
}

void ReleaseStorage(CMessageHandler* h) {
  if (!h) return;
  void* block = dynamic_cast<void*>(h);  // the start of the most derived object
  h->~CMessageHandler();
  rtbase::StorageFree(block);
}

// --- CWorker -------------------------------------------------------------------------

DWORD CWorker::Init(CDispatcher* d, DWORD initFlags) {
  DWORD add = initFlags & wfInitMask;
  if (!(add & wfThreadClassMask)) add |= wfSmallThread;
  flags.fetch_or(add);
  if (flags.load() & wfCallerThread) return CMessageHandler::Init();
  if (!d) d = CreateDefaultDispatcher(false);
  if (!d) {
    DWORD e = w32::GetLastError();
    return e ? e : w32::ERROR_NOT_ENOUGH_MEMORY;
  }
  DWORD status = d->RegisterWorker(this);
  if (status != 0) return status;
  return Initialize();
}

void CWorker::Finalize() {
  DWORD before = flags.fetch_or(wfFinalized);
  if (before & wfFinalized) return;
  if (before & wfCallerThread) return;
  if (CDispatcher* d = dispatcher.load()) d->ForgetWorker(this);
}

void CWorker::Done() {
  DWORD before = flags.fetch_or(wfDone);
  if (before & wfDone) return;
  if (!(before & wfFinalized)) Finalize();
  if (before & wfCallerThread) CMessageHandler::Done();
}

bool CWorker::DelayedDoneAndFree(bool now, bool free) {
  if (!CheckPendingMessage()) {
    if (now || free || (flags.load() & wfCallerThread)) {
      Finalize();
      Done();
      if (free) ReleaseStorage(this);
      return true;
    }
    if (!dispatcher.load()) {
      if (free) ReleaseStorage(this);
      return true;
    }
  }
  DWORD before = flags.fetch_or(wfDelayedDone);
  if (before & wfDelayedDone) {
    flags.fetch_or(wfDelayedDoneAgain);
  } else if (!PostThreadControlMessage(TM_WORKERIDLE, 0, reinterpret_cast<LPARAM>(this))) {
    // Nobody will look at the worker again: let a later call try anew.
    flags.fetch_and(~wfDelayedDone);
  }
  return false;
}

bool CWorker::DestroyedByDispatcher() const { return (flags.load() & wfDelayedDone) != 0; }

bool CWorker::PostThreadControlMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  CThread* t = thread.load();
  if (!t) return false;
  return w32::PostThreadMessageW(t->threadId, msg, wParam, lParam) != 0;
}

}  // namespace vwthread
