// Text goldens of the environment's tests: a dump compared with its file
// of tests/data/golden (NAME.txt), or written anew with QK_UPDATE_GOLDEN=1.
//
// Threads: the test's. Errors: a missing golden or a difference fails the
// test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "golden_files.h"
#include "ide_host.h"

namespace ide_test {

inline void ExpectGoldenText(const std::string& name, const std::string& text) {
  const std::filesystem::path path = std::filesystem::path(QK_TEST_DATA_DIR) / "golden" / (name + ".txt");
  if (UpdateGoldens()) {
    WriteFile(path, text);
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << "missing golden " << path;
  EXPECT_EQ(ReadFile(path), text) << path;
}

}  // namespace ide_test
