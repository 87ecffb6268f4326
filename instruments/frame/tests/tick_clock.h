// The local clock of a test run: it starts at a fixed date and time and
// moves on with the millisecond count the test holds and advances through
// w32's tick source (w32_test::CHeldTicks), so that a record dated by the
// clock follows the simulated seconds. Installed as the framework's clock
// for its lifetime; the times are read as UTC (the tests run with TZ=UTC).
//
// Threads: the GUI thread (the test's). Errors: none.
#pragma once

#include <ctime>

#include "qk/types.h"
#include "set_ticks.h"
#include "views/vcore.h"

namespace vi_frame_test {

class CTickClock : public vcore::IClock {
 public:
  CTickClock(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900, t.tm_mon = month - 1, t.tm_mday = day;
    t.tm_hour = hour, t.tm_min = minute, t.tm_sec = second;
    start_ = timegm(&t);
    ticks0_ = w32_test::CHeldTicks::Installed().Ticks();
    previous_ = vcore::SetClock(this);
  }
  ~CTickClock() override { vcore::SetClock(previous_); }
  CTickClock(const CTickClock&) = delete;
  CTickClock& operator=(const CTickClock&) = delete;
  void Now(w32::SYSTEMTIME& local) override {
    const qk::ULONGLONG ms = w32_test::CHeldTicks::Installed().Ticks() - ticks0_;
    const std::time_t now = start_ + std::time_t(ms / 1000);
    std::tm t{};
    gmtime_r(&now, &t);
    local = {};
    local.wYear = qk::WORD(t.tm_year + 1900), local.wMonth = qk::WORD(t.tm_mon + 1), local.wDay = qk::WORD(t.tm_mday);
    local.wDayOfWeek = qk::WORD(t.tm_wday);
    local.wHour = qk::WORD(t.tm_hour), local.wMinute = qk::WORD(t.tm_min), local.wSecond = qk::WORD(t.tm_sec);
    local.wMilliseconds = qk::WORD(ms % 1000);
  }
  bool Set(const w32::SYSTEMTIME&) override { return false; }

 private:
  std::time_t start_ = 0;
  qk::ULONGLONG ticks0_ = 0;
  vcore::IClock* previous_ = nullptr;
};

}  // namespace vi_frame_test
