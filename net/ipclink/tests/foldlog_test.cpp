// Lines about peers folded per address and kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ipclink/foldlog.h"
#include "w32/winsock.h"

namespace {

using vnet::CFoldedLog;
using namespace std::chrono_literals;

std::uint32_t Address(unsigned last) { return w32::htonl(0x7F000000u | last); }

// Two kinds from one address are folded apart, and apart from another
// address's: each has its first line, its count follows its own window.
TEST(FoldedLog, EachKindOfEachAddressHasItsFirstLineAndThenItsCount) {
  std::vector<std::string> lines;
  CFoldedLog log([&](const std::string& line) { lines.push_back(line); },
                 [](std::uint32_t, const std::string& kind, const CFoldedLog::TFolded& n) {
                   return kind + " x" + std::to_string(n.count[0]);
                 },
                 [](const CFoldedLog::TFolded& n) { return "x" + std::to_string(n.count[0]); });
  const auto t0 = CFoldedLog::TClock::now();
  for (int i = 0; i < 3; ++i) log.Note(Address(2), "reset", "reset " + std::to_string(i), 0, t0 + i * 1s);
  for (int i = 0; i < 2; ++i) log.Note(Address(2), "hello", "hello " + std::to_string(i), 0, t0 + 5s + i * 1s);
  EXPECT_TRUE(log.Note(Address(3), "reset", "reset of .3", 0, t0 + 10s));
  EXPECT_EQ((std::vector<std::string>{"reset 0", "hello 0", "reset of .3"}), lines);
  // Past the reset's window of .2 (not yet its hello's): the next reset is
  // written with what its window folded.
  EXPECT_TRUE(log.Note(Address(2), "reset", "reset 3", 0, t0 + 61s));
  EXPECT_FALSE(log.Note(Address(2), "hello", "hello 2", 0, t0 + 62s));
  EXPECT_EQ("reset 3 (and x2)", lines.back());
  log.Flush();
  EXPECT_EQ((std::vector<std::string>{"reset 0", "hello 0", "reset of .3", "reset 3 (and x2)", "hello x2"}), lines);
  EXPECT_EQ(3u, log.Keys());
}

}  // namespace
