// Complex fills through a mask of the object's shape: a gradient-filled
// ellipse whose corners keep the background, against the plain fill and a
// golden; and the inverting handle mode.
#include <gtest/gtest.h>

#include <QImage>

#include "golden_files.h"
#include "vi_cnvso/complex_fill.h"
#include "views/vgr.h"
#include "views/view.h"

namespace {

using qk::DWORD;

class ComplexFills : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  vi_cnvso::CObjectCommon attributes;
  void SetUp() override {
    attributes.SetPaperType(vi_cnvso::kPaperGradient);
    attributes.Gradient->AddColor();
    attributes.Gradient->SetColor(0x0000FF);
    attributes.Gradient->AddColor();
    attributes.Gradient->SetColor(0xFF0000);
  }
  void TearDown() override { attributes.FreeAttributes(nullptr); }
  // Paints into a grey page; the device's origin is at (3, 2).
  QImage Page(DWORD mode, bool withMask = true) {
    QImage page(80, 60, QImage::Format_RGB32);
    page.fill(QColor(128, 128, 128));
    vgr::TGContext gc;
    vgr::SetGContext(&gc);
    vgr::InitDeviceGCRect(&page, 3, 2, 0, 0, 80, 60);
    vi_cnvso::PaintComplexFill(&attributes, {10, 10, 60, 40}, {10, 10, 60, 40}, mode,
                               [withMask] { if (withMask) vgr::EllipseFill(40, 30, 30, 20, false); });
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    vgr::SetGContext(nullptr);
    return page;
  }
};

TEST_F(ComplexFills, AMaskedGradientEllipseKeepsTheBackgroundOutsideItsShape) {
  const QImage plain = Page(0);  // straight into the bounds
  const QImage masked = Page(vi_cnvso::kFillThroughMask);
  ExpectGolden("complex_fill_ellipse", masked);
  // The shape alone, white on black, where the painter puts it.
  QImage shape(80, 60, QImage::Format_RGB32);
  shape.fill(Qt::black);
  vgr::TGContext gc;
  gc.PaperColor = 0xFFFFFF;
  vgr::SetGContext(&gc);
  vgr::InitDeviceGCRect(&shape, 3, 2, 0, 0, 80, 60);
  vgr::EllipseFill(40, 30, 30, 20, false);
  vgr::ReleaseResources();
  vgr::DoneDeviceGC();
  vgr::SetGContext(nullptr);
  int inside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool in = (shape.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
      inside += in;
      ASSERT_EQ(masked.pixel(x, y), in ? plain.pixel(x, y) : qRgb(128, 128, 128)) << x << "," << y;
    }
  EXPECT_GT(inside, 1500);  // about π · 30 · 20
  EXPECT_EQ(masked.pixel(13, 12), qRgb(128, 128, 128));  // a corner of the bounds
  EXPECT_NE(plain.pixel(13, 12), qRgb(128, 128, 128));
  // A shape that paints nothing leaves everything as it was.
  const QImage empty = Page(vi_cnvso::kFillThroughMask, false);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) ASSERT_EQ(empty.pixel(x, y), qRgb(128, 128, 128));
  // Without a device nothing happens.
  vi_cnvso::PaintComplexFill(&attributes, {0, 0, 5, 5}, {0, 0, 5, 5}, vi_cnvso::kFillThroughMask, nullptr);
}

TEST_F(ComplexFills, TheInvertModeDrawsByExclusiveOrInWhite) {
  vgr::TGContext gc;
  gc.PaperMode = vgr::pmSolid;
  vgr::SetGContext(&gc);
  vi_cnvso::SetInvertMode(true);
  EXPECT_EQ(gc.PaperMode, DWORD(vgr::pmPattern));
  EXPECT_EQ(gc.WriteMode, DWORD(vgr::wmXor));
  EXPECT_EQ(gc.InkColor, 0xFFFFFFu);
  EXPECT_EQ(gc.PaperColor, 0u);
  EXPECT_EQ(gc.PaperFColor, 0xFFFFFFu);
  EXPECT_EQ(gc.InkWidth, 1);  // width 0: the thinnest pen the context holds
  EXPECT_TRUE(vi_cnvso::SamePattern(gc.Pattern, vi_cnvso::GetDrawPattern(0)));
  vi_cnvso::SetInvertMode(false);
  EXPECT_EQ(gc.WriteMode, DWORD(vgr::wmPaint));
  vgr::SetGContext(nullptr);
}

}  // namespace
