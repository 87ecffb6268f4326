// The top module's phases under the project manager: the source comes from
// the environment, a phase of its compiler that fails is listed once with
// its text, a source the environment cannot load fails the start with the
// loader's code, and a run that does not start ends the start instead of
// waiting for it.
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "qk_err/codes.h"
#include "run_fixture.h"

namespace {

using namespace runtest;
using namespace qk::literals;

constexpr char kPhasesTopPath[] = "/tmp/quorvik_run/phases.qk";

// Which phase of the compiler fails (0: none); the failure leaves its text
// in the record without reporting it.
DWORD gFailingPhase = 0;
constexpr char kPhaseFailure[] = "phase failed";
// The run window's line of a phase while the module loads and compiles.
CMainProjectManager* gPhasesManager = nullptr;
std::string gStatusAtLoad, gStatusAtCompileCode;
std::string PhaseLine(DWORD phase) {
  if (gPhasesManager == nullptr || gPhasesManager->RunWindow == nullptr) return "(no window)";
  return gPhasesManager->RunWindow->StatusText(phase);
}

class CFailingPhaseCompiler : public CPhaseCompiler {
 public:
  bool CompileCode(qk_vinst::TErrorRecord& error) override {
    gStatusAtCompileCode = PhaseLine(phCompileCode);
    return Answer(phCompileCode, error);
  }
  bool Initialize(qk_vinst::TErrorRecord& error) override { return Answer(phInitialize, error); }
  bool Run(DWORD high, char* text) override {
    if (gFailingPhase != phRun) return CPhaseCompiler::Run(high, text);
    rtbase::StrAssign(high, text, sizeof kPhaseFailure - 1, kPhaseFailure);
    return false;
  }

 private:
  static bool Answer(DWORD phase, qk_vinst::TErrorRecord& error) {
    if (gFailingPhase != phase) return true;
    rtbase::StrAssign(qk_vinst::kErrorTextHigh, error.Message, sizeof kPhaseFailure - 1, kPhaseFailure);
    error.SourcePosition = 5;
    return false;
  }
};
qk_comp::CCompiler* MakeFailingPhaseCompiler() { return new CFailingPhaseCompiler; }

// Records what is listed; loads like the fixture's environment unless a
// load code is set.
class CListingIDE : public CEmptySourceIDE {
 public:
  struct TListed {
    DWORD Code;
    CProjectElement* Element;
    INT Line;
    std::string Detail;
  };
  std::vector<TListed> Listed;
  DWORD LoadCode = 0;
  int Loads = 0;

  DWORD LoadModule(CProjectElement* element, CProjectElement* module, qk_expr::CSourceTextBuffer*& buffer) override {
    ++Loads;
    gStatusAtLoad = PhaseLine(phCompileData);
    if (LoadCode != 0) {
      buffer = nullptr;
      return LoadCode;
    }
    return CEmptySourceIDE::LoadModule(element, module, buffer);
  }
  void AddCompileWarningInternal(bool isError, DWORD code, CProjectElement* element, INT line, INT, const char*,
                                 DWORD, const char*, const char*, DWORD detailHigh, const char* detail) override {
    if (isError)
      Listed.push_back(TListed{code, element, line,
                               detail != nullptr ? std::string(detail, rtbase::StrLength(detailHigh, detail)) : ""});
  }
};

class ModulePhases : public RunFixture {
 protected:
  CListingIDE ide;
  void SetUp() override {
    RunFixture::SetUp();
    IDEInitialized(&ide);
    QuietOnRunError = 1;
    SetCompilerMaker(MakeFailingPhaseCompiler);
    gPhasesManager = manager;
  }
  void TearDown() override {
    gFailingPhase = 0;
    gPhasesManager = nullptr;
    QuietOnRunError = 0;
    IDEInitialized(nullptr);
    ide.Done();
    RunFixture::TearDown();
  }
  DWORD Compile() { return manager->CompileProject(0, sizeof kPhasesTopPath - 1, kPhasesTopPath); }
};

TEST_F(ModulePhases, TheTopModuleIsLoadedOnceAndGoesThroughEveryPhase) {
  EXPECT_EQ(0u, Compile());
  EXPECT_EQ(1, ide.Loads);
  ASSERT_NE(nullptr, manager->TopElement);
  qk_comp::CCompiler* compiler = manager->TopElement->GetCompiler();
  ASSERT_NE(nullptr, compiler);
  EXPECT_NE(0u, compiler->Flags & qk_comp::kModeInitialized) << "the run has started";
  EXPECT_EQ(0u, manager->TopElement->IsRunning());
  EXPECT_TRUE(ide.Listed.empty());
  // The window said which module was being opened and which translated.
  EXPECT_EQ("otevírá se phases"_cz, gStatusAtLoad);
  EXPECT_EQ("překládá se phases"_cz, gStatusAtCompileCode);
}

TEST_F(ModulePhases, AFailingPhaseIsListedOnceWithItsTextAndEndsTheStart) {
  for (const DWORD phase : {DWORD{phCompileCode}, DWORD{phInitialize}, DWORD{phRun}}) {
    SCOPED_TRACE("phase " + std::to_string(phase));
    ide.Listed.clear();
    gFailingPhase = phase;
    EXPECT_EQ(qk_err::ecGenericCompileError, Compile());
    // The error of the phase, then the summary of the failed start.
    ASSERT_FALSE(ide.Listed.empty());
    EXPECT_EQ(kPhaseFailure, ide.Listed[0].Detail);
    EXPECT_NE(nullptr, ide.Listed[0].Element);
    EXPECT_EQ(phase == phRun ? -1 : 5, ide.Listed[0].Line);
    EXPECT_EQ(1u, manager->ErrorCount);
    EXPECT_EQ(0u, manager->State & (pmCompiling | pmCompiled));
  }
}

TEST_F(ModulePhases, ASourceThatCannotBeLoadedFailsWithTheLoadersCode) {
  for (const DWORD code : {kLoadModuleUnavailable, DWORD{5}}) {
    SCOPED_TRACE(code);
    ide.Listed.clear();
    ide.LoadCode = code;
    EXPECT_EQ(qk_err::ecGenericCompileError, Compile());
    ASSERT_FALSE(ide.Listed.empty());
    EXPECT_EQ(code, ide.Listed[0].Code);
    EXPECT_EQ(0u, manager->State & pmCompiled);
  }
}

}  // namespace
