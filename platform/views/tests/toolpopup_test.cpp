// The pop-up tool button: its face sends the command with its value, its
// arrow runs its panel under it and sends the picked value, a panel left
// without a pick sends nothing, and a disabled button opens nothing.
#include "control_fixtures.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "views/vtool.h"
#include "views/view.h"

using control_fixtures::Host;
using vcore::TRect;

namespace toolpopup_tests {

class InfoRecorder : public view::CView {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind & vcore::evAnyCommand) seen.push_back({e->Code, e->Info});
    view::CView::ReceiveEvent(e);
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
};

// A button whose panel picks the value it is told to (or nothing).
class PickingButton : public vtool::CToolPopUpButton {
 public:
  std::uint32_t Value() const override { return value; }
  bool RunPanel(view::CNodeView* owner, const TRect& place) override {
    ++runs;
    panelOwner = owner;
    panelPlace = place;
    if (!pick) return false;
    value = picked;
    return true;
  }
  std::uint32_t value = 7, picked = 42;
  bool pick = true;
  int runs = 0;
  view::CNodeView* panelOwner = nullptr;
  TRect panelPlace{};
};

TEST(ToolPopUp, FaceSendsItsValueArrowRunsThePanelAndSendsThePick) {
  ASSERT_TRUE(view::Init_());
  Host h;
  vtool::CToolBox box;
  box.Init(TRect{0, 0, 300, 0});
  box.AddTool(nullptr, nullptr, 100, nullptr);
  PickingButton button;
  button.Init(TRect{0, 0, 34, 22}, nullptr, nullptr, 2172, nullptr);
  box.AddView(&button, 0);
  h.body.Register(&box);
  InfoRecorder rec;
  rec.Init(TRect{0, 100, 10, 10});
  h.body.Register(&rec);
  rec.Select();
  h.Click(button, 5, 5);  // the face
  EXPECT_EQ(0, button.runs);
  h.Click(button, button.Rect.w - 3, 5);  // the arrow
  ASSERT_EQ(1, button.runs);
  EXPECT_EQ(&h.win, button.panelOwner);
  // Under the button, in the window's client coordinates.
  std::int32_t bx = 0, by = 0, cx = 0, cy = 0;
  ASSERT_TRUE(button.PosInTop(bx, by));
  h.win.GetClientOffset(cx, cy);
  EXPECT_EQ(bx - cx, button.panelPlace.x);
  EXPECT_EQ(by - cy + button.Rect.h, button.panelPlace.y);
  button.pick = false;
  h.Click(button, button.Rect.w - 3, 5);
  EXPECT_EQ(2, button.runs);
  button.SetDisable(true);
  h.Click(button, button.Rect.w - 3, 5);
  EXPECT_EQ(2, button.runs);
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> want = {{2172, 7}, {2172, 42}};
  EXPECT_EQ(want, rec.seen);
  box.Forget(&button);
}

}  // namespace toolpopup_tests
