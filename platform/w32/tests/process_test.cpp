#include "w32/process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qk/cp1250.h"
#include "testkit/time_scale.h"
#include "w32/codepage.h"
#include "w32/file.h"
#include "w32/sync.h"

namespace w32 {
namespace {

std::string Self() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
  return n > 0 ? std::string(buf, std::size_t(n)) : std::string();
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Processes : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/w32_proc_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // Runs argv with its standard output in a file; answers the exit code.
  DWORD RunCapture(const std::vector<std::string>& argv, std::string& out, const char* cwd = nullptr,
                   const std::vector<std::string>* env = nullptr) {
    std::string file = dir_ + "/out.txt";
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = h;
    PROCESS_INFORMATION pi{};
    BOOL ok = CreateProcessArgv(argv, cwd, env, &si, &pi);
    CloseHandle(h);
    if (!ok) return 1000 + GetLastError();
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    out = Slurp(file);
    return code;
  }
  std::string dir_;
};

TEST_F(Processes, ArgumentVectorsReachTheProgramUnchanged) {
  std::string out;
  EXPECT_EQ(RunCapture({"/bin/echo", "two words", "a\"b", "$HOME", "*", ";", "ž"}, out), 0u);
  EXPECT_EQ(out, "two words a\"b $HOME * ; ž\n");  // no shell saw them
  EXPECT_EQ(RunCapture({"pwd"}, out, dir_.c_str()), 0u);  // found on PATH, started in dir_
  char real[4096];
  ASSERT_NE(realpath(dir_.c_str(), real), nullptr);
  EXPECT_EQ(out, std::string(real) + "\n");
  std::vector<std::string> env = {"A=1", "B=dvě"};
  EXPECT_EQ(RunCapture({"/usr/bin/env"}, out, nullptr, &env), 0u);
  EXPECT_EQ(out, "A=1\nB=dvě\n");
}

TEST_F(Processes, ExitCodesWaitsAndTermination) {
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessArgv({Self(), "--proc-child-exit", "7"}, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(pi.dwProcessId, GetProcessId(pi.hProcess));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);  // stays signalled
  EXPECT_FALSE(TerminateProcess(pi.hProcess, 1));  // already ended
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);

  ASSERT_TRUE(CreateProcessArgv({Self(), "--proc-child-sleep"}, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 50), WAIT_TIMEOUT);
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForInputIdle(pi.hProcess, 5000), 0u);
  ASSERT_TRUE(TerminateProcess(pi.hProcess, 42));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);

  EXPECT_FALSE(CreateProcessArgv({dir_ + "/missing"}, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CreateProcessArgv({"no-such-program-anywhere.exe"}, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // A program in the current directory is not picked up by a bare name.
  ASSERT_TRUE(CopyFileA("/bin/true", (dir_ + "/qk_planted").c_str(), 1));
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  EXPECT_FALSE(CreateProcessArgv({"qk_planted"}, nullptr, nullptr, nullptr, &pi));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(CreateProcessArgv({"./qk_planted"}, nullptr, nullptr, nullptr, &pi));  // named explicitly
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  ASSERT_EQ(chdir(old), 0);
  EXPECT_FALSE(GetExitCodeProcess(reinterpret_cast<HANDLE>(0x7777770), &code));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Processes, CommandLinesAreSplitWithoutAShell) {
  struct Case {
    const char16_t* line;
    std::vector<std::u16string> words;
  } cases[] = {
      {u"prog a b", {u"prog", u"a", u"b"}},
      {u"  \"C:\\Program Files\\x.exe\"  \"two words\" c", {u"C:\\Program Files\\x.exe", u"two words", u"c"}},
      {u"p a\\\\b \\\"q\\\" \"x\\\\\" y", {u"p", u"a\\\\b", u"\"q\"", u"x\\", u"y"}},
      {u"p \"\" \"a\"\"b\"", {u"p", u"", u"a\"b"}},
      {u"p $HOME;rm *|x", {u"p", u"$HOME;rm", u"*|x"}},
      {u"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.line));
    EXPECT_EQ(SplitCommandLine(c.line), c.words);
    if (!c.words.empty() && c.words[0].find(u'"') == std::u16string::npos) {
      EXPECT_EQ(SplitCommandLine(JoinCommandLine(c.words)), c.words);
    }
  }

  // The narrow Win32 form, with a program given by its name.
  std::string out = dir_ + "/args.txt";
  std::string line = "\"" + Self() + "\" --proc-child-args \"" + out + "\" \"two words\" a\\\"b " + "ž"_cz;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, 0, 0, nullptr, nullptr, &si, &pi));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(Slurp(out), "two words|a\"b|ž|");
}

TEST_F(Processes, WinExecStartsFromTheCommandLineWithoutAShell) {
  const std::string out = dir_ + "/winexec.txt";
  std::string line = "\"" + Self() + "\" --proc-child-args \"" + out + "\" \"two words\" $HOME;x";
  EXPECT_GT(WinExec(line.c_str(), SW_SHOWMINNOACTIVE), 31u);
  std::string got;
  testkit::WaitFor("the child's output in " + out, [&] { return !(got = Slurp(out)).empty(); }, 30000, {}, 10);
  EXPECT_EQ(got, "two words|$HOME;x|");
  EXPECT_EQ(WinExec((dir_ + "/missing program").c_str(), SW_SHOWNORMAL), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinExec("", SW_SHOWNORMAL), 0u);
}

TEST(Environment, VariablesAndTheCommandLine) {
  ASSERT_TRUE(SetEnvironmentVariableA("QK_W32_TEST", "hodnota ž"_cz));
  EXPECT_STREQ(std::getenv("QK_W32_TEST"), "hodnota ž");  // UTF-8 for the platform
  char buf[32];
  EXPECT_EQ(GetEnvironmentVariableA("QK_W32_TEST", nullptr, 0), 10u);  // size with the terminator
  EXPECT_EQ(GetEnvironmentVariableA("QK_W32_TEST", buf, 5), 10u);
  EXPECT_EQ(GetEnvironmentVariableA("QK_W32_TEST", buf, sizeof buf), 9u);
  EXPECT_STREQ(buf, "hodnota ž"_cz);
  WCHAR wbuf[32];
  EXPECT_EQ(GetEnvironmentVariableW(u"QK_W32_TEST", wbuf, 32), 9u);
  EXPECT_EQ(std::u16string(wbuf), u"hodnota ž");
  ASSERT_TRUE(SetEnvironmentVariableW(u"QK_W32_TEST", nullptr));
  EXPECT_EQ(GetEnvironmentVariableA("QK_W32_TEST", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
  EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));

  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::u16string> args;
  for (std::size_t s = 0; s < all.size();) {
    std::size_t e = all.find('\0', s);
    args.push_back(Utf8ToUtf16(all.substr(s, e - s)));
    s = e + 1;
  }
  EXPECT_EQ(SplitCommandLine(GetCommandLineW()), args);
  EXPECT_EQ(GetCurrentProcessId(), DWORD(getpid()));
}

TEST(Process, ExpandingEnvironmentStrings) {
  ASSERT_TRUE(SetEnvironmentVariableA("QK_W32_DIR", "/opt/qk"));
  ASSERT_TRUE(SetEnvironmentVariableA("QK_W32_CZ", "žluť"_cz));
  ASSERT_TRUE(SetEnvironmentVariableA("QK_W32_UNSET", nullptr));
  struct Case {
    std::string in, out;
  } cases[] = {
      {"%QK_W32_DIR%/bin:%QK_W32_DIR%", "/opt/qk/bin:/opt/qk"},
      {"a %QK_W32_CZ% b"_cz, "a žluť b"_cz},
      {"%QK_W32_UNSET%;x", "%QK_W32_UNSET%;x"},  // not set: as written
      {"100%% %QK_W32_DIR", "100%% %QK_W32_DIR"},  // empty name and a lone mark
      {"%QK_W32_UNSET%QK_W32_DIR%", "%QK_W32_UNSET%QK_W32_DIR%"},
      {"", ""},
  };
  char buf[64];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ExpandEnvironmentStringsA(c.in.c_str(), buf, sizeof buf), c.out.size() + 1);
    EXPECT_EQ(std::string(buf), c.out);
  }
  // Too small: the size needed, the buffer untouched.
  std::strcpy(buf, "kept");
  EXPECT_EQ(ExpandEnvironmentStringsA("%QK_W32_DIR%", buf, 7), 8u);
  EXPECT_STREQ(buf, "kept");
  EXPECT_EQ(ExpandEnvironmentStringsA("%QK_W32_DIR%", nullptr, 0), 8u);
  EXPECT_EQ(ExpandEnvironmentStringsA(nullptr, buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetEnvironmentVariableA("QK_W32_DIR", nullptr);
  SetEnvironmentVariableA("QK_W32_CZ", nullptr);
}

TEST(Process, EndRequestEndsARunningProgramAndNeverAnEndedOne) {
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessArgv({Self(), "--proc-child-sleep"}, nullptr, nullptr, nullptr, &pi));
  ASSERT_TRUE(RequestProcessEnd(pi.hProcess));
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
  EXPECT_EQ(code, 128u + SIGTERM);
  EXPECT_FALSE(RequestProcessEnd(pi.hProcess));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_FALSE(RequestProcessEnd(nullptr));
}

TEST(Pipe, CarriesAProgramsInputAndOutputAndABrokenPipeRaisesNoSignal) {
  HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr;
  ASSERT_TRUE(CreatePipe(&inRead, &inWrite, nullptr, 0));
  ASSERT_TRUE(CreatePipe(&outRead, &outWrite, nullptr, 0));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inRead;
  si.hStdOutput = outWrite;
  si.hStdError = outWrite;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessArgv({"/bin/cat"}, nullptr, nullptr, &si, &pi));
  CloseHandle(inRead);
  CloseHandle(outWrite);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(inWrite, "abc", 3, &n, nullptr));
  EXPECT_EQ(n, 3u);
  CloseHandle(inWrite);
  std::string got;
  char buffer[64];
  // A read answers with what arrived; 0 bytes once the writer is gone.
  while (ReadFile(outRead, buffer, sizeof buffer, &n, nullptr) && n > 0) got.append(buffer, n);
  EXPECT_EQ(got, "abc");
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  CloseHandle(outRead);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);

  HANDLE r = nullptr, w = nullptr;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  CloseHandle(r);
  EXPECT_FALSE(WriteFile(w, "x", 1, &n, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
  CloseHandle(w);
  EXPECT_FALSE(CreatePipe(nullptr, &w, nullptr, 0));
}

}  // namespace

int ProcessChild(int argc, char** argv) {
  std::string role = argv[1];
  if (role == "--proc-child-exit" && argc == 3) return std::atoi(argv[2]);
  if (role == "--proc-child-sleep") {
    std::this_thread::sleep_for(std::chrono::seconds(20));
    return 0;
  }
  if (role == "--proc-child-args" && argc >= 3) {
    std::ofstream out(argv[2], std::ios::binary);
    for (int i = 3; i < argc; ++i) out << argv[i] << '|';
    return 0;
  }
  return 99;
}

}  // namespace w32

int main(int argc, char** argv) {
  if (argc >= 2 && std::strncmp(argv[1], "--proc-child", 12) == 0) return w32::ProcessChild(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
