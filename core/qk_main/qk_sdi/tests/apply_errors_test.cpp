// Applying on the compiled fixture with the inspector's real pages: a
// group whose second probe does not compile (the first stays replaced,
// the others untouched, the error listed), messages held back while the
// system properties are described, and a compile error in a local
// variable leading to its sheet on the local data page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inspector_suite.h"
#include "qk_ild/sheet.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi/local_data_page.h"
#include "qk_sdi/syntax_cells.h"
#include "views/vcont.h"
#include "views/vtab.h"

namespace {

using qk::DWORD;
using qk_edit_host::ValueCell;
using qk_sdi::CInstrumentInspector;

class ApplyErrors : public qk_edit_host::CInspectorSuite {
 protected:
  std::size_t Replacements() const {
    std::size_t n = 0;
    for (const auto& c : ide->Receiver.Commands) n += c.Code == qk_sdi::cmInstrumentReplaced ? 1 : 0;
    return n;
  }
};

TEST_F(ApplyErrors, AGroupFailingOnItsSecondProbeKeepsTheFirstReplacedAndTheOthersUntouched) {
  qk_vinst::CInstrument* first = host->Instrument("first");
  qk_vinst::CInstrument* second = host->Instrument("second");
  qk_vinst::CInstrument* third = host->Instrument("third");
  CInstrumentInspector* i = Open({"first", "second", "third"});
  ASSERT_NE(nullptr, i);
  ide->Receiver.Commands.clear();
  // A local variable of the first probe only.
  qk_sdi::CSyntaxListElem* level = ValueCell(i->CellTree, "level");
  ASSERT_NE(nullptr, level);
  level->Text = "local_sum * 2";
  level->SetModified(true);
  qk_sdi::StoreGroupCell(*level);
  EXPECT_FALSE(i->Update());
  EXPECT_EQ(1u, Replacements());
  EXPECT_NE(first, host->Instrument("first"));
  EXPECT_EQ(second, host->Instrument("second"));
  EXPECT_EQ(third, host->Instrument("third"));
  ASSERT_NE(nullptr, i->ErrorList);
  EXPECT_GE(i->ErrorList->Count(), 1);
  EXPECT_NE(nullptr, i->SourceMarks.Errors.first);
  // The first probe took the value.
  i = Open({"first"});
  ASSERT_NE(nullptr, ValueCell(i->CellTree, "level"));
  EXPECT_EQ("local_sum * 2", ValueCell(i->CellTree, "level")->Text);
}

TEST_F(ApplyErrors, NoMessageReachesTheInspectorWhileTheSystemPropertiesAreDescribed) {
  CInstrumentInspector* i = Open({"third"});
  ASSERT_NE(nullptr, i);
  qk_sdi::CSyntaxListElem* level = ValueCell(i->CellTree, "level");
  ASSERT_NE(nullptr, level);
  level->Text = "nothing_of_that_name + 1";
  level->SetModified(true);
  i->InspectorState |= qk_sdi::isSystemProperties;
  EXPECT_FALSE(i->TakesUpdateErrors());
  EXPECT_FALSE(i->Update());
  EXPECT_EQ(nullptr, i->SourceMarks.Errors.first);
  EXPECT_EQ(0, i->ErrorList->Count());
  // Without the bit the same apply lists its error.
  i->InspectorState &= ~qk_sdi::isSystemProperties;
  EXPECT_FALSE(i->Update());
  EXPECT_NE(nullptr, i->SourceMarks.Errors.first);
  EXPECT_GE(i->ErrorList->Count(), 1);
}

TEST_F(ApplyErrors, AMessageInALocalSectionShowsItsSheetOnTheLocalDataPage) {
  CInstrumentInspector* i = Open({"first"});
  ASSERT_NE(nullptr, i);
  // The writing of a clone marks where the local sections went.
  char message[256] = "";
  qk_vinst::CInstrument* clone = nullptr;
  ASSERT_TRUE(i->CreateInspectorClone(false, 255, message, clone)) << message;
  i->DisposeInspectorClone(clone);
  struct TCase {
    qk_sdi::TSourceMark Mark;
    std::int32_t Tab;
  };
  for (const TCase c : {TCase{qk_sdi::smVariables, 1}, TCase{qk_sdi::smConstants, 0}}) {
    SCOPED_TRACE(c.Tab);
    const qk_sdi::CMark& mark = i->SourceMarks.Marks[c.Mark];
    ASSERT_TRUE(mark.IsSet());
    ASSERT_TRUE(i->ShowEditor(qk_sdi::ekProperties));
    i->AddUpdateError(false, mark.Start, 4, "step", 9, "Chyba dat");
    i->GoToError(i->SourceMarks.Errors.count);
    auto* page = dynamic_cast<qk_sdi::CLocalDataEditor*>(i->CurrentEditor);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(c.Tab, page->Tab->GetSelected());
  }
}

}  // namespace

// A program of its own: the host starts the core once for the process.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
