// A control that paints itself: it takes clicks while enabled, none while
// disabled, and paints its own look again when switched.
#include <gtest/gtest.h>

#include "control_fixtures.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vviewctl.h"

namespace {

using control_fixtures::Host;

// Counts its presses and paints itself red while enabled, grey while not.
class CLamp : public vcont::CViewControl {
 public:
  int presses = 0;
  void PaintView() override {
    UseContext(GCKind);  // a copy: the stock context stays as it is
    vgr::SetGCPaperColor(IsDisabled() ? 0x808080 : 0x0000FF);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
  }

 protected:
  void Pressed() override { ++presses; }
};

class ViewControl : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

TEST_F(ViewControl, TakesClicksOnlyWhileEnabledAndRepaintsWhenSwitched) {
  Host host;
  CLamp lamp;
  lamp.Init(vcore::TRect{20, 20, 40, 30});
  host.body.Register(&lamp);
  std::int32_t x = 10, y = 10;
  host.At(lamp, x, y);
  const auto pixel = [&] { return vtest::WindowImage(&host.win).pixelColor(x, y).rgb() & 0xFFFFFF; };

  host.Click(lamp, 10, 10);
  EXPECT_EQ(1, lamp.presses);
  EXPECT_EQ(0xFF0000u, pixel());

  lamp.Disable();
  EXPECT_TRUE(lamp.IsDisabled());
  host.Click(lamp, 10, 10);
  EXPECT_EQ(1, lamp.presses);
  EXPECT_EQ(0x808080u, pixel());

  lamp.Enable();
  host.Click(lamp, 10, 10);
  EXPECT_EQ(2, lamp.presses);
  EXPECT_EQ(0xFF0000u, pixel());
  lamp.Done();
}

}  // namespace
