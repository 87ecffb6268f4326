// Bitmap fills: an image decoded by the image DataView and painted
// justified, tiled and stretched, checked pixel by pixel and against
// goldens; the tidy source that keeps no copy; a refused image.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <string>

#include "golden_files.h"
#include "vi_cnvso/bitmap_fill.h"
#include "views/vgr.h"
#include "views/view.h"

namespace {

using qk::DWORD;
using qk::INT;
using vi_cnvso::CBitmapFill;

// A w x h picture: each pixel's colour tells where it lies (red grows to
// the right, green downwards), so a pixel shows which image pixel it is.
QImage Coded(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 5, y * 5, 200));
  return img;
}

QByteArray Png(const QImage& img) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes;
}

QRgb Pixel(const QImage& img, int x, int y) { return img.pixel(x, y) | 0xFF000000u; }

class BitmapFills : public ::testing::Test {
 protected:
  CBitmapFill fill;
  static void SetUpTestSuite() { ASSERT_TRUE(view::Init_()); }
  void TearDown() override { fill.Release(nullptr); }
  void Load(int w, int h) {
    const QByteArray png = Png(Coded(w, h));
    ASSERT_TRUE(fill.SetData(png.constData(), DWORD(png.size())));
  }
  // Paints into a grey page with the rectangle at (5, 5).
  QImage Paint(int pageW, int pageH, int w, int h) {
    QImage page(pageW, pageH, QImage::Format_RGB32);
    page.fill(QColor(128, 128, 128));
    vgr::TGContext gc;
    vgr::SetGContext(&gc);
    vgr::InitDeviceGC(&page);
    fill.Paint({5, 5, w, h}, false);
    vgr::ReleaseResources();
    vgr::DoneDeviceGC();
    vgr::SetGContext(nullptr);
    return page;
  }
  // The image pixel (x, y) of a coded picture.
  static QRgb At(int x, int y) { return qRgb(x * 5, y * 5, 200); }
};

TEST_F(BitmapFills, ATidySourceIsDecodedAtOnceAndNotKept) {
  Load(40, 30);
  EXPECT_EQ(fill.Data, nullptr);
  EXPECT_EQ(fill.SourceKind, vi_cnvso::kSourceNone);
  EXPECT_EQ(fill.NaturalWidth, 40);
  EXPECT_EQ(fill.NaturalHeight, 30);
  // Without tidy source the caller's bytes are kept as a copy.
  CBitmapFill kept;
  kept.SetTidySource(false);
  const QByteArray png = Png(Coded(4, 3));
  ASSERT_TRUE(kept.SetData(png.constData(), DWORD(png.size())));
  ASSERT_NE(kept.Data, nullptr);
  EXPECT_NE(static_cast<const void*>(kept.Data), static_cast<const void*>(png.constData()));
  EXPECT_EQ(kept.DataLength, DWORD(png.size()));
  EXPECT_EQ(kept.SourceKind, vi_cnvso::kSourceMemory);
  kept.Release(nullptr);
  EXPECT_FALSE(fill.SetData(nullptr, 5));
  EXPECT_FALSE(fill.SetData(png.constData(), 0));
  // Bytes no decoder takes leave the fill without a bitmap, and painting
  // then paints nothing, not even the background.
  const char junk[] = "not a picture at all";
  EXPECT_FALSE(fill.SetData(junk, sizeof junk));
  const QImage page = Paint(30, 30, 20, 20);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) ASSERT_EQ(Pixel(page, x, y), qRgb(128, 128, 128));
  EXPECT_EQ(fill.Bitmap, nullptr);
}

TEST_F(BitmapFills, JustifiedImagesSitAtTheirPlaceOnTheBackgroundOrShowTheirCutCorner) {
  Load(40, 30);
  fill.Background = 0x00FFFF;  // yellow
  fill.SetJustifyMode(vi_cnvso::kJustifyCentre | vi_cnvso::kJustifyMiddle);
  const QImage centred = Paint(110, 110, 100, 100);
  ExpectGolden("bitmap_fill_centred", centred);
  EXPECT_EQ(fill.BitmapWidth, 40);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool image = x >= 30 && x < 70 && y >= 35 && y < 65;
      ASSERT_EQ(Pixel(centred, 5 + x, 5 + y), image ? At(x - 30, y - 35) : qRgb(255, 255, 0)) << x << "," << y;
    }
  EXPECT_EQ(Pixel(centred, 2, 2), qRgb(128, 128, 128));

  fill.SetJustifyMode(vi_cnvso::kJustifyRight | vi_cnvso::kJustifyBottom);
  const QImage corner = Paint(30, 30, 20, 20);
  ExpectGolden("bitmap_fill_bottom_right", corner);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(Pixel(corner, 5 + x, 5 + y), At(20 + x, 10 + y)) << x << "," << y;
  EXPECT_EQ(Pixel(corner, 26, 26), qRgb(128, 128, 128));
}

TEST_F(BitmapFills, TilesRepeatFromTheTopLeftAndTheLastOnesAreCut) {
  Load(30, 30);
  fill.SetTileMode();
  const QImage page = Paint(110, 80, 100, 70);
  ExpectGolden("bitmap_fill_tiles", page);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(Pixel(page, 5 + x, 5 + y), At(x % 30, y % 30)) << x << "," << y;
  EXPECT_EQ(Pixel(page, 105, 40), qRgb(128, 128, 128));  // the last column ends at 10 pixels
  EXPECT_EQ(Pixel(page, 40, 75), qRgb(128, 128, 128));
}

TEST_F(BitmapFills, StretchingNeverMakesTheBitmapLargerThanTheImage) {
  Load(40, 30);
  fill.SetStretchMode(1.0f, 1.0f, 0.0f, 0.0f, 0);
  const QImage page = Paint(90, 70, 80, 60);
  ExpectGolden("bitmap_fill_stretched", page);
  EXPECT_EQ(fill.BitmapWidth, 40);
  EXPECT_EQ(fill.BitmapHeight, 30);
  // Twice the size, smoothed: each image pixel near two by two page pixels.
  for (int y = 0; y < 30; y += 7)
    for (int x = 0; x < 40; x += 7) {
      const QRgb got = Pixel(page, 5 + 2 * x, 5 + 2 * y), want = At(x, y);
      EXPECT_NEAR(qRed(got), qRed(want), 3) << x << "," << y;
      EXPECT_NEAR(qGreen(got), qGreen(want), 3) << x << "," << y;
      EXPECT_EQ(qBlue(got), qBlue(want)) << x << "," << y;
    }
  // Smaller than the image: the bitmap is made at the target size.
  fill.SetStretchMode(1.0f, 1.0f, 0.0f, 0.0f, 0);
  fill.FreeBitmap();
  const QImage small = Paint(40, 30, 20, 15);
  EXPECT_EQ(fill.BitmapWidth, 20);
  EXPECT_EQ(fill.BitmapHeight, 15);
  EXPECT_NE(Pixel(small, 10, 10), qRgb(128, 128, 128));
  // Tile counts other than 1 make the bitmap but paint nothing.
  fill.SetStretchMode(2.0f, 2.0f, 0.0f, 0.0f, 0);
  fill.FreeBitmap();
  const QImage none = Paint(40, 30, 20, 15);
  EXPECT_EQ(Pixel(none, 10, 10), qRgb(128, 128, 128));
  EXPECT_FALSE(fill.ReadStream(*static_cast<vstream::CStream*>(nullptr), 0, nullptr, false));
}

}  // namespace
