// An instrument driven by the runtime core through its adapter: an
// activation the instrument asks for is prepared (its communicated
// element marked) and acted on in the same step.
#include <gtest/gtest.h>

#include "../../qk_core/tests/core_fixture.h"
#include "../../qk_proc/tests/procedure_fixture.h"
#include "qk_vinst/kernel_instrument.h"
#include "qk_vinst/methods.h"
#include "rtbase/timing.h"

namespace {

using qk::DWORD;

// The compiler as the core's host, with one instrument.
class CKernelRunHost : public qk_core::CCoreHost {
 public:
  explicit CKernelRunHost(qk_core::CKernelInstrument* instrument) : instrument_(instrument) {}
  qk_expr::CExpressionEngine* Engine() override { return nullptr; }
  const qk_core::TCoreSettings& CoreSettings() override { return settings_; }
  const char* FilePath() override { return "/apps/run.qk"; }
  DWORD InstrumentCount() override { return 1; }
  qk_core::CKernelInstrument* Instrument(DWORD ordinal) override { return ordinal == 0 ? instrument_ : nullptr; }
  qk_core::TStepTimeVariables StepTimeVariables() override { return {&stepTime_, &stepJD_, &utc_, &zonal_}; }
  DWORD ProjectManagerState() override { return 0; }
  void IsAliveResult(qk::LPARAM) override {}

 private:
  qk_core::CKernelInstrument* instrument_;
  qk_core::TCoreSettings settings_;
  qk::LONGLONG stepTime_ = 0;
  double stepJD_ = 0;
  qk_def::TDateTime utc_{}, zonal_{};
};

class CKernelCountingInstrument : public qk_proc_test::CProcInstrument {
 public:
  int Prepares = 0, Actions = 0, MarksAtAction = -1;
  qk_proc_test::CTestData* Watched = nullptr;
  void Prepare(DWORD reasons) override {
    ++Prepares;
    CInstrument::Prepare(reasons);
  }
  void Action(DWORD reasons) override {
    ++Actions;
    MarksAtAction = Watched ? Watched->Marks : -1;
    CInstrument::Action(reasons);
  }
};

class KernelInstrumentRun : public qk_core_test::CoreFixture {
 protected:
  qk_proc_test::CProcCompiler compiler;
  CKernelCountingInstrument instrument;
  qk_vinst::CKernelInstrumentLink link{&instrument};
  CKernelRunHost runHost{&link};
};

TEST_F(KernelInstrumentRun, SendSelfIsPreparedAndActedInOneStep) {
  std::snprintf(instrument.Name.Text, sizeof instrument.Name.Text, "%s", "meter");
  instrument.PCompiler = &compiler;
  instrument.RuntimeIndex = 0;
  qk_proc_test::CTestData* d = compiler.AddReal(
      "d", 1, qk_proc_test::kVariable | qk_proc_test::kScalar | qk_expr::dkReadableOnDemand);
  instrument.Watched = d;
  instrument.AddToDataElementList(qk_vinst::deRead, d, 0, nullptr);
  core.Init(&runHost);
  core.ResolveAllLists();
  char err[256] = {};
  ASSERT_TRUE(core.Initialize(255, err)) << err;
  core.DropInitialOutputs();
  core.ChangeFlags(qk_core::cfThreadStarted | qk_core::cfRunning, 0);
  compiler.PCore = &core;
  instrument.SendSelf(0);
  PostStep();
  ASSERT_TRUE(qk_core_test::PumpUntil([&] { return Finished(); }));
  EXPECT_EQ(instrument.Prepares, 1);
  EXPECT_EQ(instrument.Actions, 1);
  EXPECT_EQ(instrument.MarksAtAction, 1);
  EXPECT_FALSE(instrument.StateFlags & qk_vinst::sfPrepared);
  // Painting time is measured while the instrument runs.
  EXPECT_EQ(instrument.EnterInstrumentTime(0), 0);
  instrument.StateFlags |= qk_vinst::sfRunning;
  const qk::LONGLONG stamp = instrument.EnterInstrumentTime(0);
  EXPECT_NE(stamp, 0);
  const qk::LONGLONG before = core.Records[0].PaintTime;
  while (rtbase::ReadCounter() == stamp) {
  }
  instrument.LeaveInstrumentTime(0, stamp);
  EXPECT_GT(core.Records[0].PaintTime, before);
  // Nothing asked: the next step activates nobody.
  PostStep();
  ASSERT_TRUE(qk_core_test::PumpUntil([&] { return Finished(); }));
  EXPECT_EQ(instrument.Actions, 1);
  compiler.PCore = nullptr;
}

}  // namespace

namespace {

qk_def::TValue KernelTestArg(bool on, DWORD rate) {
  qk_def::TValue v{};
  if (rate == ~DWORD(0))
    qk_def::SetValueBoolean(&v, on);
  else
    qk_def::SetValueCard32(&v, rate);
  return v;
}

// SetBlink with a rate: 0 blinks slowly, above 3 quickly; the core tells
// the rate while the instrument blinks.
TEST_F(KernelInstrumentRun, BlinkRatesAreClampedAndRegisteredWithTheCore) {
  instrument.PCompiler = &compiler;
  instrument.RuntimeIndex = 0;
  instrument.StateFlags |= qk_vinst::sfReady;
  instrument.SystemMethods = 1u << 13;
  core.Init(&runHost);
  core.ResolveAllLists();
  char err[256] = {};
  ASSERT_TRUE(core.Initialize(255, err)) << err;
  compiler.PCore = &core;
  struct TCase {
    DWORD Given, Registered;
  } cases[] = {{0, qk_vinst::kBlinkSlow}, {9, qk_vinst::kBlinkQuick}, {2, qk_vinst::kBlinkNormal}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Given);
    qk_def::TValue args[2] = {KernelTestArg(true, ~DWORD(0)), KernelTestArg(false, k.Given)};
    qk_def::TValue result{};
    ASSERT_TRUE(instrument.Invoke(qk_vinst::smSetBlinkRate, args, result, sizeof err - 1, err)) << err;
    EXPECT_TRUE(instrument.StateFlags & qk_vinst::sfBlinking);
    ASSERT_TRUE(instrument.Invoke(qk_vinst::smGetBlinkRate, nullptr, result, sizeof err - 1, err)) << err;
    EXPECT_EQ(qk_expr::ValueToCard32(result), k.Registered);
  }
  qk_def::TValue off = KernelTestArg(false, ~DWORD(0));
  qk_def::TValue result{};
  ASSERT_TRUE(instrument.Invoke(qk_vinst::smSetBlink, &off, result, sizeof err - 1, err)) << err;
  EXPECT_FALSE(instrument.StateFlags & qk_vinst::sfBlinking);
  ASSERT_TRUE(instrument.Invoke(qk_vinst::smGetBlinkRate, nullptr, result, sizeof err - 1, err)) << err;
  EXPECT_EQ(qk_expr::ValueToCard32(result), qk_vinst::kBlinkNormal);
  compiler.PCore = nullptr;
}

// The timing an instrument reports: none unless it is ready, has a kernel
// and a timer; an own step as the kernel keeps it while running (changed
// by the timer methods), none when the kernel's timer is off; a named
// timer's through its owner.
TEST_F(KernelInstrumentRun, CurrentTimingComesFromTheKernelsRecord) {
  instrument.PCompiler = &compiler;
  instrument.RuntimeIndex = 0;
  instrument.TimerInfo.SetTimerStep(500, qk_vinst::kNoSecondStep, nullptr);
  DWORD step = 0, step2 = 0;
  EXPECT_FALSE(instrument.GetCurrentTimingInfo(step, step2));  // not ready
  instrument.StateFlags |= qk_vinst::sfReady;
  EXPECT_FALSE(instrument.GetCurrentTimingInfo(step, step2));  // no kernel
  core.Init(&runHost);
  core.ResolveAllLists();
  char err[256] = {};
  ASSERT_TRUE(core.Initialize(255, err)) << err;
  compiler.PCore = &core;
  // The run as its start leaves it: running, the day clock based.
  core.ChangeFlags(qk_core::cfThreadStarted | qk_core::cfRunning, 0);
  core.DayOffset = 0;
  core.SetTimerStep(0, 250, 100, false);
  ASSERT_TRUE(instrument.GetCurrentTimingInfo(step, step2));
  EXPECT_EQ(step, 250u);
  EXPECT_EQ(step2, 100u);
  core.SetTimerStep(0, 300, qk_core::kNoLimitToo, false);
  ASSERT_TRUE(instrument.GetCurrentTimingInfo(step, step2));
  EXPECT_EQ(step, 300u);
  EXPECT_EQ(step2, qk_vinst::kNoSecondStep);
  core.StopTimerStep(0, false);
  EXPECT_FALSE(instrument.GetCurrentTimingInfo(step, step2));
  // Without the kernel keeping instrument timing, the timer record answers.
  core.Options.fetch_and(~qk_core::ooApplyACorrection);
  ASSERT_TRUE(instrument.GetCurrentTimingInfo(step, step2));
  EXPECT_EQ(step, 500u);
  EXPECT_EQ(step2, qk_vinst::kNoSecondStep);
  // A named timer answers through its owner.
  qk_proc_test::CProcInstrument owner;
  owner.PCompiler = &compiler;
  owner.StateFlags |= qk_vinst::sfReady;
  owner.TimerInfo.SetTimerStep(40, 10, nullptr);
  CKernelCountingInstrument timed;
  timed.PCompiler = &compiler;
  timed.StateFlags |= qk_vinst::sfReady;
  timed.TimerInfo.SetTimerName(5, "clock");
  timed.TimerInfo.Flags = qk_vinst::tfPresent;
  EXPECT_FALSE(timed.GetCurrentTimingInfo(step, step2));  // not bound to its owner yet
  timed.PTOwner = &owner;
  ASSERT_TRUE(timed.GetCurrentTimingInfo(step, step2));
  EXPECT_EQ(step, 40u);
  EXPECT_EQ(step2, 10u);
  timed.PTOwner = nullptr;
  compiler.PCore = nullptr;
}

}  // namespace
