// Message queues, windows and timers. All their state is guarded by
// WaitLock(); window procedures, timer procedures and wake hooks are always
// called with it released.
#include "w32/message.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <optional>
#include <thread>

#include "thread_state.h"
#include "w32/clock.h"
#include "w32/sync.h"
#include "w32/thread.h"
#include "w32/timer.h"
#include "w32/window.h"

namespace w32 {
namespace detail {
namespace {

// Posted messages a queue holds at most, as in Win32.
constexpr std::size_t kMaxPosted = 10000;

// What the windows of all threads share, as against the queue that each thread has for itself.
// Every access needs WaitLock().
struct WindowState {
  HandleTable<Window> windows{1};
  std::vector<std::shared_ptr<WndClass>> classes;
  ATOM nextAtom = 0xC000;
  UINT_PTR nextThreadTimerId = 1;
  // Timer watcher: makes the wake hooks of hooked queues fire for timers.
  bool watcherRunning = false;
  std::condition_variable watcherCv;
};

WindowState& State() {
  // Left on the heap for the life of the process: the detached watcher thread may still use it
  // while static objects are being destroyed.
  static WindowState* s = new WindowState;
  return *s;
}

HWND ToHwnd(std::uintptr_t v) { return reinterpret_cast<HWND>(v); }

// A class may be named by its atom, passed in place of the pointer. Such small values must not be
// dereferenced, so this test comes before any look at the text.
bool IsAtomName(LPCWSTR name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

bool SameClassName(const std::u16string& a, LPCWSTR b) {
  std::size_t n = 0;
  for (; b[n]; ++n) {
    if (n >= a.size()) return false;
    char16_t x = a[n], y = b[n];
    // Only the letters a to z are folded, so "Edit" and "EDIT" are the same class, while accented
    // letters must match exactly. The final length test keeps a mere beginning from matching a
    // longer name.
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return n == a.size();
}

std::shared_ptr<WndClass> FindClassLocked(LPCWSTR name) {
  if (!name) return nullptr;
  for (auto& c : State().classes) {
    if (IsAtomName(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name))
                         : SameClassName(c->name, name))
      return c;
  }
  return nullptr;
}

bool Matches(const MSG& m, HWND filter, UINT minFilter, UINT maxFilter) {
  // HWND_THREAD_MESSAGES selects messages without a window, while a null filter takes any. A
  // message range of 0 to 0 means no limit.
  if (filter == HWND_THREAD_MESSAGES) {
    if (m.hwnd != nullptr) return false;
  } else if (filter && m.hwnd != filter) {
    return false;
  }
  if (minFilter == 0 && maxFilter == 0) return true;
  return m.message >= minFilter && m.message <= maxFilter;
}

MSG MakeMsg(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  return m;
}

void CallHook(const std::shared_ptr<QueueWakeHook>& hook) {
  // Must run without WaitLock(), as a hook may call back into these functions. The shared pointer
  // keeps the hook alive even if it is replaced during the call.
  if (hook && *hook) (*hook)();
}

// Puts a posted message into a live thread's queue. Returns false when the
// queue is full.
bool PostLocked(ThreadState& ts, const MSG& m, std::shared_ptr<QueueWakeHook>& hook) {
  Queue& q = EnsureQueueLocked(ts);
  // Tested before anything changes, so a refused message leaves no trace: no bits set, nobody
  // woken and no hook handed out.
  if (q.posted.size() >= kMaxPosted) return false;
  q.posted.push_back(m);
  q.newBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  NotifyLocked(ts);
  // The hook is only handed out here; the caller runs it after letting go of the lock.
  hook = q.hook;
  return true;
}

// Calls the current procedure of a window (lock released around the call).
LRESULT CallWindowLocked(std::unique_lock<std::mutex>& lock, HWND hwnd, UINT msg, WPARAM wParam,
                         LPARAM lParam) {
  auto w = FindWindowLocked(hwnd);
  if (!w || !w->proc) return 0;
  // The procedure is read anew for each call, so a replacement by SetWindowLongPtrW counts from
  // the next message on. The procedure may destroy windows or post messages while the lock is
  // free, so callers must look up again whatever they found before. A missing window answers 0,
  // just as a procedure might.
  WNDPROC proc = w->proc;
  lock.unlock();
  LRESULT r = proc(hwnd, msg, wParam, lParam);
  lock.lock();
  return r;
}

// Validates a window filter of GetMessageW/PeekMessageW for thread ts.
bool FilterValidLocked(ThreadState& ts, HWND filter) {
  if (!filter || filter == HWND_THREAD_MESSAGES) return true;
  auto w = FindWindowLocked(filter);
  // A thread may read messages only for windows it owns.
  return w && w->ownerTid == ts.tid;
}

// One read of the queue: serves sent messages, then takes the first
// matching posted message, WM_QUIT, or a due timer. False when none.
bool TakeMessageLocked(ThreadState& ts, std::unique_lock<std::mutex>& lock, MSG* out, HWND filter,
                       UINT minFilter, UINT maxFilter, bool remove) {
  // Sent messages run first and are not returned to the reader. This loop releases the lock, so
  // the queue is looked through only afterwards, and from then on the lock stays held.
  while (ServeSentLocked(ts, lock)) {
  }
  Queue& q = *ts.queue;
  UpdateTimersLocked(q, Clock::now());
  q.newBits = 0;  // everything in the queue now counts as seen
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (Matches(*it, filter, minFilter, maxFilter)) {
      *out = *it;
      if (remove) q.posted.erase(it);
      return true;
    }
  }
  // WM_QUIT is a flag, so it comes up only when no posted message matches. The message range is
  // left out of the test, so it cannot hide the quit, but a filter for one window does.
  if (q.quit && Matches(MakeMsg(nullptr, WM_QUIT, 0, 0), filter, 0, 0)) {
    *out = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
    if (remove) q.quit = false;
    return true;
  }
  for (auto& t : q.timers) {
    if (!t.ready) continue;
    // WM_TIMER is made when it is read, not queued, so a timer has at most one tick waiting. Its
    // procedure travels in lParam, for DispatchMessageW to find.
    MSG m = MakeMsg(t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc));
    if (!Matches(m, filter, minFilter, maxFilter)) continue;
    *out = m;
    // A look without removal leaves the timer ready, so the next read finds the same tick again.
    if (remove) {
      t.ready = false;
      // The timer counts again: the watcher must see its next due time.
      if (q.hook) NotifyTimerWatcherLocked();
    }
    return true;
  }
  return false;
}

// The queue that holds the timers of hwnd (or the caller's, for null).
Queue* TimerQueueLocked(ThreadState& self, HWND hwnd, ThreadState** owner) {
  // A timer lives in the queue of the thread that owns its window, even when another thread sets
  // or kills it. On null the owner is not filled in.
  if (!hwnd) {
    *owner = &self;
    return &EnsureQueueLocked(self);
  }
  auto w = FindWindowLocked(hwnd);
  if (!w) return nullptr;
  auto ts = FindThreadLocked(w->ownerTid);
  if (!ts) return nullptr;
  *owner = ts.get();
  return &EnsureQueueLocked(*ts);
}

void WatcherLoop() {
  NameHelperThread("messages");
  WindowState& s = State();
  // Watches the timers of queues that have a wake hook, whose threads may wait somewhere other
  // than in GetMessageW. The lock is free only while waiting and while hooks run.
  std::unique_lock<std::mutex> lock(WaitLock());
  for (;;) {
    auto now = Clock::now();
    auto next = Clock::time_point::max();
    bool anyHook = false;
    std::vector<std::shared_ptr<QueueWakeHook>> due;
    ForEachThreadLocked([&](ThreadState& ts) {
      if (!ts.queue || !ts.queue->hook) return;
      anyHook = true;
      bool became = false;
      next = std::min(next, UpdateTimersLocked(*ts.queue, now, &became));
      if (became) {
        due.push_back(ts.queue->hook);
        NotifyLocked(ts);
      }
    });
    if (!anyHook) {
      // The flag is cleared under the same lock under which the watcher saw that no hook is left,
      // so a hook set later finds it false and starts a new thread.
      s.watcherRunning = false;
      return;
    }
    if (!due.empty()) {
      // The hooks were copied into due so that they can run unlocked. Queues and timers may change
      // meanwhile, so the loop starts over and does not wait on the old time.
      lock.unlock();
      for (auto& h : due) CallHook(h);
      due.clear();
      lock.lock();
      continue;
    }
    // Without a time to wait for, only a notification helps: a new hook, a set timer or a tick
    // that was read. An early wake does no harm, as everything is worked out again.
    if (next == Clock::time_point::max())
      s.watcherCv.wait(lock);
    else
      s.watcherCv.wait_until(lock, next);
  }
}

}  // namespace

Queue& EnsureQueueLocked(ThreadState& ts) {
  // A queue comes into being at a thread's first use of messages. Until then PostThreadMessageW to
  // that thread fails.
  if (!ts.queue) ts.queue = std::make_unique<Queue>();
  return *ts.queue;
}

std::shared_ptr<Window> FindWindowLocked(HWND hwnd) {
  return State().windows.Get(reinterpret_cast<std::uintptr_t>(hwnd));
}

Clock::time_point UpdateTimersLocked(Queue& q, Clock::time_point now, bool* becameReady) {
  // Stays at the maximum when no timer is counting. Timers already ready are left out, since a
  // reader need not be woken for them again.
  auto next = Clock::time_point::max();
  for (auto& t : q.timers) {
    if (!t.ready && now >= t.nextDue) {
      t.ready = true;
      q.newBits |= QS_TIMER;
      if (becameReady) *becameReady = true;
      const auto period = std::chrono::milliseconds(t.period);
      auto late = now - t.nextDue;
      // Missed ticks melt into one and the rhythm is kept: with period 100, due at 1000 and seen
      // at 1250, late / period is 2 and the next due time is 1300. The period must not be 0, which
      // the clamp in SetTimer ensures.
      t.nextDue += period * (late / period + 1);
    }
    if (!t.ready) next = std::min(next, t.nextDue);
  }
  return next;
}

UINT CurrentBitsLocked(const Queue& q) {
  // What the queue holds now, worked out from its contents. newBits, by contrast, tells what has
  // arrived since the last look.
  UINT bits = 0;
  if (!q.posted.empty() || q.quit) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (!q.sent.empty()) bits |= QS_SENDMESSAGE;
  for (auto& t : q.timers)
    if (t.ready) {
      bits |= QS_TIMER;
      break;
    }
  return bits;
}

bool ServeSentLocked(ThreadState& ts, std::unique_lock<std::mutex>& lock) {
  bool any = false;
  while (ts.queue && !ts.queue->sent.empty()) {
    auto rec = ts.queue->sent.front();
    // Taken off before the procedure runs: that procedure may itself wait and serve sends, and
    // must not meet the same record again.
    ts.queue->sent.pop_front();
    any = true;
    LRESULT r = 0;
    auto w = FindWindowLocked(rec->hwnd);
    // The window may have been destroyed since the message was sent; the record then fails, so
    // that the sender stops waiting.
    if (w && w->ownerTid == ts.tid && w->proc) {
      WNDPROC proc = w->proc;
      // A count and not a flag, as a served procedure can send a message of its own and serve
      // another while it waits. InSendMessage reads it.
      ++ts.servingSends;
      lock.unlock();
      r = proc(rec->hwnd, rec->msg, rec->wParam, rec->lParam);
      lock.lock();
      --ts.servingSends;
    } else {
      rec->failed = true;
    }
    rec->result = r;
    // Set after the result and under the lock, so a sender that sees done also sees the answer. A
    // sender that gave up does not matter here, as the record is shared.
    rec->done = true;
    NotifyLocked(*rec->sender);
  }
  return any;
}

void ReleaseThreadWindowsLocked(ThreadState& ts, std::vector<std::shared_ptr<Window>>& dropped) {
  WindowState& s = State();
  // The handles are collected first, because taking windows out during ForEach would change the
  // table being walked.
  std::vector<std::uintptr_t> mine;
  s.windows.ForEach([&](std::uintptr_t v, const std::shared_ptr<Window>& w) {
    if (w->ownerTid == ts.tid) mine.push_back(v);
  });
  for (auto v : mine) {
    auto w = s.windows.Remove(v);
    if (w) {
      --w->cls->windows;
      // The windows go to the caller, so their last references need not end inside this function.
      // No WM_DESTROY is sent for them.
      dropped.push_back(std::move(w));
    }
  }
}

void NotifyTimerWatcherLocked() {
  WindowState& s = State();
  if (s.watcherRunning) {
    s.watcherCv.notify_all();
    return;
  }
  // Set before the thread exists, still under the lock, so a second call cannot start another one.
  // The new thread waits for the lock until the caller lets go.
  s.watcherRunning = true;
  std::thread(WatcherLoop).detach();
}

}  // namespace detail

using namespace detail;

// --- Registered messages ------------------------------------------------------

UINT RegisterWindowMessageA(const char* name) {
  constexpr UINT kFirst = 0xC000, kLast = 0xFFFF;
  constexpr std::size_t kMaxName = 255;
  // Looks at no more than 256 bytes, enough to tell that a name is too long.
  const std::size_t n = name != nullptr ? strnlen(name, kMaxName + 1) : 0;
  if (n == 0 || n > kMaxName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The key is in capitals, so names that differ only in the case of a to z get the same number.
  std::string key(name, n);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  static std::mutex lock;
  static std::map<std::string, UINT> numbers;
  std::lock_guard<std::mutex> hold(lock);
  if (auto it = numbers.find(key); it != numbers.end()) return it->second;
  // The range holds 0x4000 numbers, and the last free one is given at size 0x3FFF. Names are not
  // taken out again, so the size also shows the next free number.
  if (numbers.size() > kLast - kFirst) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const UINT number = kFirst + UINT(numbers.size());
  numbers.emplace(std::move(key), number);
  return number;
}

// --- Posting and sending ------------------------------------------------------

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd == HWND_BROADCAST) {
    // Every top-level window whose thread still lives; a full queue misses
    // the message as it would in the system.
    std::vector<std::shared_ptr<QueueWakeHook>> hooks;
    {
      std::lock_guard<std::mutex> lock(WaitLock());
      State().windows.ForEach([&](std::uintptr_t v, const std::shared_ptr<Window>& w) {
        if (!w->topLevel || w->destroying) return;
        auto ts = FindThreadLocked(w->ownerTid);
        std::shared_ptr<QueueWakeHook> hook;
        // Hooks are gathered here and called after the lock is released.
        if (ts && PostLocked(*ts, MakeMsg(ToHwnd(v), msg, wParam, lParam), hook) && hook) hooks.push_back(hook);
      });
    }
    for (auto& h : hooks) CallHook(h);
    return 1;
  }
  if (!hwnd) {
    // A thread message to the calling thread, which gets a queue for it.
    ThreadState& self = CurrentThread();
    {
      std::lock_guard<std::mutex> lock(WaitLock());
      // The lock ends with this block, as PostThreadMessageW takes it itself and the mutex cannot
      // be taken twice.
      EnsureQueueLocked(self);
    }
    return PostThreadMessageW(self.tid, msg, wParam, lParam);
  }
  std::shared_ptr<QueueWakeHook> hook;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    auto w = FindWindowLocked(hwnd);
    auto ts = w ? FindThreadLocked(w->ownerTid) : nullptr;
    if (!ts) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (!PostLocked(*ts, MakeMsg(hwnd, msg, wParam, lParam), hook)) {
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return 0;
    }
  }
  CallHook(hook);
  return 1;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<QueueWakeHook> hook;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    auto ts = FindThreadLocked(threadId);
    // A thread that has not used messages yet has no queue, and one is not made for it from
    // outside.
    if (!ts || !ts->queue) {
      SetLastError(ERROR_INVALID_THREAD_ID);
      return 0;
    }
    if (!PostLocked(*ts, MakeMsg(nullptr, msg, wParam, lParam), hook)) {
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return 0;
    }
  }
  CallHook(hook);
  return 1;
}

namespace {

// The send that SendMessageW and SendMessageTimeoutW share. The message is
// queued for the window's thread and the caller waits until it ran, until
// `deadline` (none: no limit), serving the messages sent to it unless
// `block`. Answers whether the procedure ran; *result its answer, *error
// the failure.
bool SendAndWait(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool block,
                 std::optional<Clock::time_point> deadline, LRESULT* result, DWORD* error) {
  ThreadState& self = CurrentThread();
  std::unique_lock<std::mutex> lock(WaitLock());
  *error = ERROR_INVALID_WINDOW_HANDLE;
  auto w = FindWindowLocked(hwnd);
  if (!w) return false;
  // Within one thread the procedure is called directly. Queueing would leave the thread waiting
  // for itself, and the deadline does not apply.
  if (w->ownerTid == self.tid) {
    *result = CallWindowLocked(lock, hwnd, msg, wParam, lParam);
    return true;
  }

  auto target = FindThreadLocked(w->ownerTid);
  auto me = FindThreadLocked(self.tid);
  if (!target || !target->queue || !me) return false;
  // The sender needs a queue too, so that others can send to it while it waits.
  EnsureQueueLocked(self);
  auto rec = std::make_shared<SendRecord>();
  rec->hwnd = hwnd;
  rec->msg = msg;
  rec->wParam = wParam;
  rec->lParam = lParam;
  rec->sender = me;
  target->queue->sent.push_back(rec);
  target->queue->newBits |= QS_SENDMESSAGE;
  NotifyLocked(*target);
  // Fetched under the lock, called without it. The reply may come in that gap, which is why the
  // loop below tests done before its first wait.
  auto hook = target->queue->hook;
  lock.unlock();
  CallHook(hook);
  lock.lock();
  // Serve what others send to us while we wait, so that two threads sending
  // to each other both get through.
  while (!rec->done) {
    // Serving releases the lock, so done is tested again before any wait. A blocking send leaves
    // these messages in the queue.
    if (!block && ServeSentLocked(self, lock)) continue;
    if (!deadline) {
      self.wait.cv.wait(lock);
      continue;
    }
    if (Clock::now() < *deadline) {
      self.wait.cv.wait_until(lock, *deadline);
      continue;
    }
    // Out of time: a message still queued is withdrawn; one under way
    // finishes in its thread and nobody reads its result.
    auto owner = FindThreadLocked(w->ownerTid);
    if (owner && owner->queue) {
      auto& sent = owner->queue->sent;
      sent.erase(std::remove(sent.begin(), sent.end(), rec), sent.end());
    }
    *error = ERROR_TIMEOUT;
    return false;
  }
  // The target thread found the window gone; *error still holds the invalid handle set at the
  // start.
  if (rec->failed) return false;
  *result = rec->result;
  return true;
}

}  // namespace

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  DWORD error = 0;
  if (SendAndWait(hwnd, msg, wParam, lParam, false, std::nullopt, &result, &error)) return result;
  SetLastError(error);
  return 0;
}

namespace {

std::atomic<BroadcastSendHook> g_broadcastHook{nullptr};

// A send to every top-level window, then to the hook, within one deadline.
void SendBroadcast(UINT msg, WPARAM wParam, LPARAM lParam, bool block, Clock::time_point deadline) {
  // Handles are copied first, since each send takes the lock itself. A window destroyed in the
  // meantime merely makes its own send fail.
  std::vector<HWND> targets;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    State().windows.ForEach([&](std::uintptr_t v, const std::shared_ptr<Window>& w) {
      if (w->topLevel && !w->destroying) targets.push_back(ToHwnd(v));
    });
  }
  for (HWND h : targets) {
    // All targets share one deadline, so a slow window uses up the time of those after it.
    if (Clock::now() >= deadline) return;
    LRESULT ignored = 0;
    DWORD error = 0;
    SendAndWait(h, msg, wParam, lParam, block, deadline, &ignored, &error);
  }
  if (auto hook = g_broadcastHook.load()) {
    // The hook gets what is left: of 500 ms with 350 spent, it is told 150. With nothing left it
    // is not called.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left > 0) hook(msg, wParam, lParam, static_cast<UINT>(left));
  }
}

}  // namespace

BroadcastSendHook SetBroadcastSendHook(BroadcastSendHook hook) { return g_broadcastHook.exchange(hook); }

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            qk::DWORD_PTR* result) {
  LRESULT answer = 0;
  DWORD error = 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  if (hwnd == HWND_BROADCAST) {
    SendBroadcast(msg, wParam, lParam, (flags & SMTO_BLOCK) != 0, deadline);
    // A broadcast has no single answer, so the result is 0 and the call succeeds even if windows
    // failed or timed out.
    if (result) *result = 0;
    return 1;
  }
  if (!SendAndWait(hwnd, msg, wParam, lParam, (flags & SMTO_BLOCK) != 0, deadline, &answer, &error)) {
    SetLastError(error);
    return 0;
  }
  if (result) *result = static_cast<qk::DWORD_PTR>(answer);
  return 1;
}

BOOL InSendMessage() { return CurrentThread().servingSends > 0 ? 1 : 0; }

// --- Reading --------------------------------------------------------------

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT minFilter, UINT maxFilter) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // Errors answer -1, which is true as a condition, so a message loop should test for more than
    // 0.
    return -1;
  }
  ThreadState& ts = CurrentThread();
  std::unique_lock<std::mutex> lock(WaitLock());
  Queue& q = EnsureQueueLocked(ts);
  if (!FilterValidLocked(ts, hwnd)) {
    lock.unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  for (;;) {
    if (TakeMessageLocked(ts, lock, msg, hwnd, minFilter, maxFilter, true))
      return msg->message == WM_QUIT ? 0 : 1;
    auto next = UpdateTimersLocked(q, Clock::now());
    // The failed read cleared newBits, so the timer bit here means a tick that came since. A ready
    // timer which the filter excludes does not set it again, so the loop sleeps and does not spin.
    if (!q.sent.empty() || (q.newBits & QS_TIMER)) continue;
    if (next == Clock::time_point::max())
      ts.wait.cv.wait(lock);
    else
      ts.wait.cv.wait_until(lock, next);
  }
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT minFilter, UINT maxFilter, UINT removeFlags) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  ThreadState& ts = CurrentThread();
  std::unique_lock<std::mutex> lock(WaitLock());
  EnsureQueueLocked(ts);
  if (!FilterValidLocked(ts, hwnd)) {
    lock.unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Returns without waiting for a message, but messages sent by other threads are served even when
  // the answer is 0.
  return TakeMessageLocked(ts, lock, msg, hwnd, minFilter, maxFilter, (removeFlags & PM_REMOVE) != 0) ? 1
                                                                                                     : 0;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  ThreadState& ts = CurrentThread();
  std::unique_lock<std::mutex> lock(WaitLock());
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    // Only a procedure that a live timer of this thread was set with is
    // called: the lParam of a posted message is not trusted.
    TIMERPROC proc = nullptr;
    if (ts.queue) {
      for (auto& t : ts.queue->timers)
        if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
          proc = t.proc;
    }
    // The timer procedure runs unlocked. If the timer was killed after its message was read, no
    // match is found and nothing is called.
    lock.unlock();
    if (proc) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  // Thread messages have no window and so no procedure; the loop that read them has to handle them
  // itself.
  if (!msg->hwnd) return 0;
  auto w = FindWindowLocked(msg->hwnd);
  if (!w || w->ownerTid != ts.tid) {
    lock.unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return CallWindowLocked(lock, msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  ThreadState& ts = CurrentThread();
  std::shared_ptr<QueueWakeHook> hook;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    Queue& q = EnsureQueueLocked(ts);
    // A second call before the quit is read only replaces the exit code, so one WM_QUIT comes out.
    q.quit = true;
    q.quitCode = exitCode;
    q.newBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    hook = q.hook;
  }
  CallHook(hook);
}

BOOL WaitMessage() {
  DWORD r = WaitCore({}, false, INFINITE, true, QS_ALLINPUT, false);
  return r == WAIT_OBJECT_0 ? 1 : 0;
}

DWORD GetQueueStatus(UINT flags) {
  ThreadState& ts = CurrentThread();
  std::lock_guard<std::mutex> lock(WaitLock());
  Queue& q = EnsureQueueLocked(ts);
  UpdateTimersLocked(q, Clock::now());
  flags &= 0xFFFF;
  // The high half is what waits now, the low half what is new, each cut to the kinds asked for.
  // One unseen posted message asked about with QS_POSTMESSAGE gives that bit in both halves; a
  // second call gives it only in the high half.
  DWORD result = ((CurrentBitsLocked(q) & flags) << 16) | (q.newBits & flags);
  q.newBits &= ~flags;
  return result;
}

BOOL SetQueueWakeHook(DWORD threadId, QueueWakeHook hook) {
  std::lock_guard<std::mutex> lock(WaitLock());
  auto ts = FindThreadLocked(threadId);
  if (!ts || !ts->queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return 0;
  }
  // A shared copy lets a call already under way finish with the old hook, so the old one may still
  // run shortly after it was replaced.
  ts->queue->hook = hook ? std::make_shared<QueueWakeHook>(std::move(hook)) : nullptr;
  // A running watcher is also woken when a hook is removed, so that it can see that none is left
  // and end.
  if (ts->queue->hook || State().watcherRunning) NotifyTimerWatcherLocked();
  return 1;
}

// --- Classes and windows ------------------------------------------------------

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IsAtomName(wc->lpszClassName) ||
      !*wc->lpszClassName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> lock(WaitLock());
  WindowState& s = State();
  if (FindClassLocked(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // Atoms run from 0xC000 to 0xFFFF and go round; those of classes that
  // were unregistered are used again.
  ATOM atom = 0;
  // 0x4000 tries go once round the whole range, so atom is still 0 only when each number is taken.
  for (int tries = 0; tries < 0x4000 && atom == 0; ++tries) {
    const ATOM candidate = s.nextAtom;
    s.nextAtom = candidate == 0xFFFF ? ATOM(0xC000) : ATOM(candidate + 1);
    const bool used = std::any_of(s.classes.begin(), s.classes.end(),
                                  [&](const std::shared_ptr<WndClass>& k) { return k->atom == candidate; });
    if (!used) atom = candidate;
  }
  if (atom == 0) {  // every atom used
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto c = std::make_shared<WndClass>();
  c->name = wc->lpszClassName;
  c->atom = atom;
  c->proc = wc->lpfnWndProc;
  c->style = wc->style;
  c->instance = wc->hInstance;
  s.classes.push_back(c);
  return c->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  std::lock_guard<std::mutex> lock(WaitLock());
  WindowState& s = State();
  auto c = FindClassLocked(className);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return 0;
  }
  // The count goes up in CreateWindowExW and down wherever a window leaves the table, so a class
  // cannot vanish from under its windows.
  if (c->windows > 0) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return 0;
  }
  s.classes.erase(std::find(s.classes.begin(), s.classes.end(), c));
  return 1;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  ThreadState& ts = CurrentThread();
  std::unique_lock<std::mutex> lock(WaitLock());
  EnsureQueueLocked(ts);
  auto cls = FindClassLocked(className);
  if (!cls) {
    lock.unlock();
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (parent && parent != HWND_MESSAGE && !FindWindowLocked(parent)) {
    lock.unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->ownerTid = ts.tid;
  // Each window has its own copy, so replacing the procedure of one leaves the class and its other
  // windows alone.
  w->proc = cls->proc;
  w->instance = instance;
  w->id = reinterpret_cast<LONG_PTR>(menu);
  // Windows with a parent, HWND_MESSAGE included, are not top-level and do not get broadcasts.
  w->topLevel = parent == nullptr;
  // In the table before any message is sent, so the procedure can already use the handle during
  // WM_NCCREATE.
  std::uintptr_t v = State().windows.Insert(w);
  if (v == 0) {
    lock.unlock();
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  ++cls->windows;
  HWND hwnd = ToHwnd(v);

  // Lives on this stack frame, so the procedure may use the pointer only during the two creation
  // messages.
  CREATESTRUCTW cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<qk::LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  if (!CallWindowLocked(lock, hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    CallWindowLocked(lock, hwnd, WM_NCDESTROY, 0, 0);
    // The count goes down only if this call took the window out; the procedure may have destroyed
    // it already, which counted it.
    if (State().windows.Remove(v)) --cls->windows;
    lock.unlock();
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (CallWindowLocked(lock, hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    // DestroyWindow takes the lock itself, so it has to be free here.
    lock.unlock();
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!FindWindowLocked(hwnd)) return nullptr;  // destroyed while being created
  const bool topLevel = w->topLevel;
  lock.unlock();
  if (topLevel) StartClockWatch();
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  ThreadState& ts = CurrentThread();
  std::unique_lock<std::mutex> lock(WaitLock());
  auto w = FindWindowLocked(hwnd);
  if (!w) {
    lock.unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (w->ownerTid != ts.tid) {
    lock.unlock();
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  // The procedure may call DestroyWindow again from within WM_DESTROY; that call succeeds at once
  // and sends nothing twice.
  if (w->destroying) return 1;
  w->destroying = true;
  CallWindowLocked(lock, hwnd, WM_DESTROY, 0, 0);
  CallWindowLocked(lock, hwnd, WM_NCDESTROY, 0, 0);
  // Taken out only after both messages, so the handle still works while the procedure cleans up.
  // Sends still waiting for the window then fail in ServeSentLocked.
  if (State().windows.Remove(reinterpret_cast<std::uintptr_t>(hwnd))) --w->cls->windows;
  // Done last, as the procedure may have set timers or posted messages during its final calls.
  if (ts.queue) {
    Queue& q = *ts.queue;
    q.timers.erase(std::remove_if(q.timers.begin(), q.timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                   q.timers.end());
    q.posted.erase(std::remove_if(q.posted.begin(), q.posted.end(), [&](const MSG& m) { return m.hwnd == hwnd; }),
                   q.posted.end());
  }
  lock.unlock();
  // If this is the last reference, the window is freed here, outside the lock.
  w.reset();
  return 1;
}

BOOL IsWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(WaitLock());
  return FindWindowLocked(hwnd) ? 1 : 0;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  std::unique_lock<std::mutex> lock(WaitLock());
  auto w = FindWindowLocked(hwnd);
  if (!w) {
    lock.unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LONG_PTR old;
  switch (index) {
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    case GWLP_WNDPROC:
      // A null procedure is refused and ends in the same error as an unknown index.
      if (!value) break;
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = value;
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    default:
      break;
  }
  lock.unlock();
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  std::unique_lock<std::mutex> lock(WaitLock());
  auto w = FindWindowLocked(hwnd);
  if (!w) {
    lock.unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWLP_USERDATA: return w->userData;
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_ID: return w->id;
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    default: break;
  }
  lock.unlock();
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  switch (msg) {
    // CreateWindowExW gives up on 0, so the default must agree to the creation. WM_CREATE falls to
    // the 0 below, which is not the -1 that would refuse it.
    case WM_NCCREATE: return 1;
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    default: return 0;
  }
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  DWORD tid = 0;
  {
    std::lock_guard<std::mutex> lock(WaitLock());
    if (auto w = FindWindowLocked(hwnd)) tid = w->ownerTid;
  }
  if (tid == 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // Written only for a window that exists. The table holds windows of this process alone, so the
  // id is our own.
  if (processId) *processId = static_cast<DWORD>(::getpid());
  return tid;
}

// --- Timers -----------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  // An elapse of 0 becomes the minimum, which also keeps UpdateTimersLocked from dividing by zero.
  elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  ThreadState& self = CurrentThread();  // before the lock: it may register the thread
  std::lock_guard<std::mutex> lock(WaitLock());
  ThreadState* owner = nullptr;
  Queue* q = TimerQueueLocked(self, hwnd, &owner);
  if (!q) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  Timer* t = nullptr;
  // A timer with the same window and id is set again, not doubled. Without a window an unknown id
  // is not kept: a new one comes from the counter, so callers must use the returned number.
  if (hwnd || id != 0) {
    for (auto& x : q->timers)
      if (x.hwnd == hwnd && x.id == id) t = &x;
  }
  UINT_PTR result;
  if (!t) {
    if (!hwnd) {
      WindowState& s = State();
      id = s.nextThreadTimerId++;
      // Skips 0 when the counter wraps, as 0 means failure to the caller.
      if (s.nextThreadTimerId == 0) s.nextThreadTimerId = 1;
    }
    q->timers.push_back(Timer{hwnd, id, 0, nullptr, {}, false});
    t = &q->timers.back();
  }
  // A window's timer may have the id 0, but the answer must not look like a failure, so 1 is
  // returned. The timer itself keeps id 0, and KillTimer needs that.
  result = hwnd ? (id ? id : 1) : id;
  t->period = elapse;
  t->proc = proc;
  t->nextDue = Clock::now() + std::chrono::milliseconds(elapse);
  // Setting a timer again starts its time afresh and drops a tick not read yet.
  t->ready = false;
  // The owner may be asleep until an older due time and must work out its wait again.
  NotifyLocked(*owner);
  if (q->hook) NotifyTimerWatcherLocked();
  return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  ThreadState& self = CurrentThread();  // before the lock: it may register the thread
  std::lock_guard<std::mutex> lock(WaitLock());
  ThreadState* owner = nullptr;
  Queue* q = TimerQueueLocked(self, hwnd, &owner);
  if (!q) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  auto it = std::find_if(q->timers.begin(), q->timers.end(),
                         [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == q->timers.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A tick not read yet goes with the timer, since its WM_TIMER would only be made on reading.
  q->timers.erase(it);
  return 1;
}

}  // namespace w32
