// The reaper of a test program's children: a program that watches a
// process group and then dies (killed, as ctest's time-out does, or
// aborted) leaves no member of the group behind; a group it forgot is
// left alone. The dying program is a forked copy of this one; this
// process itself watches no group, so that the copy's reaper is its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "testkit/reaper.h"
#include "testkit/time_scale.h"

namespace {

// Whether the process has ended (gone, or a zombie that init has not
// reaped yet).
bool Ended(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || (close + 2 < text.size() && text[close + 2] == 'Z');
}

enum class EEnd { Killed, Aborted };

// A copy of the test program that starts a group (a leader and a member
// of its own, both sleeping), watches it, forgets it when told, and dies
// as end says. The group's leader and member in *leader, *member.
void RunDyingProgram(EEnd end, bool forget, pid_t* leader, pid_t* member) {
  int fds[2];
  ASSERT_EQ(0, ::pipe(fds));
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    ::close(fds[0]);
    // The leader tells the program its member's id; the program dies only
    // after that, so that its reaper does not end the leader before it
    // has told.
    int told[2];
    if (::pipe(told) != 0) ::_exit(1);
    const pid_t g = ::fork();
    if (g == 0) {
      ::close(told[0]);
      ::setpgid(0, 0);
      // The member's parent is the leader: killing the leader alone would
      // leave it.
      const pid_t m = ::fork();
      if (m == 0) {
        ::execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
        ::_exit(127);
      }
      if (::write(told[1], &m, sizeof m) != sizeof m) ::_exit(1);
      ::execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(told[1]);
    ::setpgid(g, g);
    testkit::WatchGroup(g);
    if (forget) testkit::ForgetGroup(g);
    pid_t m = 0;
    if (::read(told[0], &m, sizeof m) != sizeof m) ::_exit(1);
    if (::write(fds[1], &m, sizeof m) != sizeof m || ::write(fds[1], &g, sizeof g) != sizeof g) ::_exit(1);
    ::close(fds[1]);
    if (end == EEnd::Aborted) std::abort();
    ::raise(SIGKILL);
  }
  ::close(fds[1]);
  // The member's id, then the leader's.
  ASSERT_EQ(static_cast<ssize_t>(sizeof *member), ::read(fds[0], member, sizeof *member));
  ASSERT_EQ(static_cast<ssize_t>(sizeof *leader), ::read(fds[0], leader, sizeof *leader));
  ::close(fds[0]);
  ::waitpid(program, nullptr, 0);
}

TEST(Reaper, AWatchedGroupEndsWithTheProgramHoweverItEnds) {
  for (EEnd end : {EEnd::Killed, EEnd::Aborted}) {
    pid_t leader = 0, member = 0;
    ASSERT_NO_FATAL_FAILURE(RunDyingProgram(end, false, &leader, &member));
    ASSERT_GT(leader, 0);
    EXPECT_TRUE(testkit::WaitFor("the group's leader to end", [&] { return Ended(leader); }, 10000));
    EXPECT_TRUE(testkit::WaitFor("the group's member to end", [&] { return Ended(member); }, 10000));
    ::kill(-leader, SIGKILL);
  }
}

TEST(Reaper, AForgottenGroupIsLeftToTheTest) {
  pid_t leader = 0, member = 0;
  ASSERT_NO_FATAL_FAILURE(RunDyingProgram(EEnd::Killed, true, &leader, &member));
  ASSERT_GT(leader, 0);
  // The reaper of the dead program has ended once its pipe closed; the
  // group it was told to forget still runs.
  EXPECT_FALSE(testkit::WaitUntil([&] { return Ended(leader) || Ended(member); }, 300));
  EXPECT_FALSE(Ended(leader));
  EXPECT_FALSE(Ended(member));
  ::kill(-leader, SIGKILL);
  EXPECT_TRUE(testkit::WaitUntil([&] { return Ended(leader) && Ended(member); }, 10000));
}

}  // namespace
