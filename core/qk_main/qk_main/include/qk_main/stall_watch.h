// A watch on this process standing still: stopped by a signal, or starved
// of the processor, longer than a limit. A synchronised section that is
// active uses it to learn, before its next time step, that its service
// may have counted it failed meanwhile and given the active role to its
// peer; a served module, to learn that a remote call may have waited
// unseen in its connection while the process stood still.
//
// Ownership: the owner (a local section or module) holds the watch; Stop
// ends its thread, and so does the destructor.
// Threads: Start and Stop are called from one thread (the GUI thread),
// Stalled from any; the watch's own thread only marks its ticks and the
// stall.
// Errors: none; without a limit (Start not called, or kSwitchedOff) no
// stall is ever reported.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "qk/types.h"

namespace qk_main {

class CStallWatch {
 public:
  // How often the watch's thread marks its tick.
  static constexpr qk::DWORD kTickMs = 50;

  CStallWatch() = default;
  ~CStallWatch() { Stop(); }
  CStallWatch(const CStallWatch&) = delete;
  CStallWatch& operator=(const CStallWatch&) = delete;

  // Watches from now on with the limit (ms); started again, it begins
  // anew. A limit of 0xFFFFFFFF (switched off) stops the watch.
  void Start(qk::DWORD limitMs);
  void Stop();
  bool Running() const { return thread_.joinable(); }
  // Whether the process stood still longer than the limit since Start:
  // marked by the watch's thread, or told by the age of its last tick when
  // that thread has not run yet since the process went on.
  bool Stalled() const;
  // Whether the process stood still longer than the limit within the last
  // withinMs, or stands still now by the age of the last tick (the watch's
  // thread may not have run yet since the process went on); false while
  // the watch does not run.
  bool StoodStillWithin(qk::DWORD withinMs) const;

 private:
  using Clock = std::chrono::steady_clock;
  void Run();
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  // Read by Stalled on any thread: whether the watch runs, its limit and
  // its marks.
  std::atomic<bool> watching_{false};
  std::atomic<Clock::rep> limit_{0};
  std::atomic<Clock::rep> lastTick_{0};
  std::atomic<bool> stalled_{false};
  // When the watch's thread last found a standstill (0: never).
  std::atomic<Clock::rep> lastStandstill_{0};
};

}  // namespace qk_main
