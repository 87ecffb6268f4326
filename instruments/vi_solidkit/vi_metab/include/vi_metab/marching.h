// The field and the surface of the metaballs: the balls' field on a
// regular grid in the cube -1 .. 1, its normals, and the surface where the
// field is 1, taken cube by cube with marching cubes. The two 256-entry
// tables (the cut edges of each corner state, and the triangles of each)
// are derived once from the cube's faces: on each face the cut edges are
// joined into segments (on a face whose diagonal corners agree, the
// corners below the iso level are cut off), the segments are joined into
// loops, and each loop is fanned into triangles that face the outside of
// the body (clockwise seen from outside). Neighbouring cubes agree on each
// shared face, so the surface is closed wherever it stays inside the grid.
//
// Corner order of a cube [i][j][k]: [i][j][k], [i+1][j][k], [i+1][j][k+1],
// [i][j][k+1], [i][j+1][k], [i+1][j+1][k], [i+1][j+1][k+1], [i][j+1][k+1];
// edges 0-3 join corners 0-1, 1-2, 2-3, 3-0, edges 4-7 corners 4-5, 5-6,
// 6-7, 7-4, edges 8-11 corners 0-4, 1-5, 2-6, 3-7.
//
// Ownership: the caller's arrays. Threads: any (the tables are made once,
// thread-safe). Errors: none.
#pragma once

#include <cstdint>

namespace vi_metab {

inline constexpr std::uint32_t kMaxGrid = 50;
inline constexpr float kIsoLevel = 1.0f;

struct TBall {
  float Radius, X, Y, Z;
};

struct TGridPoint {
  float X, Y, Z;
  float NX, NY, NZ;
  float Value;
};

// The cut edges of a corner state (bit b: edge b), and its triangles as
// edge numbers, three a triangle, ended by -1.
struct TMarchingTables {
  std::uint16_t Edges[256];
  std::int8_t Triangles[256][16];
};
const TMarchingTables& MarchingTables();

// The points of an n-cell grid ((n + 1)^3, index [i][j][k] at
// (i * (n + 1) + j) * (n + 1) + k): x = 2i / n - 1, y = 2j / n - 1,
// z = 1 - 2k / n; normals 0.
void BuildGrid(TGridPoint* points, std::uint32_t n);
// The field of the balls at every point (radius^2 over the squared
// distance, summed in ball order), and the normals of the inner points.
// A point at a ball's centre takes 1e30 for that ball (finite, so that
// the vertices beside it stay numbers).
void EvaluateField(TGridPoint* points, std::uint32_t n, const TBall* balls, std::uint32_t count);

// One vertex of the surface between two points (the iso level 1).
void InterpolateVertex(const TGridPoint& p, const TGridPoint& q, float (&vertex)[3],
                       float (&normal)[3]);
// The triangles of cube [i][j][k]: emit(vertices, normals) once a triangle
// (three points of three floats each, in drawing order); the count.
template <class TEmit>
std::uint32_t PolygoniseCube(const TGridPoint* points, std::uint32_t n, std::uint32_t i,
                             std::uint32_t j, std::uint32_t k, TEmit&& emit);

// --- inline --------------------------------------------------------------------------------

inline std::uint32_t PointIndex(std::uint32_t n, std::uint32_t i, std::uint32_t j,
                                std::uint32_t k) {
  return (i * (n + 1) + j) * (n + 1) + k;
}

template <class TEmit>
std::uint32_t PolygoniseCube(const TGridPoint* points, std::uint32_t n, std::uint32_t i,
                             std::uint32_t j, std::uint32_t k, TEmit&& emit) {
  const TGridPoint* c[8] = {
      &points[PointIndex(n, i, j, k)],         &points[PointIndex(n, i + 1, j, k)],
      &points[PointIndex(n, i + 1, j, k + 1)], &points[PointIndex(n, i, j, k + 1)],
      &points[PointIndex(n, i, j + 1, k)],     &points[PointIndex(n, i + 1, j + 1, k)],
      &points[PointIndex(n, i + 1, j + 1, k + 1)], &points[PointIndex(n, i, j + 1, k + 1)]};
  static constexpr int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  std::uint32_t state = 0;
  for (int b = 0; b < 8; ++b)
    if (c[b]->Value < kIsoLevel) state |= 1u << b;
  const TMarchingTables& t = MarchingTables();
  if (t.Edges[state] == 0) return 0;
  float v[12][3], nrm[12][3];
  for (int e = 0; e < 12; ++e)
    if (t.Edges[state] & (1u << e))
      InterpolateVertex(*c[kEdgeCorners[e][0]], *c[kEdgeCorners[e][1]], v[e], nrm[e]);
  std::uint32_t count = 0;
  for (int s = 0; t.Triangles[state][s] != -1; s += 3) {
    const int a = t.Triangles[state][s], b = t.Triangles[state][s + 1],
              d = t.Triangles[state][s + 2];
    const float* tri[3] = {v[a], v[b], v[d]};
    const float* nor[3] = {nrm[a], nrm[b], nrm[d]};
    emit(tri, nor);
    ++count;
  }
  return count;
}

} // namespace vi_metab
