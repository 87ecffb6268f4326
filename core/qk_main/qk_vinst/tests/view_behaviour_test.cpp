// Instruments as views, driven headless with synthetic input: the mouse
// and key event procedures and their arguments, the user's access check,
// the bubble help's states and timings, painting of window-less
// instruments through their windowed ancestor, the event procedures that
// run only while the application runs, and the instrument window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../../qk_main/tests/recording_project.h"
#include "../../qk_proc/tests/procedure_fixture.h"
#include "qk_comp/acl.h"
#include "qk_main/core.h"
#include "qk_main/session.h"
#include "qk_vinst/instrument.h"
#include "qk_vinst/instrument_window.h"
#include "qk_vinst/view_events.h"
#include "rtbase/storage.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace {

using qk::DWORD;
using namespace qk_vinst;

// One event procedure call: the event and its arguments (booleans as 0/1).
struct TViewCall {
  // Event number counted from 1, as recovered from a procedure id by subtracting
  // kProcedureMethodBase.
  DWORD Event;
  std::vector<double> Args;
  // The defaulted comparison lets a test check a call, or a whole list of calls, with one
  // EXPECT_EQ, arguments included.
  bool operator==(const TViewCall&) const = default;
};

// A text the instrument owns (released with delete[]).
char* ViewText(const char* text) {
  // One extra char holds the terminating zero. The array form of new has to match the delete[] of
  // the owner.
  char* t = new char[std::strlen(text) + 1];
  std::strcpy(t, text);
  return t;
}

// Arguments each event procedure takes.
DWORD ViewEventArgs(DWORD event) {
  // Both range checks rely on the event constants being consecutive. The double click falls within
  // the mouse range too, so it carries x, y and three button flags.
  if (event >= kEventMouseDown && event <= kEventMouseMove) return 5;
  if (event >= kEventKeyDown && event <= kEventKeyUp) return 1;
  if (event == kEventNewPosition) return 4;
  if (event == kEventWindowRestore) return 2;
  // The remaining events take no arguments, so a recorded minimize or maximize compares equal to
  // {}.
  return 0;
}

// An instrument whose event procedures are recorded instead of run; the
// events given to Has have one. A failing event answers false with a text.
class CViewRecorder : public CInstrument {
 public:
  std::vector<TViewCall> Calls;
  // Zero matches no event, because event numbers start at 1; by default each call succeeds.
  DWORD Failing = 0;

  // The name is visible from outside: it appears in the runtime error report and as the default
  // window title.
  CViewRecorder() { std::snprintf(Name.Text, sizeof Name.Text, "%s", "gauge"); }
  void Has(std::initializer_list<DWORD> events) {
    // Slots count from 0 and events from 1, so event 3 fills slot 2 with the id
    // kProcedureMethodBase + 3. Invoke subtracts the same base to get 3 back. Repeated calls add
    // to the set and do not clear earlier events.
    for (DWORD e : events) EventProcedureIds[e - 1] = INT(kProcedureMethodBase + e);
  }
  // Stands in for running a procedure: decodes the event from the id, copies its arguments as
  // doubles, and reports success unless the event is the one in Failing.
  bool Invoke(DWORD id, qk_def::TValue* args, qk_def::TValue&, DWORD errHigh, char* errText) override {
    TViewCall c{id - kProcedureMethodBase, {}};
    // The argument count comes from ViewEventArgs, not from the caller, so an event missing there
    // is recorded with an empty list. Any type other than boolean is read through LongReal.
    for (DWORD i = 0; i < ViewEventArgs(c.Event); ++i)
      c.Args.push_back(args[i].Type == qk_def::vtBoolean ? double(args[i].Boolean != 0) : args[i].LongReal);
    // Recording comes before the failure check, so a failing call is listed in Calls as well.
    Calls.push_back(c);
    if (c.Event != Failing) return true;
    // The 6 is the length of "failed" and has to change together with the text.
    rtbase::StrAssign(errHigh, errText, 6, "failed");
    return false;
  }
  std::vector<DWORD> Events() const {
    std::vector<DWORD> r;
    for (const auto& c : Calls) r.push_back(c.Event);
    return r;
  }
};

// A window on a background with the instrument at (20, 30), 100 x 50 in
// its client area.
struct TViewHost {
  view::CBackground bg;
  vwin::CWindow win;
  CViewRecorder inst;
  TViewHost() {
    // An EXPECT rather than an ASSERT, since the fatal form returns from the function and cannot
    // be used in a constructor.
    EXPECT_TRUE(view::Init_());
    win.Init(vcore::TRect{10, 10, 300, 200}, vwin::wsTitle | vwin::wsFrame, "Host");
    inst.Init(vcore::TRect{20, 30, 100, 50});
    win.Register(&inst);
    bg.Register(&win);
  }
  ~TViewHost() {
    // The instrument is shut down before the window that holds it; the members themselves are
    // destroyed afterwards, in reverse order of declaration.
    inst.Done();
    win.Done();
  }
  // A point of the instrument in the window's frame coordinates.
  void At(std::int32_t& x, std::int32_t& y) {
    // Works in place: the instrument point becomes absolute, then the window's origin is taken
    // off. The result still includes the frame and title bar, which is what the vtest calls on the
    // window expect. Callers must not convert the same variables twice.
    inst.ConvertToAbs(x, y);
    x -= win.Rect.x;
    y -= win.Rect.y;
  }
  void Click(std::int32_t x, std::int32_t y) {
    At(x, y);
    vtest::Click(&win, x, y);
  }
  void DoubleClick(std::int32_t x, std::int32_t y) {
    At(x, y);
    vtest::DoubleClick(&win, x, y);
  }
  void Move(std::int32_t x, std::int32_t y) {
    At(x, y);
    vtest::MouseMove(&win, x, y);
  }
  // Hands one bubble timer event straight to the instrument, so a test can count ticks exactly
  // without waiting for real time.
  void Tick() {
    vcore::TEvent ev;
    ev.Kind = vcore::evTimerId;
    ev.Code = kBubbleTimerId;
    inst.ReceiveEvent(&ev);
  }
};

// Different x and y values reveal swapped coordinates. The arguments are x, y and then the button
// flags, so a left click at (7, 9) gives {7, 9, 1, 0, 0}.
TEST(InstrumentView, MouseProceduresGetPositionAndButtons) {
  TViewHost h;
  h.inst.Has({kEventMouseDown, kEventMouseUp});
  h.Click(7, 9);
  ASSERT_EQ(h.inst.Calls.size(), 2u);
  EXPECT_EQ(h.inst.Calls[0], (TViewCall{kEventMouseDown, {7, 9, 1, 0, 0}}));
  EXPECT_EQ(h.inst.Calls[1].Event, kEventMouseUp);
  // The right button is the third flag.
  h.inst.Calls.clear();
  std::int32_t x = 3, y = 4;
  h.At(x, y);
  vtest::MousePress(&h.win, x, y, vcore::mbRight);
  vtest::MouseRelease(&h.win, x, y, vcore::mbRight);
  ASSERT_FALSE(h.inst.Calls.empty());
  EXPECT_EQ(h.inst.Calls[0], (TViewCall{kEventMouseDown, {3, 4, 0, 0, 1}}));
}

// The first press of a double click is an ordinary mouse down in both cases. The second one
// becomes a double click if that procedure exists and otherwise a second mouse down. Releases
// leave no trace because no mouse up procedure is set.
TEST(InstrumentView, DoubleClickFallsBackToMouseDown) {
  {
    TViewHost h;
    h.inst.Has({kEventMouseDown});
    h.DoubleClick(5, 5);
    EXPECT_EQ(h.inst.Events(), (std::vector<DWORD>{kEventMouseDown, kEventMouseDown}));
  }
  {
    TViewHost h;
    h.inst.Has({kEventMouseDown, kEventMouseDoubleClick});
    h.DoubleClick(5, 5);
    EXPECT_EQ(h.inst.Events(), (std::vector<DWORD>{kEventMouseDown, kEventMouseDoubleClick}));
    EXPECT_EQ(h.inst.Calls[1].Args, (std::vector<double>{5, 5, 1, 0, 0}));
  }
}

TEST(InstrumentView, KeysReachKeyProceduresOnlyWhileSelected) {
  TViewHost h;
  h.inst.Has({kEventKeyDown, kEventKeyUp});
  h.inst.Options &= ~view::ofSelectable;  // the window does not select it by itself
  vtest::KeyPress(&h.win, 'A', 'a');
  vtest::KeyRelease(&h.win, 'A', 'a');
  EXPECT_TRUE(h.inst.Calls.empty());
  h.inst.Options |= view::ofSelectable;
  h.inst.Select();
  ASSERT_TRUE(h.inst.IsSelected());
  vtest::KeyPress(&h.win, 'A', 'a');
  vtest::KeyRelease(&h.win, 'A', 'a');
  // The procedures receive the character 'a', not the key code 'A' that is passed before it.
  EXPECT_EQ(h.inst.Calls, (std::vector<TViewCall>{{kEventKeyDown, {'a'}}, {kEventKeyUp, {'a'}}}));
}

TEST(InstrumentView, WithoutAccessTheMouseGetsTheRefusedCursor) {
  TViewHost h;
  h.inst.Has({kEventMouseDown});
  h.inst.Bubble = ViewText("help");
  void* block = nullptr;
  rtbase::StorageAllocate(block, sizeof(qk_comp::TACL));
  // StorageAllocate yields raw storage, so the entry is constructed in it by placement new. With
  // the entry {5, 7}, level 3 is refused and level 6 is admitted below.
  h.inst.PACL = new (block) qk_comp::TACL{5, 7};
  h.inst.ACLCount = 1;
  // LoginLevel is global, so its value is kept here and put back at the end for the tests that
  // follow.
  const DWORD level = qk_main::LoginLevel;
  qk_main::LoginLevel = 3;
  // Starting from the arrow proves that the refused cursor was set by the click or the move.
  vgr::SetStockMouse(vgr::smArrow);
  h.Click(5, 5);
  h.Move(6, 6);
  EXPECT_TRUE(h.inst.Calls.empty());
  EXPECT_EQ(vgr::GetStockMouse(), vgr::smRefused);
  EXPECT_EQ(h.inst.BubbleState, bsIdle);
  qk_main::LoginLevel = 6;
  h.Click(5, 5);
  EXPECT_EQ(h.inst.Events(), std::vector<DWORD>{kEventMouseDown});
  qk_main::LoginLevel = level;
}

TEST(InstrumentView, FailingProcedureIsReportedAndTheEventGoesOn) {
  TViewHost h;
  qk_test::CRecordingProject project;
  h.inst.Has({kEventMouseDown});
  h.inst.Failing = kEventMouseDown;
  h.inst.Bubble = ViewText("help");
  h.Move(5, 5);  // the bubble starts waiting
  ASSERT_EQ(h.inst.BubbleState, bsWaiting);
  h.Click(5, 5);
  // The report joins the instrument's name with the error text that Invoke filled in.
  EXPECT_EQ(project.Calls, std::vector<std::string>{"runtime gauge: failed"});
  // The press still reached the bubble help after the failed procedure.
  EXPECT_EQ(h.inst.BubbleState, bsDone);
}

TEST(InstrumentView, BubbleOpensAfterFiveTicksAndClosesAfterFifty) {
  TViewHost h;
  h.inst.Bubble = ViewText("Tlak v kotli");
  h.Move(10, 10);
  EXPECT_EQ(h.inst.BubbleState, bsWaiting);
  EXPECT_EQ(h.inst.BubbleTicks, kBubbleWaitTicks);
  // Four of the five waiting ticks: the bubble must not exist yet, and the next tick opens it.
  for (int i = 0; i < 4; ++i) h.Tick();
  EXPECT_EQ(h.inst.BubbleState, bsWaiting);
  EXPECT_EQ(h.inst.PBubble, nullptr);
  h.Tick();
  ASSERT_EQ(h.inst.BubbleState, bsShown);
  auto* bubble = dynamic_cast<vbubble::CBubble*>(h.inst.PBubble);
  ASSERT_NE(bubble, nullptr);
  EXPECT_STREQ(bubble->Text(), "Tlak v kotli");
  EXPECT_EQ(bubble->Owner, &h.bg);
  // The bubble belongs to the background rather than to the window, and stands first among its
  // children.
  EXPECT_EQ(h.bg.Children().front(), bubble);
  // 49 ticks keep the bubble open and the 50th closes it, which pins the limit from both sides.
  for (int i = 0; i < 49; ++i) h.Tick();
  EXPECT_EQ(h.inst.BubbleState, bsShown);
  h.Tick();
  EXPECT_EQ(h.inst.BubbleState, bsDone);
  EXPECT_EQ(h.inst.PBubble, nullptr);
  // Done: no new bubble until the pointer leaves the view.
  h.Move(11, 11);
  EXPECT_EQ(h.inst.BubbleState, bsDone);
  // Moves the pointer without sending a mouse event; the next tick is what notices that it has
  // left the view.
  vcore::SetMouseXY(0, 0);
  h.Tick();
  EXPECT_EQ(h.inst.BubbleState, bsIdle);

  // Hiding the view takes a shown bubble away and starts afresh.
  h.Move(10, 10);
  for (int i = 0; i < 5; ++i) h.Tick();
  ASSERT_EQ(h.inst.BubbleState, bsShown);
  h.inst.SetVisible(false);
  EXPECT_EQ(h.inst.BubbleState, bsIdle);
  EXPECT_EQ(h.inst.PBubble, nullptr);
  // The empty check has to come first, because front() on an empty list is undefined.
  EXPECT_TRUE(h.bg.Children().empty() || dynamic_cast<vbubble::CBubble*>(h.bg.Children().front()) == nullptr);
  h.inst.SetVisible(true);
}

TEST(InstrumentView, BubbleRunsOnTheFrameworkTimerAndClosesOnAButton) {
  TViewHost h;
  h.inst.Bubble = ViewText("help");
  h.Move(10, 10);
  // Unlike the tick-by-tick test, this one lets the framework's own timer drive the bubble, so it
  // also covers the timer being started.
  ASSERT_TRUE(vtest::PumpUntil([&] { return h.inst.BubbleState == bsShown; }));
  ASSERT_NE(h.inst.PBubble, nullptr);
  h.Click(10, 10);
  EXPECT_EQ(h.inst.BubbleState, bsDone);
  EXPECT_EQ(h.inst.PBubble, nullptr);
  // Hiding the instrument resets the bubble.
  h.inst.BubbleState = bsIdle;
  h.Move(12, 12);
  ASSERT_TRUE(vtest::PumpUntil([&] { return h.inst.BubbleState == bsShown; }));
  h.inst.Hide();
  EXPECT_EQ(h.inst.BubbleState, bsIdle);
  EXPECT_EQ(h.inst.PBubble, nullptr);
}

// Covers both forms of no text: first Bubble as the constructor leaves it, then an allocated
// string of length zero.
TEST(InstrumentView, EmptyBubbleTextNeverStarts) {
  TViewHost h;
  h.Move(10, 10);
  EXPECT_EQ(h.inst.BubbleState, bsIdle);
  h.inst.Bubble = ViewText("");
  h.Move(12, 12);
  EXPECT_EQ(h.inst.BubbleState, bsIdle);
}

// A windowed view that records what it is asked to invalidate.
class CInvalidationSink : public view::CNodeView {
 public:
  std::vector<vcore::TRect> Areas;
  // Records without passing the call on, so Areas holds exactly the rectangles that climbed up to
  // this view, in its own coordinates.
  void InvalidateRect(const vcore::TRect& r) override { Areas.push_back(r); }
};

bool SameRect(const vcore::TRect& a, const vcore::TRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(InstrumentView, WindowLessPaintsThroughTheWindowedAncestor) {
  CInvalidationSink sink;
  CViewRecorder panel, inst;
  sink.Init(vcore::TRect{0, 0, 400, 300});
  panel.Init(vcore::TRect{10, 20, 200, 100});
  inst.Init(vcore::TRect{3, 4, 30, 40});
  sink.Register(&panel);
  panel.Register(&inst);
  panel.SetWindowLess(true);
  inst.SetWindowLess(true);
  // Each window-less level adds its own origin on the way up: x is 1 + 3 + 10 = 14 and y is 2 + 4
  // + 20 = 26, while the size stays 5 x 6.
  inst.InvalidateRect(vcore::TRect{1, 2, 5, 6});
  ASSERT_EQ(sink.Areas.size(), 1u);
  EXPECT_TRUE(SameRect(sink.Areas[0], vcore::TRect{14, 26, 5, 6}));
  // InitGC cannot paint directly: the whole instrument is invalidated there.
  EXPECT_FALSE(inst.InitGC());
  ASSERT_EQ(sink.Areas.size(), 2u);
  // The full instrument starts at its own origin, so only the two offsets count: 3 + 10 = 13 and 4
  // + 20 = 24.
  EXPECT_TRUE(SameRect(sink.Areas[1], vcore::TRect{13, 24, 30, 40}));
  // A panel that stops the climb keeps it.
  panel.Options |= view::ofStopPaintClimb;
  inst.InvalidateRect(vcore::TRect{1, 2, 5, 6});
  // The count is still 2: the request ended at the panel and did not reach the sink.
  EXPECT_EQ(sink.Areas.size(), 2u);
  inst.Done();
  panel.Done();
}

TEST(InstrumentView, RunningOnlyEventsAreSilentOutsideARun) {
  TViewHost h;
  qk_test::CRecordingProject project;
  h.inst.Has({kEventSelect, kEventDeselect, kEventShow, kEventHide, kEventNewPosition});
  // The same steps are performed outside and inside a run, so the running flag is the one
  // difference between the two results.
  const auto exercise = [&] {
    h.inst.SetSelect(true);
    h.inst.SetSelect(false);
    h.inst.InstrumentHide();
    h.inst.InstrumentShow();
    h.inst.NewRect(vcore::TRect{40, 50, 60, 70});
  };
  exercise();
  EXPECT_TRUE(h.inst.Calls.empty());
  // Outside a run the move itself still takes effect; what is left out is the procedure call.
  EXPECT_EQ(h.inst.Position.x, 40);
  project.State |= qk_main::kPmRunning;
  exercise();
  // The new position event comes even though the second pass sets the same rectangle as the first.
  EXPECT_EQ(h.inst.Events(), (std::vector<DWORD>{kEventSelect, kEventDeselect, kEventHide, kEventShow,
                                                 kEventNewPosition}));
  EXPECT_EQ(h.inst.Calls.back().Args, (std::vector<double>{40, 50, 60, 70}));
  // Hidden and disabled, then shown and enabled again.
  h.inst.InstrumentHide();
  EXPECT_FALSE(h.inst.IsVisible());
  EXPECT_TRUE(h.inst.IsDisabled());
  h.inst.InstrumentShow();
  EXPECT_TRUE(h.inst.IsVisible());
  EXPECT_FALSE(h.inst.IsDisabled());
}

// Position refers to the chosen origin of the rectangle, not to its corner: the center gives x =
// 40 + 60 / 2 = 70, and the far edge gives y = 50 + 70 = 120.
TEST(InstrumentView, NewPositionCountsTheOrigin) {
  TViewHost h;
  h.inst.PositionOrigin = {kOriginCenter, kOriginFar};
  h.inst.NewRect(vcore::TRect{40, 50, 60, 70});
  EXPECT_EQ(h.inst.Position.x, 70);
  EXPECT_EQ(h.inst.Position.y, 120);
}

// Takes the whole path from a synthetic event to compiled code: the procedures store their
// arguments in test data, and the test reads those values back.
TEST(InstrumentView, CompiledProceduresReceiveTheEventsValues) {
  ASSERT_TRUE(view::Init_());
  qk_proc_test::CProcCompiler c;
  qk_proc_test::CTestData* px = c.AddReal("px", 0);
  qk_proc_test::CTestData* py = c.AddReal("py", 0);
  qk_proc_test::CTestData* pr = c.AddReal("pr", 0);
  qk_proc_test::CTestData* key = c.AddReal("key", 0);
  qk_proc_test::CProcInstrument inst;
  inst.PCompiler = &c;
  std::string message;
  ASSERT_TRUE(qk_proc_test::ReadProcedures(
      c, inst,
      "procedure OnMouseDown(x, y : longint; l, m, r : boolean); begin px = x; py = y; "
      "if r and not l then pr = 1 end end_procedure; "
      "procedure OnKeyDown(k : longcard); begin key = k end_procedure;",
      &message))
      << message;
  // Done after the procedures have been read and before any event is sent, so that events find the
  // compiled code.
  inst.RemapRPC();
  view::CBackground bg;
  vwin::CWindow win;
  win.Init(vcore::TRect{10, 10, 300, 200}, vwin::wsTitle | vwin::wsFrame, "Host");
  inst.Init(vcore::TRect{20, 30, 100, 50});
  win.Register(&inst);
  bg.Register(&win);
  std::int32_t x = 12, y = 21;
  inst.ConvertToAbs(x, y);
  // Pressing the right button alone makes r true and l false, the one combination for which
  // OnMouseDown sets pr to 1.
  vtest::MousePress(&win, x - win.Rect.x, y - win.Rect.y, vcore::mbRight);
  vtest::MouseRelease(&win, x - win.Rect.x, y - win.Rect.y, vcore::mbRight);
  EXPECT_EQ(qk_proc_test::ValueReal(px->At(0)), 12);
  EXPECT_EQ(qk_proc_test::ValueReal(py->At(0)), 21);
  EXPECT_EQ(qk_proc_test::ValueReal(pr->At(0)), 1);
  // Key procedures run for a selected instrument, so it is selected before the key press.
  inst.Select();
  vtest::KeyPress(&win, 'Q', 'q');
  EXPECT_EQ(qk_proc_test::ValueReal(key->At(0)), 'q');
  inst.Done();
  win.Done();
}

// --- The instrument window -------------------------------------------------------------------

struct TWindowHost {
  view::CBackground bg;
  CViewRecorder inst;
  // Owned by this struct and released in its destructor body, hence before the instrument and the
  // background, which are destroyed as members after it.
  CInstrumentWindow* win = new CInstrumentWindow;
  explicit TWindowHost(bool closeProcedure) {
    EXPECT_TRUE(view::Init_());
    // The procedures are set before the window's Init, so that its options can take the presence
    // of a close procedure into account.
    if (closeProcedure) inst.Has({kEventWindowClose});
    inst.Has({kEventWindowMinimize, kEventWindowMaximize, kEventWindowRestore});
    inst.StateFlags |= sfInWindow;
    inst.Init(vcore::TRect{30, 40, 200, 120});
    win->Init(&inst);
    bg.Register(win);
  }
  ~TWindowHost() {
    if (win) {
      win->Done();
      delete win;
    }
  }
  // Delivers a command to the window directly as a broadcast event, without going through a button
  // or menu.
  void Command(std::uint32_t code) {
    vcore::TEvent ev;
    ev.Kind = vcore::evBroadcast;
    ev.Code = code;
    win->ReceiveEvent(&ev);
  }
};

// The position of an instrument in its own window is where it lies in the
// window's client area (the window's place plus the client offset of its
// frame and title bar), so a window placed for a position gives it back.
TEST(InstrumentWindowTest, ThePositionIsWhereTheClientAreaPlacesTheInstrument) {
  TWindowHost h(false);
  std::int32_t cx = 0, cy = 0;
  h.win->GetClientOffset(cx, cy);
  ASSERT_GT(cy, cx) << "the title bar counts in the client offset";
  // Solves for the window's place: its x plus the client offset plus the instrument's x must give
  // 100. With an offset of 4 and the instrument at 0, the window goes to 96. The same holds for y
  // and 50.
  h.win->NewRect(vcore::TRect{100 - cx - h.inst.Rect.x, 50 - cy - h.inst.Rect.y, h.win->Rect.w, h.win->Rect.h});
  // The rectangle is unchanged; the call is made to have Position worked out again after the
  // window has moved.
  h.inst.NewRect(h.inst.Rect);
  EXPECT_EQ(100, h.inst.Position.x);
  EXPECT_EQ(50, h.inst.Position.y);
}

TEST(InstrumentWindowTest, TheInstrumentFillsTheClientArea) {
  TWindowHost h(false);
  EXPECT_EQ(h.win->Interior, &h.inst);
  EXPECT_EQ(h.inst.Owner, h.win);
  EXPECT_EQ(h.win->Children().front(), &h.inst);
  EXPECT_EQ(h.inst.Resize, view::rsFill);
  const vcore::TRect interior = h.win->InteriorRect();
  // The instrument was initialized as 200 x 120 at (30, 40), but inside the window it takes the
  // interior rectangle.
  EXPECT_TRUE(SameRect(h.inst.Rect, interior));
  EXPECT_TRUE(h.win->Options & view::ofOwnerInPlace);
  // The title is the instrument's name; no close box without OnWindowClose.
  EXPECT_EQ(h.win->WinTitle(), "gauge");
  // An exact comparison, so it also proves that woCloseBox is not among the options.
  EXPECT_EQ(h.win->WindowOptions, kAllWinOptions | woTitleBar | woFrame);
  EXPECT_FALSE(h.win->Style() & vwin::wsSysMenu);
  EXPECT_EQ(h.win->MinSize.x, kWindowMinSide);
  EXPECT_EQ(h.win->MaxSize.y, kWindowMaxSide);
}

TEST(InstrumentWindowTest, OptionsFollowTheClass) {
  TWindowHost h(true);
  EXPECT_TRUE(h.win->WindowOptions & woCloseBox);
  EXPECT_TRUE(h.win->Style() & vwin::wsSysMenu);
  CViewRecorder fixed;
  fixed.InstrumentOptions |= ioFixedSize;
  fixed.Init(vcore::TRect{0, 0, 50, 50});
  CInstrumentWindow w;
  w.Init(&fixed);
  // A fixed size removes both the zoom option and the sizeable style. This instrument has no close
  // procedure either, so the close box is missing again.
  EXPECT_EQ(w.WindowOptions, (kAllWinOptions & ~woZoom) | woTitleBar | woFrame);
  EXPECT_FALSE(w.Style() & vwin::wsSizeable);
  w.Done();
  fixed.Done();
}

// What the instrument answers its window: the title, the options the
// window may offer, and whether transparency is off for it.
TEST(InstrumentWindowTest, TitleOptionsAndTransparencyAnswers) {
  TWindowHost h(false);
  // The constant is the highest index, so the buffer needs one more char for the terminating zero.
  char title[kWinTitleHigh + 1] = "";
  ASSERT_TRUE(h.inst.GetWinTitle(kWinTitleHigh, title));
  EXPECT_STREQ(title, "gauge");
  // A title of its own takes precedence over the instrument's name, which was the answer while
  // WinTitle was not set.
  h.inst.WinTitle = ViewText("Pumpa 1");
  ASSERT_TRUE(h.inst.GetWinTitle(kWinTitleHigh, title));
  EXPECT_STREQ(title, "Pumpa 1");

  DWORD options = 0;
  h.inst.WinOptions = woMove | woMinimize;
  ASSERT_TRUE(h.inst.GetWinOptions(options));
  EXPECT_EQ(options, woMove | woMinimize);
  // The tool window bit is derived from the state flag and added to the answer; WinOptions itself
  // does not contain it.
  h.inst.StateFlags |= sfToolWindow;
  ASSERT_TRUE(h.inst.GetWinOptions(options));
  EXPECT_EQ(options, woMove | woMinimize | woToolWindow);

  // The window's owner decides: the application's background, or any
  // other view.
  view::CNodeView* const saved = qk_main::PBackground;
  qk_main::PBackground = nullptr;
  EXPECT_FALSE(h.inst.TransparencyDisabled());
  qk_main::PBackground = &h.bg;
  EXPECT_TRUE(h.inst.TransparencyDisabled());
  qk_main::PBackground = saved;
  CViewRecorder loose;
  EXPECT_FALSE(loose.TransparencyDisabled()) << "no owner";
}

TEST(InstrumentWindowTest, CloseWithoutProcedureLeavesTheWindowOpen) {
  TWindowHost h(false);
  h.Command(vcore::cmClose);
  // Still being owned by the background shows that the window was not taken down.
  EXPECT_EQ(h.win->Owner, &h.bg);
  EXPECT_TRUE(h.inst.Calls.empty());
}

TEST(InstrumentWindowTest, CloseWithProcedureCallsIt) {
  TWindowHost h(true);
  h.Command(vcore::cmClose);
  EXPECT_EQ(h.inst.Events(), std::vector<DWORD>{kEventWindowClose});
  EXPECT_EQ(h.win->Owner, &h.bg);  // the procedure decides, the window stays
}

// The two restore arguments tell which state was left: {1, 0} after a minimize and {0, 1} after a
// maximize. Restoring between the two steps keeps the states from mixing.
TEST(InstrumentWindowTest, MinimizeMaximizeRestoreCallTheirProcedures) {
  TWindowHost h(false);
  h.win->Minimize();
  h.win->Restore();
  h.win->Maximize();
  h.win->Restore();
  EXPECT_EQ(h.inst.Calls, (std::vector<TViewCall>{{kEventWindowMinimize, {}},
                                                  {kEventWindowRestore, {1, 0}},
                                                  {kEventWindowMaximize, {}},
                                                  {kEventWindowRestore, {0, 1}}}));
}

}  // namespace
