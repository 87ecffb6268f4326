// A tracking loop inside a view's event handler: while its input is
// queued, the mouse and key input for the view that holds the mouse
// arrives in order through WaitForEvent instead of entering the handler
// again; the handle cursors of a selection frame; the drag message of an
// application's own drag source; and the keys of a window reaching the
// view selected last.
#include "control_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "views/view.h"
#include "views/vtest.h"

using control_fixtures::Host;
using vcore::TRect;

namespace captured_input_tests {

// A press starts a loop that takes the queued input until the release
// (asking for the queue itself unless told not to).
class Tracker : public view::CView {
 public:
  explicit Tracker(bool asks = true) : asks_(asks) {}
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evDragDrop) {
      drags.push_back(*e);
      return;
    }
    if (e->Kind != vcore::evMouseDown) return;
    ++entered;
    BeginCaptureMouse();
    if (asks_) view::QueueCapturedInput(true);
    for (;;) {
      vcore::TEvent t;
      if (!WaitForEvent(t, 5000)) break;
      if (t.Target != this) continue;
      seen.push_back(t);
      if (t.Kind == vcore::evMouseUp) break;
    }
    EndCaptureMouse();
  }
  int entered = 0;
  std::vector<vcore::TEvent> seen, drags;

 private:
  bool asks_;
};

TEST(CapturedInput, ATrackingLoopTakesTheMovesKeysAndReleaseInOrder) {
  ASSERT_TRUE(view::Init_());
  Host h;
  Tracker t;
  t.Init(TRect{20, 20, 100, 60});
  h.body.Register(&t);
  t.Select();
  std::int32_t x = 10, y = 10;
  h.At(t, x, y);
  vtest::RunWithSteps([&] { vtest::MousePress(&h.win, x, y); },
                      {[&] { vtest::MouseMove(&h.win, x + 5, y + 7, vcore::mbLeft); },
                       [&] { vtest::KeyPress(&h.win, vcore::VK_RIGHT, 0, vcore::kcCtrl); },
                       [&] { vtest::MouseRelease(&h.win, x + 5, y + 7); }});
  EXPECT_EQ(1, t.entered);  // never entered again
  ASSERT_EQ(3u, t.seen.size());
  EXPECT_EQ(vcore::evMouseMove, t.seen[0].Kind);
  EXPECT_EQ(15, t.seen[0].X());  // the holder's coordinates
  EXPECT_EQ(17, t.seen[0].Y);
  EXPECT_EQ(vcore::evKeyDown, t.seen[1].Kind);
  EXPECT_EQ(vcore::VK_RIGHT, vcore::KeyVirtual(t.seen[1].Code));
  EXPECT_TRUE(t.seen[1].Code & vcore::kcCtrl);
  EXPECT_EQ(vcore::evMouseUp, t.seen[2].Kind);
  // Released: input is delivered again, not queued.
  EXPECT_FALSE(view::CapturedInputQueued());
  EXPECT_EQ(nullptr, view::MouseCapture());
}

// A loop that waits for the release cannot be left running: its input is
// queued even when it did not ask, and a release it never gets (the
// button went up over another window) is handed to it once the button is
// no longer down.
TEST(CapturedInput, ALoopWaitingForTheReleaseEndsWhenTheButtonIsUp) {
  ASSERT_TRUE(view::Init_());
  Host h, other;
  other.win.MoveView(400, 10);
  Tracker quiet(false), lost;
  quiet.Init(TRect{20, 20, 100, 60});
  h.body.Register(&quiet);
  std::int32_t x = 10, y = 10;
  h.At(quiet, x, y);
  vtest::RunWithSteps([&] { vtest::MousePress(&h.win, x, y); },
                      {[&] { vtest::MouseMove(&h.win, x + 3, y + 4, vcore::mbLeft); },
                       [&] { vtest::MouseRelease(&h.win, x + 3, y + 4); }});
  EXPECT_EQ(1, quiet.entered);
  ASSERT_EQ(2u, quiet.seen.size());
  EXPECT_EQ(vcore::evMouseUp, quiet.seen[1].Kind);
  EXPECT_EQ(nullptr, view::MouseCapture());

  h.body.Forget(&quiet);
  lost.Init(TRect{20, 20, 100, 60});
  h.body.Register(&lost);
  const auto start = std::chrono::steady_clock::now();
  vtest::RunWithSteps([&] { vtest::MousePress(&h.win, x, y); },
                      {[&] { vtest::MouseRelease(&other.win, 5, 5); }});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));  // not the loop's 5 s
  ASSERT_EQ(1u, lost.seen.size());
  EXPECT_EQ(vcore::evMouseUp, lost.seen[0].Kind);
  EXPECT_EQ(vcore::mbLeft, lost.seen[0].Info & 0xFF);
  EXPECT_EQ(nullptr, view::MouseCapture());
}

class KeyTaker : public view::CView {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evKeyDown) keys.push_back(vcore::KeyChar(e->Code));
  }
  std::string keys;
};

// A view selected inside a pane whose owner moved its selection to another
// pane (the pane itself still marked selected) takes the window's keys: the
// whole path up to the window follows it.
TEST(CapturedInput, TheKeysReachTheViewSelectedLast) {
  ASSERT_TRUE(view::Init_());
  Host h;
  view::CDBNodeView left, right, sheet;
  left.Init(TRect{0, 0, 100, 100});
  right.Init(TRect{100, 0, 100, 100});
  sheet.Init(TRect{0, 0, 100, 100});
  h.body.Register(&left);
  h.body.Register(&right);
  right.Register(&sheet);
  KeyTaker tree, editor;
  tree.Init(TRect{0, 0, 50, 20});
  editor.Init(TRect{0, 0, 50, 20});
  left.Register(&tree);
  sheet.Register(&editor);
  editor.Select();
  tree.Select();  // the left pane takes over; the sheet stays marked selected
  editor.Select();
  vtest::KeyPress(&h.win, 'X', 'x', 0);
  EXPECT_EQ("x", editor.keys);
  EXPECT_EQ("", tree.keys);
  sheet.Forget(&editor);
  right.Forget(&sheet);
  left.Forget(&tree);
  h.body.Forget(&left);
  h.body.Forget(&right);
}

TEST(CapturedInput, HandleCursorsAndDragMessages) {
  ASSERT_TRUE(view::Init_());
  for (std::uint32_t c = vgr::smHandleTopLeft; c <= vgr::smHandleMove; ++c) {
    vgr::SetStockMouse(c);
    EXPECT_EQ(c, vgr::GetStockMouse());
  }
  vgr::SetStockMouse(vgr::smArrow);
  Host h;
  Tracker t;
  t.Init(TRect{20, 20, 100, 60});
  h.body.Register(&t);
  int record = 7;
  std::int32_t x = 30, y = 12;
  h.At(t, x, y);
  vtest::DragMessage(&h.win, x, y, &record);
  ASSERT_EQ(1u, t.drags.size());
  EXPECT_EQ(vcore::ddDragging, t.drags[0].Info);
  EXPECT_EQ(&record, t.drags[0].Data);
  EXPECT_EQ(30, t.drags[0].X());
  EXPECT_EQ(12, t.drags[0].Y);
}

}  // namespace captured_input_tests
