// A data element's change activates the instrument that watches it through
// a running core.
#include "qk_core/kernel_link.h"

#include "../../qk_expr/tests/element_fixture.h"
#include "core_fixture.h"

namespace qk_core_test {

namespace {

// A kernel instrument that the data elements know as another object.
class TLinkedInstrument : public TTestInstrument {
 public:
  TLinkedInstrument(TCallLog& log, std::string name, DWORD index, void* identity)
      : TTestInstrument(log, std::move(name), index), identity_(identity) {}
  void* ElementIdentity() override { return identity_; }

 private:
  void* identity_;
};

}  // namespace

class KernelLinkTest : public CoreFixture {
 protected:
  void TearDown() override {
    compiler.Links = qk_expr::TRuntimeLinks{};
    link.Detach();
    CoreFixture::TearDown();
  }
  TLinkedInstrument& AddLinked(const std::string& name, void* identity) {
    host.instruments.push_back(std::make_unique<TLinkedInstrument>(
        calls, name, static_cast<DWORD>(host.instruments.size()), identity));
    return static_cast<TLinkedInstrument&>(*host.instruments.back());
  }

  qk_test::CElementCompiler compiler;
  CCoreKernelLink link;
};

TEST_F(KernelLinkTest, ElementChangeActivatesItsInstrumentInTheNextStep) {
  qk_test::CTestInstrument watcher("watcher"), stranger("stranger");
  host.Add(calls, "idle");
  TLinkedInstrument& linked = AddLinked("watcher", &watcher);
  DWORD preparedFor = 0;
  linked.onPrepare = [&](TTestInstrument& t) {
    preparedFor = t.lastReasons;
    t.stateFlags |= isfPrepared;  // waits for its action
  };
  linked.onActivate = [](TTestInstrument& t) { t.stateFlags &= ~isfPrepared; };
  Start();
  link.Attach(&core);
  compiler.Links.Kernel = &link;
  compiler.Links.InstrumentKernels = &link;
  EXPECT_EQ(&link, link.KernelOf(&watcher));
  EXPECT_EQ(nullptr, link.KernelOf(&stranger));  // not run by this core

  qk_expr::CDataElementSection* s = compiler.Section("s");
  auto* x = compiler.Element(s, "x", qk_def::vtLongReal);
  x->RegisterInstrumentToNotify(&watcher);
  x->RegisterInstrumentToNotify(&stranger);
  compiler.Notifier.RegisterDataChange(x);
  compiler.Notifier.ActivateInstruments();
  EXPECT_EQ(1, core.QueueHead);  // the watcher's record, and only it
  EXPECT_EQ(-1, core.Records[1].QueueNext);

  calls.Take();
  ASSERT_TRUE(Step());
  EXPECT_EQ(1, linked.activations);
  EXPECT_EQ(qk_expr::kActivateByChange, preparedFor & qk_expr::kActivateByChange);
  EXPECT_EQ(0, host.instruments[0]->activations);
}

}  // namespace qk_core_test

namespace qk_core_test {

// The history readers do not wake the database server while a time-step
// message is out or a wake-up is pending.
TEST_F(KernelLinkTest, TellsWhetherATimeStepIsUnderWay) {
  host.Add(calls, "idle");
  EXPECT_FALSE(link.StepUnderWay()) << "no core";
  Start();
  link.Attach(&core);
  const DWORD saved = core.Flags.load();
  for (DWORD bit : {0u, cfStepOut, cfWakePending}) {
    core.Flags.store((saved & ~(cfStepOut | cfWakePending)) | bit);
    EXPECT_EQ(bit != 0, link.StepUnderWay()) << bit;
  }
  // The GUI thread is inside it only once the step began: a step message
  // still waiting in the queue leaves the core idle.
  const std::int32_t state = core.State;
  for (const std::int32_t s : {clsIdle, clsActivate}) {
    core.State = s;
    for (DWORD bit : {0u, cfStepOut}) {
      core.Flags.store((saved & ~(cfStepOut | cfWakePending)) | bit);
      EXPECT_EQ(bit != 0 && s != clsIdle, core.InsideStep()) << s << " " << bit;
    }
  }
  core.State = state;
  core.Flags.store(saved);
}

}  // namespace qk_core_test
