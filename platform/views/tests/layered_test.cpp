// Whole-window opacity through the layered attributes, and the hook that
// watches what views invalidate.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "qk/cp1250.h"
#include "views/vlayered.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace layered_tests {

using vcore::TRect;

// The views are started once for the whole suite, before its first test, since the windows made in
// the tests depend on them.
class Layered : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
};

// A window with a view inside.
struct TWindow {
  // Destruction runs in reverse order: inner, then win, then bg, so a view goes before the one it
  // was registered with.
  view::CBackground bg;
  vwin::CWindow win;
  view::CView inner;
  TWindow() {
    win.Init(TRect{20, 20, 120, 80}, vwin::wsTitle | vwin::wsFrame, "Okno"_cz);
    bg.Register(&win);
    inner.Init(TRect{5, 5, 40, 30});
    win.Register(&inner);
  }
  // The destructor's body runs before the members are destroyed, so win lets go of inner while
  // both still exist.
  ~TWindow() { win.Forget(&inner); }
};

// The hook below captures nothing, so it reaches its list through this function. The list outlives
// a test, hence the clearing before use.
std::vector<std::pair<view::CView*, TRect>>& Seen() {
  static std::vector<std::pair<view::CView*, TRect>> seen;
  return seen;
}

TEST_F(Layered, TheAlphaIsKeptAndGivenToTheWindowAndThePictureStays) {
  TWindow w;
  vwin::CWindow& win = w.win;
  view::CView& inner = w.inner;
  const QImage before = vtest::WindowImage(&win);
  std::uint8_t alpha = 0;
  ASSERT_TRUE(view::GetLayeredWindowAttributes(&inner, alpha));
  EXPECT_EQ(alpha, 255);
  // A view inside reaches its window; the opacity is the compositor's.
  ASSERT_TRUE(view::SetLayeredWindowAttributes(&inner, 0, 127, view::kLayeredUseAlpha));
  ASSERT_TRUE(view::GetLayeredWindowAttributes(&win, alpha));
  EXPECT_EQ(alpha, 127);
  // 127 of 255 is about 0.498; the picture compared next must not show it, as the alpha is not
  // blended into the window's own pixels.
  EXPECT_NEAR(view::WindowOpacity(&win), 127.0 / 255.0, 0.01);
  EXPECT_TRUE(vtest::SameImage(vtest::WindowImage(&win), before, 0, 0.0, nullptr));
  // Opaque ignores the alpha given; other flags are refused.
  ASSERT_TRUE(view::SetLayeredWindowAttributes(&win, 0, 10, view::kLayeredOpaque));
  ASSERT_TRUE(view::GetLayeredWindowAttributes(&win, alpha));
  EXPECT_EQ(alpha, 255);
  EXPECT_DOUBLE_EQ(view::WindowOpacity(&win), 1.0);
  EXPECT_FALSE(view::SetLayeredWindowAttributes(&win, 0, 10, 1));
  // A view in no window has none.
  view::CView loose;
  loose.Init(TRect{0, 0, 10, 10});
  EXPECT_FALSE(view::SetLayeredWindowAttributes(&loose, 0, 10, view::kLayeredUseAlpha));
  EXPECT_FALSE(view::GetLayeredWindowAttributes(&loose, alpha));
  EXPECT_DOUBLE_EQ(view::WindowOpacity(&loose), 1.0);
}

TEST_F(Layered, TheInvalidateHookSeesEachRectangleInTheViewsCoordinates) {
  TWindow w;
  vwin::CWindow& win = w.win;
  view::CView& inner = w.inner;
  vtest::WindowImage(&win);
  Seen().clear();
  view::SetInvalidateHook([](view::CView* v, const TRect& r) { Seen().push_back({v, r}); });
  inner.InvalidateRect(TRect{1, 2, 3, 4});
  inner.InvalidateView();
  // With the hook removed, the next call adds nothing, which leaves two entries from three
  // invalidations.
  view::SetInvalidateHook(nullptr);
  inner.InvalidateRect(TRect{0, 0, 1, 1});
  ASSERT_EQ(Seen().size(), 2u);
  EXPECT_EQ(Seen()[0].first, &inner);
  EXPECT_EQ(Seen()[0].second.x, 1);
  EXPECT_EQ(Seen()[0].second.h, 4);
  // InvalidateView reports the whole view: 40 is the width inner was given in its Init.
  EXPECT_EQ(Seen()[1].second.w, 40);
}

}  // namespace layered_tests
