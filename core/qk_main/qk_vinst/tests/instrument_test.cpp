// The instrument base: a fresh instrument's fields, destruction of a panel
// with its subordinates and of an instrument a selector times, the timer
// record's and the group list's text forms, and the geometry relative to
// the origins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "instrument_fixture.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/messages.h"
#include "qk_vinst/neighbours.h"
#include "qk_vinst/timer_info.h"

namespace {

using namespace qk_vinst;
using qk_test::CKitCompiler;
using qk_test::CKitInstrument;
using qk_test::CTestPanel;

// Counts the instruments it is told are gone, by class.
class CCountingManager : public IInstrumentManager {
 public:
  int Done = 0;
  // The constructor installs this object as the process-wide manager and the destructor resets
  // that to null, not to an earlier manager. Only one should therefore live at a time, and it must
  // be declared before the instruments whose end it is to count.
  CCountingManager() { SetInstrumentManager(this); }
  ~CCountingManager() override { SetInstrumentManager(nullptr); }
  INT FindClass(DWORD, const char*) override { return kNoClass; }
  CInstrument* MakeInstrument(INT, qk_comp::CCompiler*, DWORD&) override { return nullptr; }
  // Handle 7 adds 1 and every other handle adds 100, so one total checks both number and class:
  // four instruments of class 7 give 4, while three of them and one stray give 103.
  void DoneInstrument(INT handle) override { Done += handle == 7 ? 1 : 100; }
  INT SelectorClassHandle() override { return kNoClass; }
};

TEST(InstrumentTest, FreshInstrumentHasTheInitialValues) {
  CKitInstrument i;
  EXPECT_EQ(i.PCompiler, nullptr);
  EXPECT_EQ(i.PVOwner, nullptr);
  EXPECT_EQ(i.PTOwner, nullptr);
  // Handles and indices start at -1 because 0 is a usable value, for instance as the RuntimeIndex
  // of the first instrument.
  EXPECT_EQ(i.ClassHandle, -1);
  EXPECT_EQ(i.RuntimeIndex, -1);
  EXPECT_EQ(i.SourcePosition, -1);
  EXPECT_EQ(i.StartupFlags, 1u);
  EXPECT_EQ(i.InstrumentOptions, 1024u);
  EXPECT_EQ(i.WinOptions, 30u);
  EXPECT_EQ(i.TabSelect, -1);
  EXPECT_EQ(i.WinTitleConst, 0xFFFFFFFFu);
  EXPECT_EQ(i.TimerInfo.Step, 0xFFFFFFFFu);
  EXPECT_EQ(i.TimerInfo.Step2, 0xFFFFFFFEu);
  EXPECT_EQ(i.TimerInfo.Offset, -1);
  EXPECT_EQ(i.TimerInfo.Flags, 0u);
  for (INT id : i.EventProcedureIds) EXPECT_EQ(id, -1);
  EXPECT_NE(i.Options & view::ofInstrument, 0u);
  // The receiver points back to the very instrument that contains it, so this address has to be
  // that of the object itself.
  EXPECT_EQ(i.DENotifyReceiver.PInstrument, &i);
  EXPECT_TRUE(i.InstrumentIsEnabled());
  EXPECT_TRUE(i.NeedsTiming());
}

// Ownership runs down the tree: destroying the outer panel must also release the inner panel and
// what that one holds. All four are on the heap for this reason, and the test deletes none of them
// itself.
TEST(InstrumentTest, PanelDestroysItsSubordinatesOnceAndTellsTheManager) {
  CCountingManager manager;
  auto* panel = new CTestPanel;
  auto* inner = new CTestPanel;
  auto* a = new CKitInstrument;
  auto* b = new CKitInstrument;
  // The casts give the four pointers one common type, without which the braced list could not be
  // deduced.
  for (CInstrument* i : {static_cast<CInstrument*>(inner), static_cast<CInstrument*>(a),
                         static_cast<CInstrument*>(b), static_cast<CInstrument*>(panel)})
    i->ClassHandle = 7;
  panel->IRegister(inner);
  panel->IRegister(a);
  inner->IRegister(b);
  // Only direct subordinates count: inner and a make 2, since b sits one level further down in
  // inner.
  ASSERT_EQ(panel->Children().size(), 2u);
  EXPECT_EQ(b->PVOwner, inner);
  DestroyInstrument(panel);  // ASan reports a second release or a leak
  EXPECT_EQ(manager.Done, 4);
}

// The opposite direction: the subordinate ends first and its owner lives on. The owner must drop
// it from both places where it is kept, the child views and the list that IEnumerate walks, or the
// panel would later reach a released instrument.
TEST(InstrumentTest, DestroyedSubordinateLeavesItsOwner) {
  CTestPanel panel;
  auto* a = new CKitInstrument;
  panel.IRegister(a);
  DestroyInstrument(a);
  EXPECT_TRUE(panel.Children().empty());
  DWORD cursor = 0;
  CInstrument* none = nullptr;
  EXPECT_FALSE(panel.IEnumerate(cursor, none));
}

// A selector as a timer owner sees: the case it is set back to and the
// instruments it forgets.
class CKitSelector : public CKitInstrument, public ISelector {
 public:
  bool SetCaseName(DWORD, const char*) override { return false; }
  CLastListElem* GetCurrentCase() override { return Current; }
  bool SetCase(CLastListElem* c) override {
    Current = c;
    ++Sets;
    return true;
  }
  void IForget(CInstrument* subordinate) override {
    // The pointer is noted before the base class acts on it. After the instrument is released the
    // test compares it only as an address and does not dereference it.
    Forgotten.push_back(subordinate);
    CKitInstrument::IForget(subordinate);
  }
  CLastListElem* Current = nullptr;
  int Sets = 0;
  std::vector<CInstrument*> Forgotten;
};

// An instrument timed by a selector sets the selector back to the case it
// was registered in when it ends, and the selector forgets it; a timer
// owner of another class only forgets it.
TEST(InstrumentTest, AnInstrumentTimedByASelectorSetsItBackToItsCaseWhenItEnds) {
  class CSelectorManager : public CCountingManager {
   public:
    INT SelectorClassHandle() override { return 9; }
  } manager;
  CLastListElem registered, current;
  // Both passes use the same C++ type for the owner; only the class handle differs. With 9 it
  // equals the manager's selector handle and the case is restored, with 7 it does not and Current
  // stays as it was.
  for (const INT ownerClass : {9, 7}) {
    SCOPED_TRACE(ownerClass);
    CKitSelector owner;
    owner.ClassHandle = ownerClass;
    owner.Current = &current;
    auto* timed = new CKitInstrument;
    timed->PTOwner = &owner;
    // The case of registration differs from the owner's current one, so that a restored case can
    // be told from an untouched one.
    timed->TimerInfo.PCase = &registered;
    timed->TimerInfo.Flags |= tfPresent;
    DestroyInstrument(timed);
    EXPECT_EQ(owner.Forgotten, std::vector<CInstrument*>{timed});
    EXPECT_EQ(owner.Sets, ownerClass == 9 ? 1 : 0);
    EXPECT_EQ(owner.Current, ownerClass == 9 ? &registered : &current);
  }
}

TEST(InstrumentTest, RegistrationRules) {
  CTestPanel panel, inner;
  CKitInstrument plain, timer;
  timer.InstrumentOptions |= ioTimer;
  char err[256] = "";
  EXPECT_TRUE(panel.IAbleToRegister(&plain, 255, err));
  EXPECT_FALSE(panel.IAbleToRegister(&timer, 255, err));
  EXPECT_STREQ(err, qk_vinst_::_Timer_in_panel);
  // The owner is set directly, without registering, which is enough to make panel the owner of
  // inner. Accepting panel under inner would close a cycle. As inner is declared after panel, it
  // is destroyed first and its owner pointer stays valid until then.
  inner.PVOwner = &panel;
  EXPECT_FALSE(inner.IAbleToRegister(&panel, 255, err));  // its own owner
  EXPECT_STREQ(err, qk_vinst_::_Owning_panel_as_subordinate);
  EXPECT_FALSE(plain.IAbleToRegister(&timer, 255, err));
  EXPECT_STREQ(err, qk_vinst_::_Neither_timer_nor_panel);
  EXPECT_TRUE(timer.IAbleToRegister(&plain, 255, err));
}

// One byte of the buffer is held back for the closing zero. The engine may stay null for a record
// without a condition; the condition test passes one.
std::string TimerText(const CTimerInfo& t, qk_expr::CExpressionEngine* e = nullptr) {
  char buf[300] = "";
  t.ToString(sizeof buf - 1, buf, e, false);
  return buf;
}

TEST(TimerInfoTest, TextFormRoundTrips) {
  // Written is the normalised form, which can differ from the input: "+2" comes back as "2" and
  // surrounding blanks are dropped. Kind is 0 for an empty text, has tfTimeStep for a step and
  // only tfPresent for a named timer.
  struct TCase {
    const char* Text;
    DWORD Kind;
    const char* Written;
  } cases[] = {
      {"", 0, ""},
      {"infinite", tfPresent | tfTimeStep, "infinite"},
      {"0.5", tfPresent | tfTimeStep, "0.5"},
      {"+2", tfPresent | tfTimeStep, "2"},
      {" 0.5 , infinite", tfPresent | tfTimeStep, "0.5, infinite"},
      {"1.25, 0.1", tfPresent | tfTimeStep, "1.25, 0.1"},
      {"clock.fast, 3", tfPresent, "clock.fast, 3"},
      {"-1", tfPresent, "-1"},  // no number: a timer's name
      {"t1", tfPresent, "t1"},
  };
  CKitCompiler compiler;
  for (const TCase& c : cases) {
    CTimerInfo t;
    char err[128] = "";
    ASSERT_TRUE(t.FromString(127, err, c.Text, &compiler)) << c.Text << ": " << err;
    EXPECT_EQ(t.Kind(), c.Kind) << c.Text;
    EXPECT_EQ(TimerText(t), c.Written) << c.Text;
  }
}

TEST(TimerInfoTest, NamedTimerWithCaseAndOrder) {
  CKitCompiler compiler;
  CTimerInfo t;
  char err[128] = "";
  // The text splits at the dot and the comma: "clock" is the timer, "fast" the selector's case and
  // 3 the order, kept in Offset. No step is given, so Step stays infinite.
  ASSERT_TRUE(t.FromString(127, err, "clock.fast, 3", &compiler));
  char id[64], c[64];
  t.GetTimerId(63, id);
  t.GetSelectorCase(63, c);
  EXPECT_STREQ(id, "clock");
  EXPECT_STREQ(c, "fast");
  EXPECT_EQ(t.Offset, 3);
  EXPECT_EQ(t.Step, kInfiniteStep);
}

TEST(TimerInfoTest, BadTextsFail) {
  CKitCompiler compiler;
  // Steps are plain real numbers: no hexadecimal form, no "inf".
  for (const char* text : {"1.5x", "clock, x", "clock, -2", "1, fast", "0x10", "+inf", "1, 0x2"}) {
    CTimerInfo t;
    // The message is cleared for each text, so a non-empty one must come from this very call.
    char err[128] = "";
    EXPECT_FALSE(t.FromString(127, err, text, &compiler)) << text;
    EXPECT_NE(err[0], '\0') << text;
  }
}

TEST(TimerInfoTest, ConditionKeepsThirdPlaceAndIsNotCopied) {
  CKitCompiler compiler("2 > 1");
  CTimerInfo t;
  // The step is in milliseconds and the text in seconds, so 1000 is written as "1". The missing
  // second step appears as "undefined" only when a condition follows, which keeps the condition in
  // third place.
  t.SetTimerStep(1000, kNoSecondStep, &compiler);
  char err[128] = "";
  t.Condition = compiler.ReadExpression(127, err, 2);
  ASSERT_NE(t.Condition, nullptr) << err;
  EXPECT_EQ(TimerText(t, &compiler), "1, undefined, 2 > 1");
  CTimerInfo copy;
  // The copy takes the steps but not the expression, so only t holds the condition and only t has
  // to clear it.
  copy.CopyFrom(t);
  EXPECT_EQ(copy.Condition, nullptr);
  EXPECT_EQ(copy.Step, 1000u);
  EXPECT_EQ(TimerText(copy, &compiler), "1");
  t.Clear(&compiler);
  EXPECT_EQ(t.Condition, nullptr);
}

TEST(GroupInfoTest, ListOfKnownGroups) {
  CKitCompiler compiler;
  CKitInstrument g1, g2;
  std::strcpy(g1.Name.Text, "g1");
  std::strcpy(g2.Name.Text, "g2");
  compiler.GroupTree.Add(&g1);
  compiler.GroupTree.Add(&g2);
  CGroupInfo groups;
  char err[128] = "";
  ASSERT_TRUE(groups.FromString(127, err, 10, "g2, g1;", &compiler)) << err;
  char text[64] = "";
  groups.ToString(63, text);
  EXPECT_STREQ(text, "g2, g1");
  // The list is g2, g1, so the replacement leaves g2 twice. The duplicate is kept: position 1
  // still answers and position 2 is past the end.
  groups.ChangeGroup(&g1, &g2);
  CInstrument* second = nullptr;
  ASSERT_TRUE(groups.GetGroup(1, second));
  EXPECT_EQ(second, &g2);
  EXPECT_FALSE(groups.GetGroup(2, second));

  // Each text breaks one rule: a number where a name belongs, a name not in the group tree, and
  // two names without a comma.
  struct TBad {
    const char* Text;
    const char* Message;
  } bad[] = {{"g1, 5", qk_err_::_Expected_identifier},
             {"g1, nope", qk_err_::_Expected_group_id},
             {"g1 g2", qk_err_::_Expected_comma_or_semicolon}};
  for (const TBad& b : bad) {
    CGroupInfo g;
    EXPECT_FALSE(g.FromString(127, err, 20, b.Text, &compiler)) << b.Text;
    EXPECT_STREQ(err, b.Message) << b.Text;
  }
}

TEST(InstrumentTest, RectangleFollowsTheOrigins) {
  CTestPanel owner;
  CKitInstrument i;
  i.PositionOrigin = {kOriginCenter, 0};
  i.PVOwner = &owner;
  view::TRect r{100, 50, 40, 20};
  // With a centre origin the x is that of the middle: 100 less half the width of 40 gives 80. The
  // y has no such origin and stays 50. NewRect goes the other way and stores 100 and 50 again in
  // Position.
  i.AdjustRectToOrigin(r);
  EXPECT_EQ(r.x, 80);
  EXPECT_EQ(r.y, 50);
  i.NewRect(r);
  EXPECT_EQ(i.Position.x, 100);
  EXPECT_EQ(i.Position.y, 50);
  owner.Rect = {0, 0, 200, 100};
  owner.ChildOrigin = {kOriginFar, kOriginCenter};
  const view::TRect placed = i.GetRect(true);
  // The instrument's own shift is taken off and the owner's added: in x, half its width (20)
  // against the owner's full width (200) gives 280; in y, 0 against half the owner's height (50)
  // gives 100.
  EXPECT_EQ(placed.x, 100 - (20 - 200));
  EXPECT_EQ(placed.y, 50 - (0 - 50));
}

TEST(InstrumentTest, StackFrameIsPushedOnceForNestedPushes) {
  CKitCompiler compiler;
  CKitInstrument i;
  i.PCompiler = &compiler;
  i.PStackFrame = new qk_expr::CStackFrame;
  // Pushes nest by counting: the frame is pushed by the first and stays so until as many pops have
  // followed, so the first of the two pops below must leave it in place.
  i.PushStackFrame(false);
  i.PushStackFrame(false);
  EXPECT_EQ(i.StackDepth, 2);
  EXPECT_EQ(i.FrameDepth, 2);
  EXPECT_TRUE(i.PStackFrame->Pushed);
  i.PopStackFrame();
  EXPECT_TRUE(i.PStackFrame->Pushed);
  i.PopStackFrame();
  EXPECT_FALSE(i.PStackFrame->Pushed);
  i.PopStackFrame();  // without a push: nothing happens
  EXPECT_EQ(i.StackDepth, 0);
}

}  // namespace
