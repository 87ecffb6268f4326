// The activation queue, waking the timing thread, counter differences,
// instrument time, the step's date and time and the tables' room.
#include "core_fixture.h"

namespace qk_core_test {

class ActivationTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    for (int i = 0; i < 6; ++i) host.Add(calls, "i" + std::to_string(i));
    Start();
  }
  std::vector<int> QueueOrder() {
    std::vector<int> order;
    for (std::int32_t i = core.QueueHead; i != -1; i = core.Records[i].QueueNext) order.push_back(i);
    std::vector<int> back;
    for (std::int32_t i = core.QueueTail; i != -1; i = core.Records[i].QueuePrev) back.insert(back.begin(), i);
    EXPECT_EQ(order, back);  // both directions agree
    return order;
  }
};

TEST_F(ActivationTest, QueueOrderAndPriority) {
  EXPECT_FALSE(core.ActivateInstrument(6, arReasonTimer, false));  // past the table
  Queue(0);
  Queue(1, arReasonTimer);
  Queue(2);
  Queue(1, arReasonData);  // already queued: reasons added, not queued twice
  EXPECT_EQ((std::vector<int>{0, 1, 2}), QueueOrder());
  EXPECT_EQ(arReasonTimer | arReasonData, core.Records[1].PendingReasons);
  EXPECT_EQ(2u, core.Records[1].ActivationCount);
  core.ActivateInstrument(1, arReasonContinuation, false);  // continuations are not counted
  EXPECT_EQ(2u, core.Records[1].ActivationCount);

  // The pass ends at 1; 0 has started. A priority request goes right
  // behind the pass, a queued record is moved there.
  core.PassEnd = 1;
  core.Records[0].Flags |= arStarted;
  Queue(3);
  Queue(4, arPriority);
  EXPECT_EQ((std::vector<int>{0, 1, 4, 2, 3}), QueueOrder());
  Queue(3, arPriority);
  EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 2}), QueueOrder());
  EXPECT_TRUE(core.Records[3].Flags & arPriority);
  EXPECT_FALSE(core.Records[3].PendingReasons & arPriority);
  Queue(3, arPriority);  // already a priority activation: nothing
  EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 2}), QueueOrder());

  // Without a pass a priority request goes to the tail; into an empty queue alone.
  core.PassEnd = -1;
  Queue(5, arPriority);
  EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 2, 5}), QueueOrder());

  // Unqueueing the pass end moves it back.
  core.PassEnd = 1;
  core.UnqueueActivation(1);
  EXPECT_EQ(0, core.PassEnd);
  EXPECT_FALSE(core.Records[1].Flags & arQueued);
  for (int i : {0, 3, 4, 2, 5}) core.UnqueueActivation(static_cast<DWORD>(i));
  EXPECT_EQ(-1, core.QueueHead);
  EXPECT_EQ(-1, core.QueueTail);
  Queue(2, arPriority);
  EXPECT_EQ((std::vector<int>{2}), QueueOrder());
}

// Records queued during a step, after the pass was set, wait for the next
// step; activations requested from other threads during steps all run.
TEST_F(ActivationTest, ActivationsFromOtherThreadsDuringSteps) {
  std::atomic<int> runs[6] = {};
  for (int i = 0; i < 6; ++i) {
    host.instruments[static_cast<std::size_t>(i)]->onActivate = [&runs, i](TTestInstrument&) { ++runs[i]; };
    host.instruments[static_cast<std::size_t>(i)]->onPrepare = [](TTestInstrument& t) { t.stateFlags |= isfPrepared; };
    auto* inst = host.instruments[static_cast<std::size_t>(i)].get();
    inst->onActivate = [&runs, i](TTestInstrument& t) {
      t.stateFlags &= ~isfPrepared;
      ++runs[i];
    };
  }
  // Instrument 0 asks for 1 during its action: 1 waits for the next step.
  host.instruments[0]->onActivate = [&](TTestInstrument& t) {
    t.stateFlags &= ~isfPrepared;
    ++runs[0];
    core.ActivateInstrument(1, arReasonInstrument, false);
  };
  Queue(0);
  ASSERT_TRUE(Step());
  EXPECT_EQ(1, runs[0]);
  EXPECT_EQ(0, runs[1]);
  EXPECT_EQ(1, core.QueueHead);
  ASSERT_TRUE(Step());
  EXPECT_EQ(1, runs[1]);
  EXPECT_EQ(-1, core.QueueHead);
  calls.Take();

  std::atomic<bool> stop{false};
  std::atomic<int> requests{0};
  std::thread other([&] {
    while (!stop) {
      for (DWORD i = 2; i < 6; ++i) core.ActivateInstrument(i, arReasonData, false);
      ++requests;
      std::this_thread::yield();
    }
  });
  int steps = 0;
  while (steps < 40 || requests.load() < 200) {
    ASSERT_TRUE(Step()) << steps;
    ASSERT_LT(++steps, 100000);
  }
  stop = true;
  other.join();
  // Whatever was queued when the thread stopped runs in the next steps.
  for (int step = 0; step < 3; ++step) ASSERT_TRUE(Step());
  EXPECT_EQ(-1, core.QueueHead);
  for (int i = 2; i < 6; ++i) {
    EXPECT_GT(runs[i].load(), 0);
    EXPECT_LE(runs[i].load(), steps + 3);  // at most once a step
    EXPECT_EQ(0u, core.Records[i].PendingReasons);
  }
  PumpAll();
}

TEST_F(ActivationTest, WakeUpDirectOrPosted) {
  struct TCase {
    DWORD flags;  // core flags besides cfRunning
    bool direct, recheck, async;
    bool wakeEvent;   // WakeEvent set
    bool posted;      // WM_WAKEUP posted
    DWORD flagsAfter; // bits 20, 24, 25 afterwards
  } cases[] = {
      {0, false, false, false, false, true, cfWakeUpPosted},
      {cfWakeUpPosted, false, false, false, false, false, cfWakeUpPosted},
      {0, true, false, true, true, false, cfWakePending | cfWakeAsync},
      {cfStepOut, false, false, false, false, false, 0},
      {cfStepOut, true, true, false, true, false, 0},
      {cfStepOut, false, true, false, false, true, cfWakeUpPosted},
      {cfWakePending, true, false, true, true, false, cfWakePending | cfWakeAsync},
      {cfStopped, true, true, true, false, false, 0},
  };
  PumpAll();
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.flags << c.direct << c.recheck << c.async);
    core.ChangeFlags(cfRunning | c.flags, 0xFFFFFFFFu);
    w32::ResetEvent(core.WakeEvent);
    core.WakeUp(c.direct, c.recheck, c.async);
    EXPECT_EQ(c.wakeEvent, Signalled(core.WakeEvent));
    w32::MSG msg{};
    const bool posted = w32::PeekMessageW(&msg, core.GetHWnd(), WM_WAKEUP, WM_WAKEUP, w32::PM_REMOVE);
    EXPECT_EQ(c.posted, posted);
    if (posted) {
      EXPECT_EQ(c.recheck ? 1u : 0u, msg.wParam);
      EXPECT_EQ(c.async ? 1 : 0, msg.lParam);
    }
    EXPECT_EQ(c.flagsAfter, core.Flags.load() & (cfWakeAsync | cfWakeUpPosted | cfWakePending));
  }
  // The posted message wakes directly on the GUI thread.
  core.ChangeFlags(cfRunning, 0xFFFFFFFFu);
  w32::ResetEvent(core.WakeEvent);
  core.WakeUp(false, false, false);
  PumpAll();
  EXPECT_TRUE(Signalled(core.WakeEvent));
  EXPECT_EQ(cfWakePending, core.Flags.load() & (cfWakeUpPosted | cfWakePending));
  // Before the run starts every wake-up is direct.
  core.ChangeFlags(0, 0xFFFFFFFFu);
  w32::ResetEvent(core.WakeEvent);
  core.WakeUp(false, false, false);
  EXPECT_TRUE(Signalled(core.WakeEvent));
}

TEST_F(ActivationTest, CountersTimesAndRoom) {
  // A negative difference counts as 0 and is noted once.
  LONGLONG stamp = rtbase::ReadCounter() + 1000000000;
  EXPECT_EQ(0, core.Elapsed(stamp));
  EXPECT_TRUE(core.Flags.load() & cfClockAnomaly);
  stamp = rtbase::ReadCounter() + 1000000000;
  EXPECT_LT(core.Elapsed(stamp), 0);  // no longer checked

  // Instrument time: activation and painting, lagging, idle work.
  core.ChangeFlags(cfIdleWait, 0);
  core.Records[2].Flags |= arLagging;
  LONGLONG t = rtbase::ReadCounter() - 5000;
  core.AccountInstrumentTime(2, 1, t);
  EXPECT_GE(core.Records[2].ActionTime, 5000);
  EXPECT_EQ(core.Records[2].ActionTime, core.Records[2].LagTime);
  EXPECT_EQ(core.InstrumentTime, core.IdleWorkTime);
  t = rtbase::ReadCounter() - 3000;
  core.AccountInstrumentTime(2, 0, t);
  EXPECT_GE(core.Records[2].PaintTime, 3000);
  core.ChangeFlags(0, cfThreadStarted);
  const LONGLONG before = core.InstrumentTime;
  t = rtbase::ReadCounter() - 3000;
  core.AccountInstrumentTime(2, 1, t);  // nothing before the timing thread runs
  EXPECT_EQ(before, core.InstrumentTime);

  // The step's date and time: once per step; the step time never goes back.
  core.StepTime = 5000;
  host.stepTime = 7000;
  core.SequenceNumber.store(10);
  qk_def::TUTCStamp s1{}, s2{};
  core.GetStepUTCStamp(s1);
  EXPECT_EQ(7000, host.stepTime);
  EXPECT_NE(qk_def::kNoTime, s1.Milliseconds);
  EXPECT_GE(s1.Year, 2024);
  EXPECT_EQ(s1.Year, host.stepUTC.Year);
  EXPECT_GT(host.stepJD, 2460000.0);
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  core.GetStepUTCStamp(s2);
  EXPECT_EQ(s1.Milliseconds, s2.Milliseconds);  // the same step
  core.StepTime = 9000;
  core.SequenceNumber.store(11);
  core.GetStepUTCStamp(s2);
  EXPECT_EQ(9000, host.stepTime);

  // Room: trackers in steps of 4, records by half again.
  EXPECT_EQ(0u, core.TrackerCapacity);
  core.ReserveTrackers(1);
  EXPECT_EQ(4u, core.TrackerCapacity);
  core.ReserveTrackers(5);
  EXPECT_EQ(8u, core.TrackerCapacity);
  EXPECT_EQ(6u, core.RecordCapacity);
  core.ReserveRecords(7);
  EXPECT_EQ(9u, core.RecordCapacity);
  EXPECT_EQ(host.instruments[5].get(), core.Records[5].Instrument);  // copied
  core.ReserveRecords(30);
  EXPECT_EQ(30u, core.RecordCapacity);
}

}  // namespace qk_core_test
