// The application fixtures the environment's tests share, checked with the
// runtime host as a child process: panel.qk compiles and runs, errors.qk
// fails with exactly its two errors at the lines its comment names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_program.h"

namespace fixtures_tests {

namespace fs = std::filesystem;

std::string Fixture(const std::string& name) { return std::string(QK_TEST_DATA_DIR) + "/" + name; }

// Runs the runtime host on a fixture for a second; its exit code and the
// compile messages it wrote.
int RunHost(const std::string& name, std::string& messages) {
  const fs::path folder = fs::temp_directory_path() / ("qk_ide_fixture_" + std::to_string(::getpid()) + "_" + name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  qk5run_test::CHostChild child(folder, {"--stop-after", "1", Fixture(name)});
  const int code = child.Wait();
  messages = child.Err();
  fs::remove_all(folder);
  return code;
}

TEST(Fixtures, ThePanelApplicationRunsAndTheErrorsAreWhereTheySay) {
  std::string messages;
  EXPECT_EQ(0, RunHost("panel.qk", messages)) << messages;
  EXPECT_EQ(std::string::npos, messages.find(": error: ")) << messages;
  EXPECT_NE(0, RunHost("errors.qk", messages));
  std::vector<std::string> errors;
  for (std::size_t at = messages.find(": error: "); at != std::string::npos; at = messages.find(": error: ", at + 1))
    errors.push_back(messages.substr(messages.rfind('\n', at) + 1, at - messages.rfind('\n', at) - 1));
  ASSERT_EQ(2u, errors.size()) << messages;
  EXPECT_NE(std::string::npos, errors[0].find("errors.qk:13:")) << errors[0];
  EXPECT_NE(std::string::npos, errors[1].find("errors.qk:16:")) << errors[1];
}

}  // namespace fixtures_tests
