// The library as it loads (its icons), the record trace and the tool-bar
// controls with replaceable contexts.
#include <gtest/gtest.h>

#include "dbgcon/dbgcon.h"
#include "engine_fixture.h"
#include "qk_arcom/arcom.h"
#include "qk_odbc_/icons.h"
#include "views/vgr.h"

namespace {

using namespace qk_odbc;
using qk_odbc_test::EngineTest;

// The test body calls no loader of its own, so the three pointers must have been filled in before
// any test runs. The null checks are fatal because two null pointers would say nothing in the
// comparison that follows.
TEST(Library, IconsAreThereWhenItHasLoaded) {
  ASSERT_NE(nullptr, qk_odbc_::PiconLock);
  ASSERT_NE(nullptr, qk_odbc_::PiconSelectDSN);
  ASSERT_NE(nullptr, qk_odbc_::GiconSelectDSN);
  EXPECT_NE(qk_odbc_::PiconSelectDSN, qk_odbc_::GiconSelectDSN);
}

TEST_F(EngineTest, RecordTraceWithoutThePassword) {
  std::strcpy(Descriptor.Password, "tajne");
  std::strcpy(Descriptor.DSN, "zdroj.dsn");
  Make();
  // The number before a text is the index of its last character, not its length: 0 for "A" here
  // and 2 for "abc" below.
  ASSERT_TRUE(Engine->AddItem(0, "A", ikCharacter, 5, 0));
  ASSERT_TRUE(Engine->AddItem(0, "B", ikNumeric, 6, 2));
  ASSERT_TRUE(Engine->AddItem(0, "C", ikLogical, 1, 0));
  qk_def::TValue v{};
  qk_def::SetValueLongReal(&v, 2.5);
  Engine->SetItemValue(0, "B", v);
  qk_def::SetValueBoolean(&v, 1);
  Engine->SetItemValue(0, "C", v);
  qk_def::SetValueString(&v, 2, "abc");
  qk_def::CopyValue(&Descriptor.DateItem.ValueToWrite, v);
  std::vector<std::string> lines;
  dbgcon::SetSink([&](const std::string& line) { lines.push_back(line); });
  // The sink holds a reference to the local list, so it must be replaced before this test returns.
  // The former trace state is put back before the checks, so a failed one leaves neither behind
  // for other tests.
  const bool was = dbgcon::Enabled();
  dbgcon::Enable(true);
  Engine->ShowRecord(false);
  dbgcon::Enable(was);
  dbgcon::SetSink({});
  qk_def::DoneValue(&v);
  // Time and A were given no value and show as NIL. B shows 2.5 although its column has two
  // decimals, and an empty line closes the record.
  EXPECT_EQ((std::vector<std::string>{"Date : abc", "Time : NIL", "A : NIL", "B : 2.5", "C : TRUE", ""}), lines);
  for (const std::string& l : lines) {
    EXPECT_EQ(std::string::npos, l.find("tajne"));
    EXPECT_EQ(std::string::npos, l.find("zdroj"));
  }
}

TEST(ToolControls, OwnContextsFor24And25) {
  vgr::TGContext face{}, frame{};
  qk_arcom::CToolButton button;
  EXPECT_EQ(nullptr, button.Context24);
  // The qualified call bypasses the override, which gives the base class's answer to compare with
  // while Context24 is still null.
  EXPECT_EQ(button.vtool::CToolButton::GetPGContext(qk_arcom::kContextFace), button.GetPGContext(qk_arcom::kContextFace));
  button.Context24 = &face;
  button.Context25 = &frame;
  EXPECT_EQ(&face, button.GetPGContext(qk_arcom::kContextFace));
  EXPECT_EQ(&frame, button.GetPGContext(qk_arcom::kContextFrame));
  // An index that is neither face nor frame still gets the base class's context, even with both
  // replacements set.
  EXPECT_EQ(button.vtool::CToolButton::GetPGContext(12), button.GetPGContext(12));
  qk_arcom::CToolCheckBox check;
  // Setting one context leaves the other alone: the frame is replaced while the face still comes
  // from the base class.
  check.Context25 = &frame;
  EXPECT_EQ(&frame, check.GetPGContext(qk_arcom::kContextFrame));
  EXPECT_EQ(check.vtool::CToolCheckBox::GetPGContext(qk_arcom::kContextFace), check.GetPGContext(qk_arcom::kContextFace));
  EXPECT_NE(0u, button.Options & view::ofSelectable);
}

}  // namespace
