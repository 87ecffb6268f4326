// A test run in a fresh copy of its test program (own_process.h): the
// copy's command line and environment, its start under the reaper, and
// what its end tells the test.
#include "testkit/own_process.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testkit/reaper.h"

extern char** environ;

namespace testkit {

namespace {

// Where the copy notes that it reached the test, for the test program to
// tell a copy that ran the test from one whose filter matched nothing.
constexpr char kMarkSetting[] = "QK_TEST_OWN_PROCESS_MARK";

// Settings of the framework that would make the copy run another share of
// the tests or write the program's report.
constexpr const char* kDroppedSettings[] = {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE",
                                            "GTEST_OUTPUT", "GTEST_FILTER", "GTEST_REPEAT"};

std::string CurrentTest() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

bool Dropped(const char* entry) {
  for (const char* name : kDroppedSettings) {
    const std::size_t n = std::strlen(name);
    if (std::strncmp(entry, name, n) == 0 && entry[n] == '=') return true;
  }
  const std::size_t own = std::strlen(kOwnProcessSetting), mark = std::strlen(kMarkSetting);
  return (std::strncmp(entry, kOwnProcessSetting, own) == 0 && entry[own] == '=') ||
         (std::strncmp(entry, kMarkSetting, mark) == 0 && entry[mark] == '=');
}

// An entry of the environment that one of the settings given replaces.
bool Given(const char* entry, const TSettingList& settings) {
  for (const auto& [name, value] : settings)
    if (std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=') return true;
  return false;
}

std::string ProgramPath() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// A file of its own under the temporary folder; empty when none can be made.
std::string NewMarkFile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qk_own_process_XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return std::string();
  ::close(fd);
  return path;
}

std::string StatusText(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace

bool InOwnProcess() {
  const char* own = std::getenv(kOwnProcessSetting);
  const std::string test = CurrentTest();
  return own != nullptr && !test.empty() && test == own;
}

namespace {

// The reason of a skip in the copy's report ("" when it did not skip).
std::string SkipReason(const std::string& report) {
  std::ifstream in(report);
  const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string open = "<skipped message=\"";
  const std::size_t at = xml.find(open);
  if (xml.find("result=\"skipped\"") == std::string::npos || at == std::string::npos) return std::string();
  const std::size_t end = xml.find('"', at + open.size());
  std::string why = xml.substr(at + open.size(), end == std::string::npos ? std::string::npos : end - at - open.size());
  // The framework's message is its place, then the reason, a line each.
  const std::string line = "&#x0A;";
  if (const std::size_t last = why.rfind(line); last != std::string::npos) why.erase(0, last + line.size());
  const std::pair<const char*, const char*> entities[] = {
      {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& [entity, text] : entities)
    for (std::size_t p = why.find(entity); p != std::string::npos; p = why.find(entity, p + 1))
      why.replace(p, std::strlen(entity), text);
  return why.empty() ? std::string("skipped in its own process") : why;
}

// Runs the current test in its copy (the test program's part of
// RunInOwnProcess); the copy's skip reason, "" when it did not skip. Its
// failures are fatal for a fixture (fatal): the framework runs the test of
// a fixture whose construction ended with no fatal failure and no skip,
// and a failed copy is no skip.
std::string RunCopy(const TSettingList& settings, bool fatal);

}  // namespace

bool RunInOwnProcess(const TSettingList& settings) {
  if (InOwnProcess()) {
    if (const char* mark = std::getenv(kMarkSetting)) std::ofstream(mark) << CurrentTest() << "\n";
    for (const auto& [name, value] : settings) {
      const char* v = std::getenv(name.c_str());
      EXPECT_EQ(value, v != nullptr ? std::optional<std::string>(v) : std::nullopt)
          << "the copy did not start with the setting " << name;
    }
    return true;
  }
  const std::string why = RunCopy(settings, false);
  if (!why.empty()) [&] { GTEST_SKIP() << why; }();
  return false;
}

namespace {

void Fail(bool fatal, const std::string& text) {
  if (fatal) [&] { FAIL() << text; }();
  else ADD_FAILURE() << text;
}

std::string RunCopy(const TSettingList& settings, bool fatal) {
  const std::string test = CurrentTest();
  if (test.empty()) {
    Fail(fatal, "RunInOwnProcess outside a test");
    return std::string();
  }
  const std::string program = ProgramPath();
  const std::string mark = NewMarkFile();
  if (program.empty() || mark.empty()) {
    Fail(fatal, "the test's own process cannot be started: the program's path or a temporary file is missing");
    return std::string();
  }
  // Everything the child needs is made before the fork: between fork and
  // exec a copy of a process with threads may only exec.
  const std::string filter = "--gtest_filter=" + test;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (!Dropped(*e) && !Given(*e, settings)) env.emplace_back(*e);
  for (const auto& [name, value] : settings)
    if (value) env.push_back(name + "=" + *value);
  env.push_back(std::string(kOwnProcessSetting) + "=" + test);
  env.push_back(std::string(kMarkSetting) + "=" + mark);
  // The copy's report tells whether it skipped the test, and why.
  const std::string report = mark + ".xml";
  env.push_back("GTEST_OUTPUT=xml:" + report);
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = ForkInGroup();
  if (pid == 0) {
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid < 0) {
    ::unlink(mark.c_str());
    Fail(fatal, std::string("the test's own process cannot be started: ") + std::strerror(errno));
    return std::string();
  }
  int status = 0;
  pid_t got = 0;
  do got = ::waitpid(pid, &status, 0);
  while (got < 0 && errno == EINTR);
  EndGroup(pid);  // what the copy left of its group
  std::string ran;
  std::getline(std::ifstream(mark), ran);
  ::unlink(mark.c_str());
  if (got != pid) {
    Fail(fatal, "the test's own process (" + std::to_string(pid) + ") was lost: " + std::strerror(errno));
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Fail(fatal, "the test failed in its own process (" + std::to_string(pid) + ", " + StatusText(status) +
                    "); its output is above");
  } else if (ran != test) {
    Fail(fatal, "the test's own process (" + std::to_string(pid) + ") ended well but did not run " + test);
  }
  const std::string why = SkipReason(report);
  ::unlink(report.c_str());
  return why;
}

}  // namespace

TOwnProcessTest::TOwnProcessTest(const TSettingList& settings) {
  if (InOwnProcess()) {
    RunInOwnProcess(settings);
    return;
  }
  // The test is over here: noted as skipped, with the copy's reason when it
  // skipped, or failed with its copy, and the fixture left unmade.
  const std::string why = RunCopy(settings, true);
  if (!::testing::Test::HasFatalFailure()) [&] { GTEST_SKIP() << (why.empty() ? std::string(kRanInOwnProcess) : why); }();
  throw ::testing::AssertionException(
      ::testing::TestPartResult(::testing::TestPartResult::kSkip, __FILE__, __LINE__, kRanInOwnProcess));
}

}  // namespace testkit
