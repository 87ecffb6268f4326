// Colour records of the scene library: red, green, blue (and alpha) as
// floats from 0 to 1.
#pragma once

namespace glview {

struct TRGB {
  float r, g, b;
};
struct TRGBA {
  float r, g, b, a;
};

}  // namespace glview
