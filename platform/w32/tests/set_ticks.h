// A tick source for tests: the millisecond count is what the test sets,
// installed for the object's lifetime (w32::SetTickSource) and the previous
// source put back when it ends.
//
// Threads: made and ended on the test's thread; Ticks on any.
#pragma once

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
