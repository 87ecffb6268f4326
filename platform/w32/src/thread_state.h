// Internal state shared by threads, waits, message queues, windows and
// timers. Everything here is guarded by WaitLock() unless noted.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <string>
#include <memory>
#include <unordered_map>
#include <vector>

#include "handle_table.h"
#include "w32/handle.h"
#include "w32/message.h"
#include "w32/timer.h"
#include "w32/window.h"

namespace w32 {

using Clock = std::chrono::steady_clock;

// The condition a thread sleeps on in any wait of this layer. Anyone who
// changes something the thread may be waiting for notifies it.
class WaitState {
 public:
  std::condition_variable cv;
};

namespace detail {

struct ThreadState;
class MutexObject;

struct SendRecord {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
  // Done without the procedure having run (the window or its thread went).
  bool failed = false;
  std::shared_ptr<ThreadState> sender;
};

struct Timer {
  HWND hwnd;  // null for a thread timer
  UINT_PTR id;
  UINT period;
  TIMERPROC proc;
  Clock::time_point nextDue;
  bool ready = false;  // a WM_TIMER is pending
};

struct Queue {
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SendRecord>> sent;
  bool quit = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  UINT newBits = 0;  // QS_* bits of input that arrived since the queue was last read
  std::shared_ptr<QueueWakeHook> hook;
};

struct ThreadState {
  DWORD tid = 0;
  WaitState wait;
  std::unique_ptr<Queue> queue;  // made on first use
  bool ended = false;
  int servingSends = 0;  // depth of sent messages being run (InSendMessage)
  std::vector<std::weak_ptr<MutexObject>> ownedMutexes;
};

struct WndClass {
  std::u16string name;  // empty for classes known by atom only (never here)
  ATOM atom;
  WNDPROC proc;
  UINT style;
  HINSTANCE instance;
  int windows = 0;
};

struct Window {
  std::shared_ptr<WndClass> cls;
  DWORD ownerTid;
  WNDPROC proc;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  bool destroying = false;
  bool topLevel = false;  // made without a parent: takes broadcasts
};

// The calling thread's state, made on first use.
ThreadState& CurrentThread();
// A live thread's state, or null.
std::shared_ptr<ThreadState> FindThreadLocked(DWORD tid);
// The thread's queue, made when missing.
Queue& EnsureQueueLocked(ThreadState& ts);

// Starts the watch of the wall clock once per process (clock_watch.cpp);
// called without WaitLock() held.
void StartClockWatch();

// Windows: the table, guarded by WaitLock().
std::shared_ptr<Window> FindWindowLocked(HWND hwnd);

// Marks due timers ready (setting QS_TIMER in newBits for each newly ready
// one); returns the earliest time a timer that is not ready becomes due
// (time_point::max() when none). Sets *becameReady when a timer turned ready.
Clock::time_point UpdateTimersLocked(Queue& q, Clock::time_point now, bool* becameReady = nullptr);
// QS_* bits of what the queue holds now (after UpdateTimersLocked).
UINT CurrentBitsLocked(const Queue& q);

// Wakes the thread's waits (WaitLock() held).
inline void NotifyLocked(ThreadState& ts) { ts.wait.cv.notify_all(); }

// The core of every wait. objects may be empty when withQueue is set.
DWORD WaitCore(const std::vector<std::shared_ptr<WaitableObject>>& objects, bool waitAll, DWORD ms,
               bool withQueue, UINT wakeMask, bool inputAvailable);

// Runs the messages sent to the calling thread by other threads. Called
// with `lock` held; releases it around each window procedure. Returns true
// when it ran any.
bool ServeSentLocked(ThreadState& ts, std::unique_lock<std::mutex>& lock);

// Clean-up when a thread ends: destroys its windows and timers, fails sends
// waiting on it, abandons its mutexes and forgets its state. Idempotent.
void EndCurrentThread();

// Wakes the timer watcher (hooked queues changed their timers or hooks).
void NotifyTimerWatcherLocked();

}  // namespace detail
}  // namespace w32

namespace w32::detail {
// Calls f for every live thread (WaitLock() held).
void ForEachThreadLocked(const std::function<void(ThreadState&)>& f);
// Drops the windows of an ending thread into `dropped` (WaitLock() held).
void ReleaseThreadWindowsLocked(ThreadState& ts, std::vector<std::shared_ptr<Window>>& dropped);
// Marks the mutexes an ending thread owns as abandoned (WaitLock() held).
void AbandonMutexesLocked(ThreadState& ts);
}  // namespace w32::detail
