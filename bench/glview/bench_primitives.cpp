// The primitives and the shadow volume against plain code: a frame of 500
// spheres of 16 slices drawn by the immediate-mode primitive, against a
// bare OpenGL loop drawing the same triangles (the sphere's shadow-volume
// source, which is the primitive's shape) with their normals; and the lit
// flags and silhouette of a closed mesh of about 50,000 triangles
// (FindValidEdges), against a plain loop computing the same flags and
// edge kinds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "glview/primitives.h"
#include "glview/shadowsources.h"
#include "glview/shadowvolume.h"
#include "glviewext/glviewext.h"
#include "qkgl/gltest.h"
#include "ratio.h"

namespace primitives_bench {

using namespace glview;

constexpr int kSpheres = 500;
constexpr std::int32_t kSlices = 16;
constexpr float kRadius = 0.04f;
constexpr std::int32_t kMeshSlices = 226;  // about 50,000 triangles
constexpr int kFrameSide = 128;

// A closed sphere as a shadow volume: its source vertices, triangles and,
// when built, its edges.
void FillSphere(CShadowVolume& v, float radius, std::int32_t slices) {
  std::int32_t vertices = 0, triangles = 0, edges = 0;
  SphereShadowVolumeInfo(slices, &vertices, &triangles, &edges);
  v.SetOccluderKind(kOccluderClosed);
  v.AllocateVertices(vertices, 1);
  v.AllocateTriangles(triangles);
  SphereToShadowVolumeSource(radius, slices, &v, 0, 0, 0);
  v.CopySourceVerticesToVertices();
}

struct Scene {
  qkgl_test::OffscreenContext gl{kFrameSide, kFrameSide};
  std::vector<float> at = std::vector<float>(2 * kSpheres);
  std::vector<float> triangles;  // x y z of each corner, the sphere's
  CShadowVolume mesh;
  std::vector<std::uint8_t> lit;
  std::vector<std::int32_t> kinds;

  Scene() {
    glviewext::Initialize3DSystem();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    for (int i = 0; i < kSpheres; ++i) {
      at[2 * i] = static_cast<float>(i % 25) / 12.5f - 0.96f;
      at[2 * i + 1] = static_cast<float>(i / 25) / 10.0f - 0.96f;
    }
    CShadowVolume sphere;
    FillSphere(sphere, kRadius, kSlices);
    for (std::int32_t t = 0; t < sphere.NumTriangles; ++t)
      for (std::int32_t k : {sphere.Triangles[t].A, sphere.Triangles[t].B, sphere.Triangles[t].C}) {
        const TVertex& p = sphere.SourceVertices[k];
        triangles.insert(triangles.end(), {p.x, p.y, p.z});
      }
    FillSphere(mesh, 1.0f, kMeshSlices);
    mesh.CreateEdgesArray();
    mesh.SetLightPos(T4GLfloat{{3.0f, 2.0f, 5.0f, 1.0f}});
    lit.resize(static_cast<std::size_t>(mesh.NumTriangles));
    kinds.resize(static_cast<std::size_t>(mesh.NumEdges));
  }
};

Scene& S() {
  static Scene s;
  return s;
}

void PrimitiveFrame() {
  Scene& s = S();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (int i = 0; i < kSpheres; ++i) {
    glPushMatrix();
    glTranslatef(s.at[2 * i], s.at[2 * i + 1], 0.0f);
    GLSphere(kRadius, kSlices);
    glPopMatrix();
  }
  glFinish();
}

void BareFrame() {
  Scene& s = S();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const float inv = 1.0f / kRadius;
  for (int i = 0; i < kSpheres; ++i) {
    glPushMatrix();
    glTranslatef(s.at[2 * i], s.at[2 * i + 1], 0.0f);
    glBegin(GL_TRIANGLES);
    for (std::size_t k = 0; k < s.triangles.size(); k += 3) {
      const float* p = &s.triangles[k];
      glNormal3f(p[0] * inv, p[1] * inv, p[2] * inv);
      glVertex3fv(p);
    }
    glEnd();
    glPopMatrix();
  }
  glFinish();
}

void Silhouette() {
  Scene& s = S();
  s.mesh.FindValidEdges();
  benchmark::DoNotOptimize(s.mesh.Edges[0].Kind);
}

// The same flags by the plane of each triangle (unnormalised) and the
// same edge kinds.
void PlainSilhouette() {
  Scene& s = S();
  const CShadowVolume& m = s.mesh;
  const float lx = m.LightPos[0], ly = m.LightPos[1], lz = m.LightPos[2], lw = m.LightPos[3];
  for (std::int32_t i = 0; i < m.NumTriangles; ++i) {
    const TVertex& a = m.Vertices[m.Triangles[i].A];
    const TVertex& b = m.Vertices[m.Triangles[i].B];
    const TVertex& c = m.Vertices[m.Triangles[i].C];
    const float ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const float vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float d = -(nx * a.x + ny * a.y + nz * a.z);
    s.lit[static_cast<std::size_t>(i)] = nx * lx + ny * ly + nz * lz + d * lw > 0.0f ? 1 : 0;
  }
  for (std::int32_t i = 0; i < m.NumEdges; ++i)
    s.kinds[static_cast<std::size_t>(i)] =
        s.lit[static_cast<std::size_t>(m.Edges[i].T1)] != s.lit[static_cast<std::size_t>(m.Edges[i].T2)]
            ? kEdgeSilhouette
            : kEdgeInner;
  benchmark::DoNotOptimize(s.kinds[0]);
}

QK_RATIO("primitives_vs_bare_gl", PrimitiveFrame, BareFrame);
QK_RATIO("silhouette_vs_plain_loop", Silhouette, PlainSilhouette);

void BM_SphereFrame(benchmark::State& state) {
  for (auto _ : state) PrimitiveFrame();
}
BENCHMARK(BM_SphereFrame)->Unit(benchmark::kMillisecond);

void BM_Silhouette(benchmark::State& state) {
  for (auto _ : state) Silhouette();
}
BENCHMARK(BM_Silhouette)->Unit(benchmark::kMillisecond);

}  // namespace primitives_bench
