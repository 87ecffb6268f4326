// The lights of a scene: defaults, index bounds, iteration, positions and
// their setting into an offscreen context, as they are and mirrored.
#include "glview/gllight.h"

#include <gtest/gtest.h>

#include "box_frustum.h"
#include "glview/camera.h"
#include "qkgl/gltest.h"

namespace {

using namespace glview;

// Exercises CLight first as plain data and then against an offscreen OpenGL context. Define fills
// a slot with fixed colours and a chosen position, and the tests read it back through
// GetLightPosition, which applies the Space scale, or through glGetLightfv once GLSetLights has
// run. The context has to be current and the modelview matrix known before the OpenGL parts,
// because both the stored light positions and the frustum results depend on that matrix.
void ExpectLight(T4GLfloat got, T4GLfloat want) {
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "component " << i;
}

T4GLfloat LightQuad(float a, float b, float c, float d) { return Init4GLfloat(a, b, c, d); }

void Define(CLight& l, std::uint32_t i, T4GLfloat pos) {
  l.SetLight(i, LightQuad(0.1f, 0.2f, 0.3f, 1), LightQuad(0.4f, 0.5f, 0.6f, 1), LightQuad(1, 1, 1, 0.5f), T3GLfloat{{0.2f, 0.3f, 0.4f}}, pos,
             3, 0.25f, 1);
}

TEST(GlLight, OnlyLightZeroAfterConstruction) {
  CLight l;
  EXPECT_TRUE(l.IsDefined(0));
  for (std::uint32_t i = 1; i < 8; ++i) EXPECT_FALSE(l.IsDefined(i)) << i;
  EXPECT_EQ(l.GetNumEnabledLights(), 1);
  ExpectLight(l.GetLightPosition(0, 0), LightQuad(-100, 50, 100, 1));
  // Slot 5 is not defined, yet its entry already holds light 0's default colours, so reading an
  // undefined light gives usable values.
  const TLightEntry& e = l.Lights[5];
  ExpectLight(e.Ambient, light0Ambient);
  ExpectLight(e.Diffuse, light0Diffuse);
  ExpectLight(e.Specular, light0Specular);
  EXPECT_FLOAT_EQ(e.DiffuseSpace, 0.1f);
  EXPECT_EQ(e.DiffuseNumber, 0u);
  const TRGB s = l.GetShadowColor(5);
  EXPECT_FLOAT_EQ(s.r, 0.5f);
  EXPECT_FLOAT_EQ(s.b, 0.5f);
  // (0.6 + 0.5 + 1) / 3 and (1 + 1 + 1) / 3 for alpha.
  const TRGBA avg = l.GetAverageLightColor(0);
  EXPECT_FLOAT_EQ(avg.r, 2.1f * 0.33333334f);
  EXPECT_FLOAT_EQ(avg.a, 3.0f * 0.33333334f);
}

TEST(GlLight, IndicesAboveSevenAreIgnored) {
  CLight l;
  Define(l, 8, LightQuad(1, 2, 3, 1));
  l.ClearLight(9);
  // The largest unsigned index would be -1 if read as signed, so a bounds test on a signed value
  // would let it through.
  l.ClearLight(0xFFFFFFFFu);
  EXPECT_EQ(l.GetNumEnabledLights(), 1);
  for (std::uint32_t i = 1; i < 8; ++i) EXPECT_FALSE(l.IsDefined(i)) << i;
  ExpectLight(l.GetLightPosition(0, 0), LightQuad(-100, 50, 100, 1));
  EXPECT_FALSE(l.IsDefined(8));
  EXPECT_FALSE(l.IsFlaresDisabled(8));
  Define(l, 7, LightQuad(1, 2, 3, 1));
  EXPECT_TRUE(l.IsFlaresDisabled(7));
  l.Lights[7].FrustumVisible = 1;
  Define(l, 7, LightQuad(4, 5, 6, 1));  // the frustum flag is the solver's
  EXPECT_TRUE(l.Lights[7].FrustumVisible);
  // ClearLight drops the frustum flag as well, whereas defining the light again keeps it.
  l.ClearLight(7);
  EXPECT_FALSE(l.IsDefined(7));
  EXPECT_FALSE(l.IsFlaresDisabled(7));
  EXPECT_FALSE(l.Lights[7].FrustumVisible);
}

TEST(GlLight, IterationResetsAfterTheLast) {
  CLight l;
  // Light 0 is defined by the constructor, so it has to go before the list is empty. The 99 below
  // shows that a failed GetFirst still writes 0 to its output.
  l.ClearLight(0);
  std::uint32_t i = 99;
  EXPECT_FALSE(l.GetFirst(&i));
  EXPECT_EQ(i, 0u);
  Define(l, 2, LightQuad(0, 0, 1, 0));
  Define(l, 5, LightQuad(0, 0, 1, 0));
  ASSERT_TRUE(l.GetFirst(&i));
  EXPECT_EQ(i, 2u);
  ASSERT_TRUE(l.GetNext(&i));
  EXPECT_EQ(i, 5u);
  // Running past light 5 returns false and puts both the output and the shared cursor Current back
  // to 0.
  EXPECT_FALSE(l.GetNext(&i));
  EXPECT_EQ(i, 0u);
  EXPECT_EQ(l.Current, 0u);
  // After the reset GetNext starts above light 0 again.
  ASSERT_TRUE(l.GetNext(&i));
  EXPECT_EQ(i, 2u);
  // The count stops at the first undefined light.
  EXPECT_EQ(l.GetNumEnabledLights(), 0);
  Define(l, 0, LightQuad(0, 0, 1, 0));
  Define(l, 1, LightQuad(0, 0, 1, 0));
  // Lights 0, 1, 2 and 5 are defined, but slot 3 is empty, so the count is 3 and light 5 is left
  // out.
  EXPECT_EQ(l.GetNumEnabledLights(), 3);
}

TEST(GlLight, PositionsScaledAndHomogenized) {
  CLight l;
  l.SetSpace(InitVertex(2, 3, 4));
  Define(l, 1, LightQuad(1, 1, 1, 0));  // a direction
  Define(l, 2, LightQuad(1, 2, 3, 2));
  // The second argument asks for division by w. A direction has w = 0, so it is scaled by Space
  // but not divided.
  ExpectLight(l.GetLightPosition(1, 1), LightQuad(2, 3, 4, 0));
  ExpectLight(l.GetLightPosition(2, 0), LightQuad(2, 6, 12, 2));
  // Scaling comes to (2, 6, 12, 2), and dividing by w = 2 gives (1, 3, 6, 1).
  ExpectLight(l.GetLightPosition(2, 1), LightQuad(1, 3, 6, 1));
  // A copy is independent of its source.
  CLight c = l;
  c.ClearLight(2);
  EXPECT_TRUE(l.IsDefined(2));
  EXPECT_FLOAT_EQ(c.Space.z, 4.0f);
}

TEST(GlLight, SetIntoOpenGLAsTheyAreAndMirrored) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  glMatrixMode(GL_MODELVIEW);
  // OpenGL multiplies a light position by the current modelview matrix when it is set, so only
  // under the identity does glGetLightfv return the numbers that were passed in.
  glLoadIdentity();
  glEnable(GL_LIGHT3);  // undefined lights are left as they are
  CLight l;
  Define(l, 4, LightQuad(1, -2, 3, 0));
  l.GLSetLights();
  T4GLfloat p{};
  glGetLightfv(GL_LIGHT0, GL_POSITION, p.v);
  ExpectLight(p, LightQuad(-100, 50, 100, 1));
  glGetLightfv(GL_LIGHT4, GL_POSITION, p.v);
  // No SetSpace was called, so the default Space applies. It scales each axis by 10 and turns (1,
  // -2, 3) into (10, -20, 30).
  ExpectLight(p, LightQuad(10, -20, 30, 0));
  glGetLightfv(GL_LIGHT4, GL_DIFFUSE, p.v);
  ExpectLight(p, LightQuad(0.4f, 0.5f, 0.6f, 1));
  for (GLenum on : {GL_LIGHT0, GL_LIGHT3, GL_LIGHT4}) EXPECT_TRUE(glIsEnabled(on)) << on;
  EXPECT_FALSE(glIsEnabled(GL_LIGHT1));

  // Mirroring negates x, y and z and keeps w, so points stay points and directions stay
  // directions.
  l.GLSetInvertedLights();
  glGetLightfv(GL_LIGHT0, GL_POSITION, p.v);
  ExpectLight(p, LightQuad(100, -50, -100, 1));
  glGetLightfv(GL_LIGHT4, GL_POSITION, p.v);
  ExpectLight(p, LightQuad(-10, 20, -30, 0));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GlLight, FrustumVisibilityThroughTheModelview) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  CCamera cam;
  glview_tests::SetBoxFrustum(&cam);
  CLight l;                                  // light 0 sits at (-100, 50, 100)
  Define(l, 1, LightQuad(0, 0, -0.5f, 1));   // (0, 0, -5) after Space
  Define(l, 2, LightQuad(0, 0, 0.5f, 1));    // behind the eye
  Define(l, 4, LightQuad(0, 0, -1, 2));      // (0, 0, -5) once divided by w
  l.Lights[3].FrustumVisible = 1;            // undefined: left alone
  // Set beforehand, so that the false expected below proves the solver clears a stale flag instead
  // of merely leaving it unset.
  l.Lights[0].FrustumVisible = 1;
  l.SolveLightsVistamereFrustum(&cam);
  EXPECT_FALSE(l.Lights[0].FrustumVisible);
  EXPECT_TRUE(l.Lights[1].FrustumVisible);
  EXPECT_FALSE(l.Lights[2].FrustumVisible);
  EXPECT_TRUE(l.Lights[3].FrustumVisible);
  EXPECT_TRUE(l.Lights[4].FrustumVisible);
  // This moves light 2 from z = 5 behind the eye to z = -5 in front of it, and light 1 from -5 to
  // -15. The solver must therefore read the current modelview matrix on each call.
  glTranslatef(0, 0, -10);
  EXPECT_TRUE(l.SolveLightVistamereFrustum(2, &cam));
  EXPECT_TRUE(l.SolveLightVistamereFrustum(1, &cam));  // at z -15, far is not tested
  // Light 1 now sits at (3, 0, -15), outside the sides of the box, and the single-light solver has
  // to store the result as well as return it.
  glTranslatef(3, 0, 0);
  EXPECT_FALSE(l.SolveLightVistamereFrustum(1, &cam));
  EXPECT_FALSE(l.Lights[1].FrustumVisible);
  EXPECT_FALSE(l.SolveLightVistamereFrustum(5, &cam));  // undefined, at the default origin
}

}  // namespace
