// Inside the library: the cosine and sine of the round shapes, taken in
// double precision and stored as floats, shared by the primitives and
// their shadow-volume sources.
#pragma once

#include <cmath>
#include <cstdint>

#include "glview/primitives.h"

namespace glview::slices {

inline float Cos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
inline float Sin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }

// cos and sin of slice i of n (angle 0 exactly for i = 0).
inline void CosSin(std::int32_t n, std::int32_t i, float& c, float& s) {
  if (i == 0) {
    c = 1.0f;
    s = 0.0f;
    return;
  }
  const float a = SliceAngle(n, i);
  c = Cos(a);
  s = Sin(a);
}

}  // namespace glview::slices
