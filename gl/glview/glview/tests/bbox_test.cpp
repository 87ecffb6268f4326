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
  InitAABoundings(&b);
  EXPECT_EQ(b.MaxX, -3.4028235e38f);
  EXPECT_EQ(b.MinZ, 3.4028235e38f);
  TraceAABoundings(&b, 2, -1, 5);
  EXPECT_EQ(b.MaxX, 2.0f);
  EXPECT_EQ(b.MinX, 2.0f);
  for (float p : {1.0f, 2.0f, 3.0f}) TraceAABoundings(&b, p, p, p);
  EXPECT_EQ(b.MinX, 1.0f);
  EXPECT_EQ(b.MaxX, 3.0f);
  EXPECT_EQ(b.MinY, -1.0f);
  EXPECT_EQ(b.MaxZ, 5.0f);

  BoxMesh cube(1, -1, 1, -1, 1, -1, 0);
  CBoundingBox box;
  box.ComputeAxisAlignedBoundings(12, cube.faces.data(), cube.list.data(), cube.vertices.data(), {10, 10, 10});
  EXPECT_FLOAT_EQ(box.AABB.MaxX, 1.01f);
  EXPECT_FLOAT_EQ(box.AABB.MinY, -1.01f);
  EXPECT_FLOAT_EQ(box.AABB.MaxZ, 1.01f);
  box.SetAABB(4, 2, 1, 0, 0, -1, TVertex{0, 1000, 0});
  EXPECT_EQ(box.AABB.MaxX, 4.0f);
  EXPECT_FLOAT_EQ(box.AABB.MaxY, 2.0f);
  EXPECT_FLOAT_EQ(box.AABB.MinY, -1.0f);
}

TEST(BoundingBox, CubeHasNoPrincipalAxesAndStaysAxisAligned) {
  BoxMesh cube(2, 0, 3, 1, 1, -1, 0);
  CBoundingBox box;
  const std::uint32_t before = rtbase::EnableFloatExceptions();
  const std::uint32_t enabled = rtbase::DisableFloatExceptions();
  rtbase::RestoreFloatExceptions(enabled);
  DebugLines debug;
  box.ComputeOrientedBoundings(12, cube.faces.data(), cube.list.data(), cube.vertices.data(), {0, 0, 0});
  const std::uint32_t after = rtbase::DisableFloatExceptions();
  rtbase::RestoreFloatExceptions(before);
  EXPECT_EQ(after, enabled);  // the caller's masks are back
  ASSERT_EQ(debug.lines.size(), 1u);
  EXPECT_EQ(debug.lines[0], "covariance - one real root only");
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
  const double want[3] = {std::cos(3.14159265358979 / 6), std::sin(3.14159265358979 / 6), 0};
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
      const float d = VertexDot_v(&p, &box.Axes[k]);
      EXPECT_GE(d, box.Extents[2 * k] - 1e-4f);
      EXPECT_LE(d, box.Extents[2 * k + 1] + 1e-4f);
    }
  }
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
  expectCorner(0, TVertex{4, -0.5f, -2});
  expectCorner(6, TVertex{3, 0.5f, -3});
  box.SetAABB(0.5f, -0.5f, 0.5f, -0.5f, -2, -3, TVertex{0, 0, 0});
  EXPECT_FALSE(box.IsVistamereFrustum(&identity, &cam));
}

TEST(BoundingBox, PartialDiscTracesItsBounds) {
  TAABBoxCoord b{0, 0, 0, 0, 0, 0};
  GL2DPartialDisc_TraceBBC(1, 2, 0.5f, 0, 1.5707964f, 8, &b);
  EXPECT_FLOAT_EQ(b.MaxX, 2.0f);
  EXPECT_NEAR(b.MinX, 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(b.MaxY, 2.0f);
  EXPECT_EQ(b.MinY, 0.0f);
  EXPECT_EQ(b.MaxZ, 0.5f);
  EXPECT_EQ(b.MinZ, 0.5f);
}

}  // namespace
