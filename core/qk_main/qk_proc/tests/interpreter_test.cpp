// The interpreter in real-time operation: stretches that end at branches
// and data barriers with the on-demand data marked before them, wait and
// pause across activations, the instruction limit, failed evaluations,
// unknown codes, and what a run asks of the instrument and the wave player.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "procedure_fixture.h"
#include "qk_err/messages.h"
#include "qk_proc/messages.h"
#include "qk_serv/wave_player.h"
#include "rtbase/timing.h"
#include "testkit/time_scale.h"

namespace {

using qk::BYTE;
using qk::DWORD;
using qk::INT;

using namespace qk_proc;
using qk_proc_test::CProcCompiler;
using qk_proc_test::CProcInstrument;
using qk_proc_test::CTestData;
using qk_proc_test::MessageTexts;
using qk_proc_test::ValueReal;

constexpr DWORD kOnDemand = qk_proc_test::kVariable | qk_proc_test::kScalar | qk_expr::dkReadableOnDemand;

struct TRealTime {
  CProcCompiler c;
  CProcInstrument inst;
  CTestData *x, *y, *z, *d, *flag, *ad;
  std::string Message;

  TRealTime() {
    std::snprintf(inst.Name.Text, sizeof inst.Name.Text, "%s", "rt");
    x = c.AddReal("x", 0);
    y = c.AddReal("y", 0);
    z = c.AddReal("z", 0);
    d = c.AddReal("d", 41, kOnDemand);
    qk_def::TValue f{};
    qk_def::SetValueBoolean(&f, false);
    flag = c.Add("flag", qk_def::vtBoolean, {f});
    ad = c.AddRealArray("ad", {5, 6, 7});
    ad->Kind |= qk_expr::dkReadableOnDemand;
    c.SettingsRecord.ProcedureInstructionLimit = 0;
    qk_main::TakeLogEntries();
    qk_main::TakeStopRequests();
  }
  ~TRealTime() {
    qk_main::TakeLogEntries();
    qk_main::TakeStopRequests();
  }
  CProcedure* Read(const std::string& body) {
    EXPECT_TRUE(qk_proc_test::ReadProcedures(c, inst, "procedure OnActivate(); " + body + " end_procedure;", &Message))
        << Message;
    EXPECT_EQ(MessageTexts(c.Errors), std::vector<std::string>{}) << body;
    CProcedure* p = inst.Procedure(0);
    if (p) p->Initialize(&inst);
    return p;
  }
  // One activation: Prepare (fresh when the procedure is idle), Action.
  void Activate(CProcedure* p) {
    p->Prepare(p->RunState() == rsIdle, &inst);
    p->Action(&inst);
  }
  void Set(CTestData* e, double v) { qk_def::SetValueLongReal(&e->At(0), v); }
  void SetFlag(bool on) { qk_def::SetValueBoolean(&flag->At(0), on); }
};

TEST(ProcedureRunning, StretchesEndAtBranchesAndBarriers) {
  TRealTime t;
  t.Set(t.x, 2);
  CProcedure* p = t.Read("begin y = d + 1; if y > 0 then z = 1 end; y = ad[x]");
  ASSERT_NE(p, nullptr);
  // The indexed read carries the barrier; nothing does in data-driven code.
  bool barrier = false;
  for (DWORD at = 0; at < p->CodeSize(); at += kInstructionSize[GetOperand<DWORD>(p->Code(), at) & kOpMask])
    barrier = barrier || (GetOperand<DWORD>(p->Code(), at) & kBarrier) != 0;
  EXPECT_TRUE(barrier);

  p->Prepare(true, &t.inst);
  EXPECT_EQ(t.d->Marks, 1);  // the first stretch reads d
  EXPECT_EQ(t.ad->Marks, 0);
  p->Action(&t.inst);
  // The branch ended a stretch, the barrier the next one, whose indexed
  // read was marked before it runs.
  EXPECT_EQ(ValueReal(t.y->At(0)), 42);
  EXPECT_EQ(ValueReal(t.z->At(0)), 1);
  EXPECT_EQ(t.ad->Marks, 1);
  EXPECT_EQ(p->RunState(), rsRunning);
  EXPECT_NE(p->RunFlags() & rfPrepared, 0u);
  // The next activation starts with the barrier instruction, which runs.
  p->Action(&t.inst);
  EXPECT_EQ(ValueReal(t.y->At(0)), 7);
  EXPECT_EQ(p->RunState(), rsIdle);
  EXPECT_EQ(p->RunFlags() & rfPrepared, 0u);
  EXPECT_TRUE(t.inst.Continuations.empty());
}

TEST(ProcedureRunning, MoveFromOnDemandDataMarksItsRangeFirst) {
  TRealTime t;
  CTestData* b = t.c.AddRealArray("b", {0, 0, 0});
  CProcedure* p = t.Read("begin y = 1; move ad[1], b[0], 2");
  ASSERT_NE(p, nullptr);
  p->Prepare(true, &t.inst);
  EXPECT_TRUE(t.ad->RangeMarks.empty());  // the move is a barrier: its own stretch
  p->Action(&t.inst);
  EXPECT_EQ(ValueReal(t.y->At(0)), 1);
  EXPECT_EQ(t.ad->RangeMarks, (std::vector<std::pair<INT, INT>>{{1, 2}}));
  EXPECT_EQ(ValueReal(b->At(0)), 0);  // not copied before the data came
  p->Action(&t.inst);
  EXPECT_EQ(ValueReal(b->At(0)), 6);
  EXPECT_EQ(ValueReal(b->At(1)), 7);
  EXPECT_EQ(p->RunState(), rsIdle);
}

TEST(ProcedureRunning, WaitGoesOnWhenTrueAndEndsTheStepWhenFalse) {
  TRealTime t;
  CProcedure* p = t.Read("begin wait flag; y = 1");
  ASSERT_NE(p, nullptr);
  t.Activate(p);
  EXPECT_EQ(ValueReal(t.y->At(0)), 0);
  EXPECT_EQ(p->RunState(), rsRunning);
  EXPECT_EQ(t.inst.Continuations, std::vector<DWORD>{0});  // asked again at once
  t.Activate(p);  // the condition is evaluated again, still false
  EXPECT_EQ(ValueReal(t.y->At(0)), 0);
  t.SetFlag(true);
  t.Activate(p);
  EXPECT_EQ(ValueReal(t.y->At(0)), 1);
  EXPECT_EQ(p->RunState(), rsIdle);

  // True at once: the same activation goes on to the end.
  TRealTime u;
  u.SetFlag(true);
  CProcedure* q = u.Read("begin wait flag; y = 1");
  u.Activate(q);
  EXPECT_EQ(ValueReal(u.y->At(0)), 1);
  EXPECT_TRUE(u.inst.Continuations.empty());
}

TEST(ProcedureRunning, PauseEndsTheStepAndItsContinuationWaits) {
  TRealTime t;
  CProcedure* p = t.Read("begin pause 0.05; y = 1");
  ASSERT_NE(p, nullptr);
  t.Activate(p);
  EXPECT_EQ(p->RunState(), rsPausing);
  ASSERT_EQ(t.inst.Continuations, std::vector<DWORD>{0});
  // A continuation before the wake time asks for a timed one and runs nothing.
  p->Prepare(false, &t.inst);
  p->Action(&t.inst);
  EXPECT_EQ(ValueReal(t.y->At(0)), 0);
  ASSERT_EQ(t.inst.Continuations.size(), 2u);
  EXPECT_GE(t.inst.Continuations[1], 1u);
  EXPECT_LE(t.inst.Continuations[1], 50u);
  // Once the wake time has come the procedure goes on.
  const auto until = std::chrono::steady_clock::now() + testkit::Scaled(std::chrono::seconds(10));
  while (p->RunState() == rsPausing && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    p->Prepare(false, &t.inst);
  }
  p->Action(&t.inst);
  EXPECT_EQ(ValueReal(t.y->At(0)), 1);
  EXPECT_EQ(p->RunState(), rsIdle);

  // yield and a pause of no time end the step without a wake time.
  TRealTime u;
  CProcedure* q = u.Read("begin yield; y = 1; pause 0 - 1; y = 2");
  u.Activate(q);
  EXPECT_EQ(q->RunState(), rsRunning);
  EXPECT_EQ(ValueReal(u.y->At(0)), 0);
  u.Activate(q);
  EXPECT_EQ(ValueReal(u.y->At(0)), 1);
  u.Activate(q);
  EXPECT_EQ(ValueReal(u.y->At(0)), 2);
  EXPECT_EQ(u.inst.Continuations, (std::vector<DWORD>{0, 0}));

  // A pause longer than 32 bits of milliseconds waits that range.
  TRealTime v;
  CProcedure* r = v.Read("begin pause 10000000000; y = 1");
  v.Activate(r);
  ASSERT_EQ(r->RunState(), rsPausing);
  const double ms = double(r->Frame.WakeTime - qk::ULONGLONG(rtbase::ReadCounter())) /
                    double(rtbase::CounterFrequency() / 1000);
  EXPECT_GT(ms, 4294967295.0 - 60000);
  EXPECT_LE(ms, 4294967295.0);
}

TEST(ProcedureRunning, InstructionLimitEndsAnEndlessLoopPerActivation) {
  TRealTime t;
  t.c.SettingsRecord.ProcedureInstructionLimit = 20;
  CProcedure* p = t.Read("begin while y >= 0 do y = y + 1 end");
  ASSERT_NE(p, nullptr);
  t.Activate(p);
  EXPECT_GE(t.inst.StopQuestions, 1);
  const double first = ValueReal(t.y->At(0));
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 20);
  EXPECT_EQ(p->RunState(), rsRunning);
  t.Activate(p);  // the next activation goes on where this one stopped
  EXPECT_GT(ValueReal(t.y->At(0)), first);

  // Without a limit a procedure is never interrupted.
  TRealTime u;
  CProcedure* q = u.Read("begin while y < 1000 do y = y + 1 end");
  u.Activate(q);
  EXPECT_EQ(ValueReal(u.y->At(0)), 1000);
  EXPECT_EQ(u.inst.StopQuestions, 0);
  EXPECT_EQ(q->RunState(), rsIdle);
}

TEST(ProcedureRunning, FailuresEndTheRunAndTheNextStartsAgain) {
  TRealTime t;
  CProcedure* p = t.Read("begin y = y + 1; z = 1 / x; y = y + 10");
  ASSERT_NE(p, nullptr);
  t.Activate(p);
  EXPECT_EQ(ValueReal(t.y->At(0)), 1);
  EXPECT_EQ(p->RunState(), rsIdle);
  bool reported = false;
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries())
    reported = reported || e.Text.find(qk_err_::_Evaluate) != std::string::npos;
  EXPECT_TRUE(reported);
  t.Set(t.x, 1);
  t.Activate(p);
  EXPECT_EQ(ValueReal(t.y->At(0)), 12);  // from the beginning

  // An unknown code ends the run with its message.
  TRealTime u;
  CProcedure* q = u.Read("begin y = 1");
  SetOperand<DWORD>(static_cast<BYTE*>(q->Frame.CodeBlock), 0, 99);
  qk_main::TakeLogEntries();
  EXPECT_FALSE(q->DoRun(false, nullptr, &u.inst));
  EXPECT_EQ(q->RunState(), rsIdle);
  bool unknown = false;
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries())
    unknown = unknown || e.Text.find(qk_proc_::_Unknown_instruction) != std::string::npos;
  EXPECT_TRUE(unknown);

  // A table without entries goes to its else part without evaluating.
  TRealTime v;
  CProcedure* r = v.Read("begin switch 1 / x of else y = 5 end");
  v.Activate(r);
  EXPECT_EQ(ValueReal(v.y->At(0)), 5);
  EXPECT_TRUE(qk_main::TakeLogEntries().empty());
}

class CRecordingPlayer : public qk_serv::CDWWavePlayer {
 public:
  std::vector<std::string> Played;
  bool PlayWaveFile(DWORD, const char* name, qk_comp::CQKRed*) override {
    Played.emplace_back(name);
    return false;  // the outcome is ignored
  }
};

TEST(ProcedureRunning, CommitSoundAndSend) {
  TRealTime t;
  t.c.Flags |= qk_comp::kModeRunBuild;
  CRecordingPlayer player;
  qk_main::WavePlayer = &player;
  CProcedure* p = t.Read("begin commit; sound 'ding' + '.wav'; send self; y = 3");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetOperand<DWORD>(p->Code(), 0), DWORD(opNop) | kBarrier);
  t.Activate(p);  // the commit is first: it runs
  EXPECT_EQ(ValueReal(t.y->At(0)), 3);
  EXPECT_EQ(player.Played, std::vector<std::string>{"ding.wav"});
  ASSERT_EQ(t.inst.Activations.size(), 1u);
  EXPECT_EQ(t.inst.Activations[0].second, qk_comp::rhSelf);
  qk_main::WavePlayer = nullptr;

  // In data-driven operation a commit is no barrier.
  TRealTime u;
  u.inst.StateFlags |= qk_vinst::sfDataDriven;
  CProcedure* q = u.Read("begin commit");
  EXPECT_EQ(GetOperand<DWORD>(q->Code(), 0), DWORD(opNop));
}

}  // namespace
