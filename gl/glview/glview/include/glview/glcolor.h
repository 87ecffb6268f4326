// Colour records of the scene library: red, green, blue (and alpha) as
// floats from 0 to 1, and the conversions between them and the system's
// colour words (vgr::TColor: red in the low byte).
//
// Threads: any; the functions keep no state. Errors: none.
#pragma once

#include <cstdint>

namespace glview {

struct TRGB {
  float r, g, b;
};
struct TRGBA {
  float r, g, b, a;
};

TRGBA InitRGBA(float r, float g, float b, float a);
// The component-wise average of two colours.
TRGBA GetModulatedColor(TRGBA a, TRGBA b);
// The red, green and blue bytes of a colour word divided by 255.
void ColorToRGB(std::uint32_t color, float* r, float* g, float* b);
void GetRGB(std::uint32_t color, TRGB* rgb);
// Each component times 255, truncated toward zero, as a byte of the word
// (a component beyond 0 .. 1 keeps the low byte of that whole number; one
// that is not finite or beyond 32-bit range gives 0).
std::uint32_t RGBToColor(float r, float g, float b);

}  // namespace glview
