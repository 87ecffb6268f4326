// The time base with injected clocks: the day clock, the corrections'
// versions, the estimator's states and limits, the worker's timer, and its
// installation by the core.
#include "qk_core/time_base.h"

#include "core_fixture.h"
#include "testkit/time_scale.h"
#include "utilkit/storage_new.h"

namespace qk_core_test {

namespace {

constexpr DWORD kMs = 1000;
constexpr LONGLONG kNsPerSecond = 1000000000;

}  // namespace

// Clocks a test moves by hand: the tick count (ms), the counter (ns) and
// the time of day (ms since midnight).
struct TFakeClocks {
  std::atomic<ULONGLONG> tick{5000000};
  std::atomic<LONGLONG> counter{7 * kNsPerSecond};
  std::atomic<DWORD> timeOfDay{10 * 3600 * kMs};
  std::atomic<int> broadcasts{0};

  TTimeBaseClocks Clocks() {
    TTimeBaseClocks c;
    c.TickCount = [this] { return tick.load(); };
    c.Counter = [this] { return counter.load(); };
    c.CounterSeconds = [](LONGLONG ticks) { return static_cast<double>(ticks) / kNsPerSecond; };
    c.TimeOfDayMs = [this] { return timeOfDay.load(); };
    c.BroadcastTimeChange = [this] { broadcasts.fetch_add(1); };
    return c;
  }
  // One estimator period: the tick count runs drift ms ahead of the day.
  void Advance(DWORD ms, LONGLONG driftMs = 0) {
    tick.fetch_add(ms + driftMs);
    counter.fetch_add(static_cast<LONGLONG>(ms) * 1000000);
    timeOfDay.store((timeOfDay.load() + ms) % 86400000);
  }
};

class TimeBaseTest : public ::testing::Test {
 protected:
  TFakeClocks fake;
  CTimeDriftAdjuster base{fake.Clocks()};

  // Brings the estimator to state 4 right after a reset.
  void StartSampling() {
    base.ResetTimeBase(false, true, true);
    base.SetEstimate(4, 0, 0, 0);
  }
};

TEST_F(TimeBaseTest, DayClockStartsAtTheTimeOfDayAndRunsOnAcrossMidnight) {
  fake.timeOfDay = 86399900;  // 23:59:59.900
  EXPECT_EQ(86399900, base.DayClock());
  fake.timeOfDay = 100;  // 00:00:00.100
  EXPECT_EQ(86400100, base.DayClock());
  fake.timeOfDay = 1100;
  EXPECT_EQ(86401100, base.DayClock());
  // A reset restarts it at the time of day.
  base.ResetTimeBase(false, true, false);
  EXPECT_EQ(1100, base.DayClock());
}

TEST_F(TimeBaseTest, CorrectionIsCopiedOnlyForAnotherVersion) {
  DWORD version = 0xFFFFFFFF;
  LONGLONG correction = 99;
  ASSERT_TRUE(base.GetCorrection(version, correction));
  EXPECT_EQ(0, correction);
  const DWORD current = version;
  correction = 99;
  EXPECT_FALSE(base.GetCorrection(version, correction));
  EXPECT_EQ(99, correction);  // untouched
  EXPECT_EQ(current, version);
  base.ResetTimeBase(false, false, true);
  EXPECT_TRUE(base.GetCorrection(version, correction));
  EXPECT_EQ(current + 1, version);
  // A broadcast only announces the change.
  base.ResetTimeBase(true, true, true);
  EXPECT_EQ(1, fake.broadcasts.load());
  EXPECT_EQ(version, base.Snapshot().Version);
}

TEST_F(TimeBaseTest, StartResetsAfterFiveTicksThenWaitsForTheFirstEstimate) {
  base.Tick();
  EXPECT_EQ(1u, base.Snapshot().State);
  for (int i = 0; i < 4; ++i) base.Tick();
  EXPECT_EQ(1u, base.Snapshot().State);
  base.Tick();
  const auto afterStart = base.Snapshot();
  EXPECT_EQ(2u, afterStart.State);
  EXPECT_EQ(0, afterStart.Correction);
  base.Tick();  // fewer than 32 samples: 15 ticks
  EXPECT_EQ(3u, base.Snapshot().State);
  EXPECT_EQ(15u, base.Snapshot().Counter);
  for (int i = 0; i < 14; ++i) base.Tick();
  EXPECT_EQ(3u, base.Snapshot().State);
  base.Tick();
  EXPECT_EQ(4u, base.Snapshot().State);
}

TEST_F(TimeBaseTest, FirstWaitFollowsTheAverageDrift) {
  struct TCase {
    double average;  // ms/s
    DWORD ticks;
  } cases[] = {{0.001, 140}, {-0.001, 140}, {1.0, 15}, {0.0, 15}};
  for (const TCase& c : cases) {
    base.SetEstimate(2, 0, c.average * 40, 40);
    base.Tick();
    const auto s = base.Snapshot();
    EXPECT_EQ(3u, s.State) << c.average;
    EXPECT_EQ(c.ticks, s.Counter) << c.average;
    EXPECT_DOUBLE_EQ(102.4, s.SampleCount);
    EXPECT_DOUBLE_EQ(c.average * 8, s.DriftSum);
  }
}

TEST_F(TimeBaseTest, SamplesGiveACorrectionAndItsNextCheck) {
  StartSampling();
  // 2 ms of drift every 1567 ms period (1.276 ms/s).
  for (int i = 0; i < 32; ++i) {
    fake.Advance(kEstimateTickMs, 2);
    base.Tick();
  }
  DWORD version = 0xFFFFFFFF;
  LONGLONG correction = 0;
  base.GetCorrection(version, correction);
  EXPECT_EQ(0, correction);  // 32 samples are not enough
  fake.Advance(kEstimateTickMs, 2);
  base.Tick();
  auto s = base.Snapshot();
  EXPECT_DOUBLE_EQ(33, s.SampleCount);
  EXPECT_EQ(66, s.Correction);  // the drift over 33 periods
  EXPECT_EQ(3134u, s.NextCheck);  // 1100 / 1.276 ms is below 2 ticks
  // The next check counts down before a new correction.
  fake.Advance(kEstimateTickMs, 2);
  base.Tick();
  EXPECT_EQ(3134u - kEstimateTickMs, base.Snapshot().NextCheck);
  EXPECT_EQ(66, base.Snapshot().Correction);
  EXPECT_GT(base.GetDriftPerDay(), 0.0);
}

TEST_F(TimeBaseTest, NoDriftWaitsTheLongestCheck) {
  StartSampling();
  for (int i = 0; i < 33; ++i) {
    fake.Advance(kEstimateTickMs);
    base.Tick();
  }
  const auto s = base.Snapshot();
  EXPECT_EQ(0, s.Correction);
  EXPECT_EQ(64u * kEstimateTickMs, s.NextCheck);
  EXPECT_EQ(0.0, base.GetDriftPerDay());
}

TEST_F(TimeBaseTest, SampleWithoutElapsedTimeIsNotTaken) {
  StartSampling();
  fake.tick.fetch_add(50);  // the counter stands still
  base.Tick();
  EXPECT_EQ(0.0, base.Snapshot().SampleCount);
  EXPECT_EQ(4u, base.Snapshot().State);
}

TEST_F(TimeBaseTest, SamplesBeyondTheLimitsOfAFullAverage) {
  struct TCase {
    LONGLONG jumpMs;  // of the tick count against the day clock, in one period
    DWORD state;
    int broadcasts;
  } cases[] = {{1, 4, 0}, {500, 2, 0}, {4000, 4, 1}};
  for (const TCase& c : cases) {
    StartSampling();
    fake.broadcasts = 0;
    // An average of 1 ms/s over a full weight; the period after the reset
    // drifts by the jump.
    base.SetEstimate(4, 0, 512.0, 512);
    fake.Advance(kEstimateTickMs, c.jumpMs);
    base.Tick();
    const auto s = base.Snapshot();
    EXPECT_EQ(c.broadcasts, fake.broadcasts.load()) << c.jumpMs;
    if (c.broadcasts == 0) {
      EXPECT_EQ(c.state, s.State) << c.jumpMs;
    }
    EXPECT_DOUBLE_EQ(512, s.SampleCount) << c.jumpMs;
    if (c.jumpMs > 1) {
      EXPECT_DOUBLE_EQ(512.0, s.DriftSum) << c.jumpMs;  // replaced by the average
    } else {
      EXPECT_NEAR(511.0 + 1.0 / 1.567, s.DriftSum, 1e-9);
    }
  }
}

TEST_F(TimeBaseTest, WorkerTimerRunsTheEstimator) {
  TFakeClocks f;
  auto* t = utilkit::StorageNew<CTimeDriftAdjuster>(f.Clocks());
  // The worker runs the estimator on its own timer; the first tick
  // leaves state 0.
  ASSERT_EQ(0u, t->Init());
  testkit::WaitFor("the estimator's first tick", [&] { return t->Snapshot().State != 0; }, 20000, {}, 20);
  EXPECT_EQ(1u, t->Snapshot().State);
  t->DelayedDoneAndFree(true, true);
}

class TimeBaseCoreTest : public CoreFixture {};

TEST_F(TimeBaseCoreTest, CoreInstallsTheProcessTimeBase) {
  CTimeBase* before = TimeBase();
  core.Init(&host);
  ASSERT_NE(nullptr, PTimeDriftAdjuster.load());
  if (!before) {
    EXPECT_EQ(PTimeDriftAdjuster.load(), TimeBase());
  }
  // The system's broadcast resets the time base and tells the core.
  const DWORD version = PTimeDriftAdjuster.load()->Snapshot().Version;
  SystemClocks().BroadcastTimeChange();
  EXPECT_GT(PTimeDriftAdjuster.load()->Snapshot().Version, version);
  w32::MSG m{};
  EXPECT_TRUE(w32::PeekMessageW(&m, core.GetHWnd(), WM_TIMECHANGE, WM_TIMECHANGE, w32::PM_REMOVE));
}

}  // namespace qk_core_test
