// The time scale of the tests' waits: the hand setting, the automatic
// factor on few cores and under load, and what a wait says when it times
// out, and how a wait follows a factor that changes under it. The hand
// setting is read once per process, so each case of a setting is worked
// out in a child.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testkit/time_scale.h"

namespace {

// What answer() says in a fresh process with the setting (nullptr: none)
// on the given number of cores (0: as this process); "" when the child
// failed.
std::string InChild(const char* setting, int cores, const std::function<std::string()>& answer) {
  int fds[2];
  if (::pipe(fds) != 0) return "";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    if (setting) ::setenv("QK_TEST_TIME_SCALE", setting, 1);
    else ::unsetenv("QK_TEST_TIME_SCALE");
    if (cores > 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      for (int i = 0; i < cores; ++i) CPU_SET(i, &set);
      if (::sched_setaffinity(0, sizeof set, &set) != 0) ::_exit(2);
    }
    const std::string said = answer();
    const bool ok = ::write(fds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
    ::_exit(ok ? 0 : 1);
  }
  ::close(fds[1]);
  std::string got;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? got : "";
}

// The factor a fresh process works out, in hundredths (-1: the child
// failed).
int FactorInChild(const char* setting, int cores) {
  const std::string got =
      InChild(setting, cores, [] { return std::to_string(static_cast<int>(testkit::TimeScale() * 100 + 0.5)); });
  return got.empty() ? -1 : std::stoi(got);
}

TEST(TimeScale, AHandSettingReplacesTheAutomaticFactorAndBadOnesAreRefused) {
  const int automatic = FactorInChild(nullptr, 0);
  ASSERT_GE(automatic, 100);
  struct TCase {
    const char* setting;
    int hundredths;  // -1: the automatic factor
  };
  const TCase cases[] = {{"2", 200}, {"0.5", 50}, {"3.25", 325}, {"", -1},
                         {"0", -1},  {"-2", -1},  {"abc", -1},   {"2x", -1}};
  for (const TCase& c : cases) {
    const int got = FactorInChild(c.setting, 0);
    if (c.hundredths >= 0) EXPECT_EQ(c.hundredths, got) << c.setting;
    // The load may move between two children: the automatic factor is at
    // least 1 and within the bound.
    else EXPECT_TRUE(got >= 100 && got <= testkit::kMaxTimeScale * 100) << c.setting << ": " << got;
  }
}

TEST(TimeScale, FewerCoresRaiseTheAutomaticFactor) {
  // One core: four times the limits at least (more under load).
  EXPECT_GE(FactorInChild(nullptr, 1), 400);
  EXPECT_GE(FactorInChild(nullptr, 2), 200);
  // A hand setting holds on one core too.
  EXPECT_EQ(150, FactorInChild("1.5", 1));
}

TEST(TimeScale, TheLoadCountsAgainstTheMachinesCoresAndFewCoresAgainstTheUsableOnes) {
  struct TCase {
    int usable, online;
    double load;
    bool tsan;
    double factor;
    int runnable = 0;
    int mask = -1;  // runnable on the usable cores (-1: not counted)
  };
  const TCase cases[] = {
      {15, 15, 3.0, false, 1.0},    // an idle machine
      {15, 15, 30.0, false, 2.0},   // two tasks a core
      {15, 15, 87.0, false, 5.8},   // six tasks a core: the load counts whole
      {15, 15, 300.0, false, testkit::kMaxTimeScale},  // up to the largest factor
      {4, 4, 2.0, false, 1.0},      // the cores the limits were written for
      // Two cores of a busy 15-core machine: the cores count, the load
      // (one task a core of the machine) does not.
      {2, 15, 15.0, false, 2.0},
      {2, 15, 45.0, false, 6.0},
      {1, 15, 0.5, false, 4.0},
      {2, 2, 6.0, false, 6.0},  // a machine of two cores, three tasks each
      {15, 15, 0.0, true, 3.0},
      {1, 15, 60.0, true, testkit::kMaxTimeScale},  // bounded
      {3, 0, 1.0, false, 4.0 / 3},                  // no online count: the usable cores
      // A load that has just risen: the tasks runnable now count when
      // they are more than the average, which lags them.
      {15, 15, 3.0, false, 3.0, 45},
      {15, 15, 30.0, false, 2.0, 4},
      {2, 15, 1.0, false, 4.0, 30},
      // Four cores of an otherwise idle machine, crowded: the tasks on
      // them count against them; a machine busier than the mask counts as
      // before.
      {4, 15, 15.6, false, 4.75, 15, 19},
      {2, 15, 3.0, false, 8.0, 3, 8},
      {4, 15, 45.0, false, 3.0, 0, 4},
      {4, 15, 0.0, false, 1.0, 0, 0},
  };
  for (const TCase& c : cases) {
    testkit::TMachineLoad m;
    m.UsableCores = c.usable;
    m.OnlineCores = c.online;
    m.Load = c.load;
    m.ThreadSanitizer = c.tsan;
    m.Runnable = c.runnable;
    m.MaskRunnable = c.mask;
    EXPECT_DOUBLE_EQ(c.factor, testkit::AutomaticTimeScale(m))
        << c.usable << " of " << c.online << " cores, load " << c.load << ", " << c.runnable << " runnable, "
        << c.mask << " on the usable cores" << (c.tsan ? ", tsan" : "");
  }
}

// On one core of the machine, three threads that spin there are counted
// as runnable on it (the rest of the machine may idle), and the factor
// grows with them; a mask of every online core counts nothing of its own.
TEST(TimeScale, TheTasksRunnableOnTheProgramsOwnCoresCount) {
  if (::sysconf(_SC_NPROCESSORS_ONLN) < 2) GTEST_SKIP() << "one core online: no mask leaves a core out";
  const std::string said = InChild(nullptr, 1, [] {
    std::atomic<bool> stop{false};
    std::vector<std::thread> spinners;
    for (int i = 0; i < 3; ++i)
      spinners.emplace_back([&] {
        while (!stop.load()) {
        }
      });
    const testkit::TMachineLoad m = testkit::MachineLoadNow();
    const double factor = testkit::AutomaticTimeScale(m);
    stop = true;
    for (std::thread& t : spinners) t.join();
    return std::to_string(m.MaskRunnable) + " " + std::to_string(static_cast<int>(factor * 100 + 0.5));
  });
  ASSERT_FALSE(said.empty());
  const int onMask = std::stoi(said), hundredths = std::stoi(said.substr(said.find(' ') + 1));
  EXPECT_GE(onMask, 3) << said;
  // One core (4) times at least three tasks on it.
  EXPECT_GE(hundredths, std::min(1200, static_cast<int>(testkit::kMaxTimeScale * 100))) << said;

  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) == ::sysconf(_SC_NPROCESSORS_ONLN)) {
    EXPECT_EQ(-1, testkit::MachineLoadNow().MaskRunnable);
  }
}

TEST(TimeScale, TheAutomaticFactorSaysWhichCoresItCounted) {
  const std::string online = std::to_string(::sysconf(_SC_NPROCESSORS_ONLN));
  const std::string said = InChild(nullptr, 1, [] { return testkit::TimeScaleText(); });
  EXPECT_NE(std::string::npos, said.find("(automatic: 1 of " + online + " cores usable, load ")) << said;
}

TEST(TimeScale, AWaitThatTimesOutSaysWhatItWaitedForAndWhatItSaw) {
  int polls = 0;
  ::testing::internal::CaptureStderr();
  const bool met = testkit::WaitFor("the answer", [&] { return ++polls < 0; }, 30,
                                    [&] { return "polled " + std::string(polls > 1 ? "again" : "once"); });
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(met);
  EXPECT_NE(std::string::npos, said.find("for the answer; saw: polled again")) << said;
  EXPECT_NE(std::string::npos, said.find("time scale")) << said;
  // A condition met at once is not reported.
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(testkit::WaitFor("nothing", [] { return true; }, 30));
  EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
}

TEST(TimeScale, LimitsAreScaledNeverBelowOneMillisecond) {
  const std::string got = InChild("2.5", 0, [] {
    return std::to_string(testkit::ScaledMs(1000)) + " " + std::to_string(testkit::ScaledMs(0)) + " " +
           std::to_string(testkit::Scaled(std::chrono::milliseconds(250)).count());
  });
  EXPECT_EQ("2500 1 625", got);
}

// A wait uses up its limit at the pace of the factor it meets: 100 ms of
// which the first 50 meet a factor of 1 and the rest one of 4 last 250 ms
// at least. (A factor read once at the start would end it after 100.)
TEST(TimeScale, AWaitGrowsWithAFactorThatRisesWhileItRuns) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  int polls = 0;
  EXPECT_FALSE(testkit::PollScaled([&] { return ++polls < 0; }, 100, [&] { return elapsed() < 50 ? 1.0 : 4.0; }, 5));
  EXPECT_GE(elapsed(), 250.0);
  EXPECT_GT(polls, 1);
  // A condition met on the way ends the wait then.
  const auto met = Clock::now() + std::chrono::milliseconds(20);
  EXPECT_TRUE(testkit::PollScaled([&] { return Clock::now() >= met; }, 60000, [] { return 1.0; }, 5));
  EXPECT_LT(elapsed(), 30000.0);
}

}  // namespace
