// The symbols in a running application of the test host: the classes as
// the manager describes them, the panel of every shape and gauge variant
// at three values against its goldens, the colour procedure, blinking
// that starts and stops with its condition, the gauges' events in their
// order with the limits tested on the value shown before, the output
// element, the limits clipped into the range, an empty range, and the
// faults of a section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "emblem_host.h"
#include "golden_files.h"
#include "qk/cp1250.h"
#include "views/vtest.h"

namespace {

using namespace qk::literals;
using vi_emblem_test::SetValue;
using vi_emblem_test::TEmblemHost;

// One class as the enumerator reports it, copied into strings so that the checks can run after
// DescribeClasses has returned.
struct TClassSeen {
  std::string Name;
  qk::DWORD Flags;
  std::string Description;
  // Width * 100 + height in one number: a 20 by 20 icon gives 2020, a 40 by 40 one 4040.
  std::int32_t Small, Large;
};

class CCollect : public qk_serv::IClassEnumerator {
 public:
  std::vector<TClassSeen> Seen;
  void Class(qk::DWORD, qk::DWORD, const char* name, vgr::TIcon smallIcon, vgr::TIcon icon, qk::DWORD flags,
             qk::DWORD, const char* description, qk::DWORD, const char* group, vgr::TIcon, vgr::TIcon) override {
    // Classes of other groups are dropped, so whatever else the host has registered does not
    // disturb the count of ten.
    if (std::string(group) != "Symboly") return;
    std::int32_t sw = 0, sh = 0, lw = 0, lh = 0;
    vgr::GetIconSize(smallIcon, sw, sh);
    vgr::GetIconSize(icon, lw, lh);
    Seen.push_back({name, flags, description, sw * 100 + sh, lw * 100 + lh});
  }
};

TEST(Symbols, TheManagerDescribesTheTenClassesWithFlagsDescriptionsAndIcons) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  CCollect c;
  qk_main::PInstrumentManager->DescribeClasses(qk_serv::drPlugins, c);
  const std::vector<std::pair<const char*, qk::DWORD>> want = {
      {"pipe", 0x01001211},   {"knee", 0x01000810},        {"valve", 0x01001211},   {"tank", 0x01001111},
      {"thermometer", 0x01001111}, {"engine", 0x01001211}, {"box", 0x00000810},     {"rounded_box", 0x03000810},
      {"ellipse", 0x03000810}, {"triangle", 0x03000810}};
  // The names in want are distinct and each must be found, so equal sizes also rule out a
  // duplicate or an extra class. The order of the classes is not tested.
  ASSERT_EQ(c.Seen.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    bool found = false;
    for (const TClassSeen& s : c.Seen)
      if (s.Name == want[i].first) {
        found = true;
        EXPECT_EQ(s.Flags, want[i].second) << s.Name;
        EXPECT_EQ(s.Small, 2020) << s.Name;
        EXPECT_EQ(s.Large, 4040) << s.Name;
        EXPECT_FALSE(s.Description.empty()) << s.Name;
        if (s.Name == "box") {
          EXPECT_EQ(s.Description, "Obdélník"_cz);
        }
        if (s.Name == "ellipse") {
          EXPECT_EQ(s.Description, "Elipsa"_cz);
        }
      }
    EXPECT_TRUE(found) << want[i].first;
  }
}

// Names looked up in the main panel; one that is missing there ends the test before its picture is
// compared.
const char* const kPanelGauges[] = {"g_tank1_shaded", "g_tank2_shaded", "g_tank3_shaded", "g_tank1_flat",
                                    "g_tank2_flat",   "g_tank3_flat",   "g_therm_shaded", "g_therm_flat"};

TEST(Symbols, ThePanelAtThreeValuesEqualsItsGoldensAndTheColourProcedureSetTheInterior) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start()) << h.Error;
  // The sequencer's SetInteriorColor(10, 20, 30) reached the normal set only.
  auto* blinking = h.Find<vi_emblem::CShape>("blinking", "box");
  ASSERT_NE(blinking, nullptr);
  // The first argument is the word's highest index, one less than its letters: 7 for interior, 5
  // for border, 4 for paper. The last one picks the blinking set, which must still hold its red.
  EXPECT_EQ(blinking->InstrumentGetColor(7, "interior", false), vgr::MakeRGB(10, 20, 30));
  EXPECT_EQ(blinking->InstrumentGetColor(7, "interior", true), 0x000000FFu);
  EXPECT_EQ(blinking->InstrumentGetColor(5, "border", false), 0u);
  EXPECT_EQ(blinking->InstrumentGetColor(4, "paper", false), vi_emblem::kNoColor);
  // Against the default limits of 25 and 75 these lie below, between and above. The window stays
  // open throughout, so the later pictures follow a value step and not a fresh start.
  for (double v : {10.0, 50.0, 90.0}) {
    for (const char* name : kPanelGauges) {
      qk_vinst::CInstrument* g = vi_basic_test::FindInstrument(h.Main, name);
      ASSERT_NE(g, nullptr) << name;
      SetValue(g, v);
    }
    ExpectGolden("panel_" + std::to_string(int(v)), vtest::WindowImage(h.Main));
  }
}

TEST(Symbols, GaugeEventsComeInTheirOrderAndTheLimitsTestTheValueShownBefore) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start()) << h.Error;
  vi_emblem::CLevelGauge* driven = h.Tank("driven");
  vi_emblem::CLevelGauge* events = h.Tank("events");
  ASSERT_NE(driven, nullptr);
  ASSERT_NE(events, nullptr);
  // Lines written while the application started must not count among the 13 awaited below.
  h.Host.DebugLines.clear();
  // 50 shown, the expression gives 120: no limit event first, then the
  // shown 100 is at the high limit.
  SetValue(driven, 50);
  driven->Action(1);
  // 120 was clipped to the range's end, so the next Action finds 100 as the value shown before,
  // where this one found 50.
  EXPECT_EQ(driven->value, 100.0);
  driven->Action(1);
  // -5 below the range; exactly 25 counts as below the low limit next time.
  for (double v : {-5.0, 25.0, 30.0}) SetValue(events, v, true, true);
  EXPECT_EQ(events->value, 30.0);
  // The log is compared only once 13 lines are there; with fewer, the test stops here and prints
  // how many came.
  ASSERT_TRUE(h.Host.WaitForDebugLines(13)) << h.Host.DebugLines.size();
  vi_frame_test::ExpectGoldenLines("events.txt", h.Host.DebugLines);
}

TEST(Symbols, TheOutputElementDrivesABlinkConditionThatStopsAtTheNextActivation) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start()) << h.Error;
  vi_emblem::CLevelGauge* events = h.Tank("events");
  auto* blinking = h.Find<vi_emblem::CShape>("blinking", "box");
  ASSERT_NE(events, nullptr);
  ASSERT_NE(blinking, nullptr);
  EXPECT_TRUE(blinking->NeedsTiming());
  SetValue(events, 80, true);  // out = 80
  blinking->Action(1);
  // Action sets the flag at once, but the colours change only when the timer fires, hence the wait
  // of up to 5000 ms.
  EXPECT_TRUE(blinking->StateFlags & qk_vinst::sfBlinking);
  // The blink timer switches the colour sets.
  EXPECT_TRUE(vi_basic_test::PumpUntil([&] { return blinking->activeColors == blinking->blink_colors; }, 5000));
  SetValue(events, 120, true);  // out = 100 (clipped)
  blinking->Action(1);
  EXPECT_TRUE(blinking->StateFlags & qk_vinst::sfBlinking);
  // The condition held for outputs of 80 and 100 and fails for 10. The flag still needs an Action
  // to be cleared, as writing the output does not activate the shape.
  SetValue(events, 10, true);
  blinking->Action(1);
  EXPECT_FALSE(blinking->StateFlags & qk_vinst::sfBlinking);
}

TEST(Symbols, LimitsAreClippedIntoTheRangeAndAnEmptyRangePaintsAnEmptyLevel) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start()) << h.Error;
  vi_emblem::CLevelGauge* clipped = h.Tank("clipped");
  vi_emblem::CLevelGauge* empty = h.Tank("empty_range");
  ASSERT_NE(clipped, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(clipped->low_limit, 100.0);
  // The clipped low limit of 100 now lies above the high one: each limit is brought into the range
  // by itself, and the two are not put in order.
  EXPECT_EQ(clipped->high_limit, 75.0);
  SetValue(empty, 55);
  EXPECT_EQ(empty->value, 10.0);
  // The range starts and ends at 10, so 55 became 10. Its level is at y = Rect.h, the bottom edge,
  // which leaves no row to fill.
  EXPECT_EQ(empty->LevelY(10), empty->Rect.h);
  // A value that is not a number is shown at the range's start.
  SetValue(clipped, std::nan(""), false, true);
  // NaN compares false with both ends of the range, so clipping by comparisons alone could let it
  // through.
  EXPECT_EQ(clipped->value, 0.0);
  // What matters is that painting gets through with the empty range and the crossed limits; the
  // picture's content is not compared.
  const QImage picture = vtest::WindowImage(h.Main);
  EXPECT_FALSE(picture.isNull());
}

TEST(Symbols, FaultyEntriesEndReadingWithTheirMessages) {
  TEmblemHost h;
  ASSERT_TRUE(h.Start(false)) << h.Error;
  // Neighbouring cases differ in one detail: interior_only is accepted and Interior_only is not,
  // so case counts; radius is known to rounded_box but not to box.
  struct TCase {
    const char* Class;
    const char* Body;
    // The first message that reading gives, empty where the body must be accepted.
    const char* Message;
  } cases[] = {
      {"box", "mode = interior_only;", ""},
      {"box", "mode = Interior_only;", "Neznámé klíčové slovo"},
      {"box", "mode = 3;", "Očekáván identifikátor"},
      {"box", "blink = b; blink = b;", "Výraz redefinován"},
      {"box", "colors; interior = blue; end_colors border = blue;", "Očekáván ;"},
      {"box", "colors; paper = blue; end_colors;", "Neznámé klíčové slovo"},
      {"box", "radius = 3;", "Neznámý identifikátor"},
      {"rounded_box", "radius = 3; mode = border_only;", ""},
      {"triangle", "side_mode = left; blink_colors; border = blue; end_blink_colors;", ""},
      {"tank", "expression = r; expression = r;", "Výraz redefinován"},
      {"tank", "expression = r; r = r;", "Výraz redefinován"},
      {"tank", "expression = r; nothing = r;", "Neznámý identifikátor"},
      {"tank", "s = r;", "kolize typů, očekáván string"},
      {"tank", "7;", "Očekáván identifikátor"},
      {"tank", "r = r; mode = tank3; content = shaded_convex; low_limit = 10; high_limit = 90;", ""},
      {"thermometer", "lines = 5; range_to = 50;", ""},
      {"thermometer", "mode = tank1;", "Neznámý identifikátor (mode)"},
  };
  // For the tank, r = r fills the same value entry as expression = r, so having both is a
  // redefinition, just like expression given twice.
  for (const TCase& k : cases)
    EXPECT_EQ(vi_emblem_test::FirstMessage(k.Class, k.Body), k.Message) << k.Class << ": " << k.Body;
}

}  // namespace
