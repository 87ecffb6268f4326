#include "rtbase/trace.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tmpdir.h"
#include "testkit/time_scale.h"

extern char** environ;

namespace {

using namespace rtbase_test;

// The trace path is fixed when the library loads, so every check runs in a
// child process of this test program started with its own XTRACE. The
// child part is the test TraceChild.Run, which does nothing unless
// QK_TRACE_CHILD names what to do.

pid_t SpawnChild(const std::map<std::string, std::string>& vars) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    if (!vars.count(kv.substr(0, kv.find('=')))) env.push_back(kv);
  }
  for (auto& [k, v] : vars) env.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string exe = std::filesystem::read_symlink("/proc/self/exe");
  std::string filter = "--gtest_filter=TraceChild.Run";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  return pid;
}

// Exit status of a child, or -1 when it does not end within the time (times
// the suite's time scale).
int WaitChild(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(60)) {
  auto end = std::chrono::steady_clock::now() + testkit::Scaled(limit);
  while (std::chrono::steady_clock::now() < end) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return -1;
}

bool WaitForFile(const std::string& path, std::chrono::seconds limit) {
  return testkit::WaitFor(path, [&] { return std::filesystem::exists(path); },
                          static_cast<int>(std::chrono::milliseconds(limit).count()), {}, 5);
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

constexpr int kThreads = 4;
constexpr int kLines = 150;

void WriteLines(const std::string& id) {
  // The first call of the process empties the file: done before the go.
  rtbase::TraceStr(0, "");
  WriteBytes(Env("QK_TRACE_DIR") + "/ready." + id, "");
  if (!WaitForFile(Env("QK_TRACE_DIR") + "/go", std::chrono::seconds(30))) std::exit(3);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &id] {
      std::string tag = "P" + id + "T" + std::to_string(t) + "L";
      for (int i = 0; i < kLines; ++i) {
        if (i % 25 == 0) {
          // A block of lines kept together with the lock.
          rtbase::TraceLock();
          for (int k = 0; k < 3; ++k) {
            std::string b = "B" + id + "T" + std::to_string(t) + "N" + std::to_string(i) + "-";
            rtbase::TraceStr(static_cast<rtbase::DWORD>(b.size()), b.c_str());
            rtbase::TraceInt(k);
            rtbase::TraceLn();
          }
          rtbase::TraceUnlock();
        }
        rtbase::TraceStr(static_cast<rtbase::DWORD>(tag.size()), tag.c_str());
        rtbase::TraceCard(static_cast<rtbase::DWORD>(i));
        rtbase::TraceChar(':');
        rtbase::TraceHex(static_cast<rtbase::DWORD>(i * 7));
        rtbase::TraceSpace();
        rtbase::TraceInt(-i);
        rtbase::TraceLn();
      }
    });
  }
  for (auto& th : threads) th.join();
}

TEST(TraceChild, Run) {
  std::string mode = Env("QK_TRACE_CHILD");
  if (mode.empty()) GTEST_SKIP() << "runs only as a child of the trace tests";
  std::string file = Env("QK_TRACE_FILE");
  if (mode == "pieces") {
    rtbase::TraceInit(0, "");
    EXPECT_EQ(ReadBytes(file), "old contents\r\n");  // TraceInit writes nothing
    rtbase::TraceStr(1, "a");
    EXPECT_EQ(ReadBytes(file), "");  // the first call emptied the file
    rtbase::TraceInt(-5);
    rtbase::TraceCard(7);
    rtbase::TraceCard2(4294967295u);
    rtbase::TraceHex(255);
    rtbase::TraceHex(0xDEADBEEF);
    rtbase::TraceBool(1);
    rtbase::TraceBool(0);
    rtbase::TraceChar('x');
    rtbase::TraceSpace();
    rtbase::TraceLn();
    rtbase::TraceStr(1, "b");
    rtbase::TraceLn();
    EXPECT_EQ(ReadBytes(file), "a-574294967295000000FFDEADBEEFTRUEFALSEx \r\nb\r\n");
    // Under the lock pieces are written at once.
    rtbase::TraceLock();
    rtbase::TraceStr(1, "c");
    EXPECT_EQ(ReadBytes(file), "a-574294967295000000FFDEADBEEFTRUEFALSEx \r\nb\r\nc");
    rtbase::TraceUnlock();
  } else if (mode == "lines") {
    WriteLines(Env("QK_TRACE_ID"));
  }
}

TEST(Trace, PathFromTheEnvironmentAndFirstCallEmpties) {
  TempDir dir;
  // XTRACE names "D:\LOGS" in another case than the folder on disk.
  std::string file = dir / "drive_d/Logs/XTRACE.TXT";
  WriteBytes(file, "old contents\r\n");
  pid_t pid = SpawnChild({{"QK_TRACE_CHILD", "pieces"},
                          {"QK_DRIVE_D", dir / "drive_d"},
                          {"XTRACE", "D:\\LOGS"},
                          {"QK_TRACE_FILE", file}});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitChild(pid), 0);

  // Without XTRACE the file is C:\XTRACE.TXT (here: the folder of drive C:).
  std::string cfile = dir / "drive_c/XTRACE.TXT";
  WriteBytes(cfile, "old contents\r\n");
  pid = SpawnChild({{"QK_TRACE_CHILD", "pieces"},
                    {"QK_DRIVE_C", dir / "drive_c"},
                    {"XTRACE", ""},
                    {"QK_TRACE_FILE", cfile}});
  ASSERT_GT(pid, 0);
  EXPECT_EQ(WaitChild(pid), 0);
}

TEST(Trace, LinesOfThreadsAndProcessesStayWhole) {
  TempDir dir;
  std::string file = dir / "XTRACE.TXT";
  std::vector<pid_t> pids;
  for (std::string id : {"1", "2"}) {
    pid_t pid = SpawnChild({{"QK_TRACE_CHILD", "lines"},
                            {"QK_TRACE_ID", id},
                            {"QK_TRACE_DIR", dir.path()},
                            {"XTRACE", dir.path()}});
    ASSERT_GT(pid, 0);
    pids.push_back(pid);
  }
  bool ready = WaitForFile(dir / "ready.1", std::chrono::seconds(30)) &&
               WaitForFile(dir / "ready.2", std::chrono::seconds(30));
  WriteBytes(dir / "go", "");
  for (pid_t pid : pids) EXPECT_EQ(WaitChild(pid), 0);
  ASSERT_TRUE(ready);

  std::string text = ReadBytes(file);
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  std::set<std::string> expected;
  for (std::string id : {"1", "2"})
    for (int t = 0; t < kThreads; ++t)
      for (int i = 0; i < kLines; ++i) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08X", i * 7);
        expected.insert("P" + id + "T" + std::to_string(t) + "L" + std::to_string(i) + ":" + hex + " " +
                        std::to_string(-i));
      }
  std::set<std::string> plain;
  std::regex block("B([12])T([0-9])N([0-9]+)-([0-2])");
  std::size_t blocks = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::smatch m;
    if (std::regex_match(lines[k], m, block)) {
      // The three lines of a block stand together, in order.
      ASSERT_EQ(m[4].str(), "0") << "line " << k << ": " << lines[k];
      std::string head = lines[k].substr(0, lines[k].size() - 1);
      ASSERT_LT(k + 2, lines.size());
      EXPECT_EQ(lines[k + 1], head + "1");
      EXPECT_EQ(lines[k + 2], head + "2");
      k += 2;
      ++blocks;
      continue;
    }
    EXPECT_TRUE(expected.count(lines[k])) << "torn or unknown line " << k << ": " << lines[k];
    EXPECT_TRUE(plain.insert(lines[k]).second) << "line twice: " << lines[k];
  }
  EXPECT_EQ(plain.size(), expected.size());
  EXPECT_EQ(blocks, 2u * kThreads * (kLines / 25));
}

}  // namespace
