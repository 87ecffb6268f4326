// The standard rendering state and the light setting, read back from an
// offscreen context.
#include "glview/glstate.h"

#include <gtest/gtest.h>

#include "glview/renderinfo.h"
#include "qkgl/gltest.h"

namespace {

using namespace glview;

// Takes state names that hold a single value: glGetIntegerv writes as many integers as the name
// has, and there is room for one. Booleans and enums come back as integers too.
GLint Integer(GLenum name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

// Ambient, diffuse, specular and position fill all four components; a name with one value would
// leave the other three at 0.
T4GLfloat LightValue(GLenum light, GLenum name) {
  T4GLfloat v{};
  glGetLightfv(light, name, v.v);
  return v;
}

// EXPECT rather than ASSERT lets the loop go on after a mismatch, so every wrong component is
// reported with its index.
void ExpectQuad(T4GLfloat got, T4GLfloat want) {
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(got[i], want[i]) << "component " << i;
}

TEST(GlState, StandardStateUnlessGeometryOnly) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  // Each value from here to the blend switch is the opposite of what the roSolid call must give,
  // so a call that changed nothing cannot pass for one that set the state.
  glDepthFunc(GL_GREATER);
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  // A selection or shadow pass keeps the state it finds.
  GLSetStandardRenderingParameters(roShadowCastersPass);
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_GREATER);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  GLSetStandardRenderingParameters(roSolid);
  EXPECT_EQ(Integer(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_EQ(Integer(GL_FRONT_FACE), GL_CCW);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  for (GLenum on : {GL_AUTO_NORMAL, GL_NORMALIZE, GL_COLOR_MATERIAL, GL_BLEND, GL_LINE_SMOOTH})
    EXPECT_TRUE(glIsEnabled(on)) << on;
  EXPECT_EQ(Integer(GL_COLOR_MATERIAL_FACE), GL_FRONT_AND_BACK);
  EXPECT_EQ(Integer(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE);
  EXPECT_EQ(Integer(GL_BLEND_SRC), GL_SRC_ALPHA);
  EXPECT_EQ(Integer(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(Integer(GL_LINE_SMOOTH_HINT), GL_NICEST);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));  // left as it was, on or off
  // The check above would also pass if the call enabled the depth test, so the second call starts
  // with it off.
  glDisable(GL_DEPTH_TEST);
  GLSetStandardRenderingParameters(0);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  // GL keeps an error until it is read, so this one check covers the calls above.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GlState, LightsAreSetScaledAndEnabledAndLightZeroSetsTheModel) {
  qkgl_test::OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();  // positions are stored in eye coordinates
  const T4GLfloat grey = {{0.2f, 0.2f, 0.2f, 1.0f}};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, grey.v);

  // A light other than 0 leaves the model alone.
  GLSetLightParameters(3, light0Ambient, light0Diffuse, light0Specular, light0Pos, TVertex{10, 10, 10});
  EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
  // The scale multiplies x, y and z only: with a factor of 10, w still reads 1, not 10.
  ExpectQuad(LightValue(GL_LIGHT3, GL_POSITION), T4GLfloat{{-100, 50, 100, 1}});
  T4GLfloat model{};
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, model.v);
  ExpectQuad(model, grey);

  // The view's default light: a direction (w = 0) scaled by the scene.
  GLSetLightParameters(0, light0Ambient, light0Diffuse, light0Specular, T4GLfloat{{-1, 1, 2, 0}}, TVertex{4, 3, 2});
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  ExpectQuad(LightValue(GL_LIGHT0, GL_AMBIENT), T4GLfloat{{0.6f, 0.6f, 0.6f, 1}});
  ExpectQuad(LightValue(GL_LIGHT0, GL_DIFFUSE), T4GLfloat{{0.5f, 0.5f, 0.5f, 1}});
  ExpectQuad(LightValue(GL_LIGHT0, GL_SPECULAR), T4GLfloat{{1, 1, 1, 1}});
  // Each axis has its own factor: -1 * 4 = -4, 1 * 3 = 3, 2 * 2 = 4, and w stays 0.
  ExpectQuad(LightValue(GL_LIGHT0, GL_POSITION), T4GLfloat{{-4, 3, 4, 0}});
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, model.v);
  ExpectQuad(model, lightAmbient);
  EXPECT_EQ(Integer(GL_LIGHT_MODEL_TWO_SIDE), 1);
  EXPECT_EQ(Integer(GL_LIGHT_MODEL_LOCAL_VIEWER), 0);

  // Above 7 nothing happens, and no error is raised.
  EXPECT_FALSE(glIsEnabled(GL_LIGHT7));
  GLSetLightParameters(8, light0Ambient, light0Diffuse, light0Specular, light0InvertedPos, TVertex{1, 1, 1});
  // Added to GL_LIGHT0, this index would wrap to the enum just below it, and a light call with
  // that would raise GL_INVALID_ENUM.
  GLSetLightParameters(0xFFFFFFFFu, light0Ambient, light0Diffuse, light0Specular, light0Pos, TVertex{1, 1, 1});
  EXPECT_FALSE(glIsEnabled(GL_LIGHT7));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
