// The sky box on llvmpipe: six faces of their own colours with a white
// corner that shows each image's turn, in modes 0 and 3 against goldens,
// the edge inset, and the depth rules read back.
#include "glskybox/skybox.h"

#include <gtest/gtest.h>

#include "image_fixture.h"
#include "qkgl/gltest.h"

#include <GL/glu.h>

namespace {

using namespace glview_tests;
using glskybox::CSkyBox;

// Loads six generated images into a sky box and checks what it draws in an offscreen context, both
// against stored pictures and by reading single pixels and GL state back. The fixture writes and
// loads the images before each test and releases them afterwards, and the drawing tests share its
// camera. A test that draws builds the box's GL resources first, then sets the view, clears and
// renders.
constexpr int kSkySide = 96;

class SkyBox : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    ASSERT_TRUE(gl_.Current());
    const std::uint8_t colours[6][3] = {{200, 40, 40}, {40, 160, 40}, {40, 40, 200},
                                        {200, 200, 40}, {40, 200, 200}, {200, 40, 200}};
    for (std::uint32_t f = 0; f < 6; ++f) {
      const fs::path file = dir_ / ("face" + std::to_string(f) + ".png");
      WritePicturePixels(file, ".PNG", 8, 8, [&](std::uint32_t x, std::uint32_t y, std::uint8_t* rgb) {
        const bool marker = x < 4 && y < 4;  // the image's top-left quarter
        for (int k = 0; k < 3; ++k) rgb[k] = marker ? 255 : colours[f][k];
      });
      char msg[kMsgHigh + 1] = {};
      ASSERT_TRUE(box_.LoadImageFromFile(kMsgHigh, msg, file.c_str(), nullptr, f)) << msg;
    }
  }
  void TearDown() override {
    // The GL resources go while gl_ still exists, as it is a member and outlives TearDown. This
    // runs after each test, also after one that built no resources.
    glview::CRenderInfo info;
    info.Init(glview::roSolid, nullptr, 0);
    box_.GLFreeRCResources(info);
    box_.DisposeData();
    ImageTest::TearDown();
  }
  // Looks into the corner of the front, right and top faces.
  void View() {
    // Both matrices start from identity, so repeated calls give the same view instead of adding up
    // the turns. There is no translation: the eye stays at the origin.
    glViewport(0, 0, kSkySide, kSkySide);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(100, 1, 10, 100000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(-30, 1, 0, 0);
    glRotatef(-40, 0, 1, 0);
  }
  qkgl_test::OffscreenContext gl_{kSkySide, kSkySide};
  CSkyBox box_;
};

TEST_F(SkyBox, ModesAndTheEdgeInset) {
  EXPECT_STREQ(glskybox::BoxModeString.data(),
               "top_bottom_rotated_180;top_bottom_rotated_0;top_bottom_rotated_plusminus_180");
  EXPECT_STREQ(glskybox::BoxModeStringArray[2].data(), "top_bottom_rotated_plusminus_180");
  EXPECT_EQ(glskybox::BoxModeCardArray[1], 1u);
  struct Case {
    std::uint32_t mode, nearest;
    float inset;
    const char* golden;
  } cases[] = {{0, 1, 0, "skybox_mode0"}, {2, 1, 0, "skybox_mode2"}, {3, 0, 0.002f, "skybox_mode3_inset"}};
  for (const Case& c : cases) {
    box_.Initialize(c.mode, c.nearest, c.inset);
    EXPECT_FLOAT_EQ(box_.texMin, c.inset);
    EXPECT_FLOAT_EQ(box_.texMax, 1 - c.inset);
    glview::CRenderInfo info;
    info.Init(glview::roSolid, nullptr, 0);
    // The build follows a free in each pass, so that no resources made for the previous mode,
    // filter or inset are drawn. In the first pass nothing has been built yet.
    box_.GLFreeRCResources(info);
    box_.GLBuildRCResources(info, nullptr);
    View();
    glClearColor(0.1f, 0.1f, 0.1f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    box_.GLRender(info);
    // GL keeps an error until it is read, so this also catches one raised by the build or the
    // view.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.golden;
    qkgl_test::ExpectGolden3D(c.golden, gl_.Frame());
  }
}

TEST_F(SkyBox, DepthTestedByOption11OnlyAndNeverWritten) {
  glview::CRenderInfo info;
  info.Init(glview::roSolid, nullptr, 0);
  box_.GLBuildRCResources(info, nullptr);
  for (std::uint32_t options : {glview::roSolid, glview::roSolid | glview::roMirrorMainScene}) {
    View();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // A grey square in front of the view, drawn first, depth written.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glPushMatrix();
    glLoadIdentity();
    glColor3f(0.5f, 0.5f, 0.5f);
    glBegin(GL_QUADS);
    // With the modelview at identity this is in eye space, between the near plane at 10 and the
    // box. At distance 20 half the view is 20 * tan(50°), about 23.8, so the square reaches some
    // 10 pixels from the centre of the 96-pixel frame and covers the pixel read below. Its depth
    // there is about 0.5, distinct from the cleared 1.
    glVertex3f(-5, -5, -20);
    glVertex3f(5, -5, -20);
    glVertex3f(5, 5, -20);
    glVertex3f(-5, 5, -20);
    glEnd();
    glPopMatrix();
    GLfloat before = 0;
    glReadPixels(kSkySide / 2, kSkySide / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &before);
    // Off before the render, so that finding the test enabled afterwards shows that GLRender
    // itself switched it on.
    glDisable(GL_DEPTH_TEST);
    info.Init(options, nullptr, 0);
    box_.GLRender(info);
    GLfloat after = 0;
    glReadPixels(kSkySide / 2, kSkySide / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &after);
    EXPECT_EQ(after, before) << options;  // the depth buffer is left as it was
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    const QRgb centre = gl_.Frame().pixel(kSkySide / 2, kSkySide / 2);
    // Grey 0.5 is stored as 127 or 128, inside the range. The black background, the white markers
    // and the six face colours all fail the condition.
    const bool grey = qRed(centre) == qGreen(centre) && qGreen(centre) == qBlue(centre) && qRed(centre) > 100 &&
                      qRed(centre) < 150;
    // Without option 11 the box covers what was drawn; with it the square stays.
    EXPECT_EQ(grey, (options & glview::roMirrorMainScene) != 0) << std::hex << centre;
  }
}

TEST_F(SkyBox, FacesBeyondTheSixth) {
  // The buffers start as "old", so an empty string afterwards proves that the call cleared them.
  // The file itself exists; only index 6 is out of range.
  char msg[kMsgHigh + 1] = "old";
  EXPECT_FALSE(box_.LoadImageFromFile(kMsgHigh, msg, (dir_ / "face0.png").c_str(), nullptr, 6));
  EXPECT_EQ(msg[0], 0);
  char path[260] = "old";
  box_.GetTexturePath(259, path, 6);
  EXPECT_EQ(path[0], 0);
  box_.GetTexturePath(259, path, 2);
  EXPECT_NE(std::string(path).find("face2.png"), std::string::npos) << path;
  box_.SetCenter(glview::TVertex{1, 2, 3});
  // TearDown disposes the same box again, so a second disposal has to be harmless.
  box_.DisposeData();
  EXPECT_EQ(box_.center.y, 0);
  EXPECT_FALSE(box_.faces[0].IsImage());
}

}  // namespace
