// A scroller moved by an amount (kept within its extent) and given new
// arrow steps.
#include <gtest/gtest.h>

#include "views/view.h"
#include "views/vscreen.h"
#include "views/vscroll.h"

namespace scroll_by_tests {

TEST(ScrollBy, MovesWithinTheExtentAndTakesNewSteps) {
  ASSERT_TRUE(view::Init_());
  view::CScroller scroller;
  view::CView content;
  content.Init(vcore::TRect{0, 0, 500, 400});
  const std::int32_t bar = vcore::ScrollBarSize;
  scroller.Init(vcore::TRect{0, 0, 100 + bar, 80 + bar}, 500, 400, 8, 8);
  scroller.SetContent(&content);
  scroller.ScrollBy(30, 50);
  EXPECT_EQ(scroller.ScrollX(), 30);
  EXPECT_EQ(scroller.ScrollY(), 50);
  EXPECT_EQ(content.Rect.x, -30);
  EXPECT_EQ(content.Rect.y, -50);
  scroller.ScrollBy(-100, 1000);  // kept within 0 .. extent - visible
  EXPECT_EQ(scroller.ScrollX(), 0);
  EXPECT_EQ(scroller.ScrollY(), 400 - 80);
  scroller.SetSteps(3, 17);
  EXPECT_EQ(scroller.HBar->Step(), 3);
  EXPECT_EQ(scroller.VBar->Step(), 17);
  scroller.SetSteps(0, -5);
  EXPECT_EQ(scroller.HBar->Step(), 1);
  EXPECT_EQ(scroller.VBar->Step(), 1);
  EXPECT_EQ(scroller.ScrollY(), 400 - 80);  // new steps keep the place
  scroller.Forget(&content);
}

}  // namespace scroll_by_tests
