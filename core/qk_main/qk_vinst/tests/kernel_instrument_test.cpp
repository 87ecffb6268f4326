// An instrument driven by the runtime core through its adapter: an
// activation the instrument asks for is prepared (its communicated
// element marked) and acted on in the same step.
#include <gtest/gtest.h>

#include "../../qk_core/tests/core_fixture.h"
#include "../../qk_proc/tests/procedure_fixture.h"
#include "qk_vinst/kernel_instrument.h"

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
  // Nothing asked: the next step activates nobody.
  PostStep();
  ASSERT_TRUE(qk_core_test::PumpUntil([&] { return Finished(); }));
  EXPECT_EQ(instrument.Actions, 1);
  compiler.PCore = nullptr;
}

}  // namespace
