// Settings a test changes while its thread is alone, and tests run in a
// process of their own: a setting is refused, and nothing changed, while
// another thread runs, made once that thread has ended, restored at scope
// end (and the program stopped where that is refused); a copy of the
// program runs the one test with no thread of the earlier tests, and its
// failure is the test's, after which the program goes on.
#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "testkit/own_process.h"
#include "testkit/reaper.h"
#include "testkit/settings.h"
#include "testkit/time_scale.h"

namespace {

constexpr char kName[] = "QKT_SCOPED_SETTING";

std::optional<std::string> Value(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
}

// A named thread that runs until it is released.
class TRunningThread {
 public:
  explicit TRunningThread(const char* name) {
    thread_ = std::thread([this, name] {
      pthread_setname_np(pthread_self(), name);
      std::unique_lock<std::mutex> hold(lock_);
      named_ = true;
      wake_.notify_all();
      wake_.wait(hold, [this] { return released_; });
    });
    std::unique_lock<std::mutex> hold(lock_);
    wake_.wait(hold, [this] { return named_; });
  }
  ~TRunningThread() { Release(); }
  void Release() {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      released_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  bool named_ = false;
  bool released_ = false;
  std::thread thread_;
};

TEST(ScopedSetting, ASettingIsMadeAndRestoredWhileTheThreadIsAlone) {
  ::unsetenv(kName);
  {
    testkit::TScopedSetting s(kName, "eins");
    EXPECT_EQ("eins", Value(kName));
    s.Set("zwei");
    EXPECT_EQ("zwei", Value(kName));
    {
      testkit::TScopedSetting gone(kName, std::nullopt);
      EXPECT_EQ(std::nullopt, Value(kName));
    }
    EXPECT_EQ("zwei", Value(kName)) << "a removal is undone at its scope's end";
  }
  EXPECT_EQ(std::nullopt, Value(kName)) << "a setting that was absent is removed again";
  EXPECT_THROW(testkit::TScopedSetting("A=B", "x"), std::invalid_argument);
}

// The zone's offset from UTC at the epoch, as the C library reads it.
long Offset() {
  const std::time_t epoch = 0;
  std::tm t{};
  ::localtime_r(&epoch, &t);
  return t.tm_gmtoff;
}

TEST(ScopedSetting, AZoneIsReadAgainAsItIsSetAndAsItIsRestored) {
  const long before = Offset();
  const std::optional<std::string> tz = Value("TZ");
  {
    testkit::TScopedZone zone(before == 7200 ? "XXX-3" : "XXX-2");
    EXPECT_EQ(before == 7200 ? 10800 : 7200, Offset());
  }
  EXPECT_EQ(tz, Value("TZ"));
  EXPECT_EQ(before, Offset());
}

TEST(ScopedSetting, AnotherRunningThreadIsNamedAndNothingChanges) {
  ::setenv(kName, "before", 1);
  TRunningThread other("qkt other");
  try {
    testkit::TScopedSetting s(kName, "after");
    ADD_FAILURE() << "the setting was made beside another running thread";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string::npos, std::string(e.what()).find("(qkt other)")) << e.what();
    EXPECT_NE(std::string::npos, std::string(e.what()).find("1 other thread runs")) << e.what();
  }
  EXPECT_EQ("before", Value(kName));
  ASSERT_EQ(1u, testkit::OtherThreads().size());
  EXPECT_EQ("qkt other", testkit::OtherThreads().front().Name);
  other.Release();
  {
    testkit::TScopedSetting s(kName, "after");
    EXPECT_EQ("after", Value(kName));
  }
  EXPECT_EQ("before", Value(kName));
  ::unsetenv(kName);
}

TEST(ScopedSetting, AThreadThatIsEndingIsWaitedFor) {
  std::thread([] {
    pthread_setname_np(pthread_self(), "qkt ending");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }).detach();
  testkit::TScopedSetting s(kName, "after");
  EXPECT_EQ("after", Value(kName));
  EXPECT_TRUE(testkit::OtherThreads().empty());
}

TEST(ScopedSettingDeathTest, AThreadLeftRunningStopsTheRestore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        testkit::TScopedSetting s(kName, "inside");
        new TRunningThread("qkt left");  // still running at the scope's end
      },
      "QKT_SCOPED_SETTING cannot be restored at the end of its scope: 1 other thread runs: [0-9]+ \\(qkt left\\)");
}

TEST(OwnProcess, TheCopyRunsTheTestAloneAndMakesItsSettings) {
  std::optional<TRunningThread> earlier;  // a thread the program's earlier tests left behind
  if (!testkit::InOwnProcess()) earlier.emplace("qkt earlier");
  if (!testkit::RunInOwnProcess()) {
    EXPECT_THROW(testkit::TScopedSetting(kName, "x"), std::logic_error) << "the program is not alone";
    return;
  }
  EXPECT_FALSE(earlier.has_value());
  EXPECT_TRUE(testkit::OtherThreads().empty()) << testkit::ThreadsText(testkit::OtherThreads());
  testkit::TScopedSetting s(kName, "copy");
  EXPECT_EQ("copy", Value(kName));
}

// A member that notes in which process it was made.
struct TMadeIn {
  static inline int madeHere = 0;
  TMadeIn() { ++madeHere; }
};

class OwnProcessFixture : public testkit::TOwnProcessTest {
 protected:
  TMadeIn member;
};

TEST_F(OwnProcessFixture, OnlyTheCopyMakesTheFixture) {
  // Reached in the copy only.
  EXPECT_TRUE(testkit::InOwnProcess());
  EXPECT_EQ(1, TMadeIn::madeHere);
  Settings.Set(kName, "fixture");
  Settings.Set(kName, "again");
  EXPECT_EQ("again", Value(kName));
}

// After the fixture's test in this program: it was skipped here and none
// of its members was made.
TEST(OwnProcessAfterTheFixture, TheTestProgramMadeNoMemberOfTheFixture) {
  const ::testing::TestInfo* fixture = nullptr;
  const ::testing::UnitTest& all = *::testing::UnitTest::GetInstance();
  for (int i = 0; i < all.total_test_suite_count(); ++i)
    if (std::string(all.GetTestSuite(i)->name()) == "OwnProcessFixture") fixture = all.GetTestSuite(i)->GetTestInfo(0);
  ASSERT_NE(nullptr, fixture);
  if (!fixture->should_run()) GTEST_SKIP() << "the fixture's test is not run";
  EXPECT_TRUE(fixture->result()->Skipped());
  EXPECT_EQ(0, TMadeIn::madeHere) << "the fixture's member was made in the test program";
}

TEST(OwnProcess, TheCopyStartsWithTheSettingsGivenAndTheProgramKeepsItsOwn) {
  if (!testkit::InOwnProcess()) ::setenv("QKT_GONE_IN_COPY", "here", 1);
  if (!testkit::RunInOwnProcess({{kName, "given"}, {"QKT_GONE_IN_COPY", std::nullopt}})) {
    EXPECT_EQ(std::nullopt, Value(kName));
    EXPECT_EQ("here", Value("QKT_GONE_IN_COPY"));
    ::unsetenv("QKT_GONE_IN_COPY");
    return;
  }
  EXPECT_EQ("given", Value(kName));
  EXPECT_EQ(std::nullopt, Value("QKT_GONE_IN_COPY"));
}

class OwnProcessFixtureWithSettings : public testkit::TOwnProcessTest {
 protected:
  OwnProcessFixtureWithSettings() : TOwnProcessTest({{kName, "fixture's"}}) {}
  std::optional<std::string> seenByMember = Value(kName);
};

TEST_F(OwnProcessFixtureWithSettings, TheMembersMeetTheSettings) { EXPECT_EQ("fixture's", seenByMember); }

TEST(OwnProcess, AFailureInTheCopyIsTheTestsFailure) {
  if (testkit::InOwnProcess()) {
    ADD_FAILURE() << "the copy fails";
    return;
  }
  EXPECT_NONFATAL_FAILURE(testkit::RunInOwnProcess(), "the test failed in its own process");
}

// A program whose fixture's test and plain test fail in their copies
// reports both failed and runs its next test: the fixture it never made is
// not run.
TEST(OwnProcess, AFixturesFailureInTheCopyFailsItsTestAndTheProgramGoesOn) {
  const std::string outFile = ::testing::TempDir() + "own_process_program.out";
  const pid_t pid = testkit::ForkInGroup();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, 1) < 0 || ::dup2(fd, 2) < 0) ::_exit(126);
    ::unsetenv("GTEST_OUTPUT");
    ::unsetenv("GTEST_FILTER");
    ::unsetenv(testkit::kOwnProcessSetting);
    ::execl(QK_OWN_PROCESS_PROGRAM, QK_OWN_PROCESS_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  const bool ended = testkit::WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 60000, 20);
  if (!ended) testkit::EndGroup(pid);
  else testkit::ForgetGroup(pid);
  std::ifstream in(outFile);
  const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_TRUE(ended) << out;
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(1, WEXITSTATUS(status)) << out;
  EXPECT_EQ(std::string::npos, out.find("Sanitizer")) << out;
  for (const char* line : {"[  FAILED  ] FailingCopy.FailsInItsCopy (", "[  FAILED  ] PlainCopy.FailsInItsCopy (",
                           "[       OK ] After.Runs ("})
    EXPECT_NE(std::string::npos, out.find(line)) << line << "\n" << out;
}

// The copy's skip is the test's, with the copy's reason (a test that needs
// a server the run lacks says so in the program's report).
TEST(OwnProcess, ASkipInTheCopyIsTheTestsSkipWithItsReason) {
  if (testkit::RunInOwnProcess()) GTEST_SKIP() << "the copy skips to show that its reason reaches the program";
  EXPECT_TRUE(IsSkipped());
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  bool reason = false;
  for (int i = 0; i < result.total_part_count(); ++i)
    reason = reason || std::string(result.GetTestPartResult(i).message()).find("its reason reaches the program") !=
                           std::string::npos;
  EXPECT_TRUE(reason);
}

TEST(OwnProcess, ACopyThatDoesNotReachTheTestIsAFailure) {
  if (testkit::InOwnProcess()) return;  // not reached through RunInOwnProcess: no mark
  EXPECT_NONFATAL_FAILURE(testkit::RunInOwnProcess(), "ended well but did not run");
}

}  // namespace
