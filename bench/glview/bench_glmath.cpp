// The scene library's math against the same work written plainly: vertex
// transforms and matrix products against an inline loop, and the hashed
// weld against sorting the indices by coordinates.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "glview/glmath.h"
#include "ratio.h"
#include "rtbase/storage.h"

namespace {

using namespace glview;

constexpr std::size_t kVertices = 1000000;
// Divides evenly by kSharing: 300,000 / 6 gives 50,000 distinct points, and cycling through them
// uses each exactly six times.
constexpr std::size_t kWeldCorners = 300000;
constexpr int kSharing = 6;  // triangles a vertex belongs to

struct TransformData {
  std::vector<TVertex> in, out;
  std::vector<TMatrix> chain;
  TransformData() : in(kVertices), out(kVertices), chain(8) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-10, 10);
    // The seed is fixed, so runs with the same library see the same data; braces evaluate left to
    // right, so x, y and z take the draws in that order.
    for (TVertex& v : in) v = {u(rng), u(rng), u(rng)};
    for (TMatrix& m : chain) {
      MatrixIdentity(&m);
      MatrixRotateXYZ(u(rng), 0.6f, 0.8f, 0, &m);
      MatrixTranslateXYZ(u(rng), u(rng), u(rng), &m);
    }
  }
};
// Built on the first call and then shared, so both transforms read the same vertices and matrices
// and write to the same output.
TransformData& TD() {
  static TransformData d;
  return d;
}

void OursTransform() {
  TransformData& d = TD();
  TMatrix m, t;
  MatrixIdentity(&m);
  for (const TMatrix& c : d.chain) {
    // The product goes to t and is copied back afterwards, so the left operand is not overwritten
    // while it is still being read.
    MatrixMul_v(&m, &c, &t);
    m = t;
  }
  for (std::size_t i = 0; i < kVertices; ++i) VertexTransform_v(&m, &d.in[i], &d.out[i]);
  qkbench::Keep(d.out[kVertices / 2].x);
}

void PlainTransform() {
  TransformData& d = TD();
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, t[16];
  for (const TMatrix& c : d.chain) {
    for (int col = 0; col < 4; ++col)
      for (int r = 0; r < 4; ++r) {
        // Column-major storage: element (r, col) lies at 4 * col + r, so the translation of the
        // finished matrix is in m[12] to m[14].
        float s = 0;
        for (int k = 0; k < 4; ++k) s += m[4 * k + r] * c.e[4 * col + k];
        t[4 * col + r] = s;
      }
    std::memcpy(m, t, sizeof m);
  }
  for (std::size_t i = 0; i < kVertices; ++i) {
    const TVertex& v = d.in[i];
    // Takes w as 1 and leaves out the bottom row, which is enough because the chain holds only
    // rotations and translations.
    d.out[i] = {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14]};
  }
  qkbench::Keep(d.out[kVertices / 2].x);
}

// Triangle corners of a grid mesh in which each vertex is a corner of six
// triangles, in a shuffled order.
struct WeldData {
  // corners stays as shuffled; work is the scratch copy that each weld refills first, since
  // welding overwrites it.
  std::vector<TVertex> corners, work;
  WeldData() {
    const std::size_t unique = kWeldCorners / kSharing;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-100, 100);
    std::vector<TVertex> points(unique);
    for (TVertex& p : points) p = {u(rng), u(rng), u(rng)};
    for (std::size_t i = 0; i < kWeldCorners; ++i) corners.push_back(points[i % unique]);
    std::shuffle(corners.begin(), corners.end(), rng);
    work.resize(corners.size());
  }
};
WeldData& WD() {
  static WeldData d;
  return d;
}

void OursWeld() {
  WeldData& d = WD();
  d.work = d.corners;
  std::int32_t count = static_cast<std::int32_t>(d.work.size());
  // count goes in as the number of corners and is passed by address; the returned block belongs to
  // the caller and is freed below.
  void* kept = WeldIdenticalVectors(d.work.data(), &count);
  qkbench::Keep(count);
  rtbase::StorageFree(kept);
}

// Sorts the indices by coordinates, then gives every group the new index
// of its first occurrence (the kept order the weld gives).
void SortWeld() {
  WeldData& d = WD();
  d.work = d.corners;
  const std::vector<TVertex>& v = d.work;
  std::vector<std::int32_t> order(v.size());
  std::iota(order.begin(), order.end(), 0);
  auto less = [&](std::int32_t a, std::int32_t b) {
    if (v[a].x != v[b].x) return v[a].x < v[b].x;
    if (v[a].y != v[b].y) return v[a].y < v[b].y;
    if (v[a].z != v[b].z) return v[a].z < v[b].z;
    // Equal points fall back to their index, so the first of each group in sorted order is also
    // its first occurrence in the data.
    return a < b;
  };
  std::sort(order.begin(), order.end(), less);
  std::vector<std::int32_t> leader(v.size());
  std::vector<std::int32_t> leaders;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const TVertex& a = v[order[i]];
    // The test for i == 0 comes first, so order[i - 1] is never read before the start and leaders
    // is never empty at back().
    const bool first = i == 0 || a.x != v[order[i - 1]].x || a.y != v[order[i - 1]].y || a.z != v[order[i - 1]].z;
    if (first) leaders.push_back(order[i]);
    leader[order[i]] = leaders.back();
  }
  // Leaders were collected in coordinate order; sorting restores the order of occurrence. For
  // points P Q P with Q below P, leaders 1, 0 become 0, 1 and the corners get the new indices 0,
  // 1, 0.
  std::sort(leaders.begin(), leaders.end());
  std::vector<std::int32_t> newIndex(v.size());
  void* block = nullptr;
  // Sized for the case in which no two corners are equal.
  rtbase::StorageAllocate(block, v.size() * sizeof(TVertex));
  auto* kept = static_cast<TVertex*>(block);
  for (std::size_t k = 0; k < leaders.size(); ++k) {
    newIndex[leaders[k]] = static_cast<std::int32_t>(k);
    kept[k] = v[leaders[k]];
  }
  // v is a reference to d.work, so this overwrites the coordinates just compared; it must come
  // after kept is filled. Indices below 300,000 are exact in a float.
  for (std::size_t i = 0; i < v.size(); ++i) d.work[i].x = static_cast<float>(newIndex[leader[i]]);
  qkbench::Keep(leaders.size());
  rtbase::StorageFree(block);
}

QK_RATIO("transform_vs_plain_loop", OursTransform, PlainTransform);
QK_RATIO("weld_vs_sort", OursWeld, SortWeld);

void BM_VertexTransform(benchmark::State& state) {
  for (auto _ : state) OursTransform();
}
BENCHMARK(BM_VertexTransform)->Unit(benchmark::kMillisecond);

void BM_WeldIdentical(benchmark::State& state) {
  for (auto _ : state) OursWeld();
}
BENCHMARK(BM_WeldIdentical)->Unit(benchmark::kMillisecond);

}  // namespace
