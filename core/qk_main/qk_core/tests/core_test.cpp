// The core's state machine, played step by step: the test posts the
// timing thread's messages and checks the calls the core makes.
#include <cstdlib>
#include <filesystem>

#include "core_fixture.h"
#include "qk/cp1250.h"
#include "qk_ipc/registry.h"
#include "testkit/own_process.h"
#include "testkit/settings.h"
#include "views/vscreen.h"

namespace qk_core_test {

using Calls = std::vector<std::string>;

TEST_F(CoreFixture, EmptyStepRunsWithinOneMessage) {
  AddComm("d");
  Start();
  PostStep();
  w32::MSG msg{};
  ASSERT_TRUE(w32::PeekMessageW(&msg, nullptr, 0, 0, w32::PM_REMOVE));
  EXPECT_EQ(WM_TIMEISON, msg.message);
  w32::DispatchMessageW(&msg);
  EXPECT_TRUE(Finished());
  EXPECT_EQ((Calls{"d.Begin", "d.End"}), calls.Take());
}

// The first step writes the outputs marked during initialisation before
// the first input cycle, unless skip_init_outputs has dropped them.
TEST_F(CoreFixture, InitialOutputsWrittenFirstUnlessSkipped) {
  struct TCase {
    bool skip;
    Calls expected;
  } cases[] = {
      {false,
       {"d.Begin", "d.OutStart", "d.OutDone", "d.Written", "P:a", "d.Prepared", "d.InStart", "d.InDone",
        "d.Measured", "A:a", "d.End"}},
      {true, {"d.Begin", "P:a", "d.Prepared", "d.InStart", "d.InDone", "d.Measured", "A:a", "d.End"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.skip);
    TearDown();
    comms.clear();
    host.instruments.clear();
    elements.memory.clear();
    elements.TakeEvents();
    SetUp();
    host.settings.SkipInitOutputs = c.skip;
    TTestCommunicator& d = AddComm("d");
    CCommunicatedValue* in = elements.NewValue();
    CCommunicatedValue* out = elements.NewValue();
    TTestInstrument& a = host.Add(calls, "a");
    a.onPrepare = [&](TTestInstrument& i) {
      i.stateFlags |= isfPrepared;
      d.MarkInput(in, 0, false);
    };
    a.onActivate = [](TTestInstrument& i) { i.stateFlags &= ~isfPrepared; };
    Start([&] { ASSERT_TRUE(d.MarkOutput(out, 1, true, false)); });
    Queue(0);
    ASSERT_TRUE(Step(WM_FIRSTTIMEISON));
    EXPECT_TRUE(Finished());
    EXPECT_EQ(c.expected, calls.Take());
    EXPECT_EQ(c.skip ? 0 : 1, elements.Count(out->Index, deCommunicated));
    EXPECT_EQ(0u, out->VStatus & (vsOutputMarked | vsOutputRequested | vsInOutputList));
    EXPECT_EQ(1, elements.stored[in->Index]);
  }
}

// An input wait rests in the message loop and is ended by the data
// source's notification from its own thread.
TEST_F(CoreFixture, InputWaitEndedByNotificationFromAnotherThread) {
  TTestCommunicator& d = AddComm("d");
  d.later = true;
  CCommunicatedValue* v = elements.NewValue(500);
  TTestInstrument& a = host.Add(calls, "a");
  a.onPrepare = [&](TTestInstrument& i) {
    i.stateFlags |= isfPrepared;
    d.MarkInput(v, 0, false);
  };
  a.onActivate = [](TTestInstrument& i) { i.stateFlags &= ~isfPrepared; };
  Start();
  Queue(0);
  ASSERT_TRUE(Step());
  EXPECT_FALSE(Signalled(core.StepFinishedEvent));
  EXPECT_TRUE(Signalled(core.WaitIOEvent));
  EXPECT_EQ(core.InputDoneEvent, core.WaitEvent.load());
  EXPECT_EQ(500u, core.WaitTimeoutMS);
  EXPECT_EQ(clsInputRequest, core.State);
  EXPECT_EQ((Calls{"d.Begin", "P:a", "d.Prepared", "d.InStart", "d.InDone"}), calls.Take());

  std::thread source([&] { d.CompleteInputs(); });
  source.join();
  ASSERT_TRUE(PumpUntil([&] { return Finished(); }));
  EXPECT_TRUE(Signalled(core.InputDoneEvent));
  EXPECT_EQ((Calls{"d.Measured", "A:a", "d.End"}), calls.Take());
  EXPECT_EQ(1, elements.Count(v->Index, deCommunicated));
  EXPECT_EQ(1, elements.stored[v->Index]);
  EXPECT_EQ(1u, v->InTime);
  EXPECT_EQ(vsInputOK, v->VStatus & (vsInputOK | vsInputRequested | vsInputSent | vsInInputList));
}

// A wait ended by the timing thread's time-out: the value gets data
// event 7 and stays requested; the late answer is stored with event 8.
TEST_F(CoreFixture, InputWaitEndedByTimeoutThenLateAnswerStored) {
  TTestCommunicator& d = AddComm("d");
  d.later = true;
  CCommunicatedValue* v = elements.NewValue(50);
  TTestInstrument& a = host.Add(calls, "a");
  a.onPrepare = [&](TTestInstrument& i) {
    i.stateFlags |= isfPrepared;
    d.MarkInput(v, 0, false);
  };
  a.onActivate = [](TTestInstrument& i) { i.stateFlags &= ~isfPrepared; };
  Start();
  Queue(0);
  ASSERT_TRUE(Step());
  calls.Take();
  PostTimeout();
  ASSERT_TRUE(PumpUntil([&] { return Finished(); }));
  EXPECT_EQ((Calls{"d.Measured(T)", "A:a", "d.End"}), calls.Take());
  EXPECT_EQ(1, elements.Count(v->Index, deTimeout));
  EXPECT_EQ(0, elements.Count(v->Index, deCommunicated));
  EXPECT_EQ(vsInputTimedOut | vsInputRequested, v->VStatus & (vsInputTimedOut | vsInputRequested | vsInputSent));
  EXPECT_TRUE(core.Flags.load() & cfInputTimedOut);

  d.CompleteInputs();  // the late answer
  ASSERT_TRUE(PumpUntil([&] { return elements.Count(v->Index, deCommunicated) == 1; }));
  EXPECT_EQ(clsIdle, core.State);
  EXPECT_EQ(1, elements.stored[v->Index]);
  EXPECT_EQ(0u, v->InTime);  // not in time
  EXPECT_EQ(0u, v->VStatus & (vsInputRequested | vsInputTimedOut | vsInInputList));
  EXPECT_TRUE(calls.Take().empty());
}

// Values whose time-out is 0 end the cycle at once, timed out.
TEST_F(CoreFixture, ZeroTimeoutsEndTheCycleAtOnce) {
  TTraceCapture trace;
  TTestCommunicator& d = AddComm("d");
  d.later = true;
  CCommunicatedValue* v1 = elements.NewValue(0);
  CCommunicatedValue* v2 = elements.NewValue(0);
  TTestInstrument& a = host.Add(calls, "a");
  a.onPrepare = [&](TTestInstrument& i) {
    i.stateFlags |= isfPrepared;
    d.MarkInput(v1, 0, false);
    d.MarkInput(v2, 1, false);
  };
  a.onActivate = [](TTestInstrument& i) { i.stateFlags &= ~isfPrepared; };
  Start();
  core.TraceFlags = tfStates | tfIO;
  Queue(0);
  ASSERT_TRUE(Step());
  EXPECT_TRUE(Finished());
  EXPECT_TRUE(trace.Has("CORE C clsInputRequest: WAIT 0/TIMEOUT"));
  EXPECT_TRUE(trace.Has("CORE C clsTimeStepFinished"));
  EXPECT_EQ((Calls{"d.Begin", "P:a", "d.Prepared", "d.InStart", "d.InDone", "d.Measured(T)", "A:a", "d.End"}),
            calls.Take());
  for (CCommunicatedValue* v : {v1, v2}) {
    EXPECT_EQ(1, elements.Count(v->Index, deTimeout));
    EXPECT_TRUE(v->VStatus & vsInputTimedOut);
  }
}

// A time-out posted after the cycle has ended changes nothing.
TEST_F(CoreFixture, StaleTimeoutIgnored) {
  TTestCommunicator& d = AddComm("d");
  CCommunicatedValue* v = elements.NewValue(500);
  TTestInstrument& a = host.Add(calls, "a");
  a.onPrepare = [&](TTestInstrument& i) {
    i.stateFlags |= isfPrepared;
    d.MarkInput(v, 0, false);
  };
  a.onActivate = [](TTestInstrument& i) { i.stateFlags &= ~isfPrepared; };
  Start();
  Queue(0);
  ASSERT_TRUE(Step());
  ASSERT_TRUE(Finished());
  calls.Take();
  elements.TakeEvents();
  const DWORD flags = core.Flags.load();
  w32::ResetEvent(core.StepFinishedEvent);
  w32::PostMessageW(core.GetHWnd(), WM_IOTIMEOUT, 0, 0);
  PumpAll();
  EXPECT_EQ(clsIdle, core.State);
  EXPECT_EQ(flags, core.Flags.load());
  EXPECT_FALSE(Signalled(core.StepFinishedEvent));
  EXPECT_TRUE(calls.Take().empty());
  EXPECT_TRUE(elements.TakeEvents().empty());
  EXPECT_FALSE(v->VStatus & vsInputTimedOut);
}

// An instrument whose action stays suspended is activated again within
// the one message, unless the project manager is stopping and messages
// wait: then the step ends ("ForcedExit").
TEST_F(CoreFixture, SuspendedInstrumentActivatedAgainOrForcedOut) {
  TTraceCapture trace;
  AddComm("d");
  TTestInstrument& a = host.Add(calls, "a");
  a.onPrepare = [](TTestInstrument& i) { i.stateFlags |= isfPrepared; };
  a.onActivate = [](TTestInstrument& i) {
    if (i.activations == 3) i.stateFlags &= ~isfPrepared;
  };
  Start();
  core.TraceFlags = tfInstruments;
  Queue(0);
  PostStep();
  PumpAll();
  EXPECT_TRUE(Finished());
  EXPECT_EQ((Calls{"d.Begin", "P:a", "d.Prepared", "d.Measured", "A:a", "A:a", "A:a", "d.End"}), calls.Take());
  EXPECT_TRUE(trace.Has("CORE C Finished: a"));
  EXPECT_EQ(-1, core.QueueHead);

  a.activations = 0;
  a.onActivate = [](TTestInstrument&) {};  // never finishes
  host.pmState = 1u << 9;
  Queue(0);
  PostStep();
  w32::PostMessageW(core.GetHWnd(), w32::WM_USER + 5, 0, 0);  // a message waiting behind the step
  w32::MSG msg{};
  ASSERT_TRUE(w32::PeekMessageW(&msg, nullptr, WM_TIMEISON, WM_TIMEISON, w32::PM_REMOVE));
  w32::DispatchMessageW(&msg);
  EXPECT_TRUE(Finished());
  EXPECT_TRUE(trace.Has("CORE C ForcedExit: a"));
  EXPECT_EQ((Calls{"d.Begin", "P:a", "d.Prepared", "d.Measured", "A:a", "d.End"}), calls.Take());
  EXPECT_EQ(0, core.QueueHead);  // still queued, prepared, for the next step
  EXPECT_TRUE(core.Records[0].Flags & arPrepared);
  PumpAll();
}

// OnDriverException runs once per step however often the instrument is
// activated with the driver-exception reason in it; a failing call is a
// run-time error of the instrument.
TEST_F(CoreFixture, DriverExceptionProcedureOncePerStep) {
  TTestCommunicator& d = AddComm("d");
  TTestInstrument& a = host.Add(calls, "a");
  a.exceptionMethod = 0x80000001;
  a.onPrepare = [](TTestInstrument& i) { i.stateFlags |= isfPrepared; };
  a.onActivate = [](TTestInstrument& i) {
    if (i.activations % 2 == 0) i.stateFlags &= ~isfPrepared;
  };
  d.RegisterExceptionInstrument(0);
  Start();
  std::thread driver([&] {
    EXPECT_TRUE(d.DriverException());
    EXPECT_TRUE(d.DriverException());
  });
  driver.join();
  ASSERT_TRUE(Step());
  EXPECT_EQ((Calls{"d.Begin", "P:a", "d.Prepared", "d.Measured", "X:a:2147483649", "A:a", "A:a", "d.End"}),
            calls.Take());
  EXPECT_TRUE(a.lastReasons & arReasonDriverException);

  a.invokeError = "procedura selhala";
  EXPECT_TRUE(d.DriverException());
  ASSERT_TRUE(Step());
  EXPECT_EQ((Calls{"d.Begin", "P:a", "d.Prepared", "d.Measured", "X:a:2147483649", "A:a", "A:a", "d.End"}),
            calls.Take());
  EXPECT_EQ((std::vector<std::string>{"a, procedura selhala"}), TakeLogTexts());
  EXPECT_EQ(1u, qk_main::TakeStopRequests());

  core.ChangeFlags(cfStopped, 0);
  EXPECT_FALSE(d.DriverException());  // refused while stopped
}

// The instrument time limit is reported once per instrument; with
// hard_real_time the application is stopped too.
TEST_F(CoreFixture, InstrumentTimeLimitReportedOnce) {
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard);
    TearDown();
    comms.clear();
    host.instruments.clear();
    SetUp();
    host.settings.HardRealTime = hard;
    host.settings.InstrumentTimeLimit = 0;
    TTestInstrument& a = host.Add(calls, "a");
    a.onPrepare = [](TTestInstrument& i) { i.stateFlags |= isfPrepared; };
    a.onActivate = [](TTestInstrument& i) {
      i.stateFlags &= ~isfPrepared;
      const LONGLONG start = rtbase::ReadCounter();
      while (rtbase::ReadCounter() == start) {
      }
    };
    Start();
    EXPECT_EQ(0, core.InstrumentTimeLimit);
    for (int step = 0; step < 2; ++step) {
      Queue(0);
      ASSERT_TRUE(Step());
      ASSERT_TRUE(Finished());
    }
    std::vector<std::string> expected{std::string("Přístroj překročil vymezený časový limit: a"_cz)};
    if (hard) expected.push_back(std::string("a, ") + "Přístroj překročil vymezený časový limit."_cz);
    EXPECT_EQ(expected, TakeLogTexts());
    EXPECT_EQ(hard ? 1u : 0u, qk_main::TakeStopRequests());
    EXPECT_TRUE(a.stateFlags & isfStop);
    EXPECT_TRUE(core.Records[0].Flags & arOverTimeLimit);
    EXPECT_EQ(2, a.activations);
    calls.Take();
  }
}

// The strict real-time check over a run of step times against one timed
// record due at RNext, with time_error_limit 100 ms.
TEST_F(CoreFixture, StrictRealTimeCheck) {
  struct TRow {
    LONGLONG t;
    LONGLONG rNext;
    int errors;           // timing errors reported so far
    LONGLONG lateness;    // Lateness after the step (kNever: on time)
    LONGLONG onTime;      // OnTimeMoment after the step
  } rows[] = {
      {1000, 1000, 0, kNever, 1000},  // on time
      {1010, 1000, 0, 10, 1010},      // the first late step starts a period
      {1060, 1000, 0, 60, 1010},      // late for 50 ms: within the limit
      {1110, 1000, 0, 110, 1010},     // 100 ms: still within
      {1111, 1000, 1, 0, kNever},     // 101 ms: a timing error
      {1300, 1000, 1, 300, kNever},   // no second error while still late
      {1400, 1114, 1, 286, kNever},   // shrunk by 14 ms: not enough
      {1500, 1229, 1, 271, 1500},     // shrunk by 15 ms: a new period starts
      {1601, 1229, 2, 0, kNever},     // the limit passed again: second error
      {1700, 1800, 2, kNever, 1700},  // on time again
  };
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard);
    TearDown();
    host.instruments.clear();
    SetUp();
    host.settings.HardRealTime = hard;
    host.settings.TimeErrorLimit = 100;
    host.Add(calls, "t");
    Start();
    core.ReferenceRecord = 0;
    int total = 0;
    testing::internal::CaptureStderr();
    for (const TRow& r : rows) {
      SCOPED_TRACE(r.t);
      core.Records[0].RNext = r.rNext;
      ASSERT_TRUE(Step(WM_TIMEISON, r.t));
      std::vector<std::string> log = TakeLogTexts();
      total += static_cast<int>(log.size());
      EXPECT_EQ(r.errors, total);
      EXPECT_EQ(r.lateness, core.Lateness);
      EXPECT_EQ(r.onTime, core.OnTimeMoment);
      for (const auto& line : log)
        EXPECT_EQ(hard ? std::string("QuorvikLab Core, ") +
                             "Chyba časování -- aplikace není schopna pracovat v režimu pevného reálného času"_cz
                       : std::string("Chyba časování!"_cz),
                  line);
    }
    EXPECT_EQ(hard ? 2u : 0u, qk_main::TakeStopRequests());
    // Headless the box's text goes to the log (UTF-8) once, as it opens.
    const std::string boxLog = testing::internal::GetCapturedStderr();
    const std::string boxText = "Chyba časování!|Aplikace je příliš náročná na čas.|Prodlužte nejkratší časové kroky.";
    const size_t at = boxLog.find(boxText);
    EXPECT_EQ(hard, at == std::string::npos) << boxLog;
    if (!hard) {
      EXPECT_EQ(std::string::npos, boxLog.find(boxText, at + 1));
    }
    if (hard) {
      EXPECT_EQ(nullptr, core.TimingErrorBox);
      continue;
    }
    // One box for both errors; its button closes it and resets the lateness.
    ASSERT_NE(nullptr, core.TimingErrorBox);
    EXPECT_EQ(1u, core.TimingErrorBox->ButtonSet());
    EXPECT_EQ(std::string("Quorvik Lab - /apps/plant.qk"), core.TimingErrorBox->Title());
    EXPECT_EQ(std::string("Aplikace je příliš náročná na čas."_cz), core.TimingErrorBox->Line(1));
    // Centred on the screen, which the background covers.
    const vcore::TRect placed = core.TimingErrorBox->Rect;
    ASSERT_GT(placed.w, 0);
    EXPECT_LE(std::abs(placed.x - (vcore::ScreenWidth - placed.x - placed.w)), 1) << placed.x << " " << placed.w;
    EXPECT_LE(std::abs(placed.y - (vcore::ScreenDepth - placed.y - placed.h)), 1) << placed.y << " " << placed.h;
    core.Lateness = 50;
    vcore::TEvent button;
    button.Kind = 0x2000;
    button.Code = 4;
    CTimingErrorBox* box = core.TimingErrorBox;
    box->ReceiveEvent(&button);
    EXPECT_FALSE(box->IsVisible());
    vcore::TEvent queued;
    while (core.TimingErrorBox && core.GetEvent(queued))
      if (queued.Target) queued.Target->ReceiveEvent(&queued);
    EXPECT_EQ(nullptr, core.TimingErrorBox);
    EXPECT_EQ(kNever, core.Lateness);
    EXPECT_EQ(0u, button.Kind);  // consumed
  }
}

// Registry values and settings that Initialize reads, and its two limits.
// In a process of its own, whose homes are set before the core starts.
TEST_F(CoreFixture, InitializeReadsRegistryAndSettings) {
  if (!testkit::RunInOwnProcess()) return;
  const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                     ("qk_core_reg_" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  // Both hives in the temporary folder: the user settings may be kept in
  // the machine hive (standalone installation).
  testkit::TScopedSettings homes;
  homes.Set("QK_HOME", home.string());
  homes.Set("QK_MACHINE_HOME", home.string());
  auto setDebugInfo = [](DWORD v) {
    qk_ipc::SetCURdkRegistryData(3, "Core", 9, "Debug Info", qk_ipc::rdkCardinal4, &v);
  };
  core.Init(&host);
  char err[256] = {};
  struct TCase {
    bool present;
    DWORD value;
    DWORD traceFlags;
  } cases[] = {{false, 0, 0}, {true, 6, 0}, {true, 7, 7}, {true, 0xF, 0xF}};
  for (const TCase& c : cases) {
    if (c.present) setDebugInfo(c.value);
    ASSERT_TRUE(core.Initialize(255, err));
    EXPECT_EQ(c.traceFlags, core.TraceFlags) << c.value;
  }
  EXPECT_FALSE(core.Options & ooDecimalCodes);
  const qk::BYTE yes = 1;
  qk_ipc::SetCURdkRegistryData(3, "Core", 18, "Decimal Error Codes", qk_ipc::rdkBoolean, &yes);

  host.settings.InstrumentTimeLimit = 100;
  host.settings.DataDriven = true;
  host.settings.SkipInitOutputs = true;
  host.settings.TimeErrorLimit = 250;
  ASSERT_TRUE(core.Initialize(255, err));
  EXPECT_EQ(100 * rtbase::CounterFrequency() / 1000, core.InstrumentTimeLimit);
  EXPECT_EQ(ooSoftRealTime | ooCatchUp | ooSkipInitOutputs | ooDataDriven | ooTimeErrorLimit | ooDecimalCodes,
            core.Options & 0x3F);
  host.settings.InstrumentTimeLimit = kNoLimitToo;
  host.settings.HardRealTime = true;
  ASSERT_TRUE(core.Initialize(255, err));
  EXPECT_EQ(kNever, core.InstrumentTimeLimit);
  EXPECT_FALSE(core.Options & ooSoftRealTime);

  host.fakeCount = kMaxInstruments + 1;
  EXPECT_FALSE(core.Initialize(255, err));
  EXPECT_EQ(std::string("Překročen maximální počet přístrojů"_cz), err);
  host.fakeCount = 0;
  const DWORD trackers = core.TrackerCount;
  core.TrackerCount = kMaxTrackers + 1;  // the count alone is checked
  EXPECT_FALSE(core.Initialize(255, err));
  core.TrackerCount = trackers;
  EXPECT_EQ(std::string("Překročen maximální počet ovladačů"_cz), err);

  std::filesystem::remove_all(home);
}

// Activation records: startup and terminate instruments, timed ones, and
// instruments without a timer in data-driven mode.
TEST_F(CoreFixture, ActivationRecordsFilled) {
  TTestInstrument& s = host.Add(calls, "s");
  s.stateFlags = isfStartup;
  TTestInstrument& t = host.Add(calls, "t");
  t.stateFlags = isfTerminate;
  TTestInstrument& timed = host.Add(calls, "timed");
  timed.timerFlags = tifTimerEntry | tifTimeStep;
  TTestInstrument& plain = host.Add(calls, "plain");
  host.settings.DataDriven = true;
  Start();
  EXPECT_EQ(0, core.SpecialA);
  EXPECT_EQ(1, core.SpecialB);
  EXPECT_EQ(cfHasStartup | cfHasTerminate, core.Flags.load() & (cfHasStartup | cfHasTerminate));
  EXPECT_EQ(1u, core.TimedCount);
  EXPECT_EQ(2, core.TimedHead);
  EXPECT_EQ(2, core.TimedTail);
  EXPECT_EQ(arRepeating | arTimed, core.Records[2].Flags);
  EXPECT_TRUE(timed.timerSteps.empty());
  EXPECT_EQ((std::vector<std::pair<DWORD, DWORD>>{{0xFFFFFFFF, 0xFFFFFFFE}}), plain.timerSteps);
  EXPECT_EQ(&plain, core.Records[3].Instrument);
}

}  // namespace qk_core_test
