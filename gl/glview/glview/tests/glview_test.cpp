// The OpenGL view in a window of the framework, headless on llvmpipe: one
// context kept across detaching, a lit triangle swapped into the window's
// picture, the projections read back, the bitmap context of print method
// 3, the dummy view of method 1 and the contexts' messages.
#include "glview/glview.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "glview_/texts.h"
#include "glviewext/glviewext.h"
#include "qk/cp1250.h"
#include "qkgl/gltest.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/window.h"

using namespace qk::literals;

namespace {

using glview::CGLView;

// A window holding an OpenGL view of 64 x 48 at (10, 12) of its client area.
class GLViewWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    if (view::PBackground == nullptr) background_ = std::make_unique<view::CBackground>();
    win.Init(vcore::TRect{40, 40, 120, 100}, vwin::wsTitle | vwin::wsFrame, "3D");
    glv.Init(vcore::TRect{10, 12, 64, 48});
    win.Register(&glv);
    view::PBackground->Register(&win);
  }
  void TearDown() override {
    glv.Done();
    win.Done();
    background_.reset();
  }
  QImage Picture() {
    const QImage all = vtest::WindowImage(&win);
    std::int32_t x = 0, y = 0;
    if (!glv.PosInTop(x, y)) return QImage();
    return all.copy(x, y, glv.Rect.w, glv.Rect.h);
  }
  // Draws a triangle lit by the default light in the view's context and
  // swaps it into the window, once the framework's pending paints are done
  // (the view's own painting would cover the frame, as a repaint does
  // until the renderer draws again).
  void DrawLitTriangle() {
    view::ProcessPending();
    w32::HDC dc = w32::GetDC(glv.GetHWnd());
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(w32::wglMakeCurrent(dc, glv.HRC));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBegin(GL_TRIANGLES);
    glNormal3f(0, 0, 1);
    glColor3f(0.9f, 0.3f, 0.1f);
    glVertex3f(-30, -30, 0);
    glVertex3f(30, -30, 0);
    glVertex3f(0, 35, 0);
    glEnd();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_TRUE(w32::SwapBuffers(dc));
    ASSERT_TRUE(w32::wglMakeCurrent(nullptr, nullptr));
    w32::ReleaseDC(glv.GetHWnd(), dc);
  }

  std::unique_ptr<view::CBackground> background_;
  vwin::CWindow win;
  CGLView glv;
};

TEST_F(GLViewWindow, OneContextKeptAcrossDetachingUntilDone) {
  EXPECT_TRUE(glv.Options & glview::ofGLView);
  glv.ClearColor = glview::TRGB{0.1f, 0.2f, 0.4f};
  ASSERT_TRUE(glv.CreatePeerWindow());
  const w32::HWND hwnd = glv.GetHWnd();
  const w32::HGLRC rc = glv.HRC;
  ASSERT_NE(hwnd, nullptr);
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(glv.KeptWindow, hwnd);
  EXPECT_EQ(w32::wglGetCurrentContext(), nullptr);  // none left current
  EXPECT_EQ(glviewext::Initialized, 1);
  EXPECT_EQ(glv.PixelFormat.nSize, 40);
  EXPECT_EQ(glv.PixelFormat.nVersion, 1);
  EXPECT_EQ(glv.PixelFormat.dwFlags, 0x25u);
  EXPECT_EQ(glv.PixelFormat.cDepthBits, 24);
  EXPECT_EQ(glv.Viewport[2], 64);
  EXPECT_EQ(glv.Viewport[3], 48);

  // Detached: the window leaves the view and stays with its context.
  glv.DeletePeerWindow();
  win.Forget(&glv);
  EXPECT_EQ(glv.GetHWnd(), nullptr);
  EXPECT_EQ(glv.GetWndHandle(), hwnd);
  EXPECT_TRUE(w32::IsWindow(hwnd));
  EXPECT_EQ(w32::GetDC(hwnd), nullptr);  // a window of no view
  // Not attached anywhere: nothing happens.
  EXPECT_FALSE(glv.CreatePeerWindow());
  EXPECT_EQ(glv.GetHWnd(), nullptr);

  win.Register(&glv);
  ASSERT_TRUE(glv.CreatePeerWindow());
  EXPECT_EQ(glv.GetHWnd(), hwnd);
  EXPECT_EQ(glv.HRC, rc);  // no new context

  DrawLitTriangle();
  qkgl_test::ExpectGolden3D("glview_lit_triangle", Picture());

  glv.Done();
  EXPECT_EQ(glv.HRC, nullptr);
  EXPECT_TRUE(glv.Closing);
  EXPECT_FALSE(w32::IsWindow(hwnd));
  EXPECT_FALSE(w32::wglDeleteContext(rc));  // deleted already
}

TEST_F(GLViewWindow, ViewEndedWhileDetachedDestroysItsKeptWindow) {
  ASSERT_TRUE(glv.CreatePeerWindow());
  const w32::HWND hwnd = glv.GetHWnd();
  glv.DeletePeerWindow();
  win.Forget(&glv);
  ASSERT_TRUE(w32::IsWindow(hwnd));
  glv.Done();
  EXPECT_FALSE(w32::IsWindow(hwnd));
  EXPECT_EQ(glv.KeptWindow, nullptr);
}

// The near and far planes of a perspective matrix.
void PlanesOf(const double* m, double& zNear, double& zFar) {
  zNear = m[14] / (m[10] - 1);
  zFar = m[14] / (m[10] + 1);
}

TEST(GLViewProjection, OrthographicAndPerspectiveVolumes) {
  ASSERT_TRUE(view::Init_());
  qkgl_test::OffscreenContext gl(16, 16);
  ASSERT_TRUE(gl.Current());
  CGLView v;
  v.Init(vcore::TRect{0, 0, 128, 64});
  v.SceneSize = glview::TVertex{50, 40, 30};
  const double W = 50, H = 40, D = 30;

  // Orthographic from the scene, and from a window twice as wide as high.
  v.GLViewport(128, 64);
  EXPECT_NEAR(v.ProjectionMatrix[0], 1 / W, 1e-9);
  EXPECT_NEAR(v.ProjectionMatrix[5], 1 / H, 1e-9);
  EXPECT_NEAR(v.ProjectionMatrix[10], -2 / (20 * D), 1e-9);
  v.AspectFromScene = 0;
  v.GLViewport(128, 64);
  EXPECT_NEAR(v.ProjectionMatrix[0], 2 / (4 * W), 1e-9);  // (-2W, 2W)
  EXPECT_NEAR(v.ProjectionMatrix[5], 1 / H, 1e-9);        // (-H, H)
  v.Rect.w = 64;
  v.Rect.h = 128;
  v.GLViewport(64, 128);
  EXPECT_NEAR(v.ProjectionMatrix[0], 1 / W, 1e-9);
  EXPECT_NEAR(v.ProjectionMatrix[5], 1 / (2 * H), 1e-9);
  EXPECT_EQ(v.Viewport[2], 64);
  EXPECT_EQ(v.Viewport[3], 128);

  // Perspective: the eye distance, both plane rules and the far plane at infinity.
  v.Projection = glview::kProjectionPerspective;
  const double E = H / std::tan(45.0f / 2 * glview::kDegToRad);
  EXPECT_NEAR(v.GLGetNearClippingPlane(), E, 1e-3);
  EXPECT_NEAR(v.GLGetImmediateDistanceFromEye(), E * 0.01, 1e-4);
  float x = 0, y = 0;
  v.GLGetXYOnDistance(x, y, 100);
  EXPECT_NEAR(y, std::tan(22.5 * M_PI / 180) * 100, 1e-3);
  EXPECT_NEAR(x, W / H * y, 1e-3);
  struct Case {
    bool aspectFromScene;
    double wantNear, wantFar, wantAspect;
  } cases[] = {{false, E, 2 * D + E, 1}, {true, E * 0.01, (2 * D + E) * 2, W / H}};
  for (const Case& c : cases) {
    v.AspectFromScene = c.aspectFromScene;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    v.GLSetProjectionMatrix(false);
    double m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    double n = 0, f = 0;
    PlanesOf(m, n, f);
    EXPECT_NEAR(n, c.wantNear, c.wantNear * 1e-4) << c.aspectFromScene;
    EXPECT_NEAR(f, c.wantFar, c.wantFar * 1e-4) << c.aspectFromScene;
    EXPECT_NEAR(m[5] / m[0], c.wantAspect, 1e-5);
  }
  v.AspectFromScene = 1;
  v.GLViewport(64, 128);
  EXPECT_NEAR(v.ProjectionMatrix[10], -1, 1e-6);  // far plane at infinity
  EXPECT_NEAR(v.ProjectionMatrix[5] / v.ProjectionMatrix[0], W / H, 1e-5);
  EXPECT_NEAR(v.LookAt.eye.z, E + D, 1e-3);  // the look-at places the eye
  double mv[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  EXPECT_NEAR(mv[14], -(E + D), 1e-3);

  // Another projection value sets nothing.
  v.Projection = 7;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  v.GLSetProjectionMatrix(false);
  double m[16];
  glGetDoublev(GL_PROJECTION_MATRIX, m);
  EXPECT_EQ(m[0], 1);
  EXPECT_EQ(m[14], 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The bitmap's rows, top first, as a picture.
QImage DibPicture(w32::HDC dc, w32::HBITMAP dib, int w, int h) {
  w32::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(w32::BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  QImage img(w, h, QImage::Format_RGB32);
  if (w32::GetDIBits(dc, dib, 0, static_cast<qk::UINT>(h), img.bits(), &info, w32::DIB_RGB_COLORS) != h)
    return QImage();
  return img;
}

TEST_F(GLViewWindow, BitmapContextOfTwiceTheSizeThenTheWindowContextAgain) {
  ASSERT_TRUE(glv.CreatePeerWindow());
  ASSERT_EQ(glv.PrintMethod, glview::kPrintBitmapReplacesWindow);
  glv.ClearColor = glview::TRGB{0.2f, 0.2f, 0.25f};
  w32::HBITMAP dib = glv.InitBitmapRenderingContext(2);
  ASSERT_NE(dib, nullptr);
  EXPECT_EQ(glv.HRC, nullptr);  // method 3 gives up the window context
  ASSERT_NE(glv.BitmapHRC, nullptr);
  EXPECT_EQ(w32::wglGetCurrentContext(), glv.BitmapHRC);
  EXPECT_EQ(glv.Viewport[2], 128);
  EXPECT_EQ(glv.Viewport[3], 96);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor3f(0.2f, 0.6f, 0.9f);
  GLUquadric* q = gluNewQuadric();
  gluQuadricNormals(q, GLU_SMOOTH);
  gluSphere(q, 35, 32, 16);
  gluDeleteQuadric(q);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ASSERT_TRUE(w32::SwapBuffers(glv.BitmapDC));
  qkgl_test::ExpectGolden3D("glview_bitmap_sphere", DibPicture(glv.BitmapDC, dib, 128, 96));

  glv.DoneBitmapRenderingContext(dib);
  EXPECT_EQ(glv.BitmapDC, nullptr);
  EXPECT_EQ(glv.BitmapHRC, nullptr);
  EXPECT_EQ(w32::wglGetCurrentContext(), nullptr);
  ASSERT_NE(glv.HRC, nullptr);  // the window context is back and draws
  EXPECT_EQ(glv.Viewport[2], 64);
  DrawLitTriangle();
  qkgl_test::ExpectGolden3D("glview_lit_triangle_on_grey", Picture());
}

TEST_F(GLViewWindow, PrintingThroughADummyViewOrNot) {
  ASSERT_TRUE(glv.CreatePeerWindow());
  // Methods other than 0 and 1 give no printing contexts.
  for (std::uint32_t method : {2u, 3u, 4u}) {
    glv.PrintMethod = method;
    EXPECT_EQ(glv.GetHDCforPrinting(), nullptr) << method;
    EXPECT_EQ(glv.GetHRCforPrinting(), nullptr) << method;
  }
  glv.PrintMethod = glview::kPrintOwnWindow;
  w32::HDC own = glv.GetHDCforPrinting();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(w32::WindowFromDC(own), glv.GetHWnd());
  EXPECT_EQ(glv.GetHRCforPrinting(), glv.HRC);
  glv.ReleaseHDCforPrinting(own);

  glv.PrintMethod = glview::kPrintDummyView;
  glv.SceneSize = glview::TVertex{20, 30, 40};
  w32::HDC dc = glv.GetHDCforPrinting();
  ASSERT_NE(dc, nullptr);
  glview::CDummyGLView* dummy = glv.PrintView;
  ASSERT_NE(dummy, nullptr);
  EXPECT_EQ(view::PBackground->Children().front(), dummy);  // in front
  EXPECT_TRUE(dummy->IsVisible());
  EXPECT_EQ(dummy->Rect.w, 64);
  EXPECT_EQ(dummy->SceneSize.z, 40);  // the view's settings
  ASSERT_NE(glv.GetHRCforPrinting(), nullptr);
  EXPECT_EQ(glv.GetHRCforPrinting(), dummy->HRC);
  // The dummy never paints: the paint message is taken and answered 0.
  qk::LRESULT result = 7;
  EXPECT_TRUE(dummy->ReceiveMsg(w32::WM_PAINT, 0, 0, result));
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(dummy->ReceiveMsg(w32::WM_USER + 5, 0, 0, result));

  ASSERT_TRUE(w32::wglMakeCurrent(dc, glv.GetHRCforPrinting()));
  glv.ClearBuffersForPrinting(1, 0, 0);
  GLubyte px[4] = {};
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 0);
  EXPECT_FALSE(dummy->IsVisible());  // hidden once cleared
  ASSERT_TRUE(w32::wglMakeCurrent(nullptr, nullptr));
  glv.ReleaseHDCforPrinting(dc);
  EXPECT_EQ(glv.PrintView, nullptr);
  const auto& tops = view::PBackground->Children();
  EXPECT_EQ(std::find(tops.begin(), tops.end(), static_cast<view::CView*>(dummy)), tops.end());
}

TEST(GLViewContext, MessagesOfFailedContexts) {
  ASSERT_TRUE(view::Init_());
  CGLView v;
  char msg[glview::kContextMessageHigh + 1] = {};
  w32::PIXELFORMATDESCRIPTOR f{};
  f.nSize = sizeof f;
  f.nVersion = 1;
  f.dwFlags = glview::kBitmapPixelFlags;
  f.cDepthBits = 24;
  EXPECT_EQ(v.GLCreateRenderingContext(f, nullptr, glview::kContextMessageHigh, msg), nullptr);
  EXPECT_STREQ(msg, glview_::_Unable_to_make_RC_incorrect_pixel_format.data());
  EXPECT_EQ(std::string(msg), "Nelze vytvořit vykreslovací kontext - nepřípustný pixel format"_cz);

  // A context whose format is set already refuses another.
  w32::HDC dc = w32::CreateCompatibleDC(nullptr);
  w32::HBITMAP bitmap = w32::CreateCompatibleBitmap(dc, 8, 8);
  w32::HGDIOBJ old = w32::SelectObject(dc, bitmap);
  w32::PIXELFORMATDESCRIPTOR other = f;
  other.cDepthBits = 0;
  other.cStencilBits = 0;
  const int first = w32::ChoosePixelFormat(dc, &other);
  ASSERT_GT(first, 0);
  ASSERT_TRUE(w32::SetPixelFormat(dc, first, &other));
  f.cStencilBits = 8;
  ASSERT_NE(w32::ChoosePixelFormat(dc, &f), first);
  EXPECT_EQ(v.GLCreateRenderingContext(f, dc, glview::kContextMessageHigh, msg), nullptr);
  EXPECT_STREQ(msg, glview_::_Unable_to_make_RC_unable_to_set_pixel_format.data());
  // Cut at the caller's capacity (highest index 9: ten characters).
  char small[11] = {};
  EXPECT_EQ(v.GLCreateRenderingContext(f, dc, 9, small), nullptr);
  EXPECT_EQ(std::string(small), "Nelze vytv");
  // The format it has gives a context.
  w32::HGLRC rc = v.GLCreateRenderingContext(other, dc, glview::kContextMessageHigh, msg);
  EXPECT_NE(rc, nullptr);
  w32::wglDeleteContext(rc);
  w32::SelectObject(dc, old);
  w32::DeleteObject(bitmap);
  w32::DeleteDC(dc);
}

TEST(GLViewContext, HooksAndSettingsCopied) {
  CGLView a, b;
  a.SceneSize = glview::TVertex{1, 2, 3};
  a.PrintMethod = 1;
  a.Projection = 1;
  a.ViewAngle = 30;
  a.EyeDistanceFactor = 2;
  a.AspectFromScene = 0;
  a.EnablePolygonSmooth = 1;
  a.DepthBits = 16;
  a.StencilBits = 8;
  a.LookAt.center.z = -5;
  a.HRC = reinterpret_cast<w32::HGLRC>(std::uintptr_t{0x1234});  // not a setting
  b.InjectContent(&a);
  EXPECT_EQ(b.SceneSize.y, 2);
  EXPECT_EQ(b.PrintMethod, 1u);
  EXPECT_EQ(b.Projection, 1u);
  EXPECT_EQ(b.ViewAngle, 30);
  EXPECT_EQ(b.EyeDistanceFactor, 2);
  EXPECT_EQ(b.AspectFromScene, 0);
  EXPECT_EQ(b.EnablePolygonSmooth, 1);
  EXPECT_EQ(b.DepthBits, 16);
  EXPECT_EQ(b.StencilBits, 8);
  EXPECT_EQ(b.LookAt.center.z, -5);
  EXPECT_EQ(b.HRC, nullptr);
  a.HRC = nullptr;
  EXPECT_TRUE(b.EffectsEnabled());
  // Defaults.
  CGLView c;
  EXPECT_EQ(c.PrintMethod, 3u);
  EXPECT_EQ(c.SceneSize.x, 50);
  EXPECT_EQ(c.ViewAngle, 45);
  EXPECT_EQ(c.LookAt.center.z, -1);
  EXPECT_EQ(c.LookAt.up.y, 1);
  EXPECT_EQ(c.AspectFromScene, 1);
  EXPECT_EQ(c.EnableLineSmooth, 1);
}

}  // namespace
