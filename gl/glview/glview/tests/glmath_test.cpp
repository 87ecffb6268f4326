// The geometry toolkit: the edge cases of rounding, snapping, tolerance
// tests, rotation writers and inverses, and the hashed weld against a
// literal in-order search.
#include "glview/glmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "rtbase/storage.h"

namespace {

using namespace glview;

// Pins down the numeric rules of the geometry toolkit, from scalar rounding through tolerance
// tests to matrix writers, products and inverses. Matrices are column-major, with the translation
// in elements 12 to 14. The last part checks the welds, which merge close or equal points:
// ExpectSameWeld runs InOrderWeld, a plain quadratic search, and the library on the same points,
// and compares the kept points bit for bit along with the index map. The welds write that map over
// x of their input, so the reference has to run first.
TMatrix Identity4() {
  TMatrix m;
  MatrixIdentity(&m);
  return m;
}

TEST(GlMath, ScalarsRoundingAndSnapping) {
  struct Case {
    float x;
    int places;
    double want;
  };
  // Halves round away from zero: 0.125 at two places is 12.5, then 13, then 0.13. The float 1.005
  // is really 1.00499999..., so it gives 1.0. Scaling it in float would round up to 100.5 and
  // yield 1.01, so the product has to be formed in double.
  for (const Case& c : {Case{2.5f, 0, 3.0}, Case{-2.5f, 0, -3.0}, Case{0.125f, 2, 0.13}, Case{1.005f, 2, 1.0},
                        Case{0.0f, 3, 0.0}, Case{-0.4f, 0, 0.0}})
    EXPECT_EQ(RoundedFloatToLongreal(c.x, c.places), c.want) << c.x << " at " << c.places;
  // Beyond 2^63 once scaled: the value unrounded.
  EXPECT_EQ(RoundedFloatToLongreal(1e30f, 0), static_cast<double>(1e30f));
  EXPECT_EQ(RoundedFloatToLongreal(1.5f, 30), 1.5);

  // Exact comparisons are intended: the plain double cosine of π/2 is about 6e-17, so these
  // functions must snap their results at right angles.
  EXPECT_EQ(DegCos(90), 0.0);
  EXPECT_EQ(DegSin(90), 1.0);
  EXPECT_EQ(DegCos(180), -1.0);
  EXPECT_EQ(DegSin(180), 0.0);
  EXPECT_NEAR(DegRCos(90), -4.371139e-8f, 1e-12f);  // the float cosine of the float π/2, not 0
  EXPECT_NE(DegRCos(90), 0.0f);
  EXPECT_NEAR(DegTan(45), 1.0, 1e-15);
  EXPECT_NEAR(DegASin(1.0), 90.0, 1e-12);
  EXPECT_NEAR(DegACos(0.0), 90.0, 1e-12);
  EXPECT_NEAR(DegATan(1.0), 45.0, 1e-12);
  EXPECT_NEAR(DegRACos(-1.0f), 180.0f, 1e-4f);

  // Zero counts as positive here, not as a third case, so the result can be used as a factor
  // without wiping out a value.
  EXPECT_EQ(Sgn(0.0f), 1.0f);
  EXPECT_EQ(Sgn(-0.001f), -1.0f);
  EXPECT_EQ(LongSgn(0.0), 1.0);
  EXPECT_EQ(ValueCorrect(1.5f, 2.0f, 0.5f), 1.5f);  // strict
  EXPECT_EQ(ValueCorrect(1.75f, 2.0f, 0.5f), 2.0f);
  EXPECT_EQ(Max(1.0f, 2.0f), 2.0f);
  EXPECT_EQ(MinFloat(1.0f, 2.0f), 1.0f);
  EXPECT_EQ(Abs(-3.0f), 3.0f);
  for (int i = 0; i < 100; ++i) {
    const float r = Random(2.0f, 4.0f);
    EXPECT_GE(r, 2.0f);
    EXPECT_LE(r, 4.0f);
  }
}

TEST(GlMath, VertexTolerancesAreStrictMatrixTolerancesInclusive) {
  // The distance is exactly 0.5, which a float holds exactly, so this tests the boundary itself
  // and not rounding noise.
  EXPECT_EQ(VertexEqual(InitVertex(0, 0, 0), InitVertex(0.5f, 0, 0), 0.5f), 0);
  // The three differences add up to 0.75 but the straight distance is about 0.433, so a test that
  // summed them would fail here.
  EXPECT_EQ(VertexEqual(InitVertex(0, 0, 0), InitVertex(0.25f, 0.25f, 0.25f), 0.5f), 1);
  EXPECT_EQ(LongVertexEqual(InitLongVertex(0, 0, 0), InitLongVertex(0, 0, 0.5), 0.5), 0);
  EXPECT_EQ(QuadFloatEqual(Init4GLfloat(0, 0, 0, 0), Init4GLfloat(0, 0, 0, 0.5f), 0.5f), 0);
  TMatrix a = Identity4(), b = Identity4();
  b[7] = 0.5f;
  // The same 0.5 difference at the same tolerance passes for matrices, while it fails for vertices
  // above.
  EXPECT_EQ(MatrixEqual(a, b, 0.5f), 1);
  EXPECT_EQ(MatrixEqual(a, b, 0.25f), 0);
  // Rotation equality up to signs; Sgn(0) is +1, so 0 against −0.001 adds.
  TMatrix n = a;
  n[0] = -1;
  n[5] = -1;
  EXPECT_EQ(MatrixRotationEqual(a, n, 0.0f), 1);
  TMatrix z{};
  TMatrix small{};
  small[3] = -0.001f;
  EXPECT_EQ(MatrixRotationEqual(z, small, 0.01f), 1);
  TLongMatrix la{}, lb{};
  lb[2] = -0.001;
  EXPECT_EQ(LongMatrixRotationEqual(la, lb, 0.01), 1);
  // The difference of 0.001 exceeds 0.0005, so the plain comparison fails.
  EXPECT_EQ(LongMatrixEqual(la, lb, 0.0005), 0);

  TVertex v{3, 0, 4};
  VertexNormalize(&v);
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);
  TVertex zero{0, 0, 0};
  // A vector of length 0 has no direction. It must stay zero and not turn into NaN through 0 / 0.
  VertexNormalize(&zero);
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.y, 0.0f);
  EXPECT_EQ(zero.z, 0.0f);
  TVertex c{};
  VertexCross(InitVertex(1, 0, 0), InitVertex(0, 1, 0), &c);
  EXPECT_EQ(c.z, 1.0f);
  TVertex nrm{};
  // The points run counter-clockwise seen from +z, so the normal points to +z. The raw cross
  // product has length 4, so the expected 1 shows that it is normalized.
  VertexNormal(InitVertex(0, 0, 0), InitVertex(2, 0, 0), InitVertex(0, 2, 0), &nrm);
  EXPECT_EQ(nrm.z, 1.0f);
  TVertex d{1, 2, 3};
  VertexDivNumber(&d, 3.0f);
  EXPECT_EQ(d.y, 2.0f * (1.0f / 3.0f));  // through the float reciprocal
  TVertex snap{0.9995f, 2, 1.0005f};
  VertexCorrect(&snap, 1.0f, 0.001f);
  EXPECT_EQ(snap.x, 1.0f);
  EXPECT_EQ(snap.y, 2.0f);
  EXPECT_EQ(snap.z, 1.0f);
}

TEST(GlMath, RotationWritersSetOnlyTheirElements) {
  TMatrix m = Identity4();
  MatrixRotateZ(90, &m);
  // The float writers store the unsnapped cosine, about -4.4e-8, so a quarter turn is not exact.
  // The double writers below give a true 0.
  EXPECT_EQ(m[0], DegRCos(90));
  EXPECT_EQ(m[1], 1.0f);
  EXPECT_EQ(m[4], -1.0f);
  EXPECT_EQ(m[5], DegRCos(90));
  TMatrix t = Identity4();
  MatrixTranslateXYZ(1, 2, 3, &t);
  EXPECT_EQ(t[12], 1.0f);
  EXPECT_EQ(t[13], 2.0f);
  EXPECT_EQ(t[14], 3.0f);
  EXPECT_EQ(t[15], 1.0f);
  MatrixRotateZ(90, &t);  // keeps the translation
  EXPECT_EQ(t[12], 1.0f);
  EXPECT_EQ(t[14], 3.0f);
  TMatrix s = Identity4();
  MatrixScaleXYZ(2, 2, 2, &s);
  // Unlike the rotation writers, the translation is combined with what the matrix already holds:
  // (1, 2, 3) under a scale of 2 lands as (2, 4, 6).
  MatrixTranslateXYZ(1, 2, 3, &s);
  EXPECT_EQ(s[12], 2.0f);
  EXPECT_EQ(s[13], 4.0f);
  EXPECT_EQ(s[14], 6.0f);
  // A marker outside the written elements stays.
  TMatrix x{};
  for (float& e : x.e) e = 7;
  // A rotation about X writes elements 5, 6, 9 and 10 only. The general writer that follows fills
  // the whole upper 3x3 block but still leaves the last row and column alone.
  MatrixRotateX(30, &x);
  for (int i : {0, 1, 2, 3, 4, 7, 8, 11, 12, 13, 14, 15}) EXPECT_EQ(x[i], 7.0f) << i;
  MatrixRotate(30, InitVertex(0, 0, 1), &x);
  for (int i : {3, 7, 11, 12, 13, 14, 15}) EXPECT_EQ(x[i], 7.0f) << i;
  TLongMatrix l{};
  LongMatrixIdentity(&l);
  LongMatrixRotateY(90, &l);
  EXPECT_EQ(l[0], 0.0);  // snapped
  EXPECT_EQ(l[8], 1.0);
  EXPECT_EQ(l[2], -1.0);
  // The general writer agrees with the axis writers.
  TMatrix r1 = Identity4(), r2 = Identity4();
  MatrixRotateXYZ(40, 1, 0, 0, &r1);
  MatrixRotateX(40, &r2);
  EXPECT_EQ(MatrixEqual(r1, r2, 1e-6f), 1);
}

TEST(GlMath, ProductsTransformsAndInverses) {
  TMatrix a = Identity4(), b = Identity4(), ab{};
  MatrixTranslateXYZ(1, 0, 0, &a);
  MatrixScaleXYZ(2, 2, 2, &b);
  MatrixMul(a, b, &ab);  // b first, then a
  TVertex v{1, 1, 1}, out{};
  VertexTransform(ab, v, &out);
  // The point (1, 1, 1) is scaled to (2, 2, 2) first and then moved by 1 along x, giving 3. The
  // other order would give 4.
  EXPECT_EQ(out.x, 3.0f);
  EXPECT_EQ(out.y, 2.0f);
  // The by-value form may write over its own input.
  VertexTransform(ab, v, &v);
  EXPECT_EQ(v.x, 3.0f);
  // The output is also the left factor, so the product must not read elements it has already
  // overwritten. Two scales of 2 give 4.
  MatrixMul(ab, b, &ab);
  EXPECT_EQ(ab[0], 4.0f);

  TMatrix t{};
  MatrixTranspose(ab, &t);
  EXPECT_EQ(t[3], ab[12]);

  TMatrix rot = Identity4(), inv{};
  // The axis has length 1 (0.36 + 0.64), so this is a pure rotation and its inverse must equal its
  // transpose.
  MatrixRotateXYZ(33, 0, 0.6f, 0.8f, &rot);
  ASSERT_EQ(MatrixInverse_v(&rot, &inv), 1);
  TMatrix rt{};
  MatrixTranspose(rot, &rt);
  EXPECT_EQ(MatrixEqual(inv, rt, 1e-6f), 1);
  TMatrix singular = Identity4();
  // Clearing these four elements empties the whole x row, so the determinant is 0 and the inverse
  // reports 0.
  singular[0] = singular[4] = singular[8] = singular[12] = 0;
  EXPECT_EQ(MatrixInverse_v(&singular, &inv), 0);
  TMatrix tr = Identity4(), back{}, prod{};
  MatrixTranslateXYZ(5, -2, 1, &tr);
  MatrixInverse(tr, &back);
  MatrixMul(tr, back, &prod);
  EXPECT_EQ(MatrixEqual(prod, Identity4(), 1e-6f), 1);

  TMatrix3x3 m3{}, i3{};
  Matrix3x3Identity(&m3);
  m3[0] = 2;
  m3[4] = 4;
  EXPECT_EQ(Matrix3x3Determinant(&m3), 8.0f);
  ASSERT_EQ(Matrix3x3Inverse(&m3, &i3), 1);
  EXPECT_EQ(i3[0], 0.5f);
  EXPECT_EQ(i3[4], 0.25f);
  m3[3] = 1;  // element (0, 1)
  TVertex p{1, 1, 1}, q{};
  VertexTransform3x3(&m3, &p, &q);
  // Column-major storage puts element 3 in the x row: 2 * 1 + 1 * 1 = 3. Read row by row, it would
  // change y instead.
  EXPECT_EQ(q.x, 3.0f);
  Matrix3x3Clear(&m3);
  EXPECT_EQ(Matrix3x3Inverse(&m3, &i3), 0);
  TLongMatrix3x3 l3{};
  l3[0] = l3[4] = l3[8] = 3;
  EXPECT_EQ(LongMatrix3x3Determinant(&l3), 27.0);
}

// The literal search the hash must equal.
std::vector<std::int32_t> InOrderWeld(const std::vector<TVertex>& in, float tolerance, bool identical,
                                      std::vector<TVertex>& kept) {
  std::vector<std::int32_t> map;
  kept.clear();
  for (const TVertex& v : in) {
    std::int32_t found = -1;
    // Points are compared with kept points only, and the lowest match wins. With tolerance 0.01
    // and x values 0, 0.006 and 0.012, the second joins the first, but the third is 0.012 away
    // from the only kept point and is kept itself.
    for (std::size_t j = 0; j < kept.size() && found < 0; ++j) {
      const TVertex& k = kept[j];
      // Two equal infinities would pass ==, so this test keeps them apart in the identical weld.
      // NaN already fails ==, while 0 and -0 still match.
      const bool finite = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
      const bool same = identical ? finite && v.x == k.x && v.y == k.y && v.z == k.z : VertexEqual_v(&v, &k, tolerance);
      if (same) found = static_cast<std::int32_t>(j);
    }
    if (found < 0) {
      found = static_cast<std::int32_t>(kept.size());
      kept.push_back(v);
    }
    map.push_back(found);
  }
  return map;
}

// The points are taken by value, because the weld overwrites their x and callers reuse the same
// list for several runs.
void ExpectSameWeld(std::vector<TVertex> in, float tolerance, bool identical) {
  std::vector<TVertex> kept;
  const std::vector<std::int32_t> want = InOrderWeld(in, tolerance, identical, kept);
  std::int32_t count = static_cast<std::int32_t>(in.size());
  TVertex* got = identical ? WeldIdenticalVectors(in.data(), &count) : WeldVectors(in.data(), &count, tolerance);
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(count, static_cast<std::int32_t>(kept.size()));
  // Bytes are compared because a kept NaN is unequal to itself, and because a -0 must come back as
  // -0.
  for (std::size_t i = 0; i < kept.size(); ++i)
    ASSERT_EQ(std::memcmp(&got[i], &kept[i], sizeof(TVertex)), 0) << i;
  for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(in[i].x, static_cast<float>(want[i])) << i;
  void* block = got;
  rtbase::StorageFree(block);
}

TEST(GlMath, WeldKeepsFirstOccurrencesAndMapsInX) {
  std::vector<TVertex> in{{0, 0, 0}, {1, 0, 0}, {0, 0, 0.0005f}, {1, 0, 0}};
  std::int32_t count = 4;
  // The third point is 0.0005 from the first, inside 0.001, so the map becomes 0, 1, 0, 1 and two
  // points are kept.
  TVertex* out = WeldVectors(in.data(), &count, 0.001f);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(out[0].x, 0.0f);
  EXPECT_EQ(out[1].x, 1.0f);
  EXPECT_EQ(out[2].z, 0.0005f);  // the rest keeps the copied input
  EXPECT_EQ(in[0].x, 0.0f);
  EXPECT_EQ(in[1].x, 1.0f);
  EXPECT_EQ(in[2].x, 0.0f);
  EXPECT_EQ(in[3].x, 1.0f);
  EXPECT_EQ(in[2].z, 0.0005f);  // y and z stay
  void* block = out;
  rtbase::StorageFree(block);

  count = 0;
  EXPECT_EQ(WeldVectors(in.data(), &count, 0.1f), nullptr);
  EXPECT_EQ(count, 0);
  // Past what x can carry exactly: refused, nothing changed.
  count = kMaxWeldCount + 1;
  EXPECT_EQ(WeldIdenticalVectors(in.data(), &count), nullptr);
  EXPECT_EQ(count, kMaxWeldCount + 1);
  EXPECT_EQ(in[1].x, 1.0f);
}

TEST(GlMath, HashedWeldEqualsInOrderSearch) {
  // The fixed seed makes each run use the same points, so a failure can be repeated.
  std::mt19937 rng(250);
  const float tol = 0.01f;
  std::uniform_int_distribution<int> cell(-20, 20);
  std::uniform_real_distribution<float> jitter(-0.006f, 0.006f);
  std::vector<TVertex> in;
  for (int i = 0; i < 10000; ++i) {
    if (i > 0 && rng() % 3 == 0) {  // near an earlier one
      TVertex v = in[rng() % in.size()];
      v.x += jitter(rng);
      v.y += jitter(rng);
      in.push_back(v);
    } else {  // on and beside cell borders
      // The factor rng() % 2 removes the x jitter about half the time. Many points then lie right
      // on a multiple of the tolerance, where a match may sit in a neighbouring cell.
      in.push_back({cell(rng) * tol + jitter(rng) * (rng() % 2), cell(rng) * tol, cell(rng) * tol - jitter(rng)});
    }
  }
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (int i = 0; i < 50; ++i) {
    in[rng() % in.size()] = {nan, 0, 0};
    in[rng() % in.size()] = {inf, 1, 1};
    in[rng() % in.size()] = {0, -inf, 0};
  }
  // These two compare equal although their bits differ, so a hash taken over raw bits would split
  // them.
  in.push_back({0.0f, 0.0f, 0.0f});
  in.push_back({-0.0f, 0.0f, -0.0f});
  ExpectSameWeld(in, tol, false);
  ExpectSameWeld(in, tol, true);
  ExpectSameWeld(in, 0.0f, false);  // nothing matches
  // Coordinates near 0.2 divided by 1e-30 are about 2e29, more than a 64-bit integer holds, so
  // cell numbers cannot simply be converted.
  ExpectSameWeld(in, 1e-30f, false);
  // Exact duplicates for the identical weld.
  std::vector<TVertex> dup;
  // Drawing 3000 times from 500 points repeats each about six times, NaN and infinite ones
  // included.
  for (int i = 0; i < 3000; ++i) dup.push_back(in[rng() % 500]);
  ExpectSameWeld(dup, tol, true);
  ExpectSameWeld(dup, 1.0f, false);
}

}  // namespace
