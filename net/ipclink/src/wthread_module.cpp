// Module state of the worker threads: the module lock, the window class and
// procedure, the counted-message table, the handler registry and the
// default dispatcher.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <new>

#include "rtbase/convert.h"
#include "rtbase/storage.h"
#include "rtbase/timing.h"
#include "utilkit/storage_new.h"
#include "w32/module.h"
#include "w32/thread.h"
#include "w32/window.h"
#include "wthread_internal.h"

namespace vwthread {

namespace {

// One entry of the counted-message table. The handler is kept beside the
// message so that a handler whose window goes away can take back what can
// no longer be delivered.
struct TDoneSafeEntry {
  DWORD key;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  CMessageHandler* handler;
};

struct TModuleState {
  w32::HINSTANCE instance = nullptr;
  w32::ATOM atom = 0;
  char16_t className[64] = {};
  w32::CRITICAL_SECTION* lock = nullptr;
  TDoneSafeEntry* table = nullptr;
  DWORD tableCapacity = 0;
  DWORD tableCount = 0;
  DWORD lastKey = 0;
  vlist::CBList registry;
};

TModuleState& State() {
  static TModuleState* s = new TModuleState;  // lives to the end of the process
  return *s;
}

std::atomic<CDispatcher*> g_default{nullptr};
std::mutex g_defaultLock;  // creation of the default dispatcher
std::atomic<DWORD> g_initCalls{0};

// Runs the module start when the library is loaded. The stop is not run
// from here: the library is unloaded only when the process ends, and by
// then the platform layer has already dropped the per-thread state that
// stopping the dispatcher threads needs. Hosts stop the network layers with
// UserDone before they end; threads left running end with the process.
struct TModuleLoader {
  TModuleLoader() { __INIT(w32::GetModuleHandleW(nullptr)); }
};
TModuleLoader g_loader;

void EnsureLock() {
  TModuleState& s = State();
  if (!s.lock) {
    rtbase::StorageAllocate(s.lock, sizeof(w32::CRITICAL_SECTION));
    new (s.lock) w32::CRITICAL_SECTION{};
    w32::InitializeCriticalSection(s.lock);
  }
}

}  // namespace

namespace detail {

w32::CRITICAL_SECTION* ModuleLock() {
  EnsureLock();
  return State().lock;
}

vlist::CBList& HandlerRegistry() { return State().registry; }

void Violated(const char* expression) {
  std::fprintf(stderr, "Assertion failed in module vwthread: %s\n", expression);
  std::fflush(stderr);
}

w32::HINSTANCE ModuleInstance() { return State().instance; }

CThread*& CurrentThread() {
  thread_local CThread* current = nullptr;
  return current;
}

std::atomic<CDispatcher*>& DefaultDispatcher() { return g_default; }

DWORD ForgetDoneSafeMessagesOf(CMessageHandler* h) {
  TModuleState& s = State();
  DWORD kept = 0;
  DWORD removed = 0;
  for (DWORD i = 0; i < s.tableCount; ++i) {
    if (s.table[i].handler == h) {
      ++removed;
    } else {
      s.table[kept++] = s.table[i];
    }
  }
  s.tableCount = kept;
  return removed;
}

w32::LRESULT WindowProc(w32::HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return w32::DefWindowProcW(hwnd, msg, wParam, lParam);
  w32::EnterCriticalSection(ModuleLock());
  auto* handler = reinterpret_cast<CMessageHandler*>(w32::GetWindowLongPtrW(hwnd, w32::GWLP_USERDATA));
  if (!handler) {
    w32::LeaveCriticalSection(ModuleLock());
    return w32::DefWindowProcW(hwnd, msg, wParam, lParam);
  }
  // A message sent while another of this handler's messages runs leaves the
  // busy bit to the outer one.
  DWORD before = handler->flags.fetch_or(hfInWindowProc);
  w32::LeaveCriticalSection(ModuleLock());
  LRESULT result = 0;
  bool handled = handler->ReceiveMsg(msg, wParam, lParam, result);
  if (!(before & hfInWindowProc)) handler->flags.fetch_and(~hfInWindowProc);
  return handled ? result : w32::DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace detail

using namespace detail;

// --- Counted messages ------------------------------------------------------------

DWORD RegisterDoneSafeMessageFor(CMessageHandler* h, UINT msg, WPARAM wParam, LPARAM lParam) {
  ModuleLockGuard guard;
  TModuleState& s = State();
  if (s.tableCount >= s.tableCapacity) {
    TDoneSafeEntry* grown = nullptr;
    rtbase::StorageAllocate(grown, (s.tableCapacity + 4) * sizeof(TDoneSafeEntry));
    if (s.tableCount) rtbase::MemCopy(grown, s.table, s.tableCount * sizeof(TDoneSafeEntry));
    if (s.table) rtbase::StorageFree(s.table);
    s.table = grown;
    s.tableCapacity += 4;
  }
  if (++s.lastKey == 0) s.lastKey = 1;  // 0 is never a key
  s.table[s.tableCount++] = TDoneSafeEntry{s.lastKey, msg, wParam, lParam, h};
  return s.lastKey;
}

DWORD RegisterDoneSafeMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return RegisterDoneSafeMessageFor(nullptr, msg, wParam, lParam);
}

bool GetAndForgetDoneSafeMessage(DWORD key, UINT& msg, WPARAM& wParam, LPARAM& lParam) {
  ModuleLockGuard guard;
  TModuleState& s = State();
  for (DWORD i = 0; i < s.tableCount; ++i) {
    if (s.table[i].key != key) continue;
    msg = s.table[i].message;
    wParam = s.table[i].wParam;
    lParam = s.table[i].lParam;
    for (DWORD j = i + 1; j < s.tableCount; ++j) s.table[j - 1] = s.table[j];
    --s.tableCount;
    return true;
  }
  return false;
}

DWORD WorkerIdleRetryDelay(WPARAM retries) {
  if (retries < kWorkerIdleYields) return 0;
  const WPARAM doublings = retries - kWorkerIdleYields;
  return doublings >= 5 ? kWorkerIdleRetryMaxMs : std::min<DWORD>(kWorkerIdleRetryMaxMs, DWORD(1) << doublings);
}

DWORD DoneSafeMessageTableCount() {
  ModuleLockGuard guard;
  return State().tableCount;
}

// --- Window class -------------------------------------------------------------------

void CreateWndClass() {
  ModuleLockGuard guard;
  TModuleState& s = State();
  if (s.atom) return;
  DWORD t1 = static_cast<DWORD>(rtbase::ReadCounter());
  w32::Sleep(0);
  DWORD t2 = static_cast<DWORD>(rtbase::ReadCounter());
  DWORD v = t1 * (t1 - 13) - t2;
  static constexpr char16_t kPrefix[] = u"DispatcherQuorvikLabClass";
  constexpr DWORD kPrefixLen = sizeof(kPrefix) / sizeof(char16_t) - 1;
  char16_t digits[40] = {};
  bool ok = true;
  rtbase::CardToStrW(v, 39, digits, 9, ok);
  DWORD n = 0;
  for (DWORD i = 0; i < kPrefixLen; ++i) s.className[n++] = kPrefix[i];
  for (DWORD i = 0; digits[i] && n < 63; ++i) s.className[n++] = digits[i];
  s.className[n] = 0;

  w32::WNDCLASSW wc{};
  wc.style = w32::CS_VREDRAW | w32::CS_HREDRAW | w32::CS_DBLCLKS;
  wc.lpfnWndProc = &WindowProc;
  wc.hInstance = s.instance;
  wc.lpszClassName = s.className;
  s.atom = w32::RegisterClassW(&wc);
}

void DestroyWndClass() {
  ModuleLockGuard guard;
  TModuleState& s = State();
  if (!s.atom) return;
  w32::UnregisterClassW(s.className, s.instance);
  s.atom = 0;
}

const char16_t* WndClassName() {
  ModuleLockGuard guard;
  TModuleState& s = State();
  return s.atom ? s.className : u"";
}

// --- Default dispatcher --------------------------------------------------------------

CDispatcher* CreateDefaultDispatcher(bool callerThreadWindow) {
  if (CDispatcher* d = g_default.load()) return d;
  std::lock_guard<std::mutex> guard(g_defaultLock);
  if (CDispatcher* d = g_default.load()) return d;
  auto* d = utilkit::StorageNew<CDispatcher>();
  if (d->Init(callerThreadWindow ? wfCallerThread : 0, 0, 0, 0) != 0) {
    d->Done();  // releases it
    return nullptr;
  }
  g_default.store(d);
  return d;
}

void DoneDefaultDispatcher() {
  CDispatcher* d = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_defaultLock);
    d = g_default.exchange(nullptr);
  }
  if (d) d->Done();
}

bool DefaultDispatcherExists() { return g_default.load() != nullptr; }

DWORD RegisterHandleToWait(CDispatcher* d, w32::HANDLE h, const void* owner, DWORD regFlags,
                           w32::HANDLE event, w32::HWND window, UINT message, WPARAM wParam,
                           LPARAM lParam) {
  if (!d) d = CreateDefaultDispatcher(false);
  if (!d) return w32::GetLastError() ? w32::GetLastError() : w32::ERROR_NOT_ENOUGH_MEMORY;
  return d->RegisterHandle(false, h, owner, regFlags, event, window, message, wParam, lParam);
}

void ForgetHandle(CDispatcher* d, w32::HANDLE h, const void* owner) {
  if (!d) d = g_default.load();
  if (!d) return;
  d->ForgetHandle(h, owner, nullptr);
}

void UserDone() { DoneDefaultDispatcher(); }

void Init_() { g_initCalls.fetch_add(1); }

DWORD InitCallCount() { return g_initCalls.load(); }

// --- Module start and stop -----------------------------------------------------------

void __INIT(w32::HINSTANCE instance) {
  TModuleState& s = State();
  s.instance = instance;
  g_default.store(nullptr);
  s.atom = 0;
  EnsureLock();
  if (!s.table) {
    s.tableCapacity = 0;
    s.tableCount = 0;
  }
}

void __DONE() {
  TModuleState& s = State();
  if (CDispatcher* d = g_default.load()) {
    if (d->workerCount.load() > 1) {
      std::fprintf(stderr, "vwthread: %u workers still registered when the module stops\n",
                   static_cast<unsigned>(d->workerCount.load() - 1));
    }
  }
  DoneDefaultDispatcher();
  if (!s.lock) return;
  {
    ModuleLockGuard guard;
    if (!s.registry.IsEmpty()) {
      std::fprintf(stderr, "vwthread: %u message handlers still have windows when the module stops\n",
                   static_cast<unsigned>(s.registry.count));
      s.registry.Reset();
    }
    if (s.table) rtbase::StorageFree(s.table);
    s.tableCapacity = 0;
    s.tableCount = 0;
  }
  DestroyWndClass();
  w32::DeleteCriticalSection(s.lock);
  rtbase::StorageFree(s.lock);
}

}  // namespace vwthread
