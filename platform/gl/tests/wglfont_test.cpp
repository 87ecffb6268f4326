// Glyph outlines into display lists: metrics and the picture of "A".
#include "qkgl/wglfont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "qkgl/gltest.h"
#include "views/view.h"
#include "w32/errors.h"

namespace {

using qkgl_test::OffscreenContext;

std::string MetricsText(const w32::GLYPHMETRICSFLOAT& m) {
  char line[200];
  std::snprintf(line, sizeof line, "%.5f %.5f %.5f %.5f %.5f %.5f\n", m.gmfBlackBoxX, m.gmfBlackBoxY,
                m.gmfptGlyphOrigin.x, m.gmfptGlyphOrigin.y, m.gmfCellIncX, m.gmfCellIncY);
  return line;
}

void ExpectGoldenText(const std::string& name, const std::string& text) {
  const std::string path = std::string(QK_TEST_DATA_DIR) + "/golden/" + name + ".txt";
  if (UpdateGoldens()) {
    std::ofstream(path) << text;
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "missing golden " << path;
  std::stringstream want;
  want << in.rdbuf();
  EXPECT_EQ(text, want.str());
}

void Draw(GLuint list, bool lines) {
  glViewport(0, 0, 64, 64);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-0.05, 0.75, -0.05, 0.75, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1, 1, 1);
  glCallList(list);
  if (!lines) {
    // The list moved the origin by the advance: a second call draws beside it.
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(m[12], 0.667, 0.001);
  }
}

TEST(WglFont, OutlinesOfAGlyphAndTheirMetrics) {
  OffscreenContext gl(64, 64);
  ASSERT_TRUE(gl.Current());
  const GLuint base = glGenLists(2);
  w32::GLYPHMETRICSFLOAT m[2]{};
  ASSERT_TRUE(w32::wglUseFontOutlinesA(gl.Dc(), 'A', 1, base, 0, 0.1f, w32::WGL_FONT_POLYGONS, m));
  EXPECT_GT(m[0].gmfBlackBoxX, 0.6f);
  EXPECT_LT(m[0].gmfBlackBoxX, 0.7f);
  ExpectGoldenText("outline_A_metrics", MetricsText(m[0]));
  Draw(base, false);
  const QImage filled = gl.Frame();
  EXPECT_EQ(filled.pixel(32, 2), 0xFF000000u);  // above the apex
  qkgl_test::ExpectGolden3D("outline_A", filled);

  ASSERT_TRUE(w32::wglUseFontOutlinesA(gl.Dc(), 'A', 1, base + 1, 0, 0, w32::WGL_FONT_LINES, nullptr));
  Draw(base + 1, true);
  qkgl_test::ExpectGolden3D("outline_A_lines", gl.Frame());

  // A byte of code page 1250 is its character: 0x8A is "Š".
  w32::GLYPHMETRICSFLOAT s{};
  ASSERT_TRUE(w32::wglUseFontOutlinesA(gl.Dc(), 0x8A, 1, base, 0, 0, w32::WGL_FONT_POLYGONS, &s));
  EXPECT_GT(s.gmfptGlyphOrigin.y, m[0].gmfptGlyphOrigin.y);  // the caron rises above the capital
  glDeleteLists(base, 2);

  EXPECT_EQ(w32::wglUseFontOutlinesA(gl.Dc(), 250, 10, base, 0, 0, w32::WGL_FONT_POLYGONS, nullptr), qk::FALSE_);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_PARAMETER);
  EXPECT_EQ(w32::wglUseFontOutlinesA(gl.Dc(), 'A', 1, base, 0, 0, 7, nullptr), qk::FALSE_);
}

// A logical font of a face, weight, slant and height.
vgr::HFONT MakeFont(const char* face, std::int32_t weight, bool italic, std::int32_t height) {
  vgr::TFontInfoEx info;
  std::snprintf(info.FaceName, sizeof info.FaceName, "%s", face);
  info.Weight = weight;
  info.Italic = italic ? 1 : 0;
  info.Height = height;
  return vgr::GetFontEx(info);
}

// The font selected into the device context picks the face by weight and
// slant; any face name, installed or not, draws Liberation Sans.
TEST(WglFont, TheSelectedFontPicksTheStyleAndNotTheFace) {
  ASSERT_TRUE(view::Init_());
  OffscreenContext gl(64, 64);
  ASSERT_TRUE(gl.Current());
  const GLuint base = glGenLists(1);
  vgr::HFONT nowhere = MakeFont("Nowhere Grotesk", vgr::fwNormal, false, -20);
  vgr::HFONT bold = MakeFont("Arial", vgr::fwBold, false, -20);
  ASSERT_NE(nowhere, nullptr);
  ASSERT_NE(bold, nullptr);

  EXPECT_EQ(w32::SelectObject(gl.Dc(), nowhere), nullptr);
  w32::GLYPHMETRICSFLOAT m{};
  ASSERT_TRUE(w32::wglUseFontOutlinesA(gl.Dc(), 'A', 1, base, 0, 0.1f, w32::WGL_FONT_POLYGONS, &m));
  ExpectGoldenText("outline_A_metrics", MetricsText(m));
  Draw(base, false);
  qkgl_test::ExpectGolden3D("outline_A", gl.Frame());

  EXPECT_EQ(w32::SelectObject(gl.Dc(), bold), nowhere);
  w32::GLYPHMETRICSFLOAT b{};
  ASSERT_TRUE(w32::wglUseFontOutlinesA(gl.Dc(), 'A', 1, base, 0, 0.1f, w32::WGL_FONT_POLYGONS, &b));
  EXPECT_GT(b.gmfBlackBoxX, m.gmfBlackBoxX);  // the bold capital is wider
  ExpectGoldenText("outline_A_bold_metrics", MetricsText(b));
  EXPECT_EQ(w32::SelectObject(gl.Dc(), static_cast<vgr::HFONT>(nullptr)), bold);
  EXPECT_EQ(w32::GetCurrentFont(gl.Dc()), nullptr);
  glDeleteLists(base, 1);
  vgr::ReleaseFont(nowhere);
  vgr::ReleaseFont(bold);
}

// The lit rows of a frame: the height of what was drawn.
int LitRows(const QImage& frame) {
  int rows = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x)
      if ((frame.pixel(x, y) & 0xFFFFFF) != 0) {
        ++rows;
        break;
      }
  return rows;
}

TEST(WglFont, BitmapsDrawAtTheRasterPositionAndAdvance) {
  OffscreenContext gl(96, 32);
  ASSERT_TRUE(gl.Current());
  const GLuint base = glGenLists(256);
  ASSERT_TRUE(w32::wglUseFontBitmapsA(gl.Dc(), 0, 256, base));
  glViewport(0, 0, 96, 32);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 96, 0, 32, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1, 1, 0);
  glRasterPos2i(4, 10);
  glListBase(base);
  const char text[] = "Ab\x9A";  // "Abš" in code page 1250
  glCallLists(3, GL_UNSIGNED_BYTE, text);
  GLfloat pos[4];
  glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
  EXPECT_GT(pos[0], 4 + 20.0f);  // moved by three advances
  const QImage plain = gl.Frame();
  qkgl_test::ExpectGolden3D("bitmap_Ab", plain);

  // A selected font of 24 pixels, bold and italic, gives larger glyphs.
  ASSERT_TRUE(view::Init_());
  vgr::HFONT font = MakeFont("Nowhere Grotesk", vgr::fwBold, true, -24);
  w32::SelectObject(gl.Dc(), font);
  ASSERT_TRUE(w32::wglUseFontBitmapsA(gl.Dc(), 0, 256, base));
  glClear(GL_COLOR_BUFFER_BIT);
  glRasterPos2i(4, 8);
  glCallLists(3, GL_UNSIGNED_BYTE, text);
  const QImage large = gl.Frame();
  EXPECT_GT(LitRows(large), LitRows(plain) + 3);
  qkgl_test::ExpectGolden3D("bitmap_Ab_bold_italic_24", large);
  w32::SelectObject(gl.Dc(), static_cast<vgr::HFONT>(nullptr));
  vgr::ReleaseFont(font);
  glDeleteLists(base, 256);
  EXPECT_EQ(w32::wglUseFontBitmapsA(gl.Dc(), 200, 57, base), qk::FALSE_);
}

}  // namespace
