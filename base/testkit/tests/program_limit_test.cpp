// The whole-program time limit: a test program that outlives its limit is
// ended with a line naming the test that ran, after the limit stretched
// by the time scale; without a limit it runs to its end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "testkit/reaper.h"
#include "testkit/time_scale.h"

namespace {

struct TEnded {
  int Status = 0;
  double Seconds = 0;
  std::string Error;
};

// Runs the stalling program with the given settings (nullptr: unset) and
// waits for its end.
TEnded RunStalling(const char* limit, const char* scale, const char* stall) {
  const std::string errFile = ::testing::TempDir() + "stalling.err";
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = testkit::ForkInGroup();
  if (pid == 0) {
    const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(126);
    auto set = [](const char* name, const char* value) {
      if (value != nullptr) ::setenv(name, value, 1);
      else ::unsetenv(name);
    };
    set("QK_TEST_PROGRAM_LIMIT", limit);
    set("QK_TEST_TIME_SCALE", scale);
    set("QK_STALL_SECONDS", stall);
    ::unsetenv("GTEST_OUTPUT");
    ::execl(QK_STALLING_PROGRAM, QK_STALLING_PROGRAM, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  TEnded e;
  if (pid < 0) return e;
  int status = 0;
  bool ended = testkit::WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 60000, 50);
  if (!ended) {
    testkit::EndGroup(pid);
    e.Status = -1;
    return e;
  }
  testkit::ForgetGroup(pid);
  e.Status = status;
  e.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream in(errFile);
  e.Error.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return e;
}

TEST(ProgramLimit, AProgramPastItsLimitIsEndedAfterTheLimitTheTimeScaleStretchesAndSaysWhatRan) {
  const TEnded e = RunStalling("1", "3", "60");
  ASSERT_NE(-1, e.Status) << "the stalling program was not ended by its limit";
  ASSERT_TRUE(WIFSIGNALED(e.Status)) << e.Error;
  EXPECT_EQ(SIGABRT, WTERMSIG(e.Status));
  EXPECT_NE(std::string::npos, e.Error.find("used up its time limit of 1 s")) << e.Error;
  EXPECT_NE(std::string::npos, e.Error.find("running: Stall.SleepsItsSecondsAndPasses")) << e.Error;
  EXPECT_NE(std::string::npos, e.Error.find("time scale now 3 (QK_TEST_TIME_SCALE)")) << e.Error;
  // One second of an unloaded machine at a factor of 3.
  EXPECT_GE(e.Seconds, 3.0);
}

TEST(ProgramLimit, WithoutALimitOrWithinItTheProgramRunsToItsEnd) {
  struct TCase {
    const char* limit;
    const char* why;
  };
  for (const TCase& c : {TCase{nullptr, "no limit"}, TCase{"0", "a limit of 0"}, TCase{"30", "within the limit"},
                         TCase{"soon", "a refused setting"}}) {
    const TEnded e = RunStalling(c.limit, "1", "2");
    ASSERT_TRUE(WIFEXITED(e.Status)) << c.why << ": " << e.Error;
    EXPECT_EQ(0, WEXITSTATUS(e.Status)) << c.why << ": " << e.Error;
    EXPECT_EQ(std::string::npos, e.Error.find("used up")) << c.why << ": " << e.Error;
  }
}

TEST(ProgramLimit, ARefusedSettingIsSaid) {
  const TEnded e = RunStalling("soon", "1", "0");
  EXPECT_NE(std::string::npos, e.Error.find("QK_TEST_PROGRAM_LIMIT=soon is not a number of seconds")) << e.Error;
}

}  // namespace
