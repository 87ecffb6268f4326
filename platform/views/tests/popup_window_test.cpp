// The pop-up window holds the mouse while it runs: input inside reaches
// its views, a left press over another window ends it (cancelled unless
// the pop-up answers otherwise), the rest of the mouse over other windows
// reaches nobody, and an inner pop-up hands the hold back to the outer one.
#include "control_fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"

using control_fixtures::Host;
using vcore::TRect;

namespace popup_window_tests {

// Takes every mouse event it is given and keeps its kind and place.
class MouseLog : public view::CView {
 public:
  struct Seen {
    std::uint32_t kind;
    std::int32_t x, y;
  };
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind & vcore::evMouse) {
      if (e->Kind != vcore::evMouseMove) seen.push_back({e->Kind, e->X(), e->Y});
      StopEvent(e);
      return;
    }
    view::CView::ReceiveEvent(e);
  }
  std::vector<Seen> seen;
};

class LoggedPopUp : public vwin::CPopUpWindow {
 public:
  // answer 0: the base's cancel on a press outside.
  explicit LoggedPopUp(std::uint32_t answerOutside = 0) : answer_(answerOutside) {}
  void Build(const TRect& at) {
    Init(at, vwin::wsFrame | vwin::wsNoTaskBar | vwin::wsStayOnTop, "");
    std::int32_t w = 0, h = 0;
    GetClientSize(w, h);
    log.Init(TRect{0, 0, w, h});
    Register(&log);
  }
  ~LoggedPopUp() override { Done(); }
  int outside = 0;
  MouseLog log;

 protected:
  void PressedOutside() override {
    ++outside;
    if (answer_ == 0) vwin::CPopUpWindow::PressedOutside();
    else EndModal(answer_);
  }

 private:
  std::uint32_t answer_;
};

// A point of the pop-up's client area in its frame coordinates.
void ClickInside(LoggedPopUp& p, std::int32_t x, std::int32_t y, std::uint8_t button = vcore::mbLeft) {
  std::int32_t cx = 0, cy = 0;
  p.GetClientOffset(cx, cy);
  vtest::Click(&p, x + cx, y + cy, button);
}

class PopUpWindows : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(PopUpWindows, APressOutsideCancelsAndOnlyTheLeftButtonEndsTheRun) {
  Host h;
  MouseLog under;
  under.Init(TRect{0, 0, h.body.Rect.w, h.body.Rect.h});
  h.body.Register(&under);
  LoggedPopUp popUp;
  popUp.Build(TRect{400, 40, 90, 60});
  EXPECT_EQ(nullptr, vwin::CPopUpWindow::Holder());

  std::uint32_t result = 0;
  bool heldWhileRunning = false;
  vtest::RunWithSteps([&] { result = h.bg.RunModal(&popUp, view::rmAsIs); },
                      {
                          [&] {
                            heldWhileRunning = vwin::CPopUpWindow::Holder() == &popUp;
                            ClickInside(popUp, 12, 7);
                          },
                          // The right button and a move over the other window
                          // reach neither window and end nothing.
                          [&] {
                            vtest::MouseMove(&h.win, 60, 60);
                            vtest::Click(&h.win, 60, 60, vcore::mbRight);
                          },
                          [&] { vtest::Click(&h.win, 60, 60); },
                      });
  EXPECT_TRUE(heldWhileRunning);
  EXPECT_EQ(vcore::cmCancel, result);
  EXPECT_EQ(1, popUp.outside);
  ASSERT_EQ(2u, popUp.log.seen.size());
  EXPECT_EQ(vcore::evMouseDown, popUp.log.seen[0].kind);
  EXPECT_EQ(12, popUp.log.seen[0].x);
  EXPECT_EQ(7, popUp.log.seen[0].y);
  // The press that ended it was the pop-up's; only its release, made
  // after the run ended, reached the window under it.
  for (const MouseLog::Seen& s : under.seen) EXPECT_NE(vcore::evMouseDown, s.kind);
  EXPECT_EQ(nullptr, vwin::CPopUpWindow::Holder());

  // Once it ended, the other window has its mouse again.
  under.seen.clear();
  vtest::Click(&h.win, 60, 60);
  ASSERT_FALSE(under.seen.empty());
  EXPECT_EQ(vcore::evMouseDown, under.seen.front().kind);
  h.body.Forget(&under);
}

TEST_F(PopUpWindows, AnInnerPopUpGivesTheHoldBackToTheOuterOneWhichAnswersItsOwnCode) {
  Host h;
  LoggedPopUp outer(vcore::cmOK), inner;
  outer.Build(TRect{400, 40, 90, 60});
  inner.Build(TRect{420, 120, 60, 40});
  std::uint32_t outerResult = 0, innerResult = 0;
  bool outerHeldAgain = false;
  vtest::RunWithSteps([&] { outerResult = h.bg.RunModal(&outer, view::rmAsIs); },
                      {
                          [&] {
                            vtest::RunWithSteps([&] { innerResult = h.bg.RunModal(&inner, view::rmAsIs); },
                                                {[&] {
                                                  // Over the outer pop-up is outside the inner one.
                                                  std::int32_t cx = 0, cy = 0;
                                                  outer.GetClientOffset(cx, cy);
                                                  vtest::Click(&outer, cx + 5, cy + 5);
                                                }});
                            outerHeldAgain = vwin::CPopUpWindow::Holder() == &outer;
                          },
                          [&] { vtest::Click(&h.win, 30, 30); },
                      });
  EXPECT_EQ(vcore::cmCancel, innerResult);
  EXPECT_EQ(1, inner.outside);
  for (const MouseLog::Seen& s : outer.log.seen) EXPECT_NE(vcore::evMouseDown, s.kind) << "the press was the inner one's";
  EXPECT_TRUE(outerHeldAgain);
  EXPECT_EQ(vcore::cmOK, outerResult);
  EXPECT_EQ(1, outer.outside);
  EXPECT_EQ(nullptr, vwin::CPopUpWindow::Holder());
}

// A dialog the pop-up opens has its own clicks, and the pop-up holds the
// mouse again when it ends.
TEST_F(PopUpWindows, ADialogRunFromThePopUpTakesItsOwnInput) {
  Host h;
  LoggedPopUp popUp;
  popUp.Build(TRect{400, 40, 90, 60});
  vwin::CWindow dialog;
  dialog.Init(TRect{100, 300, 120, 80}, vwin::wsTitle | vwin::wsFrame | vwin::wsDialog, "Dialog");
  std::int32_t w = 0, h2 = 0;
  dialog.GetClientSize(w, h2);
  MouseLog inDialog;
  inDialog.Init(TRect{0, 0, w, h2});
  dialog.Register(&inDialog);
  std::uint32_t result = 0, dialogResult = 0;
  bool heldInDialog = true, heldAfter = false;
  vtest::RunWithSteps([&] { result = h.bg.RunModal(&popUp, view::rmAsIs); },
                      {
                          [&] {
                            vtest::RunWithSteps([&] { dialogResult = h.bg.RunModal(&dialog, view::rmAsIs); },
                                                {[&] {
                                                  heldInDialog = vwin::CPopUpWindow::Holder() != nullptr;
                                                  std::int32_t cx = 0, cy = 0;
                                                  dialog.GetClientOffset(cx, cy);
                                                  vtest::Click(&dialog, cx + 8, cy + 8);
                                                  dialog.EndModal(vcore::cmOK);
                                                }});
                            heldAfter = vwin::CPopUpWindow::Holder() == &popUp;
                          },
                          [&] { vtest::Click(&h.win, 30, 30); },
                      });
  EXPECT_EQ(vcore::cmOK, dialogResult);
  EXPECT_FALSE(heldInDialog);
  ASSERT_FALSE(inDialog.seen.empty());
  EXPECT_EQ(vcore::evMouseDown, inDialog.seen.front().kind);
  EXPECT_EQ(1, popUp.outside) << "only the press over the host window was outside";
  EXPECT_TRUE(heldAfter);
  EXPECT_EQ(vcore::cmCancel, result);
  dialog.Forget(&inDialog);
  dialog.Done();
}

}  // namespace popup_window_tests
