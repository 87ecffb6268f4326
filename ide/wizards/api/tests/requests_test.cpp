// The requests to the development environment: every function's record and
// answer against a recording environment, the answers when nobody handles
// them (the core's own CIDE, and no environment at all), and the functions
// with fixed results.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qk_main/core.h"
#include "qk_main/ide.h"
#include "qk_wiz/contract.h"
#include "qk_wiz/requests.h"
#include "qk_wiz/texts.h"
#include "qk_wiz/wizard.h"
#include "views/view.h"

namespace {

using qk_main::TWizardRequestData;

// An environment that records each request and answers through a given
// function (none: handled with the record as it came).
class CRecordingIDE : public qk_main::CIDE {
 public:
  // The copy is stored before the answer function runs, so seen holds each request as it was sent,
  // without the values the answer writes into the record.
  bool ProcessWizardRequest(TWizardRequestData* r) override {
    seen.push_back(*r);
    if (answer) return answer(*r);
    return handled;
  }
  std::vector<TWizardRequestData> seen;
  std::function<bool(TWizardRequestData&)> answer;
  // The return value while no answer function is set; with one, that function's result counts
  // instead.
  bool handled = true;
};

class Requests : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(view::Init_());
    qk_wiz::Init_();
  }
  // The tests point the global PIDE at objects on their own stack. Restoring it in TearDown keeps
  // a later test from reaching an environment that no longer exists.
  void SetUp() override { previous = qk_main::PIDE; }
  void TearDown() override { qk_main::PIDE = previous; }
  qk_main::CIDE* previous = nullptr;
};

TEST_F(Requests, EachFunctionSendsItsCodeAndFieldsAndTakesTheAnswer) {
  CRecordingIDE ide;
  qk_main::PIDE = &ide;
  // Made-up addresses that are only passed along and compared, never dereferenced.
  auto* compiler = reinterpret_cast<qk_comp::CCompiler*>(0x1000);
  auto* instrument = reinterpret_cast<qk_vinst::CInstrument*>(0x2000);
  // Writes into the record the function sent, which is how an environment hands its answer back.
  // Codes without a case are reported as handled with the record unchanged.
  ide.answer = [&](TWizardRequestData& r) {
    switch (r.Code) {
      case qk_main::wrIDEInGraphicalMode: r.Data.GraphicalMode.GraphicalMode = 1; break;
      case qk_main::wrGetCurrentCompiler: r.Data.CurrentCompiler.Compiler = compiler; break;
      case qk_main::wrGetCurrentFilePath: std::strcpy(r.Data.Path.Path, "/apps/plant.qk"); break;
      case qk_main::wrGetLastDirectory: std::strcpy(r.Data.Path.Path, "/apps"); break;
      case qk_main::wrCheckCreateInstrument:
        r.Data.CheckCreate.Result = 0;
        std::strcpy(r.Data.CheckCreate.Message, "name in use");
        break;
      case qk_main::wrDeleteInstrument: r.Data.Instrument.Result = 0; break;
      // An arbitrary nonzero code, to show that the caller receives the full 32-bit value
      // unchanged.
      case qk_main::wrInsertInstrument: r.Data.Instrument.Result = 0xE12014D2; break;
      default: break;
    }
    return true;
  };
  EXPECT_EQ(1, qk_wiz::IDEInGraphicalMode());
  qk_comp::CCompiler* got = nullptr;
  EXPECT_EQ(1, qk_wiz::GetCurrentCompiler(&got));
  EXPECT_EQ(compiler, got);
  // Filled beforehand, so the comparison below proves that the path was really written.
  char path[qk_main::kWizardPathHigh + 1] = "old";
  EXPECT_EQ(1, qk_wiz::GetCurrentFilePath(path));
  EXPECT_STREQ("/apps/plant.qk", path);
  EXPECT_EQ(1, qk_wiz::GetLastDirectory(path));
  EXPECT_STREQ("/apps", path);
  char err[64] = {};
  // Sizes come as the highest index for the buffer (63 for 64 characters) and as plain lengths for
  // the names, such as 5 for "meter". The answer's Result of 0 and its message both have to come
  // back.
  EXPECT_EQ(0, qk_wiz::CheckCreateInstrument(sizeof err - 1, err, 5, "meter", 3, "m01", 10, "background", 4,
                                            "fast"));
  EXPECT_STREQ("name in use", err);
  EXPECT_EQ(0u, qk_wiz::DeleteInstrument(instrument));
  EXPECT_EQ(0xE12014D2u, qk_wiz::InsertInstrument(instrument));
  qk_wiz::FileWasCreated(10, "/apps/a.qk", 0);  // kind 0: nothing sent
  qk_wiz::FileWasCreated(10, "/apps/a.qk", 1);
  qk_wiz::SetPTextView(&ide, 1);
  qk_wiz::DataStructuresChanged();
  qk_wiz::ResetUserBarGraphManager();

  // One code for each request in the order of the calls above. Twelve calls give eleven codes,
  // since the first FileWasCreated sends nothing. Plain numbers are used so that a changed
  // enumerator value fails here.
  const std::vector<qk::DWORD> codes = {1, 2, 3, 4, 9, 12, 13, 7, 8, 16, 6};
  // An assertion that ends the test, because the checks below index into seen up to position 8.
  ASSERT_EQ(codes.size(), ide.seen.size());
  for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(codes[i], ide.seen[i].Code) << i;
  const TWizardRequestData& check = ide.seen[4];
  EXPECT_STREQ("meter", check.Data.CheckCreate.Names.ClassName);
  EXPECT_STREQ("m01", check.Data.CheckCreate.Names.Name);
  EXPECT_STREQ("background", check.Data.CheckCreate.Names.Owner);
  EXPECT_STREQ("fast", check.Data.CheckCreate.Names.Timer);
  EXPECT_EQ(1, check.Data.CheckCreate.Names.OwnerGiven);
  EXPECT_EQ(1, check.Data.CheckCreate.Names.TimerGiven);
  // Position 5 is the DeleteInstrument request, 7 the FileWasCreated one of kind 1, and 8 the text
  // view. A call inserted above shifts these positions.
  EXPECT_EQ(instrument, ide.seen[5].Data.Instrument.Instrument);
  EXPECT_STREQ("/apps/a.qk", ide.seen[7].Data.FileCreated.Path);
  EXPECT_EQ(0, ide.seen[7].Data.FileCreated.Flag);
  EXPECT_EQ(&ide, ide.seen[8].Data.TextView.TextView);
  ide.Done();
}

TEST_F(Requests, CreatingAnInstrumentSendsItsPlaceAndGivesTheErrorText) {
  CRecordingIDE ide;
  qk_main::PIDE = &ide;
  // Reports the request as not handled and still supplies a text: the caller has to get the error
  // text even when the answer is false.
  ide.answer = [](TWizardRequestData& r) {
    std::strcpy(r.Data.Create.ErrorText, "unknown instrument class");
    return false;
  };
  // Index 15 allows 16 characters, "unknown instrume", and the seventeenth byte holds the
  // terminator.
  char err[17] = {};  // highest index 15, and a terminator behind it
  EXPECT_EQ(0, qk_wiz::CreateInstrument(15, err, 5, "meter", 3, "m01", 10, "background", 4, "fast",
                                       vcom::TPoint{30, 40}, 1, nullptr));
  EXPECT_STREQ("unknown instrume", err) << "cut to the caller's 16 characters";
  ASSERT_EQ(1u, ide.seen.size());
  EXPECT_EQ(30, ide.seen[0].Data.Create.Position.x);
  EXPECT_EQ(40, ide.seen[0].Data.Create.Position.y);
  EXPECT_EQ(1, ide.seen[0].Data.Create.OpenInspector);
  // With the answer function removed, handled alone decides, and a handled request gives 1
  // although nothing was written into the record.
  ide.answer = nullptr;
  ide.handled = true;
  EXPECT_EQ(1, qk_wiz::CreateInstrument(15, err, 5, "meter", 3, "m02", 10, "background", 4, "fast",
                                       vcom::TPoint{}, 0, nullptr));
  ide.Done();
}

// Not handled: by the core's own environment, and with no environment.
TEST_F(Requests, UnhandledRequestsAnswerEmptyAndTheirFailureCodes) {
  qk_main::CIDE core;
  // Both rounds expect the same results, so a null PIDE has to look to the caller just like an
  // environment that handles nothing.
  for (qk_main::CIDE* ide : {&core, static_cast<qk_main::CIDE*>(nullptr)}) {
    SCOPED_TRACE(ide ? "core environment" : "no environment");
    qk_main::PIDE = ide;
    EXPECT_EQ(0, qk_wiz::IDEInGraphicalMode());
    // Starts as a non-null value, so the null expected below shows that the function clears the
    // output even when it fails.
    auto* compiler = reinterpret_cast<qk_comp::CCompiler*>(0x1000);
    EXPECT_EQ(0, qk_wiz::GetCurrentCompiler(&compiler));
    EXPECT_EQ(nullptr, compiler);
    char path[qk_main::kWizardPathHigh + 1] = "previous";
    EXPECT_EQ(0, qk_wiz::GetCurrentFilePath(path));
    EXPECT_STREQ("", path);
    // Refilled because the call before has just emptied the buffer; otherwise the next check would
    // pass without anything being written.
    std::strcpy(path, "previous");
    EXPECT_EQ(0, qk_wiz::GetLastDirectory(path));
    EXPECT_STREQ("", path);
    char err[64] = {};
    // Here the failure carries a text of its own, as no environment has supplied a message.
    EXPECT_EQ(0, qk_wiz::CheckCreateInstrument(sizeof err - 1, err, 1, "x", 1, "y", 1, "z", 1, "t"));
    EXPECT_STREQ(qk_wiz_::_InternalError01, err);
    EXPECT_EQ(qk_wiz::kRequestNotHandled, qk_wiz::DeleteInstrument(nullptr));
    EXPECT_EQ(qk_wiz::kRequestNotHandled, qk_wiz::InsertInstrument(nullptr));
    qk_vinst::TErrorRecord record;
    // Leftover text from an earlier use; it must not survive as if it were this request's error.
    std::strcpy(record.Message, "stale");
    qk_comp::CCompiler* loaded = nullptr;
    EXPECT_EQ(0, qk_wiz::LoadAndCompileLibrary(3, "lib", &record, &loaded, nullptr));
    EXPECT_STREQ("", record.Message) << "the record is cleared before the request";
    EXPECT_EQ(0, qk_wiz::MergeLibrary(nullptr, 1, "n", 1, "t", 0, 0, vcom::TPoint{}, &record));
    void* made = nullptr;
    EXPECT_EQ(0, qk_wiz::CreateInstrumentFromText(&record, &made, nullptr));
    EXPECT_EQ(nullptr, made);
  }
  core.Done();
}

// Leaves PIDE as it was and installs no recording environment, since these results do not depend
// on an answer.
TEST_F(Requests, TextNavigationAndPlacementHaveFixedResults) {
  EXPECT_EQ(qk_wiz::kNoLine, qk_wiz::GetActualLineNumber());
  EXPECT_EQ(0, qk_wiz::FindString(3, "abc"));
  EXPECT_EQ(0, qk_wiz::GoToLine(4));
  EXPECT_EQ(0, qk_wiz::GoToBlock(3, "abc", 1));
  EXPECT_EQ(nullptr, qk_wiz::GetInstrumentPointer(3, "abc", 3, "def"));
  EXPECT_EQ(0, qk_wiz::RegisterInstrumentToOwner(nullptr, 3, "abc"));
  EXPECT_EQ(0, qk_wiz::RegisterInstrumentToTimer(nullptr, 3, "abc"));
}

TEST_F(Requests, TheEntryPointNamesAndTheEnablingRule) {
  // These strings have to match the extern "C" functions a plug-in exports letter for letter; the
  // test plug-ins define the first two.
  EXPECT_STREQ("GetWizardInfo", qk_wiz::_GetWizardInfo);
  EXPECT_STREQ("DoWizard", qk_wiz::_DoWizard);
  EXPECT_STREQ("GetDriverInfo", qk_wiz::_GetDriverInfo);
  const struct {
    qk::DWORD flags;
    // Two answers for each set of flags: while a text is being edited and otherwise. 0x103 gives
    // both and 0x100 neither, so bit 0x100 alone enables nothing; 0x4 enables only the first, and
    // 0x50008 only the second.
    bool inText, outsideText;
  } cases[] = {{0x103, true, true}, {0x90009, false, true}, {0x50008, false, true}, {0x4, true, false}, {0x100, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.inText, qk_wiz::WizardEnabled(c.flags, true)) << std::hex << c.flags;
    EXPECT_EQ(c.outsideText, qk_wiz::WizardEnabled(c.flags, false)) << std::hex << c.flags;
  }
}

}  // namespace
