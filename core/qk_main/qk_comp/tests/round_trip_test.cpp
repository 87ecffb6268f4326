// The instrument text round trip over a module compiled for editing:
// clones, replacing an instrument by its edited copy (panels, selectors,
// the startup instrument, the old view ended on the compiler's timer),
// inserting and removing, reading the first section of a text view, and
// the deferred views ended with the compiler.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "../../qk_data/tests/data_fixture.h"
#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "qk_comp/buffers.h"
#include "qk_comp/instrument_sections.h"
#include "qk_vinst/description.h"
#include "section_fixture.h"
#include "string_output.h"
#include "text_host.h"
#include "views/view.h"
#include "views/vtest.h"

namespace {

using qk::DWORD;
using qk::INT;
using qk_vinst::CInstrument;
using qk_vinst::TErrorRecord;

// A panel that also places subordinates before a sibling.
class CTripPanel : public qk_test::CSectionPanel {
 public:
  // The base step of CInstrument is called directly, and RegisterBefore then puts sub in front of
  // the sibling. The background is a panel of this class too, and the replacing test relies on it
  // when the new p has to stand before q again.
  void IRegisterBefore(CInstrument* sub, CInstrument* before) override {
    CInstrument::IRegisterBefore(sub, before);
    RegisterBefore(sub, before);
  }
};

// A selector whose cases its section names ("cases = a, b;"); a
// subordinate of a case it lacks is refused.
class CCaseSelector : public qk_test::CTestSequencer, public qk_vinst::ISelector {
 public:
  std::vector<std::string> Cases;
  // Runs parallel to Cases: the case with index n owns Elems[n], so there is room for eight. The
  // vector is not resized, which keeps the pointers given out by GetCurrentCase valid.
  std::vector<qk_vinst::CLastListElem> Elems = std::vector<qk_vinst::CLastListElem>(8);
  // Index of the chosen case in Cases, or -1 when none is chosen.
  int Current = -1;
  std::map<CInstrument*, int> CaseOf;
  std::vector<std::uint32_t> UpdateEvents;  // codes of the update events it was told

  // Update events are noted and go no further; the base class gets the others.
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind == kUpdateEventKind) UpdateEvents.push_back(event->Code);
    else CTestSequencer::ReceiveEvent(event);
  }
  static constexpr std::uint32_t kUpdateEventKind = 0x4000;
  // After the common head, statements are read until the protected end of the section. The token
  // is first read with true, which leaves it in place for ReadIdentifier to read again.
  bool ReadSelf(DWORD high, char* err) override {
    if (!CInstrument::ReadSelf(high, err)) return false;
    for (;;) {
      vtape::TToken t;
      // Running out of tokens is the normal way out of the loop, but it counts as success only if
      // the protected end was reached.
      if (!ReadToken(high, err, t, true)) return PCompiler->ProtectedEndReached;
      char word[64] = "";
      if (!ReadIdentifier(high, err, sizeof word - 1, word)) return false;
      DWORD id = 0;
      if (std::string_view(word) == "cases") {
        if (!ReadEqu(high, err)) return false;
        // One name and one token per turn: for "cases = fast, slow;" it stores fast, takes the
        // comma, stores slow and stops at the semicolon.
        for (;;) {
          char name[64] = "";
          if (!ReadIdentifier(high, err, sizeof name - 1, name)) return false;
          Cases.push_back(name);
          if (!ReadToken(high, err, t, false)) return false;
          if (t.Kind == vtape::tkSemicolon) break;
        }
      } else if (!IsSystemKeyword(sizeof word - 1, word, id) || !ReadSystemKeyword(high, err, id)) {
        return false;
      }
    }
  }
  // Writes the statement that ReadSelf reads, with the names joined by ", ". The numbers before
  // the texts are last indexes, not lengths: 4 for "cases", and 9 for "fast, slow". The third rule
  // also ends the statement.
  void DescribeProperties(DWORD, qk_desc::CPropertiesEnumerator* e) override {
    std::string list;
    for (const std::string& c : Cases) list += (list.empty() ? "" : ", ") + c;
    Rule(qk_desc::stKeyword, 0, 4, "cases", 0, "", qk_vinst::rfDefined, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stEqual, 0, 2, " = ", 0, "", 0, qk_desc::eaNone, 0, "", nullptr, e);
    Rule(qk_desc::stChoice, 0, DWORD(list.size() - 1), list.c_str(), 0, "", qk_vinst::rfEndOfStatement, qk_desc::eaNone, 0, "",
         nullptr, e);
  }
  bool IAbleToRegister(CInstrument* sub, DWORD high, char* err) override {
    char name[64] = "";
    // The case is named by the subordinate's own timer entry, so for timer = s.slow the name
    // looked up is slow.
    sub->TimerInfo.GetSelectorCase(sizeof name - 1, name);
    if (std::find(Cases.begin(), Cases.end(), name) != Cases.end()) return true;
    // The 23 counts bytes of the converted text, where an accented letter takes one byte, not the
    // UTF-8 bytes of the source.
    rtbase::StrAssign(high, err, 23, "Neznámá větev selektoru"_cz);
    return false;
  }
  // An unknown name returns false and leaves the current case as it was.
  bool SetCaseName(DWORD high, const char* name) override {
    const auto at = std::find(Cases.begin(), Cases.end(), std::string(name, rtbase::StrLength(high, name)));
    if (at == Cases.end()) return false;
    Current = int(at - Cases.begin());
    return true;
  }
  qk_vinst::CLastListElem* GetCurrentCase() override { return Current < 0 ? nullptr : &Elems[size_t(Current)]; }
  // The index is found by pointer difference, so c must be null or an element of this selector's
  // Elems, as GetCurrentCase returns it. Null clears the choice and returns false.
  bool SetCase(qk_vinst::CLastListElem* c) override {
    Current = c ? int(c - Elems.data()) : -1;
    return c != nullptr;
  }
  // Notes the case that is current at this moment, so the case has to be chosen before a
  // subordinate is registered.
  void IRegisterSort(CInstrument* sub) override {
    CTestSequencer::IRegisterSort(sub);
    CaseOf[sub] = Current;
  }
};

class CTripManager : public qk_test::CSectionManager {
 public:
  CTripManager() {
    // Only the two makers are replaced; the other classes of the section manager stay as they are.
    for (TClass& c : Classes) {
      if (c.Name == "panel") c.Make = [] { return new CTripPanel; };
      if (c.Name == "selector") c.Make = [] { return new CCaseSelector; };
    }
  }
};

// The edit compile, with the source buffers of the development environment.
class CTripCompiler : public qk_test::CDataCompiler {
 public:
  CTripCompiler() { PScheduler = nullptr; }
  // Clear runs here, in the body of the destructor, because the text and the buffers declared in
  // this class still exist at that point. In a base destructor they would already be gone.
  ~CTripCompiler() override { Clear(); }

  bool Compile(const std::string& text, TErrorRecord& error) {
    // The text is copied into a member first, since source_ is set up on its bytes and is a member
    // itself. A caller's temporary string could be gone while the buffer is still in use.
    text_ = text;
    source_.Init(text_.data(), DWORD(text_.size()));
    Background = new CTripPanel;
    Background->PCompiler = this;
    // The code part is compiled only if the data part succeeded; error then tells about the part
    // that failed.
    return CompileData(error, qk_comp::kModeFullEdit, &source_, Background) && CompileCode(error);
  }
  // Hands out the same two member buffers each time, so a request starts over on a buffer used
  // before. Other ids are refused with a null buffer.
  bool GetSourceBuffer(DWORD id, qk_expr::CSourceTextBuffer*& buffer) override {
    switch (id) {
      case qk_expr::kLinkBufferId: buffer = &link_; return true;
      case qk_expr::kReadWriteBufferId: buffer = &rw_; return true;
      default: buffer = nullptr; return false;
    }
  }
  // Searches the timer and panel trees first, then the tree of subordinates below the background,
  // and last the invisible views. A null result therefore means that the name is registered in
  // none of them, which the removal test relies on.
  CInstrument* Find(const char* name) {
    for (CInstrumentsIdTree* tree : {&TimerTree, &PanelTree})
      if (CInstrument* i = nullptr; tree->SearchIdInstrument(63, name, i) && i) return i;
    if (CInstrument* i = FindIn(Background, name)) return i;
    // The list holds views in general, so the cast picks out those that are instruments.
    for (vlist::CListElem* l = InvisibleViews.first; l; l = l->next)
      if (auto* i = dynamic_cast<CInstrument*>(static_cast<qk_comp::CViewListElem*>(l)->View);
          i && std::string_view(i->Name.Text) == name)
        return i;
    return nullptr;
  }
  // Goes depth first: a subordinate is compared by name before its own subordinates are searched.
  // The cursor starts at 0 and is moved on by IEnumerate.
  static CInstrument* FindIn(CInstrument* panel, const char* name) {
    DWORD cursor = 0;
    CInstrument* sub = nullptr;
    while (panel->IEnumerate(cursor, sub)) {
      if (std::string_view(sub->Name.Text) == name) return sub;
      if (CInstrument* inner = FindIn(sub, name)) return inner;
    }
    return nullptr;
  }
  // One instrument's section as the compiler writes it (compact).
  std::string Section(CInstrument* i) {
    qk_test::CStringOutput out(false);
    qk_expr::CSourceTextBuffer* buffer = &out;
    char err[qk_vinst::kErrorTextHigh + 1] = "";
    // A failure is recorded and the text written so far is still returned, because an ASSERT
    // cannot be used in a function that returns a value.
    EXPECT_TRUE(WriteInstrumentToBuffer(sizeof err - 1, err, buffer, true, i, 0)) << err;
    return out.Text;
  }
  CInstrument* Background = nullptr;

 private:
  using CInstrumentsIdTree = qk_comp::CInstrumentsIdTree;
  std::string text_;
  qk_comp::CLinkBuffer source_, link_;
  qk_comp::CRWBuffer rw_;
};

class RoundTrip : public ::testing::Test {
 protected:
  // The manager is declared before the compiler, so the classes are there when it compiles and
  // outlive it at the end.
  CTripManager manager;
  TErrorRecord error;
  CTripCompiler c;

  // A failed ASSERT leaves only this helper and the test itself runs on, which is why the tests
  // check what Find returns before using it. A recorded error counts as a failure even when
  // Compile returns true.
  void Compile(const std::string& text) {
    ASSERT_TRUE(c.Compile(text, error)) << error.Message;
    ASSERT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  }
  // An unregistered copy whose section is the text given.
  CInstrument* Edited(const std::string& section) {
    qk_comp::CLinkBuffer text;
    text.Init(section.data(), DWORD(section.size()));
    CInstrument* copy = nullptr;
    TErrorRecord e;
    EXPECT_TRUE(c.ReadInstrumentFromBuffer(e, &text, true, 27, 0, copy)) << e.Message;
    // Null if the section could not be read. Otherwise the copy belongs to the test, which either
    // destroys it or inserts it into the compiler.
    return copy;
  }
};

// Lists the direct subordinates only, in the order of the panel, so that the tests can check
// places as well as members.
std::vector<std::string> Names(CInstrument* panel) {
  std::vector<std::string> names;
  DWORD cursor = 0;
  CInstrument* sub = nullptr;
  while (panel->IEnumerate(cursor, sub)) names.push_back(sub->Name.Text);
  return names;
}

TEST_F(RoundTrip, UnregisteredCloneLeavesTheOriginalUnchanged) {
  Compile("instrument panel p; owner = background; position = 1, 2, 30, 40; end_panel;"
          "meter m; owner = p; rem = 'x''y'; position = 3, 4, 5, 6; end_meter; end_instrument;");
  CInstrument* m = c.Find("m");
  ASSERT_NE(m, nullptr);
  // The written section stands for the state of the instrument: equal text before and after shows
  // that cloning changed nothing. The doubled apostrophe in rem has to survive the trip as well.
  const std::string before = c.Section(m);
  char err[qk_vinst::kErrorTextHigh + 1] = "";
  CInstrument* clone = nullptr;
  ASSERT_TRUE(c.GetInstrumentClone(sizeof err - 1, err, clone, m, true)) << err;
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(c.Section(m), before);
  EXPECT_EQ(c.Section(clone), before);
  EXPECT_EQ(Names(c.Find("p")), std::vector<std::string>{"m"});  // the clone is nowhere registered
  EXPECT_EQ(clone->PVOwner, nullptr);
  EXPECT_EQ(c.Flags & (1u << 28), 0u);
  // The clone is registered nowhere, so the compiler will not end it and the test has to.
  qk_vinst::DestroyInstrument(clone);
}

TEST_F(RoundTrip, ReplacedPanelKeepsItsSubordinatesInOrderAndPlace) {
  Compile("instrument panel p; owner = background; position = 0, 0, 300, 200; end_panel;"
          "meter a; owner = p; position = 1, 1, 5, 5; end_meter;"
          "meter b; owner = p; position = 9, 9, 5, 5; end_meter;"
          "panel q; owner = background; position = 0, 0, 10, 10; end_panel; end_instrument;");
  CInstrument* p = c.Find("p");
  // The edited copy brings a new size and no subordinates; a and b have to come over from the old
  // panel.
  CInstrument* edited = Edited("panel p; owner = background; position = 0, 0, 640, 480; end_panel;");
  ASSERT_NE(edited, nullptr);
  CInstrument* updated = nullptr;
  // The result is an instrument of its own, built from the copy. That is why edited is still the
  // test's to destroy at the end, while updated belongs to the compiler.
  ASSERT_TRUE(c.UpdateInstrument(error, 1, p, edited, updated, 0)) << error.Message;
  ASSERT_NE(updated, nullptr);
  EXPECT_EQ(updated->Rect.w, 640);
  EXPECT_EQ(Names(updated), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(c.Find("a")->PVOwner, updated);
  // Moving b to the new panel must not touch its own position, still 9 as in the source.
  EXPECT_EQ(c.Find("b")->Position.x, 9);
  EXPECT_STREQ(c.Find("a")->OwnerName, "p");
  EXPECT_EQ(Names(c.Background), (std::vector<std::string>{"p", "q"}));  // the old place
  EXPECT_EQ(c.Find("p"), updated);
  qk_vinst::DestroyInstrument(edited);
}

TEST_F(RoundTrip, SelectorThatLostAUsedCaseIsRefusedAndStays) {
  Compile("timer selector s; timer = 1; cases = fast, slow; end_selector; end_timer;"
          "instrument calc k; timer = s.slow; end_calc; end_instrument;");
  CInstrument* s = c.Find("s");
  ASSERT_NE(s, nullptr);
  // The case slow is missing here while k still runs in it, so k could not be registered under the
  // new selector and the whole change has to be refused.
  CInstrument* edited = Edited("selector s; timer = 1; cases = fast; end_selector;");
  ASSERT_NE(edited, nullptr);
  CInstrument* updated = nullptr;
  EXPECT_FALSE(c.UpdateInstrument(error, 1, s, edited, updated, 0));
  EXPECT_EQ(updated, nullptr);
  // The old selector is told of the refused attempt by two events, 607 and then 608, in this
  // order.
  EXPECT_EQ(static_cast<CCaseSelector*>(s)->UpdateEvents, (std::vector<std::uint32_t>{607, 608}));
  EXPECT_EQ(c.Find("s"), s);  // still registered under its name
  // Any step already taken for the replacement must be undone, so that k hangs on the same old
  // selector as before.
  EXPECT_EQ(c.Find("k")->PTOwner, s);
  EXPECT_EQ(c.Flags & (1u << 29), 0u);
  // With the case kept the selector is replaced and takes the subordinate.
  CInstrument* good = Edited("selector s; timer = 1; cases = slow, other; end_selector;");
  ASSERT_TRUE(c.UpdateInstrument(error, 1, s, good, updated, 0)) << error.Message;
  EXPECT_EQ(c.Find("k")->PTOwner, updated);
  EXPECT_EQ(c.Find("s"), updated);
  qk_vinst::DestroyInstrument(edited);
  qk_vinst::DestroyInstrument(good);
}

TEST_F(RoundTrip, StartupInstrumentKeepsItsModeBitAfterSuccessAndFailure) {
  Compile("instrument calc startup; rem = 'a'; end_calc; end_instrument;");
  // The flag was set by the compile that met the startup instrument; without it the later checks
  // would prove nothing.
  ASSERT_TRUE(c.Flags & qk_comp::kModeStartupRead);
  CInstrument* old = c.Find("startup");
  ASSERT_NE(old, nullptr);
  CInstrument* edited = Edited("calc startup; rem = 'b'; end_calc;");
  CInstrument* updated = nullptr;
  ASSERT_TRUE(c.UpdateInstrument(error, 1, old, edited, updated, 0)) << error.Message;
  EXPECT_TRUE(c.Flags & qk_comp::kModeStartupRead);
  // A copy that does not read back (its text is refused strictly).
  CInstrument* broken = Edited("calc startup; rem = 'c'; end_calc;");
  ASSERT_NE(broken, nullptr);
  broken->OwnerName[0] = '\0';
  // A name that begins with a digit is no identifier, so the section written from this copy cannot
  // be read again.
  rtbase::StrAssign(sizeof broken->Name.Text - 1, broken->Name.Text, 3, "1bad");
  CInstrument* none = nullptr;
  // The target is updated, not old, which the first change has already replaced. The flag must
  // survive the failure too.
  EXPECT_FALSE(c.UpdateInstrument(error, 1, updated, broken, none, 0));
  EXPECT_TRUE(c.Flags & qk_comp::kModeStartupRead);
  EXPECT_EQ(none, nullptr);
  qk_vinst::DestroyInstrument(edited);
  qk_vinst::DestroyInstrument(broken);
}

// The replaced instrument's view waits for the compiler's timer: no other
// event ends it, the timer's tick does.
TEST_F(RoundTrip, TheReplacedViewEndsOnTheCompilersTimer) {
  ASSERT_TRUE(view::Init_());  // the framework's application, for its timers
  Compile("instrument calc k; rem = 'a'; end_calc; end_instrument;");
  CInstrument* old = c.Find("k");
  ASSERT_NE(old, nullptr);
  CInstrument* edited = Edited("calc k; rem = 'b'; end_calc;");
  CInstrument* updated = nullptr;
  ASSERT_TRUE(c.UpdateInstrument(error, 1, old, edited, updated, 0)) << error.Message;
  qk_vinst::DestroyInstrument(edited);
  // The old view is not ended inside UpdateInstrument but queued, and it is the one entry here.
  // From now on old must not be used, as the timer may end it.
  ASSERT_EQ(c.DeferredViews.count, 1u);
  vcore::TEvent other{vcore::evCommand, vcore::cmClose};
  c.ReceiveEvent(&other);
  EXPECT_EQ(c.DeferredViews.count, 1u);
  // The timer can tick only while events are processed, so the loop is pumped until the queue is
  // empty or the limit runs out.
  EXPECT_TRUE(vtest::PumpUntil([&] { return c.DeferredViews.count == 0; }, 10000));
}

// A view that counts its ends.
class CCountedView : public view::CView {
 public:
  // Shared by all views of this class, so the test sets it to 0 before it starts counting.
  static inline int Ended = 0;
  ~CCountedView() override { ++Ended; }
};

// Deferred views end with the compiler too: by its Done, and by its
// destructor when nothing ended them before.
TEST(DeferredViews, EndWithTheCompilersDoneAndItsDestructor) {
  CCountedView::Ended = 0;
  {
    // Done is not called in this block, so leaving it shows that the destructor alone ends both
    // views.
    CTripCompiler c;
    c.DeferViewDisposal(new CCountedView);
    c.DeferViewDisposal(new CCountedView);
  }
  EXPECT_EQ(CCountedView::Ended, 2);
  CTripCompiler d;
  d.DeferViewDisposal(new CCountedView);
  // The third view ends here, at once. The empty queue checked below leaves the destructor of d
  // nothing to end a second time.
  d.Done();
  EXPECT_EQ(CCountedView::Ended, 3);
  EXPECT_EQ(d.DeferredViews.count, 0u);
}

// Both steps of a timer entry given by named constants stay linked to
// them, so the text form names the constants again.
TEST_F(RoundTrip, TimerStepsGivenByConstantsKeepTheirNames) {
  Compile("const fast = 0.5; slow = 2.0; end_const;"
          "instrument calc k; timer = fast, slow; end_calc; end_instrument;");
  CInstrument* k = c.Find("k");
  ASSERT_NE(k, nullptr);
  // Steps are kept in thousandths of the value written: 0.5 gives 500 and 2.0 gives 2000.
  EXPECT_EQ(k->TimerInfo.Step, 500u);
  EXPECT_EQ(k->TimerInfo.Step2, 2000u);
  // These links lead back to the constants. The numbers 500 and 2000 alone could not bring back
  // the names fast and slow.
  ASSERT_NE(k->TimerInfo.PStepElement, nullptr);
  ASSERT_NE(k->TimerInfo.PStep2Element, nullptr);
  char text[256] = "";
  k->TimerInfo.ToString(sizeof text - 1, text, &c, false);
  EXPECT_STREQ(text, "fast, slow");
  // The inspector's text form reads them back by name.
  char err[256] = "";
  // The two names are given in swapped order, so values left over from the first reading would
  // show.
  ASSERT_TRUE(k->TimerInfo.FromString(sizeof err - 1, err, "slow, fast", &c)) << err;
  EXPECT_EQ(k->TimerInfo.Step, 2000u);
  EXPECT_EQ(k->TimerInfo.Step2, 500u);
  k->TimerInfo.ToString(sizeof text - 1, text, &c, false);
  EXPECT_STREQ(text, "slow, fast");
}

TEST_F(RoundTrip, InsertWithOwnerBackgroundAndRemoveFromASequencer) {
  Compile("timer sequencer seq; timer = 1; end_sequencer; end_timer;"
          "instrument calc k; timer = seq, 5; end_calc; end_instrument;");
  CInstrument* fresh = Edited("meter n; owner = background; position = 1, 1, 2, 2; end_meter;");
  ASSERT_NE(fresh, nullptr);
  CInstrument* none = nullptr;
  // 1u << 16 inserts the instrument passed as the target itself, without a copy. It then belongs
  // to the compiler, and for that reason fresh is not destroyed in this test.
  ASSERT_TRUE(c.UpdateInstrument(error, 1u << 16, fresh, nullptr, none, 0xFFFFFFFF)) << error.Message;
  EXPECT_EQ(fresh->PVOwner, c.Background);
  EXPECT_EQ(Names(c.Background), std::vector<std::string>{"n"});
  // A panel's name taken a second time is refused.
  CInstrument* panel = Edited("panel seq; owner = background; end_panel;");
  ASSERT_NE(panel, nullptr);
  // The name is accepted although a sequencer is already called seq, so a panel and a sequencer
  // may share one. Place 0 puts the panel before n.
  ASSERT_TRUE(c.UpdateInstrument(error, 1u << 16, panel, nullptr, none, 0)) << error.Message;
  EXPECT_EQ(Names(c.Background), (std::vector<std::string>{"seq", "n"}));  // placed first
  EXPECT_FALSE(c.UpdateInstrument(error, 1u << 16, panel, nullptr, none, 0xFFFFFFFF));
  EXPECT_STREQ(error.Message, "Jméno redefinováno"_cz);
  EXPECT_STREQ(error.Name, "seq");
  // 1u << 17 takes the panel out again. After that the compiler no longer holds it, and the test
  // destroys it.
  c.UpdateInstrument(error, 1u << 17, panel, nullptr, none, 0);
  qk_vinst::DestroyInstrument(panel);
  // Removing the sequencer's member with order 5.
  CInstrument* k = c.Find("k");
  ASSERT_EQ(k->TimerInfo.Offset, 5);
  // Removal also resets the timer entry: "seq, 5" becomes kind 0 with offset 1, so nothing in k
  // refers to the sequencer any more.
  ASSERT_TRUE(c.UpdateInstrument(error, 1u << 17, k, nullptr, none, 0));
  EXPECT_EQ(k->PTOwner, nullptr);
  EXPECT_EQ(k->TimerInfo.Kind(), 0u);
  EXPECT_EQ(k->TimerInfo.Offset, 1);
  EXPECT_EQ(c.Find("k"), nullptr);
  // Once removed, k is the test's to destroy, although the compiler created it.
  qk_vinst::DestroyInstrument(k);
}

TEST_F(RoundTrip, TextViewWithTwoSectionsYieldsTheFirst) {
  // An empty instrument section is enough: the compiler only has to be ready to read a section on
  // its own.
  Compile("instrument end_instrument;");
  dv_note::CTextView view;
  const std::string text = "calc one; rem = 'first'; end_calc;\r\ncalc two; end_calc;\r\n";
  view.Clear();
  view.InsertText(text.data(), DWORD(text.size()));
  CInstrument* read = nullptr;
  // The read ends with the first section and still succeeds, although calc two follows in the
  // text.
  ASSERT_TRUE(c.ReadInstrumentFromText(error, &view, true, 27, 0, read)) << error.Message;
  ASSERT_NE(read, nullptr);
  EXPECT_STREQ(read->Name.Text, "one");
  qk_vinst::DestroyInstrument(read);
}

}  // namespace
