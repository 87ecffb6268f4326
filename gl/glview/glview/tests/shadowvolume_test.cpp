// Shadow volumes and the shadow-volume sources of the primitives: the
// counts against what the writers fill for every slice count, the index
// layouts, the edges and silhouette of a tetrahedron, extrusion, the
// refusal of records outside the arrays, and the emitted walls and caps.
#include "glview/shadowvolume.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "debuglines.h"
#include "glrecorder.h"
#include "glview/segdisplay.h"
#include "glview/shadowsources.h"
#include "glview/primitives.h"
#include "glshader/builtin.h"
#include "qkgl/gltest.h"
#include "views/view.h"
#include <cmath>
#include <cstdlib>

namespace {

using namespace glview;
using namespace glview_tests;

// Checks shadow volumes from the index records up to the rendered picture. Each primitive supplies
// a pair of functions, one that counts records and one that writes them, and the tests fill
// presized volumes with marker values to see that the two agree. A tetrahedron then goes through
// edge building, light classification and drawing, with the GL calls recorded instead of compared
// as pixels. The last tests draw a whole scene with stencil counting and hold every variant
// against one golden image. Volumes must have their vertices, triangles and light set before they
// are classified or drawn.
constexpr std::int32_t kMarker = std::numeric_limits<std::int32_t>::min();
constexpr float kUnwritten = -12345.0f;

// The start value −7 shows whether a count function wrote its outputs at all. An unknown kind must
// leave −7 in place, which differs from a known kind that reports 0 records.
struct Counted {
  std::int32_t v = -7, t = -7, e = -7;
};

// A volume sized for one section at the given first indices, every record
// marked as unwritten.
struct Section {
  // The arrays are longer than the section by the first indices, so the records in front stay
  // marked and reveal a writer that ignores its offsets. With v0 3 and 18 counted vertices there
  // are 21 records, and only 3 to 20 may change.
  Section(Counted c, std::int32_t v0, std::int32_t t0, std::int32_t e0) : counts(c), v0(v0), t0(t0), e0(e0) {
    vol.AllocateVertices(v0 + c.v, 1);
    vol.AllocateTriangles(t0 + c.t);
    vol.AllocateEdges(e0 + c.e);
    for (std::int32_t i = 0; i < vol.NumVertices; ++i) vol.SourceVertices[i] = {kUnwritten, kUnwritten, kUnwritten};
    for (std::int32_t i = 0; i < vol.NumTriangles; ++i) vol.Triangles[i] = {kMarker, kMarker, kMarker, 0};
    for (std::int32_t i = 0; i < vol.NumEdges; ++i) vol.Edges[i] = {kMarker, kMarker, kMarker, kMarker, kMarker};
  }
  // Everything in the section written, nothing before it, and every index
  // inside the section.
  void ExpectFilled(const std::string& what) const {
    // The comparison works in both directions: a marked vertex at or after v0 was never written,
    // and an unmarked one before v0 was overwritten. Only x is compared, so a writer that set y or
    // z alone would count as not having written.
    for (std::int32_t i = 0; i < vol.NumVertices; ++i)
      EXPECT_EQ(vol.SourceVertices[i].x == kUnwritten, i < v0) << what << " vertex " << i;
    for (std::int32_t i = 0; i < vol.NumTriangles; ++i) {
      const TShadowTriangle& t = vol.Triangles[i];
      if (i < t0) {
        EXPECT_EQ(t.A, kMarker) << what;
        continue;
      }
      // Indices are absolute in the volume, not relative to the section. A corner still holding
      // kMarker is far below v0 and fails the first check. The fatal assertions leave only this
      // method, so the calling test goes on with its next source.
      for (std::int32_t k : {t.A, t.B, t.C}) {
        ASSERT_GE(k, v0) << what << " triangle " << i;
        ASSERT_LT(k, v0 + counts.v) << what << " triangle " << i;
      }
    }
    for (std::int32_t i = 0; i < vol.NumEdges; ++i) {
      const TShadowEdge& e = vol.Edges[i];
      if (i < e0) {
        EXPECT_EQ(e.V1, kMarker) << what;
        continue;
      }
      // A boundary edge belongs to a single triangle, which it names twice, so T1 equals T2. The
      // triangle index is absolute too and must lie inside the section, or the lookup below would
      // read a foreign record.
      EXPECT_EQ(e.Kind, kEdgeBoundary) << what;
      EXPECT_EQ(e.T1, e.T2) << what;
      ASSERT_GE(e.T1, t0) << what;
      ASSERT_LT(e.T1, t0 + counts.t) << what;
      // The edge runs along its triangle (a shape of one slice folds
      // onto itself and meets its ends more than once).
      const TShadowTriangle& t = vol.Triangles[e.T1];
      // Every match of a corner with either end counts. Corners 3, 5, 4 with the edge 3 to 5 give
      // 1 + 1 + 0 = 2. A folded triangle 3, 4, 3 with an edge from 3 to 3 gives 2 + 0 + 2 = 4,
      // hence at least 2 and not exactly 2.
      int on = 0;
      for (std::int32_t k : {t.A, t.B, t.C}) on += (k == e.V1) + (k == e.V2);
      EXPECT_GE(on, 2) << what << " edge " << i;
    }
  }
  Counted counts;
  std::int32_t v0, t0, e0;
  CShadowVolume vol;
};

// Puts the differing parameter lists of the primitives behind one signature, so that a loop can
// run the count and then the writer. The dimensions are fixed inside the closures; n is ignored by
// the shapes that have no slices.
struct Source {
  std::string name;
  std::function<void(std::int32_t n, Counted& c)> info;
  std::function<void(std::int32_t n, CShadowVolume* v, std::int32_t v0, std::int32_t t0, std::int32_t e0)> write;
};

// Both closures of an entry must use the same kind, as the count sizes the arrays the writer
// fills. The tests select entries by comparing these names, so renaming one silently moves it into
// or out of a check.
std::vector<Source> Sources() {
  std::vector<Source> all;
  for (std::uint32_t kind : {0u, 1u, 2u}) {
    const std::string k = std::to_string(kind);
    all.push_back({"ring kind " + k,
                   [kind](std::int32_t n, Counted& c) { RingShadowVolumeInfo(n, kind, &c.v, &c.t, &c.e); },
                   [kind](std::int32_t n, CShadowVolume* v, std::int32_t a, std::int32_t b, std::int32_t e) {
                     RingToShadowVolumeSource(1, 0, 2, 1, n, v, kind, a, b, e);
                   }});
    all.push_back({"circle kind " + k,
                   [kind](std::int32_t n, Counted& c) { CircleShadowVolumeInfo(n, kind, &c.v, &c.t, &c.e); },
                   [kind](std::int32_t n, CShadowVolume* v, std::int32_t a, std::int32_t b, std::int32_t e) {
                     CircleToShadowVolumeSource(1, 1, 0, n, v, kind, a, b, e);
                   }});
    all.push_back({"hemisphere kind " + k,
                   [kind](std::int32_t n, Counted& c) { HalfSphereShadowVolumeInfo(n, kind, &c.v, &c.t, &c.e); },
                   [kind](std::int32_t n, CShadowVolume* v, std::int32_t a, std::int32_t b, std::int32_t e) {
                     HalfSphereToShadowVolumeSource(1, n, v, kind, a, b, e);
                   }});
  }
  all.push_back({"disc", [](std::int32_t n, Counted& c) { DiscShadowVolumeInfo(n, &c.v, &c.t, &c.e); },
                 [](std::int32_t n, CShadowVolume* v, std::int32_t a, std::int32_t b, std::int32_t e) {
                   DiscToShadowVolumeSource(1, 1.2f, 0.5f, n, v, a, b, e);
                 }});
  all.push_back({"sphere", [](std::int32_t n, Counted& c) { SphereShadowVolumeInfo(n, &c.v, &c.t, &c.e); },
                 [](std::int32_t n, CShadowVolume* v, std::int32_t a, std::int32_t b, std::int32_t e) {
                   SphereToShadowVolumeSource(1, n, v, a, b, e);
                 }});
  all.push_back({"partial disc", [](std::int32_t n, Counted& c) { PartialDiscShadowVolumeInfo(n, &c.v, &c.t, &c.e); },
                 [](std::int32_t n, CShadowVolume* v, std::int32_t a, std::int32_t b, std::int32_t e) {
                   PartialDiscToShadowVolumeSource(1, 2, 0, 0.1f, 2.0f, n, v, a, b, e);
                 }});
  all.push_back({"box", [](std::int32_t, Counted& c) { BoxShadowVolumeInfo(&c.v, &c.t, &c.e); },
                 [](std::int32_t, CShadowVolume* v, std::int32_t a, std::int32_t b, std::int32_t e) {
                   BoxToShadowVolumeSource(1, -1, 2, -2, 3, -3, v, a, b, e);
                 }});
  all.push_back({"wedge", [](std::int32_t, Counted& c) { WedgeShadowVolumeInfo(&c.v, &c.t, &c.e); },
                 [](std::int32_t, CShadowVolume* v, std::int32_t a, std::int32_t b, std::int32_t e) {
                   WedgeToShadowVolumeSource(1, 0.5f, 3, -1, v, a, b, e);
                 }});
  all.push_back({"rectangle", [](std::int32_t, Counted& c) { RectangleShadowVolumeInfo(&c.v, &c.t, &c.e); },
                 [](std::int32_t, CShadowVolume* v, std::int32_t a, std::int32_t b, std::int32_t e) {
                   RectangleToShadowVolumeSource(1, -1, 2, -2, 0, v, a, b, e);
                 }});
  return all;
}

TEST(ShadowSources, WritersFillExactlyTheCountedRecordsForZeroToFortySlices) {
  for (const Source& s : Sources()) {
    for (std::int32_t n = -2; n <= 40; ++n) {
      Counted c;
      s.info(n, c);
      const std::string what = s.name + " with " + std::to_string(n) + " slices";
      // A count function that left its −7 stops the test here, before a section of negative size
      // could be allocated.
      ASSERT_GE(c.v, 0) << what;
      ASSERT_GE(c.t, 0) << what;
      ASSERT_GE(c.e, 0) << what;
      // Below one slice the sliced shapes must count nothing, and the writer still runs afterwards
      // to prove that it then leaves the 3, 5 and 2 leading records alone. The three excepted
      // shapes keep their full counts for any n.
      if (n < 1 && s.name != "box" && s.name != "wedge" && s.name != "rectangle") {
        EXPECT_EQ(c.v + c.t + c.e, 0) << what;
      }
      // Three different first indices make a mix-up visible: a triangle built on t0 instead of v0,
      // for example, starts at 5 and not at 3.
      Section sec(c, 3, 5, 2);
      s.write(n, &sec.vol, 3, 5, 2);
      sec.ExpectFilled(what);
    }
  }
}

// Pins the counts to literal numbers, which the fill test cannot do, since a count and a writer
// that are wrong in the same way would agree there. For a ring of 8, the closed kind has 2·8 + 2 =
// 18 vertices and 4·8 = 32 triangles; the open kinds drop the two centres and the 16 cap
// triangles, and kind 2 adds 2·8 boundary edges.
TEST(ShadowSources, CountTables) {
  struct Row {
    const char* name;
    std::function<void(Counted&)> info;
    Counted want;
  };
  const std::vector<Row> rows = {
      {"ring 8 kind 0", [](Counted& c) { RingShadowVolumeInfo(8, 0, &c.v, &c.t, &c.e); }, {18, 32, 0}},
      {"ring 8 kind 1", [](Counted& c) { RingShadowVolumeInfo(8, 1, &c.v, &c.t, &c.e); }, {16, 16, 0}},
      {"ring 8 kind 2", [](Counted& c) { RingShadowVolumeInfo(8, 2, &c.v, &c.t, &c.e); }, {16, 16, 16}},
      {"ring 8 kind 3", [](Counted& c) { RingShadowVolumeInfo(8, 3, &c.v, &c.t, &c.e); }, {-7, -7, -7}},
      {"circle 6 kind 0", [](Counted& c) { CircleShadowVolumeInfo(6, 0, &c.v, &c.t, &c.e); }, {8, 12, 0}},
      {"circle 6 kind 1", [](Counted& c) { CircleShadowVolumeInfo(6, 1, &c.v, &c.t, &c.e); }, {7, 6, 0}},
      {"circle 6 kind 2", [](Counted& c) { CircleShadowVolumeInfo(6, 2, &c.v, &c.t, &c.e); }, {7, 6, 6}},
      {"circle 6 kind 9", [](Counted& c) { CircleShadowVolumeInfo(6, 9, &c.v, &c.t, &c.e); }, {-7, -7, -7}},
      {"disc 6", [](Counted& c) { DiscShadowVolumeInfo(6, &c.v, &c.t, &c.e); }, {42, 72, 0}},
      {"sphere 8", [](Counted& c) { SphereShadowVolumeInfo(8, &c.v, &c.t, &c.e); }, {26, 48, 0}},
      {"hemisphere 8 kind 0", [](Counted& c) { HalfSphereShadowVolumeInfo(8, 0, &c.v, &c.t, &c.e); }, {18, 32, 0}},
      {"hemisphere 8 kind 1", [](Counted& c) { HalfSphereShadowVolumeInfo(8, 1, &c.v, &c.t, &c.e); }, {17, 24, 0}},
      {"hemisphere 8 kind 2", [](Counted& c) { HalfSphereShadowVolumeInfo(8, 2, &c.v, &c.t, &c.e); }, {0, 0, 0}},
      {"hemisphere 4 kind 0", [](Counted& c) { HalfSphereShadowVolumeInfo(4, 0, &c.v, &c.t, &c.e); }, {6, 8, 0}},
      {"sphere 4", [](Counted& c) { SphereShadowVolumeInfo(4, &c.v, &c.t, &c.e); }, {6, 8, 0}},
      {"ring 0", [](Counted& c) { RingShadowVolumeInfo(0, 0, &c.v, &c.t, &c.e); }, {0, 0, 0}},
      {"box", [](Counted& c) { BoxShadowVolumeInfo(&c.v, &c.t, &c.e); }, {8, 12, 0}},
      {"wedge", [](Counted& c) { WedgeShadowVolumeInfo(&c.v, &c.t, &c.e); }, {6, 8, 0}},
      {"partial disc 3", [](Counted& c) { PartialDiscShadowVolumeInfo(3, &c.v, &c.t, &c.e); }, {8, 6, 8}},
      {"quad", [](Counted& c) { QuadShadowVolumeInfo(&c.v, &c.t, &c.e); }, {4, 2, 4}},
  };
  for (const Row& r : rows) {
    Counted c;
    r.info(c);
    EXPECT_EQ(c.v, r.want.v) << r.name;
    EXPECT_EQ(c.t, r.want.t) << r.name;
    EXPECT_EQ(c.e, r.want.e) << r.name;
  }
}

// The last slice must reuse the first pair of vertices instead of adding a new one. With n 8 and V
// 10, the A vertices lie at even and the B vertices at odd offsets, so the closing edges run from
// 24 to 10 and from 25 to 11 and name the triangles 18 and 19.
TEST(ShadowSources, RingLayoutClosesOntoTheFirstPair) {
  const std::int32_t n = 8, V = 10, T = 4, E = 6;
  Section sec({16, 16, 16}, V, T, E);
  RingToShadowVolumeSource(1, 0, 2, 1, n, &sec.vol, kOccluderOpenEdges, V, T, E);
  const TShadowEdge& a = sec.vol.Edges[E + 2 * n - 2];
  const TShadowEdge& b = sec.vol.Edges[E + 2 * n - 1];
  EXPECT_EQ(a.V1, V + 2 * (n - 1));  // A(n−1) to A0
  EXPECT_EQ(a.V2, V);
  EXPECT_EQ(a.T1, T + 2 * n - 2);
  EXPECT_EQ(b.V1, V + 2 * (n - 1) + 1);  // B(n−1) to B0
  EXPECT_EQ(b.V2, V + 1);
  EXPECT_EQ(b.T1, T + 2 * n - 1);
  EXPECT_EQ(sec.vol.SourceVertices[V].x, 2.0f);  // A0 exact on circle 2
  EXPECT_EQ(sec.vol.SourceVertices[V].y, 0.0f);
  EXPECT_EQ(sec.vol.SourceVertices[V + 1].x, 1.0f);

  // Kind 0: the top centre first, the bottom centre last, caps after sides.
  Section closed({18, 32, 0}, 0, 0, 0);
  // A closed ring of 8 has 32 triangles, four to a slice. Triangles 2 and 3 already start at the
  // centres 0 and 17, so the caps follow the two side triangles of their own slice, not all 16
  // side triangles of the ring.
  RingToShadowVolumeSource(1, 0, 2, 1, n, &closed.vol, kOccluderClosed, 0, 0, 0);
  EXPECT_EQ(closed.vol.SourceVertices[0].z, 1.0f);
  EXPECT_EQ(closed.vol.SourceVertices[17].z, 0.0f);
  EXPECT_EQ(closed.vol.Triangles[2].A, 0);
  EXPECT_EQ(closed.vol.Triangles[3].A, 17);
}

// The offsets 8 and 12 are exactly one box, as if this were the second box of a shared volume.
// Local vertex 0 therefore appears as 8 and local vertex 5 as 13.
TEST(ShadowSources, BoxAtGivenFirstIndices) {
  Section sec({8, 12, 0}, 8, 12, 0);
  BoxToShadowVolumeSource(1, -1, 1, -1, 1, -1, &sec.vol, 8, 12, 0);
  sec.ExpectFilled("box");
  EXPECT_EQ(sec.vol.Triangles[12].A, 8);
  EXPECT_EQ(sec.vol.Triangles[23].C, 8);
  EXPECT_EQ(sec.vol.Triangles[14].B, 13);
}

TEST(ShadowSources, ClosedSourcesAreClosedAndOutwardWound) {
  // Each closed source yields edges with two different triangles, and a
  // light far away on +z lights the triangles facing +z.
  for (const Source& s : Sources()) {
    const std::string& name = s.name;
    if (name != "ring kind 0" && name != "circle kind 0" && name != "hemisphere kind 0" && name != "disc" &&
        name != "sphere" && name != "box" && name != "wedge")
      continue;
    // No edge array is allocated for these sources: CreateEdgesArray must derive the edges from
    // the triangles alone, by finding the two triangles that share each side.
    Counted c;
    s.info(12, c);
    CShadowVolume vol;
    vol.AllocateVertices(c.v, 1);
    vol.AllocateTriangles(c.t);
    s.write(12, &vol, 0, 0, 0);
    vol.CopySourceVerticesToVertices();
    vol.CreateEdgesArray();
    ASSERT_FALSE(vol.IsEmpty()) << name;
    for (std::int32_t i = 0; i < vol.NumEdges; ++i) {
      ASSERT_NE(vol.Edges[i].T1, vol.Edges[i].T2) << name << " edge " << i;
    }
    // Every triangle has three sides and every edge of a closed surface joins two of them, so 2E =
    // 3T. The box with 12 triangles must give 18 edges.
    EXPECT_EQ(vol.NumEdges * 2, vol.NumTriangles * 3) << name;
  }
  // The wedge, a convex solid, faces away from its inside with every
  // triangle; its tip is an edge on the axis.
  Counted c;
  WedgeShadowVolumeInfo(&c.v, &c.t, &c.e);
  CShadowVolume wedge;
  wedge.AllocateVertices(c.v, 1);
  wedge.AllocateTriangles(c.t);
  WedgeToShadowVolumeSource(1, 0.5f, 3, -1, &wedge, 0, 0, 0);
  // The origin serves as the inner point because the wedge reaches from z −1 to z 3 around it.
  // Other dimensions would need another point.
  const TVertex inside{0, 0, 0};
  for (std::int32_t i = 0; i < wedge.NumTriangles; ++i) {
    const TShadowTriangle& t = wedge.Triangles[i];
    const TVertex p = wedge.SourceVertices[t.A], q = wedge.SourceVertices[t.B], r = wedge.SourceVertices[t.C];
    const TVertex u{q.x - p.x, q.y - p.y, q.z - p.z}, v{r.x - p.x, r.y - p.y, r.z - p.z};
    // The cross product of two sides is the triangle's normal, and its dot product with the way
    // from the inner point to a corner is positive when the winding faces outwards. Only the sign
    // matters, so the normal is not scaled to unit length.
    const TVertex n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    EXPECT_GT(n.x * (p.x - inside.x) + n.y * (p.y - inside.y) + n.z * (p.z - inside.z), 0) << "wedge triangle " << i;
  }
  for (std::int32_t i = 0; i < wedge.NumVertices; ++i) {
    if (wedge.SourceVertices[i].z == 3) {
      EXPECT_EQ(wedge.SourceVertices[i].x, 0) << i;
    }
  }
}

// The tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1) wound outwards.
void Tetrahedron(CShadowVolume& v) {
  // Leaves the edges to the caller, since some tests damage a triangle or change the occluder kind
  // first. The triangle order matters to the expected lit flags: 0 lies in z = 0, 1 in y = 0, 2 in
  // x = 0, and 3 is the slanted face. For triangle 0 the sides (0,1,0) and (1,0,0) give the normal
  // (0,0,−1), which points outwards.
  v.AllocateVertices(4, 1);
  const TVertex p[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i) v.SourceVertices[i] = p[i];
  v.CopySourceVerticesToVertices();
  v.AllocateTriangles(4);
  const std::int32_t t[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
  for (int i = 0; i < 4; ++i) v.Triangles[i] = {t[i][0], t[i][1], t[i][2], 0};
}

TEST(ShadowVolume, TetrahedronEdgesAndSilhouetteForThreeLights) {
  CShadowVolume v;
  EXPECT_TRUE(v.IsEmpty());
  Tetrahedron(v);
  v.CreateEdgesArray();
  ASSERT_EQ(v.NumEdges, 6);
  for (std::int32_t i = 0; i < 6; ++i) EXPECT_NE(v.Edges[i].T1, v.Edges[i].T2);
  // A position with w 1 is a point and one with w 0 a direction towards the light. For the
  // direction (−1, −1, 0.2) the outward normals of triangles 1 and 2 both give 1, while the bottom
  // gives −0.2 and the slanted face −1.8, so just the two sides are lit.
  struct Light {
    T4GLfloat pos;
    std::uint8_t lit[4];
  };
  const Light lights[] = {
      {{{0.2f, 0.2f, -5, 1}}, {1, 0, 0, 0}},   // below: the bottom face only
      {{{5, 5, 5, 1}}, {0, 0, 0, 1}},          // beyond the slanted face
      {{{-1, -1, 0.2f, 0}}, {0, 1, 1, 0}},     // a direction: the two side faces x = 0 and y = 0
  };
  for (const Light& l : lights) {
    v.SetLightPos(l.pos);
    v.FindValidEdges();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(v.Triangles[t].Lit, l.lit[t]) << "triangle " << t;
    int silhouette = 0;
    for (std::int32_t i = 0; i < 6; ++i) {
      const TShadowEdge& e = v.Edges[i];
      // An edge is on the silhouette when exactly one of its triangles is lit. One lit face yields
      // its three edges; the two lit sides under the third light share the edge 0 to 3, which
      // stays inner, and yield four.
      const bool differ = v.Triangles[e.T1].Lit != v.Triangles[e.T2].Lit;
      EXPECT_EQ(e.Kind, differ ? kEdgeSilhouette : kEdgeInner);
      silhouette += differ;
    }
    EXPECT_GE(silhouette, 3);
  }
}

TEST(ShadowVolume, ExtrusionAndEmittedWallsAndCaps) {
  CShadowVolume v;
  Tetrahedron(v);
  v.CreateEdgesArray();
  v.SetLightPos(T4GLfloat{{1, 2, 3, 0}});
  for (int i = 0; i < 4; ++i) {
    // For a light with w 0 the extruded point is the negated light vector whatever the vertex is,
    // so all four corners run to the same point at infinity.
    const T4GLfloat e = v.Extrude(v.Vertices[i]);
    EXPECT_EQ(e[0], -1.0f);
    EXPECT_EQ(e[1], -2.0f);
    EXPECT_EQ(e[2], -3.0f);
    EXPECT_EQ(e[3], 0.0f);
  }
  v.SetLightPos(T4GLfloat{{0.2f, 0.2f, -5, 1}});
  {
    Recording r;
    // The test does not call FindValidEdges after moving the light, so drawing must work with
    // flags that are brought up to date without the caller.
    v.GLRenderShadowVolume(nullptr);
    // Three silhouette edges give three quads; one lit front cap, three
    // unlit back-cap triangles.
    const auto vs = r.Of(GlOp::kVertex);
    ASSERT_EQ(vs.size(), 3u * 4 + 3 + 3 * 3);
    int atInfinity = 0;
    for (const GlCall& c : vs) atInfinity += c.v[3] == 0.0f;
    // Each wall quad has two corners at infinity and the three back-cap triangles lie there
    // entirely: 6 + 9 = 15 of the 24 vertices have w 0.
    EXPECT_EQ(atInfinity, 3 * 2 + 3 * 3);
    EXPECT_EQ(r.Of(GlOp::kFrontFace).back().arg, static_cast<std::uint32_t>(GL_CW));
  }
  // Occluder kind 1: each triangle a closed strip of four pairs.
  v.SetOccluderKind(kOccluderTriangles);
  Recording r;
  v.GLRenderShadowVolumeWrapper();
  const auto begins = r.Of(GlOp::kBegin);
  ASSERT_EQ(begins.size(), 4u);
  for (const GlCall& b : begins) EXPECT_EQ(b.arg, static_cast<std::uint32_t>(GL_QUAD_STRIP));
  const auto vs = r.Of(GlOp::kVertex);
  ASSERT_EQ(vs.size(), 4u * 8);
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(vs[8 * t].v[0], vs[8 * t + 6].v[0]);  // closed: the first vertex again
    EXPECT_EQ(vs[8 * t + 1].v[3], 0.0f);
  }
}

// The part allocates triangles but no vertices; its indices 1, 2, 3 are valid only against the
// four vertices of the shared volume. Updating through the part moves the shared vertices, so
// corner 3 goes from z 1 to 11, while the lit flags stay separate for each volume.
TEST(ShadowVolume, RedirectedVolumeUsesTheOthersVerticesAndItsOwnTriangles) {
  CShadowVolume shared;
  Tetrahedron(shared);
  CShadowVolume part;
  part.SetRedirector(&shared);
  part.AllocateTriangles(1);
  part.Triangles[0] = {1, 2, 3, 0};
  part.SetOccluderKind(kOccluderTriangles);
  part.CreateEdgesArray();
  EXPECT_FALSE(part.IsEmpty());
  TMatrix m;
  MatrixIdentity(&m);
  MatrixTranslateXYZ(0, 0, 10, &m);
  part.SectionUpdateVerticesFromSource(0, 4, &m);
  EXPECT_EQ(shared.Vertices[3].z, 11.0f);
  EXPECT_EQ(part.VertexHolder, &shared);
  part.SetLightPos(T4GLfloat{{5, 5, 20, 1}});
  part.FindValidEdges();
  EXPECT_EQ(part.Triangles[0].Lit, 1);
  EXPECT_EQ(shared.Triangles[0].Lit, 0);  // untouched
}

TEST(ShadowVolume, RecordsOutsideTheArraysEmptyTheVolume) {
  DebugLines debug;
  {
    CShadowVolume v;
    Tetrahedron(v);
    // The valid vertex indices are 0 to 3. One bad record empties the whole volume, and the later
    // classification and drawing must then do nothing rather than read past the array.
    v.Triangles[2].B = 4;  // one past the vertices
    v.CreateEdgesArray();
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_EQ(v.NumEdges, 0);
    v.FindValidEdges();
    Recording r;
    v.GLRenderShadowVolume(nullptr);
    EXPECT_EQ(r.Count(GlOp::kVertex), 0u);
  }
  {
    CShadowVolume v;
    Tetrahedron(v);
    v.SetOccluderKind(kOccluderOpenEdges);
    v.AllocateEdges(1);
    v.Edges[0] = {0, 1, 0, 4, kEdgeBoundary};  // triangle 4 does not exist
    v.CreateEdgesArray();
    EXPECT_TRUE(v.IsEmpty());
  }
  {  // A section past the vertices changes nothing.
    CShadowVolume v;
    Tetrahedron(v);
    TMatrix m;
    MatrixIdentity(&m);
    MatrixTranslateXYZ(1, 1, 1, &m);
    // Vertices 2 to 4 are asked for and only 2 and 3 exist. The request is refused as a whole, so
    // even vertex 3 keeps its z of 1; the negative start is treated the same way.
    v.SectionUpdateSourceVertices(2, 3, &m);
    v.SectionUpdateVertices(-1, 2, &m);
    EXPECT_EQ(v.SourceVertices[3].z, 1.0f);
    EXPECT_EQ(v.Vertices[0].x, 0.0f);
  }
  {  // The keyed update refuses a remote with fewer vertices.
    CShadowVolume remote;
    remote.AllocateVertices(2, 1);
    CShadowVolume v;
    Tetrahedron(v);
    v.AllocateVerticesKeying(4);
    v.VerticesKeys[3] = 1;
    v.KeyUpdateVerticesFromRemoteSourceByActualMatrix(&remote);
    EXPECT_TRUE(v.IsEmpty());
  }
  EXPECT_GE(debug.lines.size(), 4u);
  for (const std::string& l : debug.lines) EXPECT_NE(l.find("refused"), std::string::npos) << l;
}

TEST(ShadowVolume, TraceLinesAndOverflow) {
  CShadowVolume v;
  Tetrahedron(v);
  v.CreateEdgesArray();
  // The capture starts after the volume is built, so the four lines come from the trace calls
  // alone. NumEdges is 6, one past the last edge, and must produce a message instead of a read.
  DebugLines debug;
  v.WrTriangle(1);
  v.WrEdge(v.NumEdges);
  v.WrTriangle(4);
  v.WrVertex(9);
  ASSERT_EQ(debug.lines.size(), 4u);
  EXPECT_EQ(debug.lines[0], "index 1 triangle 0 1 3");
  EXPECT_EQ(debug.lines[1], "edge index 6overflow");
  EXPECT_EQ(debug.lines[2], "triangle index 4overflow");
  EXPECT_EQ(debug.lines[3], "vertex index 9overflow");
}

}  // namespace

namespace {

using namespace glview;

// The stencil shadows of a sphere and of a seven-segment "8" on a plane,
// counted by depth-fail in one two-sided pass or in two one-sided passes.
enum class StencilPasses { kTwoSided, kOneSided };

// The far plane lies at infinity, so that extruded vertices with w 0 are not clipped away, which
// would open the volumes and spoil the depth-fail count. An eye-space z of −1 with zNear 1 gives
// clip z −1 and w 1, the near plane; for a w 0 point clip z equals clip w, the farthest depth. The
// matrix mode ends at modelview, where Camera needs it.
void InfinitePerspective(float fovyDegrees, float aspect, float zNear) {
  const float f = 1.0f / std::tan(fovyDegrees * 3.14159265f / 360.0f);
  GLfloat m[16] = {};
  m[0] = f / aspect;
  m[5] = f;
  m[10] = -1.0f;
  m[11] = -1.0f;
  m[14] = -2.0f * zNear;
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(m);
  glMatrixMode(GL_MODELVIEW);
}

void Camera() {
  glLoadIdentity();
  glTranslatef(0, 0, -9);
  glRotatef(-50, 1, 0, 0);
}

// The sphere's radius, slices and translation must match those of its volume in ShadowFrame, or
// the shadow would part from the ball. The matrix is restored, so the caller still has the plain
// camera matrix.
void Scene() {
  glColor3f(0.7f, 0.7f, 0.65f);
  GLRectangle(4, -4, 4, -4, 0);
  glPushMatrix();
  glTranslatef(-1.2f, 0, 1.4f);
  glColor3f(0.9f, 0.2f, 0.1f);
  GLSphere(0.8f, 16);
  glPopMatrix();
}

// The shadow shader's program: a w 0 vertex extruded away from the light.
const char kExtrudingShader[] =
    "uniform vec4 LightPos;\n"
    "void main() {\n"
    "  vec4 p = gl_Vertex.w == 0.0 ? vec4(gl_Vertex.xyz * LightPos.w - LightPos.xyz, 0.0)\n"
    "                              : vec4(gl_Vertex.xyz, 1.0);\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * p;\n"
    "}\n";

// Records the shader data requests of the volumes.
struct TShaderDataReceiver : view::CEventHandler {
  void ReceiveEvent(vcore::TEvent* e) override {
    // The commas keep all three updates under the condition, so other event codes change nothing.
    if (e->Code == kEvShaderData) ++requests, lastShader = e->Data, lastId = e->Info;
  }
  int requests = 0;
  void* lastShader = nullptr;
  std::uint32_t lastId = 0;
};

// Draws the lit scene first to fill the depth buffer, then counts the volumes into the stencil
// buffer, then darkens the pixels with a nonzero count. If two-sided stencil was requested but is
// not offered, it falls back to the one-sided passes and reports that through twoSidedOffered,
// which the caller has to check.
QImage ShadowFrame(StencilPasses passes, bool& twoSidedOffered, bool throughShader = false,
                   TShaderDataReceiver* receiver = nullptr) {
  constexpr int kW = 160, kH = 120;
  qkgl_test::OffscreenContext gl(kW, kH);
  EXPECT_TRUE(gl.Current());
  // Separate front and back stencil operations came with OpenGL 2.0.
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  twoSidedOffered = version != nullptr && std::atoi(version) >= 2;
  glViewport(0, 0, kW, kH);
  glClearColor(0.1f, 0.1f, 0.2f, 1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  InfinitePerspective(40, static_cast<float>(kW) / kH, 1);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  Camera();
  Scene();

  // The volumes in eye space: the sphere's (closed) and the digit's (open
  // with its boundary edges).
  T4GLfloat light{{2, 1, 8, 1}};
  TMatrix mv;
  // The volumes are kept in eye space, so the light must go through the same camera matrix. It is
  // read here, while no object translation is on the stack.
  glGetFloatv(GL_MODELVIEW_MATRIX, mv.e);
  TVertex eyeLight;
  VertexTransform_v(&mv, reinterpret_cast<const TVertex*>(light.v), &eyeLight);
  CShadowVolume sphere;
  std::int32_t v, t, e;
  SphereShadowVolumeInfo(16, &v, &t, &e);
  sphere.AllocateVertices(v, 1);
  sphere.AllocateTriangles(t);
  SphereToShadowVolumeSource(0.8f, 16, &sphere, 0, 0, 0);
  sphere.CreateEdgesArray();
  glPushMatrix();
  glTranslatef(-1.2f, 0, 1.4f);
  // Takes the modelview matrix current at this moment, which is why the call stands between the
  // push and the pop.
  sphere.UpdateVerticesFromSourceByActualMatrix();
  glPopMatrix();
  CShadowVolume digit;
  digit.SetOccluderKind(kOccluderOpenEdges);
  SegmentDisplayShadowVolumeInfo(8, 0, &v, &t, &e);
  digit.AllocateVertices(v, 1);
  digit.AllocateTriangles(t);
  digit.AllocateEdges(e);
  SegmentDisplayToShadowVolume(8, 0, 2.2f, 1.2f, 1.2f, 1.6f, &digit, 0, 0, 0);
  digit.CreateEdgesArray();
  glPushMatrix();
  glTranslatef(0, 0, 1.0f);
  digit.UpdateVerticesFromSourceByActualMatrix();
  glPopMatrix();
  glPushMatrix();
  glTranslatef(0, 0, 1.0f);
  glColor3f(0.2f, 0.9f, 0.3f);
  // The digit has to be drawn with the same measures and translation as its volume, and before
  // depth writes are switched off, so that it takes part in the depth test of the volumes.
  GLRenderSegmentDisplay(8, 0, 2.2f, 1.2f, 1.2f, 1.6f, 0, 0, nullptr, 0.2f, 0.9f, 0.3f, 1);
  glPopMatrix();
  for (CShadowVolume* vol : {&sphere, &digit}) vol->SetLightPos(T4GLfloat{{eyeLight.x, eyeLight.y, eyeLight.z, 1}});
  // Through the shader the volumes send their source vertices, here the
  // eye-space ones, and the shader extrudes them.
  glshader::CShadowVolumeShader shader;
  if (throughShader) {
    glviewext::Init();
    glviewext::Initialize3DSystem();
    shader.ConnectVertexShaderToSource(kExtrudingShader, sizeof kExtrudingShader - 1);
    shader.GLBuildRCShader();
    EXPECT_TRUE(shader.valid);
    for (CShadowVolume* vol : {&sphere, &digit}) {
      for (std::int32_t i = 0; i < vol->NumVertices; ++i) vol->SourceVertices[i] = vol->Vertices[i];
      vol->ShadowShader = &shader;
      vol->ShaderId = 77;
      vol->EventReceiver = receiver;
    }
  }

  // The volume vertices are already in eye space; with the camera matrix still loaded they would
  // be transformed twice.
  glLoadIdentity();
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, 0xFF);
  if (passes == StencilPasses::kTwoSided && twoSidedOffered) {
    glDisable(GL_CULL_FACE);
    // Faces behind the visible surface fail the depth test; back ones add 1 and front ones
    // subtract 1, so a nonzero rest means the surface lies in a volume. Wrapping keeps the result
    // independent of drawing order: a front face first gives 0 to 255, and the back face returns
    // it to 0, whereas clamping would end at 1.
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_INCR_WRAP, GL_KEEP);
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_DECR_WRAP, GL_KEEP);
    sphere.GLRenderShadowVolume(nullptr);
    digit.GLRenderShadowVolume(nullptr);
  } else {
    glEnable(GL_CULL_FACE);
    // Culling the front faces leaves the back ones for the adding pass, and the second pass
    // reverses this. Each volume is thus drawn twice, which the shader test sees as four data
    // requests.
    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_INCR_WRAP, GL_KEEP);
    sphere.GLRenderShadowVolume(nullptr);
    digit.GLRenderShadowVolume(nullptr);
    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_DECR_WRAP, GL_KEEP);
    sphere.GLRenderShadowVolume(nullptr);
    digit.GLRenderShadowVolume(nullptr);
    glDisable(GL_CULL_FACE);
  }
  // Darken what lies in a shadow.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(0, 0, 0, 0.6f);
  // Drawing a volume leaves the front face at GL_CW, so it is set back before ordinary geometry
  // follows.
  glFrontFace(GL_CCW);
  GLRectangle(1, -1, 1, -1, 0);
  glDisable(GL_STENCIL_TEST);
  glDepthMask(GL_TRUE);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // Starts at −1 so that a query that wrote nothing cannot pass for the expected 0.
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);  // unbound after each volume
  // Must run while the context is still current, before gl goes out of scope at the return.
  shader.GLFreeRCShader();
  return gl.Frame();
}

// Both methods must reproduce the same image. The one-sided frame comes first, so it is checked
// even where the test then skips; without two-sided support the second frame would only repeat the
// first.
TEST(ShadowVolume, StencilShadowsOfSphereAndDigitMatchOneGolden) {
  bool twoSided = false;
  const QImage one = ShadowFrame(StencilPasses::kOneSided, twoSided);
  qkgl_test::ExpectGolden3D("shadow_volume_sphere_digit", one);
  const QImage two = ShadowFrame(StencilPasses::kTwoSided, twoSided);
  if (!twoSided) GTEST_SKIP() << "no two-sided stencil on this Mesa";
  qkgl_test::ExpectGolden3D("shadow_volume_sphere_digit", two);
}

// The same shadows with the extrusion in a shadow shader, whose data the
// volumes ask their receiver for before each volume.
TEST(ShadowVolume, ThroughTheShadowShaderTheSameShadows) {
  bool twoSided = false;
  TShaderDataReceiver receiver;
  const QImage frame = ShadowFrame(StencilPasses::kOneSided, twoSided, true, &receiver);
  qkgl_test::ExpectGolden3D("shadow_volume_sphere_digit", frame);
  EXPECT_EQ(receiver.requests, 4);  // two volumes, two passes
  EXPECT_NE(receiver.lastShader, nullptr);
  EXPECT_EQ(receiver.lastId, 77u);
  // Without a receiver or a shader nothing is asked.
  CShadowVolume lone;
  lone.SetShadowShaderData();
  lone.EventReceiver = &receiver;
  lone.SetShadowShaderData();
  EXPECT_EQ(receiver.requests, 4);
}

}  // namespace
