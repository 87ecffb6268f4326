// The OpenGL forms of a picture (RGB, RGBA, the alpha rewritten) by depth,
// and the screen copy on true-colour and 256-colour displays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "view_fixtures.h"

namespace pict_tests {

namespace {

// Owns a block that the GL functions return, which has to go back through StorageFree. It must not
// be copied, or both copies would free the same block.
struct Block {
  std::uint8_t* p = nullptr;
  explicit Block(std::uint8_t* b) : p(b) {}
  ~Block() {
    if (p) rtbase::StorageFree(p);
  }
};

// Pixel x of memory row y (0 the bottom) of an RGBA block.
const std::uint8_t* Rgba(const Block& b, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  // RGBA rows have no padding, so a row is width * 4 bytes. This does not hold for RGB blocks,
  // whose rows are padded.
  return b.p + (std::size_t{width} * y + x) * 4;
}

}  // namespace

TEST(GLImage, RowsArePaddedForRgbOnlyAndStartAtTheBottom) {
  Bitmap b(3, 2, 24);
  // Top row: red, green, blue; bottom row: white, black, grey.
  const std::uint8_t top[9] = {0, 0, 255, 0, 255, 0, 255, 0, 0};
  const std::uint8_t bottom[9] = {255, 255, 255, 0, 0, 0, 128, 128, 128};
  // The sources hold blue, green, red. Nine bytes are copied into rows of 12, which leaves the
  // padding of the bitmap as it was.
  std::memcpy(b.Top(0), top, 9);
  std::memcpy(b.Top(1), bottom, 9);
  Block rgb(dv_pict::MakeGLImageRGB(b.p));
  // Rows of 12 bytes, 9 used: the bottom row first, red green blue.
  const std::uint8_t wantRgb[24] = {255, 255, 255, 0, 0, 0, 128, 128, 128, 0, 0, 0,
                                    255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
  // The comparison covers the three padding bytes of each row too, so they have to be zero.
  EXPECT_EQ(0, std::memcmp(rgb.p, wantRgb, sizeof wantRgb));
  Block rgba(dv_pict::MakeGLImageRGBA(b.p, 1.0));
  // 12 bytes a row, no padding; alpha the intensity (77 r + 153 g + 26 b) >> 8.
  const std::uint8_t wantRgba[24] = {255, 255, 255, 255, 0, 0, 0, 0, 128, 128, 128, 128,
                                     255, 0, 0, 76, 0, 255, 0, 152, 0, 0, 255, 25};
  // Pure red gives 77 * 255 >> 8 = 76, green 152 and blue 25. The weights add up to 256, so a grey
  // keeps its own value: 128 stays 128.
  EXPECT_EQ(0, std::memcmp(rgba.p, wantRgba, sizeof wantRgba));
}

TEST(GLImage, TablePicturesTakeEntriesAndTheirIntensityAsAlpha) {
  // A 10-pixel 1-bit row: the last two pixels (in the second byte) too.
  Bitmap mono(10, 1, 1);
  mono.SetEntry(0, 0, 0, 0);
  mono.SetEntry(1, 255, 255, 255);
  mono.Top(0)[0] = 0xA5;  // 1010 0101
  mono.Top(0)[1] = 0x40;  // 01
  const bool set[10] = {true, false, true, false, false, true, false, true, false, true};
  Block rgb(dv_pict::MakeGLImageRGB(mono.p));
  Block rgba(dv_pict::MakeGLImageRGBA(mono.p, 1.0));
  for (std::uint32_t x = 0; x < 10; ++x) {
    const std::uint8_t v = set[x] ? 255 : 0;
    // The picture has one row, so 3 * x needs no allowance for padding.
    EXPECT_EQ(v, rgb.p[3 * x]) << x;
    EXPECT_EQ(v, Rgba(rgba, 10, x, 0)[0]) << x;
    EXPECT_EQ(v, Rgba(rgba, 10, x, 0)[3]) << x;  // black 0, white 255
  }
  // 4 bits: an odd last pixel takes the high nibble.
  Bitmap nib(3, 1, 4);
  nib.SetEntry(1, 10, 20, 30);
  nib.SetEntry(2, 200, 100, 50);
  // The nibbles are 1, 2 and 2: the third pixel is the high half of the second byte, and the low
  // half is unused.
  nib.Top(0)[0] = 0x12;
  nib.Top(0)[1] = 0x20;
  Block n(dv_pict::MakeGLImageRGBA(nib.p, 1.0));
  // The two alphas are 4,610 >> 8 = 18 and 32,000 >> 8 = 125.
  const std::uint8_t want[12] = {10, 20, 30, (77 * 10 + 153 * 20 + 26 * 30) >> 8,
                                 200, 100, 50, (77 * 200 + 153 * 100 + 26 * 50) >> 8,
                                 200, 100, 50, (77 * 200 + 153 * 100 + 26 * 50) >> 8};
  EXPECT_EQ(0, std::memcmp(n.p, want, sizeof want));
}

TEST(GLImage, GammaShapesAlphaAndZeroGivesFullAlphaAtEveryDepth) {
  Bitmap b32(2, 1, 32);
  const std::uint8_t px[8] = {10, 20, 30, 64, 1, 2, 3, 255};  // blue, green, red, alpha
  std::memcpy(b32.Top(0), px, 8);
  Block same(dv_pict::MakeGLImageRGBA(b32.p, 1.0));
  // At 32 bits the alpha is the pixel's own fourth byte, not the intensity; with gamma 1 it passes
  // unchanged while red and blue change places.
  const std::uint8_t wantSame[8] = {30, 20, 10, 64, 3, 2, 1, 255};
  EXPECT_EQ(0, std::memcmp(same.p, wantSame, 8));
  Block half(dv_pict::MakeGLImageRGBA(b32.p, 0.5));
  // The gamma is an exponent on the alpha scaled to 0..1: the root of 64 / 255 is about 0.501,
  // which gives 127 after the cut to a whole number.
  EXPECT_EQ(static_cast<std::uint8_t>(std::pow(64 / 255.0, 0.5) * 255.0), half.p[3]);

  std::vector<Bitmap> all;
  all.push_back(Picture8(6, 3));
  all.emplace_back(6, 3, 1);
  all.emplace_back(6, 3, 4);
  all.push_back(Picture24(6, 3));
  all.emplace_back(6, 3, 32);
  all.emplace_back(6, 3, 16);
  for (const Bitmap& b : all) {
    // Anything to the power 0 is 1, so the alpha is 255 whatever the pixel holds, even for black.
    Block a(dv_pict::MakeGLImageRGBA(b.p, 0.0));
    // The value 7 marks the caller's buffer: SetGLAlpha may change the fourth byte of each pixel
    // but must leave the colours.
    std::vector<std::uint8_t> mine(6 * 3 * 4, 7);
    dv_pict::SetGLAlpha(b.p, mine.data(), 0.0);
    for (std::uint32_t i = 0; i < 18; ++i) {
      EXPECT_EQ(255, a.p[4 * i + 3]) << img_dlg::GetBPP(b.p);
      EXPECT_EQ(255, mine[4 * i + 3]) << img_dlg::GetBPP(b.p);
      EXPECT_EQ(7, mine[4 * i]);  // colour bytes untouched
    }
  }
}

TEST(GLImage, SixteenBitPixelsAreReadAsTheDeviceBitmapsReadThem) {
  Bitmap plain(2, 1, 16);
  // Low byte first, the pixels are 0x7C00 and 0x001F: the full five bits of red and of blue, which
  // must widen to 255 and not stop at 248.
  const std::uint8_t px[4] = {0x00, 0x7C, 0x1F, 0x00};  // 5-5-5 red, blue
  std::memcpy(plain.Top(0), px, 4);
  Block rgb(dv_pict::MakeGLImageRGB(plain.p));
  const std::uint8_t want[6] = {255, 0, 0, 0, 0, 255};
  EXPECT_EQ(0, std::memcmp(rgb.p, want, 6));
  Bitmap masked(1, 1, 16, w32::BI_BITFIELDS);
  // Read as 5-5-5, the pixel 0x07E0 would have a red of 1. The 0 expected for red therefore shows
  // that the masks are used.
  masked.SetMasks(0xF800, 0x07E0, 0x001F);
  masked.Top(0)[0] = 0xE0;  // 5-6-5 green
  masked.Top(0)[1] = 0x07;
  Block rgba(dv_pict::MakeGLImageRGBA(masked.p, 1.0));
  EXPECT_EQ(0, rgba.p[0]);
  EXPECT_EQ(255, rgba.p[1]);
  EXPECT_EQ(0, rgba.p[2]);
  EXPECT_EQ(152, rgba.p[3]);  // (153 x 255) >> 8
}

TEST(GLImage, TheScreenCopyIsPlainExceptWhereADisplayOf256ColoursNeedsTheStandardTable) {
  Bitmap eight = Picture8();
  Bitmap mono(16, 4, 1);
  Scramble(mono, 3);
  Bitmap nib(16, 4, 4);
  Scramble(nib, 4);
  Bitmap standard(8, 2, 8);
  std::memcpy(img_dlg::GetColorAddr(standard.p), dv_pict::StandardColorTable(), 1024);
  Scramble(standard, 5);
  // The table is put back after Scramble, so the picture has the standard colours whatever
  // Scramble did to them.
  std::memcpy(img_dlg::GetColorAddr(standard.p), dv_pict::StandardColorTable(), 1024);
  const auto plain = [](const Bitmap& b, std::uint32_t screen) {
    Bitmap c(dv_pict::ScreenCopy(b.p, screen));
    // The sizes are compared first, so memcmp stays inside both bitmaps. The comparison covers the
    // header and the table as well as the pixels.
    return img_dlg::GetBitmapSize(c.p) == img_dlg::GetBitmapSize(b.p) &&
           std::memcmp(c.p, b.p, img_dlg::GetBitmapSize(b.p)) == 0;
  };
  struct Case {
    const Bitmap* b;
    std::uint32_t screen;
    bool plainCopy;
  } cases[] = {
      {&eight, 32, true}, {&nib, 32, true}, {&mono, 8, true}, {&standard, 8, true},
      {&eight, 8, false}, {&nib, 8, false},
  };
  // On 256 colours the 1-bit picture and the one with the standard table stay as they are; the
  // others have to change.
  for (const Case& c : cases) EXPECT_EQ(c.plainCopy, plain(*c.b, c.screen)) << img_dlg::GetBPP(c.b->p) << " on " << c.screen;
  // On 256 colours a 4-bit picture becomes an 8-bit one.
  Bitmap reduced(dv_pict::ScreenCopy(nib.p, 8));
  EXPECT_EQ(8u, img_dlg::GetBPP(reduced.p));
  // The standard table: grey and silver where the levels would be.
  const std::uint8_t* t = dv_pict::StandardColorTable();
  // Index 109 has red level 3 of 7, which would scale to 3 * 255 / 7 = 109; the table has 128
  // there. Likewise green level 5 in entry 182 would be 182 and is 192.
  EXPECT_EQ(128, t[4 * 109 + 2]);
  EXPECT_EQ(192, t[4 * 182 + 1]);
  EXPECT_EQ(255, t[4 * 255 + 0]);
  EXPECT_EQ(36, t[4 * 0x20 + 2]);  // (i >> 5) & 7 = 1
}

class GLView : public ViewTest {};

TEST_F(GLView, TheViewExportsItsDisplayBitmapAndAnEmptyViewNothing) {
  dv_pict::CImageView* v = NewView();
  // The values start out wrong on purpose: the call must reset them even when it fails, so that no
  // caller uses an old size or pointer.
  std::uint32_t w = 9, h = 9;
  std::uint8_t* px = reinterpret_cast<std::uint8_t*>(1);
  EXPECT_FALSE(v->GetGLImageRGB(w, h, px));
  EXPECT_EQ(0u, w);
  EXPECT_EQ(0u, h);
  EXPECT_EQ(nullptr, px);
  EXPECT_FALSE(v->GetGLImageRGBA(w, h, px, 1.0));
  std::uint8_t some[4] = {};
  EXPECT_FALSE(v->SetAlpha(some, 1.0));

  Bitmap src = Picture24(5, 4);
  // The flag is set before the bitmap is opened; the checks below count on a display bitmap of the
  // source's own 5 by 4 pixels.
  v->DVFlags |= vdata::dfOriginalSize;
  char msg[kMsgHigh + 1] = {};
  ASSERT_TRUE(v->OpenBitmap(Detached(src), kMsgHigh, msg));
  ASSERT_TRUE(v->GetGLImageRGBA(w, h, px, 1.0));
  // The caller owns the exported block, so Block takes it over and frees it.
  Block got(px);
  EXPECT_EQ(5u, w);
  EXPECT_EQ(4u, h);
  // src is still needed after the open: the view's export must equal a direct conversion of it,
  // all 80 bytes.
  Block want(dv_pict::MakeGLImageRGBA(src.p, 1.0));
  EXPECT_EQ(0, std::memcmp(got.p, want.p, 5 * 4 * 4));
  std::vector<std::uint8_t> alpha(5 * 4 * 4, 0);
  EXPECT_TRUE(v->SetAlpha(alpha.data(), 1.0));
  // SetAlpha must write the same alpha as the export does, here into a buffer the caller provides.
  for (std::uint32_t i = 0; i < 20; ++i) EXPECT_EQ(want.p[4 * i + 3], alpha[4 * i + 3]);
  Dispose(v);
}

}  // namespace pict_tests
