// The two owner trees: the sequencer's ring and its activation order, the
// iterator's rounds, the selector's cases, the node instrument's
// subordinates, registration refusals, origins, enumeration, hit testing
// and the paint-data marks.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "../../qk_comp/tests/section_fixture.h"
#include "../../qk_proc/tests/procedure_fixture.h"
#include "qk_vinst/builtin.h"
#include "qk_vinst/instrument_window.h"
#include "qk_vinst/messages.h"

namespace {

using qk::DWORD;
using qk::INT;
using namespace qk_vinst;

// A subordinate that writes its name into a shared journal when it is
// prepared and when it acts; HoldOnce keeps it prepared after its first
// action (as a suspended procedure does).
class CTreeMember : public CInstrument {
 public:
  // The journal is borrowed and must outlive the member. The offset goes into TimerInfo, where
  // IRegisterSort finds the sort key; a member built without one carries kNoTimerOffset.
  CTreeMember(std::vector<std::string>* journal, std::string name, INT offset = kNoTimerOffset)
      : journal_(journal), name_(std::move(name)) {
    TimerInfo.Offset = offset;
  }
  // One-shot: the first action clears it, so the action after that ends normally.
  bool HoldOnce = false;
  // Tells a subordinate that was left unprepared from one that was prepared but did not act.
  int Prepares = 0;
  void Prepare(DWORD reasons) override {
    ++Prepares;
    CInstrument::Prepare(reasons);
  }
  void Action(DWORD reasons) override {
    // The name is written before the base action runs, so the journal shows the order in which
    // actions start.
    journal_->push_back(name_);
    CInstrument::Action(reasons);
    if (HoldOnce) {
      HoldOnce = false;
      // Set after the base action, so nothing the base does to the state can undo it. The owner
      // then finds the member still prepared when Activate returns.
      StateFlags |= sfPrepared;
    }
  }

 private:
  std::vector<std::string>* journal_;
  std::string name_;
};

// Conditions of the iterator and the selector answered from a script: the
// expression's address picks the answers (given in order, the last one
// repeats).
template <class Base>
class CScripted : public Base {
 public:
  std::map<const void*, std::deque<bool>> Answers;
  // The tree serves as a map key and is not dereferenced, which is what makes the fake trees below
  // usable. A tree without a script gets an empty queue from operator[] and answers false.
  void EvaluateExpression(qk_expr::TExprTreeRecord* tree, DWORD, qk_def::TValue& value) override {
    auto& a = Answers[tree];
    const bool on = a.empty() ? false : a.front();
    // The last answer stays in the queue. With {false, false, true} the calls give false, false,
    // true, true and so on.
    if (a.size() > 1) a.pop_front();
    qk_def::SetValueBoolean(&value, on);
  }
};

// Stand-in expression records: only their addresses are used.
qk_expr::TExprTreeRecord* FakeTree(int i) {
  // Static storage gives a distinct address per index that is the same on each call, so a tree can
  // be named again by its number. The index must lie in 0 to 3.
  static std::uint64_t cells[4];
  return reinterpret_cast<qk_expr::TExprTreeRecord*>(&cells[i]);
}

// One kernel step: prepare, then act while the timer stays prepared (at
// most limit actions).
void RunTimerStep(CInstrument& timer, int limit = 20) {
  // Prepared once, then activated until sfPrepared drops. A timer that refuses preparation gets no
  // action. The limit keeps a timer that does not finish from hanging the test; it then still has
  // sfPrepared set, which the callers check.
  timer.PrepareActivate(rsByTimer);
  for (int i = 0; i < limit && (timer.StateFlags & sfPrepared); ++i) timer.Activate(rsByTimer);
}

// Collects the subordinates through IEnumerate, which advances the cursor from 0 and answers false
// at the end. The result is a copy, so a caller may forget subordinates while looping over it.
std::vector<CInstrument*> RingOf(CInstrument& timer) {
  std::vector<CInstrument*> r;
  DWORD cursor = 0;
  CInstrument* s = nullptr;
  while (timer.IEnumerate(cursor, s)) r.push_back(s);
  return r;
}

// --- Sequencer ------------------------------------------------------------------------------------

TEST(SequencerRing, SortByOffsetKeepsEqualOffsetsInRegistrationOrder) {
  std::vector<std::string> journal;
  CSequencer seq;
  CTreeMember three(&journal, "3", 3), one(&journal, "1", 1), oneToo(&journal, "1b", 1), zero(&journal, "0", 0);
  // The ring grows as 3; then 1 3; then 1 1b 3, since an equal offset goes behind the one already
  // there; then 0 1 1b 3.
  seq.IRegisterSort(&three);
  seq.IRegisterSort(&one);
  seq.IRegisterSort(&oneToo);
  seq.IRegisterSort(&zero);
  EXPECT_EQ(RingOf(seq), (std::vector<CInstrument*>{&zero, &one, &oneToo, &three}));
  EXPECT_EQ(three.PTOwner, &seq);
  RunTimerStep(seq);
  EXPECT_EQ(journal, (std::vector<std::string>{"0", "1", "1b", "3"}));
  EXPECT_FALSE(seq.StateFlags & sfPrepared);
  // Registering an own subordinate again changes nothing.
  seq.IRegisterSort(&zero);
  seq.IRegister(&one);
  EXPECT_EQ(RingOf(seq).size(), 4u);
  // The members are declared after seq and so are destroyed before it. They are taken out while
  // they are alive, so that the ring does not keep pointers to destroyed objects; the other tests
  // end the same way.
  for (CInstrument* s : RingOf(seq)) seq.IForget(s);
}

TEST(SequencerRing, FirstBeforeAndForget) {
  std::vector<std::string> journal;
  CSequencer seq;
  CTreeMember a(&journal, "a"), b(&journal, "b"), c(&journal, "c"), d(&journal, "d"), stranger(&journal, "x");
  seq.IRegister(&a);
  seq.IRegister(&b);
  seq.IRegisterFirst(&c);          // c a b
  seq.IRegisterBefore(&d, &a);     // c d a b
  EXPECT_EQ(RingOf(seq), (std::vector<CInstrument*>{&c, &d, &a, &b}));
  EXPECT_EQ(seq.PTLast, &b);
  // The stranger was not registered here, so forgetting it must leave the ring as it is.
  seq.IForget(&stranger);
  EXPECT_EQ(RingOf(seq).size(), 4u);
  seq.IForget(&b);                 // the last one: its predecessor becomes last
  EXPECT_EQ(seq.PTLast, &a);
  // Both links are cleared on leaving, which lets the same object be registered again, as happens
  // with a and b further down.
  EXPECT_EQ(b.PTNext, nullptr);
  EXPECT_EQ(b.PTOwner, nullptr);
  seq.IForget(&c);
  seq.IForget(&d);
  seq.IForget(&a);                 // the only one: the ring is empty
  EXPECT_EQ(seq.PTLast, nullptr);
  EXPECT_EQ(a.PTNext, nullptr);
  EXPECT_TRUE(RingOf(seq).empty());
  // Before an instrument that is not in the ring: appended.
  seq.IRegister(&a);
  seq.IRegisterBefore(&b, &stranger);
  EXPECT_EQ(RingOf(seq), (std::vector<CInstrument*>{&a, &b}));
  seq.IForget(&a);
  seq.IForget(&b);
}

TEST(SequencerRing, SubordinateThatStaysPreparedStopsTheWalk) {
  std::vector<std::string> journal;
  CSequencer seq;
  CTreeMember a(&journal, "a"), b(&journal, "b");
  seq.IRegister(&a);
  seq.IRegister(&b);
  a.HoldOnce = true;
  // Activate is called by hand here, because RunTimerStep would run both activations in one go and
  // hide the stop between them.
  seq.PrepareActivate(rsByTimer);
  seq.Activate(rsByTimer);
  EXPECT_EQ(journal, std::vector<std::string>{"a"});
  // The sequencer stays prepared along with a, which is how its own caller learns that it has to
  // activate it again.
  EXPECT_TRUE(seq.StateFlags & sfPrepared);
  seq.Activate(rsByTimer);  // a goes on, then b
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "a", "b"}));
  EXPECT_FALSE(seq.StateFlags & sfPrepared);
  seq.IForget(&a);
  seq.IForget(&b);
}

TEST(SequencerRing, EndDestroysTimersAndForgetsTheRest) {
  std::vector<std::string> journal;
  CTreeMember plain(&journal, "p");
  // Both sequencers come from the heap because DestroyInstrument frees them. The plain member is
  // on the stack, so it may be released from the ring but not deleted.
  auto* seq = new CSequencer;
  auto* inner = new CSequencer;
  seq->IRegister(&plain);
  seq->IRegister(inner);
  DestroyInstrument(seq);  // inner is destroyed with it (ASan sees a leak otherwise)
  EXPECT_EQ(plain.PTOwner, nullptr);
  EXPECT_EQ(plain.PTNext, nullptr);
}

TEST(IteratorRounds, WithoutExitNothingIsActivated) {
  std::vector<std::string> journal;
  // ExitExpr stays null. An iterator without an exit condition runs no round at all, so its
  // subordinate is not even prepared.
  CIterator it;
  CTreeMember a(&journal, "a");
  it.IRegister(&a);
  RunTimerStep(it);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(a.Prepares, 0);
  EXPECT_FALSE(it.StateFlags & sfPrepared);
  it.IForget(&a);
}

TEST(IteratorRounds, RepeatsUntilExitHolds) {
  std::vector<std::string> journal;
  CScripted<CIterator> it;
  CTreeMember a(&journal, "a"), b(&journal, "b");
  it.IRegister(&a);
  it.IRegister(&b);
  it.ExitExpr = FakeTree(0);
  // The condition is asked before a round, the first one included: false starts round one, false
  // starts round two, true ends it. Asked after a round, the same answers would give three rounds.
  it.Answers[FakeTree(0)] = {false, false, true};
  RunTimerStep(it);
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "a", "b"}));
  EXPECT_FALSE(it.StateFlags & sfPrepared);
  // The fake tree is no real expression, so it is taken out before the iterator is destroyed.
  it.ExitExpr = nullptr;
  it.IForget(&a);
  it.IForget(&b);
}

// --- Selector ----------------------------------------------------------------------------------------

struct TSelectorRig {
  // Declared first, so it is built before the members that keep its address and destroyed after
  // them.
  std::vector<std::string> journal;
  CScripted<CSelector> sel;
  // The offsets run against the order of registration: f1 has 2 and f2 has 1, so the ring of
  // "fast" is f2, f1.
  CTreeMember f1{&journal, "f1", 2}, f2{&journal, "f2", 1}, s1{&journal, "s1"};
  TSelectorRig() {
    // The arguments are the name's length, the name, the condition and the case's id; SetCaseId(7)
    // finds this case later.
    sel.AppendLastListElem(4, "fast", FakeTree(1), 7);
    sel.AppendLastListElem(4, "slow", FakeTree(2), 0);
    EXPECT_EQ(sel.GetCurrentCase(), nullptr);  // appending selects nothing
    // Registration goes into the selected case, so a case has to be selected before its
    // subordinates are registered.
    EXPECT_TRUE(sel.SetCaseName(4, "fast"));
    sel.IRegisterSort(&f1);
    sel.IRegisterSort(&f2);
    // This case stays selected when the rig is ready; the tests start from it.
    EXPECT_TRUE(sel.SetCaseName(4, "slow"));
    sel.IRegisterSort(&s1);
  }
  ~TSelectorRig() {
    // IForget searches the cases, so it does not matter which one is selected now. A member that a
    // test has already forgotten is passed over.
    for (CTreeMember* m : {&f1, &f2, &s1}) sel.IForget(m);
    // The conditions are fake trees and must be gone before the selector is destroyed.
    for (vlist::CListElem* e = sel.Cases.first; e; e = e->next) static_cast<CLastListElem*>(e)->Condition = nullptr;
  }
};

TEST(SelectorCases, OnlyTrueCasesArePreparedAndActivated) {
  TSelectorRig r;
  // Only "fast" holds, so f2 and f1 act in offset order, and s1 in "slow" is neither prepared nor
  // activated.
  r.sel.Answers[FakeTree(1)] = {true};
  r.sel.Answers[FakeTree(2)] = {false};
  RunTimerStep(r.sel);
  EXPECT_EQ(r.journal, (std::vector<std::string>{"f2", "f1"}));
  EXPECT_EQ(r.s1.Prepares, 0);
  EXPECT_FALSE(r.sel.StateFlags & (sfPrepared | sfSubordinatesPrepared));
  // The registration case is selected again afterwards.
  ASSERT_NE(r.sel.GetCurrentCase(), nullptr);
  EXPECT_STREQ(r.sel.GetCurrentCase()->Name, "slow");
}

TEST(SelectorCases, LookupsSelectOrLeaveNoCase) {
  TSelectorRig r;
  // Starts at a value that is no case index, so a lookup that wrote nothing would show.
  DWORD index = 99;
  char name[64] = "";
  EXPECT_TRUE(r.sel.GetNameIndex(4, "slow", index));
  EXPECT_EQ(index, 1u);
  // Asking for a name by index also selects that case. The rig left "slow" selected; after this
  // call the ring is the one of "fast".
  EXPECT_TRUE(r.sel.GetIndexName(0, 63, name));
  EXPECT_STREQ(name, "fast");
  EXPECT_EQ(RingOf(r.sel), (std::vector<CInstrument*>{&r.f2, &r.f1}));  // the selected case's ring
  EXPECT_TRUE(r.sel.SetCaseId(7));
  EXPECT_STREQ(r.sel.GetCurrentCase()->Name, "fast");
  // The lookups run in order while the array is being filled, and a miss deselects. Indices 0 and
  // 1 exist, so 2 is the first beyond the end. The check behind the loop sees the state after the
  // last miss.
  struct TMiss {
    const char* What;
    bool Found;
  } misses[] = {{"name", r.sel.SetCaseName(7, "nothing")},
                {"index", r.sel.SetCaseIndex(2)},
                {"id", r.sel.SetCaseId(9)},
                {"foreign case", r.sel.SetCase(nullptr)}};
  for (const TMiss& m : misses) {
    EXPECT_FALSE(m.Found) << m.What;
  }
  CLastListElem* current = nullptr;
  EXPECT_FALSE(r.sel.GetCurrentCase(current));
  EXPECT_EQ(current, nullptr);
}

TEST(SelectorCases, ForgettingFindsTheSubordinateInAnyCase) {
  TSelectorRig r;
  // Selected explicitly so that f1 is not in the current case when it is forgotten.
  ASSERT_TRUE(r.sel.SetCaseName(4, "slow"));
  r.sel.IForget(&r.f1);  // registered in "fast"
  EXPECT_EQ(r.f1.PTOwner, nullptr);
  ASSERT_TRUE(r.sel.SetCaseName(4, "fast"));
  EXPECT_EQ(RingOf(r.sel), std::vector<CInstrument*>{&r.f2});
  // Forgetting and enumerating leave the selected case alone.
  EXPECT_STREQ(r.sel.GetCurrentCase()->Name, "fast");
}

// --- Reading the timers' sections ----------------------------------------------------------------

TEST(SequencerSection, KeywordsOfTheFamily) {
  qk_proc_test::CProcCompiler c;
  struct TCase {
    // Used as the index into timers below, so it must match the order of that array.
    int Kind;  // 0 sequencer, 1 iterator, 2 selector
    const char* Body;
    bool Ok;
    const char* Message;
  } cases[] = {
      {0, "rem = \"x\"; timer = 1;", true, ""},
      {0, "owner = p;", false, qk_err_::_Unknown_keyword},
      {0, "exit = true;", false, qk_err_::_Unknown_keyword},
      {0, "12;", false, qk_err_::_Expected_identifier},
      {1, "exit = true;", true, ""},
      {2, "case fast = true; slow = false; end_case;", true, ""},
      {2, "case 5 = true; end;", false, qk_vinst_::_Expected_identifier_end},
  };
  for (const TCase& k : cases) {
    // Fresh timers for each body, so that an exit condition or a case read earlier cannot
    // influence the next one.
    CSequencer seq;
    CIterator it;
    CSelector sel;
    // The iterator and the selector are sequencers too, so one table can drive all three kinds.
    CSequencer* timers[] = {&seq, &it, &sel};
    std::string message;
    EXPECT_EQ(qk_test::ReadBody(c, *timers[k.Kind], k.Body, &message), k.Ok) << k.Body << ": " << message;
    if (!k.Ok) {
      EXPECT_EQ(message, k.Message) << k.Body;
    }
  }
  CIterator it;
  ASSERT_TRUE(qk_test::ReadBody(c, it, "exit = true;"));
  EXPECT_NE(it.ExitExpr, nullptr);
  CSelector sel;
  ASSERT_TRUE(qk_test::ReadBody(c, sel, "case fast = true; slow = false; end_case;"));
  char name[64] = "";
  // This lookup also selects index 1, so the two checks on the current case look at "slow".
  EXPECT_TRUE(sel.GetIndexName(1, 63, name));
  EXPECT_STREQ(name, "slow");
  EXPECT_NE(sel.GetCurrentCase()->Condition, nullptr);
  // The id is separate from the position: "slow" is at index 1 and has id 0.
  EXPECT_EQ(sel.GetCurrentCase()->Id, 0u);
}

// --- Registration refusals ------------------------------------------------------------------------

TEST(RegistrationRefusals, EachRuleAndItsText) {
  CInstrument panelAll, panelPlain, timer, innerTimer, plain, windowed, subPanel;
  panelAll.InstrumentOptions |= ioPanel | ioAcceptsPanels;
  // Differs from panelAll in lacking ioAcceptsPanels, which decides whether a windowed subordinate
  // is refused.
  panelPlain.InstrumentOptions |= ioPanel;
  subPanel.InstrumentOptions |= ioPanel | ioAcceptsPanels;
  // Only the upward link is set, nothing is registered. The check has to follow owners: taking
  // panelAll into subPanel would close a cycle. The two timers are linked the same way.
  subPanel.PVOwner = &panelAll;
  timer.InstrumentOptions |= ioTimer;
  innerTimer.InstrumentOptions |= ioTimer;
  innerTimer.PTOwner = &timer;
  windowed.StateFlags |= sfInWindow;
  struct TCase {
    CInstrument* Owner;
    CInstrument* Subordinate;
    const char* Refusal;  // null: accepted
  } cases[] = {
      {&panelAll, &timer, qk_vinst_::_Timer_in_panel},
      {&subPanel, &panelAll, qk_vinst_::_Owning_panel_as_subordinate},
      {&panelAll, &subPanel, nullptr},
      {&panelAll, &windowed, nullptr},
      {&panelPlain, &windowed, qk_vinst_::_Panel_refuses_windows},
      {&panelPlain, &plain, nullptr},  // no silent refusal of an ordinary subordinate
      {&innerTimer, &timer, qk_vinst_::_Owning_timer_as_subordinate},
      {&timer, &plain, nullptr},
      {&plain, &windowed, qk_vinst_::_Neither_timer_nor_panel},
  };
  for (const TCase& k : cases) {
    // The filler shows that an accepted registration does not write to the message buffer.
    char err[256] = "untouched";
    // The length passed is one less than the buffer, leaving room for the terminator.
    const bool ok = k.Owner->IAbleToRegister(k.Subordinate, 255, err);
    EXPECT_EQ(ok, k.Refusal == nullptr) << (k.Refusal ? k.Refusal : "accepted");
    EXPECT_STREQ(err, k.Refusal ? k.Refusal : "untouched");
  }
}

// --- Node instrument ------------------------------------------------------------------------------

TEST(NodeInstrument, SubordinatesInRegistrationOrder) {
  CNodeInstrument node;
  node.InstrumentOptions |= ioPanel;
  CInstrument a, b, c;
  // The order grows as a; then b a; then b c a. Registering a once more does not move it.
  node.IRegister(&a);
  node.IRegisterFirst(&b);
  node.IRegisterBefore(&c, &a);
  node.IRegister(&a);  // already its own
  EXPECT_EQ(RingOf(node), (std::vector<CInstrument*>{&b, &c, &a}));
  EXPECT_EQ(c.PVOwner, &node);
  node.IForget(&c);
  EXPECT_EQ(RingOf(node), (std::vector<CInstrument*>{&b, &a}));
  EXPECT_EQ(c.PVOwner, nullptr);
  node.IForget(&a);
  node.IForget(&b);
}

TEST(NodeInstrument, PropagatedSizeChangeMovesSubordinatesAndAMoveThePosition) {
  CNodeInstrument node;
  CInstrument sub;
  node.Init(vcore::TRect{0, 0, 200, 100});
  sub.Init(vcore::TRect{10, 10, 50, 20});
  // The subordinate's right edge follows the owner's, so growth of the owner in width becomes
  // growth of the subordinate.
  sub.Resize = view::rsRight;
  node.IRegister(&sub);
  node.NewRect(vcore::TRect{5, 7, 260, 100});
  EXPECT_EQ(sub.Rect.w, 50);  // not propagated
  EXPECT_EQ(node.Position.x, 5) << "the source's position follows the move";
  EXPECT_EQ(node.Position.y, 7);
  node.SetPropagateISetRect(true);
  EXPECT_TRUE(node.GetPropagateISetRect());
  // The width goes from 260 to 300, so the subordinate grows by 40, from 50 to 90. The earlier
  // growth from 200 to 260 happened without propagation and is not made up for.
  node.NewRect(vcore::TRect{0, 0, 300, 100});
  EXPECT_EQ(sub.Rect.w, 90);
  EXPECT_EQ(node.Position.x, 0);
  node.IForget(&sub);
}

// --- Geometry ------------------------------------------------------------------------------------------

// A panel whose subordinates are its child views, counting invalidations.
class CGeometryPanel : public CInstrument {
 public:
  int Invalidations = 0;
  CGeometryPanel() { InstrumentOptions |= ioPanel | ioAcceptsPanels; }
  // Two structures are kept in step: the base call handles the instrument side, Register puts the
  // same object among the child views. The other overrides pair their calls in the same way, so
  // both sides agree on place and membership.
  void IRegister(CInstrument* s) override {
    CInstrument::IRegister(s);
    Register(s);
  }
  void IRegisterFirst(CInstrument* s) override {
    CInstrument::IRegisterFirst(s);
    RegisterFirst(s);
  }
  void IRegisterBefore(CInstrument* s, CInstrument* before) override {
    CInstrument::IRegisterBefore(s, before);
    RegisterBefore(s, before);
  }
  void IForget(CInstrument* s) override {
    CInstrument::IForget(s);
    Forget(s);
  }
  // Counts and does not call the base, so a test sees just the number of requests.
  void InvalidateRect(const vcore::TRect&) override { ++Invalidations; }
};

TEST(InstrumentGeometry, OriginsOfTheFarEdgeAndTheCentre) {
  CInstrument i;
  i.Rect = {0, 0, 40, 20};
  i.PositionOrigin = {kOriginFar, kOriginFar};
  EXPECT_EQ(i.GetPositionOriginX(), 40);
  EXPECT_EQ(i.GetPositionOriginY(), 20);
  // An odd width shows the rounding: the centre of 41 is 20.
  i.Rect.w = 41;
  i.PositionOrigin.x = kOriginCenter;
  EXPECT_EQ(i.GetPositionOriginX(), 20);
  // A child origin at the centre of a 200 x 100 panel.
  CGeometryPanel panel;
  panel.Rect = {0, 0, 200, 100};
  panel.ChildOrigin = {kOriginCenter, kOriginCenter};
  CInstrument sub;
  sub.PositionOrigin = {5, 0};
  // The owner is linked by hand; the origin is computed through this pointer and needs no
  // registration.
  sub.PVOwner = &panel;
  // The subordinate's own 5 less half the panel's width of 200 gives -95; vertically, 0 less half
  // of 100 gives -50.
  EXPECT_EQ(sub.GetOriginX(), 5 - 100);
  EXPECT_EQ(sub.GetOriginY(), -50);
}

TEST(InstrumentGeometry, EnumerationPassesOverPlainViews) {
  CGeometryPanel panel;
  CInstrument a, b, c;
  view::CView plain;
  CInstrument inWindow;
  panel.IRegister(&a);
  // Registered on the view side alone, as it is no instrument; enumeration has to step over it.
  panel.Register(&plain);
  panel.IRegister(&b);
  panel.IRegister(&c);
  EXPECT_EQ(RingOf(panel), (std::vector<CInstrument*>{&a, &b, &c}));
  // A window shown in an instrument's place stands for its instrument.
  ASSERT_TRUE(view::Init_());
  inWindow.StateFlags |= sfInWindow;
  inWindow.Init(vcore::TRect{0, 0, 40, 30});
  auto* window = new CInstrumentWindow;
  window->Init(&inWindow);
  // The panel holds the window as a child view, yet enumeration yields the instrument behind it.
  panel.Register(window);
  EXPECT_EQ(RingOf(panel), (std::vector<CInstrument*>{&a, &b, &c, &inWindow}));
  // The window is taken out of the panel before it is finished and deleted, and its instrument is
  // finished last, since the window refers to it.
  panel.Forget(window);
  window->Done();
  delete window;
  inWindow.Done();
  panel.Forget(&plain);
  for (CInstrument* s : {&a, &b, &c}) panel.IForget(s);
}

TEST(InstrumentGeometry, HitTestFindsTheInnermostTopmost) {
  CGeometryPanel outer, inner;
  CInstrument back, front, other;
  outer.Init(vcore::TRect{0, 0, 300, 200});
  // Child rectangles are relative to their owner, so a point in outer loses 50 and 40 on its way
  // into inner.
  inner.Init(vcore::TRect{50, 40, 150, 100});
  back.Init(vcore::TRect{10, 10, 60, 60});
  front.Init(vcore::TRect{30, 30, 60, 60});
  other.Init(vcore::TRect{200, 150, 20, 20});
  outer.IRegister(&inner);
  outer.IRegister(&other);
  inner.IRegister(&back);
  inner.IRegisterFirst(&front);  // front is on top
  // Points are in outer's coordinates. (90, 80) is (40, 40) in inner, inside both back and front,
  // and front wins; (65, 55) is (15, 15), inside back alone; (190, 135) is (140, 95), beyond both,
  // so inner itself is found.
  struct TProbe {
    TPoint At;
    CInstrument* Expected;
  } probes[] = {
      {{50 + 40, 40 + 40}, &front},  // where back and front overlap
      {{50 + 15, 40 + 15}, &back},
      {{50 + 140, 40 + 95}, &inner},
      {{205, 155}, &other},
      {{5, 5}, &outer},
  };
  for (const TProbe& p : probes) {
    CInstrument* found = nullptr;
    EXPECT_TRUE(outer.IFindInstrumentAtPosition(p.At, found));
    EXPECT_EQ(found, p.Expected) << p.At.x << "," << p.At.y;
  }
  CInstrument* found = nullptr;
  EXPECT_FALSE(outer.IFindInstrumentAtPosition(TPoint{400, 5}, found));
  front.SetDisable(true);  // a disabled instrument is passed over
  EXPECT_TRUE(outer.IFindInstrumentAtPosition(TPoint{90, 80}, found));
  EXPECT_EQ(found, &back);
  inner.IForget(&front);
  inner.IForget(&back);
  outer.IForget(&inner);
  outer.IForget(&other);
}

TEST(InstrumentGeometry, MovesInTheOrder) {
  CGeometryPanel panel;
  CInstrument a, b, c;
  for (CInstrument* s : {&a, &b, &c}) panel.IRegister(s);
  // Up means towards the front of the enumeration, which is also the top for hit testing. Each
  // move below starts from the order the previous one left.
  panel.IMoveUp(&c);
  EXPECT_EQ(RingOf(panel), (std::vector<CInstrument*>{&a, &c, &b}));
  panel.IMoveDown(&a);
  EXPECT_EQ(RingOf(panel), (std::vector<CInstrument*>{&c, &a, &b}));
  panel.IMoveDown(&a);
  EXPECT_EQ(RingOf(panel), (std::vector<CInstrument*>{&c, &b, &a}));
  panel.IMoveToTop(&a);
  EXPECT_EQ(RingOf(panel), (std::vector<CInstrument*>{&a, &c, &b}));
  panel.IMoveToBottom(&a);
  EXPECT_EQ(RingOf(panel), (std::vector<CInstrument*>{&c, &b, &a}));
  CGeometryPanel stranger;
  stranger.IMoveToTop(&a);  // not its subordinate: nothing
  EXPECT_EQ(RingOf(panel).front(), &c);
  for (CInstrument* s : {&a, &b, &c}) panel.IForget(s);
}

TEST(PaintData, MarksClimbOnceAndStopAtBit4) {
  CGeometryPanel top, middle;
  CInstrument leaf;
  // Here the option sits on the far owner: the mark from leaf reaches middle and does not go on to
  // top.
  top.InstrumentOptions |= ioNoPaintMark;
  middle.PVOwner = &top;
  leaf.PVOwner = &middle;
  leaf.InvalidatePaintData();
  EXPECT_TRUE(leaf.StateFlags & sfPaintDataStale);
  EXPECT_TRUE(middle.StateFlags & sfSubPaintDataStale);
  EXPECT_FALSE(top.StateFlags & sfSubPaintDataStale);
  // A second mark while still stale does not climb again.
  middle.StateFlags &= ~sfSubPaintDataStale;
  leaf.InvalidatePaintData();
  EXPECT_FALSE(middle.StateFlags & sfSubPaintDataStale);
  // An instrument with bit 4 marks no owner at all.
  CInstrument quiet;
  quiet.InstrumentOptions |= ioNoPaintMark;
  quiet.PVOwner = &middle;
  quiet.InvalidatePaintData();
  EXPECT_FALSE(middle.StateFlags & sfSubPaintDataStale);
}

TEST(PaintData, StalePanelIsInvalidatedOnceForItsSubordinates) {
  CGeometryPanel panel, sub1, sub2;
  panel.IRegister(&sub1);
  panel.IRegister(&sub2);
  panel.Invalidations = sub1.Invalidations = sub2.Invalidations = 0;  // registration repaints
  sub1.InvalidatePaintData();
  sub2.InvalidatePaintData();
  // With the panel itself stale, one repaint of the panel covers both subordinates; their marks
  // are cleared without requests of their own.
  panel.InvalidatePaintData();
  panel.UpdatePaintData(true, false);
  EXPECT_EQ(panel.Invalidations, 1);
  EXPECT_EQ(sub1.Invalidations + sub2.Invalidations, 0);
  for (CGeometryPanel* p : {&panel, &sub1, &sub2})
    EXPECT_FALSE(p->StateFlags & (sfPaintDataStale | sfSubPaintDataStale));
  // Without its own mark the panel lets each stale subordinate repaint.
  sub1.InvalidatePaintData();
  panel.UpdatePaintData(true, false);
  // Still 1 from the first update; the new request went to sub1 alone.
  EXPECT_EQ(panel.Invalidations, 1);
  EXPECT_EQ(sub1.Invalidations, 1);
  panel.IForget(&sub1);
  panel.IForget(&sub2);
}

}  // namespace

// --- A sequencer section read by the compiler ------------------------------------------------------

namespace {

class CTimerBlockCompiler : public qk_test::CKitCompiler {
 public:
  CTimerBlockCompiler() {
    PScheduler = nullptr;  // the sections need none
    Flags |= qk_comp::kModeRunBuild;
  }
  ~CTimerBlockCompiler() override { Clear(); }
};

TEST(SequencerSection, CompiledSectionWithAnOwnerEntryFails) {
  // Declared before the compiler and so destroyed after it: the compiler's destructor calls Clear
  // while the manager still exists.
  qk_test::CSectionManager manager;
  manager.Classes.push_back({"core_sequencer", [] { return new CSequencer; }, 0});
  CTimerBlockCompiler c;
  // The first section is empty and valid; the second holds an owner entry, which a sequencer does
  // not know as a keyword.
  c.SetSource("core_sequencer s; end_core_sequencer; core_sequencer t; owner = p; end_core_sequencer;");
  const std::vector<qk_test::TSectionResult> results = qk_test::ReadSections(c, qk_comp::kTimerBlockReading);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results[0].Ok);
  ASSERT_NE(dynamic_cast<CSequencer*>(results[0].Instrument), nullptr);
  // Not strict: the section is dropped, the error reported, reading goes on.
  EXPECT_TRUE(results[1].Ok);
  EXPECT_EQ(results[1].Instrument, nullptr);
  std::vector<std::string> texts;
  for (const auto& e : c.Errors) texts.push_back(e.Text);
  EXPECT_EQ(texts, std::vector<std::string>{qk_err_::_Unknown_keyword});
  // The instruments are released before the counts are compared. Equal counts then show that the
  // one from the dropped section was ended as well.
  c.Clear();
  EXPECT_EQ(manager.Ended, manager.Made);
}

}  // namespace
