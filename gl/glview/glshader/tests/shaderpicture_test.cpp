// The installed shaders' pictures on llvmpipe: a quad lit through the
// bump-map shader from a colour texture, a normal map of round bumps and a
// flat height map, and a plane bent by the sway-in-the-wind shader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "glshader/builtin.h"
#include "qkgl/gltest.h"
#include "views/vcore.h"

namespace {

using namespace glshader;

// Sets up the view and one light in a fixed state, so that a frame can be compared with its stored
// picture. A test calls Texture as often as it needs, and TearDown deletes every name gathered.
class ShaderPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gl_.Current());
    glviewext::Init();
    glviewext::Initialize3DSystem();
    ASSERT_TRUE(glviewext::glviewext_GLSL);
    saved_ = vcore::RunPath();
    vcore::SetRunPath(std::string(QK_RUN_DIR) + "/");
    glViewport(0, 0, 96, 96);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // 96 pixels over 2.4 units give 40 pixels a unit, so a quad from -1 to 1 covers 80 pixels with
    // a margin of 8 on each side.
    glOrtho(-1.2, 1.2, -1.2, 1.2, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLfloat position[4] = {-0.5f, 0.6f, 1, 0}, ambient[4] = {0.15f, 0.15f, 0.15f, 1},
                  diffuse[4] = {0.9f, 0.9f, 0.9f, 1}, specular[4] = {0.3f, 0.3f, 0.3f, 1};
    // The GL transforms the position by the modelview matrix of the moment, so this comes after
    // the identity is loaded. With w = 0 the light is directional.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glEnable(GL_LIGHT0);
  }
  void TearDown() override {
    // The context member outlives TearDown, so the names can still be deleted here.
    if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    vcore::SetRunPath(saved_);
  }
  // A repeating RGB texture of size x size texels on a unit.
  void Texture(GLenum unit, int size, const std::function<void(int, int, std::uint8_t*)>& texel) {
    // Rows are packed without padding, three bytes a texel: in a 4 x 4 image texel (2, 1) starts
    // at byte (1 * 4 + 2) * 3 = 18.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size * size * 3));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) texel(x, y, &bytes[static_cast<std::size_t>((y * size + x) * 3)]);
    GLuint name = 0;
    glActiveTexture(unit);
    glGenTextures(1, &name);
    textures_.push_back(name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // The GL's default minifying filter wants mipmaps. Only level 0 is loaded, so with that
    // default the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Matches the packed rows. Sizes 32 and 4 give rows of 96 and 12 bytes, which would suit the
    // default alignment of 4 as well, but a size of 5 gives 15 and would be read skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, size, size, 0, GL_RGB, GL_UNSIGNED_BYTE, bytes.data());
    glActiveTexture(GL_TEXTURE0);
  }

  qkgl_test::OffscreenContext gl_{96, 96};
  std::string saved_;
  std::vector<GLuint> textures_;
};

TEST_F(ShaderPictures, BumpMappedQuad) {
  // Two colours in squares of 8 texels; round bumps of 16 texels whose
  // normals point away from each bump's centre; no height.
  Texture(GL_TEXTURE0, 32, [](int x, int y, std::uint8_t* p) {
    // Texel (8, 0) gives 1 + 0, odd, the second colour; (8, 8) gives 1 + 1, even, the first again.
    const bool even = ((x / 8) + (y / 8)) % 2 == 0;
    p[0] = even ? 220 : 70;
    p[1] = even ? 180 : 120;
    p[2] = even ? 60 : 210;
  });
  Texture(GL_TEXTURE1, 32, [](int x, int y, std::uint8_t* p) {
    // The centre lies between texels 7 and 8, so the offsets run evenly from -7.5 to 7.5.
    const float dx = static_cast<float>(x % 16) - 7.5f, dy = static_cast<float>(y % 16) - 7.5f;
    const float r = std::sqrt(dx * dx + dy * dy);
    float nx = 0, ny = 0, nz = 1;
    // Beyond radius 7 the normal stays straight up. Near the rim the tilt is about 7 / 9 = 0.78,
    // which leaves nz at about 0.63, so the normal keeps its unit length.
    if (r < 7) {
      nx = dx / 9.0f;
      ny = dy / 9.0f;
      nz = std::sqrt(std::max(0.0f, 1 - nx * nx - ny * ny));
    }
    // Maps -1..1 to 0..255: a component of 0 is stored as 127 and 1 as 255.
    p[0] = static_cast<std::uint8_t>((nx * 0.5f + 0.5f) * 255);
    p[1] = static_cast<std::uint8_t>((ny * 0.5f + 0.5f) * 255);
    p[2] = static_cast<std::uint8_t>((nz * 0.5f + 0.5f) * 255);
  });
  Texture(GL_TEXTURE2, 4, [](int, int, std::uint8_t* p) { p[0] = p[1] = p[2] = 128; });

  CBumpmapShader bump;
  bump.bindAttributes = 1;
  ASSERT_TRUE(bump.LoadShader()) << bump.message;
  bump.GLBuildRCShader();
  ASSERT_TRUE(bump.valid);
  glview::CRenderInfo info;
  info.Init(glview::roSolid, gl_.Rc(), 1);
  bump.GLBindShader(&info);
  glColor3f(1, 1, 1);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  glBegin(GL_QUADS);
  for (const auto& c : corners) {
    glNormal3f(0, 0, 1);
    // Coordinates run from 0 to 2, so each image appears twice in both directions, which relies on
    // the repeat wrapping.
    glMultiTexCoord2f(GL_TEXTURE0, (c[0] + 1), (c[1] + 1));
    // Has to come before glVertex3f, which takes the attributes current at that moment. The
    // tangent follows x and the binormal y, the directions in which s and t grow.
    bump.SetVertexInputData(glview::TVertex{1, 0, 0}, glview::TVertex{0, 1, 0});
    glVertex3f(c[0], c[1], 0);
  }
  glEnd();
  bump.GLUnbindShader();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The frame is read before the shader is freed, and the error flag before that, so an error
  // raised by the comparison cannot be blamed on the drawing.
  qkgl_test::ExpectGolden3D("shader_bumpmap_quad", gl_.Frame());
  bump.GLFreeRCShader();
}

TEST_F(ShaderPictures, PlaneSwayingInTheWind) {
  CSwayInTheWindShader sway;
  ASSERT_TRUE(sway.LoadShader()) << sway.message;
  sway.GLBuildRCShader();
  ASSERT_TRUE(sway.valid);
  // Bent by 30 degrees at the top, none below y = -0.8, with a tremble.
  sway.SetShaderInputData(30, -0.8f, 1, 4);
  glEnable(GL_LIGHTING);
  // Lets each glColor3f below set the ambient and diffuse material, so the strips keep their
  // colours under lighting.
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glview::CRenderInfo info;
  info.Init(glview::roSolid, gl_.Rc(), 1);
  sway.GLBindShader(&info);
  constexpr int kStrips = 12;
  // A vertex shader moves only vertices, so the plane is cut into 12 rows to show a curve; one
  // large quad would stay straight between its corners.
  for (int r = 0; r < kStrips; ++r) {
    glBegin(GL_QUAD_STRIP);
    for (int c = 0; c <= 6; ++c) {
      glColor3f(0.2f + 0.1f * static_cast<float>(c), 0.7f - 0.04f * static_cast<float>(r), 0.3f);
      glNormal3f(0, 0, 1);
      const float x = -0.5f + c / 6.0f;
      glVertex3f(x, -1 + 2.0f * r / kStrips, 0);
      // The upper edge of row r and the lower edge of row r + 1 come from the same expression, so
      // neighbouring strips meet without a gap.
      glVertex3f(x, -1 + 2.0f * (r + 1) / kStrips, 0);
    }
    glEnd();
  }
  sway.GLUnbindShader();
  glDisable(GL_LIGHTING);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  qkgl_test::ExpectGolden3D("shader_sway_plane", gl_.Frame());
  sway.GLFreeRCShader();
}

}  // namespace
