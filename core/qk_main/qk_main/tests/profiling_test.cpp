// The database stop-watches: single measurements guarded by their owner,
// measurements of several values at once, averages and reset.

#include <gtest/gtest.h>

#include <chrono>

#include "qk_main/profiling.h"
#include "rtbase/timing.h"

namespace {

using qk::DWORD;
using namespace qk_main;

// Waits (bounded) until the counter has moved on by at least ticks past
// since; the counter value then.
qk::LONGLONG WaitForTicks(qk::LONGLONG since, qk::LONGLONG ticks) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  qk::LONGLONG now = rtbase::ReadCounter();
  while (now - since < ticks && std::chrono::steady_clock::now() < end) now = rtbase::ReadCounter();
  return now;
}

constexpr DWORD kOwnerA = 0x1001;
constexpr DWORD kOwnerB = 0x2002;

class Stopwatches : public ::testing::Test {
 protected:
  void SetUp() override { DBProfilingReset(); }
  void TearDown() override { DBProfilingReset(); }
};

TEST_F(Stopwatches, UnusedValuesAverageZeroAndResetForgetsEverything) {
  for (DWORD v = 0; v < kMeasuredValueCount + 1; ++v) {
    EXPECT_EQ(0.0, DBProfilingGetMeasuredTime(v));
    EXPECT_EQ(0.0, DBProfilingGetTotalMeasuredTime(v));
  }
  StartSingleMeasuring(3, kOwnerA);
  WaitForTicks(rtbase::ReadCounter(), 2);
  StopSingleMeasuring(true, 3, kOwnerA);
  ASSERT_GT(DBProfilingGetTotalMeasuredTime(3), 0.0);
  // A running measurement is forgotten too: its owner's stop counts nothing.
  StartSingleMeasuring(4, kOwnerA);
  DBProfilingReset();
  StopSingleMeasuring(true, 4, kOwnerA);
  EXPECT_EQ(0.0, DBProfilingGetTotalMeasuredTime(3));
  EXPECT_EQ(0.0, DBProfilingGetMeasuredTime(4));
}

TEST_F(Stopwatches, OnlyTheOwnerEndsASingleMeasurementAndANestedStartIsIgnored) {
  StartSingleMeasuring(12, kOwnerA);
  const qk::LONGLONG afterStart = rtbase::ReadCounter();
  const qk::LONGLONG gap = rtbase::CounterFrequency() / 100 + 1;  // 10 ms
  // Another owner neither restarts nor ends it.
  StartSingleMeasuring(12, kOwnerB);
  StopSingleMeasuring(true, 12, kOwnerB);
  EXPECT_EQ(0.0, DBProfilingGetTotalMeasuredTime(12));
  const qk::LONGLONG waited = WaitForTicks(afterStart, gap);
  StartSingleMeasuring(12, kOwnerB);
  StopSingleMeasuring(true, 12, kOwnerA);
  // The outer interval counted once, from its own start.
  const double total = DBProfilingGetTotalMeasuredTime(12);
  EXPECT_GE(total, rtbase::CounterToSeconds(waited - afterStart));
  EXPECT_DOUBLE_EQ(total, DBProfilingGetMeasuredTime(12));
  // Its stop ended it: a second stop counts nothing.
  StopSingleMeasuring(true, 12, kOwnerA);
  EXPECT_DOUBLE_EQ(total, DBProfilingGetTotalMeasuredTime(12));
  // Stopped without add: the interval ends uncounted.
  StartSingleMeasuring(12, kOwnerB);
  StopSingleMeasuring(false, 12, kOwnerB);
  EXPECT_DOUBLE_EQ(total, DBProfilingGetTotalMeasuredTime(12));
  EXPECT_DOUBLE_EQ(total, DBProfilingGetMeasuredTime(12));
}

TEST_F(Stopwatches, AStopWithoutAStartCountsNothing) {
  StopSingleMeasuring(true, 5, 0);
  StopSingleMeasuring(true, 5, kOwnerA);
  EXPECT_EQ(0.0, DBProfilingGetMeasuredTime(5));
  EXPECT_EQ(0.0, DBProfilingGetTotalMeasuredTime(5));
}

TEST_F(Stopwatches, SeveralValuesAreMeasuredAtOneMomentAndAveraged) {
  const DWORD mask = (1u << 0) | (1u << 2);
  StartMultipleMeasurings(mask);
  StopMultipleMeasurings(false, mask);  // nothing counted
  EXPECT_EQ(0.0, DBProfilingGetTotalMeasuredTime(0));
  const qk::LONGLONG start = rtbase::ReadCounter();
  WaitForTicks(start, 2);
  StopMultipleMeasurings(true, mask);
  const double first = DBProfilingGetTotalMeasuredTime(0);
  EXPECT_GT(first, 0.0);
  // One moment: both values got the same interval; the others none.
  EXPECT_DOUBLE_EQ(first, DBProfilingGetTotalMeasuredTime(2));
  EXPECT_EQ(0.0, DBProfilingGetTotalMeasuredTime(1));

  StartMultipleMeasurings(mask);
  WaitForTicks(rtbase::ReadCounter(), 2);
  StopMultipleMeasurings(true, 1u << 0);
  const double total = DBProfilingGetTotalMeasuredTime(0);
  EXPECT_GT(total, first);
  EXPECT_DOUBLE_EQ(total / 2, DBProfilingGetMeasuredTime(0));
  EXPECT_DOUBLE_EQ(first, DBProfilingGetMeasuredTime(2));
}

}  // namespace
