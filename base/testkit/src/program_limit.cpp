// The time limit of a whole test program, at the machine's pace. A test
// program may run QK_TEST_PROGRAM_LIMIT seconds of an unloaded machine
// (set on every test entry from the build's QK_TEST_TIMEOUT); a watcher
// thread uses that limit up at the pace of the time scale its waits meet
// (time_scale.h): a second on the clock under a factor of 3 uses a third
// of a second of the limit, so a program that shares a crowded machine
// gets the time the crowd costs it and one that hangs on an idle machine
// is ended when its limit is spent. When it is spent the watcher says on
// standard error which test was running, the limit, the time on the
// clock and the factor, and aborts the program (the reaper then ends the
// processes it started). ctest's own time-out of the entry stays as the
// last resort, QK_TEST_TIMEOUT times the largest factor.
//
// Every test program links the watcher (cmake's qk_test); it starts when
// the program starts and watches nothing when the setting is absent, 0
// or not a number (a test program run by hand).
//
// Threads: the watcher is a thread of its own, a quiet one (settings.h):
// the time scale's hand setting is read before it starts, and it reads no
// setting after; the current test's name is handed to it under a lock by
// a listener of the test framework.
// Errors: a setting that is not a number of seconds is reported once on
// standard error and nothing is watched.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>

#include "testkit/settings.h"
#include "testkit/time_scale.h"

namespace testkit {

namespace {

// How often the watcher looks at the clock and the factor.
constexpr auto kWatchStep = std::chrono::milliseconds(500);

// Never destroyed, as the watcher outlives the program's static objects.
std::mutex& runningLock = *new std::mutex;
std::string& running = *new std::string;  // "Suite.Name" of the test that runs, or empty

double ReadLimit() {
  const char* set = std::getenv("QK_TEST_PROGRAM_LIMIT");
  if (set == nullptr || *set == '\0') return 0;
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(set, &end);
  if (errno == 0 && end != set && *end == '\0' && std::isfinite(v) && v >= 0) return v;
  std::fprintf(stderr, "QK_TEST_PROGRAM_LIMIT=%s is not a number of seconds: the program's time is not watched\n", set);
  return 0;
}

// Hands the name of each test to the watcher.
class TRunningTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo& info) override {
    const std::lock_guard<std::mutex> hold(runningLock);
    running = std::string(info.test_suite_name()) + "." + info.name();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    const std::lock_guard<std::mutex> hold(runningLock);
    running.clear();
  }
};

[[noreturn]] void Spent(double limit, double clock) {
  std::string test;
  {
    const std::lock_guard<std::mutex> hold(runningLock);
    test = running.empty() ? "no test (between tests or at the program's end)" : running;
  }
  std::fprintf(stderr,
               "test program: used up its time limit of %.0f s at the machine's pace after %.0f s on the clock "
               "(time scale now %s); running: %s\n",
               limit, clock, TimeScaleText().c_str(), test.c_str());
  std::fflush(stderr);
  // The default action, whatever the sanitizer set: the program ends and
  // its reaper ends what it started.
  ::signal(SIGABRT, SIG_DFL);
  ::abort();
}

// What is left of a limit once clockSeconds passed at the given factor.
double Left(double leftSeconds, double clockSeconds, double factor) {
  const double f = std::isfinite(factor) && factor > 0 ? factor : 1.0;
  return std::max(0.0, leftSeconds - std::max(0.0, clockSeconds) / f);
}

void Watch(double limit) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  auto last = start;
  double left = limit;
  for (;;) {
    std::this_thread::sleep_for(kWatchStep);
    const auto now = Clock::now();
    left = Left(left, std::chrono::duration<double>(now - last).count(), TimeScale());
    last = now;
    if (left <= 0) Spent(limit, std::chrono::duration<double>(now - start).count());
  }
}

// Started with the program, before its tests.
struct TWatcher {
  double Limit = ReadLimit();
  TWatcher() {
    if (Limit <= 0) return;
    ::testing::UnitTest::GetInstance()->listeners().Append(new TRunningTest);
    TimeScale();  // the hand setting is read here, not beside a test's change of it
    // The watcher is started once it has noted itself as quiet, so that
    // no test meets it uncounted.
    std::promise<void> noted;
    std::future<void> started = noted.get_future();
    std::thread([limit = Limit, noted = std::move(noted)]() mutable {
      NoteQuietThread();
      noted.set_value();
      Watch(limit);
    }).detach();
    started.wait();
  }
};
const TWatcher watcher;

}  // namespace

}  // namespace testkit
