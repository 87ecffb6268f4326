// The particle manager on llvmpipe: a hundred particles through a turned
// camera in a group scaled by 2 against a golden, one particle's square
// where the projection puts it, the mirrored pass, life, colours, the
// texture name taken at creation and the arrays' life cycle.
#include "glpart/particles.h"

#include <gtest/gtest.h>

#include <cmath>

#include "glview/camera.h"
#include "qkgl/gltest.h"

#include <GL/glu.h>

namespace {

using namespace glpart;
using glview::TRGBA;
using glview::TVertex;

constexpr int kParticleSide = 128;

class Particles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.Current());
    glviewext::Initialize3DSystem();
    w32::InitializeCriticalSection(&lock_);
    group_.ClearOptionsBit(glview::goHeapAllocated);
    group_.Init(255, "particles", glview::roSolid, &lock_, nullptr);
  }
  void TearDown() override { w32::DeleteCriticalSection(&lock_); }
  // An orthographic view of 20 x 20 units, the camera turned, the group
  // scaled by 2.
  void Frame(const glview::CCamera& turned) {
    glViewport(0, 0, kParticleSide, kParticleSide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glview::CCamera camera = turned;
    camera.GLRender(nullptr);
    glScalef(2, 2, 2);
    group_.Scale = TVertex{2, 2, 2};
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
  }
  // The lit pixels' bounds (x0, y0, x1, y1 in GL's rows, bottom up).
  static bool LitBounds(const QImage& img, int b[4]) {
    b[0] = b[1] = 1 << 20;
    b[2] = b[3] = -1;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if (qRed(img.pixel(x, y)) > 128) {
          const int gy = img.height() - 1 - y;
          b[0] = std::min(b[0], x);
          b[1] = std::min(b[1], gy);
          b[2] = std::max(b[2], x);
          b[3] = std::max(b[3], gy);
        }
    return b[2] >= 0;
  }
  qkgl_test::OffscreenContext gl_{kParticleSide, kParticleSide};
  w32::CRITICAL_SECTION lock_{};
  glview::CGroup group_;
};

TEST_F(Particles, HundredThroughATurnedCameraInAScaledGroup) {
  CParticleManager m;
  m.CreateMaterials(1);
  m.CreateParticles(100, 0.2f, TRGBA{0.3f, 0.2f, 0.1f, 1}, TVertex{0, 0, 0}, TVertex{0, 1, 0}, kParticleArray1);
  for (std::uint32_t i = 0; i < 100; ++i) {
    CParticle& p = m.particles1[i];
    p.position = TVertex{(static_cast<float>(i % 10) - 4.5f) * 0.8f, (static_cast<float>(i / 10) - 4.5f) * 0.8f,
                         static_cast<float>(i % 7) - 3};
    p.size = 0.1f + 0.02f * static_cast<float>(i % 5);
    p.color = TRGBA{0.2f + 0.08f * static_cast<float>(i % 10), 0.5f, 1.0f - 0.08f * static_cast<float>(i / 10), 1};
    p.rotate = i % 3 == 0;
    p.angle = 30;
  }
  glview::CCamera camera;
  camera.Init(TVertex{0, 0, 0}, TVertex{20, 30, 0});
  Frame(camera);
  glEnable(GL_BLEND);
  glview::CRenderInfo info;
  info.Init(glview::roTransparent, nullptr, 0);
  m.GLRenderParticles(info, kParticleArray1, &group_);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  qkgl_test::ExpectGolden3D("particles_hundred", gl_.Frame());
}

// One square, white, where the projection of its corners falls.
TEST_F(Particles, SquareWhereItsCornersProject) {
  CParticleManager m;
  m.CreateMaterials(1);
  m.CreateParticles(1, 0.5f, TRGBA{1, 1, 1, 1}, TVertex{1, -1.5f, 2}, TVertex{0, 0, 0}, kParticleArray1);
  glview::CCamera camera;
  camera.Init(TVertex{0, 0, 0}, TVertex{-25, 40, 0});
  for (std::uint32_t mode : {glview::roSolid, glview::roSolid | glview::roMirroredScene}) {
    Frame(camera);
    glview::CRenderInfo info;
    info.Init(mode, nullptr, 0);
    m.GLRenderParticles(info, kParticleArray1, &group_);
    GLint cull = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(cull, mode & glview::roMirroredScene ? GL_FRONT : GL_BACK);
    // The centre of the square projected: its edge is 2 x 0.5 group units,
    // which the group's scale makes 2 units: 12.8 pixels on the screen,
    // facing the camera whatever its turn.
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    GLdouble cx = 0, cy = 0, cz = 0;
    gluProject(1, -1.5, 2, mv, pr, vp, &cx, &cy, &cz);
    int b[4];
    ASSERT_TRUE(LitBounds(gl_.Frame(), b)) << "culled in mode " << mode;
    const double half = 0.5 * 2 * kParticleSide / 20.0;
    EXPECT_NEAR(b[0], cx - half, 1.0);
    EXPECT_NEAR(b[2] + 1, cx + half, 1.0);
    EXPECT_NEAR(b[1], cy - half, 1.0);
    EXPECT_NEAR(b[3] + 1, cy + half, 1.0);
  }
}

TEST_F(Particles, LifeColoursAndTheTextureNameAtCreation) {
  CParticleManager m;
  EXPECT_TRUE(m.Empty());
  m.DisposeData();  // empty stays empty
  EXPECT_TRUE(m.Empty());
  EXPECT_EQ(m.count, 0u);
  m.CreateParticles(3, 1, TRGBA{1, 1, 1, 1}, TVertex{0, 0, 0}, TVertex{0, 0, 0}, kParticleArray1);
  EXPECT_TRUE(m.Empty());  // no materials yet: refused
  m.CreateMaterials(2);
  m.materials[0].TextureName = 7;
  m.CreateParticles(3, 0.5f, TRGBA{1, 0, 0, 0.25f}, TVertex{1, 2, 3}, TVertex{0, 0, 0}, kParticleArray1);
  ASSERT_FALSE(m.Empty());
  EXPECT_EQ(m.stepCounter, m.stepInterval + 1);
  m.materials[0].TextureName = 9;  // later textures are not seen by the records
  for (std::uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m.particles1[i].texture, 7u);
    EXPECT_EQ(m.particles1[i].startPosition.y, 2);
    EXPECT_EQ(m.particles1[i].lifeStep, 0);
    EXPECT_EQ(m.particles1[i].fadingIn, 0);
  }
  m.materials[0].TextureName = 0;
  m.CreateParticles(3, 0.5f, TRGBA{0, 1, 0, 1}, TVertex{0, 0, 0}, TVertex{0, 0, 0}, kParticleArray1);
  EXPECT_EQ(m.particles1[0].color.g, 0);  // created twice: refused
  m.CreateParticles(3, 0.5f, TRGBA{0, 1, 0, 1}, TVertex{0, 0, 0}, TVertex{0, 0, 0}, kParticleArray2);
  m.particles1[1].position.x = 42;
  m.CopyParticles(1, 2);
  EXPECT_EQ(m.particles2[1].position.x, 42);
  EXPECT_EQ(m.particles2[1].color.r, 1);

  // Another array number colours no particle, but the source colour.
  m.SetParticlesColor(0.1f, 0.2f, 0.3f, 3);
  EXPECT_EQ(m.particles1[0].color.r, 1);
  EXPECT_FLOAT_EQ(m.sourceColor.b, 0.3f);
  m.SetParticlesColor(0.4f, 0.5f, 0.6f, 2);
  EXPECT_FLOAT_EQ(m.particles2[0].color.g, 0.5f);
  EXPECT_FLOAT_EQ(m.particles2[0].color.a, 0.25f);  // alpha kept
  EXPECT_EQ(m.particles1[0].color.r, 1);

  // Life: 0 or below draws nothing, just above 0 the full colour.
  glview::CCamera camera;
  camera.Init(TVertex{0, 0, 0}, TVertex{0, 0, 0});
  m.SetParticlesColor(1, 1, 1, 1);
  for (std::uint32_t i = 0; i < 3; ++i) {
    m.particles1[i].position = TVertex{0, 0, 0};
    m.particles1[i].color.a = 1;
  }
  struct Case {
    float life;
    bool drawn;
  } cases[] = {{0, false}, {-1, false}, {1e-6f, true}};
  for (const Case& c : cases) {
    for (std::uint32_t i = 0; i < 3; ++i) m.particles1[i].life = c.life;
    Frame(camera);
    glview::CRenderInfo info;
    info.Init(glview::roSolid, nullptr, 0);
    m.GLRenderParticles(info, 1, &group_);
    const QRgb centre = gl_.Frame().pixel(kParticleSide / 2, kParticleSide / 2);
    EXPECT_EQ(centre == 0xFFFFFFFFu, c.drawn) << c.life;
  }
  m.DisposeData();
  EXPECT_TRUE(m.Empty());
  EXPECT_EQ(m.particles2, nullptr);
  EXPECT_EQ(m.materialCount, 0u);
  EXPECT_EQ(m.materials, nullptr);
}

}  // namespace
