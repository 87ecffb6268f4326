// The built runtime host run as a child process of a test: its arguments,
// its environment (headless, private registry stores, runtime folder and
// administration ports, so that runs side by side never meet), and its
// standard output and error in files that the test reads while it runs.
// Every time limit here is scaled by the suite's time scale
// (testkit/time_scale.h); the child's process group is watched by the
// test's reaper (testkit/reaper.h), so that it ends with the test however
// the test ends.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testkit/port_claim.h"
#include "testkit/reaper.h"
#include "testkit/time_scale.h"

namespace qk5run_test {

namespace fs = std::filesystem;

// Long enough for a run under the sanitizers (times the time scale).
inline constexpr int kChildWaitMs = 60000;

// Polls done() every 10 ms up to ms times the time scale.
inline bool WaitUntil(const std::function<bool()>& done, int ms = kChildWaitMs) {
  return testkit::WaitUntil(done, ms);
}

inline std::string ReadFileText(const fs::path& file) {
  std::stringstream s;
  s << std::ifstream(file, std::ios::binary).rdbuf();
  return s.str();
}

// A program of the tools found on PATH.
inline bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  for (std::size_t at = 0; at <= rest.size();) {
    const std::size_t end = rest.find(':', at);
    const std::string dir = rest.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

// The settings of a child whose wall clock starts at start ("@YYYY-MM-DD
// hh:mm:ss") and runs on from there: the system's time library preloaded
// (package libfaketime), the steady clock of the timed waits left the
// machine's, TZ=UTC; a sanitizer build is told to allow its runtime after
// the preloaded library. Empty when the library is missing.
inline constexpr char kFakeTimeLibrary[] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1";
inline std::vector<std::pair<std::string, std::string>> FixedClockEnvironment(const std::string& start) {
  if (!fs::exists(kFakeTimeLibrary)) return {};
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {{"LD_PRELOAD", kFakeTimeLibrary},
          {"FAKETIME", start},
          {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
          {"TZ", "UTC"},
          {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"}};
}

// A port for a server of a test or of its child, other than except: drawn
// from the test range, free for TCP and UDP on every address and claimed for
// this program's run (testkit/port_claim.h), so that it is never a port of a
// service running on the machine (the system's own defaults lie outside the
// range) nor one another test program chose.
inline int FreeLoopbackPort(int except = 0) { return int(testkit::ServerPort(unsigned(except))); }

class CHostChild {
 public:
  // folder: where the child's stores, runtime folder and output files go;
  // program: the host unless another program of the run directory is named;
  // environment: settings of the child's own after the defaults (an empty
  // value removes the setting, e.g. QK_HEADLESS for a run on a display);
  // workFolder: the child's current folder when given, else the test's.
  CHostChild(const fs::path& folder, const std::vector<std::string>& args,
             const std::string& program = QK5RUN_PROGRAM,
             const std::vector<std::pair<std::string, std::string>>& environment = {},
             const fs::path& workFolder = {})
      : out_(folder / "stdout.txt"), err_(folder / "stderr.txt") {
    const fs::path home = folder / "home", machine = folder / "machine", runtime = folder / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const int admin = FreeLoopbackPort();
    const std::string adminPort = std::to_string(admin), syncPort = std::to_string(FreeLoopbackPort(admin));
    std::vector<std::string> copy = args;
    copy.insert(copy.begin(), program);
    // A process group of its own, so that the end of the test ends
    // whatever the child started too.
    pid_ = testkit::ForkInGroup();
    if (pid_ == 0) {
      if (!workFolder.empty() && ::chdir(workFolder.c_str()) != 0) ::_exit(126);
      ::setenv("QK_HEADLESS", "1", 1);
      ::setenv("QK_HOME", home.c_str(), 1);
      ::setenv("QK_MACHINE_HOME", machine.c_str(), 1);
      ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      ::setenv("QK_ADMIN_PORT", adminPort.c_str(), 1);
      ::setenv("QK_SYNC_PORT", syncPort.c_str(), 1);
      for (const auto& [name, value] : environment) {
        if (value.empty()) ::unsetenv(name.c_str());
        else ::setenv(name.c_str(), value.c_str(), 1);
      }
      const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::close(out);
      ::close(err);
      std::vector<char*> argv;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    group_ = pid_;
  }
  // Ends the child's process group, whatever of it still runs after Wait
  // too (a service the child started).
  ~CHostChild() {
    if (pid_ > 0) testkit::EndGroup(pid_);
    else if (group_ > 0) {
      ::kill(-group_, SIGKILL);
      testkit::ForgetGroup(group_);
    }
  }
  CHostChild(const CHostChild&) = delete;
  CHostChild& operator=(const CHostChild&) = delete;

  std::string Out() const { return ReadFileText(out_); }
  std::string Err() const { return ReadFileText(err_); }
  // The child's process id, -1 once Wait has reaped it.
  pid_t Pid() const { return pid_; }
  // Whether it still runs (without reaping it).
  bool Running() const {
    siginfo_t info{};
    return pid_ > 0 && ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }
  void Signal(int sig) const {
    if (pid_ > 0) ::kill(pid_, sig);
  }
  // The exit code; -1 when the child did not end in time (ms times the
  // time scale; it is killed) or ended by a signal.
  int Wait(int ms = kChildWaitMs) {
    if (pid_ <= 0) return -1;
    int status = 0;
    const bool ended = testkit::WaitFor(
        "the child " + std::to_string(pid_) + " to end", [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; },
        ms, [&] {
          const std::string err = Err();
          return "the end of its standard error: " + err.substr(err.size() > 2000 ? err.size() - 2000 : 0);
        });
    if (!ended) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  // The child's process group (its id), kept after Wait.
  pid_t group_ = -1;
  fs::path out_, err_;
};

}  // namespace qk5run_test
