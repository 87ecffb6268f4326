// Text goldens of the environment's tests: a dump compared with its file
// of tests/data/golden (NAME.txt), or written anew with QK_UPDATE_GOLDEN=1;
// and the line difference of two texts that such a golden holds.
//
// Threads: the test's. Errors: a missing golden or a difference fails the
// test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// The lines of b that a lacks ("+ ") and of a that b lacks ("- ").
inline std::string LineDiff(const std::string& a, const std::string& b) {
  auto lines = [](const std::string& t) {
    std::vector<std::string> out;
    std::istringstream in(t);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  };
  const std::vector<std::string> la = lines(a), lb = lines(b);
  // Each line as often as one side has it more than the other.
  std::multiset<std::string> onlyA(la.begin(), la.end()), onlyB;
  for (const std::string& l : lb) {
    auto it = onlyA.find(l);
    if (it != onlyA.end()) onlyA.erase(it);
    else onlyB.insert(l);
  }
  std::string diff;
  for (const std::string& l : la)
    if (auto it = onlyA.find(l); it != onlyA.end()) {
      diff += "- " + l + "\n";
      onlyA.erase(it);
    }
  for (const std::string& l : lb)
    if (auto it = onlyB.find(l); it != onlyB.end()) {
      diff += "+ " + l + "\n";
      onlyB.erase(it);
    }
  return diff;
}

}  // namespace ide_test
