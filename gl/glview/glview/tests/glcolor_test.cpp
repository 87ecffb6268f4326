// Colour words to float colours and back, and the colour records.
#include "glview/glcolor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "views/vgr.h"

namespace {

using namespace glview;

// Takes colours from packed words to floats between 0 and 1 through ColorToRGB and GetRGB, and
// packs them again with RGBToColor. The later cases fix how fractions and out-of-range floats
// become bytes, and how two float records are averaged.
TEST(GlColor, WordsToFloatsAndBack) {
  float r = -1, g = -1, b = -1;
  ColorToRGB(vgr::MakeRGB(255, 51, 0), &r, &g, &b);
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(g, 0.2f);
  EXPECT_FLOAT_EQ(b, 0.0f);
  TRGB rgb{};
  GetRGB(vgr::MakeRGB(0, 128, 255), &rgb);
  EXPECT_FLOAT_EQ(rgb.r, 0.0f);
  EXPECT_FLOAT_EQ(rgb.g, static_cast<float>(128 / 255.0));
  EXPECT_FLOAT_EQ(rgb.b, 1.0f);
  // Every byte survives the round trip.
  for (int v = 0; v < 256; ++v) {
    // Red rises while blue falls, and v never equals 255 - v, so swapped channels would fail at
    // each step.
    ColorToRGB(vgr::MakeRGB(static_cast<std::uint8_t>(v), 0, static_cast<std::uint8_t>(255 - v)), &r, &g, &b);
    EXPECT_EQ(RGBToColor(r, g, b), vgr::MakeRGB(static_cast<std::uint8_t>(v), 0, static_cast<std::uint8_t>(255 - v)))
        << v;
  }
}

TEST(GlColor, ComponentsAreTruncatedTowardZero) {
  struct Case {
    float r, g, b;
    std::uint8_t wr, wg, wb;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each component is multiplied by 255 and cut: 0.999 gives 254.745 and so 254, 0.0039 gives
  // 0.9945 and so 0. NaN, infinities and values too large for an integer must give 0.
  for (const Case& c : {Case{1.0f, 0.5f, 0.0f, 255, 127, 0},  // 127.5 is cut to 127
                        Case{0.999f, 0.004f, 0.0039f, 254, 1, 0},
                        Case{-0.001f, 1.0f / 255.0f, 0.0f, 0, 1, 0},  // -0.255 truncates to 0
                        Case{2.0f, -1.0f, 1.5f, 254, 1, 126},        // the low byte of 510, -255 and 382
                        Case{nan, inf, -inf, 0, 0, 0},
                        Case{1e20f, 0.0f, 0.0f, 0, 0, 0}}) {
    const std::uint32_t w = RGBToColor(c.r, c.g, c.b);
    EXPECT_EQ(vgr::GetRed(w), c.wr) << c.r;
    EXPECT_EQ(vgr::GetGreen(w), c.wg) << c.g;
    EXPECT_EQ(vgr::GetBlue(w), c.wb) << c.b;
  }
}

TEST(GlColor, RecordsAndTheirAverage) {
  const TRGBA a = InitRGBA(1.0f, 0.0f, 0.5f, 1.0f);
  EXPECT_EQ(a.r, 1.0f);
  EXPECT_EQ(a.b, 0.5f);
  // Alpha is averaged like the colours: (1 + 0) / 2 = 0.5.
  const TRGBA m = GetModulatedColor(a, InitRGBA(0.0f, 1.0f, 0.25f, 0.0f));
  EXPECT_FLOAT_EQ(m.r, 0.5f);
  EXPECT_FLOAT_EQ(m.g, 0.5f);
  EXPECT_FLOAT_EQ(m.b, 0.375f);
  EXPECT_FLOAT_EQ(m.a, 0.5f);
}

}  // namespace
