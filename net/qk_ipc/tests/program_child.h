// A program of the administration service run as a child process of a
// test: its arguments, extra environment settings, and its standard error
// in a file that the test reads while it runs. It leads a process group of
// its own, watched by the test's reaper (testkit/reaper.h), which is killed
// with it: whatever it started ends with the test, however the test ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "admin_testutil.h"
#include "testkit/reaper.h"

namespace admintest {

class ChildProgram {
 public:
  ChildProgram() = default;
  ChildProgram(const std::string& program, const std::vector<std::string>& args,
               std::filesystem::path errFile,
               const std::vector<std::pair<std::string, std::string>>& env = {})
      : errFile_(std::move(errFile)) {
    std::vector<std::string> copy = args;
    copy.insert(copy.begin(), program);
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = testkit::ForkInGroup();
    if (pid_ == 0) {
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      const int fd = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 2);
      close(fd);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~ChildProgram() {
    if (pid_ > 0) testkit::EndGroup(pid_);
  }
  ChildProgram(ChildProgram&& o) noexcept : pid_(std::exchange(o.pid_, -1)), errFile_(o.errFile_) {}
  ChildProgram& operator=(ChildProgram&& o) noexcept {
    std::swap(pid_, o.pid_);
    errFile_ = o.errFile_;
    return *this;
  }

  pid_t Pid() const { return pid_; }
  std::string Err() const {
    std::stringstream s;
    s << std::ifstream(errFile_).rdbuf();
    return s.str();
  }
  void Signal(int sig) const {
    if (pid_ > 0) kill(pid_, sig);
  }
  // Lets a program stopped by SIGSTOP go on: true once none of its threads
  // stands stopped (at once for one that runs), false when that did not
  // come within ms (scaled) or it is gone. A signal sent while the
  // threads still stand stopped is taken by whichever of them runs first;
  // in the ThreadSanitizer build the runtime holds a signal back on a
  // thread that is outside a blocking call, and one held so was seen
  // never to reach the program's handler (nothing pending, the handler's
  // mark unset, the program running on). A stop that follows a resume
  // is therefore sent after it.
  bool Resume(DWORD ms = kWaitMs) {
    if (pid_ <= 0) return false;
    kill(pid_, SIGCONT);
    return WaitFor([&] { return !AnyThreadStopped(); }, ms);
  }
  // Whether the program still runs; one that ended is left for Wait.
  bool Running() const {
    if (pid_ <= 0) return false;
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }
  // The exit code, or -1 when it did not end in time (it is killed) or
  // ended by a signal.
  int Wait(DWORD ms = kWaitMs) {
    if (pid_ <= 0) return -1;
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, ms);
    if (!ended) {
      KillGroup();
      waitpid(pid_, &status, 0);
    }
    testkit::ForgetGroup(pid_);
    pid_ = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // Whether a thread of the program stands stopped now (state T in its
  // /proc entry).
  bool AnyThreadStopped() const {
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator(
             "/proc/" + std::to_string(pid_) + "/task", ec)) {
      std::ifstream stat(task.path() / "stat");
      std::string line;
      std::getline(stat, line);
      const std::size_t name = line.rfind(')');
      if (name != std::string::npos && line.size() > name + 2 && line[name + 2] == 'T') return true;
    }
    return false;
  }
  void KillGroup() const {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
  }
  pid_t pid_ = -1;
  std::filesystem::path errFile_;
};

}  // namespace admintest
