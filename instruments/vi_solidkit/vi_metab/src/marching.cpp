// The metaballs' field and marching cubes (vi_metab/marching.h): the
// tables derived from the cube's faces, the grid, the field and the
// vertices on the cut edges.
#include "vi_metab/marching.h"

#include <cmath>
#include <utility>

#include "glview/glmath.h"

namespace vi_metab {

namespace {

// The field a ball gives at its own centre: large, yet finite in a sum
// over many balls.
constexpr float kCentreValue = 1e30f;

constexpr int kCubeEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                   {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// The six faces as corners in cyclic order.
constexpr int kFaceCorners[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                    {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
// The corners' places in the scene (x with i, y with j, z against k).
constexpr float kCornerPlace[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1},
                                      {0, 1, 0}, {1, 1, 0}, {1, 1, -1}, {0, 1, -1}};

// A face's corners counter-clockwise seen from outside the cube, and the
// edge from each corner to the next.
struct TFace {
  int Corner[4];
  int Edge[4];
};

int EdgeOf(int a, int b) {
  for (int e = 0; e < 12; ++e)
    if ((kCubeEdges[e][0] == a && kCubeEdges[e][1] == b) ||
        (kCubeEdges[e][0] == b && kCubeEdges[e][1] == a))
      return e;
  return -1;
}

void Minus(const float* a, const float* b, float (&out)[3]) {
  for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

void Cross(const float (&u)[3], const float (&w)[3], float (&out)[3]) {
  out[0] = u[1] * w[2] - u[2] * w[1];
  out[1] = u[2] * w[0] - u[0] * w[2];
  out[2] = u[0] * w[1] - u[1] * w[0];
}

float Dot(const float (&u)[3], const float (&w)[3]) {
  return u[0] * w[0] + u[1] * w[1] + u[2] * w[2];
}

void OrientedFaces(TFace (&faces)[6]) {
  const float centre[3] = {0.5f, 0.5f, -0.5f};
  for (int f = 0; f < 6; ++f) {
    int c[4];
    for (int s = 0; s < 4; ++s) c[s] = kFaceCorners[f][s];
    float u[3], w[3], n[3], out[3];
    Minus(kCornerPlace[c[1]], kCornerPlace[c[0]], u);
    Minus(kCornerPlace[c[2]], kCornerPlace[c[1]], w);
    Cross(u, w, n);
    Minus(kCornerPlace[c[0]], centre, out);
    if (Dot(n, out) < 0) std::swap(c[1], c[3]);
    for (int s = 0; s < 4; ++s) {
      faces[f].Corner[s] = c[s];
      faces[f].Edge[s] = EdgeOf(c[s], c[(s + 1) % 4]);
    }
  }
}

void EdgeMiddle(int e, float (&m)[3]) {
  for (int a = 0; a < 3; ++a)
    m[a] = (kCornerPlace[kCubeEdges[e][0]][a] + kCornerPlace[kCubeEdges[e][1]][a]) / 2;
}

// The triangles of one corner state (bit b: corner b below the level).
// Walking each face counter-clockwise from outside, a cut edge either
// leaves the corners below the level or enters them; a segment runs from
// each leaving edge to the entering edge before it, round the corners
// below (on a face whose diagonal corners agree, each of them is cut off
// alone). Every cut edge so has one segment out and one in, the loops are
// directed alike in every cube, and a fan of a loop keeps its direction.
void DeriveState(unsigned state, const TFace (&faces)[6], TMarchingTables& t) {
  const auto below = [&](int corner) { return ((state >> corner) & 1u) != 0; };
  std::uint16_t edges = 0;
  for (int e = 0; e < 12; ++e)
    if (below(kCubeEdges[e][0]) != below(kCubeEdges[e][1])) edges |= std::uint16_t(1u << e);
  t.Edges[state] = edges;
  int next[12];
  for (int& n : next) n = -1;
  for (const TFace& f : faces)
    for (int s = 0; s < 4; ++s) {
      const bool enters = !below(f.Corner[s]) && below(f.Corner[(s + 1) % 4]);
      if (!enters) continue;
      // The first leaving edge after it closes the corners below.
      for (int d = 1; d < 4; ++d) {
        const int at = (s + d) % 4;
        if (below(f.Corner[at]) && !below(f.Corner[(at + 1) % 4])) {
          next[f.Edge[at]] = f.Edge[s];
          break;
        }
      }
    }
  int out = 0;
  bool used[12] = {};
  for (int start = 0; start < 12; ++start) {
    if (!(edges & (1u << start)) || used[start]) continue;
    int loop[12], length = 0;
    for (int at = start; at >= 0 && !used[at]; at = next[at]) {
      used[at] = true;
      loop[length++] = at;
    }
    for (int s = 1; s + 1 < length; ++s) {
      t.Triangles[state][out++] = std::int8_t(loop[0]);
      t.Triangles[state][out++] = std::int8_t(loop[s]);
      t.Triangles[state][out++] = std::int8_t(loop[s + 1]);
    }
  }
  for (; out < 16; ++out) t.Triangles[state][out] = -1;
}

TMarchingTables MakeTables() {
  TFace faces[6];
  OrientedFaces(faces);
  TMarchingTables t{};
  for (unsigned state = 0; state < 256; ++state) DeriveState(state, faces, t);
  // Clockwise seen from outside the body: the right-hand normal of corner
  // 0's triangle must point away from corner 0, the one below the level;
  // else every triangle is turned.
  float a[3], b[3], c[3], u[3], w[3], n[3], away[3];
  EdgeMiddle(t.Triangles[1][0], a);
  EdgeMiddle(t.Triangles[1][1], b);
  EdgeMiddle(t.Triangles[1][2], c);
  Minus(b, a, u);
  Minus(c, a, w);
  Cross(u, w, n);
  Minus(a, kCornerPlace[0], away);
  if (Dot(n, away) < 0)
    for (auto& row : t.Triangles)
      for (int s = 0; row[s] != -1; s += 3) std::swap(row[s + 1], row[s + 2]);
  return t;
}

} // namespace

const TMarchingTables& MarchingTables() {
  static const TMarchingTables tables = MakeTables();
  return tables;
}

void BuildGrid(TGridPoint* points, std::uint32_t n) {
  for (std::uint32_t i = 0; i <= n; ++i)
    for (std::uint32_t j = 0; j <= n; ++j)
      for (std::uint32_t k = 0; k <= n; ++k) {
        TGridPoint& p = points[PointIndex(n, i, j, k)];
        p.X = 2 * float(i) / float(n) - 1;
        p.Y = 2 * float(j) / float(n) - 1;
        p.Z = 1 - 2 * float(k) / float(n);
        p.NX = p.NY = p.NZ = 0;
        p.Value = 0;
      }
}

void EvaluateField(TGridPoint* points, std::uint32_t n, const TBall* balls, std::uint32_t count) {
  const std::uint32_t side = n + 1;
  for (std::uint32_t p = 0; p < side * side * side; ++p) {
    TGridPoint& g = points[p];
    float value = 0;
    for (std::uint32_t b = 0; b < count; ++b) {
      const float dz = g.Z - balls[b].Z, dy = g.Y - balls[b].Y, dx = g.X - balls[b].X;
      const float d2 = dz * dz + dy * dy + dx * dx;
      value += d2 > 0 ? balls[b].Radius * balls[b].Radius / d2 : kCentreValue;
    }
    g.Value = value;
  }
  for (std::uint32_t i = 1; i < n; ++i)
    for (std::uint32_t j = 1; j < n; ++j)
      for (std::uint32_t k = 1; k < n; ++k) {
        TGridPoint& g = points[PointIndex(n, i, j, k)];
        glview::TVertex v{points[PointIndex(n, i - 1, j, k)].Value - points[PointIndex(n, i + 1, j, k)].Value,
                          points[PointIndex(n, i, j - 1, k)].Value - points[PointIndex(n, i, j + 1, k)].Value,
                          points[PointIndex(n, i, j, k - 1)].Value - points[PointIndex(n, i, j, k + 1)].Value};
        glview::VertexNormalize(&v);
        g.NX = v.x;
        g.NY = v.y;
        g.NZ = v.z;
      }
}

void InterpolateVertex(const TGridPoint& p, const TGridPoint& q, float (&vertex)[3],
                       float (&normal)[3]) {
  const auto take = [&](const TGridPoint& g) {
    vertex[0] = g.X, vertex[1] = g.Y, vertex[2] = g.Z;
    normal[0] = g.NX, normal[1] = g.NY, normal[2] = g.NZ;
  };
  if (std::fabs(p.Value) == kIsoLevel) return take(p);
  if (std::fabs(q.Value) == kIsoLevel) return take(q);
  if (p.Value == q.Value) return take(p);
  const float mu = (kIsoLevel - p.Value) / (q.Value - p.Value);
  vertex[0] = p.X + mu * (q.X - p.X);
  vertex[1] = p.Y + mu * (q.Y - p.Y);
  vertex[2] = p.Z + mu * (q.Z - p.Z);
  normal[0] = p.NX + mu * (q.NX - p.NX);
  normal[1] = p.NY + mu * (q.NY - p.NY);
  normal[2] = -(p.NZ + mu * (q.NZ - p.NZ));
}

} // namespace vi_metab
