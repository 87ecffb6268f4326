// The reaper of a test program's children (reaper.h): the detached
// process that kills the watched process groups once the test program's
// end closes its pipe, and the calls that hand it the groups.
#include "testkit/reaper.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>

namespace testkit {

namespace {

// The groups one reaper holds at most (a test program starts a few at a
// time; a group beyond them is ended by the test's destructors only).
constexpr int kMaxGroups = 1024;
// A record on the pipe: the command and the group.
constexpr char kWatch = '+', kForget = '-';
struct TRecord {
  char Command;
  pid_t Group;
};

std::mutex lock;
int pipeOut = -1;
bool failed = false;

// The reaper's loop, in the detached process. Only calls that are safe
// after a fork of a threaded program: reads, kills, a fixed table.
[[noreturn]] void Reap(int in) {
  pid_t groups[kMaxGroups];
  int count = 0;
  TRecord r;
  for (;;) {
    const ssize_t n = ::read(in, &r, sizeof r);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof r)) break;
    if (r.Command == kWatch && count < kMaxGroups) {
      groups[count++] = r.Group;
    } else if (r.Command == kForget) {
      for (int i = 0; i < count; ++i)
        if (groups[i] == r.Group) {
          groups[i] = groups[--count];
          break;
        }
    }
  }
  for (int i = 0; i < count; ++i) ::kill(-groups[i], SIGKILL);
  ::_exit(0);
}

// Starts the reaper; the pipe's write end in pipeOut. Under the lock.
bool StartReaper() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  const pid_t middle = ::fork();
  if (middle < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (middle == 0) {
    // The middle process forks the reaper and ends at once, so that the
    // reaper's parent becomes the init process.
    ::setsid();
    if (::fork() != 0) ::_exit(0);
    ::close(fds[1]);
    // Nothing of the test program's files stays open in the reaper but
    // its end of the pipe.
    for (int fd = 0; fd < 1024; ++fd)
      if (fd != fds[0]) ::close(fd);
    if (::chdir("/") != 0) {
    }
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGPIPE, SIG_IGN);
    Reap(fds[0]);
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  pipeOut = fds[1];
  return true;
}

void Send(char command, pid_t group) {
  if (group <= 0) return;
  std::lock_guard<std::mutex> hold(lock);
  if (pipeOut < 0 && command == kWatch && !failed && !StartReaper()) {
    failed = true;
    std::fputs("testkit: the reaper of the test's children did not start\n", stderr);
  }
  if (pipeOut < 0) return;
  const TRecord r{command, group};
  // A record is smaller than the pipe's atomic size: written whole or not.
  while (::write(pipeOut, &r, sizeof r) < 0 && errno == EINTR) {
  }
}

}  // namespace

pid_t ForkInGroup() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setpgid(0, 0);
  } else if (pid > 0) {
    ::setpgid(pid, pid);
    WatchGroup(pid);
  }
  return pid;
}

void WatchGroup(pid_t group) { Send(kWatch, group); }

void ForgetGroup(pid_t group) { Send(kForget, group); }

void EndGroup(pid_t group) {
  if (group <= 0) return;
  ::kill(-group, SIGKILL);
  ::kill(group, SIGKILL);
  while (::waitpid(group, nullptr, 0) < 0 && errno == EINTR) {
  }
  ForgetGroup(group);
}

}  // namespace testkit
