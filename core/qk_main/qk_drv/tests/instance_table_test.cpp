// The instance numbers of a driver library: 0, unknown and released
// numbers find nothing, numbers are not given twice, and threads may add,
// find and release at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "qk_drv/instance_table.h"

namespace {

TEST(DriverInstanceTable, RefusesZeroUnknownAndReleasedNumbers) {
  qk_drv::TInstanceTable<int> table;
  int a = 1, b = 2;
  EXPECT_EQ(0u, table.Add(nullptr));
  const qk::DWORD na = table.Add(&a), nb = table.Add(&b);
  ASSERT_NE(0u, na);
  ASSERT_NE(0u, nb);
  EXPECT_NE(na, nb);
  EXPECT_EQ(&a, table.Find(na));
  EXPECT_EQ(&b, table.Find(nb));
  EXPECT_EQ(nullptr, table.Find(0));
  EXPECT_EQ(nullptr, table.Find(nb + 100));
  EXPECT_EQ(nullptr, table.Release(0));

  EXPECT_EQ(&a, table.Release(na));
  EXPECT_EQ(nullptr, table.Find(na));
  EXPECT_EQ(nullptr, table.Release(na)) << "a second release finds nothing";
  EXPECT_EQ(1u, table.Count());
  // The same object again gets a new number; the old one stays dead.
  const qk::DWORD again = table.Add(&a);
  EXPECT_NE(na, again);
  EXPECT_NE(nb, again);
  EXPECT_EQ(nullptr, table.Find(na));
}

TEST(DriverInstanceTable, ThreadsAddFindAndReleaseAtOnce) {
  qk_drv::CInstanceTable table;
  constexpr int kThreads = 4, kRounds = 500;
  std::vector<int> objects(kThreads);
  std::vector<std::thread> threads;
  std::vector<bool> ok(kThreads, true);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const qk::DWORD n = table.Add(&objects[t]);
        if (n == 0 || table.Find(n) != &objects[t] || table.Release(n) != &objects[t] || table.Find(n) != nullptr)
          ok[t] = false;
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(ok[t]) << "thread " << t;
  EXPECT_EQ(0u, table.Count());
}

}  // namespace
