/*
 * Runs Win32-style threads on pthreads and keeps a ThreadState for each thread that uses the
 * layer. CreateThread passes a StartInfo to Trampoline, which fixes the thread's id, registers its
 * state through CurrentThread, runs the routine, cleans up with EndCurrentThread and then signals
 * the ThreadObject behind the handle. Threads started elsewhere get a state on their first
 * CurrentThread call and lose it when t_holder is destroyed. The registry is shared between
 * threads and is reached under WaitLock().
 */
#include "w32/thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "thread_state.h"
#include "w32/sync.h"

namespace w32 {
namespace detail {
namespace {

struct Registry {
  std::unordered_map<DWORD, std::shared_ptr<ThreadState>> threads;  // guarded by WaitLock()
};
Registry& Reg() {
  // Never deleted, so a thread that ends while statics are being destroyed still finds a live map.
  static Registry* r = new Registry;
  return *r;
}

std::atomic<DWORD> g_nextTid{0x104};

DWORD NewThreadId() {
  for (;;) {
    DWORD id = g_nextTid.fetch_add(4, std::memory_order_relaxed);
    // Steps of 4 from 0x104 wrap to exactly 0, which CurrentThread reads in t_presetTid as "no id
    // yet", so 0 is skipped.
    if (id != 0) return id;
  }
}

thread_local DWORD t_presetTid = 0;

// Ends the thread's state when a thread that used this layer exits without
// going through CreateThread's own clean-up.
struct Holder {
  std::shared_ptr<ThreadState> ts;
  ~Holder() {
    if (ts && !ts->ended) EndCurrentThread();
  }
};
thread_local Holder t_holder;

class ThreadObject : public SignalObject {
 public:
  explicit ThreadObject(DWORD id) : tid(id) {}
  const DWORD tid;
  std::atomic<pid_t> osTid{0};      // the system's id of the running thread
  std::atomic<int> priority{0};     // THREAD_PRIORITY_*
  void Finish(DWORD code) {
    // The code and the signal change in one step, so a waiter let through finds the final code.
    ChangeState([&] {
      exitCode_ = code;
      signaled_ = true;
    });
  }
  DWORD ExitCode() const {
    std::lock_guard<std::mutex> lock(WaitLock());
    return exitCode_;
  }

 private:
  DWORD exitCode_ = STILL_ACTIVE;  // guarded by WaitLock()
};

int NiceOf(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_IDLE: return 19;
    case THREAD_PRIORITY_LOWEST: return 10;
    case THREAD_PRIORITY_BELOW_NORMAL: return 5;
    case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
    case THREAD_PRIORITY_HIGHEST: return -10;
    case THREAD_PRIORITY_TIME_CRITICAL: return -20;
    default: return 0;
  }
}

bool ApplyPriority(pid_t osTid, int priority) {
  return ::setpriority(PRIO_PROCESS, static_cast<id_t>(osTid), NiceOf(priority)) == 0;
}

struct StartInfo {
  std::shared_ptr<ThreadObject> obj;
  LPTHREAD_START_ROUTINE start;
  void* parameter;
};

void* Trampoline(void* p) {
  std::unique_ptr<StartInfo> si(static_cast<StartInfo*>(p));
  t_presetTid = si->obj->tid;
  // Stored before priority is read, while SetThreadPriority writes priority before it reads osTid,
  // so a change made during start-up is applied by at least one side.
  si->obj->osTid.store(static_cast<pid_t>(::syscall(SYS_gettid)));
  if (const int p = si->obj->priority.load()) {
    if (!ApplyPriority(si->obj->osTid.load(), p)) si->obj->priority.store(THREAD_PRIORITY_NORMAL);  // refused
  }
  CurrentThread();
  DWORD code = si->start(si->parameter);
  // Must come before Finish, so that whoever waits on the handle finds the windows released and
  // the mutexes already abandoned.
  EndCurrentThread();
  si->obj->Finish(code);
  return nullptr;
}

}  // namespace

ThreadState& CurrentThread() {
  if (!t_holder.ts) {
    auto ts = std::make_shared<ThreadState>();
    ts->tid = t_presetTid ? t_presetTid : NewThreadId();
    {
      std::lock_guard<std::mutex> lock(WaitLock());
      Reg().threads[ts->tid] = ts;
    }
    t_holder.ts = std::move(ts);
  }
  return *t_holder.ts;
}

std::shared_ptr<ThreadState> FindThreadLocked(DWORD tid) {
  auto& m = Reg().threads;
  auto it = m.find(tid);
  return it == m.end() ? nullptr : it->second;
}

void ForEachThreadLocked(const std::function<void(ThreadState&)>& f) {
  // f must not add or remove registry entries, which could invalidate the loop's iterator.
  for (auto& [tid, ts] : Reg().threads) f(*ts);
}

void EndCurrentThread() {
  std::shared_ptr<ThreadState> ts = t_holder.ts;
  if (!ts || ts->ended) return;
  std::vector<std::shared_ptr<Window>> dropped;
  std::unique_ptr<Queue> queue;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    // t_holder keeps the ended state, so a later CurrentThread call on this thread returns it and
    // registers no new one.
    ts->ended = true;
    Reg().threads.erase(ts->tid);
    ReleaseThreadWindowsLocked(*ts, dropped);
    AbandonMutexesLocked(*ts);
    if (ts->queue) {
      // Sends not yet served are completed as failed and their senders woken; they would otherwise
      // wait for a thread that no longer serves them.
      for (auto& rec : ts->queue->sent) {
        rec->result = 0;
        rec->failed = true;
        rec->done = true;
        NotifyLocked(*rec->sender);
      }
      ts->queue->sent.clear();
      queue = std::move(ts->queue);
    }
  }
  // The queue (with its hook) and the windows go here, outside the lock.
}

}  // namespace detail

using namespace detail;

HANDLE CreateThread(void*, std::size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD creationFlags, DWORD* threadId) {
  if (!start || (creationFlags & CREATE_SUSPENDED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto obj = std::make_shared<ThreadObject>(NewThreadId());
  HANDLE h = AllocHandle(obj);
  if (!h) return nullptr;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize > 0) {
    std::size_t size = std::max<std::size_t>(stackSize, PTHREAD_STACK_MIN);
    // Rounds up to a multiple of 64 KiB: 100000 becomes 131072.
    size = (size + 65535) & ~std::size_t{65535};
    pthread_attr_setstacksize(&attr, size);
  }
  // Once the thread starts, Trampoline owns si and deletes it; it is deleted here only when
  // pthread_create fails.
  auto* si = new StartInfo{obj, start, parameter};
  pthread_t thread;
  int rc = pthread_create(&thread, &attr, &Trampoline, si);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete si;
    CloseHandle(h);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (threadId) *threadId = obj->tid;
  return h;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  auto t = ReferenceHandleAs<ThreadObject>(thread);
  if (!t) return 0;
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  *exitCode = t->ExitCode();
  return 1;
}

DWORD GetThreadId(HANDLE thread) {
  auto t = ReferenceHandleAs<ThreadObject>(thread);
  return t ? t->tid : 0;
}

DWORD GetCurrentThreadId() { return CurrentThread().tid; }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

BOOL SetThreadPriority(HANDLE thread, int priority) {
  auto t = ReferenceHandleAs<ThreadObject>(thread);
  if (!t) return 0;
  const int old = t->priority.exchange(priority);
  const pid_t os = t->osTid.load();
  // While osTid is still 0 the value is only stored, and Trampoline applies it when the thread
  // starts.
  if (os && !ApplyPriority(os, priority)) {
    t->priority.store(old);
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return 1;
}

int GetThreadPriority(HANDLE thread) {
  auto t = ReferenceHandleAs<ThreadObject>(thread);
  return t ? t->priority.load() : THREAD_PRIORITY_NORMAL;
}

void ExitProcess(qk::UINT exitCode) { std::_Exit(static_cast<int>(exitCode)); }

void NameHelperThread(const char* what) {
  char name[16];  // the system's limit, the terminator included
  std::snprintf(name, sizeof name, "%s%s", kHelperThreadPrefix, what);
  pthread_setname_np(pthread_self(), name);
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
  } else if (milliseconds == INFINITE) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

}  // namespace w32
