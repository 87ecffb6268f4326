// The project element base: the phase operations by number, the
// dependency walk, short and long identifiers, and network errors posted
// from other threads to the manager's window.

#include <string>
#include <thread>
#include <vector>

#include "project_fixture.h"
#include "qk_expr/tree.h"

namespace {

using qk::DWORD;
using namespace qk_main;

// Every phase operation records its name and answers its own code.
class CPhaseRecorder : public CProjectElement {
 public:
  // Names in call order, so one comparison shows both which operations ran and that the start came
  // before the poll.
  std::vector<std::string> Calls;
  // Filled only by PrepareStop, Stop and Finalize, the three operations that take the flag; it
  // stays empty for the others.
  std::vector<bool> AfterError;
  // The codes are 100 plus the phase number for a start and 200 plus it for a poll, so the answer
  // alone tells which override was reached.
  DWORD Note(const char* name, DWORD code) {
    Calls.emplace_back(name);
    return code;
  }
  DWORD CompileData() override { return Note("CompileData", 101); }
  DWORD DataCompiled() override { return Note("DataCompiled", 201); }
  DWORD RemapData() override { return Note("RemapData", 102); }
  DWORD DataSatisfied() override { return Note("DataSatisfied", 202); }
  DWORD CompileCode() override { return Note("CompileCode", 103); }
  DWORD CodeCompiled() override { return Note("CodeCompiled", 203); }
  DWORD RemapCode() override { return Note("RemapCode", 104); }
  DWORD CodeSatisfied() override { return Note("CodeSatisfied", 204); }
  DWORD RemapRPC() override { return Note("RemapRPC", 105); }
  DWORD RPCSatisfied() override { return Note("RPCSatisfied", 205); }
  DWORD Initialize() override { return Note("Initialize", 106); }
  DWORD IsInitialized() override { return Note("IsInitialized", 206); }
  DWORD Run() override { return Note("Run", 107); }
  DWORD IsRunning() override { return Note("IsRunning", 207); }
  // The comma operator stores the flag first and then returns what Note answers.
  DWORD PrepareStop(bool e) override { return AfterError.push_back(e), Note("PrepareStop", 108); }
  DWORD IsStopPrepared() override { return Note("IsStopPrepared", 208); }
  DWORD Stop(bool e) override { return AfterError.push_back(e), Note("Stop", 109); }
  DWORD IsStopped() override { return Note("IsStopped", 209); }
  DWORD Finalize(bool e) override { return AfterError.push_back(e), Note("Finalize", 110); }
  DWORD IsFinalized() override { return Note("IsFinalized", 210); }
};

// One phase with the names its start and its poll must record, and whether the start is handed the
// stop-after-error flag.
struct TPhaseRow {
  DWORD Phase;
  const char* Start;
  const char* Poll;
  bool TakesStopFlag;
};

const TPhaseRow kPhaseRows[] = {
    {phCompileData, "CompileData", "DataCompiled", false},  {phRemapData, "RemapData", "DataSatisfied", false},
    {phCompileCode, "CompileCode", "CodeCompiled", false},  {phRemapCode, "RemapCode", "CodeSatisfied", false},
    {phRemapRPC, "RemapRPC", "RPCSatisfied", false},        {phInitialize, "Initialize", "IsInitialized", false},
    {phRun, "Run", "IsRunning", false},                     {phPrepareStop, "PrepareStop", "IsStopPrepared", true},
    {phStop, "Stop", "IsStopped", true},                    {phFinalize, "Finalize", "IsFinalized", true},
};

TEST(ProjectElement, EachPhaseStartsAndPollsItsOwnOperation) {
  pmtest::CProbeManager manager;  // no window needed
  for (bool afterError : {false, true}) {
    // The flag reaches the element through its manager, not as an argument of RealizePhase, so it
    // is set before the phases run.
    manager.StopFlags = afterError ? sfStopAfterError : 0;
    for (const TPhaseRow& row : kPhaseRows) {
      SCOPED_TRACE(row.Start);
      // A new recorder for each row keeps Calls down to that row's two entries.
      CPhaseRecorder e;
      e.Init(&manager, nullptr, nullptr);
      // For phRemapData the start must answer 102 and the poll 202, which ties the constant to the
      // value 2.
      EXPECT_EQ(100 + row.Phase, e.RealizePhase(row.Phase));
      EXPECT_EQ(200 + row.Phase, e.PhaseFinished(row.Phase));
      EXPECT_EQ((std::vector<std::string>{row.Start, row.Poll}), e.Calls);
      if (row.TakesStopFlag)
        EXPECT_EQ(std::vector<bool>{afterError}, e.AfterError);
      else
        EXPECT_TRUE(e.AfterError.empty());
    }
  }
}

TEST(ProjectElement, PhaseOutsideTheTableAssertsAndAnswersZero) {
  CPhaseRecorder e;
  // The values just below and just above the valid range 1 to kPhaseCount, and the largest DWORD.
  for (DWORD phase : {0u, kPhaseCount + 1, 0xFFFFFFFFu}) {
    // The assertion count is cumulative, so it is compared with its value before this pass: one
    // more for each of the two calls.
    const DWORD before = qk_expr::AssertionCount();
    EXPECT_EQ(0u, e.RealizePhase(phase));
    EXPECT_EQ(0u, e.PhaseFinished(phase));
    EXPECT_EQ(before + 2, qk_expr::AssertionCount());
  }
  EXPECT_TRUE(e.Calls.empty());
}

TEST(ProjectElement, BaseAnswersDoneEverywhereAndHasNoKindFileOrCompiler) {
  CProjectElement e;
  for (DWORD phase = 1; phase <= kPhaseCount; ++phase) {
    EXPECT_EQ(0u, e.RealizePhase(phase));
    EXPECT_EQ(0u, e.PhaseFinished(phase));
  }
  EXPECT_EQ(pekNone, e.GetKind());
  EXPECT_EQ(nullptr, e.GetCompiler());
  // The buffer starts non-empty, so reading back an empty string proves that GetFilePath wrote the
  // terminator.
  char path[16] = "x";
  e.GetFilePath(15, path);
  EXPECT_STREQ("", path);
  EXPECT_NE(0u, e.SectionKind & skProjectElement);
  // The value without a declaring section; Init with a section replaces it by the section's
  // SourcePosition.
  EXPECT_EQ(-1, e.DeclarationPosition);
}

TEST(ProjectElement, PhaseTableBits) {
  // In-progress and done bits of each phase as the compile automaton keeps them.
  const DWORD inProgress[] = {0, 13, 0, 15, 0, 0, 0, 0, 17, 18, 0};
  // Both arrays are indexed by phase number, with entry 0 as a filler. They end at phase 10, so a
  // larger kPhaseCount needs them extended or the loop reads past them.
  const DWORD done[] = {0, 5, 6, 7, 8, 9, 10, 11, 3, 4, 12};
  for (DWORD p = 1; p <= kPhaseCount; ++p) {
    // A 0 in inProgress means the phase has no such bit. Phase 1 has 13 and 5, giving the masks
    // 0x2000 and 0x20; phase 2 has 0 and 6, giving 0 and 0x40.
    EXPECT_EQ(inProgress[p] ? 1u << inProgress[p] : 0u, phases[p].InProgress) << p;
    EXPECT_EQ(1u << done[p], phases[p].Done) << p;
  }
}

TEST(ProjectElement, DependsThroughAChainAndOnItself) {
  CProjectElement a, b, c, d;
  a.AddDependency(&b);
  b.AddDependency(&c);
  EXPECT_TRUE(a.IsDependedOn(&a));
  EXPECT_TRUE(d.IsDependedOn(&d));  // empty list
  EXPECT_TRUE(a.IsDependedOn(&b));
  // Found only by following b's own list, since a names b alone.
  EXPECT_TRUE(a.IsDependedOn(&c));
  EXPECT_FALSE(a.IsDependedOn(&d));
  // Dependencies run one way: c is reached from a, but not a from c.
  EXPECT_FALSE(c.IsDependedOn(&a));
  EXPECT_FALSE(b.IsDependedOn(&a));
}

TEST(ProjectElement, ShortAndLongIdentifiers) {
  qk_expr::CDataElementSection section;
  section.SetId(5, "Kotel");
  section.SourcePosition = 42;
  section.Kind = qk_expr::kKindQualifiedName;
  CProjectElement module, emptyModule, element, bare;
  module.SetId(5, "plant");
  bare.SetId(3, "own");
  // The calls pass 129, one less than the size, which leaves room for a terminator.
  char buf[130];

  bare.GetId(129, buf);
  EXPECT_STREQ("own", buf);  // no section: its own identifier
  bare.GetLongId(129, buf);
  EXPECT_STREQ("own", buf);  // no owning module

  element.Init(nullptr, &module, &section);
  EXPECT_EQ(42, element.DeclarationPosition);
  EXPECT_NE(0u, element.Kind & qk_expr::kKindQualifiedName);
  element.GetId(129, buf);
  EXPECT_STREQ("Kotel", buf);
  element.GetLongId(129, buf);
  EXPECT_STREQ("plant.Kotel", buf);

  // The same element is initialized again with only the module changed, so the missing prefix and
  // dot can come only from the module's empty identifier.
  element.Init(nullptr, &emptyModule, &section);
  element.GetLongId(129, buf);
  EXPECT_STREQ("Kotel", buf);  // an owning module without identifier
}

// An element that records the network errors its manager hands back.
class CNetworkErrorRecorder : public CProjectElement {
 public:
  struct TCall {
    DWORD Code;
    bool Closed, Terminated;
  };
  std::vector<TCall> Calls;
  void ProcessAsynchronousNetworkError(DWORD code, bool closed, bool terminated) override {
    Calls.push_back(TCall{code, closed, terminated});
  }
};

using NetworkErrors = pmtest::ManagerFixture;

TEST_F(NetworkErrors, PostedFromAWorkerThreadAndProcessedOnTheWindowThread) {
  struct TRow {
    bool Closed, Terminated;
    qk::UINT Msg;
  };
  // The message number is 1543, plus 2 when closed, plus 1 when terminated: closed and terminated
  // gives 1546.
  const TRow rows[] = {{false, false, 1543}, {false, true, 1544}, {true, false, 1545}, {true, true, 1546}};
  CNetworkErrorRecorder element;
  element.Init(manager, nullptr, nullptr);
  DWORD code = 0xE1200100;
  for (const TRow& row : rows) {
    // A different code for each row keeps a record left by an earlier row from passing the check
    // below.
    ++code;
    bool posted = false;
    std::thread worker([&] { posted = element.NotifyAsynchronousNetworkError(code, row.Closed, row.Terminated); });
    // The lambda writes posted by reference, so the thread must have ended before the flag is
    // read.
    worker.join();
    // Stops here on a failed post, as the pump below would otherwise wait for a message that was
    // never queued.
    ASSERT_TRUE(posted);
    ASSERT_TRUE(pmtest::PumpProjectUntil([&] { return manager->Received(row.Msg); })) << row.Msg;
    ASSERT_FALSE(element.Calls.empty());
    EXPECT_EQ(code, element.Calls.back().Code);
    EXPECT_EQ(row.Closed, element.Calls.back().Closed);
    EXPECT_EQ(row.Terminated, element.Calls.back().Terminated);
    // The message carries the element's bare address, so the element must stay alive until the
    // message has been processed.
    EXPECT_EQ(reinterpret_cast<qk::LPARAM>(&element), manager->Posted.back().LParam);
  }
  // One call per row: no message was handled twice.
  EXPECT_EQ(4u, element.Calls.size());
}

TEST(ProjectElement, NetworkErrorWithoutAManagerWindowIsNotPosted) {
  CNetworkErrorRecorder element;
  // First without any manager, then with a manager that has no window: both must answer false.
  EXPECT_FALSE(element.NotifyAsynchronousNetworkError(1, true, true));
  pmtest::CProbeManager windowless;
  element.Init(&windowless, nullptr, nullptr);
  EXPECT_FALSE(element.NotifyAsynchronousNetworkError(1, false, false));
}

}  // namespace
