// The shadow-volume sources of the drawing primitives: counts and writers.
#include "glview/shadowsources.h"

#include <cmath>
#include <vector>

#include "glview/primitives.h"
#include "slicemath.h"

namespace glview {

namespace {

// Builds triangle meshes of simple shapes as shadow-volume sources. Each shape has a counting
// function and a writer that must agree: the caller sizes the arrays from the counts, then passes
// the first free vertex, triangle and edge index. The writers put absolute indices into their
// records, so several shapes can share one volume. Only open outlines get edge records; closed
// solids count zero edges. SourceWriter hands out consecutive indices, and RowTriangles joins the
// point rows of spheres and half spheres.
void Counts(std::int32_t v, std::int32_t t, std::int32_t e, std::int32_t* vertices, std::int32_t* triangles,
            std::int32_t* edges) {
  *vertices = v;
  *triangles = t;
  *edges = e;
}

// Writes records at consecutive indices from the given first ones.
class SourceWriter {
 public:
  // The vertex array is passed separately because CircleToShadowVolumeSource stores its vertices
  // through volume->Redirector, while triangles and edges still go into the volume itself.
  SourceWriter(CShadowVolume* volume, TVertex* vertices, std::int32_t firstVertex, std::int32_t firstTriangle,
               std::int32_t firstEdge)
      : volume_(volume), vertices_(vertices), v_(firstVertex), t_(firstTriangle), e_(firstEdge) {}
  // The index of the vertex written.
  std::int32_t Vertex(float x, float y, float z) {
    vertices_[v_] = TVertex{x, y, z};
    return v_++;
  }
  // The index of the triangle written.
  std::int32_t Triangle(std::int32_t a, std::int32_t b, std::int32_t c) {
    // Only A, B and C are set; anything else in the record keeps its value.
    TShadowTriangle& t = volume_->Triangles[t_];
    t.A = a;
    t.B = b;
    t.C = c;
    return t_++;
  }
  // A boundary edge has a single triangle, so the same index fills both triangle fields.
  void Edge(std::int32_t a, std::int32_t b, std::int32_t triangle) {
    volume_->Edges[e_++] = TShadowEdge{a, b, triangle, triangle, kEdgeBoundary};
  }

 private:
  CShadowVolume* volume_;
  TVertex* vertices_;
  std::int32_t v_, t_, e_;
};

using slices::Cos;
using slices::Sin;

// cos and sin of the slice angles 0 .. n − 1 (angle 0 exactly).
void SliceTable(std::int32_t n, std::vector<float>& c, std::vector<float>& s) {
  c.assign(static_cast<std::size_t>(n), 0.0f);
  s.assign(static_cast<std::size_t>(n), 0.0f);
  for (std::int32_t j = 0; j < n; ++j) slices::CosSin(n, j, c[j], s[j]);
}

// The rows of a round solid: rows of n points, row r's triangles against
// the row below (row index first + r), the first row against a bottom
// point, the last against a top point. The rows are given lowest first.
void RowTriangles(SourceWriter& w, std::int32_t n, std::int32_t firstRow, std::int32_t rows, std::int32_t bottom,
                  std::int32_t top) {
  // Each gap between two rows takes 2n triangles and each end point given takes n. A negative
  // bottom or top index leaves that fan out. With a single row, both fans hang on that same row.
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::int32_t row = firstRow + r * n;
    for (std::int32_t j = 0; j < n; ++j) {
      const std::int32_t p = row + j;
      // The modulo joins the last column to column 0, so the seam needs no duplicate points.
      const std::int32_t pn = row + (j + 1) % n;
      if (r == 0) {
        if (bottom >= 0) w.Triangle(p, bottom, pn);
      } else {
        // The row below lies exactly n indices earlier, so the rows must be stored without gaps.
        // Both triangles of the quad are wound outwards, given rows that run counter-clockwise
        // seen from +z.
        w.Triangle(p, p - n, pn - n);
        w.Triangle(p, pn - n, pn);
      }
      if (r == rows - 1 && top >= 0) w.Triangle(p, pn, top);
    }
  }
}

// Rows from the equator up, without the pole. Integer division gives 0 below 4 slices, and the
// half sphere is then empty; 8 slices give 2 rows.
std::int32_t HalfSphereRows(std::int32_t slices) { return slices < 1 ? 0 : slices / 4; }
// Rows between the poles: 8 slices give 3. Below 4 slices the result is 0 or less, which callers
// treat as an empty sphere.
std::int32_t SphereRows(std::int32_t slices) { return slices < 1 ? 0 : slices / 2 - 1; }

}  // namespace

void RingShadowVolumeInfo(std::int32_t slices, std::uint32_t kind, std::int32_t* vertices, std::int32_t* triangles,
                          std::int32_t* edges) {
  // A kind above kOccluderOpenEdges leaves the three outputs as they were, whereas too few slices
  // set them to zero.
  if (kind > kOccluderOpenEdges) return;
  const std::int32_t n = slices < 1 ? 0 : slices;
  if (n == 0) return Counts(0, 0, 0, vertices, triangles, edges);
  // Closing the ring adds two centre points and n triangles for each cap. With 8 slices that is 18
  // vertices and 32 triangles, against 16 and 16 for the open ring.
  if (kind == kOccluderClosed) return Counts(2 * n + 2, 4 * n, 0, vertices, triangles, edges);
  Counts(2 * n, 2 * n, kind == kOccluderOpenEdges ? 2 * n : 0, vertices, triangles, edges);
}

void RingToShadowVolumeSource(float radius1, float z1, float radius2, float z2, std::int32_t slices,
                              CShadowVolume* volume, std::uint32_t kind, std::int32_t firstVertex,
                              std::int32_t firstTriangle, std::int32_t firstEdge) {
  if (slices < 1) return;
  const std::int32_t n = slices;
  SourceWriter w(volume, volume->SourceVertices, firstVertex, firstTriangle, firstEdge);
  const bool closed = kind == kOccluderClosed;
  // A closed ring stores this centre before the rim points, which is why first moves up by one;
  // the other centre follows the rim. The vertex order must stay as it is, since the rim indices
  // below are computed from first.
  const std::int32_t topCentre = closed ? w.Vertex(0, 0, z2) : -1;
  const std::int32_t first = firstVertex + (closed ? 1 : 0);
  for (std::int32_t i = 0; i < n; ++i) {
    float c, s;
    slices::CosSin(n, i, c, s);
    w.Vertex(radius2 * c, radius2 * s, z2);
    w.Vertex(radius1 * c, radius1 * s, z1);
  }
  const std::int32_t bottomCentre = closed ? w.Vertex(0, 0, z1) : -1;
  for (std::int32_t i = 1; i <= n; ++i) {
    // Rim points are stored in pairs, the radius2 point at an even offset from first and its
    // radius1 partner right after it. With n = 8, the last step has i % n = 0 and returns to the
    // first pair.
    const std::int32_t a0 = first + 2 * (i - 1), b0 = a0 + 1;
    const std::int32_t a1 = first + 2 * (i % n), b1 = a1 + 1;
    // Sides and caps face outwards when z1 lies above z2, the order in which
    // DiscToShadowVolumeSource passes them.
    const std::int32_t side1 = w.Triangle(a0, a1, b0);
    const std::int32_t side2 = w.Triangle(a1, b1, b0);
    if (closed) {
      w.Triangle(topCentre, a1, a0);
      w.Triangle(bottomCentre, b0, b1);
    } else if (kind == kOccluderOpenEdges) {
      w.Edge(a0, a1, side1);
      w.Edge(b0, b1, side2);
    }
  }
}

void CircleShadowVolumeInfo(std::int32_t slices, std::uint32_t kind, std::int32_t* vertices,
                            std::int32_t* triangles, std::int32_t* edges) {
  if (kind > kOccluderOpenEdges) return;
  const std::int32_t n = slices < 1 ? 0 : slices;
  if (n == 0) return Counts(0, 0, 0, vertices, triangles, edges);
  if (kind == kOccluderClosed) return Counts(n + 2, 2 * n, 0, vertices, triangles, edges);
  Counts(n + 1, n, kind == kOccluderOpenEdges ? n : 0, vertices, triangles, edges);
}

void CircleToShadowVolumeSource(float radius, float zCentre, float zRim, std::int32_t slices, CShadowVolume* volume,
                                std::uint32_t kind, std::int32_t firstVertex, std::int32_t firstTriangle,
                                std::int32_t firstEdge) {
  if (slices < 1) return;
  const std::int32_t n = slices;
  SourceWriter w(volume, volume->Redirector->SourceVertices, firstVertex, firstTriangle, firstEdge);
  const std::int32_t centre = w.Vertex(0, 0, zCentre);
  for (std::int32_t j = 0; j < n; ++j) {
    float c, s;
    slices::CosSin(n, j, c, s);
    w.Vertex(radius * c, radius * s, zRim);
  }
  const bool closed = kind == kOccluderClosed;
  // The closing centre lies in the plane of the rim and is written last, so the centre and rim
  // indices are the same for every kind.
  const std::int32_t closing = closed ? w.Vertex(0, 0, zRim) : -1;
  // With n = 8, rim(9) wraps to rim(1), the point right after the centre.
  auto rim = [&](std::int32_t k) { return centre + 1 + (k - 1) % n; };  // R1 .. Rn, R(n+1) = R1
  for (std::int32_t k = 1; k <= n; ++k) w.Triangle(centre, rim(k), rim(k + 1));
  // The second fan names the rim points in reverse, so it faces away from the first one and closes
  // the solid.
  if (closed)
    for (std::int32_t k = 1; k <= n; ++k) w.Triangle(closing, rim(k + 1), rim(k));
  // Edge k refers to fan triangle firstTriangle + k − 1, which holds because the fan is written
  // first and in the same order.
  if (kind == kOccluderOpenEdges)
    for (std::int32_t k = 1; k <= n; ++k) w.Edge(rim(k), rim(k + 1), firstTriangle + k - 1);
}

void DiscShadowVolumeInfo(std::int32_t slices, std::int32_t* vertices, std::int32_t* triangles, std::int32_t* edges) {
  std::int32_t v = 0, t = 0, e = 0;
  RingShadowVolumeInfo(slices, kOccluderClosed, &v, &t, &e);
  // A disc is three closed rings, two bevels and the rim between them: 8 slices give 3 · 18 = 54
  // vertices and 3 · 32 = 96 triangles.
  Counts(3 * v, 3 * t, 3 * e, vertices, triangles, edges);
}

void DiscToShadowVolumeSource(float faceRadius, float outerRadius, float thickness, std::int32_t slices,
                              CShadowVolume* volume, std::int32_t firstVertex, std::int32_t firstTriangle,
                              std::int32_t firstEdge) {
  if (slices < 1) return;
  std::int32_t v = 0, t = 0, e = 0;
  RingShadowVolumeInfo(slices, kOccluderClosed, &v, &t, &e);
  const float h = thickness / 2.0f;
  // The bevel is as high as it is wide. With radii 9 and 10 and a thickness of 4, h is 2 and d is
  // 1, so the upper bevel runs from z = 2 to z = 1 and the rim from 1 to −1.
  const float d = outerRadius - faceRadius;
  RingToShadowVolumeSource(faceRadius, h, outerRadius, h - d, slices, volume, kOccluderClosed, firstVertex,
                           firstTriangle, firstEdge);
  // The first ring is written in the upper position and then turned half a turn about x to become
  // the lower bevel. A rotation keeps the triangles facing outwards, which a plain change of sign
  // in z would not. The turn must follow the first write and covers only that ring's v vertices.
  TMatrix m;
  MatrixIdentity(&m);
  MatrixRotateX(180.0f, &m);
  volume->SectionUpdateSourceVertices(firstVertex, v, &m);
  RingToShadowVolumeSource(faceRadius, h, outerRadius, h - d, slices, volume, kOccluderClosed, firstVertex + v,
                           firstTriangle + t, firstEdge + e);
  RingToShadowVolumeSource(outerRadius, h - d, outerRadius, -(h - d), slices, volume, kOccluderClosed,
                           firstVertex + 2 * v, firstTriangle + 2 * t, firstEdge + 2 * e);
}

void HalfSphereShadowVolumeInfo(std::int32_t slices, std::uint32_t kind, std::int32_t* vertices,
                                std::int32_t* triangles, std::int32_t* edges) {
  if (kind > kOccluderOpenEdges) return;
  const std::int32_t n = slices, q = HalfSphereRows(slices);
  // A half sphere has no form with edge records: that kind counts zero here and the writer returns
  // without writing.
  if (q < 1 || kind == kOccluderOpenEdges) return Counts(0, 0, 0, vertices, triangles, edges);
  if (kind == kOccluderClosed) return Counts(n * q + 2, 2 * n + (q - 1) * 2 * n, 0, vertices, triangles, edges);
  Counts(n * q + 1, n + (q - 1) * 2 * n, 0, vertices, triangles, edges);
}

void HalfSphereToShadowVolumeSource(float radius, std::int32_t slices, CShadowVolume* volume, std::uint32_t kind,
                                    std::int32_t firstVertex, std::int32_t firstTriangle, std::int32_t firstEdge) {
  const std::int32_t n = slices, q = HalfSphereRows(slices);
  if (q < 1 || kind == kOccluderOpenEdges) return;
  std::vector<float> c, s;
  SliceTable(n, c, s);
  SourceWriter w(volume, volume->SourceVertices, firstVertex, firstTriangle, firstEdge);
  const bool closed = kind == kOccluderClosed;
  const std::int32_t base = closed ? w.Vertex(0, 0, 0) : -1;
  const std::int32_t firstRow = firstVertex + (closed ? 1 : 0);
  for (std::int32_t r = 0; r < q; ++r) {
    // Row 0 lies on the equator and the rows stop short of the pole, which is a single point of
    // its own. With q = 2 they lie at 0 and at half a quarter turn.
    const float phi = kQuarterTurn / static_cast<float>(q) * static_cast<float>(r);
    const float cp = Cos(phi), sp = Sin(phi);
    for (std::int32_t j = 0; j < n; ++j) w.Vertex(radius * c[j] * cp, radius * s[j] * cp, radius * sp);
  }
  const std::int32_t pole = w.Vertex(0, 0, radius);
  // For an open half sphere base is −1, so RowTriangles leaves out the fan that would close the
  // bottom.
  RowTriangles(w, n, firstRow, q, base, pole);
}

void SphereShadowVolumeInfo(std::int32_t slices, std::int32_t* vertices, std::int32_t* triangles,
                            std::int32_t* edges) {
  const std::int32_t n = slices, m = SphereRows(slices);
  if (m < 1) return Counts(0, 0, 0, vertices, triangles, edges);
  // With 8 slices, m is 3: 8 · 3 + 2 = 26 vertices and 16 + 2 · 16 = 48 triangles.
  Counts(n * m + 2, 2 * n + (m - 1) * 2 * n, 0, vertices, triangles, edges);
}

void SphereToShadowVolumeSource(float radius, std::int32_t slices, CShadowVolume* volume, std::int32_t firstVertex,
                                std::int32_t firstTriangle, std::int32_t firstEdge) {
  const std::int32_t n = slices, m = SphereRows(slices);
  if (m < 1) return;
  std::vector<float> c, s;
  SliceTable(n, c, s);
  SourceWriter w(volume, volume->SourceVertices, firstVertex, firstTriangle, firstEdge);
  const std::int32_t south = w.Vertex(0, 0, -radius);
  for (std::int32_t r = 1; r <= m; ++r) {
    // The angle is measured from the south pole, so the rows come lowest first as RowTriangles
    // needs. With m = 3 they lie at one, two and three quarters of a half turn.
    const float theta = kHalfTurn / static_cast<float>(m + 1) * static_cast<float>(r);
    const float ct = Cos(theta), st = Sin(theta);
    // Negating both x and y turns each row half a turn about z and keeps its direction, so the
    // winding is still outwards.
    for (std::int32_t j = 0; j < n; ++j) w.Vertex(radius * c[j] * -st, radius * s[j] * -st, -radius * ct);
  }
  const std::int32_t north = w.Vertex(0, 0, radius);
  RowTriangles(w, n, south + 1, m, south, north);
}

void BoxShadowVolumeInfo(std::int32_t* vertices, std::int32_t* triangles, std::int32_t* edges) {
  Counts(8, 12, 0, vertices, triangles, edges);
}

void BoxToShadowVolumeSource(float xPlus, float xMinus, float yPlus, float yMinus, float zPlus, float zMinus,
                             CShadowVolume* volume, std::int32_t firstVertex, std::int32_t firstTriangle,
                             std::int32_t firstEdge) {
  // Corners 0 to 3 lie at zPlus and 4 to 7 below them at zMinus, in the same order. Each pair of
  // triangles is one side, in the order +z, +x, −z, −x, +y, −y, facing outwards when each plus
  // value exceeds its minus value.
  static constexpr std::int32_t kFaces[12][3] = {{0, 1, 2}, {0, 2, 3}, {1, 5, 6}, {1, 6, 2}, {5, 4, 7}, {5, 7, 6},
                                                 {4, 0, 3}, {4, 3, 7}, {3, 2, 6}, {3, 6, 7}, {4, 5, 1}, {4, 1, 0}};
  SourceWriter w(volume, volume->SourceVertices, firstVertex, firstTriangle, firstEdge);
  for (float z : {zPlus, zMinus}) {
    w.Vertex(xMinus, yMinus, z);
    w.Vertex(xPlus, yMinus, z);
    w.Vertex(xPlus, yPlus, z);
    w.Vertex(xMinus, yPlus, z);
  }
  for (const auto& f : kFaces) w.Triangle(firstVertex + f[0], firstVertex + f[1], firstVertex + f[2]);
}

void WedgeShadowVolumeInfo(std::int32_t* vertices, std::int32_t* triangles, std::int32_t* edges) {
  Counts(6, 8, 0, vertices, triangles, edges);
}

void WedgeToShadowVolumeSource(float halfWidth, float halfThickness, float zTip, float zTail, CShadowVolume* volume,
                               std::int32_t firstVertex, std::int32_t firstTriangle, std::int32_t firstEdge) {
  // The tip's two ends, then the tail's corners counter-clockwise seen
  // from +y; the faces wound outwards: the two triangles across the
  // thickness, the tail and the two long sides.
  static constexpr std::int32_t kFaces[8][3] = {{0, 2, 3}, {1, 4, 5}, {2, 5, 4}, {2, 4, 3},
                                                {0, 3, 4}, {0, 4, 1}, {0, 1, 5}, {0, 5, 2}};
  const float a = halfWidth, b = halfThickness;
  // The six vertices must be written in the order that kFaces indexes. The faces point outwards
  // when zTip lies above zTail.
  SourceWriter w(volume, volume->SourceVertices, firstVertex, firstTriangle, firstEdge);
  w.Vertex(0, -b, zTip);
  w.Vertex(0, b, zTip);
  w.Vertex(-a, -b, zTail);
  w.Vertex(a, -b, zTail);
  w.Vertex(a, b, zTail);
  w.Vertex(-a, b, zTail);
  for (const auto& f : kFaces) w.Triangle(firstVertex + f[0], firstVertex + f[1], firstVertex + f[2]);
}

void PartialDiscShadowVolumeInfo(std::int32_t slices, std::int32_t* vertices, std::int32_t* triangles,
                                 std::int32_t* edges) {
  const std::int32_t n = slices < 1 ? 0 : slices;
  if (n == 0) return Counts(0, 0, 0, vertices, triangles, edges);
  // An open strip does not wrap, so it has n + 1 point pairs. Its edges are n outer, n inner and
  // one at each end: 4 slices give 10 vertices, 8 triangles and 10 edges.
  Counts(2 * n + 2, 2 * n, 2 * n + 2, vertices, triangles, edges);
}

void PartialDiscToShadowVolumeSource(float radius1, float radius2, float z, float startAngle, float sweepAngle,
                                     std::int32_t slices, CShadowVolume* volume, std::int32_t firstVertex,
                                     std::int32_t firstTriangle, std::int32_t firstEdge) {
  if (slices < 1) return;
  const std::int32_t n = slices;
  SourceWriter w(volume, volume->SourceVertices, firstVertex, firstTriangle, firstEdge);
  for (std::int32_t i = 0; i <= n; ++i) {
    const float a = i == 0 ? startAngle : startAngle + sweepAngle / static_cast<float>(n) * static_cast<float>(i);
    w.Vertex(radius2 * Cos(a), radius2 * Sin(a), z);
    w.Vertex(radius1 * Cos(a), radius1 * Sin(a), z);
  }
  const std::int32_t V = firstVertex, T = firstTriangle;
  // The starting end belongs to the first triangle, whose index is known before it is written.
  w.Edge(V + 1, V, T);
  for (std::int32_t i = 1; i <= n; ++i) {
    // e is the radius2 point of pair i, with its radius1 partner at e + 1 and the previous pair at
    // e − 2 and e − 1. f is the first of this slice's two triangles, computed from the fixed count
    // of two per slice. Each edge runs in the direction its triangle uses.
    const std::int32_t e = V + 2 * i, f = T + 2 * (i - 1);
    w.Triangle(e - 2, e, e - 1);
    w.Triangle(e, e + 1, e - 1);
    w.Edge(e - 2, e, f);
    w.Edge(e + 1, e - 1, f + 1);
    if (i == n) w.Edge(e, e + 1, f + 1);
  }
}

void RectangleShadowVolumeInfo(std::int32_t* vertices, std::int32_t* triangles, std::int32_t* edges) {
  Counts(4, 2, 4, vertices, triangles, edges);
}

void QuadShadowVolumeInfo(std::int32_t* vertices, std::int32_t* triangles, std::int32_t* edges) {
  Counts(4, 2, 4, vertices, triangles, edges);
}

void QuadToShadowVolumeSource(TVertex p0, TVertex p1, TVertex p2, TVertex p3, CShadowVolume* volume,
                              std::int32_t firstVertex, std::int32_t firstTriangle, std::int32_t firstEdge) {
  SourceWriter w(volume, volume->SourceVertices, firstVertex, firstTriangle, firstEdge);
  // The points must follow the outline in order, since both triangles fan out from p0. The shared
  // diagonal from p0 to p2 is inside the quad and gets no edge record.
  for (const TVertex& p : {p0, p1, p2, p3}) w.Vertex(p.x, p.y, p.z);
  const std::int32_t V = firstVertex;
  const std::int32_t t0 = w.Triangle(V, V + 1, V + 2);
  const std::int32_t t1 = w.Triangle(V, V + 2, V + 3);
  w.Edge(V, V + 1, t0);
  w.Edge(V + 1, V + 2, t0);
  w.Edge(V + 2, V + 3, t1);
  w.Edge(V + 3, V, t1);
}

void RectangleToShadowVolumeSource(float xPlus, float xMinus, float yPlus, float yMinus, float z,
                                   CShadowVolume* volume, std::int32_t firstVertex, std::int32_t firstTriangle,
                                   std::int32_t firstEdge) {
  QuadToShadowVolumeSource(TVertex{xMinus, yMinus, z}, TVertex{xPlus, yMinus, z}, TVertex{xPlus, yPlus, z},
                           TVertex{xMinus, yPlus, z}, volume, firstVertex, firstTriangle, firstEdge);
}

}  // namespace glview
