// Colour reduction: the palette lookups, the kernels and their order, and
// the plain conversions between depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dv_pict/dither.h"
#include "dv_pict/images.h"
#include "pict_fixtures.h"

namespace pict_tests {

using namespace img_dth;

// Packs a colour with red in the lowest byte, so Rgb(255, 0, 0) is 0x0000FF. Each part must be at
// most 255, or it spills into the next.
constexpr std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | (g << 8) | (b << 16); }

TEST(Lookups, StandardPaletteIndexes) {
  // In nearest8 blue counts 1, green 2 and red 4, each set from level 128 up: (200, 150, 100)
  // gives 4 + 2 = 6. In class256 red has the top three bits, green the next three and blue the
  // last two: (200, 200, 0) gives 5 x 32 + 5 x 4 = 180.
  struct Case {
    std::uint32_t colour, nearest8, class16, class256;
  } cases[] = {
      {Rgb(128, 128, 128), 7, 7, 110}, {Rgb(127, 127, 127), 0, 8, 109}, {Rgb(200, 200, 200), 7, 15, 182},
      {Rgb(255, 255, 255), 7, 15, 255}, {Rgb(150, 150, 150), 7, 7, 146}, {Rgb(100, 100, 100), 0, 8, 109},
      {Rgb(64, 64, 64), 0, 8, 73},      {Rgb(255, 0, 0), 4, 12, 224},     {Rgb(128, 0, 0), 4, 4, 96},
      {Rgb(0, 0, 255), 1, 9, 3},        {Rgb(200, 200, 0), 6, 14, 180},   {Rgb(200, 150, 100), 6, 14, 177},
      {Rgb(63, 200, 10), 2, 10, 84},    {Rgb(17, 18, 41), 0, 0, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.nearest8, NearestColor8(c.colour)) << std::hex << c.colour;
    EXPECT_EQ(c.class16, ClassifyColor16(c.colour)) << std::hex << c.colour;
    EXPECT_EQ(c.class256, ClassifyColor256(c.colour)) << std::hex << c.colour;
  }
  // Table entries are four bytes in the order blue, green, red, unused, so entry 1 starts at byte
  // 4. Its blue is index 9 in the 16 colours and 3 in the 256, while for 24 bits the index 1 comes
  // back unchanged.
  const std::uint8_t table[8] = {0, 0, 0, 0, 255, 0, 0, 0};  // entry 1 pure blue
  EXPECT_EQ(9u, MapToStandardIndex(4, table, 1));
  EXPECT_EQ(3u, MapToStandardIndex(8, table, 1));
  EXPECT_EQ(1u, MapToStandardIndex(24, table, 1));
  std::uint32_t colours[256] = {};
  EXPECT_EQ(12u, SetStandardColor(4, colours, 0, Rgb(255, 0, 0)));
  EXPECT_EQ(Rgb(255, 0, 0), colours[12]);
  // Each level keeps its upper five bits: 255 >> 3 = 31, which is 0x001F in the blue place and 31
  // << 10 = 0x7C00 in the red one.
  EXPECT_EQ(0x001Fu, PackRGB555(0, 0, 255));
  EXPECT_EQ(0x7C00u, PackRGB555(255, 0, 0));
  EXPECT_EQ(0, ClampLevel(-3));
  EXPECT_EQ(255, ClampLevel(300));
}

// An 8-bit picture with the grey table whose rows (from the top) hold the
// given levels.
Bitmap Grey(const std::vector<std::vector<std::uint8_t>>& rows) {
  // The first row sets the width, so there must be at least one row and the others must be no
  // shorter: w bytes are copied from each.
  const auto w = static_cast<std::uint32_t>(rows[0].size()), h = static_cast<std::uint32_t>(rows.size());
  Bitmap b(w, h, 8);
  // Entry i is grey level i, so a pixel's index is also its brightness.
  for (std::uint32_t i = 0; i < 256; ++i) b.SetEntry(i, i, i, i);
  for (std::uint32_t y = 0; y < h; ++y) std::memcpy(b.Top(y), rows[y].data(), w);
  return b;
}

std::vector<int> Bits(const Bitmap& b) {
  std::vector<int> out;
  // GetDepth gives the number of rows here, not the bits per pixel. The result runs row by row
  // from the top, left to right.
  for (std::uint32_t y = 0; y < img_dlg::GetDepth(b.p); ++y)
    for (std::uint32_t x = 0; x < img_dlg::GetWidth(b.p); ++x) out.push_back(b.Bit(x, y));
  return out;
}

TEST(BlackAndWhite, ThresholdSerpentineAndDeepRows) {
  for (std::uint32_t method = 0; method <= dmStevenson; ++method) {
    // The threshold lies between 127 and 128. White in the first row leaves an error of 128 - 255
    // = -127, which can only darken the second, so the result is the same for every method of the
    // loop. The temporary from Grey lives to the end of the statement, so its p stays valid during
    // ChangeDepth.
    Bitmap mid(ChangeDepth(Grey({{128}, {127}}).p, 8, 1, method));
    EXPECT_EQ((std::vector<int>{1, 0}), Bits(mid)) << method;
  }
  // The second row is walked from the right: 200 goes white and its 7/16
  // share (-25) leaves the middle pixel black; walked from the left the
  // middle pixel would have gone white.
  Bitmap serp(ChangeDepth(Grey({{0, 0, 0}, {60, 120, 200}}).p, 8, 1, dmFloydSteinberg));
  EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 1}), Bits(serp));
  // Stucki's share two rows down (100 x 4 / 42) is what turns the third
  // pixel of a column white.
  Bitmap deep(ChangeDepth(Grey({{100}, {100}, {100}}).p, 8, 1, dmStucki));
  EXPECT_EQ((std::vector<int>{0, 0, 1}), Bits(deep));
}

TEST(BlackAndWhite, EveryMethodHandlesNarrowPictures) {
  // Widths of 1 to 4 make the kernels reach past both sides of the picture. The loop goes one
  // beyond the last method, to cover an unknown number as well.
  for (std::uint32_t method = 0; method <= dmMatrix8 + 1; ++method)
    for (std::uint32_t w = 1; w <= 4; ++w) {
      std::vector<std::vector<std::uint8_t>> rows(5, std::vector<std::uint8_t>(w));
      for (std::uint32_t y = 0; y < 5; ++y)
        for (std::uint32_t x = 0; x < w; ++x) rows[y][x] = static_cast<std::uint8_t>(40 * y + 30 * x);
      // The highest level is 40 x 4 + 30 x 3 = 250, so the cast to a byte loses nothing.
      Bitmap out(ChangeDepth(Grey(rows).p, 8, 1, method));
      ASSERT_EQ(1, out.p->biBitCount);
      EXPECT_EQ(static_cast<std::int32_t>(w), out.p->biWidth);
      EXPECT_EQ(255, out.Table()[4]);  // white entry
      // An unknown method still gives a 1-bit picture with its header and table, but with all
      // pixels 0.
      if (method > dmMatrix8) {
        EXPECT_EQ(std::vector<int>(5 * w, 0), Bits(out));  // no such method
      }
    }
}

TEST(BlackAndWhite, ThresholdMatricesOfOrdersTwoFourAndEight) {
  for (std::uint32_t method = dmMatrix2; method <= dmMatrix8; ++method) {
    // The matrix methods are numbered in a row, so the shift gives the orders 2, 4 and 8. Each
    // picture is n x n, one full matrix.
    const std::uint32_t n = 2u << (method - dmMatrix2);
    Bitmap black(ChangeDepth(Grey(std::vector<std::vector<std::uint8_t>>(n, std::vector<std::uint8_t>(n, 0))).p, 8, 1, method));
    Bitmap white(ChangeDepth(Grey(std::vector<std::vector<std::uint8_t>>(n, std::vector<std::uint8_t>(n, 255))).p, 8, 1, method));
    Bitmap half(ChangeDepth(Grey(std::vector<std::vector<std::uint8_t>>(n, std::vector<std::uint8_t>(n, 128))).p, 8, 1, method));
    const std::vector<int> hb = Bits(half);
    EXPECT_EQ(std::vector<int>(n * n, 0), Bits(black)) << n;
    EXPECT_EQ(std::vector<int>(n * n, 1), Bits(white)) << n;
    // Level 128 must pass half of the thresholds: 2 of 4, 8 of 16 and 32 of 64.
    EXPECT_EQ(static_cast<long>(n * n / 2), std::count(hb.begin(), hb.end(), 1)) << n;
  }
}

TEST(Depths, SixteenBitLayoutsByTheirMasks) {
  // 0x03E0 and 0x7FFF read by 5-6-5 masks and by 5-5-5 masks, for
  // 24 bits and for black and white.
  for (const bool is565 : {true, false}) {
    Bitmap px(2, 1, 16, w32::BI_BITFIELDS);
    if (is565)
      px.SetMasks(0xF800, 0x07E0, 0x001F);
    else
      px.SetMasks(0x7C00, 0x03E0, 0x001F);
    // Pixels are stored low byte first: E0 03 is 0x03E0 and FF 7F is 0x7FFF.
    const std::uint8_t pixels[4] = {0xE0, 0x03, 0xFF, 0x7F};
    std::memcpy(px.Row(0), pixels, 4);
    Bitmap t(ChangeDepth(px.p, 16, 24, 1));
    // Takes the second pixel, 0x7FFF. By 5-6-5 its red is 15 x 8 = 120, its green 63 x 4 = 252 and
    // its blue 31 x 8 = 248; by 5-5-5 all three are 31 x 8 = 248.
    const std::vector<std::uint8_t> got(t.Row(0) + 3, t.Row(0) + 6);
    if (is565)
      EXPECT_EQ((std::vector<std::uint8_t>{248, 252, 120}), got);  // blue, green, red
    else
      EXPECT_EQ((std::vector<std::uint8_t>{248, 248, 248}), got);
    Bitmap mono(ChangeDepth(px.p, 16, 1, dmFloydSteinberg));
    EXPECT_EQ(is565 ? 0 : 1, mono.Bit(0, 0)) << is565;  // green 124 or 248
  }
  // Without masks: 5-5-5, whatever the display.
  Bitmap red(1, 1, 16);
  // Sets the high byte only, which makes the pixel 0x7C00: red 31 by 5-5-5, so 248 in the third
  // byte.
  red.Row(0)[1] = 0x7C;
  Bitmap t(ChangeDepth(red.p, 16, 24, 1));
  EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 248}), std::vector<std::uint8_t>(t.Row(0), t.Row(0) + 3));
}

TEST(Depths, PlainConversions) {
  // 1 bit, 10 wide, to 24 bits: exactly 10 white pixels, padding zero.
  Bitmap mono(10, 3, 1);
  for (std::uint32_t y = 0; y < 3; ++y) {
    // Eight bits of the first byte and two of the second make up the 10 white pixels.
    mono.Row(y)[0] = 0xFF;
    mono.Row(y)[1] = 0xC0;
  }
  Bitmap wide(ChangeDepth(mono.p, 1, 24, 1));
  // Ten pixels take 30 bytes, and rows are rounded up to a multiple of four.
  ASSERT_EQ(32u, img_dlg::GetBPL(wide.p));
  for (std::uint32_t y = 0; y < 3; ++y) {
    EXPECT_EQ(std::vector<std::uint8_t>(30, 255), std::vector<std::uint8_t>(wide.Row(y), wide.Row(y) + 30)) << y;
    EXPECT_EQ(0, wide.Row(y)[30] | wide.Row(y)[31]) << y;
  }
  // To 16 bits: blue from 24 bits and from a palette, every pixel of a row.
  Bitmap blue24(3, 2, 24);
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 3; ++x) blue24.Row(y)[3 * x] = 255;
  Bitmap b16(ChangeDepth(blue24.p, 24, 16, 1));
  for (std::uint32_t y = 0; y < 2; ++y)
    for (std::uint32_t x = 0; x < 3; ++x) EXPECT_EQ(0x1F, b16.Row(y)[2 * x] | (b16.Row(y)[2 * x + 1] << 8));
  Bitmap pal(3, 1, 8);
  pal.SetEntry(5, 0, 0, 255);
  std::memset(pal.Row(0), 5, 3);
  Bitmap p16(ChangeDepth(pal.p, 8, 16, 1));
  // Reads bytes 4 and 5, the last of the three pixels, so a conversion that stopped early in the
  // row would show.
  EXPECT_EQ(0x1F, p16.Row(0)[4] | (p16.Row(0)[5] << 8));
  Bitmap q(2, 1, 32);
  // The fourth byte of each pixel, 99, is dropped on the way to 24 bits, and the way back to 32
  // fills it with 0.
  const std::uint8_t px[8] = {1, 2, 3, 99, 4, 5, 6, 99};
  std::memcpy(q.Row(0), px, 8);
  Bitmap t24(ChangeDepth(q.p, 32, 24, 1));
  EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}), std::vector<std::uint8_t>(t24.Row(0), t24.Row(0) + 6));
  Bitmap t32(ChangeDepth(t24.p, 24, 32, 1));
  EXPECT_EQ((std::vector<std::uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}), std::vector<std::uint8_t>(t32.Row(0), t32.Row(0) + 8));
}

TEST(Depths, EightColoursAndTheStandardPalettes) {
  Bitmap pic(3, 2, 24);
  const std::uint8_t top[9] = {0, 0, 255, 255, 255, 255, 0, 0, 0};  // red, white, black
  std::memcpy(pic.Top(0), top, 9);
  Bitmap c3(ChangeDepth(pic.p, 24, 3, 1));
  EXPECT_EQ(3, c3.p->biBitCount);
  EXPECT_EQ(0u, img_dlg::GetColorSize(c3.p));
  EXPECT_EQ(4u, img_dlg::CalcBPL(3, 4));
  // Skips the 40-byte header and one row of 4 bytes: rows are stored from the bottom up, and there
  // is no colour table between.
  const std::uint8_t* row = reinterpret_cast<std::uint8_t*>(c3.p) + 40 + 4;  // top row
  // Each pixel takes four bits, the left one in the upper half: red 4 and white 7 make 0x47, and
  // black begins the next byte.
  EXPECT_EQ(0x47, row[0]);
  EXPECT_EQ(0x00, row[1]);
  Bitmap mono(2, 1, 1);
  mono.Row(0)[0] = 0x80;
  Bitmap m3(ChangeDepth(mono.p, 1, 3, 1));
  EXPECT_EQ(0xF0, img_dlg::GetBitmapAddr(m3.p)[0]);

  // Equal depths 4 and 8: pictures in the standard palette survive.
  Bitmap four(5, 1, 4);
  for (std::uint32_t i = 0; i < 16; ++i)
    four.SetEntry(i, vgr::RGB16B[i].Red, vgr::RGB16B[i].Green, vgr::RGB16B[i].Blue);
  // Two pixels to a byte; the last half byte is unused, as the picture is five pixels wide. The
  // comparison below includes it, so it has to come out as 0.
  const std::uint8_t idx[3] = {0x09, 0xAC, 0xF0};  // 0 9 10 12 15
  std::memcpy(four.Row(0), idx, 3);
  Bitmap f4(ChangeDepth(four.p, 4, 4, 1));
  EXPECT_EQ(0, std::memcmp(idx, img_dlg::GetBitmapAddr(f4.p), 3));
  Bitmap eight(256, 1, 8);
  for (std::uint32_t i = 0; i < 256; ++i) {
    eight.SetEntry(i, vgr::RGB332B[i].Red, vgr::RGB332B[i].Green, vgr::RGB332B[i].Blue);
    // Indexes 109 and 182 are replaced by 0, so the round trip is checked for the other 254 only.
    eight.Row(0)[i] = static_cast<std::uint8_t>(i == 109 || i == 182 ? 0 : i);
  }
  Bitmap e8(ChangeDepth(eight.p, 8, 8, 1));
  EXPECT_EQ(0, std::memcmp(eight.Row(0), e8.Row(0), 256));
  // The new table must equal the standard palette byte for byte: 256 entries of four bytes are
  // 1024.
  EXPECT_EQ(0, std::memcmp(vgr::RGB332B.data(), e8.Table(), 1024));
}

}  // namespace pict_tests
