// Special matrices and the decomposition of rotations, with its trace lines.
#include "glview/glspecial.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace glview;

// Debug lines are written from the first one on only when QK_DEBUG is set.
const bool kDebugOn = [] {
  // This runs while the program's globals are initialized, before any test body can write a debug
  // line. The last argument replaces a value already set in the environment.
  setenv("QK_DEBUG", "1", 1);
  return true;
}();

// Runs the function with stderr captured and cuts the text at each "\r\n", so "a\r\nb\r\n" gives a
// and b. Text after the last line end is dropped. Captures cannot be nested, so the function
// passed in must not call TraceOf itself.
std::vector<std::string> TraceOf(const std::function<void()>& run) {
  testing::internal::CaptureStderr();
  run();
  const std::string out = testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t e; (e = out.find("\r\n", at)) != std::string::npos; at = e + 2) lines.push_back(out.substr(at, e - at));
  return lines;
}

TLongMatrix Rotation(double angle, TLongVertex axis) {
  TLongMatrix m;
  // The matrix starts without values, so the identity has to be in place before the rotation is
  // written into it.
  LongMatrixIdentity(&m);
  LongMatrixRotate(angle, axis, &m);
  return m;
}

TEST(GlSpecial, DecomposesRotationsAndFindsTheSigns) {
  TLongVertex axis{};
  double angle = 0;
  std::vector<std::string> trace = TraceOf([&] { EXPECT_EQ(FindAXYZFromMatrix(Rotation(30, {0, 0, 1}), &axis, &angle), 1); });
  EXPECT_NEAR(angle, 30, 1e-9);
  EXPECT_NEAR(axis.z, 1, 1e-12);
  EXPECT_NEAR(axis.x, 0, 1e-12);
  EXPECT_TRUE(trace.empty());

  // A half turn gives a symmetric matrix, so the differences across the diagonal, which normally
  // show the axis direction, are all 0. The signs have to be found by trying candidates.
  trace = TraceOf([&] { EXPECT_EQ(FindAXYZFromMatrix(Rotation(180, {1, 0, 0}), &axis, &angle), 1); });
  EXPECT_NEAR(angle, 180, 1e-9);
  EXPECT_NEAR(axis.x, 1, 1e-12);
  EXPECT_TRUE(trace.empty());  // the first candidate

  const double h = std::sqrt(0.5);
  // Here x and y have opposite signs, so the first candidate fails and a later one is reported.
  // The opposite axis (-h, h, 0) describes the same half turn, and the result is the one with
  // positive x.
  trace = TraceOf([&] { EXPECT_EQ(FindAXYZFromMatrix(Rotation(180, {h, -h, 0}), &axis, &angle), 1); });
  EXPECT_NEAR(axis.x, h, 1e-6);
  EXPECT_NEAR(axis.y, -h, 1e-6);
  EXPECT_EQ(trace, std::vector<std::string>{"found sgn index: 2"});

  // A general axis.
  const double t = 1 / std::sqrt(14.0);
  // The factor 1 / √14 gives (1, 2, 3) length 1, as 1 + 4 + 9 = 14.
  ASSERT_EQ(FindAXYZFromMatrix(Rotation(77, {t, 2 * t, 3 * t}), &axis, &angle), 1);
  EXPECT_NEAR(angle, 77, 1e-6);
  EXPECT_NEAR(axis.y, 2 * t, 1e-6);
}

TEST(GlSpecial, IdentityFailsWithItsTrace) {
  TLongMatrix id;
  LongMatrixIdentity(&id);
  TLongVertex axis{};
  double angle = 0;
  // The identity is symmetric too, and its trace shows the cosine as -1 and the axis as (1, 1, 1):
  // it was tried as a half turn, which cannot reproduce it.
  const std::vector<std::string> trace = TraceOf([&] { EXPECT_EQ(FindAXYZFromMatrix(id, &axis, &angle), 0); });
  EXPECT_NEAR(angle, 180, 1e-9);  // written although it fails
  const std::vector<std::string> want{
      "\\noindent", "$s_1 = ", "0", "$, ", "$s_2 = ", "0", "$, ", "$s_3 = ", "0", "$\\par",
      "\\noindent", "$d_1 = ", "0", "$, ", "$d_2 = ", "0", "$, ", "$d_3 = ", "0", "$\\par",
      "\\noindent", "$\\cos\\alpha = ", "-1", "$, ", "$v_x = ", "1", "$, ", "$v_y = ", "1", "$, ",
      "$v_z = ", "1", "$\\par"};
  EXPECT_EQ(trace, want);

  // All three diagonal elements −1 and symmetric: "FALSE", nothing written.
  TLongMatrix neg = id;
  // This matrix mirrors through the origin and has determinant -1, so no rotation equals it. The
  // sevens below reveal any write to the outputs.
  neg[0] = neg[5] = neg[10] = -1;
  axis = {7, 7, 7};
  angle = 7;
  EXPECT_EQ(TraceOf([&] { EXPECT_EQ(FindAXYZFromMatrix(neg, &axis, &angle), 0); }),
            std::vector<std::string>{"FALSE"});
  EXPECT_EQ(angle, 7);
  EXPECT_EQ(axis.x, 7);
}

TEST(GlSpecial, TexNumbers) {
  EXPECT_EQ(TexNumber(0.5), "0.5");
  // The exponent keeps its sign inside the braces, and the mantissa stays in front unchanged.
  EXPECT_EQ(TexNumber(1.5e20), "1.5^{+20}");
  EXPECT_EQ(TexNumber(-2.5e-30), "-2.5^{-30}");
}

TEST(GlSpecial, AddAxAyAzToAXYZ) {
  float angle = 90;
  TVertex axis{0, 0, 2};
  // The axis has length 2 on purpose: the result must come back with length 1, and 90 and 90
  // degrees about the same axis add up to 180.
  AddAxAyAzToAXYZ(&angle, &axis, 0, 0, 90);
  EXPECT_NEAR(angle, 180, 1e-4);
  EXPECT_NEAR(axis.z, 1, 1e-6);
  // Nothing turned: no decomposition, (0, 0, 1) and 0.
  angle = 0;
  axis = {1, 0, 0};
  // The combined rotation is the identity, which FindAXYZFromMatrix rejects with a long trace. The
  // empty trace shows that this case is handled before it gets there.
  const auto trace = TraceOf([&] { AddAxAyAzToAXYZ(&angle, &axis, 0, 0, 0); });
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis.z, 1.0f);
  EXPECT_EQ(axis.x, 0.0f);
  // 90 about X after nothing.
  angle = 0;
  axis = {0, 0, 1};
  AddAxAyAzToAXYZ(&angle, &axis, 90, 0, 0);
  EXPECT_NEAR(angle, 90, 1e-4);
  EXPECT_NEAR(axis.x, 1, 1e-6);
}

TEST(GlSpecial, ProjectionPlanesMirrorsShadowsAndLights) {
  TMatrix p;
  ProjectionMatrixFarAtInfinity(&p, 90, 2, 1);
  // The cotangent of half of 90 degrees is 1, which stands in element 5, and dividing it by the
  // aspect 2 gives 0.5. Element 14 is -2 times the near distance 1.
  EXPECT_NEAR(p[0], 0.5f, 1e-6f);
  EXPECT_NEAR(p[5], 1.0f, 1e-6f);
  EXPECT_EQ(p[10], -1.0f);
  EXPECT_EQ(p[11], -1.0f);
  EXPECT_EQ(p[14], -2.0f);
  EXPECT_EQ(p[15], 0.0f);

  T4GLfloat plane;
  ComputePlaneEquation(&plane, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 0);
  EXPECT_EQ(plane[2], 1.0f);
  EXPECT_EQ(plane[3], 0.0f);
  // Edges of length 2 have a cross product of length 4, yet the normal comes back with length 1.
  // The last element is -2 because points with z = 2 must give 1 * 2 - 2 = 0.
  ComputePlaneEquation(&plane, {0, 0, 2}, {2, 0, 2}, {0, 2, 2}, 1);
  EXPECT_EQ(plane[0], 0.0f);
  EXPECT_EQ(plane[2], 1.0f);
  EXPECT_EQ(plane[3], -2.0f);

  TMatrix mirror;
  ComputeMirrorMatrix(&mirror, {0, 0, 1}, {0, 0, 1});
  TVertex q;
  VertexTransform(mirror, {3, 4, 3}, &q);  // z = 1 is the mirror
  EXPECT_EQ(q.x, 3.0f);
  // The point at z = 3 lies 2 above the mirror and so lands 2 below it, at 1 - 2 = -1.
  EXPECT_EQ(q.z, -1.0f);

  // The shadow matrix keeps a point of the plane (up to w) and maps the light to 0.
  const T4GLfloat ground = Init4GLfloat(0, 1, 0, 0), light = Init4GLfloat(1, 5, 2, 1);
  TMatrix s;
  ComputePlanarShadowMatrix(&s, ground, light, 0);
  // Multiplies column by column and keeps w, which is needed to divide the projected points
  // afterwards.
  auto apply = [&](T4GLfloat v) {
    T4GLfloat r{};
    for (int i = 0; i < 4; ++i) r[i] = s[i] * v[0] + s[4 + i] * v[1] + s[8 + i] * v[2] + s[12 + i] * v[3];
    return r;
  };
  const T4GLfloat onPlane = apply(Init4GLfloat(3, 0, -2, 1));
  EXPECT_FLOAT_EQ(onPlane[0] / onPlane[3], 3);
  EXPECT_FLOAT_EQ(onPlane[2] / onPlane[3], -2);
  const T4GLfloat atLight = apply(light);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(atLight[i], 0.0f);
  ComputePlanarShadowMatrix(&s, ground, light, 1);
  // The plane and light have the product 1 * 5 = 5, and with the last argument 1 it appears here
  // negated.
  EXPECT_EQ(s[0], -5.0f);

  T4GLfloat l = Init4GLfloat(2, 4, 6, 2);
  TMatrix id;
  MatrixIdentity(&id);
  // The position is divided by its w of 2, so (2, 4, 6, 2) becomes (1, 2, 3, 1) even under the
  // identity. The direction below has w = 0 and keeps it.
  ApplyMatrixOnLightPosition(&l, &id);
  EXPECT_EQ(l[0], 1.0f);
  EXPECT_EQ(l[1], 2.0f);
  EXPECT_EQ(l[2], 3.0f);
  EXPECT_EQ(l[3], 1.0f);
  T4GLfloat dir = Init4GLfloat(0, 0, 1, 0);
  MatrixTranslateXYZ(1, 0, 0, &id);
  ApplyMatrixOnLightPosition(&dir, &id);  // translated like a point
  EXPECT_EQ(dir[0], 1.0f);
  EXPECT_EQ(dir[3], 0.0f);
}

TEST(GlSpecial, TangentSpaceOfAMappedQuad) {
  TVertex t[3] = {}, b[3] = {};
  const TVertex p1{0, 0, 0}, p2{2, 0, 0}, p3{0, 2, 0};
  const TVec2 uv1{0, 0}, uv2{1, 0}, uv3{0, 1};
  CalculateAuxiliaryTangentsFromTriangle(&t[0], &t[1], &t[2], &b[0], &b[1], &b[2], &p1, &p2, &p3, &uv1, &uv2, &uv3);
  // One unit of u spans 2 units along x, so the tangent keeps that length here and is normalized
  // only in CalculateTangentAndBinormal.
  EXPECT_EQ(t[1].x, 2.0f);
  EXPECT_EQ(b[2].y, 2.0f);
  const TVertex n{0, 0, 1};
  TVertex tangent, binormal;
  CalculateTangentAndBinormal(&tangent, &binormal, &t[0], &b[0], &n);
  EXPECT_EQ(tangent.x, 1.0f);
  EXPECT_EQ(binormal.y, 1.0f);
  // A mirrored mapping turns the tangent round.
  const TVertex flipped{0, -2, 0};
  CalculateTangentAndBinormal(&tangent, &binormal, &t[0], &flipped, &n);
  EXPECT_EQ(tangent.x, -1.0f);
  EXPECT_EQ(binormal.y, -1.0f);
}

}  // namespace
