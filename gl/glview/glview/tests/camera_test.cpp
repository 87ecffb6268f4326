// The camera: construction and the change flag, the wrap rule of the
// turns (the roll included), moves, copies, the matrices it applies on the
// side and in OpenGL, light positions, and the frustum planes of an
// offscreen context with their strict boundary answers.
#include "glview/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "glview/glspecial.h"
#include "glview/renderinfo.h"
#include "qkgl/gltest.h"

namespace {

using namespace glview;

void ExpectVertex(TVertex got, TVertex want, float tol = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

void ExpectPlane(const T4GLfloat& got, T4GLfloat want) {
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << "component " << i;
}

// The product Rx(-x)·Ry(-y)·Rz(-z)·T(-p) that the camera multiplies into
// the OpenGL matrix, built from the library's matrix writers.
TMatrix ViewMatrix(TVertex p, TVertex r) {
  TMatrix m, s, t;
  MatrixIdentity(&m);
  MatrixRotateX(-r.x, &m);
  MatrixIdentity(&s);
  MatrixRotateY(-r.y, &s);
  MatrixMul_v(&m, &s, &t);
  MatrixIdentity(&s);
  MatrixRotateZ(-r.z, &s);
  MatrixMul_v(&t, &s, &m);
  MatrixIdentity(&s);
  MatrixTranslateXYZ(-p.x, -p.y, -p.z, &s);
  MatrixMul_v(&m, &s, &t);
  return t;
}

// Box frustum x in (-2, 2), y in (-1, 1), z in (-10, -1) in eye space.
void LoadBoxProjection() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-2, 2, -1, 1, 1, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

TEST(Camera, FreshCameraLooksDownMinusZAndReportsOneChange) {
  CCamera c;
  ExpectVertex(c.position, TVertex{0, 0, 0}, 0);
  ExpectVertex(c.viewDir, TVertex{0, 0, -1}, 0);
  EXPECT_EQ(c.occlusionQuery, kNoOcclusionQuery);
  EXPECT_EQ(c.glowTexture, 1u);
  EXPECT_FLOAT_EQ(c.lightSourceSize, 60.0f);
  EXPECT_FALSE(c.frustumValid);
  EXPECT_EQ(c.CameraChanged(), 1);
  EXPECT_EQ(c.CameraChanged(), 0);
  // The derived direction of the unturned camera, by the formula.
  c.GetViewDir();
  ExpectVertex(c.viewDir, TVertex{0, 0, -1});
  c.Init(TVertex{1, 2, 3}, TVertex{0, 90, 0});
  EXPECT_TRUE(c.viewDirStale);
  ExpectVertex(c.initialPosition, TVertex{1, 2, 3}, 0);
  ExpectVertex(c.viewDir, TVertex{-1, 0, 0});
  EXPECT_EQ(c.CameraChanged(), 1);
}

TEST(Camera, TurnsWrapOnceAndFlagOnlyRealTurns) {
  struct Case {
    float start, angle, result;
    bool flagged;
  } cases[] = {{0, 370, 10, true}, {0, -10, 350, true}, {0, 360, 360, true}, {0, 0, 0, false},
               {350, 20, 10, true}, {0, 730, 370, true}, {10, -20, 350, true}};
  // RotateX, RotateY and the roll RotateZ follow one rule.
  for (int axis = 0; axis < 3; ++axis) {
    for (const Case& k : cases) {
      CCamera c;
      float* component = axis == 0 ? &c.rotation.x : axis == 1 ? &c.rotation.y : &c.rotation.z;
      *component = k.start;
      c.CameraChanged();
      c.moved = 0;
      if (axis == 0) c.RotateX(k.angle);
      if (axis == 1) c.RotateY(k.angle);
      if (axis == 2) c.RotateZ(k.angle);
      EXPECT_FLOAT_EQ(*component, k.result) << "axis " << axis << " start " << k.start << " angle " << k.angle;
      EXPECT_EQ(c.CameraChanged(), k.flagged ? 1 : 0) << "axis " << axis << " angle " << k.angle;
      EXPECT_EQ(c.moved, k.flagged ? 1 : 0);
    }
  }
  // The roll leaves the view direction; X, then Y, then Z each wrap.
  CCamera c;
  c.RotateXYZ(-10, 370, -30);
  ExpectVertex(c.rotation, TVertex{350, 10, 330});
  CCamera d;
  d.rotation = TVertex{350, 10, 0};
  d.GetViewDir();
  ExpectVertex(c.viewDir, d.viewDir);
  c.CameraChanged();
  c.RotateXYZ(0, 0, 0);
  EXPECT_EQ(c.CameraChanged(), 0);
}

TEST(Camera, MovesAndParameters) {
  CCamera c;
  c.MoveForward(1);
  ExpectVertex(c.position, TVertex{0, 0, 1});
  c.position = TVertex{0, 0, 0};
  c.Sidestep(1);
  ExpectVertex(c.position, TVertex{1, 0, 0});
  c.Move(TVertex{1, 2, 3});
  ExpectVertex(c.position, TVertex{2, 2, 3}, 0);

  // A stale direction is recomputed by the first move.
  c.Init(TVertex{0, 0, 0}, TVertex{0, 90, 0});
  c.viewDir = TVertex{0, 0, 0};
  c.MoveForward(2);
  EXPECT_FALSE(c.viewDirStale);
  ExpectVertex(c.position, TVertex{2, 0, 0});
  c.CameraChanged();
  c.MoveForward(0);
  c.Sidestep(0);
  EXPECT_EQ(c.CameraChanged(), 0);

  // The same values set no flag and still recompute the direction.
  TVertex p, r;
  c.GetCameraParameters(&p, &r);
  c.viewDir = TVertex{9, 9, 9};
  c.SetCameraParameters(p, r);
  EXPECT_EQ(c.CameraChanged(), 0);
  ExpectVertex(c.viewDir, TVertex{-1, 0, 0});
  c.SetCameraParameters(p, TVertex{90, 90, 0});
  EXPECT_EQ(c.CameraChanged(), 1);
  ExpectVertex(c.viewDir, TVertex{0, 1, 0});
}

TEST(Camera, CopyCameraTakesThePoseOnly) {
  CCamera a, b;
  a.Init(TVertex{1, 2, 3}, TVertex{10, 20, 30});
  a.flareMode = 2;
  a.frustumValid = 1;
  a.frustumPlanes[0] = Init4GLfloat(1, 2, 3, 4);
  b.CameraChanged();
  b.moved = 0;
  a.CopyCamera(&b);
  ExpectVertex(b.position, a.position, 0);
  ExpectVertex(b.rotation, a.rotation, 0);
  ExpectVertex(b.viewDir, a.viewDir, 0);
  EXPECT_TRUE(b.viewDirStale);
  EXPECT_EQ(b.CameraChanged(), 0);
  EXPECT_EQ(b.moved, 0);
  EXPECT_EQ(b.flareMode, 0u);
  EXPECT_FALSE(b.frustumValid);
  ExpectPlane(b.frustumPlanes[0], Init4GLfloat(0, 0, 0, 0));
  ExpectVertex(b.initialPosition, TVertex{0, 0, 0}, 0);
}

TEST(Camera, MatricesOnTheSideTranslateLast) {
  CCamera c;
  c.position = TVertex{1, 2, 3};
  c.rotation = TVertex{90, 0, 0};
  // T(-p)·Rx(-90)·v: (0, 1, 0) turns to (0, 0, -1), then moves by -p.
  ExpectVertex(c.ApplyCameraOnVertex(TVertex{0, 1, 0}), TVertex{-1, -2, -4});
  TMatrix m;
  MatrixIdentity(&m);
  c.ApplyCameraOnMatrix(&m, 0);
  TVertex v;
  const TVertex in{0, 1, 0};
  VertexTransform_v(&m, &in, &v);
  ExpectVertex(v, TVertex{0, 0, -1});

  c.rotation = TVertex{10, 20, 30};
  TLongMatrix l;
  LongMatrixIdentity(&l);
  c.ApplyCameraOnLongMatrix(&l, 1);
  MatrixIdentity(&m);
  c.ApplyCameraOnMatrix(&m, 1);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(l.e[i], m.e[i], 1e-5) << i;
}

TEST(Camera, GLRenderMultipliesRotationsThenTranslation) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  LoadBoxProjection();
  CCamera c;
  c.position = TVertex{1, 2, 3};
  c.rotation = TVertex{10, 20, 30};
  CRenderInfo info;
  c.GLRender(&info);
  TMatrix got;
  glGetFloatv(GL_MODELVIEW_MATRIX, got.e);
  const TMatrix want = ViewMatrix(c.position, c.rotation);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.e[i], want.e[i], 1e-5f) << i;
  EXPECT_FALSE(c.frustumValid);  // neither culling nor flares asked for it

  // Face to camera undoes the view (without a roll): what is drawn next
  // sits at the distance straight ahead of the eye.
  glLoadIdentity();
  c.rotation = TVertex{10, 20, 0};
  c.GetViewDir();
  c.GLRender(&info);
  c.GLRenderFaceToCamera(&info, 5);
  TVertex origin{0, 0, 0};
  GLTransformVertexByActualModelviewMatrix(&origin);
  ExpectVertex(origin, TVertex{0, 0, -5}, 1e-4f);
}

TEST(Camera, FrustumPlanesFromTheMatrices) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  LoadBoxProjection();
  CCamera c;
  c.frustumPlanes[kPlaneFar] = Init4GLfloat(7, 7, 7, 7);
  CRenderInfo info;
  info.Options = roFrustumCulling;
  c.GLRender(&info);
  EXPECT_TRUE(c.frustumValid);
  // Rows of the orthographic clip matrix: (0.5, 0, 0, 0), (0, 1, 0, 0),
  // (0, 0, -2/9, -11/9), (0, 0, 0, 1); unnormalised, the far plane kept.
  ExpectPlane(c.frustumPlanes[kPlaneRight], Init4GLfloat(-0.5f, 0, 0, 1));
  ExpectPlane(c.frustumPlanes[kPlaneLeft], Init4GLfloat(0.5f, 0, 0, 1));
  ExpectPlane(c.frustumPlanes[kPlaneTop], Init4GLfloat(0, -1, 0, 1));
  ExpectPlane(c.frustumPlanes[kPlaneBottom], Init4GLfloat(0, 1, 0, 1));
  ExpectPlane(c.frustumPlanes[kPlaneNear], Init4GLfloat(0, 0, -2.0f / 9, -2.0f / 9));
  ExpectPlane(c.frustumPlanes[kPlaneFar], Init4GLfloat(7, 7, 7, 7));

  // Valid planes are kept until invalidated, whatever the matrices do.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  c.GLRender(&info);
  ExpectPlane(c.frustumPlanes[kPlaneRight], Init4GLfloat(-0.5f, 0, 0, 1));
  c.InvalidateFrustum();
  glLoadIdentity();
  c.flareMode = 1;
  c.GLRender(nullptr);  // flares alone ask for the planes too
  ExpectPlane(c.frustumPlanes[kPlaneRight], Init4GLfloat(-1, 0, 0, 1));

  // Normalised, every plane including the far one.
  LoadBoxProjection();
  c.UpdateFrustum(63, 1);
  ExpectPlane(c.frustumPlanes[kPlaneRight], Init4GLfloat(-1, 0, 0, 2));
  ExpectPlane(c.frustumPlanes[kPlaneNear], Init4GLfloat(0, 0, -1, -1));
  ExpectPlane(c.frustumPlanes[kPlaneFar], Init4GLfloat(0, 0, 1, 10));
}

TEST(Camera, FrustumTestsAreStrictAtTheBoundary) {
  CCamera c;
  c.frustumPlanes[kPlaneRight] = Init4GLfloat(-1, 0, 0, 2);  // x < 2
  c.frustumPlanes[kPlaneFar] = Init4GLfloat(0, 0, 1, 10);     // z > -10
  EXPECT_EQ(c.SphereInFrustum(1, TVertex{3, 0, 0}, 1), 0);    // touches from outside
  EXPECT_EQ(c.SphereInFrustum(1, TVertex{2.999f, 0, 0}, 1), 1);
  EXPECT_EQ(c.PointInFrustum(1, TVertex{2, 0, 0}), 0);
  EXPECT_EQ(c.PointInFrustum(1, TVertex{1.999f, 0, 0}), 1);
  // Unselected planes and bits above the far one are not looked at.
  EXPECT_EQ(c.PointInFrustum(0x40, TVertex{5, 0, -20}), 1);
  EXPECT_EQ(c.PointInFrustum(31, TVertex{0, 0, -20}), 0);  // planes 1 to 4 are all zero
  c.frustumPlanes[kPlaneLeft] = Init4GLfloat(1, 0, 0, 2);
  const TVertex outside[2] = {{2, 0, 0}, {3, 1, 1}};
  const TVertex straddling[2] = {{2, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(c.VertexArrayInFrustum(3, outside, 2), 0);
  EXPECT_EQ(c.VertexArrayInFrustum(3, straddling, 2), 1);
  EXPECT_EQ(c.VertexArrayInFrustum(3, straddling, 0), 0);  // nothing is in view
  EXPECT_EQ(c.VertexArrayInFrustum(0, straddling, 0), 0);
}

TEST(Camera, RandomSpheresCulledLikeTheBox) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  LoadBoxProjection();
  CCamera c;
  c.UpdateFrustum(63, 1);
  // The box x in (-2, 2), y in (-1, 1), z in (-10, -1): a sphere is culled
  // exactly when its centre lies at least its radius beyond one face.
  std::mt19937 rng(253);
  std::uniform_real_distribution<float> x(-5, 5), y(-4, 4), z(-14, 3), r(0, 2);
  int kept = 0;
  for (int i = 0; i < 1000; ++i) {
    const TVertex p{x(rng), y(rng), z(rng)};
    const float radius = r(rng);
    const bool culled = p.x - 2 >= radius || -2 - p.x >= radius || p.y - 1 >= radius || -1 - p.y >= radius ||
                        p.z + 1 >= radius || -10 - p.z >= radius;
    ASSERT_EQ(c.SphereInFrustum(63, p, radius), culled ? 0 : 1)
        << p.x << " " << p.y << " " << p.z << " r " << radius;
    kept += culled ? 0 : 1;
  }
  EXPECT_GT(kept, 100);
  EXPECT_LT(kept, 900);
}

TEST(Camera, LightPositions) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  CCamera c;
  c.position = TVertex{5, 5, 5};
  T4GLfloat p = Init4GLfloat(2, 4, 6, 2);
  c.ApplyCameraOnLightPosition(&p);
  ExpectPlane(p, Init4GLfloat(1, 2, 3, 1));
  glTranslatef(10, 0, 0);
  p = Init4GLfloat(2, 4, 6, 2);
  c.ApplyCameraOnLightPosition(&p);
  ExpectPlane(p, Init4GLfloat(11, 2, 3, 1));
  // A direction is turned by the camera alone: Ry(-90) takes +X to +Z.
  c.rotation = TVertex{0, 90, 0};
  p = Init4GLfloat(1, 0, 0, 0);
  c.ApplyCameraOnLightPosition(&p);
  ExpectPlane(p, Init4GLfloat(0, 0, 1, 0));
}

}  // namespace
