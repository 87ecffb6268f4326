// A compiled module on the running kernel, on real clocks. First a timer
// block with a 100 ms timer and an instrument timed by it, read by the
// compiler (timers, registration with the timer, the kernel's timed list)
// and run by the kernel's timing thread; the instrument counts its
// activations. Then a whole module through every phase and its run
// control: a 100 ms instrument whose compiled OnActivate procedure adds
// one to a module variable; after about a second the variable holds one
// per period. Last, the module's scheduler on the running kernel: a
// scheduled expression of a 100 ms timing follows a variable that a timed
// instrument counts up, and every time step is bracketed for the
// scheduler.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../qk_core/tests/core_fixture.h"
#include "../../qk_data/tests/data_fixture.h"
#include "qk_comp/instrument_sections.h"
#include "qk_comp/module_services.h"
#include "qk_core/core.h"
#include "qk_core/host.h"
#include "qk_serv/apps.h"
#include "qk_serv/sysvars.h"
#include "qk_sys/scheduler.h"
#include "qk_vinst/error_record.h"
#include "rtbase/timing.h"
#include "module_services_double.h"
#include "running_module.h"
#include "section_fixture.h"
#include "views/view.h"
#include "w32/message.h"
#include "w32/sync.h"

namespace {

using namespace qk_test;
using qk::LONGLONG;
using qk_vinst::CInstrument;

static_assert(qk_core::isfPrepared == qk_vinst::sfPrepared, "the kernel reads the instrument's own bit");

// An instrument of the test classes that asks for its action whenever it
// is activated and counts its actions; it notes when the first came (the
// tick count, ms).
class CTickCounter : public CKitInstrument {
 public:
  int Actions = 0;
  LONGLONG First = -1;
  void PrepareActivate(DWORD) override { StateFlags |= qk_vinst::sfPrepared; }
  void Activate(DWORD) override {
    StateFlags &= ~qk_vinst::sfPrepared;
    if (Actions++ == 0) First = LONGLONG(rtbase::TickCount64());
  }
};

// A timer instrument: when its timer fires it activates the instruments
// of its ring, in order.
class CTickTimer : public CTestSequencer {
 public:
  int Firings = 0;
  void PrepareActivate(DWORD) override { StateFlags |= qk_vinst::sfPrepared; }
  void Activate(DWORD reasons) override {
    StateFlags &= ~qk_vinst::sfPrepared;
    ++Firings;
    for (CInstrument* sub : Ring) {
      sub->PrepareActivate(reasons);
      if (sub->StateFlags & qk_vinst::sfPrepared) sub->Activate(reasons);
    }
  }
};

// A compiled instrument as the kernel sees it: its name, state word and
// timer entry, its activation record by its place in the kernel's list.
class CCompiledInstrument : public qk_core::CKernelInstrument {
 public:
  CCompiledInstrument(CInstrument* instrument, DWORD index) : instrument_(instrument), index_(index) {}
  const char* KernelName() override { return instrument_->Name.Text; }
  utilkit::TSharedBits& KernelStateFlags() override { return instrument_->StateFlags; }
  DWORD RuntimeIndex() override { return index_; }
  DWORD TimerFlags() override { return instrument_->TimerInfo.Flags; }
  void SetTimerStep(DWORD step, DWORD step2) override { instrument_->TimerInfo.SetTimerStep(step, step2, nullptr); }
  void PrepareActivate(DWORD reasons) override { instrument_->PrepareActivate(reasons); }
  void Activate(DWORD reasons) override { instrument_->Activate(reasons); }
  DWORD DriverExceptionMethod() override { return qk_core::kNoMethod; }
  bool Invoke(DWORD, qk_def::TValue*, qk_def::TValue*, DWORD, char*) override { return false; }
  DWORD TimerStep() override { return instrument_->TimerInfo.Step; }
  DWORD TimerStep2() override { return instrument_->TimerInfo.Step2; }
  bool IsTopLevelTimer() override {
    return (instrument_->InstrumentOptions & qk_vinst::ioTimer) && instrument_->PTOwner == nullptr;
  }

 private:
  CInstrument* instrument_;
  DWORD index_;
};

// The compiler of the module, building for a run, and the kernel's host
// over the instruments it timed.
class CModuleCompiler : public CKitCompiler, public qk_core::CCoreHost {
 public:
  std::vector<std::unique_ptr<CCompiledInstrument>> Kernel;
  qk_core::TCoreSettings Settings;
  LONGLONG StepTime = 0;
  double StepJD = 0;
  qk_def::TDateTime StepUTC{}, StepZonal{};

  CModuleCompiler() {
    PScheduler = nullptr;
    Flags |= qk_comp::kModeRunBuild;
  }
  ~CModuleCompiler() override { Clear(); }

  // The instruments the compiler left to the kernel's timing.
  void TakeKernelTimed() {
    for (vlist::CListElem* e = KernelTimed.first; e; e = e->next)
      Kernel.push_back(std::make_unique<CCompiledInstrument>(static_cast<qk_comp::CInstrListElem*>(e)->Instrument,
                                                             DWORD(Kernel.size())));
  }

  qk_expr::CExpressionEngine* Engine() override { return nullptr; }
  const qk_core::TCoreSettings& CoreSettings() override { return Settings; }
  const char* FilePath() override { return "/apps/ticks.qk"; }
  DWORD InstrumentCount() override { return DWORD(Kernel.size()); }
  qk_core::CKernelInstrument* Instrument(DWORD ordinal) override {
    return ordinal < Kernel.size() ? Kernel[ordinal].get() : nullptr;
  }
  qk_core::TStepTimeVariables StepTimeVariables() override { return {&StepTime, &StepJD, &StepUTC, &StepZonal}; }
  DWORD ProjectManagerState() override { return 0; }
  void IsAliveResult(w32::LPARAM) override {}
};

TEST(CompiledModuleTiming, InstrumentOfA100msTimerIsActivatedEveryPeriod) {
  CSectionManager manager;
  manager.Classes.push_back({"ticker", [] { return new CTickTimer; }, 0});
  manager.Classes.push_back({"counter", [] { return new CTickCounter; }, 0});
  CModuleCompiler c;
  c.SetSource(
      "ticker clock;\n"
      "  timer = 0.1;\n"
      "end_ticker;\n"
      "end_timer\n");
  const std::vector<TSectionResult> timers = ReadSections(c, qk_comp::kTimerBlockReading);
  ASSERT_EQ(1u, timers.size());
  ASSERT_TRUE(timers[0].Ok) << timers[0].Message;
  c.SetSource(
      "counter ticks;\n"
      "  timer = clock;\n"
      "end_counter;\n"
      "end_instrument\n");
  const std::vector<TSectionResult> instruments = ReadSections(c, qk_comp::kInstrumentBlockReading);
  ASSERT_EQ(1u, instruments.size());
  ASSERT_TRUE(instruments[0].Ok) << instruments[0].Message;
  auto* clock = dynamic_cast<CTickTimer*>(timers[0].Instrument);
  auto* ticks = dynamic_cast<CTickCounter*>(instruments[0].Instrument);
  ASSERT_TRUE(clock && ticks);
  EXPECT_EQ(100u, clock->TimerInfo.Step);
  ASSERT_EQ(1u, clock->Ring.size()) << "the instrument is in its timer's ring";
  EXPECT_EQ(ticks, clock->Ring[0]);

  c.TakeKernelTimed();
  ASSERT_EQ(1u, c.Kernel.size()) << "the timer alone is timed by the kernel";
  qk_core::CCore core;
  core.Init(&c);
  char err[256] = {};
  ASSERT_TRUE(core.Initialize(sizeof err - 1, err)) << err;
  w32::SetEvent(view::IdleEvent);
  ASSERT_TRUE(core.StartTimingThread());

  // About a second of run, counted on this thread from the first action
  // (the timer fires at the start of the run, then once a period): every
  // period that passed has been counted (missed ones are caught up), and
  // never more than the periods begun.
  constexpr LONGLONG kPeriod = 100;
  const auto runFor = [&] { return LONGLONG(rtbase::TickCount64()) - ticks->First; };
  ASSERT_TRUE(PumpKernelUntil(20000, [&] { return ticks->Actions > 0 && runFor() >= 1000; }));
  const LONGLONG passed = runFor() / kPeriod;
  EXPECT_TRUE(PumpKernelUntil(20000, [&] { return ticks->Actions >= passed; }))
      << ticks->Actions << " actions after " << passed << " periods";
  const int actions = ticks->Actions;
  const LONGLONG begun = runFor() / kPeriod + 1;
  EXPECT_LE(actions, begun + 1);
  EXPECT_GE(actions, passed);
  EXPECT_EQ(clock->Firings, actions) << "one action per firing of the timer";

  core.Done();
  c.Kernel.clear();
}

// --- A whole module with a counting procedure ---------------------------------------------------

TEST(CompiledModuleTiming, ProcedureOfA100msInstrumentCountsEveryPeriod) {
  CSectionManager manager;
  manager.Classes.push_back({"system", [] { return new CTestCalc; }, 0});
  manager.Classes.push_back({"i ARCHIVING SCHEDULER", [] { return new qk_test::CTestScheduler; }, 0});
  manager.Classes.push_back({"counter", [] { return new CKitInstrument; }, 0});
  CCountingServices services;
  CCountingModule c;
  qk_vinst::TErrorRecord error;
  ASSERT_TRUE(c.Data("var n : real; end_var;\n"
                     "instrument\n"
                     "  counter ticks;\n"
                     "    timer = 0.1;\n"
                     "    procedure OnActivate(); begin n = n + 1 end_procedure;\n"
                     "  end_counter;\n"
                     "end_instrument;\n",
                     error))
      << error.Message << c.FirstError();
  c.RemapData();
  c.DataSatisfied();
  ASSERT_TRUE(c.CompileCode(error)) << error.Message << c.FirstError();
  ASSERT_TRUE(c.RemapCode(error)) << error.Message << c.FirstError();
  ASSERT_TRUE(c.RemapRPC(error)) << error.Message << c.FirstError();
  ASSERT_TRUE(c.Initialize(error)) << error.Message << c.FirstError();
  ASSERT_EQ(c.Real("n"), 0.0);
  w32::SetEvent(view::IdleEvent);
  char text[256] = "";
  ASSERT_TRUE(c.Run(sizeof text - 1, text)) << text;

  // About a second of run, counted on this thread from the first count
  // (the instrument is activated at the start of the run, then once a
  // period): every period that passed has been counted (missed ones are
  // caught up), and never more than the periods begun.
  constexpr LONGLONG kPeriod = 100;
  LONGLONG first = -1;
  const auto runFor = [&] { return LONGLONG(rtbase::TickCount64()) - first; };
  ASSERT_TRUE(PumpKernelUntil(20000, [&] {
    if (first < 0 && c.Real("n") >= 1) first = LONGLONG(rtbase::TickCount64());
    return first >= 0 && runFor() >= 1000;
  })) << "counted " << c.Real("n");
  const LONGLONG passed = runFor() / kPeriod;
  EXPECT_TRUE(PumpKernelUntil(20000, [&] { return c.Real("n") >= double(passed); }))
      << c.Real("n") << " counted after " << passed << " periods";
  const double counted = c.Real("n");
  const LONGLONG begun = runFor() / kPeriod + 1;
  EXPECT_LE(counted, double(begun + 1));
  EXPECT_GE(counted, double(passed));

  c.Stop(0);
  c.Finalize(0);
}

// The real scheduler, counting the step brackets the compiler's tracker
// forwards to it.
class CBracketCountingScheduler : public qk_sys::CScheduler {
 public:
  int Begun = 0;
  int Ended = 0;
  void TimeStepBegin() override {
    ++Begun;
    qk_sys::CScheduler::TimeStepBegin();
  }
  void TimeStepEnd() override {
    ++Ended;
    qk_sys::CScheduler::TimeStepEnd();
  }
};

TEST(CompiledModuleTiming, SchedulerEvaluatesAScheduledExpressionOnTheRunningKernel) {
  CSectionManager manager;
  manager.Classes.push_back({"system", [] { return new CTestCalc; }, 0});
  manager.Classes.push_back({"i ARCHIVING SCHEDULER", [] { return new CBracketCountingScheduler; }, 0});
  manager.Classes.push_back({"counter", [] { return new CKitInstrument; }, 0});
  CCountingServices services;
  CCountingModule c;
  qk_vinst::TErrorRecord error;
  ASSERT_TRUE(c.Data("var n : real; end_var;\n"
                     "data\n"
                     "  schedule\n"
                     "    copy = n {timer = 0.1};\n"
                     "    again = n {timer = 0.1};\n"
                     "  end_schedule;\n"
                     "end_data;\n"
                     "instrument\n"
                     "  counter ticks;\n"
                     "    timer = 0.1;\n"
                     "    procedure OnActivate(); begin n = n + 1 end_procedure;\n"
                     "  end_counter;\n"
                     "end_instrument;\n",
                     error))
      << error.Message << c.FirstError();
  auto* scheduler = dynamic_cast<CBracketCountingScheduler*>(c.PScheduler);
  ASSERT_NE(scheduler, nullptr);
  c.RemapData();
  c.DataSatisfied();
  ASSERT_TRUE(c.CompileCode(error)) << error.Message << c.FirstError();
  ASSERT_TRUE(c.RemapCode(error)) << error.Message << c.FirstError();
  ASSERT_TRUE(c.RemapRPC(error)) << error.Message << c.FirstError();
  ASSERT_TRUE(c.Initialize(error)) << error.Message << c.FirstError();
  w32::SetEvent(view::IdleEvent);
  char text[256] = "";
  ASSERT_TRUE(c.Run(sizeof text - 1, text)) << text;

  // Without the scheduler's timing the copy would stay at its initial 0
  // while n counts; with it the copy takes n's values as they rise.
  EXPECT_TRUE(PumpKernelUntil(20000, [&] { return c.Real("copy") >= 5; }))
      << "copy " << c.Real("copy") << " of n " << c.Real("n");
  EXPECT_LE(c.Real("copy"), c.Real("n"));
  EXPECT_GT(scheduler->Begun, 0);
  EXPECT_TRUE(PumpKernelUntil(20000, [&] { return scheduler->Ended >= scheduler->Begun - 1; }));
  EXPECT_LE(scheduler->Ended, scheduler->Begun);

  c.Stop(0);
  c.Finalize(0);
}

}  // namespace
