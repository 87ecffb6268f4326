// The rendering contexts on llvmpipe, headless: formats, drawing read back,
// shared display lists, contexts busy on another thread, DIB sections.
#include "qkgl/gltest.h"

#include <gtest/gtest.h>

#include <thread>

#include "w32/errors.h"

namespace {

using qkgl_test::OffscreenContext;

void DrawTriangle() {
  glViewport(0, 0, 64, 48);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glBegin(GL_TRIANGLES);
  glColor3f(1.0f, 0.0f, 0.0f);
  glVertex2f(-0.5f, -0.5f);
  glVertex2f(0.5f, -0.5f);
  glVertex2f(0.0f, 0.5f);
  glEnd();
}

TEST(Wgl, FormatMeetsDepthAndStencilAndHasNoAccumulation) {
  OffscreenContext gl(64, 48, 24, 8);
  ASSERT_TRUE(gl.Current());
  w32::PIXELFORMATDESCRIPTOR p{};
  ASSERT_TRUE(w32::GLPixelFormatDescriptor(gl.Format(), &p));
  EXPECT_EQ(p.cDepthBits, 24);
  EXPECT_EQ(p.cStencilBits, 8);
  EXPECT_EQ(p.cAccumBits, 0);
  EXPECT_TRUE(p.dwFlags & w32::PFD_SUPPORT_OPENGL);
  GLint depth = 0, stencil = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  EXPECT_EQ(depth, 24);
  EXPECT_EQ(stencil, 8);
  // More than any format has: the most there is.
  w32::PIXELFORMATDESCRIPTOR huge{};
  huge.cDepthBits = 64;
  huge.cStencilBits = 16;
  const int f = w32::ChoosePixelFormat(gl.Dc(), &huge);
  ASSERT_GT(f, 0);
  ASSERT_TRUE(w32::GLPixelFormatDescriptor(f, &p));
  EXPECT_GE(p.cDepthBits, 24);
  EXPECT_EQ(w32::GLPixelFormatDescriptor(0, &p), qk::FALSE_);
  EXPECT_EQ(w32::GLPixelFormatDescriptor(w32::GLPixelFormatCount() + 1, &p), qk::FALSE_);
}

TEST(Wgl, TriangleReadBackPixelForPixel) {
  OffscreenContext gl(64, 48);
  ASSERT_TRUE(gl.Current());
  DrawTriangle();
  const QImage frame = gl.Frame();
  EXPECT_EQ(frame.pixel(0, 0), 0xFF0000FFu);        // clear colour, top left
  EXPECT_EQ(frame.pixel(63, 47), 0xFF0000FFu);
  EXPECT_EQ(frame.pixel(32, 24), 0xFFFF0000u);      // inside the triangle
  EXPECT_EQ(frame.pixel(32, 34), 0xFFFF0000u);      // near its base (lower in the picture)
  EXPECT_EQ(frame.pixel(20, 14), 0xFF0000FFu);      // beside its apex
  qkgl_test::ExpectGolden3D("triangle", frame);
  // The frame also goes into the memory context's bitmap when it ends.
  ASSERT_TRUE(w32::SwapBuffers(gl.Dc()));
  const vgr::TImage* bitmap = w32::GetSelectedBitmapImage(gl.Dc());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(vtest::SameImage(bitmap->convertToFormat(QImage::Format_RGB32), frame));
}

TEST(Wgl, ShareListsWhileEmptyAndNotOnceBuilt) {
  OffscreenContext a(16, 16);
  ASSERT_TRUE(a.Current());
  const GLuint list = glGenLists(1);
  glNewList(list, GL_COMPILE);
  glClearColor(0, 1, 0, 1);
  glEndList();
  OffscreenContext b(16, 16);  // now current instead of a
  ASSERT_TRUE(b.Current());
  EXPECT_FALSE(glIsList(list));
  ASSERT_TRUE(w32::wglShareLists(a.Rc(), b.Rc()));
  EXPECT_TRUE(glIsList(list));  // b, still current, now sees a's list
  glCallList(list);
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(b.Frame().pixel(3, 3), 0xFF00FF00u);

  OffscreenContext c(16, 16);
  ASSERT_TRUE(c.Current());
  glNewList(glGenLists(1), GL_COMPILE);
  glEndList();
  w32::SetLastError(0);
  EXPECT_EQ(w32::wglShareLists(a.Rc(), c.Rc()), qk::FALSE_);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_BUSY);
}

TEST(Wgl, CurrentOnAnotherThreadIsBusy) {
  OffscreenContext gl(16, 16);
  ASSERT_TRUE(gl.Current());
  qk::BOOL made = qk::TRUE_;
  qk::DWORD error = 0;
  std::thread other([&] {
    made = w32::wglMakeCurrent(gl.Dc(), gl.Rc());
    error = w32::GetLastError();
    EXPECT_EQ(w32::wglGetCurrentContext(), nullptr);
  });
  other.join();
  EXPECT_EQ(made, qk::FALSE_);
  EXPECT_EQ(error, w32::ERROR_BUSY);
  EXPECT_EQ(w32::wglGetCurrentContext(), gl.Rc());
  EXPECT_EQ(w32::wglGetCurrentDC(), gl.Dc());
  // Released here, the other thread may take it.
  ASSERT_TRUE(w32::wglMakeCurrent(nullptr, nullptr));
  std::thread taker([&] {
    made = w32::wglMakeCurrent(gl.Dc(), gl.Rc());
    w32::wglMakeCurrent(nullptr, nullptr);
  });
  taker.join();
  EXPECT_EQ(made, qk::TRUE_);
  EXPECT_EQ(w32::wglMakeCurrent(gl.Dc(), reinterpret_cast<w32::HGLRC>(std::uintptr_t{0x7FFF0004})), qk::FALSE_);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_HANDLE);
}

TEST(Wgl, DibSectionHoldsTheFrame) {
  w32::HDC dc = w32::CreateCompatibleDC(nullptr);
  w32::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(w32::BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 64;
  info.bmiHeader.biHeight = 48;  // bottom row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = w32::BI_RGB;
  void* bits = nullptr;
  w32::HBITMAP dib = w32::CreateDIBSection(dc, &info, w32::DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  ASSERT_NE(bits, nullptr);
  w32::HGDIOBJ old = w32::SelectObject(dc, dib);
  w32::PIXELFORMATDESCRIPTOR want{};
  want.cDepthBits = 16;
  const int format = w32::ChoosePixelFormat(dc, &want);
  ASSERT_TRUE(w32::SetPixelFormat(dc, format, &want));
  EXPECT_EQ(w32::SetPixelFormat(dc, format == 1 ? 2 : 1, &want), qk::FALSE_);  // a format is set once
  w32::HGLRC rc = w32::wglCreateContext(dc);
  ASSERT_NE(rc, nullptr);
  ASSERT_TRUE(w32::wglMakeCurrent(dc, rc));
  DrawTriangle();
  ASSERT_TRUE(w32::wglMakeCurrent(nullptr, nullptr));
  // Rebuild the frame from the bits (bottom row first, BGR, rows of 192 bytes).
  const auto* p = static_cast<const std::uint8_t*>(bits);
  QImage fromBits(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const std::uint8_t* px = p + static_cast<std::size_t>(47 - y) * 192 + static_cast<std::size_t>(x) * 3;
      fromBits.setPixel(x, y, qRgb(px[2], px[1], px[0]));
    }
  qkgl_test::ExpectGolden3D("triangle", fromBits);
  EXPECT_EQ(fromBits.pixel(32, 24), 0xFFFF0000u);
  EXPECT_TRUE(vtest::SameImage(w32::GetBitmapImage(dib)->convertToFormat(QImage::Format_RGB32), fromBits));
  EXPECT_TRUE(w32::wglDeleteContext(rc));
  w32::SelectObject(dc, old);
  w32::DeleteObject(dib);
  w32::DeleteDC(dc);
  info.bmiHeader.biBitCount = 8;
  EXPECT_EQ(w32::CreateDIBSection(nullptr, &info, w32::DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(Wgl, ProcAddressOnlyForAdvertisedVendors) {
  EXPECT_EQ(w32::wglGetProcAddress("glBindBufferARB"), nullptr);  // nothing current
  OffscreenContext gl(8, 8);
  ASSERT_TRUE(gl.Current());
  EXPECT_NE(w32::wglGetProcAddress("glBindBufferARB"), nullptr);
  EXPECT_NE(w32::wglGetProcAddress("glBindBuffer"), nullptr);
  // Mesa hands out a stub for any name; no "GL_QQX_" extension exists.
  EXPECT_EQ(w32::wglGetProcAddress("glBindBufferQQX"), nullptr);
}

}  // namespace
