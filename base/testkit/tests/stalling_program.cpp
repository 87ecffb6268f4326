// A test program whose one test stalls for QK_STALL_SECONDS (default 60)
// and then passes: the program the time-limit test hands a limit to.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

TEST(Stall, SleepsItsSecondsAndPasses) {
  const char* set = std::getenv("QK_STALL_SECONDS");
  const int seconds = set != nullptr ? std::atoi(set) : 60;
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  SUCCEED();
}
