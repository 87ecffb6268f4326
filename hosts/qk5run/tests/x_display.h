// A private X display for the tests that open real windows: an Xvfb server
// on a display number it picks itself (-displayfd), reachable only through
// its local socket (no TCP), and the X tools the tests drive it with:
// xdotool for the pointer, ImageMagick's import for pictures of the
// screen. scripts/bootstrap installs all three.
//
// Threads: the test's. Errors: Start answers false with the reason in
// Error; a tool that fails answers false.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace qk5run_test {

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

// Runs a program with an argument vector on the display and waits for it
// (at most a minute); its output goes to the file given, else nowhere.
inline int RunOnDisplay(const std::string& display, const std::vector<std::string>& args,
                        const std::string& output = "/dev/null") {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("DISPLAY", display.c_str(), 1);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      ::dup2(out, 1);
      ::close(out);
    }
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  for (int i = 0; i < 600; ++i) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return -1;
}

class CXDisplay {
 public:
  static bool Available() { return HaveProgram("Xvfb") && HaveProgram("xdotool") && HaveProgram("import"); }

  bool Start(int width = 1024, int height = 768) {
    int fds[2];
    if (::pipe(fds) != 0) return Fail("no pipe");
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      const std::string fd = std::to_string(fds[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // Xvfb writes the display number and a line feed once it serves.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return Fail("Xvfb did not start");
    Display = ":" + number;
    return true;
  }
  ~CXDisplay() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  CXDisplay() = default;
  CXDisplay(const CXDisplay&) = delete;
  CXDisplay& operator=(const CXDisplay&) = delete;

  // A click of the left button at a point of the screen.
  bool Click(int x, int y) const {
    return RunOnDisplay(Display, {"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}) == 0;
  }
  // The picture of the whole screen as PNG.
  bool Screenshot(const std::filesystem::path& file) const {
    return RunOnDisplay(Display, {"import", "-window", "root", file.string()}) == 0;
  }
  // Whether a window of that name is mapped.
  bool HasWindow(const std::string& name) const {
    return RunOnDisplay(Display, {"xdotool", "search", "--onlyvisible", "--name", name}) == 0;
  }

  std::string Display;
  std::string Error;

 private:
  bool Fail(const std::string& why) {
    Error = why;
    return false;
  }
  pid_t pid_ = -1;
};

}  // namespace qk5run_test
