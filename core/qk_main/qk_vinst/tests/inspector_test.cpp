// The inspector window base: its title, the question before it closes with
// changes, the notice to its receiver, its close when an instrument it
// edits ends, and how the compiler makes and activates the instrument
// inspector.
#include <gtest/gtest.h>

#include <string>

#include "../../qk_comp/tests/section_fixture.h"
#include "qk/cp1250.h"
#include "qk_vinst/inspector.h"
#include "utilkit/storage_new.h"
#include "views/vcore.h"

namespace {

using qk::DWORD;

// An inspector whose modification state and update result a test sets.
class CTestInspector : public qk_vinst::CInspector {
 public:
  bool IsModified = false;
  bool Changed = false;
  bool UpdateResult = true;
  int Updates = 0;
  bool Modified(bool& changed) override {
    changed = Changed;
    return IsModified;
  }
  bool Update() override {
    ++Updates;
    return UpdateResult;
  }
};

// Records the commands it receives.
class CCommandLog : public view::CEventHandler {
 public:
  std::vector<std::uint32_t> Commands;
  void ReceiveEvent(vcore::TEvent* event) override { Commands.push_back(event->Code); }
};

vlist::CList* EditedList(std::initializer_list<qk_vinst::CInstrument*> instruments) {
  auto* list = new vlist::CList;
  for (qk_vinst::CInstrument* i : instruments) {
    auto* e = utilkit::StorageNew<qk_vinst::CEditedElem>();
    e->Instrument = i;
    list->Append(e);
  }
  return list;
}

TEST(Inspector, TitleNamesTheInstrumentOrTheGroup) {
  qk_test::CSectionManager manager;
  qk_test::CKitInstrument a, b;
  a.ClassHandle = manager.FindClass(5, "meter");
  std::snprintf(a.Name.Text, sizeof a.Name.Text, "m1");
  CTestInspector inspector;
  inspector.Init({0, 0, 200, 300}, 0, "", nullptr, nullptr, nullptr, nullptr);
  EXPECT_TRUE(inspector.SetInstruments(EditedList({&a}), nullptr));
  EXPECT_EQ(inspector.WinTitle(), "meter m1");
  EXPECT_TRUE(inspector.IsEdited(&a));
  EXPECT_FALSE(inspector.IsEdited(&b));
  inspector.SetInstruments(EditedList({&a, &b}), nullptr);
  EXPECT_EQ(inspector.WinTitle(), std::string("Skupina přístrojů"_cz));
  inspector.Done();
}

TEST(Inspector, CloseAsksOnlyWithChangesAndTellsTheReceiverOnce) {
  qk_test::CKitInstrument a;
  CCommandLog receiver;
  CTestInspector inspector;
  inspector.Init({0, 0, 200, 300}, 0, "", nullptr, nullptr, nullptr, nullptr);
  inspector.SetInstruments(EditedList({&a}), &receiver);
  EXPECT_TRUE(inspector.CheckClose(false));  // nothing modified
  EXPECT_EQ(inspector.Updates, 0);
  inspector.IsModified = inspector.Changed = true;
  inspector.UpdateResult = false;
  EXPECT_FALSE(inspector.CheckClose(true));  // accepted without a question: the update's answer
  EXPECT_EQ(inspector.Updates, 1);
  // The question's default answer accepts the changes; a refused update
  // keeps the window open.
  vcore::TEvent close{vcore::evCommand, vcore::cmClose};
  inspector.ReceiveEvent(&close);
  EXPECT_EQ(close.Kind, 0u);  // stopped
  EXPECT_EQ(inspector.Updates, 2);
  EXPECT_TRUE(receiver.Commands.empty());
  inspector.Close();
  EXPECT_EQ(receiver.Commands, std::vector<std::uint32_t>{qk_vinst::cmInspectorClosed});
}

// An instrument that ends while the open inspector edits it closes the
// inspector first; another instrument's end leaves it open.
TEST(Inspector, AnInstrumentThatEndsClosesTheInspectorEditingIt) {
  qk_test::CTestCompiler c;
  qk_test::CKitInstrument a, b;
  a.PCompiler = b.PCompiler = &c;
  CCommandLog receiver;
  CTestInspector inspector;
  inspector.Init({0, 0, 200, 300}, 0, "", nullptr, nullptr, nullptr, nullptr);
  inspector.SetInstruments(EditedList({&a}), &receiver);
  inspector.Show();
  ASSERT_TRUE(inspector.IsVisible());
  c.PInstrumentInspector = &inspector;
  b.Done();
  EXPECT_TRUE(receiver.Commands.empty());
  EXPECT_TRUE(inspector.IsEdited(&a));
  a.Done();
  EXPECT_EQ(receiver.Commands, std::vector<std::uint32_t>{qk_vinst::cmInspectorClosed});
  EXPECT_FALSE(inspector.IsEdited(&a));
  c.PInstrumentInspector = nullptr;
}

TEST(Inspector, TransparencyFollowsTheSetting) {
  CTestInspector inspector;
  inspector.Init({0, 0, 200, 300}, 0, "", nullptr, nullptr, nullptr, nullptr);
  qk_vinst::SetInspectorTransparency(1);
  vcore::TEvent changed{vcore::evCommand, qk_vinst::cmSettingsChanged};
  inspector.ReceiveEvent(&changed);
  EXPECT_EQ(inspector.CurrentAlpha, qk_vinst::kInspectorAlpha);
  qk_vinst::SetInspectorTransparency(0);
  vcore::TEvent again{vcore::evCommand, qk_vinst::cmSettingsChanged};
  inspector.ReceiveEvent(&again);
  EXPECT_EQ(inspector.CurrentAlpha, qk_vinst::kOpaqueAlpha);
  inspector.Done();
}

// The compiler's instrument inspector: made on first use, told the value
// and the instruments.
class CMadeInspector : public qk_vinst::IInstrumentInspector {
 public:
  static inline int Made = 0;
  DWORD Value = 0;
  vlist::CList* Shown = nullptr;
  void SetValue(DWORD v) override { Value = v; }
  void Activate(vlist::CList* list, view::CEventHandler*) override { Shown = list; }
};

TEST(Inspector, CompilerMakesItsInspectorOnceAndActivatesIt) {
  const auto previous = qk_vinst::SetInspectorMaker([]() -> qk_vinst::IInstrumentInspector* {
    ++CMadeInspector::Made;
    return new CMadeInspector;
  });
  CMadeInspector::Made = 0;
  {
    qk_test::CTestCompiler c;
    vlist::CList list;
    c.ActivateInspector(&list, nullptr, false, 7);
    c.ActivateInspector(&list, nullptr, false, 9);
    auto* made = dynamic_cast<CMadeInspector*>(c.PInstrumentInspector);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CMadeInspector::Made, 1);
    EXPECT_EQ(made->Value, 9u);
    EXPECT_EQ(made->Shown, &list);
  }
  qk_vinst::SetInspectorMaker(previous);
}

}  // namespace
