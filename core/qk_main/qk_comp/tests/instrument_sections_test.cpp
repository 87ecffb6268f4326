// Instrument sections: a module's timers and instruments read from the
// fixtures with test classes (registration with timers, owners and groups,
// the name checks, faulty sections and their recovery), strict reading,
// window sizes, the small-device runtime, an edit compile, and the
// disposal of everything (each instrument ends once; the sanitizers see
// any leak or second release).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "qk_comp/instrument_messages.h"
#include "qk_comp/instrument_sections.h"
#include "qk_err/messages.h"
#include "qk_serv/busy.h"
#include "qk_tool/instrument_views.h"
#include "qk_vinst/instrument_window.h"
#include "section_fixture.h"

namespace {

using namespace qk_test;
using qk_vinst::CInstrument;

class CSectionCompiler : public CKitCompiler {
 public:
  CSectionCompiler() {
    PScheduler = nullptr;  // the sections need none; the disposal ends a scheduler it is given
    Flags |= qk_comp::kModeRunBuild;
  }
  ~CSectionCompiler() override { Clear(); }

  CInstrument* Named(const std::string& name) {
    CInstrument* i = nullptr;
    return Administrator.GetFirstInstrumentByName(DWORD(name.size()), name.c_str(), i) ? i : nullptr;
  }
  int ErrorsNamed(const std::string& text) const {
    return int(std::count_if(Errors.begin(), Errors.end(), [&](const TCompileMessage& m) { return m.Text == text; }));
  }
  const TCompileMessage* Error(const std::string& text) const {
    for (const TCompileMessage& m : Errors)
      if (m.Text == text) return &m;
    return nullptr;
  }
  bool Has(vlist::CList& list, const void* item) {
    for (vlist::CListElem* e = list.first; e; e = e->next) {
      if (&list == &KernelTimed ? static_cast<qk_comp::CInstrListElem*>(e)->Instrument == item
                                : static_cast<qk_comp::CViewListElem*>(e)->View == item)
        return true;
    }
    return false;
  }
  // Reads both fixtures as the timer and the instrument block.
  void ReadModule(std::vector<TSectionResult>& timers, std::vector<TSectionResult>& instruments) {
    SetSource(Fixture("timers.qk"));
    timers = ReadSections(*this, qk_comp::kTimerBlockReading);
    SetSource(Fixture("instruments.qk"));
    instruments = ReadSections(*this, qk_comp::kInstrumentBlockReading);
  }
};

// Records the busy window's texts.
class CBusyRecorder : public qk_serv::IBusyDisplay {
 public:
  std::vector<std::string> Lines;
  bool Open = false;
  CBusyRecorder() { qk_serv::SetBusyDisplay(this); }
  ~CBusyRecorder() override { qk_serv::SetBusyDisplay(nullptr); }
  void Show(const char* title, const char*) override {
    Open = true;
    Lines.push_back(title);
  }
  void SetText(const char* text) override { Lines.push_back(text); }
  void SetText2(const char*) override {}
  void Close() override { Open = false; }
};

TEST(InstrumentSectionsTest, ModuleFromFixtures) {
  CSectionManager manager;
  CSectionCompiler c;
  std::vector<TSectionResult> timers, instruments;
  c.ReadModule(timers, instruments);

  ASSERT_EQ(timers.size(), 4u);
  for (const TSectionResult& r : timers) EXPECT_TRUE(r.Ok && r.Instrument) << r.Message;
  ASSERT_EQ(instruments.size(), 12u);
  for (const TSectionResult& r : instruments) EXPECT_TRUE(r.Ok) << r.Message;

  auto* seq1 = static_cast<CTestSequencer*>(c.Named("seq1"));
  auto* sel1 = static_cast<CTestSelector*>(c.Named("sel1"));
  auto* seq2 = c.Named("seq2");
  auto* g1 = static_cast<CTestGroup*>(c.Named("g1"));
  auto* p1 = c.Named("p1");
  ASSERT_TRUE(seq1 && sel1 && seq2 && g1 && p1);

  // Timers: an own step is timed by the kernel; a timer without an entry
  // gets an infinite step; a timer named by another is in its ring.
  EXPECT_TRUE(c.Has(c.KernelTimed, seq1));
  EXPECT_EQ(seq2->TimerInfo.Flags, qk_vinst::tfPresent | qk_vinst::tfTimeStep);
  EXPECT_EQ(seq2->TimerInfo.Step, qk_vinst::kInfiniteStep);
  EXPECT_TRUE(c.Has(c.KernelTimed, seq2));
  EXPECT_EQ(sel1->PTOwner, seq1);

  // Instruments in their timers, owners and groups.
  CInstrument* m1 = c.Named("m1");
  CInstrument* m2 = c.Named("m2");
  ASSERT_TRUE(m1 && m2);
  EXPECT_EQ(m1->PTOwner, seq1);
  EXPECT_EQ(m1->PVOwner, p1);
  EXPECT_EQ(seq1->Ring, (std::vector<CInstrument*>{sel1, m1}));  // order number 3 after the unnumbered
  EXPECT_EQ(m2->PTOwner, sel1);
  EXPECT_EQ(sel1->CaseOf[m2], "fast");
  EXPECT_EQ(m2->TimerInfo.PCase, &sel1->Cases[0]);
  EXPECT_EQ(g1->Members, std::vector<CInstrument*>{m1});
  EXPECT_EQ(m1->Rect.x, 10);
  EXPECT_TRUE(c.Has(c.BackgroundViews, p1));

  // A selector case on a sequencer; a selector without a case.
  CInstrument* m3 = c.Named("m3");
  ASSERT_TRUE(m3);
  EXPECT_EQ(m3->PTOwner, nullptr);
  EXPECT_EQ(c.ErrorsNamed(qk_comp_::_Timer_is_not_selector), 1);
  EXPECT_EQ(c.Error(qk_comp_::_Timer_is_not_selector)->Name, "m3");
  EXPECT_EQ(c.ErrorsNamed(qk_comp_::_Selector_case_required), 1);
  EXPECT_EQ(c.Named("m4")->PTOwner, nullptr);

  // An owner that names no panel: the background, after one error.
  EXPECT_EQ(c.ErrorsNamed(qk_comp_::_Unknown_owner), 1);
  EXPECT_EQ(m3->PVOwner, nullptr);
  EXPECT_TRUE(c.Has(c.BackgroundViews, m3));

  // A panel without owner: on the background with an error.
  CInstrument* p2 = c.Named("p2");
  ASSERT_TRUE(p2);
  EXPECT_STREQ(p2->OwnerName, "background");
  EXPECT_EQ(c.ErrorsNamed(qk_comp_::_Invisible_panel), 1);
  EXPECT_TRUE(c.Has(c.BackgroundViews, p2));

  // Two startup instruments: both marked, the second reported.
  CInstrument* first = nullptr;
  ASSERT_TRUE(c.Administrator.GetFirstInstrumentByName(7, "startup", first));
  CInstrument* second = first;
  ASSERT_TRUE(c.Administrator.GetNextInstrumentByName(second));
  EXPECT_TRUE(first->StateFlags & qk_vinst::sfStartup);
  EXPECT_TRUE(second->StateFlags & qk_vinst::sfStartup);
  EXPECT_EQ(c.ErrorsNamed(qk_comp_::_Startup_redefined), 1);
  EXPECT_TRUE(c.Flags & qk_comp::kModeStartupRead);
  EXPECT_TRUE(c.Has(c.InvisibleViews, first));

  // A reserved name is reported, the instrument read.
  ASSERT_TRUE(c.Named("date"));
  EXPECT_EQ(c.Named("date")->PVOwner, p1);
  EXPECT_EQ(c.ErrorsNamed(qk_comp_::_Reserved_instrument_name), 1);

  // An unknown class: one error at the section, skipped to its end word,
  // the next section read.
  EXPECT_EQ(c.ErrorsNamed(qk_err_::_Unknown_instrument), 1);
  EXPECT_EQ(instruments[8].Instrument, nullptr);
  EXPECT_EQ(c.Named("needle"), nullptr);

  // An unknown timer of an instrument without owner: timed by the kernel.
  CInstrument* c1 = c.Named("c1");
  ASSERT_TRUE(c1);
  EXPECT_EQ(c.ErrorsNamed(qk_comp_::_Unknown_timer), 1);
  EXPECT_TRUE(c1->OptionFlags & qk_vinst::ofTimedByKernel);
  EXPECT_TRUE(c.Has(c.KernelTimed, c1));

  // No action: warned and, in a running application, not timed.
  CInstrument* l1 = c.Named("l1");
  ASSERT_TRUE(l1);
  EXPECT_EQ(l1->TimerInfo.Flags & qk_vinst::tfPresent, 0u);
  ASSERT_EQ(c.Warnings.size(), 1u);
  EXPECT_EQ(c.Warnings[0].Text, qk_comp_::_Instrument_not_timed);
  EXPECT_EQ(c.Warnings[0].Name, "l1");

  // Every error of the module, once.
  EXPECT_EQ(c.Errors.size(), 8u);
  EXPECT_EQ(c.TimerTree.count, 3u);
  EXPECT_EQ(c.PanelTree.count, 2u);
  EXPECT_EQ(c.GroupTree.count, 1u);
  EXPECT_EQ(c.PCompiledInstrument, nullptr);
  EXPECT_EQ(c.ProtectedEndLength, 0u);

  // Disposal: every instrument ends once; the compiler is empty again.
  CBusyRecorder busy;
  c.Clear();
  EXPECT_EQ(manager.Ended, manager.Made);
  EXPECT_EQ(manager.Made, 15);
  EXPECT_EQ(c.Administrator.Items(), 0u);
  EXPECT_EQ(c.TimerTree.count + c.PanelTree.count + c.GroupTree.count, 0u);
  EXPECT_TRUE(c.BackgroundViews.IsEmpty() && c.InvisibleViews.IsEmpty() && c.KernelTimed.IsEmpty());
  EXPECT_FALSE(c.Flags & qk_comp::kModeStartupRead);
  EXPECT_FALSE(busy.Open);
  EXPECT_NE(std::find(busy.Lines.begin(), busy.Lines.end(), std::string(qk_comp_::_Removing_drivers)),
            busy.Lines.end());
}

TEST(InstrumentSectionsTest, CompiledClearedAndCompiledAgain) {
  CSectionManager manager;
  CSectionCompiler c;
  for (int round = 0; round < 2; ++round) {
    std::vector<TSectionResult> timers, instruments;
    c.Errors.clear();
    c.Warnings.clear();
    c.ReadModule(timers, instruments);
    EXPECT_EQ(instruments.size(), 12u);
    EXPECT_EQ(c.Errors.size(), 8u) << "round " << round;
    EXPECT_EQ(c.Administrator.Items(), 15u);
    c.Clear();
    EXPECT_EQ(manager.Ended, manager.Made);
  }
  EXPECT_EQ(manager.Made, 30);
}

TEST(InstrumentSectionsTest, FaultySectionsAndTheirRecovery) {
  struct TCase {
    const char* Text;
    DWORD Flags;
    bool Ok;               // the reader's result
    bool Made;             // an instrument came out
    std::string Message;   // the error record's message (failures) or the one compile error
    const char* After;     // the identifier read next
  };
  const TCase cases[] = {
      // Strict reading: an error in the body fails without an instrument.
      {"meter m; bits = q; end_meter; calc next;", qk_comp::kInstrumentBlockReading | qk_comp::rfStrict, false, false,
       "", nullptr},
      // Strict reading and an error of the registration: the instrument
      // leaves the kernel-timed list it was put on and ends once.
      {"calc c; timer = nosuch; end_calc;", qk_comp::kInstrumentBlockReading | qk_comp::rfStrict, false, false, "",
       nullptr},
      // Not strict: the same body is read and the error reported.
      {"meter m; bits = q; end_meter; calc next;", qk_comp::kInstrumentBlockReading, true, true,
       qk_err_::_Unknown_keyword, "calc"},
      // A number where the class name stands: no recovery.
      {"5 m; end_meter;", qk_comp::kInstrumentBlockReading, false, false,
       qk_err_::_Expected_instrument_class_or_window, nullptr},
      {"5 m; end_meter;", qk_comp::kTimerBlockReading, false, false, qk_err_::_Expected_instrument_class, nullptr},
      // A timer in the instrument block, an instrument in the timer block:
      // reported, skipped to the end word.
      {"sequencer s; end_sequencer; calc next;", qk_comp::kInstrumentBlockReading, true, false,
       qk_err_::_Expected_instrument_class, "calc"},
      {"meter m; end_meter; group g;", qk_comp::kTimerBlockReading, true, false, qk_err_::_Expected_framework_class,
       "group"},
      // A name followed by no ";"; a number for the name.
      {"meter m owner = x; end_meter; calc next;", qk_comp::kInstrumentBlockReading, true, false,
       qk_err_::_Expected_semicolon, "calc"},
      {"meter 7; end_meter; end_instrument", qk_comp::kInstrumentBlockReading, true, false,
       qk_err_::_Expected_identifier_or_semicolon, "end_instrument"},
      // No ";" after the closing word: the recovery stops at the block's end.
      {"meter m; end_meter end_instrument", qk_comp::kInstrumentBlockReading, true, false,
       qk_err_::_Expected_semicolon, "end_instrument"},
      // The end of the text before the end word: nothing to recover to.
      {"meter m; colour = red;", qk_comp::kInstrumentBlockReading, false, false, "", nullptr},
      // A timer or group without a name.
      {"group ; end_group; group g2;", qk_comp::kTimerBlockReading, true, true, qk_err_::_Expected_identifier,
       "group"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Text);
    CSectionManager manager;
    CSectionCompiler c;
    c.SetSource(k.Text);
    qk_vinst::TErrorRecord error;
    CInstrument* made = nullptr;
    EXPECT_EQ(c.ReadInstrument(error, k.Flags, 0, made), k.Ok);
    EXPECT_EQ(made != nullptr, k.Made);
    if (!k.Ok && !k.Message.empty()) {
      EXPECT_EQ(error.Message, k.Message);
      EXPECT_TRUE(c.Errors.empty());
    } else if (!k.Message.empty()) {
      ASSERT_EQ(c.Errors.size(), 1u);
      EXPECT_EQ(c.Errors[0].Text, k.Message);
    }
    if (!k.Ok && (k.Flags & qk_comp::rfStrict)) {
      EXPECT_NE(error.Message[0], '\0');
      EXPECT_FALSE(c.Errors.empty());  // the body's error itself
    }
    if (k.After) {
      vtape::TToken t;
      char err[256];
      ASSERT_TRUE(c.ReadToken(255, err, t, true));
      EXPECT_STREQ(t.Text, k.After);
    }
    EXPECT_EQ(c.PCompiledInstrument, nullptr);
    EXPECT_EQ(c.ProtectedEndLength, 0u);
    EXPECT_FALSE(c.ProtectedEndReached);
    if (!made) {
      EXPECT_TRUE(c.KernelTimed.IsEmpty() && c.InvisibleViews.IsEmpty() && c.BackgroundViews.IsEmpty());
      EXPECT_EQ(c.Administrator.Items(), 0u);
    }
    c.Clear();
    EXPECT_EQ(manager.Ended, manager.Made);
  }
}

TEST(InstrumentSectionsTest, FailureIsReportedWhileAnInstrumentIsUpdated) {
  CSectionManager manager;
  CSectionCompiler c;
  c.Flags |= 1u << 29;
  c.SetSource("gauge x; end_gauge;");
  qk_vinst::TErrorRecord error;
  CInstrument* made = nullptr;
  EXPECT_FALSE(c.ReadInstrument(error, qk_comp::kInstrumentBlockReading | qk_comp::rfStrict, 0, made));
  ASSERT_EQ(c.Errors.size(), 1u);
  EXPECT_EQ(c.Errors[0].Text, qk_err_::_Unknown_instrument);
  EXPECT_EQ(std::string(error.Message), qk_err_::_Unknown_instrument);
}

TEST(InstrumentSectionsTest, WindowsAndTheSmallDeviceRuntime) {
  // The core's start-up measures the smallest windows of the host.
  qk_tool::Init();
  struct TCase {
    const char* Text;
    DWORD Mode;
    bool Made;
    const char* Error;    // the one compile error, or null
    const char* Warning;  // the one warning, or null
    DWORD State;          // window bits of StateFlags
  };
  constexpr DWORD kWindowBits = qk_vinst::sfInWindow | qk_vinst::sfToolWindow;
  const TCase cases[] = {
      {"window meter w; position = 0, 0, 200, 40; end_meter;", 0, true, nullptr, nullptr, qk_vinst::sfInWindow},
      {"window meter w; position = 0, 0, 50, 20; end_meter;", 0, true, nullptr,
       qk_comp_::_Windowed_instrument_uses_tool_window, kWindowBits},
      {"meter w; window = normal; position = 0, 0, 50, 20; end_meter;", 0, true,
       qk_err_::_Windowed_instrument_too_small_use_tool, nullptr, qk_vinst::sfInWindow},
      {"meter w; window = tool; position = 0, 0, 1, 1; end_meter;", 0, true, qk_err_::_Windowed_instrument_too_small,
       nullptr, kWindowBits},
      {"window calc w; end_calc;", 0, true, qk_err_::_Unable_to_create_invisible_instrument_with_window, nullptr, 0},
      {"meter w; end_meter;", qk_comp::kModeSmallDevice, true, nullptr, nullptr, 0},
      {"panel w; end_panel; end_instrument", qk_comp::kModeSmallDevice, false,
       qk_err_::_Instrument_does_not_work_in_WinCE, nullptr, 0},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Text);
    CSectionManager manager;
    CSectionCompiler c;
    c.Flags |= k.Mode;
    c.SetSource(k.Text);
    qk_vinst::TErrorRecord error;
    CInstrument* made = nullptr;
    EXPECT_TRUE(c.ReadInstrument(error, qk_comp::kInstrumentBlockReading, 0, made));
    ASSERT_EQ(made != nullptr, k.Made);
    if (k.Error) {
      ASSERT_FALSE(c.Errors.empty());
      EXPECT_EQ(c.Errors.back().Text, k.Error);
    }
    // One error, also for the section it fails.
    EXPECT_EQ(c.Errors.size(), size_t(k.Error ? 1 : 0));
    if (k.Warning) {
      ASSERT_EQ(c.Warnings.size(), 1u);
      EXPECT_EQ(c.Warnings[0].Text, k.Warning);
      EXPECT_EQ(c.Warnings[0].Name, "w");
    } else {
      EXPECT_TRUE(c.Warnings.empty());
    }
    if (made) {
      EXPECT_EQ(made->StateFlags & kWindowBits, k.State);
    }
    c.Clear();
    EXPECT_EQ(manager.Ended, manager.Made);
  }
}

// A section whose class the small-device runtime refuses is passed over
// whole: class names among its words (an attribute's value, a call of an
// instrument's procedure) start no section of their own, so the refusal is
// its one error; without its end word the block's end still stops it.
TEST(InstrumentSectionsTest, ASectionRefusedForTheSmallDeviceRuntimeIsPassedOverToItsEndWord) {
  qk_tool::Init();
  struct TCase {
    const char* Text;
    const char* After;  // the identifier read next
  } cases[] = {
      {"panel w; item; meter = m1; end_item; end_panel; calc next;", "calc"},
      {"lamp w; procedure P; begin calc.Go(1) end_procedure; end_lamp; meter next;", "meter"},
      {"panel w; meter = m1; end_instrument", "end_instrument"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Text);
    CSectionManager manager;
    CSectionCompiler c;
    c.Flags |= qk_comp::kModeSmallDevice;
    c.SetSource(k.Text);
    qk_vinst::TErrorRecord error;
    CInstrument* made = nullptr;
    EXPECT_TRUE(c.ReadInstrument(error, qk_comp::kInstrumentBlockReading, 0, made));
    EXPECT_EQ(made, nullptr);
    ASSERT_EQ(c.Errors.size(), 1u);
    EXPECT_EQ(c.Errors[0].Text, qk_err_::_Instrument_does_not_work_in_WinCE);
    vtape::TToken t;
    char err[256];
    ASSERT_TRUE(c.ReadToken(255, err, t, true));
    EXPECT_EQ(std::string(t.Text, t.Length), k.After);
    c.Clear();
    EXPECT_EQ(manager.Ended, manager.Made);
  }
}

// A meter whose view stays on top and is disabled once read, and a panel
// that holds each subordinate's view in its place (its window, when it has
// one).
class CTopMeter : public CKitInstrument {
 public:
  void ReadFinalized() override {
    Options |= view::ofStayOnTop;
    SetDisable(true);
  }
};

class CHolderPanel : public CSectionPanel {
 public:
  void IRegister(CInstrument* sub) override {
    CInstrument::IRegister(sub);
    Register(qk_tool::GetViewFromInstr(sub));
  }
  void IForget(CInstrument* sub) override {
    CInstrument::IForget(sub);
    if (view::CView* v = qk_tool::GetViewFromInstr(sub); v && v->Owner == this) Forget(v);
  }
};

TEST(InstrumentSectionsTest, AWindowTakesTheInstrumentsPlaceFlagAndState) {
  ASSERT_TRUE(view::Init_());
  view::CBackground root;
  CSectionManager manager;
  manager.Classes.push_back({"topmeter", [] { return new CTopMeter; }, 0});
  manager.Classes.push_back({"holder", [] { return new CHolderPanel; }, 0});
  CSectionCompiler c;
  c.SetSource(
      "holder p; owner = background; position = 0, 0, 600, 400; child_origin = 100, 60; end_holder;"
      "window topmeter w; owner = p; position = 40, 50, 300, 200; end_topmeter;"
      "window meter b; owner = background; position = 10, 20, 300, 200; end_meter;"
      "end_instrument");
  const std::vector<TSectionResult> results = ReadSections(c, qk_comp::kInstrumentBlockReading);
  ASSERT_EQ(results.size(), 3u);
  for (const TSectionResult& r : results) ASSERT_TRUE(r.Ok && r.Instrument) << r.Message;
  EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
  CInstrument* p = results[0].Instrument;

  struct TExpect {
    CInstrument* Instrument;
    view::CView* Owner;
    std::int32_t X, Y;    // where the instrument's client area lies in the owner
    bool Moved;           // the view's stay-on-top flag and disabled state went to the window
  } expect[] = {
      {results[1].Instrument, p, 100 + 40, 60 + 50, true},
      {results[2].Instrument, &root, 10, 20, false},
  };
  for (const TExpect& k : expect) {
    CInstrument* i = k.Instrument;
    SCOPED_TRACE(i->Name.Text);
    auto* window = dynamic_cast<qk_vinst::CInstrumentWindow*>(i->Owner);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->PInstrument, i);
    EXPECT_EQ(qk_tool::GetViewFromInstr(i), window);
    EXPECT_EQ(window->Owner, k.Owner);
    std::int32_t cx = 0, cy = 0;
    window->GetClientOffset(cx, cy);
    EXPECT_EQ(window->Rect.x + cx + i->Rect.x, k.X);
    EXPECT_EQ(window->Rect.y + cy + i->Rect.y, k.Y);
    EXPECT_EQ(window->Rect.w, 300);  // the window keeps its own size
    EXPECT_EQ(window->Rect.h, 200);
    EXPECT_FALSE(i->Options & view::ofStayOnTop);
    EXPECT_FALSE(i->IsDisabled());
    EXPECT_EQ((window->Options & view::ofStayOnTop) != 0, k.Moved);
    EXPECT_EQ(window->IsDisabled(), k.Moved);
  }
  EXPECT_EQ(p->Children().size(), 1u);
  // The disposal ends each instrument once, with its window.
  c.Clear();
  EXPECT_TRUE(root.Children().empty());
  EXPECT_EQ(manager.Ended, manager.Made);
}

TEST(InstrumentSectionsTest, AFailedWindowedSectionTakesItsWindowAlong) {
  ASSERT_TRUE(view::Init_());
  view::CBackground root;
  CSectionManager manager;
  CSectionCompiler c;
  // Strict reading: the unknown owner's error fails the section after the
  // window was made and placed in the background.
  c.SetSource("window meter w; owner = nowhere; position = 0, 0, 300, 200; end_meter;");
  qk_vinst::TErrorRecord error;
  CInstrument* made = nullptr;
  EXPECT_FALSE(c.ReadInstrument(error, qk_comp::kInstrumentBlockReading | qk_comp::rfStrict, 0, made));
  EXPECT_EQ(made, nullptr);
  ASSERT_EQ(c.Errors.size(), 1u);
  EXPECT_EQ(c.Errors[0].Text, qk_comp_::_Unknown_owner);
  EXPECT_TRUE(root.Children().empty());
  EXPECT_EQ(c.BackgroundViews.first, nullptr);
  EXPECT_EQ(manager.Ended, manager.Made);
}

TEST(InstrumentSectionsTest, EditCompileRegistersWithTheEditModeInstruments) {
  CSectionManager manager;
  CSectionCompiler c;
  c.Flags &= ~qk_comp::kModeRunBuild;
  auto* sequencer = new CTestSequencer;
  auto* background = new CSectionPanel;
  c.PRootSequencer = sequencer;
  c.PBackground = background;
  c.SetSource(
      "panel p; owner = background; end_panel;"
      "meter m; owner = p; timer = 0.25; end_meter;"
      "lamp l; owner = background; timer = 1; end_lamp;"
      "end_instrument");
  const std::vector<TSectionResult> results = ReadSections(c, qk_comp::kInstrumentBlockReading);
  ASSERT_EQ(results.size(), 3u);
  CInstrument* p = c.Named("p");
  CInstrument* m = c.Named("m");
  CInstrument* l = c.Named("l");
  ASSERT_TRUE(p && m && l);
  EXPECT_EQ(p->PVOwner, background);
  EXPECT_EQ(p->Options & view::ofSelectable, 0u);
  EXPECT_EQ(m->PTOwner, sequencer);
  // Editing keeps the timer of an instrument that does nothing, with the warning.
  EXPECT_EQ(l->PTOwner, sequencer);
  EXPECT_EQ(c.Warnings.size(), 1u);
  EXPECT_TRUE(c.BackgroundViews.IsEmpty());
  c.Clear();
  EXPECT_EQ(c.PRootSequencer, nullptr);
  EXPECT_EQ(c.PBackground, nullptr);
  EXPECT_EQ(manager.Ended, manager.Made);
}

TEST(InstrumentSectionsTest, FrameworkListAndReadChainKeptForTheEnvironment) {
  CSectionManager manager;
  CSectionCompiler c;
  c.Flags |= qk_comp::kModeKeepStructures;
  c.SetSource("panel p; owner = background; end_panel; meter a; owner = p; end_meter; calc b; end_calc;");
  const std::vector<TSectionResult> results = ReadSections(c, qk_comp::kInstrumentBlockReading);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(c.FrameworkList.count, 2u);  // not the panel
  EXPECT_EQ(c.ReadChain.count, 3u);
  EXPECT_EQ(c.PFirstRead, results[0].Instrument);
  EXPECT_EQ(c.PLastRead, results[2].Instrument);
  c.Clear();
  EXPECT_EQ(c.FrameworkList.count, 0u);
  EXPECT_EQ(c.PFirstRead, nullptr);
  EXPECT_EQ(manager.Ended, manager.Made);
}

}  // namespace

namespace {

TEST(InstrumentSectionsTest, MessagesGoThroughTheCompiledInstrument) {
  using qk_test::CKitCompiler;
  using qk_test::CKitInstrument;
  CKitCompiler c;  // with its scheduler
  CKitInstrument gauge;
  gauge.PCompiler = &c;
  c.Scheduler.PCompiler = &c;
  rtbase::StrAssign(63, gauge.Name.Text, 5, "gauge");
  char text[32] = "bad";

  // The engine's entry: the label is the compiled instrument's name, the
  // scheduler's while the data block compiles, the given one without.
  struct TCase {
    CInstrument* Compiled;
    const char* Title;
  };
  const TCase cases[] = {{&gauge, "gauge"}, {&c.Scheduler, ""}, {nullptr, "label"}};
  for (const TCase& k : cases) {
    c.SetSource("x y ; z");
    c.PCompiledInstrument = k.Compiled;
    c.Errors.clear();
    c.AddCompileError2(-1, 0, 5, "label", 3, text);
    ASSERT_EQ(c.Errors.size(), 1u);
    EXPECT_EQ(c.Errors[0].Name, k.Title);
    // A faulty data section item: the instrument's own text titles it by the
    // instrument; the scheduler's data block by the block's title.
    c.Errors.clear();
    ASSERT_TRUE(c.RecoverDataSectionId(3, text, 5, "title", 0, "", 0));
    ASSERT_EQ(c.Errors.size(), 1u);
    EXPECT_EQ(c.Errors[0].Name, k.Compiled == &gauge ? "gauge" : "title");
    vtape::TToken t;
    char err[64];
    ASSERT_TRUE(c.ReadToken(63, err, t, true));
    EXPECT_STREQ(t.Text, "z");
  }
}

}  // namespace

namespace {

TEST(InstrumentSectionsTest, NamesTakenByDataSectionsAndOtherPanels) {
  CSectionManager manager;
  CSectionCompiler c;
  qk_expr::CIdSection* values = c.GlobalTree.AddSection(0, 0x100, 0, 4, "vals");
  qk_expr::CIdSection* driver = c.GlobalTree.AddSection(0, 0x400 | 0x40, 0, 3, "drv");
  ASSERT_TRUE(values && driver);
  c.SetSource(
      "calc vals; end_calc; calc drv; end_calc;"
      "panel p; owner = background; end_panel; panel p; owner = background; end_panel;"
      "end_instrument");
  const std::vector<TSectionResult> results = ReadSections(c, qk_comp::kInstrumentBlockReading);
  ASSERT_EQ(results.size(), 4u);
  for (const TSectionResult& r : results) EXPECT_TRUE(r.Ok && r.Instrument);
  ASSERT_EQ(c.Errors.size(), 3u);
  EXPECT_EQ(c.Errors[0].Text, qk_err_::_Instrument_name_collides_with_section);
  EXPECT_EQ(c.Errors[1].Text, qk_err_::_Instrument_name_collides_with_driver);
  EXPECT_EQ(c.Errors[2].Text, qk_comp_::_Name_redefined);
  // The tree keeps the first panel of the name; both end with the module.
  CInstrument* first = nullptr;
  ASSERT_TRUE(c.PanelTree.SearchIdInstrument(1, "p", first));
  EXPECT_EQ(first, results[2].Instrument);
  EXPECT_EQ(c.Administrator.GetNumberOfInstrumentsOfName(1, "p"), 2u);
  c.Clear();
  EXPECT_EQ(manager.Ended, manager.Made);
}

}  // namespace

namespace {

TEST(InstrumentSectionsTest, RunningApplicationPlacesBackgroundInstrumentsInTheRootView) {
  ASSERT_TRUE(view::Init_());
  view::CBackground root;
  CSectionManager manager;
  CSectionCompiler c;
  c.SetSource(
      "panel p; owner = background; end_panel;"
      "meter m; owner = nowhere; end_meter;"
      "end_instrument");
  std::vector<TSectionResult> results = ReadSections(c, qk_comp::kInstrumentBlockReading);
  ASSERT_EQ(results.size(), 2u);
  c.SetSource("meter first; owner = background; end_meter; end_instrument");
  const std::vector<TSectionResult> more =
      ReadSections(c, qk_comp::kInstrumentBlockReading | qk_comp::rfRegisterFirst);
  ASSERT_EQ(more.size(), 1u);
  const std::vector<view::CView*> expected{more[0].Instrument, results[0].Instrument, results[1].Instrument};
  EXPECT_EQ(root.Children(), expected);
  for (view::CView* v : expected) EXPECT_EQ(static_cast<CInstrument*>(v)->PVOwner, nullptr);
  c.Clear();
  EXPECT_TRUE(root.Children().empty());
  EXPECT_EQ(manager.Ended, manager.Made);
}

}  // namespace

namespace {

TEST(InstrumentSectionsTest, AnOnActivateProcedureIsAnActionOnActivation) {
  struct TCase {
    const char* Procedure;
    size_t Warnings;
  };
  const TCase cases[] = {
      {"", 1},
      {"procedure OnActivate(); begin end_procedure;", 0},
      {"procedure Blink(); begin end_procedure;", 1},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Procedure);
    CSectionManager manager;
    CSectionCompiler c;
    c.SetSource(std::string("lamp l; timer = 1; ") + k.Procedure + " end_lamp;");
    qk_vinst::TErrorRecord error;
    CInstrument* made = nullptr;
    ASSERT_TRUE(c.ReadInstrument(error, qk_comp::kInstrumentBlockReading, 0, made));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(c.Errors.empty()) << c.Errors[0].Text;
    EXPECT_EQ(c.Warnings.size(), k.Warnings);
    EXPECT_EQ((made->TimerInfo.Flags & qk_vinst::tfPresent) != 0, k.Warnings == 0);
    c.Clear();
    EXPECT_EQ(manager.Ended, manager.Made);
  }
}

}  // namespace
