// The regulators' display in a running application, against golden
// pictures: captions above the sections, a boolean regulator in its blink
// colours, and a PID regulator whose wish and controlled sections share
// one double graph.
#include <gtest/gtest.h>

#include "golden_files.h"
#include "regulator_host.h"
#include "section_compiler.h"
#include "set_ticks.h"
#include "views/vtest.h"

namespace regulator_paint_tests {
namespace {

// The three regulators need no outside input. Only the OnOutput procedure of double writes y,
// moving it 0.3 of the way from its old value towards U; captions reads the same y without driving
// it, and blinking compares two constants, 70 against 50. A change to any number here changes the
// golden picture.
constexpr char kScene[] = R"(var
  y : real {init_value = 20};
end_var;
instrument
  panel scene;
    owner = background;
    position = 0, 0, 560, 420;
    colors; color = white; end_colors;
  end_panel;
  pid_regulator captions;
    owner = scene;
    position = 5, 5, 550, 110;
    show_description;
    wish_value = 60; expression = y;
    wish_value_section; mode = vertical_bar; end_wish_value_section;
    value_section; mode = digital; end_value_section;
  end_pid_regulator;
  boolean_regulator blinking;
    owner = scene;
    position = 5, 120, 550, 110;
    wish_value = 50; expression = 70;
    blink_colors; paper = yellow; ink = blue; end_blink_colors;
  end_boolean_regulator;
  pid_regulator double;
    owner = scene;
    position = 5, 240, 550, 170;
    wish_value = 60; expression = y;
    parameters; param_1 = 0.3; param_2 = 2; param_3 = 0; end_parameters;
    wish_value_section; ratio = 2; mode = double_graph; history = 20; end_wish_value_section;
    value_section; ratio = 0; end_value_section;
    procedure OnOutput(U : real); begin y = y + (U - y) * 0.3 end_procedure;
  end_pid_regulator;
end_instrument;
)";

TEST(RegulatorPaint, CaptionsBlinkColoursAndTheDoubleGraph) {
  vi_loop_test::CRegulatorHost h;
  ASSERT_TRUE(h.Start()) << h.Host.Error;
  w32_test::CHeldTicks& ticks = w32_test::CHeldTicks::Installed();
  ASSERT_TRUE(vi_basic_test::RunText(h.Host, "regulator_paint", kScene)) << h.Host.Error;
  qk_vinst::CInstrument* scene = h.Host.TopInstrument("scene");
  ASSERT_NE(scene, nullptr);
  vi_loop::CPidRegulator* captions = vi_loop_test::AsPid(vi_basic_test::FindInstrument(scene, "captions"));
  vi_loop::CPidRegulator* twin = vi_loop_test::AsPid(vi_basic_test::FindInstrument(scene, "double"));
  qk_vinst::CInstrument* blinking = vi_basic_test::FindInstrument(scene, "blinking");
  ASSERT_NE(captions, nullptr);
  ASSERT_NE(twin, nullptr);
  ASSERT_NE(blinking, nullptr);
  ticks.Hold();
  // Both regulators start from the held count, so the first Advance(100) gives each a step of
  // exactly 100 ms instead of the real time since the compile. The curves then do not depend on
  // the speed of the machine.
  captions->LastTick = twin->LastTick = qk::DWORD(ticks.Ticks());
  // 25 steps are more than the history of 20 set for the double graph. captions acts before
  // double, so in each step it reads y as the previous step left it.
  for (int k = 0; k < 25; ++k) {
    ticks.Advance(100);
    captions->Action(1);
    twin->Action(1);
  }
  blinking->Action(1);
  // The blink phase is set by hand, so the picture does not depend on when a blink timer would
  // fire.
  blinking->Blink(true);
  ticks.Release();
  ExpectGolden("regulators", vtest::WindowImage(scene), vi_basic_test::kTextChannelDiff, vi_basic_test::kTextShare);
  h.Host.Stop();
  EXPECT_FALSE(h.Host.StoppedAfterError());
}

}  // namespace
}  // namespace regulator_paint_tests
