// The timing thread with real clocks and short periods, day-aligned
// timers with an injected day clock, and blinking.
#include "core_fixture.h"
#include "views/view.h"

namespace qk_core_test {

// A timed test instrument: its timer entry, the reasons of each
// activation and when it came.
class TTimedInstrument : public TTestInstrument {
 public:
  using TTestInstrument::TTestInstrument;
  DWORD TimerStep() override { return step; }
  DWORD TimerStep2() override { return step2; }
  void Blink(bool on) override {
    blinks.push_back(on);
    if (on) stateFlags |= isfBlinkOn;
    else stateFlags &= ~isfBlinkOn;
  }
  DWORD step = kNoLimitToo;
  DWORD step2 = kNoLimitToo;
  std::vector<bool> blinks;
};

class TimingTest : public CoreFixture {
 protected:
  void TearDown() override {
    const auto start = std::chrono::steady_clock::now();
    core.Done();  // stops the timing thread, whatever it waits for
    doneTook = std::chrono::steady_clock::now() - start;
    EXPECT_LT(doneTook, std::chrono::seconds(2));
    CoreFixture::TearDown();
  }
  TTimedInstrument& AddTimed(const std::string& name, DWORD step, DWORD step2 = kNoLimitToo) {
    host.instruments.push_back(
        std::make_unique<TTimedInstrument>(calls, name, static_cast<DWORD>(host.instruments.size())));
    auto& i = static_cast<TTimedInstrument&>(*host.instruments.back());
    i.step = step;
    i.step2 = step2;
    if (step != kNoLimitToo) i.timerFlags = tifTimerEntry | tifTimeStep;
    i.onPrepare = [](TTestInstrument& t) { t.stateFlags |= isfPrepared; };
    i.onActivate = [this, &i](TTestInstrument& t) {
      t.stateFlags &= ~isfPrepared;
      log.push_back({&i, t.lastReasons, Now()});
    };
    return i;
  }
  // Init, Initialize and the timing thread; the run starts at once.
  void Run(const std::function<void()>& beforeThread = {}) {
    core.Init(&host);
    for (auto& c : comms) core.RegisterDataCommunicator(c.get());
    core.ResolveAllLists();
    char err[256] = {};
    ASSERT_TRUE(core.Initialize(255, err)) << err;
    if (beforeThread) beforeThread();
    w32::SetEvent(view::IdleEvent);
    ASSERT_TRUE(core.StartTimingThread());
  }
  // Dispatches the core's messages for a while, idle like the framework
  // (setting the idle event) when nothing is queued.
  bool PumpFor(int ms, const std::function<bool()>& until = {}, bool idle = true) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      w32::MSG msg{};
      bool any = false;
      while (w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_REMOVE)) {
        w32::DispatchMessageW(&msg);
        any = true;
      }
      if (until && until()) return true;
      if (!any) {
        if (idle) w32::SetEvent(view::IdleEvent);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
      }
    }
    return !until;
  }
  static LONGLONG Now() { return static_cast<LONGLONG>(rtbase::TickCount64()); }
  int Count(TTestInstrument* i, DWORD reasonBit = 0xFFFFFFFF) {
    int n = 0;
    for (const auto& e : log)
      if (e.inst == i && (reasonBit == 0xFFFFFFFF || (e.reasons & reasonBit))) ++n;
    return n;
  }

  struct TActivation {
    TTestInstrument* inst;
    DWORD reasons;
    LONGLONG at;
  };
  std::vector<TActivation> log;
  std::chrono::steady_clock::duration doneTook{};
};

TEST_F(TimingTest, RepeatingTimerFiresEveryPeriod) {
  TTimedInstrument& t = AddTimed("t", 40);
  Run();
  ASSERT_TRUE(PumpFor(5000, [&] { return Count(&t) >= 8; }));
  EXPECT_TRUE(core.Flags.load() & cfRunning);
  EXPECT_EQ(0, core.ReferenceRecord);
  for (const auto& e : log) EXPECT_TRUE(e.reasons & arReasonTimer);
  // The eighth firing is due seven periods after the start.
  EXPECT_GE(log[7].at - core.RunStartTime, 7 * 40);
}

// A 100 ms timer after an activation of 350 ms: with catch-up the missed
// periods fire at once, marked late; without it one firing and the next
// due time on the first boundary after the step.
TEST_F(TimingTest, MissedPeriodsCaughtUpOrSkipped) {
  for (bool catchUp : {true, false}) {
    SCOPED_TRACE(catchUp);
    TearDown();
    host.instruments.clear();
    log.clear();
    SetUp();
    TTimedInstrument& t = AddTimed("t", 100);
    int n = 0;
    t.onActivate = [&](TTestInstrument& i) {
      i.stateFlags &= ~isfPrepared;
      log.push_back({&t, i.lastReasons, Now()});
      if (++n == 1) std::this_thread::sleep_for(std::chrono::milliseconds(350));
    };
    Run([&] { SetCatchUp(&core, catchUp); });
    ASSERT_TRUE(PumpFor(5000, [&] { return n >= 5; }));
    const int late = Count(&t, arLagging);
    if (catchUp) {
      EXPECT_GE(late, 2);  // at least those due at 100 and 200 run behind
      // The periods due at 100, 200 and 300 fire one after another.
      EXPECT_LT(log[3].at - log[1].at, 60);
    } else {
      EXPECT_EQ(0, late);
      // Once after the long activation, then on the boundary after it.
      EXPECT_GE(log[2].at - core.RunStartTime, 400);
    }
  }
}

// The timing thread watches a step's input wait: one that runs out of its
// time is ended by the thread's time-out message; one that is answered in
// time ends by its answer and is never timed out.
TEST_F(TimingTest, AWatchedInputWaitIsTimedOutOnlyWhenItRunsOut) {
  for (bool answered : {false, true}) {
    SCOPED_TRACE(answered ? "answered" : "silent");
    TearDown();
    host.instruments.clear();
    comms.clear();
    log.clear();
    SetUp();
    TTestCommunicator& d = AddComm("d");
    d.later = true;
    CCommunicatedValue* v = elements.NewValue(answered ? 60000 : 30);
    TTimedInstrument& t = AddTimed("t", 100);
    t.onPrepare = [&](TTestInstrument& i) {
      i.stateFlags |= isfPrepared;
      d.MarkInput(v, 0, false);
    };
    Run();
    if (answered) {
      // Answered as soon as the watched wait is under way.
      ASSERT_TRUE(PumpFor(5000, [&] {
        if (core.State == clsInputRequest && !Signalled(core.WaitIOEvent))
          d.CompleteInputs();
        return Count(&t) >= 2;
      }));
      EXPECT_EQ(0, elements.Count(v->Index, deTimeout));
      EXPECT_GE(elements.Count(v->Index, deCommunicated), 2);
    } else {
      ASSERT_TRUE(PumpFor(5000, [&] { return Count(&t) >= 2; }));
      EXPECT_GE(elements.Count(v->Index, deTimeout), 1);
      EXPECT_EQ(0, elements.Count(v->Index, deCommunicated));
    }
  }
}

// A timer of period 0 fires at every step, and the steps follow each other
// as fast as they are acknowledged: far more often than the other timer's
// minute would give. The messages are taken one at a time, so that the
// steps coming without pause leave the loop its look at the count.
TEST_F(TimingTest, APeriodZeroTimerFiresAtEveryStep) {
  TTimedInstrument& every = AddTimed("every", 0);
  TTimedInstrument& minute = AddTimed("minute", 60000);
  Run();
  const auto end = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::milliseconds(5000));
  while (Count(&every) < 20 && std::chrono::steady_clock::now() < end) {
    w32::MSG msg{};
    if (w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_REMOVE)) {
      w32::DispatchMessageW(&msg);
    } else {
      w32::SetEvent(view::IdleEvent);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  ASSERT_GE(Count(&every), 20);
  for (const auto& e : log) {
    if (e.inst != &every) continue;
    EXPECT_TRUE(e.reasons & arReasonTimer);
  }
  EXPECT_LE(Count(&minute), 1);
}

TEST_F(TimingTest, DelayedActivationAndSleepInterruptedByActivation) {
  TTimedInstrument& slow = AddTimed("slow", 60000);  // the thread sleeps long
  TTimedInstrument& d = AddTimed("d", kNoLimitToo);
  Run();
  ASSERT_TRUE(PumpFor(3000, [&] { return Count(&slow) == 1 && core.Flags.load() & cfIdleWait; }));
  const LONGLONG due = core.Records[0].RNext;

  // An activation while the thread sleeps: an asynchronous step.
  std::thread other([&] { core.ActivateInstrument(1, arReasonInstrument, false); });
  other.join();
  ASSERT_TRUE(PumpFor(3000, [&] { return Count(&d) == 1; }));
  EXPECT_TRUE(log.back().reasons & arReasonInstrument);
  EXPECT_EQ(due, core.Records[0].RNext);  // no timer advanced
  EXPECT_EQ(1, Count(&slow));

  // A delayed activation fires after its delay, by the delayed timer.
  const LONGLONG asked = Now();
  core.ActivateInstrumentAfter(1, 120, arReasonInstrument, false);
  EXPECT_TRUE(core.Records[1].Flags & arDelayed);
  ASSERT_TRUE(PumpFor(3000, [&] { return Count(&d) == 2; }));
  EXPECT_GE(log.back().at - asked, 120 - 2);
  EXPECT_FALSE(core.Records[1].Flags & arDelayed);
  // Delay 0 activates at once; 0xFFFFFFFF cancels a pending one.
  core.ActivateInstrumentAfter(1, 0, arReasonData, false);
  ASSERT_TRUE(PumpFor(3000, [&] { return Count(&d) == 3; }));
  core.ActivateInstrumentAfter(1, 150, arReasonData, false);
  core.ActivateInstrumentAfter(1, 0xFFFFFFFF, 0, false);
  PumpFor(400);
  EXPECT_EQ(3, Count(&d));
}

// With hard_real_time and no paint limit the thread never waits for the
// GUI to go idle.
TEST_F(TimingTest, HardRealTimeWithoutPaintLimitNeverWaitsForIdle) {
  host.settings.HardRealTime = true;
  TTimedInstrument& t = AddTimed("t", 20);
  Run();
  // The thread starts once the GUI has been idle; after that never waits for it.
  ASSERT_TRUE(PumpFor(5000, [&] { return Count(&t) >= 1; }));
  ASSERT_TRUE(PumpFor(5000, [&] { return Count(&t) >= 6; }, false));
}

// A stop request during a sleep: the terminating step activates the
// termination instrument, then the thread ends the run.
TEST_F(TimingTest, StopDuringSleepRunsTerminatingStep) {
  AddTimed("slow", 60000);
  TTimedInstrument& term = AddTimed("term", kNoLimitToo);
  term.stateFlags |= isfTerminate;
  Run();
  ASSERT_TRUE(PumpFor(3000, [&] { return core.Flags.load() & cfIdleWait; }));
  core.RequestStop();  // dispatches until the run has ended
  EXPECT_TRUE(core.Flags.load() & cfStopped);
  EXPECT_FALSE(core.Flags.load() & (cfRunning | cfStopping | cfStopRequested));
  ASSERT_EQ(1, Count(&term));
  EXPECT_EQ(arReasonTimer | (1u << 7), log.back().reasons & 0xFF);
  EXPECT_EQ(-1, core.TimedHead);
  EXPECT_EQ(nullptr, core.Records[0].Instrument);  // detached
  // Messages are swallowed from now on.
  qk::LRESULT result = 1;
  EXPECT_TRUE(core.ReceiveMsg(WM_TIMEISON, 0, 0, result));
  EXPECT_EQ(0, result);
}

// StopEvent without the core's consent ends the process with -1.
TEST(TimingDeathTest, UnexpectedStopEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TTestHost host;
        CCore core;
        core.Init(&host);
        char err[64];
        core.Initialize(63, err);
        w32::SetEvent(view::IdleEvent);
        core.StartTimingThread();
        w32::SetEvent(core.StopEvent);
        std::this_thread::sleep_for(std::chrono::seconds(10));
      },
      testing::ExitedWithCode(255), "Unexpected timing thread exit");
}

// Day-aligned timers with an injected day clock, and a system time change.
TEST_F(TimingTest, DayAlignedTimersAndTimeChange) {
  class TClock : public CTimeBase {
   public:
    LONGLONG DayClock() override { return day; }
    bool GetCorrection(DWORD& version, LONGLONG& correction) override {
      if (version == this->version) return false;
      version = this->version;
      correction = this->correction;
      return true;
    }
    LONGLONG day = 0;
    DWORD version = 3;
    LONGLONG correction = 40;
  } clock;
  SetTimeBase(&clock);
  TTimedInstrument& a = AddTimed("a", 1000, 250);
  core.Init(&host);
  char err[64];
  ASSERT_TRUE(core.Initialize(63, err));
  const LONGLONG h10 = 10LL * 3600 * 1000;
  struct TRow {
    LONGLONG day;
    LONGLONG due;
  } rows[] = {{h10 + 600, h10 + 1250}, {h10 + 250, h10 + 1250}, {h10 + 999, h10 + 1250}, {h10 + 1250, h10 + 2250}};
  for (const TRow& r : rows) {
    core.SetRepeatTiming(0, core.Records[0], 0, r.day, 5000, 1000, 250);
    EXPECT_EQ(r.due + 5000, core.Records[0].RNext) << r.day;
    EXPECT_EQ(250, core.Records[0].ROffset);
  }
  // Offsets beyond the period count modulo the period.
  core.SetRepeatTiming(0, core.Records[0], 0, h10, 0, 1000, 2250);
  EXPECT_EQ(h10 + 250, core.Records[0].RNext);

  // A time change realigns to the new day clock and restarts the corrections.
  core.ChangeFlags(cfRunning, 0);
  core.RCorrection = 7;
  core.ACorrection = 9;
  clock.day = h10 + 400;
  core.TimeChanged();
  EXPECT_EQ(0, core.RCorrection);
  EXPECT_EQ(0, core.ACorrection);
  EXPECT_EQ(40, core.BaseCorrection);
  EXPECT_EQ(3u, core.CorrectionVersion);
  EXPECT_EQ(core.BaseTime - core.BaseDayTime, core.DayOffset);
  EXPECT_EQ(h10 + 1250 + core.DayOffset, core.Records[0].RNext);
  EXPECT_EQ(core.Records[0].RNext, core.EarliestDue);
  (void)a;
  core.ChangeFlags(0, cfRunning);
  SetTimeBase(nullptr);
}

// Rates 1 and 3 blink on a 250 ms timer; rate 1 changes once a second; a
// record told to stop blinks until the next off phase of its rate; the
// interval never grows while anything blinks.
TEST_F(TimingTest, Blinking) {
  TTimedInstrument& slow = AddTimed("slow", kNoLimitToo);
  TTimedInstrument& quick = AddTimed("quick", kNoLimitToo);
  core.Init(&host);
  char err[64];
  ASSERT_TRUE(core.Initialize(63, err));
  ASSERT_TRUE(core.RegisterBlinkRecord(0, 1));
  EXPECT_EQ(1000u, core.BlinkInterval);
  ASSERT_TRUE(core.RegisterBlinkRecord(1, 3));
  EXPECT_EQ(250u, core.BlinkInterval);
  EXPECT_NE(-1, core.BlinkTimerId);
  EXPECT_FALSE(core.RegisterBlinkRecord(5, 1));
  for (int tick = 0; tick < 8; ++tick) core.BlinkTick();
  EXPECT_EQ((std::vector<bool>{true, false}), slow.blinks);  // phases 0 and 4: on, off
  EXPECT_EQ((std::vector<bool>{true, false, true, false, true, false, true, false}), quick.blinks);

  DWORD rate = 0;
  core.ForgetBlinkRecord(1);
  ASSERT_TRUE(core.GetBlinkRate(1, rate));
  EXPECT_EQ(3u | kBlinkLeaving, rate);
  core.BlinkTick();  // phase 0: an on phase, it stays (and stays off)
  EXPECT_TRUE(core.Records[1].Flags & arBlinking);
  EXPECT_FALSE(quick.stateFlags & isfBlinkOn);
  EXPECT_EQ(8u, quick.blinks.size());
  core.BlinkTick();  // phase 1: off, it leaves switched off
  EXPECT_FALSE(core.Records[1].Flags & arBlinking);
  EXPECT_FALSE(quick.stateFlags & isfBlinkOn);
  EXPECT_FALSE(core.GetBlinkRate(1, rate));
  EXPECT_EQ(250u, core.BlinkInterval);  // does not grow
  core.ForgetBlinkRecord(0);
  for (int tick = 0; tick < 8 && core.BlinkHead != -1; ++tick) core.BlinkTick();
  EXPECT_EQ(-1, core.BlinkHead);
  EXPECT_EQ(-1, core.BlinkTimerId);
  EXPECT_FALSE(core.Flags.load() & cfBlinkTimer);
  EXPECT_FALSE(slow.stateFlags & isfBlinkOn);
}

}  // namespace qk_core_test
