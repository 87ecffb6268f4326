// The built host run as a child process: wrong command lines and missing
// files start nothing, the example runs until its time limit or a signal
// and stops cleanly, and the example stays a source that compiles.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_program.h"

namespace {

namespace fs = std::filesystem;
using qk5run_test::CHostChild;
using qk5run_test::WaitUntil;

// The texts of the project manager's lines on the host's standard output
// (UTF-8; the log window may put a time stamp before them).
const char kCompileStart[] = "Správa modulů - spuštění projektu";
const char kRunning[] = "Správa modulů - projekt je úspěšně spuštěn";
const char kStopStart[] = "Správa modulů - zastavení projektu";

class Qk5runProgram : public ::testing::Test {
 protected:
  fs::path folder;
  fs::path app;

  void SetUp() override {
    folder = fs::temp_directory_path() / ("qk5run_" + std::to_string(::getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "app");
    app = folder / "app" / "hello.qk";
    fs::copy_file(fs::path(QK_EXAMPLES_DIR) / "hello" / "hello.qk", app);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // Where the first informative line that ends with the text stands in the
  // output (npos: none).
  static std::size_t At(const std::string& out, const char* text) {
    const std::string ending = std::string(text) + "\n";
    for (std::size_t at = out.find(ending); at != std::string::npos; at = out.find(ending, at + 1)) {
      const std::size_t line = out.rfind('\n', at) == std::string::npos ? 0 : out.rfind('\n', at) + 1;
      if (out.compare(line, 2, "I ") == 0) return line;
    }
    return std::string::npos;
  }
};

TEST_F(Qk5runProgram, WrongCommandLinesPrintTheUsageAndStartNothing) {
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"--stop-after", "0", app.string()},
      {"/id:12", app.string()},
      {app.string(), app.string()},
      {"--quiet", app.string()},
  };
  for (const auto& args : lines) {
    SCOPED_TRACE(args.empty() ? "(empty)" : args[0]);
    CHostChild child(folder, args);
    EXPECT_EQ(1, child.Wait());
    EXPECT_NE(std::string::npos, child.Err().find("usage: qk5run")) << child.Err();
    EXPECT_EQ("", child.Out());
  }
  EXPECT_FALSE(fs::exists(folder / "home" / "registry")) << "no registry store was touched";
}

TEST_F(Qk5runProgram, AMissingFileOrAFolderEndsWithOneAndStartsNothing) {
  for (const fs::path& file : {folder / "app" / "nosuch.qk", folder / "app"}) {
    SCOPED_TRACE(file.string());
    CHostChild child(folder, {file.string()});
    EXPECT_EQ(1, child.Wait());
    EXPECT_NE(std::string::npos, child.Err().find(file.string() + ": no such application file")) << child.Err();
    EXPECT_EQ("", child.Out());
  }
  EXPECT_FALSE(fs::exists(folder / "home" / "registry"));
}

TEST_F(Qk5runProgram, TheExampleRunsUntilTheTimeLimitAndStopsCleanly) {
  CHostChild child(folder, {"--stop-after", "3", app.string()});
  EXPECT_EQ(0, child.Wait()) << child.Err();
  const std::string out = child.Out();
  const std::size_t start = At(out, kCompileStart), running = At(out, kRunning), stop = At(out, kStopStart);
  ASSERT_NE(std::string::npos, start) << out;
  ASSERT_NE(std::string::npos, running) << out;
  ASSERT_NE(std::string::npos, stop) << out;
  EXPECT_LT(start, running);
  EXPECT_LT(running, stop);
  // Every line is a log line: its list's letter, a blank, the text.
  std::size_t from = 0;
  for (std::size_t end; (end = out.find('\n', from)) != std::string::npos; from = end + 1) {
    const std::string line = out.substr(from, end - from);
    EXPECT_TRUE(line.size() >= 2 && std::string("EISD").find(line[0]) != std::string::npos && line[1] == ' ')
        << line;
  }
  EXPECT_EQ(out.size(), from) << "the output ends with a whole line";
}

TEST_F(Qk5runProgram, SigtermDuringTheRunStopsItCleanly) {
  CHostChild child(folder, {app.string()});
  ASSERT_TRUE(WaitUntil([&] { return At(child.Out(), kRunning) != std::string::npos; }))
      << child.Out() << child.Err();
  child.Signal(SIGTERM);
  EXPECT_EQ(0, child.Wait()) << child.Err();
  const std::string out = child.Out();
  EXPECT_NE(std::string::npos, At(out, kStopStart)) << out;
  EXPECT_LT(At(out, kRunning), At(out, kStopStart));
}

TEST_F(Qk5runProgram, TheExampleCompilesWithoutMessages) {
  fs::create_directories(folder / "check");
  // qkcheck lies beside the host.
  const fs::path qkcheck = fs::path(QK5RUN_PROGRAM).parent_path() / "qkcheck";
  ASSERT_TRUE(fs::exists(qkcheck));
  CHostChild child(folder / "check", {app.string()}, qkcheck.string());
  EXPECT_EQ(0, child.Wait()) << child.Out() << child.Err();
  EXPECT_EQ("", child.Out());
}

}  // namespace
