// Three-state toggles: presses go from off to on to undetermined and back
// to off, each sending ncCheckChanged; SetChecked ends the undetermined
// state; without ThreeState there is none; the undetermined check box
// paints its grey square.
#include "control_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

#include "views/vcont.h"
#include "views/vscreen.h"
#include "views/vtest.h"

using control_fixtures::Host;
using vcore::TRect;

namespace three_state_tests {

class Sink : public view::CEventHandler {
 public:
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evCommand && e->Code == vcont::ncCheckChanged) ++changed;
  }
  int changed = 0;
};

class ThreeState : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  Host h{240, 120};
};

TEST_F(ThreeState, PressesCycleThroughTheThreeStates) {
  vcont::CCheckBox box;
  Sink sink;
  box.Init(TRect{10, 10, 120, 18}, "Bold");
  box.ThreeState = true;
  box.Receiver = &sink;
  h.body.Register(&box);
  box.SetState(vcont::tsUndetermined);
  EXPECT_EQ(vcont::tsUndetermined, box.GetState());
  EXPECT_FALSE(box.Checked());
  const std::uint32_t want[] = {vcont::tsOff, vcont::tsOn, vcont::tsUndetermined, vcont::tsOff};
  for (std::uint32_t w : want) {
    h.Click(box, 4, 8);
    EXPECT_EQ(w, box.GetState());
  }
  EXPECT_EQ(4, sink.changed);
  box.SetState(vcont::tsUndetermined);
  box.SetChecked(true);
  EXPECT_EQ(vcont::tsOn, box.GetState());
  // A two-state box has no undetermined state.
  vcont::CToggleButton plain;
  plain.Init(TRect{10, 40, 80, 22}, "B", true);
  plain.SetState(vcont::tsUndetermined);
  EXPECT_EQ(vcont::tsOff, plain.GetState());
  box.Done();
}

TEST_F(ThreeState, AnUndeterminedBoxShowsItsGreySquare) {
  vcont::CCheckBox box;
  box.Init(TRect{10, 10, 120, 18}, "Italic");
  box.ThreeState = true;
  h.body.Register(&box);
  auto middle = [&] {
    std::int32_t x = 6, y = 9;
    h.At(box, x, y);
    return vtest::WindowImage(&h.win).pixel(x, y);
  };
  const QRgb off = middle();
  box.SetState(vcont::tsUndetermined);
  const QRgb grey = middle();
  const vgr::TColor shadow = vcore::WindowsColor[vcore::wcBtnShadow];
  EXPECT_NE(off, grey);
  EXPECT_EQ(vgr::GetRed(shadow), qRed(grey));
  EXPECT_EQ(vgr::GetGreen(shadow), qGreen(grey));
  EXPECT_EQ(vgr::GetBlue(shadow), qBlue(grey));
  box.Done();
}

}  // namespace three_state_tests
