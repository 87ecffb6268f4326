// The number of colours of the display: true colour, unless a test stands
// in a display of fewer colours.
#include <gtest/gtest.h>

#include "views/vgr.h"

namespace {

TEST(DisplayColors, TrueColourUnlessFewerAreStoodIn) {
  EXPECT_EQ(vgr::GetColors(), 16777216u);
  vgr::SetDisplayColors(256);
  EXPECT_EQ(vgr::GetColors(), 256u);
  vgr::SetDisplayColors(0);
  EXPECT_EQ(vgr::GetColors(), 16777216u);
}

}  // namespace
