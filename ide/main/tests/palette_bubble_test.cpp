// The palette's bubble help as ticks of its timer and the texts its
// procedure lists copy and drag.
#include <gtest/gtest.h>

#include "qke_pal/bubble_state.h"
#include "qke_pal/procedure_lines.h"

namespace {

using namespace qke_pal;

constexpr vcore::TRect kItem{10, 10, 40, 40};

TEST(PaletteBubble, ShownAfterFiveTicksAndNotTwiceForTheSameDescription) {
  CBubbleState b;
  EXPECT_EQ(baNone, b.Rest("", kItem));
  EXPECT_EQ(baStartTimer, b.Rest("Ručkový měřicí přístroj", kItem));
  for (int i = 1; i < kBubbleWaitTicks; ++i) EXPECT_EQ(baNone, b.Tick(20, 20)) << i;
  EXPECT_EQ(baShow, b.Tick(20, 20));
  EXPECT_EQ(bpShowing, b.Phase);
  // Resting on it again while it shows changes nothing.
  EXPECT_EQ(baNone, b.Rest("Ručkový měřicí přístroj", kItem));
  // Off the item: gone at the next tick.
  EXPECT_EQ(baRemove, b.Tick(100, 100));
  EXPECT_EQ(bpIdle, b.Phase);
  // The same description again is not shown; another one is.
  EXPECT_EQ(baNone, b.Rest("Ručkový měřicí přístroj", kItem));
  EXPECT_EQ(baStartTimer, b.Rest("Graf", kItem));
  // A key or mouse event ends the wait before it shows.
  EXPECT_EQ(baRemove, b.Cancel());
  EXPECT_EQ(baNone, b.Cancel());
  EXPECT_EQ("Ručkový měřicí přístroj", b.LastShown);
}

TEST(PaletteBubble, AShownBubbleEndsWhenItsTicksRunOut) {
  CBubbleState b;
  b.Rest("Graf", kItem);
  for (int i = 0; i < kBubbleWaitTicks; ++i) b.Tick(20, 20);
  ASSERT_EQ(bpShowing, b.Phase);
  for (int i = 1; i < kBubbleShowTicks; ++i) ASSERT_EQ(baNone, b.Tick(20, 20)) << i;
  EXPECT_EQ(baRemove, b.Tick(20, 20));
}

TEST(ProcedureLines, ALineCopiesNumberAsRealAllLinesAsTheyStand) {
  const struct {
    const char* line;
    const char* copied;
  } cases[] = {
      {"SetValue( value : number )", "SetValue( value : real )"},
      {"Range( lo : number; hi : number ) : number", "Range( lo : real; hi : real ) : real"},
      {"Show( text : string )", "Show( text : string )"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.copied, LineForCopy(c.line)) << c.line;
  EXPECT_EQ(" Get() : real ", LineForDrag("Get() : number"));
  EXPECT_EQ("A( x : number )\r\nB()\r\n", AllLinesForCopy({"A( x : number )", "B()"}));
}

}  // namespace
