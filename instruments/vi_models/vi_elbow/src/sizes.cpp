// The elbow's dimensions in its space (vi_elbow/elbow.h): the tube's factor
// g of the thickness, tube radius t = S / g, bend radius m = (g - 1) t, the
// mesh moved by 1.05 m and scaled by 0.95 S / m.
#include "vi_elbow/elbow.h"

namespace vi_elbow {

namespace {
constexpr float kElbowFactors[3] = {8.0f, 5.0f, 3.0f};
constexpr float kElbowOffset = 1.05f;
constexpr float kElbowShrink = 0.95f;
} // namespace

TElbowSizes ElbowSizesOf(const glview::TVertex& space, DWORD thickness) {
  const float g = kElbowFactors[thickness <= vi_pipe::thThick ? thickness : vi_pipe::thMedium];
  TElbowSizes z{};
  const float s = space.x;
  z.T = s / g;
  z.M = (g - 1.0f) * z.T;
  z.O = kElbowOffset * z.M;
  z.W = (s / z.M) * kElbowShrink;
  return z;
}

} // namespace vi_elbow
