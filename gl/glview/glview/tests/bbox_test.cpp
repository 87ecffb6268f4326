// Bounding boxes: tracing and margins, the axis-aligned box of a cube and
// the refused oriented box with its debug text, the oriented box of a
// rotated elongated box mesh, centres by mode, the floating-point masks
// around the computation, and the transformer against OpenGL's matrix.
#include "glview/bbox.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>
#include <vector>

#include "debuglines.h"
#include "glrecorder.h"
#include "box_frustum.h"
#include "glview/camera.h"
#include "glview/shadowsources.h"
#include "glview/shadowvolume.h"
#include "qkgl/gltest.h"
#include "rtbase/fpu.h"

namespace {

using namespace glview;
using glview_tests::DebugLines;

// A box mesh from the box's shadow-volume source: 8 vertices, 12 faces.
struct BoxMesh {
  // Checks bounding boxes from tracing points to drawing, mostly with hand-computed values.
  // BoxMesh supplies the meshes: it lets BoxToShadowVolumeSource fill a temporary volume, turns
  // the source vertices about z and copies them with the faces into its own vectors, since the
  // volume frees its arrays when the constructor ends. The compute tests pass those vectors on as
  // raw pointers, so the mesh has to stay alive during the call. Tests of drawing read back
  // recorded GL calls, and the matrix test compares with a real context.
  BoxMesh(float xPlus, float xMinus, float yPlus, float yMinus, float zPlus, float zMinus, float turnDegrees) {
    CShadowVolume v;
    v.AllocateVertices(8, 1);
    v.AllocateTriangles(12);
    BoxToShadowVolumeSource(xPlus, xMinus, yPlus, yMinus, zPlus, zMinus, &v, 0, 0, 0);
    const double a = turnDegrees * 3.14159265358979 / 180;
    for (int i = 0; i < 8; ++i) {
      const TVertex p = v.SourceVertices[i];
      vertices.push_back(static_cast<float>(p.x * std::cos(a) - p.y * std::sin(a)));
      vertices.push_back(static_cast<float>(p.x * std::sin(a) + p.y * std::cos(a)));
      vertices.push_back(p.z);
    }
    for (int i = 0; i < 12; ++i) {
      XT6_ f{};
      f.A = v.Triangles[i].A;
      f.B = v.Triangles[i].B;
      f.C = v.Triangles[i].C;
      faces.push_back(f);
      list.push_back(11 - i);  // the list chooses the faces, in any order
    }
  }
  std::vector<float> vertices;
  std::vector<XT6_> faces;
  std::vector<XT1_> list;
};

TEST(BoundingBox, TracingAndMargins) {
  TAABBoxCoord b;
  // The empty box is inside out, with the maximum at the lowest float and the minimum at the
  // highest, so the first traced point sets both: after (2, -1, 5), MaxX and MinX are 2.
  InitAABoundings(&b);
  EXPECT_EQ(b.MaxX, -3.4028235e38f);
  EXPECT_EQ(b.MinZ, 3.4028235e38f);
  TraceAABoundings(&b, 2, -1, 5);
  EXPECT_EQ(b.MaxX, 2.0f);
  EXPECT_EQ(b.MinX, 2.0f);
  // The points 1, 2 and 3 widen x to 1..3, while MinY -1 and MaxZ 5 from the first point remain.
  for (float p : {1.0f, 2.0f, 3.0f}) TraceAABoundings(&b, p, p, p);
  EXPECT_EQ(b.MinX, 1.0f);
  EXPECT_EQ(b.MaxX, 3.0f);
  EXPECT_EQ(b.MinY, -1.0f);
  EXPECT_EQ(b.MaxZ, 5.0f);

  BoxMesh cube(1, -1, 1, -1, 1, -1, 0);
  CBoundingBox box;
  // Margins are absolute thousandths added on each side: 10 takes 1 to 1.01 and -1 to -1.01.
  box.ComputeAxisAlignedBoundings(12, cube.faces.data(), cube.list.data(), cube.vertices.data(), {10, 10, 10});
  EXPECT_FLOAT_EQ(box.AABB.MaxX, 1.01f);
  EXPECT_FLOAT_EQ(box.AABB.MinY, -1.01f);
  EXPECT_FLOAT_EQ(box.AABB.MaxZ, 1.01f);
  // A margin of 1000 adds 1 on both sides of y, so 0..1 becomes -1..2. Since x has margin 0, its 4
  // stays exact.
  box.SetAABB(4, 2, 1, 0, 0, -1, TVertex{0, 1000, 0});
  EXPECT_EQ(box.AABB.MaxX, 4.0f);
  EXPECT_FLOAT_EQ(box.AABB.MaxY, 2.0f);
  EXPECT_FLOAT_EQ(box.AABB.MinY, -1.0f);
}

TEST(BoundingBox, CubeHasNoPrincipalAxesAndStaysAxisAligned) {
  // All sides are 2 long, so no direction stands out and the covariance yields no separate axes.
  // The centre is (1, 2, 0).
  BoxMesh cube(2, 0, 3, 1, 1, -1, 0);
  CBoundingBox box;
  // DisableFloatExceptions returns the state it replaces, which makes it the way to read the masks
  // here: enable, read by disabling, then put the enabled state back so that the computation
  // starts from it.
  const std::uint32_t before = rtbase::EnableFloatExceptions();
  const std::uint32_t enabled = rtbase::DisableFloatExceptions();
  rtbase::RestoreFloatExceptions(enabled);
  DebugLines debug;
  box.ComputeOrientedBoundings(12, cube.faces.data(), cube.list.data(), cube.vertices.data(), {0, 0, 0});
  // The same read after the computation; the state found before the test is restored before any
  // check can leave the function.
  const std::uint32_t after = rtbase::DisableFloatExceptions();
  rtbase::RestoreFloatExceptions(before);
  EXPECT_EQ(after, enabled);  // the caller's masks are back
  ASSERT_EQ(debug.lines.size(), 1u);
  EXPECT_EQ(debug.lines[0], "covariance - one real root only");
  // The failed axis search falls back to the axis-aligned kind, so the centre below comes from
  // that box.
  EXPECT_EQ(box.Kind, kBBoxKindAxisAligned);
  const TVertex c = box.GetBoundingBoxCenter();
  EXPECT_FLOAT_EQ(c.x, 1.0f);
  EXPECT_FLOAT_EQ(c.y, 2.0f);
  EXPECT_FLOAT_EQ(c.z, 0.0f);
}

TEST(BoundingBox, OrientedBoxOfARotatedElongatedBoxFindsItsLongAxis) {
  // 8 × 2 × 1, centred on (0, 0, 0), turned 30 degrees about z.
  BoxMesh mesh(4, -4, 1, -1, 0.5f, -0.5f, 30);
  CBoundingBox box;
  DebugLines debug;
  box.ComputeOrientedBoundings(12, mesh.faces.data(), mesh.list.data(), mesh.vertices.data(), {0, 0, 0});
  EXPECT_TRUE(debug.lines.empty()) << debug.lines.front();
  ASSERT_EQ(box.Kind, kBBoxKindOriented);
  // The long side pointed along x before the turn, so the expected axis is (cos 30, sin 30, 0).
  const double want[3] = {std::cos(3.14159265358979 / 6), std::sin(3.14159265358979 / 6), 0};
  // An axis may come out with either sign, hence the absolute value. Capping the product at 1
  // below matters because rounding could push it slightly above, where acos returns NaN.
  const double dot = std::fabs(box.Axes[0].x * want[0] + box.Axes[0].y * want[1] + box.Axes[0].z * want[2]);
  EXPECT_LT(std::acos(std::min(1.0, dot)) * 180 / 3.14159265358979, 0.1);
  const TVertex c = box.GetBoundingBoxCenter();
  EXPECT_NEAR(c.x, 0, 1e-4);
  EXPECT_NEAR(c.y, 0, 1e-4);
  EXPECT_NEAR(c.z, 0, 1e-4);
  // Every vertex inside the box spanned by the corners (a small slack).
  for (std::size_t i = 0; i < mesh.vertices.size(); i += 3) {
    const TVertex p{mesh.vertices[i], mesh.vertices[i + 1], mesh.vertices[i + 2]};
    for (int k = 0; k < 3; ++k) {
      // The projection is taken from the origin, not from the box centre, and Extents holds it as
      // pairs: the minimum along axis k at 2k, the maximum at 2k + 1.
      const float d = VertexDot_v(&p, &box.Axes[k]);
      EXPECT_GE(d, box.Extents[2 * k] - 1e-4f);
      EXPECT_LE(d, box.Extents[2 * k + 1] + 1e-4f);
    }
  }
  // Axis 0 is the long one, so its extent is the full length of 8, from -4 to 4.
  EXPECT_NEAR(box.Extents[1] - box.Extents[0], 8.0f, 1e-3f);
  // Corner 3 = c + h1 + h2 + h3 and corner 5 its opposite.
  for (int k = 0; k < 3; ++k) {
    const float a = VertexDot_v(&box.OBBCorners[3], &box.Axes[k]);
    const float b = VertexDot_v(&box.OBBCorners[5], &box.Axes[k]);
    EXPECT_NEAR(a, box.Extents[2 * k + 1], 1e-3f) << k;
    EXPECT_NEAR(b, box.Extents[2 * k], 1e-3f) << k;
  }
  // The axis-aligned mode forces the axis-aligned centre.
  box.AABBCenter = TVertex{7, 7, 7};
  box.Mode = kBBoxModeAxisAligned;
  EXPECT_EQ(box.GetBoundingBoxCenter().x, 7.0f);
  EXPECT_EQ(box.Kind, kBBoxKindAxisAligned);
}

// Applies one set of values through GL and through the library's own matrix code. The off-origin
// centre and the unequal scales matter: with them, steps done in another order would give a
// different matrix.
TEST(BoundingBox, TransformerOnMatrixEqualsOpenGL) {
  qkgl_test::OffscreenContext gl(4, 4);
  ASSERT_TRUE(gl.Current());
  CBoundingBoxTransformer t;
  t.Translation = {1, 2, 3};
  t.Angle = 40;
  t.Axis = {0, 0, 1};
  t.Centre = {0.5f, -1, 2};
  t.Scale = {2, 3, 0.5f};
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  t.GLApplyTransformations();
  TMatrix fromGl;
  glGetFloatv(GL_MODELVIEW_MATRIX, fromGl.e);
  TMatrix m;
  MatrixIdentity(&m);
  t.GLApplyTransformationsOnMatrix(&m);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.e[i], fromGl.e[i], 1e-5f) << i;
}

// The view looks down the negative z axis from the origin. The shift by -5 takes the first box
// from z 1..3 to -4..-2, which turns the same box from hidden to visible.
TEST(BoundingBox, FrustumTestOfTheCornersThroughAMatrix) {
  CCamera cam;
  glview_tests::SetBoxFrustum(&cam);
  TMatrix identity, shifted;
  MatrixIdentity(&identity);
  MatrixIdentity(&shifted);
  MatrixTranslateXYZ(0, 0, -5, &shifted);
  struct Case {
    float maxX, minX, maxY, minY, maxZ, minZ;
    const TMatrix* matrix;
    bool visible;
  } cases[] = {
      {0.5f, -0.5f, 0.5f, -0.5f, 3, 1, &identity, false},   // behind the eye
      {0.5f, -0.5f, 0.5f, -0.5f, 3, 1, &shifted, true},     // moved in front of it
      {3, 1, 0.5f, -0.5f, -2, -3, &identity, true},         // straddles the right plane
      {4, 3, 0.5f, -0.5f, -2, -3, &identity, false},        // right of the view
      {0.5f, -0.5f, 0.5f, -0.5f, -20, -30, &identity, true},  // beyond the far plane
  };
  for (const Case& k : cases) {
    // A fresh box for each case is required, because the test corners are chosen on the first call
    // and kept.
    CBoundingBox box;
    box.Mode = kBBoxModeAxisAligned;
    box.SetAABB(k.maxX, k.minX, k.maxY, k.minY, k.maxZ, k.minZ, TVertex{0, 0, 0});
    EXPECT_EQ(box.IsVistamereFrustum(k.matrix, &cam), k.visible ? 1 : 0) << k.maxX << " " << k.maxZ;
  }
  // Corners 0 to 3 at the maximum x, 4 to 7 at the minimum; they are
  // chosen once and not refreshed by a later box.
  CBoundingBox box;
  box.Mode = kBBoxModeAxisAligned;
  box.SetAABB(4, 3, 0.5f, -0.5f, -2, -3, TVertex{0, 0, 0});
  EXPECT_FALSE(box.IsVistamereFrustum(&identity, &cam));
  auto expectCorner = [&](int i, TVertex want) {
    EXPECT_FLOAT_EQ(box.TestCorners[i].x, want.x) << i;
    EXPECT_FLOAT_EQ(box.TestCorners[i].y, want.y) << i;
    EXPECT_FLOAT_EQ(box.TestCorners[i].z, want.z) << i;
  };
  // Index 0 pairs the maximum x with the minimum y and the maximum z; index 6 has the opposite
  // choice on all three axes.
  expectCorner(0, TVertex{4, -0.5f, -2});
  expectCorner(6, TVertex{3, 0.5f, -3});
  // This box lies in the middle of the view, yet the answer stays false: the corners tested are
  // still those of the box at x 3..4.
  box.SetAABB(0.5f, -0.5f, 0.5f, -0.5f, -2, -3, TVertex{0, 0, 0});
  EXPECT_FALSE(box.IsVistamereFrustum(&identity, &cam));
}

// The drawn boxes, by kind: each primitive's mode and its vertices in
// order, and each solid face with its outward normal; the mode
// "axis_aligned" draws the axis-aligned box whatever was computed.
TEST(BoundingBox, LinesAndSolidsOfBothKinds) {
  using glview_tests::GlCall;
  using glview_tests::GlOp;
  using glview_tests::Recording;
  // The primitives of a recording: mode and vertices.
  struct TPrimitive {
    std::uint32_t mode;
    std::vector<TVertex> vertices;
    std::vector<TVertex> normals;  // the normal set before each vertex
  };
  // Rebuilds primitives from the flat call list. As in GL, a normal stays current until the next
  // one, so each vertex is stored with the last normal set, even one given before glBegin.
  const auto primitives = [](const Recording& r) {
    std::vector<TPrimitive> out;
    TVertex normal{0, 0, 0};
    for (const GlCall& c : r.Calls()) {
      if (c.op == GlOp::kBegin) out.push_back({c.arg, {}, {}});
      if (c.op == GlOp::kNormal) normal = TVertex{c.v[0], c.v[1], c.v[2]};
      if (c.op == GlOp::kVertex && !out.empty()) {
        out.back().vertices.push_back(TVertex{c.v[0], c.v[1], c.v[2]});
        out.back().normals.push_back(normal);
      }
    }
    return out;
  };
  const auto same = [](TVertex a, TVertex b) { return a.x == b.x && a.y == b.y && a.z == b.z; };

  CBoundingBox box;
  box.SetAABB(1, -1, 2, -2, 3, -3, TVertex{0, 0, 0});
  {
    Recording r;
    box.GLRenderBoundingBox(0);
    const std::vector<TPrimitive> p = primitives(r);
    // Twelve edges in three primitives: two closed loops of four at y -2 and y 2, the fifth vertex
    // repeating the first, and four separate lines joining them with 8 vertices.
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].mode, static_cast<std::uint32_t>(GL_LINE_STRIP));
    EXPECT_EQ(p[1].mode, static_cast<std::uint32_t>(GL_LINE_STRIP));
    EXPECT_EQ(p[2].mode, static_cast<std::uint32_t>(GL_LINES));
    ASSERT_EQ(p[0].vertices.size(), 5u);
    EXPECT_TRUE(same(p[0].vertices[0], TVertex{-1, -2, -3}));
    EXPECT_TRUE(same(p[0].vertices[2], TVertex{1, -2, 3}));
    EXPECT_TRUE(same(p[0].vertices[4], p[0].vertices[0]));
    for (const TVertex& v : p[1].vertices) EXPECT_EQ(v.y, 2.0f);
    EXPECT_EQ(p[2].vertices.size(), 8u);
  }
  {
    Recording r;
    box.GLRenderBoundingBox(1);
    const std::vector<TPrimitive> p = primitives(r);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].mode, static_cast<std::uint32_t>(GL_QUADS));
    ASSERT_EQ(p[0].vertices.size(), 24u);
    ASSERT_FALSE(r.Of(GlOp::kFrontFace).empty());
    EXPECT_EQ(r.Of(GlOp::kFrontFace).front().arg, static_cast<std::uint32_t>(GL_CW));
    // The faces in their order, each with all four corners on its plane.
    const TVertex normals[6] = {{0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}};
    for (int f = 0; f < 6; ++f)
      for (int k = 0; k < 4; ++k) {
        const TVertex v = p[0].vertices[4 * f + k], n = p[0].normals[4 * f + k];
        EXPECT_TRUE(same(n, normals[f])) << "face " << f;
        // The half size along the normal's axis: 1, 2 or 3. The product below equals it only on
        // the outer side: for the normal (0, 0, -1) and z = -3 it is 3, while z = 3 would give -3.
        const float extent = n.x != 0 ? 1 : n.y != 0 ? 2 : 3;
        EXPECT_EQ(v.x * n.x + v.y * n.y + v.z * n.z, extent) << "face " << f << " corner " << k;
      }
  }

  // The oriented box through its corners 0 to 7 and its axes.
  for (int i = 0; i < 8; ++i) box.OBBCorners[i] = TVertex{static_cast<float>(i), 0, 0};
  box.Axes[0] = TVertex{1, 0, 0};
  box.Axes[1] = TVertex{0, 1, 0};
  box.Axes[2] = TVertex{0, 0, 1};
  box.Kind = kBBoxKindOriented;
  const auto corners = [](const TPrimitive& p) {
    std::vector<int> out;
    for (const TVertex& v : p.vertices) out.push_back(static_cast<int>(v.x));
    return out;
  };
  {
    Recording r;
    box.GLRenderBoundingBox(0);
    const std::vector<TPrimitive> p = primitives(r);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(corners(p[0]), (std::vector<int>{0, 1, 2, 3, 0}));
    EXPECT_EQ(corners(p[1]), (std::vector<int>{4, 7, 6, 5, 4}));
    EXPECT_EQ(p[2].mode, static_cast<std::uint32_t>(GL_LINES));
    // The pairs 4-0, 7-3, 6-2 and 5-1 join the two loops, with the second loop running the other
    // way round: 4, 7, 6, 5.
    EXPECT_EQ(corners(p[2]), (std::vector<int>{4, 0, 7, 3, 6, 2, 5, 1}));
  }
  {
    Recording r;
    box.GLRenderBoundingBox(1);
    const std::vector<TPrimitive> p = primitives(r);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].mode, static_cast<std::uint32_t>(GL_QUADS));
    EXPECT_EQ(corners(p[0]), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(same(p[0].normals[0], TVertex{1, 0, 0}));
    EXPECT_EQ(corners(p[1]), (std::vector<int>{4, 7, 6, 5}));
    EXPECT_TRUE(same(p[1].normals[0], TVertex{-1, 0, 0}));
    EXPECT_EQ(p[2].mode, static_cast<std::uint32_t>(GL_QUAD_STRIP));
    // Five pairs make four side faces; the last pair repeats the first to close the ring.
    EXPECT_EQ(corners(p[2]), (std::vector<int>{4, 0, 7, 3, 6, 2, 5, 1, 4, 0}));
    // One normal per pair. From the second pair on, it belongs to the face that pair completes:
    // +z, +y, -z, -y. The first pair opens the +z face and so shares its normal.
    const TVertex strip[5] = {{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {0, 0, -1}, {0, -1, 0}};
    for (int k = 0; k < 10; k += 2) EXPECT_TRUE(same(p[2].normals[k], strip[k / 2])) << k;
  }
  // Another kind draws nothing; the axis-aligned mode draws the
  // axis-aligned box.
  box.Kind = 7;
  {
    Recording r;
    box.GLRenderBoundingBox(0);
    EXPECT_EQ(r.Count(GlOp::kBegin), 0u);
  }
  // Kind says oriented but Mode overrides it. The vertex (-1, -2, -3) can only come from the
  // axis-aligned box, as the oriented corners above all have y 0.
  box.Kind = kBBoxKindOriented;
  box.Mode = kBBoxModeAxisAligned;
  {
    Recording r;
    box.GLRenderBoundingBox(0);
    const std::vector<TPrimitive> p = primitives(r);
    ASSERT_FALSE(p.empty());
    EXPECT_TRUE(same(p[0].vertices[0], TVertex{-1, -2, -3}));
  }
  // The colours of the lines: the box's, or the group's.
  for (const bool boxColour : {true, false}) {
    Recording r;
    // The second argument picks the colour: 1 takes the box's own, 0 the group's. Only the first
    // colour call is compared, without its alpha.
    box.GLRenderGroupBoundingBox(0, boxColour ? 1 : 0);
    const T4GLfloat& want = boxColour ? bboxColorMaterial : bboxgroupColorMaterial;
    ASSERT_FALSE(r.Of(GlOp::kColor).empty());
    const GlCall colour = r.Of(GlOp::kColor).front();
    EXPECT_EQ(colour.v[0], want[0]);
    EXPECT_EQ(colour.v[1], want[1]);
    EXPECT_EQ(colour.v[2], want[2]);
  }
}

TEST(BoundingBox, PartialDiscTracesItsBounds) {
  // The box starts at zeros instead of inside out. MinZ still has to become 0.5, so the function
  // must reset the box first: tracing alone would leave the 0.
  TAABBoxCoord b{0, 0, 0, 0, 0, 0};
  GL2DPartialDisc_TraceBBC(1, 2, 0.5f, 0, 1.5707964f, 8, &b);
  EXPECT_FLOAT_EQ(b.MaxX, 2.0f);
  // A quarter ring between radii 1 and 2 at height 0.5. The float nearest to a right angle has a
  // cosine just off zero, hence the tolerance here, while the sine at angle 0 is exact and MinY
  // can be compared directly.
  EXPECT_NEAR(b.MinX, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(b.MaxY, 2.0f);
  EXPECT_EQ(b.MinY, 0.0f);
  EXPECT_EQ(b.MaxZ, 0.5f);
  EXPECT_EQ(b.MinZ, 0.5f);
}

}  // namespace
