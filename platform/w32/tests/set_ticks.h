// A tick source for tests: the millisecond count is what the test sets,
// installed for the object's lifetime (w32::SetTickSource) and the previous
// source put back when it ends.
//
// Threads: made and ended on the test's thread; Ticks on any.
#pragma once

#include <time.h>

#include <atomic>

#include "w32/clock.h"

namespace w32_test {

class CSetTicks : public w32::ITickSource {
 public:
  explicit CSetTicks(qk::ULONGLONG start) : now_(start) { previous_ = w32::SetTickSource(this); }
  ~CSetTicks() override { w32::SetTickSource(previous_); }
  CSetTicks(const CSetTicks&) = delete;
  CSetTicks& operator=(const CSetTicks&) = delete;

  qk::ULONGLONG Ticks() override { return now_.load(); }
  void Set(qk::ULONGLONG ms) { now_.store(ms); }
  void Advance(qk::ULONGLONG ms) { now_.fetch_add(ms); }

 private:
  std::atomic<qk::ULONGLONG> now_;
  w32::ITickSource* previous_ = nullptr;
};

}  // namespace w32_test

namespace w32_test {

// A tick source for tests in a running host, installed once for the rest
// of the program: it follows the machine's count shifted forward, so the
// framework's and the kernel's timers keep running, and a test may hold
// it (the count stands still), advance it while held, and let it run on
// from where it stands. The count never goes back, so the 64-bit count
// the runtime base extends from it stays right.
class CHeldTicks : public w32::ITickSource {
 public:
  static CHeldTicks& Installed() {
    static CHeldTicks* ticks = [] {
      auto* t = new CHeldTicks;
      w32::SetTickSource(t);
      return t;
    }();
    return *ticks;
  }

  qk::ULONGLONG Ticks() override { return held_.load() ? heldAt_.load() : Machine() + offset_.load(); }
  void Hold() {
    heldAt_.store(Ticks());
    held_.store(true);
  }
  void Advance(qk::ULONGLONG ms) { heldAt_.fetch_add(ms); }
  void Release() {
    offset_.store(heldAt_.load() - Machine());
    held_.store(false);
  }

 private:
  static qk::ULONGLONG Machine() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qk::ULONGLONG(ts.tv_sec) * 1000ull + qk::ULONGLONG(ts.tv_nsec) / 1000000ull;
  }
  std::atomic<bool> held_{false};
  std::atomic<qk::ULONGLONG> heldAt_{0};
  std::atomic<qk::ULONGLONG> offset_{0};
};

}  // namespace w32_test
