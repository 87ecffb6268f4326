// The installable tick source: the counts read while it is installed are
// its own, the 32-bit count wraps with it, and removing it gives the
// machine's count back.
#include <gtest/gtest.h>

#include "set_ticks.h"
#include "w32/clock.h"

namespace {

TEST(TickSource, InstalledSourceGivesTheCountsAndTheWrap) {
  const qk::ULONGLONG machine = w32::GetTickCount64();
  {
    w32_test::CSetTicks ticks(0xFFFFFF00ull);
    EXPECT_EQ(w32::GetTickCount64(), 0xFFFFFF00ull);
    EXPECT_EQ(w32::GetTickCount(), 0xFFFFFF00u);
    ticks.Advance(0x200);
    EXPECT_EQ(w32::GetTickCount64(), 0x100000100ull);
    EXPECT_EQ(w32::GetTickCount(), 0x100u) << "the 32-bit count wraps";
    EXPECT_EQ(qk::DWORD(w32::GetTickCount() - 0xFFFFFF00u), 0x200u);
    {
      w32_test::CSetTicks inner(5);
      EXPECT_EQ(w32::GetTickCount(), 5u);
    }
    EXPECT_EQ(w32::GetTickCount(), 0x100u) << "the outer source is back";
  }
  const qk::ULONGLONG after = w32::GetTickCount64();
  EXPECT_GE(after, machine);
  EXPECT_LT(after - machine, 60000u) << "the machine's count again";
}

}  // namespace
