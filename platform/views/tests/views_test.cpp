// Views and windows: routing of synthetic input through Qt's event path,
// selection, mouse capture, painting of window-less views through their
// windowed ancestor, modal runs, geometry, event hooks and views that end
// while their event is routed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "qk/cp1250.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vscreen.h"
#include "views/vshown.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"
#include "w32/window.h"

using namespace qk::literals;

namespace {

using vcore::TRect;

struct Seen {
  std::string who;
  std::uint32_t kind;
  std::int32_t x;
  std::int32_t y;
  std::uint32_t info;
};

std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

// A view that logs the events it receives and paints itself in one colour;
// stops mouse events when told to.
template <typename Base>
class Probe : public Base {
 public:
  Probe(std::string name, vgr::TColor paper, bool stopMouse = true) : name_(std::move(name)), stop_(stopMouse) {
    this->MakeOwnContext(0)->PaperColor = paper;
  }
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind != vcore::evTimer && e->Kind != vcore::evTimerId)
      Log().push_back(Seen{name_, e->Kind, e->X(), e->Y, e->Info});
    if (onEvent) onEvent(e);
    if (e->Kind == 0) return;
    if (stop_ && (e->Kind & (vcore::evMouse | vcore::evKeyboard))) {
      view::CEventHandler::StopEvent(e);
      return;
    }
    Base::ReceiveEvent(e);
  }
  void PaintWindow(const TRect& area) override {
    painted.push_back(area);
    Base::PaintWindow(area);
  }
  void PreviewInput(vcore::TEvent* e) override {
    if (!onPreview) return;
    Log().push_back(Seen{"preview " + name_, e->Kind, e->X(), e->Y, e->Info});
    onPreview(e);
  }
  std::function<void(vcore::TEvent*)> onEvent;
  std::function<void(vcore::TEvent*)> onPreview;
  std::vector<TRect> painted;

 private:
  std::string name_;
  bool stop_;
};

using Leaf = Probe<view::CView>;
using Node = Probe<view::CNodeView>;
using Window = Probe<vwin::CWindow>;

// The scene of most tests: a window, a windowed panel in it, and in the
// panel overlapping windowed and window-less views, a hidden and a disabled
// one, and a window-less node with a window-less child.
struct Scene {
  view::CBackground bg;
  Window win{"win", 0xFFFFFF, false};
  Node panel{"panel", vgr::MakeRGB(230, 230, 230), false};
  Leaf a{"a", vgr::MakeRGB(255, 0, 0)};        // windowed, behind b
  Leaf b{"b", vgr::MakeRGB(0, 0, 255)};        // window-less, in front of a
  Leaf hidden{"hidden", vgr::MakeRGB(0, 0, 0)};
  Leaf disabled{"disabled", vgr::MakeRGB(128, 128, 0)};
  Leaf under{"under", vgr::MakeRGB(0, 160, 0)};  // behind the disabled one
  Node wl{"wl", vgr::MakeRGB(255, 255, 0), false};  // window-less node
  Leaf inner{"inner", vgr::MakeRGB(255, 0, 255)};   // window-less, in wl

  std::int32_t cx = 0, cy = 0;  // the window's client offset

  Scene() {
    win.Init(TRect{50, 40, 320, 240}, vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu, "Scéna"_cz);
    bg.Register(&win);
    panel.Init(TRect{10, 10, 280, 180});
    win.Register(&panel);
    a.Init(TRect{20, 20, 60, 40});
    b.Init(TRect{50, 30, 60, 40});
    b.SetWindowLess(true);
    hidden.Init(TRect{150, 10, 30, 30});
    hidden.Hide();
    disabled.Init(TRect{200, 20, 40, 40});
    disabled.SetDisable(true);
    under.Init(TRect{190, 10, 60, 60});
    wl.Init(TRect{130, 90, 80, 60});
    wl.SetWindowLess(true);
    inner.Init(TRect{10, 10, 30, 20});
    inner.SetWindowLess(true);
    panel.Register(&a);
    panel.RegisterFirst(&b);
    panel.Register(&hidden);
    panel.Register(&disabled);
    panel.Register(&under);
    panel.Register(&wl);
    wl.Register(&inner);
    win.GetClientOffset(cx, cy);
    vtest::WindowImage(&win);  // paints what is pending
    Log().clear();
  }
  // A point of the panel in the window's frame coordinates.
  std::int32_t X(std::int32_t px) const { return cx + 10 + px; }
  std::int32_t Y(std::int32_t py) const { return cy + 10 + py; }
};

class Views : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void SetUp() override { Log().clear(); }
};

TEST_F(Views, ClicksReachTheTopmostVisibleEnabledViewInItsCoordinates) {
  Scene s;
  struct Case {
    std::int32_t px, py;  // panel coordinates
    const char* who;
    std::int32_t x, y;    // in the receiver's coordinates
  };
  const Case cases[] = {
      {60, 40, "b", 10, 10},         // a and b overlap: b is in front
      {25, 25, "a", 5, 5},           // a alone
      {155, 15, "panel", 155, 15},   // under the hidden view: the bare panel
      {205, 25, "under", 15, 15},    // the disabled view lets it through
      {145, 105, "inner", 5, 5},     // window-less child of a window-less node
      {135, 95, "wl", 5, 5},         // the node itself around its child
      {5, 170, "panel", 5, 170},     // a bare spot of the panel
  };
  for (const Case& c : cases) {
    Log().clear();
    vtest::MousePress(&s.win, s.X(c.px), s.Y(c.py));
    ASSERT_FALSE(Log().empty()) << c.who;
    EXPECT_EQ(c.who, Log().front().who) << c.px << "," << c.py;
    EXPECT_EQ(vcore::evMouseDown, Log().front().kind);
    EXPECT_EQ(c.x, Log().front().x) << c.who;
    EXPECT_EQ(c.y, Log().front().y) << c.who;
    EXPECT_EQ(vcore::mbLeft, Log().front().info & 0xFF);
  }
  // Outside the panel the window's client area gets it, in client coordinates.
  Log().clear();
  vtest::MousePress(&s.win, s.cx + 300, s.cy + 200, vcore::mbRight);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ("win", Log().front().who);
  EXPECT_EQ(300, Log().front().x);
  EXPECT_EQ(vcore::mbRight, Log().front().info & 0xFF);
}

TEST_F(Views, InputGivenAsTheUsersGoesByScreenPositionOrToTheSelectedView) {
  Scene s;
  struct Case {
    std::int32_t px, py;  // panel coordinates
    const char* who;
    std::int32_t x, y;    // in the receiver's coordinates
  };
  const Case cases[] = {
      {60, 40, "b", 10, 10}, {25, 25, "a", 5, 5}, {145, 105, "inner", 5, 5}, {205, 25, "under", 15, 15}};
  for (const Case& c : cases) {
    Log().clear();
    std::int32_t x = c.px, y = c.py;
    s.panel.ConvertToAbs(x, y);
    vcore::TEvent ev;
    ev.Kind = vcore::evMouseUp;
    ev.Code = static_cast<std::uint32_t>(x);
    ev.Y = y;
    ev.Info = vcore::mbRight;
    ASSERT_TRUE(view::RouteUserInput(ev)) << c.who;
    ASSERT_EQ(1u, Log().size()) << c.who;
    EXPECT_EQ(c.who, Log()[0].who);
    EXPECT_EQ(vcore::evMouseUp, Log()[0].kind);
    EXPECT_EQ(c.x, Log()[0].x) << c.who;
    EXPECT_EQ(c.y, Log()[0].y) << c.who;
    EXPECT_EQ(vcore::mbRight, Log()[0].info);
    std::int32_t mx = 0, my = 0;
    vcore::GetMouseXY(mx, my);
    EXPECT_EQ(x, mx);
    EXPECT_EQ(y, my);
  }
  // A view that holds the mouse gets it wherever it is.
  s.a.BeginCaptureMouse();
  Log().clear();
  std::int32_t x = 220, y = 30;
  s.panel.ConvertToAbs(x, y);
  vcore::TEvent move;
  move.Kind = vcore::evMouseMove;
  move.Code = static_cast<std::uint32_t>(x);
  move.Y = y;
  ASSERT_TRUE(view::RouteUserInput(move));
  s.a.EndCaptureMouse();
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ("a", Log().front().who);
  EXPECT_EQ(200, Log().front().x);

  // Keys go to the selected view of the active window.
  s.a.Select();
  Log().clear();
  vcore::TEvent key;
  key.Kind = vcore::evKeyDown;
  key.Code = vcore::MakeKeyCode('Q', 'q');
  ASSERT_TRUE(view::RouteUserInput(key));
  ASSERT_EQ(1u, Log().size());
  EXPECT_EQ("a", Log()[0].who);

  // Off every window, and kinds that are no input, reach nobody.
  Log().clear();
  vcore::TEvent off;
  off.Kind = vcore::evMouseDown;
  off.Code = 5;
  off.Y = 5;
  EXPECT_FALSE(view::RouteUserInput(off));
  vcore::TEvent command;
  command.Kind = vcore::evCommand;
  command.Code = vcore::cmOK;
  EXPECT_FALSE(view::RouteUserInput(command));
  EXPECT_TRUE(Log().empty());
}

TEST_F(Views, AHeldButtonRepeatsUntilReleased) {
  Scene s;
  vtest::MousePress(&s.win, s.X(25), s.Y(25));
  const auto autos = [] {
    int n = 0;
    for (const Seen& e : Log()) n += e.who == "a" && e.kind == vcore::evMouseAuto;
    return n;
  };
  ASSERT_TRUE(vtest::PumpUntil([&] { return autos() >= 2; }));
  EXPECT_EQ(vcore::mbLeft, Log().back().info & 0xFF);
  vtest::MouseRelease(&s.win, s.X(25), s.Y(25));
  const int after = autos();
  const std::int64_t until = vtest::NowMs() + 200;
  vtest::PumpUntil([&] { return vtest::NowMs() > until; });
  EXPECT_EQ(after, autos());
}

TEST_F(Views, UnstoppedEventsGoOnToTheOwnerInItsCoordinates) {
  Scene s;
  vtest::MousePress(&s.win, s.X(135), s.Y(95));  // wl does not stop it
  ASSERT_EQ(3u, Log().size());
  EXPECT_EQ("wl", Log()[0].who);
  EXPECT_EQ("panel", Log()[1].who);
  EXPECT_EQ(135, Log()[1].x);
  EXPECT_EQ(95, Log()[1].y);
  EXPECT_EQ("win", Log()[2].who);
  EXPECT_EQ(145, Log()[2].x);
}

TEST_F(Views, DoubleClicksCarryTheirButtonsAndWheelItsDelta) {
  Scene s;
  vtest::DoubleClick(&s.win, s.X(25), s.Y(25));
  bool sawDouble = false;
  for (const Seen& e : Log()) {
    if (e.who == "a" && e.kind == vcore::evMouseDown && (e.info >> 8) == vcore::mbLeft) sawDouble = true;
  }
  EXPECT_TRUE(sawDouble);
  Log().clear();
  vtest::Wheel(&s.win, s.X(25), s.Y(25), -120);
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(vcore::evMouseWheel, Log().front().kind);
  EXPECT_EQ(static_cast<std::uint32_t>(-120), Log().front().info);
}

TEST_F(Views, MouseEventsCarryTheKeysHeldInTheirModifierWord) {
  const struct {
    std::uint32_t held;
  } cases[] = {{0}, {vcore::kcShift}, {vcore::kcCtrl}, {vcore::kcAlt}, {vcore::kcShift | vcore::kcCtrl}};
  for (const auto& c : cases) {
    Scene s;
    vtest::MousePress(&s.win, s.X(25), s.Y(25), vcore::mbLeft, c.held);
    vtest::MouseMove(&s.win, s.X(27), s.Y(25), vcore::mbLeft, c.held);
    vtest::MouseRelease(&s.win, s.X(27), s.Y(25), vcore::mbLeft, c.held);
    std::uint32_t kinds = 0;
    for (const Seen& e : Log()) {
      if (e.who != "a") continue;
      vcore::TEvent ev;
      ev.Info = e.info;
      kinds |= e.kind;
      EXPECT_EQ(ev.Modifiers(), c.held) << e.kind;
      if (e.kind != vcore::evMouseMove) {
        EXPECT_EQ(ev.Button(), vcore::mbLeft) << e.kind;
      }
    }
    EXPECT_EQ(kinds & (vcore::evMouseDown | vcore::evMouseUp | vcore::evMouseMove),
              vcore::evMouseDown | vcore::evMouseUp | vcore::evMouseMove);
  }
}

TEST_F(Views, DroppedTextReachesTheViewUnderThePoint) {
  Scene s;
  std::string dropped;
  int dragging = 0;
  s.a.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind == vcore::evDragDrop && e->Info == vcore::ddTextDropped) dropped = static_cast<const char*>(e->Data);
    if (e->Kind == vcore::evDragDrop && e->Info == vcore::ddDragging) ++dragging;
  };
  vtest::DropText(&s.win, s.X(25), s.Y(25), "Čerpadlo 3"_cz);
  EXPECT_EQ(std::string("Čerpadlo 3"_cz), dropped);
  EXPECT_GE(dragging, 1);
}

// The first view that an event of the kind reached (its target; owners
// see it afterwards while it is unstopped).
const Seen* FirstOfKind(std::uint32_t kind) {
  for (const Seen& e : Log())
    if (e.kind == kind) return &e;
  return nullptr;
}

TEST_F(Views, ADragStartedByAViewGoesByPositionAndDropsItsTextAtTheRelease) {
  Scene s;
  // a starts the drag on its press and holds the mouse, as a source does.
  s.a.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind == vcore::evMouseDown) {
      s.a.BeginCaptureMouse();
      EXPECT_TRUE(view::StartDrag(&s.a, "Ventil č. 2"_cz));
    }
  };
  std::string dropped;
  s.under.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind == vcore::evDragDrop && e->Info == vcore::ddTextDropped) dropped = static_cast<const char*>(e->Data);
  };
  vtest::MousePress(&s.win, s.X(25), s.Y(25));
  ASSERT_TRUE(view::Dragging());

  // Over the window-less child of the window-less node, in its coordinates;
  // the view holding the mouse gets no move.
  Log().clear();
  vtest::MouseMove(&s.win, s.X(145), s.Y(105), vcore::mbLeft);
  const Seen* over = FirstOfKind(vcore::evDragDrop);
  ASSERT_NE(nullptr, over);
  EXPECT_EQ("inner", over->who);
  EXPECT_EQ(5, over->x);
  EXPECT_EQ(5, over->y);
  EXPECT_EQ(vcore::ddDragging, over->info);
  EXPECT_EQ(nullptr, FirstOfKind(vcore::evMouseMove));

  // Released over a view behind a disabled one: the drop reaches it instead
  // of the release, and the drag is over.
  Log().clear();
  vtest::MouseRelease(&s.win, s.X(195), s.Y(15));
  const Seen* drop = FirstOfKind(vcore::evDragDrop);
  ASSERT_NE(nullptr, drop);
  EXPECT_EQ("under", drop->who);
  EXPECT_EQ(5, drop->x);
  EXPECT_EQ(5, drop->y);
  EXPECT_EQ(vcore::ddTextDropped, drop->info);
  EXPECT_EQ(std::string("Ventil č. 2"_cz), dropped);
  EXPECT_EQ(nullptr, FirstOfKind(vcore::evMouseUp));
  EXPECT_FALSE(view::Dragging());

  // Afterwards moves are moves again, and go to the view holding the mouse.
  Log().clear();
  vtest::MouseMove(&s.win, s.X(145), s.Y(105));
  EXPECT_EQ(nullptr, FirstOfKind(vcore::evDragDrop));
  const Seen* move = FirstOfKind(vcore::evMouseMove);
  ASSERT_NE(nullptr, move);
  EXPECT_EQ("a", move->who);
  s.a.EndCaptureMouse();
}

TEST_F(Views, ADragReachesAnotherWindowAndDropsThere) {
  Scene s;
  Window other{"other", 0xFFFFFF};
  other.Init(TRect{400, 40, 200, 150}, vwin::wsTitle | vwin::wsFrame, "Druhé"_cz);
  s.bg.Register(&other);
  std::int32_t ox = 0, oy = 0;
  other.GetClientOffset(ox, oy);
  vtest::WindowImage(&other);
  std::string dropped;
  other.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind == vcore::evDragDrop && e->Info == vcore::ddTextDropped) dropped = static_cast<const char*>(e->Data);
  };
  ASSERT_TRUE(view::StartDrag(&s.a, "Nádrž"_cz));
  Log().clear();
  vtest::MouseMove(&other, ox + 30, oy + 20, vcore::mbLeft);
  vtest::MouseRelease(&other, ox + 30, oy + 20);
  ASSERT_EQ(2u, Log().size());
  EXPECT_EQ("other", Log()[0].who);
  EXPECT_EQ(vcore::ddDragging, Log()[0].info);
  EXPECT_EQ(30, Log()[1].x);
  EXPECT_EQ(20, Log()[1].y);
  EXPECT_EQ(std::string("Nádrž"_cz), dropped);
  EXPECT_FALSE(view::Dragging());
  other.Done();
}

TEST_F(Views, ADragIsRefusedOrCancelledWithoutADrop) {
  Scene s;
  Leaf loose{"loose", 0};  // in no window
  EXPECT_FALSE(view::StartDrag(&s.a, nullptr));
  EXPECT_FALSE(view::StartDrag(&loose, "x"));
  EXPECT_FALSE(view::StartDrag(nullptr, "x"));
  EXPECT_FALSE(view::Dragging());
  ASSERT_TRUE(view::StartDrag(&s.a, "x"));
  EXPECT_FALSE(view::StartDrag(&s.b, "y"));  // one drag at a time
  // A right release does not end it.
  vtest::MouseRelease(&s.win, s.X(25), s.Y(25), vcore::mbRight);
  EXPECT_TRUE(view::Dragging());
  view::CancelDrag();
  EXPECT_FALSE(view::Dragging());
  Log().clear();
  vtest::MouseMove(&s.win, s.X(25), s.Y(25), vcore::mbLeft);
  vtest::MouseRelease(&s.win, s.X(25), s.Y(25));
  EXPECT_EQ(nullptr, FirstOfKind(vcore::evDragDrop));
  ASSERT_NE(nullptr, FirstOfKind(vcore::evMouseUp));
  EXPECT_EQ("a", FirstOfKind(vcore::evMouseUp)->who);
}

TEST_F(Views, ShiftViewMovesTheShownPixels) {
  Scene s;
  ASSERT_TRUE(s.under.InitGC());
  vgr::SetGCPaperColor(vgr::MakeRGB(1, 2, 3));
  vgr::Rectangle(40, 0, 20, 60);  // a stripe along the right edge
  s.under.DoneGC();
  const auto at = [&](std::int32_t ux) { return vtest::WindowImage(&s.win).pixel(s.X(190 + ux), s.Y(10 + 30)) & 0xFFFFFF; };
  ASSERT_EQ(0x010203u, at(45));
  s.under.ShiftView(-30, 0);
  EXPECT_EQ(0x010203u, at(15));  // moved
  EXPECT_NE(0x010203u, at(45));  // uncovered and painted again
}

// A shift paints first what is pending in its area only: views invalidated
// elsewhere, whose area all round would cover the shifted view, wait, and
// the view's pixels move as they were.
TEST_F(Views, AShiftLeavesWhatIsPendingElsewhereForLater) {
  Scene s;
  ASSERT_TRUE(s.under.InitGC());
  const vgr::TColor paper = vgr::GetGCPaperColor();
  vgr::SetGCPaperColor(vgr::MakeRGB(1, 2, 3));
  vgr::Rectangle(0, 0, 20, 60);  // a stripe along the left edge
  vgr::SetGCPaperColor(paper);  // the view's own paint stays green
  s.under.DoneGC();
  s.a.InvalidateView();
  s.wl.InvalidateView();
  s.under.ShiftView(30, 0);
  // Below the disabled view, which lies over the under view's right part.
  const QImage shifted = vtest::WindowImage(&s.win);
  EXPECT_EQ(0x010203u, shifted.pixel(s.X(190 + 40), s.Y(10 + 55)) & 0xFFFFFF);  // moved
  EXPECT_NE(0x010203u, shifted.pixel(s.X(190 + 10), s.Y(10 + 55)) & 0xFFFFFF);  // uncovered, painted again
}

TEST_F(Views, OffXorRectTakesAwayTrackingRectanglesCrossingAnArea) {
  Scene s;
  const QImage before = vtest::WindowImage(&s.win);
  s.panel.AddXorRect(TRect{5, 100, 50, 50}, 0xFFFFFF);
  s.panel.AddXorRect(TRect{200, 100, 30, 30}, 0xFFFFFF);
  EXPECT_FALSE(vtest::SameImage(vtest::WindowImage(&s.win), before));
  s.panel.OffXorRect(TRect{0, 90, 100, 20});  // crosses the first only
  ASSERT_EQ(1u, s.panel.XorRects().size());
  EXPECT_EQ(200, s.panel.XorRects()[0].first.x);
  s.panel.OffXorRect(TRect{0, 0, 300, 300});
  EXPECT_TRUE(s.panel.XorRects().empty());
  EXPECT_TRUE(vtest::SameImage(vtest::WindowImage(&s.win), before));
}

TEST_F(Views, FocusMovesRoundTheSelectableSiblings) {
  Scene s;
  s.a.Select();
  s.a.NextView();  // a's next visible, enabled sibling: under (hidden and disabled are skipped)
  EXPECT_TRUE(s.under.IsSelected());
  EXPECT_FALSE(s.a.IsSelected());
  s.under.PrevView();
  EXPECT_TRUE(s.a.IsSelected());
}

TEST_F(Views, PostedMessagesReachTheViewThroughItsWindowHandle) {
  Scene s;
  struct Msg : view::CView {
    int got = 0;
    qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM, qk::LPARAM, qk::LRESULT& r) override {
      r = 0;
      got += msg == w32::WM_USER + 9;
      return 1;
    }
  } v;
  v.Init(TRect{0, 0, 10, 10});
  s.panel.Register(&v);
  ASSERT_NE(nullptr, v.GetWndHandle());
  w32::PostMessageW(v.GetWndHandle(), w32::WM_USER + 9, 0, 0);
  EXPECT_TRUE(vtest::PumpUntil([&] { return v.got == 1; }));
}

TEST_F(Views, SettingsNotificationsGoDownToEveryChildUntilOneTakesThem) {
  Scene s;
  std::vector<std::string> seen;
  s.a.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind == vcore::evSettings) seen.push_back("a");
  };
  s.inner.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind != vcore::evSettings) return;
    seen.push_back("inner");
    if (e->Code == 830) view::CEventHandler::StopEvent(e);
  };
  s.under.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind == vcore::evSettings) seen.push_back("under");
  };
  // Raised on the background, as the core raises a login change.
  s.bg.MakeEvent(vcore::evSettings, 829);
  ASSERT_TRUE(vtest::PumpUntil([&] { return seen.size() >= 3; }));
  EXPECT_EQ(std::vector<std::string>({"a", "under", "inner"}), seen);
  seen.clear();
  // A view that takes one keeps it from the views after it and the node's
  // own handling.
  vcore::TEvent e;
  e.Kind = vcore::evSettings;
  e.Code = 830;
  s.wl.ReceiveEvent(&e);
  EXPECT_EQ(0u, e.Kind);
  EXPECT_EQ(std::vector<std::string>({"inner"}), seen);
}

TEST_F(Views, KeysReachOnlyTheSelectedViewWithTheirKinds) {
  Scene s;
  s.a.Select();
  EXPECT_TRUE(s.a.IsSelected());
  EXPECT_EQ(&s.a, s.panel.Current);
  vtest::KeyPress(&s.win, 'Q', 'q');
  vtest::KeyPress(&s.win, 'Q', 'q', 0, true);
  vtest::KeyRelease(&s.win, 'Q', 'q');
  ASSERT_EQ(3u, Log().size());
  for (const Seen& e : Log()) EXPECT_EQ("a", e.who);
  EXPECT_EQ(vcore::evKeyDown, Log()[0].kind);
  EXPECT_EQ(vcore::evKeyRepeat, Log()[1].kind);
  EXPECT_EQ(vcore::evKeyUp, Log()[2].kind);
  EXPECT_EQ(vcore::MakeKeyCode('Q', 'q'), static_cast<std::uint32_t>(Log()[0].x));
  // Selecting another view deselects the first.
  s.under.Select();
  EXPECT_FALSE(s.a.IsSelected());
  Log().clear();
  vtest::KeyPress(&s.win, vcore::VK_F5, 0, vcore::kcShift);
  ASSERT_EQ(1u, Log().size());
  EXPECT_EQ("under", Log()[0].who);
  EXPECT_EQ(vcore::MakeKeyCode(vcore::VK_F5, 0, vcore::kcShift), static_cast<std::uint32_t>(Log()[0].x));
}

TEST_F(Views, OwnersPreviewInputOutermostFirstAndMayKeepItFromTheirParts) {
  Scene s;
  s.win.onPreview = [](vcore::TEvent*) {};
  s.wl.onPreview = [](vcore::TEvent*) {};
  vtest::MousePress(&s.win, s.X(145), s.Y(105));  // inner, in wl, in the panel
  std::vector<std::string> who;
  for (const Seen& e : Log()) who.push_back(e.who);
  EXPECT_EQ((std::vector<std::string>{"preview win", "preview wl", "inner"}), who);
  EXPECT_EQ(5, Log()[0].x) << "the position is still the target's";
  // An owner that stops it: neither the target nor any owner gets it.
  Log().clear();
  s.wl.onPreview = [](vcore::TEvent* e) { view::CEventHandler::StopEvent(e); };
  vtest::MousePress(&s.win, s.X(145), s.Y(105));
  who.clear();
  for (const Seen& e : Log()) who.push_back(e.who);
  EXPECT_EQ((std::vector<std::string>{"preview win", "preview wl"}), who);
  // Keys to a selected part too.
  s.inner.Select();
  Log().clear();
  vtest::KeyPress(&s.win, 'Q', 'q');
  who.clear();
  for (const Seen& e : Log()) who.push_back(e.who);
  EXPECT_EQ((std::vector<std::string>{"preview win", "preview wl"}), who);
}

TEST_F(Views, ACapturedMouseStaysWithItsView) {
  Scene s;
  s.a.BeginCaptureMouse();
  EXPECT_EQ(&s.a, view::MouseCapture());
  vtest::MouseMove(&s.win, s.X(220), s.Y(30));  // over the disabled and the under view
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ("a", Log().front().who);
  EXPECT_EQ(200, Log().front().x);
  EXPECT_EQ(10, Log().front().y);
  s.a.EndCaptureMouse();
  Log().clear();
  vtest::MouseMove(&s.win, s.X(220), s.Y(30));
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ("under", Log().front().who);
}

TEST_F(Views, AWindowLessViewRepaintsThroughItsFirstWindowedAncestor) {
  Scene s;
  s.panel.painted.clear();
  s.inner.InvalidateRect(TRect{1, 2, 3, 4});
  vtest::WindowImage(&s.win);
  ASSERT_EQ(1u, s.panel.painted.size());
  const TRect r = s.panel.painted[0];
  EXPECT_EQ(130 + 10 + 1, r.x);  // shifted by both positions
  EXPECT_EQ(90 + 10 + 2, r.y);
  EXPECT_EQ(3, r.w);
  EXPECT_EQ(4, r.h);
  ASSERT_FALSE(s.inner.painted.empty());
  EXPECT_EQ(1, s.inner.painted.back().x);
  EXPECT_EQ(2, s.inner.painted.back().y);
  // Its window handle is the windowed ancestor's.
  EXPECT_EQ(s.panel.GetWndHandle(), s.inner.GetWndHandle());
  EXPECT_NE(s.a.GetWndHandle(), s.panel.GetWndHandle());
}

// The parts of a view that nothing of its window lies over: what lies in
// front of it or of an owner and the owner's edge take theirs away; a
// hidden view in front takes nothing.
TEST_F(Views, ShownPartsLeaveOutWhatThePaintingPutsOverTheView) {
  Scene s;
  Leaf lid{"lid", vgr::MakeRGB(10, 10, 10)};  // in front of the window-less node
  lid.Init(TRect{120, 100, 30, 30});
  s.panel.RegisterFirst(&lid);
  Leaf edge{"edge", vgr::MakeRGB(20, 20, 20)};  // reaches out of the panel
  edge.Init(TRect{260, 170, 40, 40});
  s.panel.Register(&edge);
  Leaf behindHidden{"behind", vgr::MakeRGB(30, 30, 30)};
  behindHidden.Init(TRect{150, 10, 30, 30});
  s.panel.Register(&behindHidden);
  const auto shows = [](view::CView& v, std::int32_t x, std::int32_t y) {
    for (const TRect& r : view::ShownParts(&v))
      if (x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h) return true;
    return false;
  };
  struct Case {
    view::CView* v;
    std::int32_t x, y;  // the view's coordinates
    bool shown;
  };
  const Case cases[] = {
      {&s.a, 5, 5, true},          {&s.a, 35, 15, false},  // b lies over a's right part
      {&s.a, 35, 5, true},         {&s.a, 5, 32, true},
      {&s.under, 5, 5, true},      {&s.under, 15, 15, false},  // the disabled view paints over it
      {&s.inner, 5, 5, false},     {&s.inner, 15, 5, true},    // lid lies over its owner wl
      {&edge, 5, 5, true},         {&edge, 25, 5, false},      // past the panel's edge
      {&behindHidden, 5, 5, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.shown, shows(*c.v, c.x, c.y)) << c.v->Rect.x << "," << c.v->Rect.y << " at " << c.x << "," << c.y;
  // Within the area only, and none for a view that does not show.
  for (const TRect& r : view::ShownParts(&edge)) EXPECT_LE(r.x + r.w, 20);
  EXPECT_TRUE(view::ShownParts(&s.hidden).empty());
  s.b.Hide();
  EXPECT_TRUE(shows(s.a, 35, 15));
}

TEST_F(Views, TheWindowPictureShowsWhatWasPainted) {
  Scene s;
  const QImage img = vtest::WindowImage(&s.win);
  ASSERT_EQ(320, img.width());
  const auto at = [&](std::int32_t px, std::int32_t py) { return img.pixel(s.X(px), s.Y(py)) & 0xFFFFFF; };
  EXPECT_EQ(0x0000FFu, at(60, 40));   // b over a
  EXPECT_EQ(0xFF0000u, at(25, 25));   // a
  EXPECT_EQ(0xE6E6E6u, at(155, 15));  // the hidden view leaves the panel
  EXPECT_EQ(0xFF00FFu, at(145, 105)); // inner in wl
  EXPECT_EQ(0xFFFF00u, at(135, 95));  // wl
  // Immediate painting between InitGC and DoneGC.
  ASSERT_TRUE(s.a.InitGC());
  vgr::SetGCPaperColor(vgr::MakeRGB(0, 255, 0));
  vgr::Rectangle(0, 0, 5, 5);
  s.a.DoneGC();
  EXPECT_EQ(0x00FF00u, vtest::WindowImage(&s.win).pixel(s.X(20), s.Y(20)) & 0xFFFFFF);
  // Settings changed while painting end with the paint on a stock context
  // (the next view of its kind paints as before) and stay on a view's own.
  {
    view::CView plain;
    plain.Init(TRect{240, 120, 20, 20});
    s.panel.Register(&plain);
    const vgr::TGContext* stock = vcore::GCArray(plain.GCKind);
    ASSERT_EQ(plain.GetPGContext(plain.GCKind), stock) << "a plain view paints on its kind's stock context";
    const vgr::TColor paper = stock->PaperColor;
    const vgr::HFONT font = stock->Font;
    ASSERT_TRUE(plain.InitGC());
    vgr::SetGCPaperColor(paper ^ 0xFFFFFF);
    vgr::SetGCFont(vgr::SmallFont());
    EXPECT_EQ(stock->PaperColor, paper ^ 0xFFFFFF) << "the paint sees what it set";
    plain.DoneGC();
    EXPECT_EQ(stock->PaperColor, paper);
    EXPECT_EQ(stock->Font, font);
    view::CView own;
    own.MakeOwnContext(view::gckDefault);
    vgr::TGContext* mine = own.GetPGContext(own.GCKind);
    const vgr::TContextHold hold = vgr::EnterPaintContext(mine);
    vgr::SetGCPaperColor(vgr::MakeRGB(1, 2, 3));
    vgr::LeavePaintContext(hold);
    EXPECT_EQ(mine->PaperColor, vgr::MakeRGB(1, 2, 3));
    EXPECT_EQ(vgr::GetPGraphicsContext(), hold.Previous);
  }
  // A paint nested in another (as a flush while the view paints) gives
  // back the context the outer paint made current, not the view's own.
  ASSERT_TRUE(s.a.InitGC());
  vgr::TGContext own = *vgr::GetPGraphicsContext();
  vgr::SetGContext(&own);
  ASSERT_TRUE(s.a.InitGC());
  EXPECT_NE(vgr::GetPGraphicsContext(), &own);
  s.a.DoneGC();
  EXPECT_EQ(vgr::GetPGraphicsContext(), &own);
  vgr::TGContext* before = nullptr;
  s.a.DoneGC();
  before = vgr::GetPGraphicsContext();
  EXPECT_NE(before, &own) << "the outermost DoneGC gives back what was current before it";
  // A hidden view cannot paint.
  EXPECT_FALSE(s.hidden.InitGC());
  // The picture as a whole (the title's text compared tolerantly).
  const std::string golden = std::string(QK_TEST_DATA_DIR) + "/golden/window.png";
  const char* u = std::getenv("QK_UPDATE_GOLDEN");
  if (u && std::string(u) == "1") {
    ASSERT_TRUE(vtest::SavePng(img, golden));
  } else {
    EXPECT_TRUE(vtest::SameImage(img, vtest::LoadPng(golden), 48, 0.01));
  }
}

TEST_F(Views, RunModalReturnsTheCommandOfTheClickedViewWhileTheLoopFlows) {
  view::CBackground bg;
  Window dlg{"dlg", 0xFFFFFF, false};
  dlg.Init(TRect{0, 0, 200, 120}, vwin::wsTitle | vwin::wsFrame | vwin::wsHidden, "Dialog");
  Leaf ok{"ok", vgr::MakeRGB(0, 128, 0)};
  ok.Init(TRect{20, 20, 60, 24});
  ok.onEvent = [&](vcore::TEvent* e) {
    if (e->Kind == vcore::evMouseUp) view::CEventHandler::Send(ok.GetTop(), vcore::evBroadcast, vcore::cmOK);
  };
  dlg.Register(&ok);

  // Timers and posted messages keep flowing in the modal loop.
  Leaf ticker{"ticker", 0};
  int ticks = 0, messages = 0;
  ticker.onEvent = [&](vcore::TEvent* e) { ticks += e->Kind == vcore::evTimer; };
  ASSERT_TRUE(view::RegisterTimer(&ticker, 5));
  struct Poster : view::CEventHandler {
    int* count;
    qk::BOOL ReceiveMsg(qk::UINT msg, qk::WPARAM, qk::LPARAM, qk::LRESULT& r) override {
      r = 0;
      if (msg == w32::WM_USER + 7) ++*count;
      return 1;
    }
  } poster;
  poster.count = &messages;
  ASSERT_TRUE(poster.CreatePeerWindow());
  w32::PostMessageW(poster.GetHWnd(), w32::WM_USER + 7, 0, 0);

  QImage seen;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (ticks < 3 || messages < 1 || !seen.isNull()) return;
    seen = vtest::WindowImage(&dlg);
    std::int32_t cx = 0, cy = 0;
    dlg.GetClientOffset(cx, cy);
    vtest::Click(&dlg, cx + 30, cy + 30);
  });
  poll.start(2);
  const std::uint32_t result = bg.RunModal(&dlg, view::rmCenterScreen);
  poll.stop();
  view::ForgetTimer(&ticker);
  EXPECT_EQ(vcore::cmOK, result);
  EXPECT_GE(ticks, 3);
  EXPECT_EQ(1, messages);
  EXPECT_EQ(nullptr, dlg.Owner);  // RunModal registered it and forgot it again
  ASSERT_FALSE(seen.isNull());
  std::int32_t cx = 0, cy = 0;
  dlg.GetClientOffset(cx, cy);
  EXPECT_EQ(0x008000u, seen.pixel(cx + 30, cy + 30) & 0xFFFFFF);
  EXPECT_EQ((1280 - 200) / 2, dlg.Rect.x);  // centred on the screen
}

// A window run modally from inside another window is a desktop window of
// its own: it runs from the background, the top-level window of its own
// input; a place given as it lies stays where it was on the screen.
TEST_F(Views, AWindowRunFromInsideAnotherWindowIsADesktopWindowOfItsOwn) {
  view::CBackground bg;
  Window main{"main", 0xFFFFFF, false};
  main.Init(TRect{100, 50, 400, 300}, vwin::wsTitle | vwin::wsFrame, "Main");
  bg.Register(&main);
  main.Show();
  std::int32_t ax = 0, ay = 0;
  main.ConvertToAbs(ax, ay);
  Window dlg{"dlg", 0xFFFFFF, false};
  dlg.Init(TRect{10, 20, 120, 80}, vwin::wsTitle | vwin::wsFrame | vwin::wsHidden, "Dialog");
  view::CView* owner = nullptr;
  view::CView* top = nullptr;
  QTimer::singleShot(5, [&] {
    owner = dlg.Owner;
    top = dlg.GetTop();
    view::CEventHandler::Send(&dlg, vcore::evBroadcast, vcore::cmOK);
  });
  EXPECT_EQ(vcore::cmOK, main.RunModal(&dlg, view::rmAsIs));
  EXPECT_EQ(&bg, owner);
  EXPECT_EQ(&dlg, top);
  EXPECT_EQ(ax + 10, dlg.Rect.x);
  EXPECT_EQ(ay + 20, dlg.Rect.y);
  EXPECT_EQ(nullptr, dlg.Owner);
}

// Centred on its owner, a box run from a window is centred on that
// window, whatever window lies first on the desktop; centred over a window
// near the screen's corner it stays whole in the desktop's work area.
TEST_F(Views, ABoxCentredOnItsOwnerStaysOverItsOwnWindowAndOnTheScreen) {
  view::CBackground bg;
  Window main{"main", 0xFFFFFF, false};
  main.Init(TRect{100, 50, 400, 300}, vwin::wsTitle | vwin::wsFrame, "Main");
  bg.Register(&main);
  main.Show();
  Window corner{"corner", 0xFFFFFF, false};
  corner.Init(TRect{1100, 900, 260, 224}, vwin::wsTitle | vwin::wsFrame, "Corner");
  bg.RegisterFirst(&corner);  // the desktop's first window
  corner.Show();
  const auto run = [&](view::CNodeView& from) {
    Window dlg{"dlg", 0xFFFFFF, false};
    dlg.Init(TRect{0, 0, 200, 120}, vwin::wsTitle | vwin::wsFrame | vwin::wsHidden, "Dialog");
    TRect placed;
    QTimer::singleShot(5, [&] {
      placed = dlg.Rect;
      view::CEventHandler::Send(&dlg, vcore::evBroadcast, vcore::cmOK);
    });
    EXPECT_EQ(vcore::cmOK, from.RunModal(&dlg, view::rmCenterOwner));
    return placed;
  };
  const TRect overMain = run(main);
  EXPECT_EQ(100 + (400 - 200) / 2, overMain.x);
  EXPECT_EQ(50 + (300 - 120) / 2, overMain.y);
  const TRect overCorner = run(bg);
  TRect area;
  vgr::GetWorkArea(area.x, area.y, area.w, area.h);
  EXPECT_EQ(area.x + area.w - 200, overCorner.x);
  EXPECT_EQ(area.y + area.h - 120, overCorner.y);
}

TEST_F(Views, AModalRunEndsWhenItsWindowEndsOrIsClosed) {
  view::CBackground bg;
  for (const bool close : {false, true}) {
    Window dlg{"dlg", 0xFFFFFF, false};
    dlg.Init(TRect{0, 0, 100, 80}, vwin::wsTitle | vwin::wsFrame, "x");
    QTimer::singleShot(5, [&] {
      if (close) {
        vcore::TEvent e;
        e.Kind = vcore::evBroadcast;
        e.Code = vcore::cmClose;
        dlg.ReceiveEvent(&e);
      } else {
        dlg.Done();
      }
    });
    EXPECT_EQ(vcore::cmCancel, bg.RunModal(&dlg, view::rmAsIs)) << close;
  }
}

TEST_F(Views, AViewThatEndsWhileRoutedIsNotTouchedAgain) {
  Scene s;
  // Ends and frees itself on its first event; the sanitizer sees any later touch.
  struct Doomed : view::CView {
    void ReceiveEvent(vcore::TEvent* e) override {
      Log().push_back(Seen{"doomed", e->Kind, e->X(), e->Y, e->Info});
      Done();
      delete this;
    }
  };
  auto* doomed = new Doomed;
  doomed->Init(TRect{0, 100, 20, 20});
  s.panel.RegisterFirst(doomed);
  vtest::MousePress(&s.win, s.X(5), s.Y(105));
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ("doomed", Log().front().who);
  EXPECT_EQ(6u, s.panel.Children().size());
  // The unstopped event went on to the owner.
  ASSERT_GE(Log().size(), 2u);
  EXPECT_EQ("panel", Log()[1].who);
}

TEST_F(Views, RegistrationKeepsAZOrder) {
  Scene s;
  Leaf stranger{"stranger", 0};
  const std::vector<view::CView*> before = s.panel.Children();
  s.panel.Forget(&stranger);
  EXPECT_EQ(before, s.panel.Children());
  EXPECT_EQ(&s.b, s.panel.Children().front());
  s.panel.MoveToFirst(&s.a);
  EXPECT_EQ(&s.a, s.panel.Children().front());
  vtest::MousePress(&s.win, s.X(60), s.Y(40));
  EXPECT_EQ("a", Log().front().who);  // now a is in front of b
  s.panel.MoveToLast(&s.a);
  EXPECT_EQ(&s.a, s.panel.Children().back());
  s.panel.RegisterBefore(&s.a, &s.b);
  EXPECT_EQ(&s.a, s.panel.Children().front());
  EXPECT_EQ(&s.b, s.panel.Children()[1]);
  // Registering elsewhere takes it out here.
  s.wl.Register(&s.a);
  EXPECT_EQ(&s.wl, s.a.Owner);
  EXPECT_EQ(5u, s.panel.Children().size());
}

TEST_F(Views, CalcRectFollowsTheOwnerByTheResizeBits) {
  struct Case {
    std::uint32_t resize;
    TRect want;
  };
  const Case cases[] = {
      {0, {10, 20, 30, 40}},
      {view::rsLeft | view::rsTop, {10, 20, 30, 40}},
      {view::rsFill, {10, 20, 130, 90}},
      {view::rsRight, {10, 20, 130, 40}},
      {view::rsCenterX | view::rsCenterY, {35, 40, 30, 40}},  // centres at the same share
  };
  for (const Case& c : cases) {
    view::CNodeView owner;
    owner.Init(TRect{0, 0, 100, 100});
    view::CView v;
    v.Init(TRect{10, 20, 30, 40});
    v.Resize = c.resize;
    owner.Register(&v);
    owner.NewRect(TRect{0, 0, 200, 150});
    EXPECT_EQ(c.want.x, v.Rect.x) << c.resize;
    EXPECT_EQ(c.want.y, v.Rect.y) << c.resize;
    EXPECT_EQ(c.want.w, v.Rect.w) << c.resize;
    EXPECT_EQ(c.want.h, v.Rect.h) << c.resize;
  }
}

TEST_F(Views, CoordinatesConvertThroughWindowsAndClientOffsets) {
  Scene s;
  std::int32_t x = 1, y = 2;
  s.inner.ConvertToAbs(x, y);
  EXPECT_EQ(50 + s.cx + 10 + 130 + 10 + 1, x);
  EXPECT_EQ(40 + s.cy + 10 + 90 + 10 + 2, y);
  s.inner.ConvertToRel(x, y);
  EXPECT_EQ(1, x);
  EXPECT_EQ(2, y);
  EXPECT_EQ(&s.win, s.inner.GetTop());
  EXPECT_EQ(&s.bg, s.inner.GetRoot());
  TRect exposed;
  ASSERT_TRUE(s.a.GetExposedRect(exposed));
  EXPECT_EQ(60, exposed.w);
  EXPECT_FALSE(s.hidden.GetExposedRect(exposed));
}

// The frame a style gives: a framed dialog or tool window has the thin
// title bar (it can be told by its title, moved by it and its boxes work)
// even without the title bit, added above its client area; only a window
// without a title bar (a pop-up) stays on top by its style, on the screen
// too.
TEST_F(Views, AFramedDialogOrToolWindowHasATitleBarAndOnlyAWindowWithoutOneStaysOnTop) {
  using vcore::NoZoomFrameWidth, vcore::ZoomFrameWidth, vcore::SmallTitleHeight, vcore::HeightOfTitle;
  constexpr std::uint32_t kBoxes = 2818, kGenerator = 4882, kTitledBoxes = 2819;
  constexpr std::uint32_t kPopUp = vwin::wsFrame | vwin::wsNoTaskBar | vwin::wsStayOnTop;
  const struct {
    std::uint32_t Style;
    std::int32_t Frame, Title;
    std::uint32_t FirstBox, SecondBox;  // right to left; fzNone for no box there
    bool OnTop;
  } cases[] = {
      {kBoxes, NoZoomFrameWidth, SmallTitleHeight, vwin::fzNone, vwin::fzNone, false},
      {kTitledBoxes, NoZoomFrameWidth, SmallTitleHeight, vwin::fzNone, vwin::fzNone, false},
      {kGenerator, ZoomFrameWidth, SmallTitleHeight, vwin::fzMaximizeBox, vwin::fzMinimizeBox, false},
      {vwin::wsTitle | vwin::wsFrame | vwin::wsSysMenu | vwin::wsStayOnTop, NoZoomFrameWidth, HeightOfTitle,
       vwin::fzCloseBox, vwin::fzNone, false},
      {kPopUp, NoZoomFrameWidth, 0, vwin::fzNone, vwin::fzNone, true},
      {vwin::wsFrame | vwin::wsSizeable, ZoomFrameWidth, 0, vwin::fzNone, vwin::fzNone, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Style);
    view::CBackground bg;
    vwin::CWindow w;
    constexpr std::int32_t kW = 300, kH = 200;
    w.Init(TRect{10, 10, kW, kH}, c.Style, "Nalezení"_cz);
    bg.Register(&w);
    EXPECT_EQ(c.Frame, w.ClientX);
    EXPECT_EQ(c.Frame + c.Title, w.ClientY);
    // A title bar the style implies is added above the client area its
    // caller laid out; one asked for by the title bit lies inside.
    EXPECT_EQ(kH + ((c.Style & vwin::wsTitle) ? 0 : c.Title), w.Rect.h);
    const std::int32_t titleY = c.Frame + c.Title / 2;
    EXPECT_EQ(c.Title > 0 ? vwin::fzCaption : vwin::fzNone, w.FrameZoneAt(kW / 3, titleY));
    // The boxes stand at the title bar's right end, the bar itself where
    // there is none.
    if (c.Title > 0) {
      const std::int32_t pitch = c.Title - 2;
      const auto zone = [](std::uint32_t box) { return box != vwin::fzNone ? box : vwin::fzCaption; };
      EXPECT_EQ(zone(c.FirstBox), w.FrameZoneAt(kW - c.Frame - c.Title / 2, titleY));
      EXPECT_EQ(zone(c.SecondBox), w.FrameZoneAt(kW - c.Frame - c.Title / 2 - pitch, titleY));
    }
    EXPECT_EQ(c.OnTop, (w.Options & view::ofStayOnTop) != 0);
    bool hinted = false;
    for (QWidget* q : QApplication::topLevelWidgets())
      if (q->isVisible() && q->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) hinted = true;
    EXPECT_EQ(c.OnTop, hinted);
    w.Done();
  }
}

TEST_F(Views, WindowsMinimiseMaximiseAndRestore) {
  view::CBackground bg;
  struct W : vwin::CWindow {
    std::vector<std::uint32_t> changes;
    void StateChanged(std::uint32_t f) override { changes.push_back(f); }
  } w;
  w.Init(TRect{10, 10, 200, 100}, vwin::wsTitle | vwin::wsFrame | vwin::wsSizeable, "w");
  bg.Register(&w);
  w.Maximize();
  EXPECT_EQ(1280, w.Rect.w);
  w.Restore();
  EXPECT_EQ(200, w.Rect.w);
  w.Minimize();
  EXPECT_FALSE(w.IsVisible());
  w.Restore();
  EXPECT_TRUE(w.IsVisible());
  const std::vector<std::uint32_t> want = {vwin::scMaximized, vwin::scRestoredFromMax, vwin::scMinimized,
                                           vwin::scRestoredFromMin};
  EXPECT_EQ(want, w.changes);
  w.SetMinMaxSize(150, 80, 300, 200);
  w.NewRect(TRect{0, 0, 10, 1000});
  EXPECT_EQ(150, w.Rect.w);
  EXPECT_EQ(200, w.Rect.h);
  // Command 40 toggles stay-on-top; 33 closes a window outside a modal run.
  vcore::TEvent e;
  e.Kind = vcore::evBroadcast;
  e.Code = vcore::cmStayOnTop;
  w.ReceiveEvent(&e);
  EXPECT_TRUE(w.Options & view::ofStayOnTop);
  // The screen window carries the hint as well, and loses it with the flag.
  const auto onTopWindows = [] {
    int n = 0;
    for (QWidget* q : QApplication::topLevelWidgets())
      if (q->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) ++n;
    return n;
  };
  const int before = onTopWindows();
  EXPECT_GE(before, 1);
  e.Kind = vcore::evBroadcast;
  e.Code = vcore::cmStayOnTop;
  w.ReceiveEvent(&e);
  EXPECT_FALSE(w.Options & view::ofStayOnTop);
  EXPECT_EQ(before - 1, onTopWindows());
  e.Kind = vcore::evBroadcast;
  e.Code = vcore::cmClose;
  w.ReceiveEvent(&e);
  EXPECT_EQ(nullptr, w.Owner);
  EXPECT_EQ(std::string("Měření - a.qk"_cz), vwin::CreateTitleString("Měření"_cz, "a.qk"));
  EXPECT_EQ("Text - b.txt *", vwin::CreateTitleString("Text", "b.txt", true));
  EXPECT_EQ("Text", vwin::CreateTitleString("Text", "b.txt", true, 4));
  // The flag-driven form: order, the modified mark, an empty file, the cut.
  char title[260];
  vwin::CreateTitleString2(vwin::tfNameFirst, 0, "HTML Viewer", "Page", 259, title);
  EXPECT_STREQ("HTML Viewer - Page", title);
  vwin::CreateTitleString2(vwin::tfModified, 0, "HTML Viewer", "Page", 259, title);
  EXPECT_STREQ("Page - HTML Viewer *", title);
  vwin::CreateTitleString2(vwin::tfNameFirst, 0, "HTML Viewer", "", 259, title);
  EXPECT_STREQ("HTML Viewer", title);
  vwin::CreateTitleString2(vwin::tfNameFirst, 0, "HTML Viewer", "Page", 6, title);
  EXPECT_STREQ("HTML V", title);
}

TEST_F(Views, AFlashingTitleBlinksUntilBoundedOrSelected) {
  view::CBackground bg;
  vwin::CWindow a, b;
  a.Init(TRect{0, 0, 200, 100}, vwin::wsTitle | vwin::wsFrame, "a");
  b.Init(TRect{50, 50, 200, 100}, vwin::wsTitle | vwin::wsFrame, "b");
  bg.Register(&a);
  bg.Register(&b);
  b.Select();
  ASSERT_FALSE(a.IsSelected());
  // Left alone, the title swaps a bounded number of times, ending unlit.
  a.Flash(true);
  EXPECT_TRUE(a.Flashing());
  EXPECT_TRUE(a.FlashLit());
  EXPECT_TRUE(vtest::PumpUntil([&] { return !a.FlashLit(); }));
  EXPECT_TRUE(vtest::PumpUntil([&] { return a.FlashLit(); }));
  EXPECT_TRUE(vtest::PumpUntil([&] { return !a.Flashing(); }, 15000));
  EXPECT_FALSE(a.FlashLit());
  // Selecting the window stops it at the next tick.
  a.Flash(true);
  a.Select();
  EXPECT_TRUE(vtest::PumpUntil([&] { return !a.Flashing(); }));
  EXPECT_FALSE(a.FlashLit());
  // A selected window does not start; off stops at once.
  a.Flash(true);
  EXPECT_FALSE(a.Flashing());
  b.Select();
  b.Flash(false);
  a.Flash(true);
  a.Flash(false);
  EXPECT_FALSE(a.Flashing());
  EXPECT_FALSE(a.FlashLit());
}

TEST_F(Views, EventHooksSeeRoutedInputFirst) {
  Scene s;
  struct Hook : view::CEventHandler {
    std::vector<bool> hooked;
    void ReceiveEvent(vcore::TEvent*) override { hooked.push_back(view::HookedEvent()); }
  } hook;
  view::RegisterEventHook(&hook, vcore::evMouseDown);
  vtest::MousePress(&s.win, s.X(25), s.Y(25));
  vtest::MouseRelease(&s.win, s.X(25), s.Y(25));
  view::ForgetEventHook(&hook);
  vtest::MousePress(&s.win, s.X(25), s.Y(25));
  ASSERT_EQ(1u, hook.hooked.size());
  EXPECT_TRUE(hook.hooked[0]);
  EXPECT_FALSE(view::HookedEvent());
  int aSaw = 0;
  for (const Seen& e : Log()) aSaw += e.who == "a";
  EXPECT_EQ(3, aSaw);  // the hooked press still reached its target
}

TEST_F(Views, TheBubbleShowsItsTextBelowTheRectangle) {
  view::CBackground bg;
  vbubble::CBubble bubble;
  bubble.Init(TRect{100, 100, 50, 20}, "Nápověda"_cz);
  bg.RegisterFirst(&bubble);
  EXPECT_EQ(100, bubble.Rect.x);
  EXPECT_GT(bubble.Rect.y, 120);
  const QImage img = vtest::WindowImage(&bubble);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(vgr::GetRed(vcore::WindowsColor[vcore::wcInfoBk]), qRed(img.pixel(2, img.height() - 2)));
  bubble.Done();
  EXPECT_EQ(nullptr, bubble.Owner);
}

TEST_F(Views, StockContextsAndSystemFacts) {
  EXPECT_EQ(vcore::GCArray(36), &vcore::DefaultGC);
  EXPECT_EQ(vcore::GCArray(15), &vcore::IGCArray[15]);
  EXPECT_EQ(vcore::WindowsColor[vcore::wcBtnFace], vcore::GCArray(15)->PaperColor);
  EXPECT_EQ(2u, vcore::OSInfo.Platform);
  EXPECT_EQ(5u, vcore::OSInfo.Major);
  view::CView v;
  EXPECT_EQ(vcore::GCArray(15), v.GetPGContext(15));
  vgr::TGContext* own = v.MakeOwnContext(15);
  EXPECT_EQ(own, v.GetPGContext(12));
  vcore::SetMouseRange(10, 10, 20, 20);
  vcore::SetMouseXY(100, 0);
  std::int32_t x = 0, y = 0;
  vcore::GetMouseXY(x, y);
  EXPECT_EQ(29, x);
  EXPECT_EQ(10, y);
  vcore::FreeMouseRange();
  vcore::SetMouseXY(100, 0);
  vcore::GetMouseXY(x, y);
  EXPECT_EQ(100, x);
}

}  // namespace
