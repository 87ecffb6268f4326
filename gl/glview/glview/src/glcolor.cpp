// Colour records and their conversions to and from colour words.
#include "glview/glcolor.h"

#include <cmath>

#include "views/vgr.h"

namespace glview {

namespace {

constexpr double kByteScale = 255.0;
// Whole numbers a component may reach before it is no longer one.
constexpr double kIntLimit = 2147483647.0;

// The byte of a component: its whole number times 255, low byte kept.
std::uint8_t ByteOf(float component) {
  const double v = std::trunc(static_cast<double>(component) * kByteScale);
  if (!std::isfinite(v) || std::fabs(v) > kIntLimit) return 0;
  return static_cast<std::uint8_t>(static_cast<std::int32_t>(v) & 0xFF);
}

float Unit(std::uint8_t byte) { return static_cast<float>(byte / kByteScale); }

}  // namespace

TRGBA InitRGBA(float r, float g, float b, float a) { return TRGBA{r, g, b, a}; }

TRGBA GetModulatedColor(TRGBA a, TRGBA b) {
  return TRGBA{(a.r + b.r) * 0.5f, (a.g + b.g) * 0.5f, (a.b + b.b) * 0.5f, (a.a + b.a) * 0.5f};
}

void ColorToRGB(std::uint32_t color, float* r, float* g, float* b) {
  *r = Unit(vgr::GetRed(color));
  *g = Unit(vgr::GetGreen(color));
  *b = Unit(vgr::GetBlue(color));
}

void GetRGB(std::uint32_t color, TRGB* rgb) { ColorToRGB(color, &rgb->r, &rgb->g, &rgb->b); }

std::uint32_t RGBToColor(float r, float g, float b) { return vgr::MakeRGB(ByteOf(r), ByteOf(g), ByteOf(b)); }

}  // namespace glview
