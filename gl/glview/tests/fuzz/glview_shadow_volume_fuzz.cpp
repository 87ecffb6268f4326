// Fuzz target: a shadow volume built from a mesh as a model file gives it.
// Byte 0 is the occluder kind (0, 1 or 2); bytes 1-2, 3-4 and 5-6 the
// vertex, triangle and edge counts (little-endian, bounded); bytes 7-10 a
// section (first, count) for an update; then the vertices (three int16
// each, in 1/64), the triangles (three int16 indices each) and the edges
// (four int16 and a kind byte each); what is missing reads as 0.
// Whatever the records say, the volume either refuses them and is empty,
// or holds only indices inside its arrays; the updates, the edges and the
// silhouette run without reading past an array.
#include <cstddef>
#include <cstdint>

#include "glview/glmath.h"
#include "glview/shadowvolume.h"
#include "qk_fuzz.h"

namespace {

constexpr std::int32_t kMaxVertices = 512;
constexpr std::int32_t kMaxTriangles = 1024;
constexpr std::int32_t kMaxEdges = 512;

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::int16_t Short() {
    const std::uint8_t lo = Byte();
    const std::uint8_t hi = Byte();
    return static_cast<std::int16_t>(lo | (hi << 8));
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

bool Inside(std::int32_t i, std::int32_t n) { return i >= 0 && i < n; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  glview::CShadowVolume v;
  v.SetOccluderKind(in.Byte() % 3);
  const std::int32_t nv = static_cast<std::uint16_t>(in.Short()) % (kMaxVertices + 1);
  const std::int32_t nt = static_cast<std::uint16_t>(in.Short()) % (kMaxTriangles + 1);
  const std::int32_t ne = static_cast<std::uint16_t>(in.Short()) % (kMaxEdges + 1);
  const std::int32_t first = in.Short();
  const std::int32_t count = in.Short();
  v.AllocateVertices(nv, 1);
  for (std::int32_t i = 0; i < nv; ++i) {
    const float x = in.Short() / 64.0f, y = in.Short() / 64.0f, z = in.Short() / 64.0f;
    v.SourceVertices[i] = glview::TVertex{x, y, z};
  }
  v.CopySourceVerticesToVertices();
  v.AllocateTriangles(nt);
  for (std::int32_t i = 0; i < nt; ++i) {
    const std::int32_t a = in.Short(), b = in.Short(), c = in.Short();
    v.Triangles[i] = glview::TShadowTriangle{a, b, c, 0};
  }
  if (v.OccluderKind == glview::kOccluderOpenEdges) {
    v.AllocateEdges(ne);
    for (std::int32_t i = 0; i < ne; ++i) {
      const std::int32_t a = in.Short(), b = in.Short(), t1 = in.Short(), t2 = in.Short();
      v.Edges[i] = glview::TShadowEdge{a, b, t1, t2, in.Byte() % 3};
    }
  }
  v.CreateEdgesArray();
  QK_FUZZ_CHECK(v.NumTriangles == 0 || v.NumTriangles == nt);
  for (std::int32_t i = 0; i < v.NumTriangles; ++i) {
    const glview::TShadowTriangle& t = v.Triangles[i];
    QK_FUZZ_CHECK(Inside(t.A, nv) && Inside(t.B, nv) && Inside(t.C, nv));
  }
  for (std::int32_t i = 0; i < v.NumEdges; ++i) {
    const glview::TShadowEdge& e = v.Edges[i];
    QK_FUZZ_CHECK(Inside(e.V1, nv) && Inside(e.V2, nv));
    QK_FUZZ_CHECK(Inside(e.T1, v.NumTriangles) && Inside(e.T2, v.NumTriangles));
  }
  glview::TMatrix m;
  glview::MatrixIdentity(&m);
  glview::MatrixTranslateXYZ(0.5f, -1.0f, 2.0f, &m);
  v.SectionUpdateSourceVertices(first, count, &m);
  v.SectionUpdateVerticesFromSource(first, count, &m);
  for (const glview::T4GLfloat light : {glview::T4GLfloat{{1, 2, 3, 1}}, glview::T4GLfloat{{-1, 0.5f, 2, 0}}}) {
    v.SetLightPos(light);
    v.FindValidEdges();
    for (std::int32_t i = 0; i < v.NumTriangles; ++i) QK_FUZZ_CHECK(v.Triangles[i].Lit <= 1);
  }
  return 0;
}
