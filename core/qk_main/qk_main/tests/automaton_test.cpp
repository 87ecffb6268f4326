// The compile automaton over scripted elements: the phase walk of a start
// and a stop, polling and waiting by phase, the begun and done bits of a
// shared element, the empty project, element errors, the user's Stop, a
// second compile, and the run-project window's picture.

#include <algorithm>
#include <string>
#include <vector>

#include "../../../../platform/views/tests/golden_files.h"
#include "qk/cp1250.h"
#include "qk_err/codes.h"
#include "qk_err/status.h"
#include "run_fixture.h"
#include "w32/message.h"

namespace {

using namespace runtest;
using namespace qk::literals;

// The tests pass sizeof kTopPath - 1 as the length, which leaves out the terminating zero. That
// works because this is an array; with a pointer sizeof would give the pointer's size.
constexpr char kTopPath[] = "/tmp/quorvik_run/top.qk";
constexpr DWORD kElementError = 0xE1201000;

// What one call of the automaton left behind. CallsAfter is the running length of the shared call
// log, not the calls of that step, so the step that logged the n-th call is the first one with
// CallsAfter >= n.
struct TAutomatonStep {
  DWORD StateAfter;
  TCompileProjectAutomatonResult Result;
  size_t CallsAfter;
};

// Steps the automaton from a state until it finishes or fails; a step that
// waits is followed by the wake-up a real message would give.
std::vector<TAutomatonStep> StepAutomaton(CMainProjectManager* m, const TCallLog& calls, DWORD from) {
  std::vector<TAutomatonStep> steps;
  // Driving the automaton by hand skips CompileProject, so the running bit is set here. The
  // comparison binds tighter than the conditional and the assignment, so exactly one of the two
  // bits is or-ed in.
  m->State |= from == cpsStartStop ? pmStopRunning : pmCompiling;
  m->SwitchToState(from);
  // The bound ends a walk that never finishes. The last recorded result is then neither
  // carFinished nor carFailed, and the callers' check for carFinished reports it instead of the
  // test hanging.
  for (int i = 0; i < 1000; ++i) {
    const TCompileProjectAutomatonResult r = m->CompileProjectAutomaton();
    steps.push_back(TAutomatonStep{m->AutomatonState.load(), r, calls.size()});
    if (r == carFinished || r == carFailed) break;
  }
  return steps;
}

// The log of an undisturbed walk, both ends included: "a", 1, 2 gives a:R1, a:F1, a:R2, a:F2,
// where R is the start of a phase and F its confirmation.
std::vector<std::string> Expected(const char* name, DWORD first, DWORD last) {
  std::vector<std::string> out;
  for (DWORD p = first; p <= last; ++p) {
    out.push_back(std::string(name) + ":R" + std::to_string(p));
    out.push_back(std::string(name) + ":F" + std::to_string(p));
  }
  return out;
}

using CompileAutomaton = RunFixture;

// Each row delays one phase by a single pending answer and checks both the complete call log and
// how the automaton behaved in the step that received that answer.
TEST_F(CompileAutomaton, PendingPhasesArePolledOrWaitedForByTheTable) {
  const struct {
    DWORD Phase;
    bool Polls;
  } cases[] = {{1, false}, {2, true}, {3, false}, {4, true},  {5, true},
               {6, true},  {7, true}, {8, false}, {9, false}, {10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("phase " + std::to_string(c.Phase));
    calls.clear();
    // Every row gets a new manager and an empty log, so state bits, elements and calls of the
    // previous row cannot reach the next one.
    manager->Done();
    manager = new CRunProbe;
    ASSERT_TRUE(manager->Init());
    CScriptedElement* a = AddElement("a");
    a->PendingPolls[c.Phase] = 1;
    // Phases 8 to 10 belong to the stop and are walked from cpsStartStop; phases 1 to 7 are walked
    // from cpsStart. A row for phase 9 therefore expects calls of phases 8, 9 and 10 and none of
    // the start.
    const bool stop = c.Phase >= phPrepareStop;
    const auto steps = StepAutomaton(manager, calls, stop ? cpsStartStop : cpsStart);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(carFinished, steps.back().Result);
    EXPECT_EQ(DWORD{cpsFinished}, manager->AutomatonState.load());

    // Every phase of the half is started and confirmed once, the pending
    // one polled twice.
    std::vector<std::string> want = Expected("a", stop ? phPrepareStop : phCompileData, stop ? phFinalize : phRun);
    const std::string poll = "a:F" + std::to_string(c.Phase);
    // The pending answer doubles one confirmation: for phase 2 the log reads a:R2, a:F2, a:F2,
    // a:R3.
    want.insert(std::find(want.begin(), want.end(), poll), poll);
    EXPECT_EQ(want, calls);

    // The step that met the pending answer waits or polls.
    const size_t firstPoll = static_cast<size_t>(std::find(calls.begin(), calls.end(), poll) - calls.begin()) + 1;
    // firstPoll is a count, not an index. For phase 2 the first a:F2 stands at index 3, so the
    // wanted step is the first with at least 4 calls logged. The comparison is not for equality
    // because a step may log several calls.
    const auto step = std::find_if(steps.begin(), steps.end(),
                                   [&](const TAutomatonStep& s) { return s.CallsAfter >= firstPoll; });
    ASSERT_NE(step, steps.end());
    if (c.Polls) {
      EXPECT_EQ(carContinue, step->Result);
      EXPECT_EQ(DWORD{cpsConfirmPoll}, step->StateAfter);
    } else {
      EXPECT_EQ(carWait, step->Result);
      EXPECT_EQ(DWORD{cpsConfirmWait}, step->StateAfter);
    }
  }
}

TEST_F(CompileAutomaton, BegunAndDoneBitsKeepASharedElementFromRepeatingAPhase) {
  CScriptedElement* a = AddElement("a");
  CScriptedElement* b = AddElement("b");
  // b was started on phase 1 by another section and is still running it;
  // phase 4 it has finished already.
  b->PhaseState = phases[phCompileData].InProgress | phases[phRemapCode].Done;
  const auto steps = StepAutomaton(manager, calls, cpsStart);
  EXPECT_EQ(carFinished, steps.back().Result);
  auto has = [&](const char* call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
  EXPECT_TRUE(has("a:R1"));
  // An in-progress bit suppresses the start of the phase but not its confirmation, whereas a done
  // bit suppresses both, as phase 4 shows below.
  EXPECT_FALSE(has("b:R1"));
  EXPECT_TRUE(has("b:F1"));  // still confirmed
  EXPECT_FALSE(has("b:R4"));
  EXPECT_FALSE(has("b:F4"));
  EXPECT_TRUE(has("b:R5"));
  // Confirmation sets the done bits and clears the in-progress ones.
  EXPECT_EQ(phases[phCompileData].Done, b->PhaseState & phases[phCompileData].Begun);
  // The Begun mask cuts out the bits of one phase. Here they came from this run alone, since a
  // started without preset bits.
  EXPECT_EQ(phases[phCompileCode].Done, a->PhaseState & phases[phCompileCode].Begun);
}

TEST_F(CompileAutomaton, EmptyProjectFinishesEarlyWithoutAnyCall) {
  // No element is added, so the sections are created explicitly before the automaton walks them.
  ASSERT_TRUE(manager->CreateElementSections());
  const auto steps = StepAutomaton(manager, calls, cpsStart);
  EXPECT_EQ(carFinished, steps.back().Result);
  EXPECT_EQ(DWORD{cpsFinishedEarly}, manager->AutomatonState.load());
  // The walk ends in the first phase instead of passing through all seven. The result is still
  // carFinished; what tells the two endings apart is the state, cpsFinishedEarly instead of
  // cpsFinished.
  EXPECT_EQ(DWORD{phCompileData}, manager->Phase);
  EXPECT_TRUE(calls.empty());
}

TEST_F(CompileAutomaton, ElementErrorFailsTheStartWithTheErrorSummary) {
  CScriptedElement* a = AddElement("a");
  a->RealizeAnswer[phCompileCode] = kElementError;
  const std::function<void(DWORD)> report = [&](DWORD phase) {
    if (phase == phCompileCode) manager->AddCompileError(a, 17, kElementError, 0, "", 0, "");
  };
  // The element keeps a pointer to the function object, so the object has to be a named local that
  // outlives the CompileProject call.
  a->OnRealize = &report;
  EXPECT_EQ(qk_err::ecGenericCompileError, manager->CompileProject(0, sizeof kTopPath - 1, kTopPath));

  char summary[kLogTextHigh + 1] = {};
  // The expected text comes from the same status function with a count of one error, so the test
  // does not depend on its wording.
  qk_err::FillErrorStringWithCount(1, kLogTextHigh - 1, summary);
  EXPECT_STREQ(summary, manager->CompileMessage);
  EXPECT_EQ(1u, manager->Count(2));
  // Nothing went on after the failing phase; the stop ran phases 8 to 10.
  EXPECT_EQ(calls.end(), std::find(calls.begin(), calls.end(), "a:F3"));
  // Three stop phases with a start and a confirmation each make the last six entries.
  std::vector<std::string> tail(calls.end() - 6, calls.end());
  EXPECT_EQ(Expected("a", phPrepareStop, phFinalize), tail);
  EXPECT_EQ(0u, manager->Runnable.count);
  EXPECT_EQ(0u, manager->State & (pmCompiling | pmCompiled | pmStopRunning | pmWindowModal));
}

TEST_F(CompileAutomaton, StopInTheWindowGivesUpAndFinishesEveryElementAtOnce) {
  CScriptedElement* a = AddElement("a");
  const std::function<void(DWORD)> press = [&](DWORD phase) {
    // The cancel arrives while phase 2 is being started, inside the automaton's own step. That is
    // why a:R2 is logged and a:F2 never follows.
    if (phase == phRemapData) view::CEventHandler::Send(manager->RunWindow, vcore::evBroadcast, vcore::cmCancel);
  };
  a->OnRealize = &press;
  EXPECT_EQ(qk_err::ecGenericCompileError, manager->CompileProject(0, sizeof kTopPath - 1, kTopPath));
  EXPECT_STREQ("Rozběh ukončen uživatelem"_cz, manager->CompileMessage);
  ASSERT_EQ(1u, manager->Count(2));
  // The start ended in phase 2; the stop did not wait for any phase.
  const std::vector<std::string> want = {"a:R1", "a:F1", "a:R2", "a:R8", "a:R9", "a:R10"};
  // The stop phases appear without any F entry, unlike the stop after an element error, which
  // confirms each phase.
  EXPECT_EQ(want, calls);
  EXPECT_EQ(0u, manager->State & (pmStopPressed | pmCompiling | pmStopRunning));
}

TEST_F(CompileAutomaton, ASecondCompileWhileCompilingIsRefusedAndFailsTheFirst) {
  CScriptedElement* a = AddElement("a");
  DWORD inner = 0;
  const std::function<void(DWORD)> again = [&](DWORD phase) {
    // The second call is made from within the first, during the start of phase 2. Its code is kept
    // in inner, which begins at 0, so the check below also proves that this hook ran.
    if (phase == phRemapData) inner = manager->CompileProject(0, sizeof kTopPath - 1, kTopPath);
  };
  a->OnRealize = &again;
  EXPECT_EQ(qk_err::ecGenericCompileError, manager->CompileProject(0, sizeof kTopPath - 1, kTopPath));
  EXPECT_EQ(qk_err::ecCompileProjectAlreadyRunning, inner);
  EXPECT_EQ(0u, manager->Runnable.count);
}

TEST_F(CompileAutomaton, StepMessageWhileNothingRunsDoesNothing) {
  AddElement("a");
  // The state alone does not make the automaton run: cpsStart is set here but pmCompiling is not,
  // in contrast to StepAutomaton.
  manager->SwitchToState(cpsStart);
  // A value other than 0, so that the 0 expected below must have been written by the handler.
  qk::LRESULT result = 7;
  EXPECT_TRUE(manager->ReceiveMsg(kMsgAutomatonStep, 0, 0, result));
  EXPECT_EQ(0, result);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(DWORD{cpsStart}, manager->AutomatonState.load());
}

TEST_F(CompileAutomaton, StartRunsEveryPhaseAndShowsItsWindowWhileCompiling) {
  CScriptedElement* a = AddElement("a");
  std::vector<std::string> seen;
  const std::function<void(DWORD)> look = [&](DWORD phase) {
    // A failed ASSERT leaves just this lambda, not the test. The status is then not recorded, and
    // the check for seven entries below fails as well.
    ASSERT_NE(nullptr, manager->RunWindow);
    EXPECT_EQ(phase, manager->RunWindow->CurrentPhase());
    if (phase > phCompileData) {
      EXPECT_TRUE(manager->RunWindow->Checked(phase - 1));
    }
    seen.push_back(manager->RunWindow->StatusText(phase));
  };
  a->OnRealize = &look;
  EXPECT_EQ(0u, manager->CompileProject(0, sizeof kTopPath - 1, kTopPath));
  EXPECT_EQ(Expected("a", phCompileData, phRun), calls);
  EXPECT_NE(0u, manager->State & pmCompiled);
  // The window is gone once the compile returns, so its contents have to be examined from inside
  // the hook.
  EXPECT_EQ(nullptr, manager->RunWindow);
  ASSERT_EQ(7u, seen.size());
  EXPECT_EQ("připravuje se a"_cz, seen[0]);
  EXPECT_EQ(1u, manager->Count(3));
  EXPECT_EQ(0u, manager->Count(2));
}

// --- The run-project window -------------------------------------------------------------------

TEST_F(CompileAutomaton, RunWindowInPhaseFourLooksAsItsGolden) {
  CProjectElement module;
  CProjectElement* e = &module;
  e->SetIdAddress("Velmi_Dlouhy_Nazev_Modulu_Projektu", 34);
  auto* window = new CRunProjectWindow;
  window->Init(manager, phCompileData);
  window->SetTitleFile("/data/projekty/kotelna.qk");
  EXPECT_EQ(std::string("Quorvik Lab - spuštění - /data/projekty/kotelna.qk"_cz), window->WinTitle());
  for (DWORD p = phCompileData; p <= phCompileCode; ++p) window->SetPhaseStatus(p, psSucceeded, nullptr);
  window->SetPhaseStatus(phRemapCode, psPreparing, e);
  window->BarInit(9, "kotelna.qk", 100);
  window->BarUpdate(40);

  // The wording is chosen per phase, because the Czech participle agrees with the phase's noun:
  // "ukončen" for phase 1, "ukončena" for phase 2 and "ukončeno" for the stop.
  EXPECT_STREQ("úspěšně ukončen"_cz, window->StatusText(1));
  EXPECT_STREQ("úspěšně ukončena"_cz, window->StatusText(2));
  EXPECT_TRUE(window->Checked(3));
  EXPECT_FALSE(window->Checked(4));
  // Too wide with its prefix: the lower-case name alone, cut with "...".
  const std::string status = window->StatusText(phRemapCode);
  EXPECT_EQ(0u, status.find("velmi_dlouhy"));
  EXPECT_EQ(status.size() - 3, status.rfind("..."));
  // A phase of this window whose status was not set shows dots, while a phase of the other half
  // has no line here and gives an empty text.
  EXPECT_STREQ("...", window->StatusText(phRemapRPC));
  EXPECT_STREQ("", window->StatusText(phPrepareStop));

  background.Register(window);
  window->Show();
  ExpectGolden("run_project_phase4", vtest::WindowImage(window), 48, 0.03);
  // The window is taken out of the background before it is ended and deleted, so that no later
  // drawing refers to a deleted window.
  background.Forget(window);
  window->Done();
  delete window;
}

TEST_F(CompileAutomaton, StopWindowHasItsOwnLinesTitleAndButton) {
  auto* window = new CRunProjectWindow;
  window->Init(manager, phPrepareStop);
  EXPECT_EQ(std::string("Quorvik Lab - zastavení"_cz), window->WinTitle());
  EXPECT_EQ(DWORD{phFinalize}, window->LastPhase());
  EXPECT_EQ("Zastavit", window->Button().Text());
  window->SetPhaseStatus(phStop, psSucceeded, nullptr);
  EXPECT_STREQ("úspěšně ukončeno"_cz, window->StatusText(phStop));
  window->SetPhaseStatus(phPrepareStop, psNetworkInit, nullptr);
  EXPECT_STREQ("inicializace sítě"_cz, window->StatusText(phPrepareStop));
  window->BarDone();
  EXPECT_EQ(0u, window->Bar().Max());
  window->Done();
  delete window;
}

TEST(BarGraphManager, IncrementMovesFromItsBase) {
  struct CRecordingBar : CAbstractBarGraphManager {
    std::vector<DWORD> Values;
    void BarUpdate(DWORD value) override { Values.push_back(value); }
  } bar;
  EXPECT_EQ(1u, bar.BarMode);
  bar.SetBarMode(3);
  EXPECT_EQ(3u, bar.BarMode);
  bar.IncrementBase = 100;
  bar.BarIncrement(5);
  bar.BarIncrement(7);
  // Increments do not add up. Each one is counted from IncrementBase, so 5 and then 7 over a base
  // of 100 give 105 and 107, not 112.
  EXPECT_EQ((std::vector<DWORD>{105, 107}), bar.Values);
}

}  // namespace
