// What the end-to-end runs of the network driver share: a folder of the
// test's own with the fixtures' copies (their "@PORT@" replaced by one free
// port of the loopback), the loopback as the listening address, and
// runtime hosts started on a copy, each in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "../../../hosts/qk5run/tests/child_program.h"

namespace qknetdrv_test {

class NetRunTest : public ::testing::Test {
 protected:
  std::filesystem::path folder, app;
  // The port of the local server in the copies.
  int port = 0;

  // Copies the fixtures (paths below tests/data) into the application
  // folder and makes a folder for each run.
  void Prepare(const char* kind, const std::vector<std::filesystem::path>& fixtures,
               const std::vector<const char*>& runs) {
    namespace fs = std::filesystem;
    folder = fs::temp_directory_path() / (std::string(kind) + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    app = folder / "app";
    fs::create_directories(app);
    port = qk5run_test::FreeLoopbackPort();
    for (const fs::path& f : fixtures) {
      const fs::path from = f.is_absolute() ? f : fs::path(QK_TEST_DATA_DIR) / f;
      std::ofstream(app / from.filename(), std::ios::binary)
          << std::regex_replace(qk5run_test::ReadFileText(from), std::regex("@PORT@"), std::to_string(port));
    }
    for (const char* run : runs) fs::create_directories(folder / run);
    ::setenv("QK_NETDRV_ADDRESS", "127.0.0.1", 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // A runtime host on the application's copy, for two minutes at most.
  std::unique_ptr<qk5run_test::CHostChild> Start(const char* run, const char* qk) const {
    return std::make_unique<qk5run_test::CHostChild>(folder / run,
                                                     std::vector<std::string>{"--stop-after", "120", (app / qk).string()});
  }
};

}  // namespace qknetdrv_test
