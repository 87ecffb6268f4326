// Lens flares on llvmpipe: the three styles over lights in view, half
// hidden and hidden against their goldens, the visibility methods each
// taken in turn (the real ARB query, the NV query and a query that never
// answers through stand-in entry points, the HP test, the depth read-back),
// and the flare resources from the library's pictures.
#include "glview/camera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "glview/gllight.h"
#include "glview/group.h"
#include "glview/imagecache.h"
#include "glview/renderinfo.h"
#include "glviewext/glviewext.h"
#include "qkgl/gltest.h"
#include "testkit/time_scale.h"

#include <GL/glu.h>

namespace {

using namespace glview;

constexpr int kFlareSide = 128;

// Stand-ins of the NV query's entry points: the first count of a pair is
// the sprite's whole area, the second what passed the depth test.
GLint g_nvCounts[2] = {200, 50};
int g_nvQueries = 0;
void APIENTRY FakeBeginNV(GLuint) {}
void APIENTRY FakeEndNV() {}
void APIENTRY FakeGetNV(GLuint, GLenum, GLint* out) { *out = g_nvCounts[g_nvQueries++ % 2]; }
// A query whose result never becomes available.
void APIENTRY NeverAvailable(GLuint, GLenum, GLint* out) { *out = 0; }

// The occlusion entry points and flags, put back after a test changed them.
struct TSavedOcclusion {
  qk::BOOLEAN arb = glviewext::glviewext_GL_ARB_occlusion_query;
  qk::BOOLEAN nv = glviewext::glviewext_GL_NV_occlusion_query;
  qk::BOOLEAN hp = glviewext::glviewext_GL_HP_occlusion_test;
  PFNGLGETQUERYOBJECTIVARBPROC getArb = glviewext::glGetQueryObjectivARB;
  PFNGLBEGINOCCLUSIONQUERYNVPROC beginNv = glviewext::glBeginOcclusionQueryNV;
  PFNGLENDOCCLUSIONQUERYNVPROC endNv = glviewext::glEndOcclusionQueryNV;
  PFNGLGETOCCLUSIONQUERYIVNVPROC getNv = glviewext::glGetOcclusionQueryivNV;
  ~TSavedOcclusion() {
    glviewext::glviewext_GL_ARB_occlusion_query = arb;
    glviewext::glviewext_GL_NV_occlusion_query = nv;
    glviewext::glviewext_GL_HP_occlusion_test = hp;
    glviewext::glGetQueryObjectivARB = getArb;
    glviewext::glBeginOcclusionQueryNV = beginNv;
    glviewext::glEndOcclusionQueryNV = endNv;
    glviewext::glGetOcclusionQueryivNV = getNv;
  }
};

class Flares : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.Current());
    glviewext::Init();
    glviewext::Initialize3DSystem();
    w32::InitializeCriticalSection(&lock_);
    scene_.ClearOptionsBit(goHeapAllocated);
    scene_.Init(255, "scene", roSolid, &lock_, nullptr);
    info_.Init(roSolid, &context_, 1);
    scene_.GLBuildRCResourcesHierarchy(&info_);
    // Three lights (positions before the lights' space of 10): in view,
    // half behind the occluder, wholly behind it.
    lights_.ClearLight(0);
    const T4GLfloat white{{1, 1, 1, 1}};
    const T3GLfloat shadow{{0.5f, 0.5f, 0.5f}};
    lights_.SetLight(0, white, white, white, shadow, T4GLfloat{{-2.5f, 2, 0, 1}}, 0, 0, 0);
    lights_.SetLight(1, white, T4GLfloat{{1, 0.6f, 0.2f, 1}}, white, shadow, T4GLfloat{{0, -2, 0, 1}}, 0, 0, 0);
    lights_.SetLight(2, white, T4GLfloat{{0.3f, 0.6f, 1, 1}}, white, shadow, T4GLfloat{{2.5f, 2, 0, 1}}, 0, 0, 0);
    camera_.Init(TVertex{0, 0, 100}, TVertex{0, 0, 0});
    camera_.lightSourceSize = 12;
  }
  void TearDown() override {
    camera_.GLFreeRCResources();
    w32::DeleteCriticalSection(&lock_);
  }
  // The projection, the camera and the occluders in the depth buffer: a
  // grey square in front of the third light and one over the left half of
  // the second light's sprite.
  void Scene() {
    glViewport(0, 0, kFlareSide, kFlareSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 1, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    camera_.InvalidateFrustum();
    camera_.GLRender(&info_);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glColor3f(0.4f, 0.4f, 0.4f);
    glBegin(GL_QUADS);
    // before the third light at (25, 20, 0)
    glVertex3f(15, 10, 20);
    glVertex3f(35, 10, 20);
    glVertex3f(35, 30, 20);
    glVertex3f(15, 30, 20);
    // the left half of the second light at (0, -20, 0)
    glVertex3f(-10, -30, 20);
    glVertex3f(0, -30, 20);
    glVertex3f(0, -10, 20);
    glVertex3f(-10, -10, 20);
    glEnd();
  }
  // The billboard corners of the current camera.
  void Quad(TVertex* q) {
    const TVertex corners[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    for (int i = 0; i < 4; ++i) q[i] = corners[i];
  }
  qkgl_test::OffscreenContext gl_{kFlareSide, kFlareSide};
  w32::CRITICAL_SECTION lock_{};
  int context_ = 0;
  CGroup scene_;
  CRenderInfo info_;
  CLight lights_;
  CCamera camera_;
};

TEST_F(Flares, StylesOverLightsInViewHalfHiddenAndHidden) {
  struct Style {
    std::uint32_t mode;
    const char* golden;
  } styles[] = {{kFlaresNone, "flares_mode0"}, {kFlaresGlow, "flares_mode1"}, {kFlaresChain, "flares_mode2"}};
  for (const Style& s : styles) {
    camera_.GLFreeRCResources();
    camera_.flareMode = s.mode;
    camera_.GLBuildRCResources(&scene_);
    EXPECT_EQ(camera_.group, &scene_);
    camera_.flareScale = 0.3f;
    camera_.lightSourceSize = 24;
    Scene();
    camera_.GLRenderFlares(info_, &lights_, 40);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << s.golden;
    qkgl_test::ExpectGolden3D(s.golden, gl_.Frame());
    if (s.mode == kFlaresNone) {
      // Nothing loaded and nothing touched.
      EXPECT_FALSE(camera_.flareMaterials[0].IsImage());
      EXPECT_FALSE(glIsEnabled(GL_BLEND));
    } else {
      EXPECT_TRUE(camera_.flareMaterials[0].IsImage());
      EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
      EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    }
  }
}

TEST_F(Flares, VisibilityByTheRealQuery) {
  ASSERT_TRUE(glviewext::glviewext_GL_ARB_occlusion_query);
  camera_.flareMode = kFlaresGlow;
  camera_.GLBuildRCResources(&scene_);
  ASSERT_NE(camera_.occlusionQuery, kNoOcclusionQuery);
  Scene();
  TVertex q[4];
  struct Case {
    TVertex light;
    qk::BOOLEAN hidden;
    float low, high;
  } cases[] = {{{-25, 20, 0}, 0, 1, 1}, {{0, -20, 0}, 0, 0.3f, 0.7f}, {{25, 20, 0}, 1, 1, 1}};
  for (const Case& c : cases) {
    Quad(q);
    float fraction = -1;
    EXPECT_EQ(camera_.LightSourceIsOccluded(info_, c.light, 3, q, &fraction), c.hidden) << c.light.x;
    EXPECT_GE(fraction, c.low) << c.light.x;
    EXPECT_LE(fraction, c.high) << c.light.x;
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LESS);
  }
  // Not this context's resources, or a bitmap context: the depth read-back.
  int otherContext = 0;
  CRenderInfo foreign;
  foreign.Init(roSolid, &otherContext, 1);
  CRenderInfo bitmap;
  bitmap.Init(roSolid | roBitmapContext, &context_, 1);
  for (CRenderInfo* info : {&foreign, &bitmap}) {
    float fraction = -1;
    Quad(q);
    EXPECT_EQ(camera_.LightSourceIsOccluded(*info, TVertex{25, 20, 0}, 3, q, &fraction), 1);
    EXPECT_EQ(fraction, 1.0f);
    Quad(q);
    EXPECT_EQ(camera_.LightSourceIsOccluded(*info, TVertex{0, -20, 0}, 3, q, &fraction), 0);  // its centre is free
  }
  EXPECT_EQ(camera_.PointIsOccluded(TVertex{25, 20, 0}), 1);
  EXPECT_EQ(camera_.PointIsOccluded(TVertex{-25, 20, 0}), 0);
}

TEST_F(Flares, OtherMethodsTakenInTurn) {
  TSavedOcclusion saved;
  camera_.flareMode = kFlaresGlow;
  camera_.GLBuildRCResources(&scene_);
  Scene();
  TVertex q[4];
  float fraction = -1;

  // The NV query where there is no ARB one.
  glviewext::glviewext_GL_ARB_occlusion_query = 0;
  glviewext::glviewext_GL_NV_occlusion_query = 1;
  glviewext::glBeginOcclusionQueryNV = &FakeBeginNV;
  glviewext::glEndOcclusionQueryNV = &FakeEndNV;
  glviewext::glGetOcclusionQueryivNV = &FakeGetNV;
  g_nvQueries = 0;
  Quad(q);
  EXPECT_EQ(camera_.LightSourceIsOccluded(info_, TVertex{0, -20, 0}, 3, q, &fraction), 0);
  EXPECT_EQ(g_nvQueries, 2);
  EXPECT_FLOAT_EQ(fraction, 0.25f);
  g_nvCounts[1] = 0;  // nothing passed: hidden
  Quad(q);
  EXPECT_EQ(camera_.LightSourceIsOccluded(info_, TVertex{0, -20, 0}, 3, q, &fraction), 1);
  EXPECT_EQ(fraction, 1.0f);
  g_nvCounts[1] = 50;

  // The HP test where there is no query: the driver here refuses its
  // enums, which shows the path was taken; its answer is "nothing passed".
  glviewext::glviewext_GL_NV_occlusion_query = 0;
  glviewext::glviewext_GL_HP_occlusion_test = 1;
  while (glGetError() != GL_NO_ERROR) {
  }
  Quad(q);
  EXPECT_EQ(camera_.LightSourceIsOccluded(info_, TVertex{-25, 20, 0}, 3, q, &fraction), 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
  while (glGetError() != GL_NO_ERROR) {
  }

  // Neither: the depth read-back.
  glviewext::glviewext_GL_HP_occlusion_test = 0;
  Quad(q);
  EXPECT_EQ(camera_.LightSourceIsOccluded(info_, TVertex{-25, 20, 0}, 3, q, &fraction), 0);
  Quad(q);
  EXPECT_EQ(camera_.LightSourceIsOccluded(info_, TVertex{25, 20, 0}, 3, q, &fraction), 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // An ARB query that never answers counts as visible after the wait.
  glviewext::glviewext_GL_ARB_occlusion_query = 1;
  glviewext::glGetQueryObjectivARB = &NeverAvailable;
  const auto start = std::chrono::steady_clock::now();
  Quad(q);
  EXPECT_EQ(camera_.LightSourceIsOccluded(info_, TVertex{25, 20, 0}, 3, q, &fraction), 0);
  EXPECT_EQ(fraction, 1.0f);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(kOcclusionQueryWaitMs));
  EXPECT_LT(waited, testkit::Scaled(std::chrono::seconds(5)));
}

TEST_F(Flares, ResourcesFromTheLibrarysPictures) {
  camera_.flareMode = kFlaresGlowAndChain;
  for (std::uint32_t glow : {0u, 2u, 4u, 7u}) {
    camera_.glowTexture = glow;
    camera_.GLBuildRCResources(&scene_);
    for (int k = 0; k < kFlareMaterialCount; ++k) ASSERT_TRUE(camera_.flareMaterials[k].IsImage()) << k;
    const std::string path = camera_.flareMaterials[0].Image->Path;
    const char* want[] = {" 101", "", " 103", "", " 105", "", "", " 102"};
    EXPECT_EQ(path.substr(path.size() - 4), want[glow]) << path;
    EXPECT_EQ(camera_.flareMaterials[0].Image->UnscaledWidth, glow == 2 ? 256 : glow == 4 ? 64 : 128);
    EXPECT_NE(camera_.flareMaterials[0].GetTextureId(), 0u);
    camera_.GLFreeRCResources();
    EXPECT_EQ(camera_.occlusionQuery, kNoOcclusionQuery);
    EXPECT_EQ(camera_.group, nullptr);
    EXPECT_FALSE(camera_.flareMaterials[0].IsImage());
  }
  const std::string chain[] = {" 101", " 106", " 107", " 118", " 119", " 110"};
  camera_.GLBuildRCResources(&scene_);
  for (int k = 1; k < kFlareMaterialCount; ++k) {
    const std::string path = camera_.flareMaterials[k].Image->Path;
    EXPECT_EQ(path.substr(path.size() - 4), chain[k - 1]) << k;
  }
}

// A light on the axis of the view puts the whole chain on the light.
TEST_F(Flares, LightOnTheViewAxis) {
  camera_.flareMode = kFlaresChain;
  camera_.GLBuildRCResources(&scene_);
  lights_.ClearLight(1);
  lights_.ClearLight(2);
  lights_.SetLight(0, T4GLfloat{{1, 1, 1, 1}}, T4GLfloat{{1, 1, 1, 1}}, T4GLfloat{{1, 1, 1, 1}},
                   T3GLfloat{{0.5f, 0.5f, 0.5f}}, T4GLfloat{{0, 0, 0, 1}}, 0, 0, 0);
  camera_.flareScale = 0.2f;
  Scene();
  camera_.GLRenderFlares(info_, &lights_, 100);
  const QImage frame = gl_.Frame();
  // Lit around the centre, dark at the corners.
  EXPECT_GT(qRed(frame.pixel(kFlareSide / 2, kFlareSide / 2)), 100);
  EXPECT_LT(qRed(frame.pixel(2, 2)), 40);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
