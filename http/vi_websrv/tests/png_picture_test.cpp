// Packed bitmaps as PNG: the 24-bit picture of an instrument, the palette
// of an 8-bit bitmap, 16- and 32-bit bitmaps made 24-bit, and blocks that
// hold no bitmap.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dv_pict/photo_codecs.h"
#include "views/vgdi.h"
#include "views/vstream.h"
#include "vi_websrv/png.h"

namespace {

using qk::DWORD;

// A packed bitmap of the size and depth with the given colour table; the
// pixels are a pattern of the row and column.
std::vector<std::uint8_t> Packed(int w, int h, int bits, const std::vector<std::uint8_t>& colours, DWORD compression) {
  const std::size_t stride = ((std::size_t(w) * bits + 31) / 32) * 4;
  w32::BITMAPINFOHEADER header{sizeof header, w, h, 1, std::uint16_t(bits), compression, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> out(sizeof header + colours.size() + stride * h);
  std::memcpy(out.data(), &header, sizeof header);
  std::memcpy(out.data() + sizeof header, colours.data(), colours.size());
  for (int y = 0; y < h; ++y)
    for (std::size_t x = 0; x < stride; ++x) out[sizeof header + colours.size() + y * stride + x] = std::uint8_t(x * 7 + y);
  return out;
}

img_cbmp::TOBitmap* Decode(const std::vector<std::uint8_t>& png) {
  vstream::CMemoryStream in;
  in.Init(png.data(), std::uint32_t(png.size()));
  char msg[64] = {};
  return img_cbmp::RdPNG(&in, sizeof msg - 1, msg);
}

TEST(PngPicture, TwentyFourBitsGiveAnRgbPictureOfTheSameSize) {
  const std::vector<std::uint8_t> packed = Packed(120, 80, 24, {}, w32::BI_RGB);
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(vi_websrv::PackedBitmapToPng(packed.data(), packed.size(), png));
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(0, std::memcmp(png.data(), img_cbmp::kPngSignature, 8));
  // IHDR: width, height big-endian, depth 8, colour type 2.
  EXPECT_EQ((std::vector<std::uint8_t>(png.begin() + 16, png.begin() + 26)),
            (std::vector<std::uint8_t>{0, 0, 0, 120, 0, 0, 0, 80, 8, img_cbmp::kPngRGB}));
  img_cbmp::TOBitmap* back = Decode(png);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->first.bitmap, nullptr);
  EXPECT_EQ(back->first.bitmap->biWidth, 120);
  EXPECT_EQ(back->first.bitmap->biHeight, 80);
  // Pixels survive the round trip (the rows' padding aside).
  const std::size_t stride = 360;
  EXPECT_EQ(0, std::memcmp(reinterpret_cast<const std::uint8_t*>(back->first.bitmap) + sizeof(w32::BITMAPINFOHEADER),
                           packed.data() + sizeof(w32::BITMAPINFOHEADER), stride * 80));
  img_dlg::DoneBitmap(back);
}

TEST(PngPicture, EightBitsKeepTheColourTableAsPalette) {
  std::vector<std::uint8_t> colours(256 * 4);
  for (int i = 0; i < 256; ++i) {
    colours[i * 4 + 0] = std::uint8_t(i);        // blue
    colours[i * 4 + 1] = std::uint8_t(255 - i);  // green
    colours[i * 4 + 2] = std::uint8_t(i / 2);    // red
  }
  const std::vector<std::uint8_t> packed = Packed(10, 4, 8, colours, w32::BI_RGB);
  std::vector<std::uint8_t> png;
  ASSERT_TRUE(vi_websrv::PackedBitmapToPng(packed.data(), packed.size(), png));
  EXPECT_EQ(png[25], img_cbmp::kPngPalette);
  // PLTE follows the 25-byte IHDR chunk: red, green, blue per entry.
  const std::size_t plte = 8 + 25;
  ASSERT_EQ(0, std::memcmp(png.data() + plte + 4, "PLTE", 4));
  for (int i : {0, 1, 128, 255}) {
    EXPECT_EQ(png[plte + 8 + i * 3 + 0], colours[i * 4 + 2]);
    EXPECT_EQ(png[plte + 8 + i * 3 + 1], colours[i * 4 + 1]);
    EXPECT_EQ(png[plte + 8 + i * 3 + 2], colours[i * 4 + 0]);
  }
}

TEST(PngPicture, SixteenAndThirtyTwoBitsBecomeRgbAndBadBlocksAreRefused) {
  const std::vector<std::uint8_t> masks = {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0};
  for (const auto& packed : {Packed(5, 3, 16, masks, w32::BI_BITFIELDS), Packed(5, 3, 32, {}, w32::BI_RGB)}) {
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(vi_websrv::PackedBitmapToPng(packed.data(), packed.size(), png));
    EXPECT_EQ(png[25], img_cbmp::kPngRGB);
  }
  std::vector<std::uint8_t> png = {1};
  const std::vector<std::uint8_t> whole = Packed(8, 8, 24, {}, w32::BI_RGB);
  EXPECT_FALSE(vi_websrv::PackedBitmapToPng(whole.data(), whole.size() - 1, png)) << "rows cut short";
  EXPECT_TRUE(png.empty());
  EXPECT_FALSE(vi_websrv::PackedBitmapToPng(whole.data(), 20, png)) << "no whole header";
  EXPECT_FALSE(vi_websrv::PackedBitmapToPng(nullptr, 0, png));
}

}  // namespace
