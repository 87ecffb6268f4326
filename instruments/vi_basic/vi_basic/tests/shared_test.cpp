// The shared elements: the dotted overlay point by point and as a disabled
// instrument's topmost view, the window colours from the runtime's stock
// contexts, and a text line's defaults.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "golden_files.h"
#include "painted_window.h"
#include "qk_tool/instrument_views.h"
#include "vi_basic/shared.h"

namespace {

using vi_basic_test::TPaintedScene;

// Checks drawing output in two ways: single pixels read from an in-memory image, and whole
// pictures compared with a golden through a painted scene. The first test needs only a graphics
// context it installs itself; the others first start the view framework with view::Init_, because
// the scene, the stock contexts and the default font are used only after it.
TEST(SharedElements, TheDottedRectangleSetsACheckerboardOfItsBoundsIncluded) {
  QImage img(8, 6, QImage::Format_RGB32);
  img.fill(Qt::white);
  vgr::TGContext gc;
  vgr::SetGContext(&gc);
  vgr::InitDeviceGC(&img);
  vi_basic::PaintDottedRectangle(0, 0, 3, 1);
  EXPECT_EQ(gc.WriteMode, vgr::wmCopy);
  EXPECT_EQ(gc.InkStyle, vgr::isDot);
  // The device is closed and the global context pointer cleared before the pixels are read; gc is
  // a local, so a pointer left installed would dangle once the test returns.
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  std::set<std::pair<int, int>> set;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        // The mask drops the alpha byte, which an RGB32 image keeps at 0xFF.
        EXPECT_EQ(img.pixel(x, y) & 0xFFFFFF, 0xBFBFBFu);
        set.insert({x, y});
      }
  // Exactly the points with an odd x + y are set, and both x = 3 and y = 1 belong to the
  // rectangle.
  EXPECT_EQ(set, (std::set<std::pair<int, int>>{{1, 0}, {3, 0}, {0, 1}, {2, 1}}));
}

TEST(SharedElements, ADisabledOverlayDotsTheViewItCovers) {
  ASSERT_TRUE(view::Init_());
  TPaintedScene scene(60, 40);
  // The painted band ends near row 20 while the overlay begins at 5 and reaches below it, so the
  // golden shows dots on both backgrounds.
  scene.Window.OnPaint = [] {
    vgr::SetGCPaperColor(0x7F0000);
    vgr::Rectangle(0, 0, 60, 20);
  };
  vi_basic::CDisabledView overlay;
  overlay.Init(vcore::TRect{5, 5, 40, 25});
  scene.Window.RegisterFirst(&overlay);
  ExpectGolden("disabled_overlay", scene.Repainted());
  overlay.Done();
}

TEST(SharedElements, WindowColoursAreTheStockContextsOnceTheFrameworkRuns) {
  ASSERT_TRUE(view::Init_());
  const vgr::TGContext* frame = qk_tool::GetPQKGContext(vi_basic::kFrameContext);
  const vgr::TGContext* edit = qk_tool::GetPQKGContext(vi_basic::kEditBoxContext);
  EXPECT_EQ(vi_basic::GetWinFaceColor(), frame->PaperColor);
  EXPECT_EQ(vi_basic::GetWinLightFrameColor(), frame->TShadow);
  EXPECT_EQ(vi_basic::GetWinDarkFrameColor(), frame->BShadow);
  EXPECT_EQ(vi_basic::GetWinEditBoxPaperColor(), edit->PaperColor);
  // Without two different shadows, the equalities above could not tell swapped light and dark
  // getters apart.
  EXPECT_NE(vi_basic::GetWinLightFrameColor(), vi_basic::GetWinDarkFrameColor());
}

TEST(SharedElements, ATextLineStartsEmptyInTheDefaultFont) {
  ASSERT_TRUE(view::Init_());
  vi_basic::CTextListElem e;
  EXPECT_EQ(e.Font, vgr::DefaultFont());
  EXPECT_EQ(e.ConstantId, -1);
  EXPECT_EQ(e.Text, nullptr);
  EXPECT_EQ(e.TextSize, 0u);
  EXPECT_EQ(e.next, nullptr);
}

}  // namespace
