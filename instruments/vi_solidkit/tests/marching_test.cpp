// The metaballs' field and marching cubes: three balls of 0.22 at the
// origin make the sphere of radius sqrt(3 x 0.0484) = 0.381, every vertex
// within one cell of it; the surface is closed and its triangles agree on
// their winding (each edge is used once in each direction); the derived
// tables cut the edges whose corners disagree. The code is compiled into
// this program.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "vi_metab/marching.h"

namespace {

using vi_metab::TBall;
using vi_metab::TGridPoint;

std::vector<std::vector<float>> Surface(std::uint32_t n, const std::vector<TBall>& balls) {
  std::vector<TGridPoint> grid((n + 1) * (n + 1) * (n + 1));
  vi_metab::BuildGrid(grid.data(), n);
  vi_metab::EvaluateField(grid.data(), n, balls.data(), std::uint32_t(balls.size()));
  std::vector<std::vector<float>> triangles;
  for (std::uint32_t i = 0; i < n; ++i)
    for (std::uint32_t j = 0; j < n; ++j)
      for (std::uint32_t k = 0; k < n; ++k)
        vi_metab::PolygoniseCube(grid.data(), n, i, j, k,
                                 [&](const float* const (&v)[3], const float* const (&)[3]) {
                                   triangles.push_back({v[0][0], v[0][1], v[0][2], v[1][0],
                                                        v[1][1], v[1][2], v[2][0], v[2][1],
                                                        v[2][2]});
                                 });
  return triangles;
}

TEST(MarchingCubes, ThreeBallsAtTheOriginMakeTheSphereOfRadiusPoint381) {
  const std::vector<TBall> balls(3, TBall{0.22f, 0, 0, 0});
  const float radius = std::sqrt(3 * 0.22f * 0.22f);
  EXPECT_NEAR(radius, 0.381f, 0.001f);
  for (std::uint32_t n : {4u, 20u, 50u}) {
    const auto triangles = Surface(n, balls);
    ASSERT_FALSE(triangles.empty()) << n;
    const float cell = 2.0f / float(n);
    for (const auto& t : triangles)
      for (int v = 0; v < 3; ++v) {
        const float d = std::sqrt(t[3 * v] * t[3 * v] + t[3 * v + 1] * t[3 * v + 1] +
                                  t[3 * v + 2] * t[3 * v + 2]);
        EXPECT_NEAR(d, radius, cell) << n;
      }
  }
}

// Two balls apart and one between them: a closed surface of several
// blobs, whose every edge two triangles share, once in each direction.
TEST(MarchingCubes, TheSurfaceIsClosedAndItsWindingAgrees) {
  const std::vector<TBall> balls = {{0.3f, -0.4f, 0.1f, 0}, {0.22f, 0.35f, -0.2f, 0.1f},
                                    {0.25f, 0, 0.45f, -0.3f}};
  const auto triangles = Surface(30, balls);
  ASSERT_GT(triangles.size(), 100u);
  using TKey = std::tuple<long, long, long>;
  const auto key = [](const std::vector<float>& t, int v) {
    return TKey{std::lround(t[3 * v] * 1e5), std::lround(t[3 * v + 1] * 1e5),
                std::lround(t[3 * v + 2] * 1e5)};
  };
  std::map<std::pair<TKey, TKey>, int> directed;
  for (const auto& t : triangles)
    for (int v = 0; v < 3; ++v) {
      const TKey a = key(t, v), b = key(t, (v + 1) % 3);
      if (a != b) ++directed[{a, b}];
    }
  for (const auto& [edge, uses] : directed) {
    EXPECT_EQ(uses, 1);
    const auto back = directed.find({edge.second, edge.first});
    ASSERT_NE(back, directed.end());
    EXPECT_EQ(back->second, 1);
  }
}

TEST(MarchingCubes, TheTablesCutTheEdgesWhoseCornersDisagree) {
  const vi_metab::TMarchingTables& t = vi_metab::MarchingTables();
  EXPECT_EQ(t.Edges[0], 0);
  EXPECT_EQ(t.Edges[255], 0);
  EXPECT_EQ(t.Triangles[0][0], -1);
  // Corner 0 alone: edges 0, 3 and 8, one triangle.
  EXPECT_EQ(t.Edges[1], (1u << 0) | (1u << 3) | (1u << 8));
  EXPECT_NE(t.Triangles[1][0], -1);
  EXPECT_EQ(t.Triangles[1][3], -1);
  for (unsigned s = 0; s < 256; ++s) EXPECT_EQ(t.Edges[s], t.Edges[255 - s]) << s;
}

} // namespace
