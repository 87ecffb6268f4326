// The drawing primitives: their vertex data read through the recording
// seam and checked against the geometry computed here, the pick names
// read back through GL_SELECT, and pictures compared with their goldens.
#include "glview/primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "glrecorder.h"
#include "glview/glstate.h"
#include "qkgl/gltest.h"

namespace {

using namespace glview;
using namespace glview_tests;

struct V3 {
  float x, y, z;
};
// This suits calls that carry three numbers, such as vertices and normals.
V3 At(const GlCall& c) { return {c.v[0], c.v[1], c.v[2]}; }

void ExpectNear(V3 got, V3 want, const std::string& what, float eps = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, eps) << what;
  EXPECT_NEAR(got.y, want.y, eps) << what;
  EXPECT_NEAR(got.z, want.z, eps) << what;
}

// The point of slice i of n on a circle, as the primitives compute it.
V3 RimPoint(float radius, std::int32_t n, std::int32_t i, float z) {
  // Angle 0 is given exactly and not through cos and sin. It also returns before the division, so
  // n = 0 is allowed with i = 0.
  if (i == 0) return {radius, 0, z};
  // The angle is computed in float and widened afterwards, in the order the primitives use.
  // Computing it in double from the start would round differently and use up part of the
  // tolerance.
  const double a = static_cast<double>(kFullTurn / static_cast<float>(n) * static_cast<float>(i));
  return {radius * static_cast<float>(std::cos(a)), radius * static_cast<float>(std::sin(a)), z};
}

// Every glBegin has its glEnd, and no vertex lies outside a pair.
void ExpectBalanced(const Recording& r, const std::string& what) {
  // depth counts open glBegin calls and may only be 0 or 1, since OpenGL does not allow pairs to
  // be nested. A failed ASSERT leaves this helper but not the test that called it.
  int depth = 0;
  for (const GlCall& c : r.Calls()) {
    if (c.op == GlOp::kBegin) ++depth;
    if (c.op == GlOp::kEnd) --depth;
    if (c.op == GlOp::kVertex) {
      EXPECT_EQ(depth, 1) << what;
    }
    ASSERT_GE(depth, 0) << what;
    ASSERT_LE(depth, 1) << what;
  }
  EXPECT_EQ(depth, 0) << what;
}

// draw runs the primitive with a slice count, and vertices gives the number of vertices expected
// for it.
struct Kind {
  const char* name;
  std::function<void(std::int32_t)> draw;
  std::function<std::size_t(std::int32_t)> vertices;
};

TEST(Primitives, VertexCountsOfEveryKindForZeroToFortySlices) {
  // A ring has one pair of vertices per slice and a closing pair: 8 slices give 18 vertices, and 0
  // slices still give the first 2.
  auto ring = [](std::int32_t n) -> std::size_t { return 2 * static_cast<std::size_t>(n) + 2; };
  // The named shapes need 4 or 3 vertices for each slice, with none shared, because glLoadName is
  // not allowed between glBegin and glEnd. Half spheres have n / 4 bands, rounded down, of one
  // ring each: 10 slices give 2 * 22 = 44 vertices. Boxes and rectangles ignore the slice count.
  const std::vector<Kind> kinds = {
      {"ring", [](std::int32_t n) { GLRing(1, 0, 2, 1, n, 0); }, ring},
      {"ring tables", [](std::int32_t n) { GLRing(1, 0, 2, 1, n, 1); }, ring},
      {"coloured ring", [](std::int32_t n) { GLColoredRing(1, 0, 1, 1, n, 0, {1, 0, 0}, {0, 1, 0}, 1); }, ring},
      {"textured ring", [](std::int32_t n) { GLTexturedRing(1, 0, 2, 0, n, 1, 0, 1, 1); }, ring},
      {"named ring", [](std::int32_t n) { GLNamedRing(1, 0, 2, 0, n, 1); },
       [](std::int32_t n) -> std::size_t { return 4 * static_cast<std::size_t>(n); }},
      {"pipe", [](std::int32_t n) { GLColoredQuadsPipe(1, 0, 1, n, {1, 0, 0}, {0, 1, 0}, 1); },
       [](std::int32_t n) -> std::size_t { return 4 * static_cast<std::size_t>(n); }},
      {"circle", [](std::int32_t n) { GLCircle(1, 0, 0, n); },
       [](std::int32_t n) -> std::size_t { return static_cast<std::size_t>(n) + 2; }},
      {"cone", [](std::int32_t n) { GLTexturedCircle(1, 1, 0, n, 1); },
       [](std::int32_t n) -> std::size_t { return static_cast<std::size_t>(n) + 2; }},
      {"named circle", [](std::int32_t n) { GLNamedCircle(1, 0, 0, n, 1); },
       [](std::int32_t n) -> std::size_t { return 3 * static_cast<std::size_t>(n); }},
      {"disc", [](std::int32_t n) { GLDisc(1, 1.2f, 0.5f, n); },
       [](std::int32_t n) -> std::size_t { return 8 * static_cast<std::size_t>(n) + 10; }},
      {"textured disc", [](std::int32_t n) { GLTexturedDisc(1, 1.2f, 0.5f, n, 1, 1); },
       [](std::int32_t n) -> std::size_t { return 8 * static_cast<std::size_t>(n) + 10; }},
      {"half sphere", [](std::int32_t n) { GLHalfSphere(1, n); },
       [](std::int32_t n) -> std::size_t { return static_cast<std::size_t>(n / 4) * (2 * n + 2); }},
      {"half sphere cut", [](std::int32_t n) { GLHalfSphereCut(1, n, 0.2f, 0.9f); },
       [](std::int32_t n) -> std::size_t { return static_cast<std::size_t>(n / 4) * (2 * n + 2); }},
      {"sphere", [](std::int32_t n) { GLSphere(1, n); },
       [](std::int32_t n) -> std::size_t { return 2 * static_cast<std::size_t>(n / 4) * (2 * n + 2); }},
      {"textured sphere", [](std::int32_t n) { GLTexturedSphere(1, n, 1, 1); },
       [](std::int32_t n) -> std::size_t { return 2 * static_cast<std::size_t>(n / 4) * (2 * n + 2); }},
      {"partial disc", [](std::int32_t n) { GL2DPartialDisc(1, 2, 0, 0.5f, 1.0f, n); }, ring},
      {"box", [](std::int32_t) { GLBox(1, -1, 2, -2, 3, -3); }, [](std::int32_t) -> std::size_t { return 24; }},
      {"wired box", [](std::int32_t) { GLWiredBox(1, -1, 2, -2, 3, -3); },
       [](std::int32_t) -> std::size_t { return 18; }},
      {"rectangle", [](std::int32_t) { GLTexturedRectangle(1, -1, 2, -2, 0, 1, 1); },
       [](std::int32_t) -> std::size_t { return 4; }},
  };
  for (const Kind& k : kinds) {
    for (std::int32_t n = 0; n <= 40; ++n) {
      // A new recording for every draw keeps the counts apart. The calls are caught here, so the
      // test needs no OpenGL context.
      Recording r;
      k.draw(n);
      const std::string what = std::string(k.name) + " with " + std::to_string(n) + " slices";
      EXPECT_EQ(r.Count(GlOp::kVertex), k.vertices(n)) << what;
      ExpectBalanced(r, what);
      // Few slices are where a division by zero could put an infinity or a NaN into a vertex, and
      // the count alone would not show it.
      for (const GlCall& c : r.Of(GlOp::kVertex))
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(std::isfinite(c.v[i])) << what;
    }
  }
  // A negative slice count runs no slice loop.
  Recording r;
  // What remains is drawn outside the loop: the pair at angle 0 for the ring, and the centre and
  // the first rim point for the fan.
  GLRing(1, 0, 2, 1, -3, 1);
  GLCircle(1, 0, 1, -3);
  EXPECT_EQ(r.Count(GlOp::kVertex), 2u + 2u);
}

TEST(Primitives, RingPairsRunCircleTwoFirstAndCloseOnAngleZero) {
  const std::int32_t n = 8;
  Recording r;
  // Radii and heights differ between the two circles, so a vertex on the wrong circle or at the
  // wrong height cannot pass.
  GLColoredRing(1.0f, 0.5f, 2.0f, 1.5f, n, 1, {1, 0, 0}, {0, 0, 1}, 1);
  const auto v = r.Of(GlOp::kVertex);
  ASSERT_EQ(v.size(), 2u * n + 2);
  // The strip starts on the outer circle, so its first triangle (2, 0), (1, 0), (2 cos a, 2 sin a)
  // runs clockwise seen from above. GL_CW makes that upper side the front. GL_CCW would turn the
  // lit and culled sides round.
  EXPECT_EQ(r.Calls().front().op, GlOp::kFrontFace);
  EXPECT_EQ(r.Calls().front().arg, static_cast<std::uint32_t>(GL_CW));
  EXPECT_EQ(r.Of(GlOp::kBegin).front().arg, static_cast<std::uint32_t>(GL_TRIANGLE_STRIP));
  // The angle-0 pair is exact; the others are the slice points.
  EXPECT_EQ(v[0].v[0], 2.0f);
  EXPECT_EQ(v[0].v[1], 0.0f);
  EXPECT_EQ(v[1].v[0], 1.0f);
  // Even indices are circle 2 and odd ones circle 1. The loop includes i = n, the pair that closes
  // the ring.
  for (std::int32_t i = 0; i <= n; ++i) {
    ExpectNear(At(v[2 * i]), RimPoint(2.0f, n, i, 1.5f), "circle 2, slice " + std::to_string(i));
    ExpectNear(At(v[2 * i + 1]), RimPoint(1.0f, n, i, 0.5f), "circle 1, slice " + std::to_string(i));
  }
  // The last pair repeats the first up to the rounding of cos and sin.
  ExpectNear(At(v[2 * n]), At(v[0]), "closing pair", 1e-6f);
  // Colour 2 before every circle-2 vertex, colour 1 before circle 1.
  const auto& calls = r.Calls();
  int seen = 0;
  // Starting at 1 keeps calls[i - 1] valid and misses no vertex, because the first call is the
  // front face.
  for (std::size_t i = 1; i < calls.size(); ++i) {
    if (calls[i].op != GlOp::kVertex) continue;
    ASSERT_EQ(calls[i - 1].op, GlOp::kColor);
    // The two colours differ in red: 0 for circle 2 and 1 for circle 1. seen counts vertices, so
    // its parity tells the circle.
    EXPECT_EQ(calls[i - 1].v[0], seen % 2 == 0 ? 0.0f : 1.0f);  // red on circle 1
    ++seen;
  }
}

TEST(Primitives, RingNormalsByExactComparison) {
  const std::int32_t n = 6;
  {  // Equal heights: one normal (0, 0, 1), even with equal radii too.
    Recording r;
    // Both the heights and the radii are equal here, so the result shows which test comes first.
    // Equal heights win and give the annulus normal, not the radial one.
    GLRing(1.0f, 0.25f, 1.0f, 0.25f, n, 1);
    ASSERT_EQ(r.Count(GlOp::kNormal), 1u);
    ExpectNear(At(r.Of(GlOp::kNormal)[0]), {0, 0, 1}, "annulus");
  }
  {  // Equal radii: (1, 0, 0), then radial normals per pair.
    Recording r;
    GLRing(2.0f, 0.0f, 2.0f, 1.0f, n, 0);
    const auto normals = r.Of(GlOp::kNormal);
    // The first normal serves the pair at angle 0 and each slice adds one: 6 slices give 7
    // normals.
    ASSERT_EQ(normals.size(), static_cast<std::size_t>(n) + 1);
    EXPECT_EQ(normals[0].v[0], 1.0f);
    for (std::int32_t i = 0; i <= n; ++i) ExpectNear(At(normals[i]), RimPoint(1, n, i, 0), "cylinder");
  }
  {  // A cone band without tables: each vertex's direction.
    Recording r;
    GLRing(1.0f, 0.0f, 2.0f, 1.0f, n, 0);
    const auto& calls = r.Calls();
    std::size_t checked = 0;
    for (std::size_t i = 1; i < calls.size(); ++i) {
      if (calls[i].op != GlOp::kVertex) continue;
      ASSERT_EQ(calls[i - 1].op, GlOp::kNormal);
      const V3 p = At(calls[i]);
      // Without tables a vertex's normal is its own position made unit length. The first vertex
      // (2, 0, 1) has the length 2.236 and gives (0.894, 0, 0.447).
      const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
      ExpectNear(At(calls[i - 1]), {p.x / len, p.y / len, p.z / len}, "vertex direction");
      ++checked;
    }
    EXPECT_EQ(checked, 2u * n + 2);
  }
  {  // With tables: the chord normal of the neighbours, n − 1 and 1 at the seam.
    Recording r;
    GLRing(1.0f, 0.0f, 2.0f, 1.0f, n, 1);
    const auto normals = r.Of(GlOp::kNormal);
    ASSERT_EQ(normals.size(), static_cast<std::size_t>(n) + 1);
    // The points are taken at radius 1 and height 1, equal to the differences of the two circles,
    // 2 - 1 and 1 - 0, and on neither circle. At the seam, points 5 and 1 give the cross product
    // (-1.732, 0, 0.866), which becomes (-0.894, 0, 0.447).
    auto chord = [&](std::int32_t a, std::int32_t b) {
      const V3 p = RimPoint(1, n, a, 1), q = RimPoint(1, n, b, 1);
      V3 c{p.y * q.z - p.z * q.y, p.z * q.x - p.x * q.z, p.x * q.y - p.y * q.x};
      const float len = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
      return V3{c.x / len, c.y / len, c.z / len};
    };
    ExpectNear(At(normals[0]), chord(n - 1, 1), "seam at angle 0");
    ExpectNear(At(normals[3]), chord(2, 4), "slice 3");
    // Slice 6 lies at the same place as slice 0 and must get the same normal. With neighbours 5
    // and 7 taken literally, a table would be read past its end, and a different normal would show
    // as an edge.
    ExpectNear(At(normals[n]), chord(n - 1, 1), "seam at slice n");
  }
  {  // A cone band through the origin gets (0, 0, 1), not a division by zero.
    Recording r;
    GLRing(0.0f, 0.0f, 1.0f, 1.0f, n, 0);
    // Index 1 is the first vertex of circle 1, since circle 2 comes first in each pair. It lies at
    // the origin and has no direction.
    ExpectNear(At(r.Of(GlOp::kNormal)[1]), {0, 0, 1}, "origin");
  }
}

TEST(Primitives, ZeroLengthNormalsAreUp) {
  Recording r;
  GLSetNormalXYZ1(0, 0, 0);
  // The second vector is twice the first, so the cross product is zero and cannot be made unit
  // length.
  GLSetNormalXYZ2(1, 2, 3, 2, 4, 6);  // parallel
  // These points lie in the plane z = 0, so up is their true normal, (1, 0, 0) x (0, 1, 0), and
  // not the substitute used for the two calls before.
  GLSetNormalXYZ3(0, 0, 0, 1, 0, 0, 0, 1, 0);
  // The length is 5, which gives (0.6, 0, 0.8). This shows that an ordinary vector is still
  // normalised.
  GLSetNormalXYZ1(3, 0, 4);
  const auto n = r.Of(GlOp::kNormal);
  ASSERT_EQ(n.size(), 4u);
  ExpectNear(At(n[0]), {0, 0, 1}, "zero");
  ExpectNear(At(n[1]), {0, 0, 1}, "parallel");
  ExpectNear(At(n[2]), {0, 0, 1}, "triangle");
  ExpectNear(At(n[3]), {0.6f, 0, 0.8f}, "normalised");
}

TEST(Primitives, TexturedRingRunsSBackwardsWhenCircleTwoIsHigher) {
  const std::int32_t n = 4;
  for (bool backwards : {false, true}) {
    Recording r;
    // The first of the two t values goes to circle 2 and the second to circle 1. When the first is
    // larger, s runs from its full range down to 0 instead of up.
    GLTexturedRing(1, 0, 2, 0, n, 0, backwards ? 1.0f : 0.0f, backwards ? 0.0f : 1.0f, 2.0f);
    const auto t = r.Of(GlOp::kTexCoord);
    ASSERT_EQ(t.size(), 2u * n + 2);
    for (std::int32_t i = 0; i <= n; ++i) {
      // With 4 slices and a range of 2, s takes the values 0, 0.5, 1, 1.5 and 2, or the same
      // values from 2 down to 0.
      const float s = 2.0f / n * static_cast<float>(i);
      EXPECT_FLOAT_EQ(t[2 * i].v[0], backwards ? 2.0f - s : s) << i;
      EXPECT_EQ(t[2 * i].v[0], t[2 * i + 1].v[0]);
      EXPECT_EQ(t[2 * i].v[1], backwards ? 1.0f : 0.0f);  // circle 2
      EXPECT_EQ(t[2 * i + 1].v[1], backwards ? 0.0f : 1.0f);
    }
    // The ring sets no colour, so the caller's current colour stays in force.
    EXPECT_EQ(r.Count(GlOp::kColor), 0u);
  }
}

TEST(Primitives, NamedShapesLoadNamesInSliceOrderAndEndWithZero) {
  for (bool ring : {true, false}) {
    Recording r;
    if (ring)
      GLNamedRing(1, 0, 2, 0, 8, 100);
    else
      GLNamedCircle(1, 0, 0, 8, 100);
    const auto names = r.Of(GlOp::kLoadName);
    // There are eight slice names and a final 0. Without that 0, whatever is drawn next would be
    // picked as the last slice.
    ASSERT_EQ(names.size(), 9u);
    for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(names[i].arg, 100 + i);
    EXPECT_EQ(names[8].arg, 0u);
    // Each slice has its own glBegin, because a name can be loaded only between primitives.
    EXPECT_EQ(r.Count(GlOp::kBegin), 8u);
    EXPECT_EQ(r.Count(GlOp::kNormal), 0u);
    const auto v = r.Of(GlOp::kVertex);
    if (ring) {  // slice 3's quad: circle 2 and 1 at θ2, then circle 1 and 2 at θ3
      ExpectNear(At(v[8]), RimPoint(2, 8, 2, 0), "quad 3 corner 1");
      ExpectNear(At(v[9]), RimPoint(1, 8, 2, 0), "quad 3 corner 2");
      ExpectNear(At(v[10]), RimPoint(1, 8, 3, 0), "quad 3 corner 3");
      ExpectNear(At(v[11]), RimPoint(2, 8, 3, 0), "quad 3 corner 4");
    } else {
      // A triangle has three vertices, so the third one starts at index 6 with the centre. Its
      // last corner, index 8, is the rim point of slice 3.
      ExpectNear(At(v[6]), {0, 0, 0}, "triangle 3 centre");
      ExpectNear(At(v[8]), RimPoint(1, 8, 3, 0), "triangle 3 rim");
    }
  }
}

TEST(Primitives, CirclesAndConesAsFans) {
  {
    Recording r;
    GLTexturedCircle(2, 0.5f, 0.5f, 4, 2.0f);
    ASSERT_EQ(r.Calls().front().arg, static_cast<std::uint32_t>(GL_CCW));
    EXPECT_EQ(r.Of(GlOp::kBegin)[0].arg, static_cast<std::uint32_t>(GL_TRIANGLE_FAN));
    // Centre and rim have the same height, so one normal serves the whole flat disc. The cone
    // below needs one for each vertex.
    ASSERT_EQ(r.Count(GlOp::kNormal), 1u);
    const auto t = r.Of(GlOp::kTexCoord);
    ASSERT_EQ(t.size(), 6u);
    // The centre lies in the middle of the range, 2 / 2 = 1, and the rim point adds cos and sin to
    // it: angle 0 gives (1 + 1, 1 + 0). The disc is cut as a round piece out of the texture.
    EXPECT_EQ(t[0].v[0], 1.0f);  // centre
    EXPECT_EQ(t[1].v[0], 2.0f);  // angle 0 rim
    EXPECT_EQ(t[1].v[1], 1.0f);
    EXPECT_NEAR(t[2].v[1], 2.0f, 1e-6f);  // a quarter round: sin 1
  }
  {  // A cone's rim normals lean outwards and up.
    Recording r;
    GLCircle(1, 1, 0, 8);
    const auto n = r.Of(GlOp::kNormal);
    // 8 slices give 10 normals: the centre, the rim point at angle 0 and one for each slice.
    ASSERT_EQ(n.size(), 10u);
    const auto v = r.Of(GlOp::kVertex);
    // The tip is left out, because it lies on the axis and has no outward direction to compare
    // with.
    for (std::size_t i = 1; i < n.size(); ++i) {
      const V3 p = At(v[i]);
      EXPECT_GT(n[i].v[0] * p.x + n[i].v[1] * p.y, 0.0f) << i;
      EXPECT_GT(n[i].v[2], 0.0f) << i;
    }
  }
}

TEST(Primitives, HemispheresDrawSlicesOverFourBands) {
  {
    Recording r;
    GLHalfSphere(1, 10);
    // 10 / 4 is rounded down to 2 bands, and each band is a strip of its own.
    EXPECT_EQ(r.Count(GlOp::kBegin), 2u);
    for (const GlCall& c : r.Of(GlOp::kVertex)) {
      EXPECT_NEAR(c.v[0] * c.v[0] + c.v[1] * c.v[1] + c.v[2] * c.v[2], 1.0f, 1e-5f);
      EXPECT_GE(c.v[2], 0.0f);
    }
    const auto v = r.Of(GlOp::kVertex);
    EXPECT_EQ(v[0].v[0], 1.0f);  // the equator first (circle 2)
    EXPECT_NEAR(v.back().v[2], 1.0f, 1e-6f);  // the pole last
  }
  {
    Recording r;
    GLHalfSphere(1, 3);
    // 3 / 4 gives no band at all. Nothing may be called then, not even the setting of the front
    // face.
    EXPECT_TRUE(r.Calls().empty());
  }
  {  // The zone from sin 0.5 to sin 1 ends at the pole.
    Recording r;
    GLHalfSphereCut(2, 8, 0.5f, 1.0f);
    // The cuts are fractions of the radius along z, that is, sines of the latitude: 2 * 0.5 = 1 at
    // the lower edge and 2 * 1 = 2 at the pole.
    const auto v = r.Of(GlOp::kVertex);
    EXPECT_NEAR(v[0].v[2], 1.0f, 1e-6f);
    EXPECT_NEAR(v.back().v[2], 2.0f, 1e-6f);
  }
  {  // The sphere's lower half is drawn under a half turn about x.
    Recording r;
    GLTexturedSphere(1, 8, 1, 4);
    // The rotation is recorded but not applied to the recorded vertices, so the lower half appears
    // in the recording with positive heights as well.
    const auto rot = r.Of(GlOp::kRotate);
    ASSERT_EQ(rot.size(), 1u);
    EXPECT_EQ(rot[0].v[0], 180.0f);
    EXPECT_EQ(rot[0].v[1], 1.0f);
    const auto t = r.Of(GlOp::kTexCoord);
    // The texture runs from pole to pole over both halves. The upper half goes from 2 at the
    // equator to 0 at its pole, and the lower half ends with 4. The last coordinate of the upper
    // half is at size / 2 - 1.
    EXPECT_EQ(t.front().v[1], 2.0f);  // tRange / 2 at the equator
    EXPECT_NEAR(t[t.size() / 2 - 1].v[1], 0.0f, 1e-6f);
    EXPECT_NEAR(t.back().v[1], 4.0f, 1e-6f);
  }
}

TEST(Primitives, BoxFacesFaceOutwardsAndRectanglesLowT) {
  Recording r;
  GLTexturedBox(1, -1, 2, -2, 3, -3, 5, 6);
  const auto& calls = r.Calls();
  int faces = 0;
  // Each face starts with its normal, so the next four vertices are its corners.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].op != GlOp::kNormal) continue;
    const V3 n = At(calls[i]);
    std::vector<V3> c;
    for (std::size_t j = i + 1; j < calls.size() && c.size() < 4; ++j)
      if (calls[j].op == GlOp::kVertex) c.push_back(At(calls[j]));
    ASSERT_EQ(c.size(), 4u);
    // The box surrounds the origin, so a normal that points outwards has a positive product with
    // each corner of its face. A box off to one side could not be tested this way.
    for (const V3& p : c) EXPECT_GT(n.x * p.x + n.y * p.y + n.z * p.z, 0.0f) << "face " << faces;
    // Counter-clockwise seen from outside.
    const V3 a{c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z};
    const V3 b{c[2].x - c[0].x, c[2].y - c[0].y, c[2].z - c[0].z};
    const V3 x{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    // The cross product of two edges points to the side from which the corners run
    // counter-clockwise. It has to agree with the normal, or culling would remove the face that
    // lighting treats as visible.
    EXPECT_GT(x.x * n.x + x.y * n.y + x.z * n.z, 0.0f) << "face " << faces;
    ++faces;
  }
  EXPECT_EQ(faces, 6);
  const auto t = r.Of(GlOp::kTexCoord);
  ASSERT_EQ(t.size(), 24u);
  // The third corner lies opposite the first and gets the full s and t ranges that were passed in.
  EXPECT_EQ(t[2].v[0], 5.0f);
  EXPECT_EQ(t[2].v[1], 6.0f);

  Recording q;
  GLTexturedRectangle(1, -1, 1, -1, 0, 1, 1);
  const auto rt = q.Of(GlOp::kTexCoord);
  ASSERT_EQ(rt.size(), 4u);
  // The low edge is expected at exactly 0.008 and not at 0, so changing that value in the
  // primitive breaks this test.
  EXPECT_EQ(rt[0].v[1], 0.008f);
  EXPECT_EQ(rt[1].v[1], 0.008f);
  EXPECT_EQ(rt[2].v[1], 1.0f);
}

TEST(Primitives, PartialDiscRunsFromStartBySweep) {
  Recording r;
  // The angles are in radians, first the start and then the sweep. The sweep is a length and not
  // an end angle: 0.25 plus 4 steps of 0.25 ends at 1.25.
  GL2DPartialDisc(1, 2, 0.5f, 0.25f, 1.0f, 4);
  const auto v = r.Of(GlOp::kVertex);
  // The partial disc does not close on itself, but 4 slices still need 5 pairs of vertices.
  ASSERT_EQ(v.size(), 10u);
  for (std::int32_t i = 0; i <= 4; ++i) {
    const double a = 0.25 + 0.25 * i;
    ExpectNear(At(v[2 * i]), {2 * static_cast<float>(std::cos(a)), 2 * static_cast<float>(std::sin(a)), 0.5f},
               "radius 2");
    ExpectNear(At(v[2 * i + 1]), {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0.5f},
               "radius 1");
  }
}

// The pictures: a frame set up the way every pass starts.
void StartFrame(int w, int h) {
  glViewport(0, 0, w, h);
  glClearColor(0.1f, 0.1f, 0.2f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // 8 x 6 units on 160 x 120 pixels give 20 pixels a unit both ways, so spheres stay round. A
  // frame with other proportions needs its own projection.
  glOrtho(-4, 4, -3, 3, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  GLSetStandardRenderingParameters(0);
}

TEST(Primitives, LitSphereConeAndBoxMatchTheirGolden) {
  qkgl_test::OffscreenContext gl(160, 120);
  ASSERT_TRUE(gl.Current());
  StartFrame(160, 120);
  glEnable(GL_LIGHTING);
  // OpenGL transforms a light's position by the modelview matrix in force when it is set. Setting
  // it before the rotation keeps the light fixed to the viewer, and its last component 0 makes it
  // a direction.
  GLSetLightParameters(0, light0Ambient, light0Diffuse, light0Specular, T4GLfloat{{-1, 1, 2, 0}}, TVertex{1, 1, 1});
  // The shapes stand along z, which points at the viewer. The tilt shows them from the side. It
  // stays in force for all three, since each push saves it and each pop brings it back.
  glRotatef(-60, 1, 0, 0);
  glPushMatrix();
  glTranslatef(-2.5f, 0, 0);
  glColor3f(0.9f, 0.3f, 0.2f);
  GLSphere(1.0f, 24);
  glPopMatrix();
  glPushMatrix();
  glColor3f(0.2f, 0.8f, 0.3f);
  GLCircle(1.0f, 1.5f, -0.5f, 20);
  glPopMatrix();
  glPushMatrix();
  glTranslatef(2.5f, 0, 0);
  // The turn comes after the shift in the code, so the box turns about its own axis and not about
  // the middle of the scene.
  glRotatef(30, 0, 0, 1);
  glColor3f(0.3f, 0.4f, 0.9f);
  GLBox(0.8f, -0.8f, 0.6f, -0.6f, 0.5f, -0.5f);
  glPopMatrix();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  qkgl_test::ExpectGolden3D("primitives_sphere_cone_box", gl.Frame());
}

TEST(Primitives, TexturedRingMatchesItsGolden) {
  qkgl_test::OffscreenContext gl(120, 120);
  ASSERT_TRUE(gl.Current());
  StartFrame(120, 120);
  // The frame is square, so the 8 x 6 projection of StartFrame would distort the ring. 6 x 6 units
  // on 120 pixels give 20 pixels a unit again.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-3, 3, -3, 3, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  // An 8 × 2 checker of yellow and blue.
  std::vector<unsigned char> pixels;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool a = (x + y) % 2 == 0;
      pixels.insert(pixels.end(), {static_cast<unsigned char>(a ? 240 : 30), static_cast<unsigned char>(a ? 220 : 60),
                                   static_cast<unsigned char>(a ? 20 : 200)});
    }
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  // The rows are packed without gaps. Their 24 bytes would also suit the default alignment of 4,
  // but another width might not, and the picture would then shear.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The default minification filter needs mipmaps. None are made here, so without this line the
  // texture would be incomplete and not be drawn.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 8, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  // Circle 2 gets t = 1 and circle 1 gets t = 0, so s runs backwards. The range of 2 lays the 8
  // fields round the ring twice, 16 in all, which needs the default repeat wrapping.
  GLTexturedRing(1.2f, 0, 2.6f, 0, 32, 1, 1.0f, 0.0f, 2.0f);
  GLDisableTexturing();
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  glDeleteTextures(1, &tex);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  qkgl_test::ExpectGolden3D("primitives_textured_ring", gl.Frame());
}

TEST(Primitives, NamedDiscsReadBackThroughSelection) {
  qkgl_test::OffscreenContext gl(64, 64);
  ASSERT_TRUE(gl.Current());
  for (bool ring : {false, true}) {
    GLuint buffer[256] = {};
    // OpenGL wants the selection buffer set before the switch to GL_SELECT and refuses the switch
    // otherwise.
    glSelectBuffer(256, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    // glLoadName replaces the top of the name stack and is an error on an empty one, so one entry
    // has to be pushed first.
    glPushName(0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 3, -3, 3, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (ring)
      GLNamedRing(1, 0, 2, 0, 8, 100);
    else
      GLNamedCircle(2, 0, 0, 8, 100);
    // Leaving selection mode returns the number of hit records, or -1 if the buffer was too small.
    // 8 records of 4 values take 32 of its 256 places.
    const GLint hits = glRenderMode(GL_RENDER);
    // The final name 0 adds no record, because nothing is drawn under it.
    ASSERT_EQ(hits, 8) << (ring ? "ring" : "circle");
    std::vector<GLuint> names;
    GLuint* p = buffer;
    for (GLint h = 0; h < hits; ++h) {
      // A record holds the number of names, the least and greatest depth and then the names. With
      // one name it is at index 3, and the next record starts 3 + 1 = 4 values further on.
      ASSERT_EQ(p[0], 1u);  // one name on the stack
      names.push_back(p[3]);
      p += 3 + p[0];
    }
    for (GLuint i = 0; i < 8; ++i) EXPECT_EQ(names[i], 100 + i);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
