// The JPEG reader on files the tests encode with libjpeg: grey and colour
// pictures, a file cut in the middle, odd widths, and the files it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "dv_pict/photo_codecs.h"
#include "photo_fixtures.h"
#include "reference_codecs.h"

namespace pict_tests {

using namespace img_cbmp;

namespace {

// A picture encoded at quality 95 from a function giving its samples.
std::vector<std::uint8_t>
Encode(std::uint32_t w, std::uint32_t h, int components, J_COLOR_SPACE space,
       const std::function<std::uint8_t(std::uint32_t, std::uint32_t, int)>& sample) {
  return EncodeJpeg(w, h, components, space, 95, sample);
}

bool Near(std::uint32_t a, std::uint32_t b, std::uint32_t tolerance) {
  for (int s = 0; s < 24; s += 8) {
    const int d = static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255);
    if (d > static_cast<int>(tolerance) || -d > static_cast<int>(tolerance)) return false;
  }
  return true;
}

// Red left, blue right, in rows of 16.
std::uint8_t Halves(std::uint32_t x, std::uint32_t, int k) {
  if (x < 16) return k == 0 ? 230 : 20;
  return k == 2 ? 230 : 20;
}

}  // namespace

TEST(JpegReader, GreyAndColour) {
  const auto grey =
      ReadBytes(RdJPG, Encode(21, 9, 1, JCS_GRAYSCALE, [](std::uint32_t x, std::uint32_t, int) {
                  return static_cast<std::uint8_t>(x < 10 ? 40 : 200);
                }));
  ASSERT_NE(nullptr, grey->bmp());
  EXPECT_EQ(8u, img_dlg::GetBPP(grey->bmp()));
  const std::uint8_t* table = img_dlg::GetColorAddr(grey->bmp());
  for (std::uint32_t i = 0; i < 256; ++i)
    ASSERT_TRUE(table[4 * i] == i && table[4 * i + 1] == i && table[4 * i + 2] == i &&
                table[4 * i + 3] == 0)
        << i;
  EXPECT_TRUE(Near(0x282828, PixelRGB(grey->bmp(), 2, 4), 4));
  EXPECT_TRUE(Near(0xC8C8C8, PixelRGB(grey->bmp(), 18, 4), 4));

  // A width not a multiple of 4: rows padded, every pixel in place.
  const std::vector<std::uint8_t> file = Encode(33, 16, 3, JCS_RGB, Halves);
  const auto colour = ReadBytes(RdJPG, file);
  ASSERT_NE(nullptr, colour->bmp());
  EXPECT_EQ(24u, img_dlg::GetBPP(colour->bmp()));
  EXPECT_EQ(100u, img_dlg::GetBPL(colour->bmp()));
  EXPECT_EQ(file.size(), colour->r->fileSize);
  for (const std::uint32_t y : {0u, 7u, 15u}) {
    EXPECT_TRUE(Near(0xE61414, PixelRGB(colour->bmp(), 3, y), 12))
        << std::hex << PixelRGB(colour->bmp(), 3, y);
    EXPECT_TRUE(Near(0x1414E6, PixelRGB(colour->bmp(), 32, y), 12))
        << std::hex << PixelRGB(colour->bmp(), 32, y);
  }
}

TEST(JpegReader, FileCutInTheMiddleKeepsItsFirstRows) {
  const auto sample = [](std::uint32_t x, std::uint32_t y, int k) {
    return static_cast<std::uint8_t>((x * 7 + y * 3 + k * 50) & 127);
  };
  const std::vector<std::uint8_t> whole = Encode(64, 256, 3, JCS_RGB, sample);
  const auto full = ReadBytes(RdJPG, whole);
  ASSERT_NE(nullptr, full->bmp());
  const auto cut =
      ReadBytes(RdJPG, std::vector<std::uint8_t>(whole.begin(), whole.begin() + whole.size() / 2));
  ASSERT_NE(nullptr, cut->bmp());
  EXPECT_TRUE(cut->msg.empty());
  // The first rows agree with the whole file; the last are white.
  for (std::uint32_t y = 0; y < 32; ++y)
    for (std::uint32_t x = 0; x < 64; ++x)
      ASSERT_EQ(PixelRGB(full->bmp(), x, y), PixelRGB(cut->bmp(), x, y));
  for (std::uint32_t y = 224; y < 256; ++y)
    for (std::uint32_t x = 0; x < 64; ++x)
      ASSERT_EQ(0xFFFFFFu, PixelRGB(cut->bmp(), x, y)) << x << "," << y;
}

TEST(JpegReader, RefusedFilesGiveNullWithoutMessage) {
  std::vector<std::uint8_t> huge = Encode(8, 8, 3, JCS_RGB, Halves);
  // The frame header's height and width (after FF C0, length and precision).
  for (std::size_t i = 0; i + 9 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 60000 >> 8;
      huge[i + 6] = 60000 & 255;
      huge[i + 7] = 60000 >> 8;
      huge[i + 8] = 60000 & 255;
      break;
    }
  const std::vector<std::vector<std::uint8_t>> files = {
      Encode(8, 8, 4, JCS_CMYK,
             [](std::uint32_t x, std::uint32_t, int k) { return std::uint8_t(x * 9 + k); }),
      huge,
      {0xFF, 0xD8, 0xFF},
      {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x02, 0xFF, 0xD9},
      {},
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto got = ReadBytes(RdJPG, files[i]);
    EXPECT_TRUE(got->silent()) << i;
  }
}

}  // namespace pict_tests
