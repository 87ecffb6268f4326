// The refusal log: one line per refusal, folded per address and minute.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "qk_ipc/refusals.h"
#include "w32/winsock.h"

namespace {

using qk_ipc::CRefusalLog;
using namespace std::chrono_literals;

std::uint32_t Address(unsigned last) { return w32::htonl(0x7F000000u | last); }

TEST(RefusalLog, RepeatedRefusalsOfOneAddressAreFoldedIntoALineAMinute) {
  std::vector<std::string> lines;
  CRefusalLog log([&](const std::string& line) { lines.push_back(line); });
  const auto t0 = CRefusalLog::TClock::now();
  // A hundred guesses in a minute from .2, and one refusal of .3 among them.
  for (int i = 0; i < 100; ++i) log.Refused(Address(2), "op", "wrong password", t0 + i * 500ms);
  log.Refused(Address(3), "", "address not allowed", t0 + 10s);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("refused 127.0.0.2 user \"op\": wrong password", lines[0]);
  EXPECT_EQ("refused 127.0.0.3: address not allowed", lines[1]);
  // The next refusal of .2 after its minute says how many were folded.
  log.Refused(Address(2), "root", "unknown user", t0 + 61s);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("refused 127.0.0.2 user \"root\": unknown user (and 99 more refusals of this address in the minute before)",
            lines[2]);
  // A burst that stopped is still counted once another address is refused.
  log.Refused(Address(2), "op", "wrong password", t0 + 62s);
  log.Refused(Address(4), "", "address not allowed", t0 + 200s);
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ("refused 127.0.0.2: 1 more refusals of this address in the minute before", lines[3]);
  EXPECT_EQ("refused 127.0.0.4: address not allowed", lines[4]);
}

// At stop the counts folded so far are written, for every address at once;
// nothing more is written for them afterwards.
TEST(RefusalLog, FlushWritesTheFoldedCountsOfEveryAddress) {
  std::vector<std::string> lines;
  CRefusalLog log([&](const std::string& line) { lines.push_back(line); });
  const auto t0 = CRefusalLog::TClock::now();
  for (int i = 0; i < 5; ++i) log.Refused(Address(2), "op", "wrong password", t0 + i * 1s);
  for (int i = 0; i < 3; ++i) log.Refused(Address(3), "", "address not allowed", t0 + i * 1s);
  ASSERT_EQ(2u, lines.size());
  log.Flush();
  ASSERT_EQ(4u, lines.size());
  EXPECT_EQ("refused 127.0.0.2: 4 more refusals of this address in the minute before", lines[2]);
  EXPECT_EQ("refused 127.0.0.3: 2 more refusals of this address in the minute before", lines[3]);
  log.Flush();
  EXPECT_EQ(4u, lines.size());
}

// Refusals from more addresses than the log keeps, within the time it
// keeps them: the table stays at its bound, the address written longest
// ago gives way with its folded count written, and the newest are kept.
TEST(RefusalLog, ManyAddressesKeepTheTableBoundedAndLoseNoCount) {
  std::vector<std::string> lines;
  CRefusalLog log([&](const std::string& line) { lines.push_back(line); });
  const auto t0 = CRefusalLog::TClock::now();
  const auto address = [](std::size_t i) { return w32::htonl(0x7F000000u | std::uint32_t(i + 1)); };
  log.Refused(address(0), "op", "wrong password", t0);
  log.Refused(address(0), "op", "wrong password", t0 + 1ms);  // folded
  const std::size_t many = 2 * CRefusalLog::kMostAddresses;
  for (std::size_t i = 1; i <= many; ++i) log.Refused(address(i), "", "address not allowed", t0 + 2ms + i * 1us);
  EXPECT_EQ(CRefusalLog::kMostAddresses, log.Addresses());
  EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
                          "refused 127.0.0.1: 1 more refusals of this address in the minute before"));
  // The newest address is still known: its next refusal in the minute is
  // folded, not written.
  const std::size_t written = lines.size();
  log.Refused(address(many), "", "address not allowed", t0 + 3s);
  EXPECT_EQ(written, lines.size());
  EXPECT_EQ(CRefusalLog::kMostAddresses, log.Addresses());
}

}  // namespace
