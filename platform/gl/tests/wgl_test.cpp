// The rendering contexts on llvmpipe, headless: formats, drawing read back,
// shared display lists, contexts busy on another thread, DIB sections,
// and contexts on the window of a view whose frames become its picture.
#include "qkgl/gltest.h"
#include "triangle.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "views/view.h"
#include "views/vtest.h"
#include "views/vwin.h"
#include "w32/errors.h"

namespace {

using qkgl_test::DrawTriangle;
using qkgl_test::GLWindow;
using qkgl_test::OffscreenContext;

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
  // Read while the context is current: a blit and GetDIBits see the frame.
  w32::HDC copy = w32::CreateCompatibleDC(nullptr);
  w32::HBITMAP copyBitmap = w32::CreateCompatibleBitmap(copy, 64, 48);
  w32::HGDIOBJ copyOld = w32::SelectObject(copy, copyBitmap);
  ASSERT_TRUE(w32::BitBlt(copy, 0, 0, 64, 48, dc, 0, 0, w32::SRCCOPY));
  qkgl_test::ExpectGolden3D("triangle", w32::GetBitmapImage(copyBitmap)->convertToFormat(QImage::Format_RGB32));
  w32::BITMAPINFO query{};
  EXPECT_EQ(w32::GetDIBits(dc, dib, 0, 48, nullptr, &query, w32::DIB_RGB_COLORS), 48);
  EXPECT_EQ(query.bmiHeader.biWidth, 64);
  EXPECT_EQ(query.bmiHeader.biBitCount, 32);
  std::vector<std::uint8_t> rows(64 * 4 * 48);
  EXPECT_EQ(w32::GetDIBits(dc, dib, 0, 48, rows.data(), &query, w32::DIB_RGB_COLORS), 48);
  QImage fromRows(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const std::uint8_t* px = rows.data() + static_cast<std::size_t>(47 - y) * 256 + static_cast<std::size_t>(x) * 4;
      fromRows.setPixel(x, y, qRgb(px[2], px[1], px[0]));
    }
  qkgl_test::ExpectGolden3D("triangle", fromRows);
  w32::SelectObject(copy, copyOld);
  w32::DeleteObject(copyBitmap);
  w32::DeleteDC(copy);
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
  // What the owner writes into the bits is what a blit then reads: the
  // bottom-left pixel (first in the bits) made green.
  auto* writable = static_cast<std::uint8_t*>(bits);
  writable[0] = 0;
  writable[1] = 255;
  writable[2] = 0;
  w32::HDC target = w32::CreateCompatibleDC(nullptr);
  w32::HBITMAP targetBitmap = w32::CreateCompatibleBitmap(target, 64, 48);
  w32::HGDIOBJ targetOld = w32::SelectObject(target, targetBitmap);
  ASSERT_TRUE(w32::BitBlt(target, 0, 0, 64, 48, dc, 0, 0, w32::SRCCOPY));
  EXPECT_EQ(w32::GetBitmapImage(targetBitmap)->pixel(0, 47), 0xFF00FF00u);
  EXPECT_EQ(w32::GetBitmapImage(targetBitmap)->pixel(32, 24), 0xFFFF0000u);
  w32::SelectObject(target, targetOld);
  w32::DeleteObject(targetBitmap);
  w32::DeleteDC(target);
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

// A context on a window context of its view: the format set on one
// context of a window holds for the next, a frame reaches the window only
// through SwapBuffers, and the swapped frame is the view's part of the
// window's picture, also when another thread renders and swaps.
TEST(WglWindow, SwappedFramesAreTheViewsPicture) {
  ASSERT_TRUE(view::Init_());
  view::CBackground bg;
  GLWindow w;
  bg.Register(&w.win);
  const w32::HWND hwnd = w.pane.GetWndHandle();
  ASSERT_NE(hwnd, nullptr);
  const QImage before = w.PanePicture();

  w32::HDC dc = w32::GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(w32::WindowFromDC(dc), hwnd);
  w32::PIXELFORMATDESCRIPTOR want{};
  want.nSize = sizeof want;
  want.nVersion = 1;
  want.dwFlags = w32::PFD_DRAW_TO_WINDOW | w32::PFD_SUPPORT_OPENGL | w32::PFD_DOUBLEBUFFER;
  want.cDepthBits = 24;
  want.cStencilBits = 8;
  const int format = w32::ChoosePixelFormat(dc, &want);
  ASSERT_GT(format, 0);
  ASSERT_TRUE(w32::SetPixelFormat(dc, format, &want));
  w32::HGLRC rc = w32::wglCreateContext(dc);
  ASSERT_NE(rc, nullptr);
  EXPECT_EQ(w32::ReleaseDC(hwnd, dc), 1);

  // The next context of the window has its format.
  dc = w32::GetDC(hwnd);
  EXPECT_EQ(w32::GetPixelFormat(dc), format);
  ASSERT_TRUE(w32::wglMakeCurrent(dc, rc));
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);  // the buffer has the view's size
  EXPECT_EQ(viewport[3], 48);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(w32::wglMakeCurrent(nullptr, nullptr));
  EXPECT_TRUE(vtest::SameImage(w.PanePicture(), before));  // never swapped: not shown

  ASSERT_TRUE(w32::wglMakeCurrent(dc, rc));
  DrawTriangle();
  ASSERT_TRUE(w32::SwapBuffers(dc));
  ASSERT_TRUE(w32::wglMakeCurrent(nullptr, nullptr));
  qkgl_test::ExpectGolden3D("triangle", w.PanePicture());
  const QImage all = vtest::WindowImage(&w.win);
  std::int32_t px = 0, py = 0;
  ASSERT_TRUE(w.pane.PosInTop(px, py));
  EXPECT_NE(all.pixel(px - 1, py), 0xFF0000FFu);  // only the view's part changed

  // A render thread draws and swaps on the context taken here; the GUI
  // thread shows the frame when its loop runs.
  std::thread render([&] {
    if (!w32::wglMakeCurrent(dc, rc)) return;
    glClearColor(1, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    w32::SwapBuffers(dc);
    w32::wglMakeCurrent(nullptr, nullptr);
  });
  render.join();
  EXPECT_TRUE(vtest::PumpUntil([&] { return w.PanePicture().pixel(32, 24) == 0xFFFFFF00u; }));

  EXPECT_EQ(w32::ReleaseDC(nullptr, dc), 0);  // not a context of that window
  EXPECT_EQ(w32::ReleaseDC(hwnd, dc), 1);
  EXPECT_TRUE(w32::wglDeleteContext(rc));
  w.win.Done();
}

// A view in front of the 3D view keeps its pixels when a frame is swapped,
// as it does when the window paints: the frame shows only where nothing
// lies over the view.
TEST(WglWindow, AFrameShowsOnlyWhereNoViewLiesOverIt) {
  ASSERT_TRUE(view::Init_());
  view::CBackground bg;
  GLWindow w;
  bg.Register(&w.win);
  w.LayCover();
  const w32::HWND hwnd = w.pane.GetWndHandle();
  w.PanePicture();  // painted once
  w32::HDC dc = w32::GetDC(hwnd);
  w32::HGLRC rc = qkgl_test::MakeWindowContext(dc);
  ASSERT_NE(rc, nullptr);
  ASSERT_TRUE(w32::wglMakeCurrent(dc, rc));
  DrawTriangle();
  ASSERT_TRUE(w32::SwapBuffers(dc));
  ASSERT_TRUE(w32::wglMakeCurrent(nullptr, nullptr));
  const QImage shown = w.PanePicture();
  const QImage golden = vtest::LoadPng(std::string(QK_TEST_DATA_DIR) + "/golden/triangle.png");
  ASSERT_FALSE(golden.isNull());
  EXPECT_TRUE(vtest::SameImage(shown.copy(0, 0, qkgl_test::kCoveredFrom, 48),
                               golden.copy(0, 0, qkgl_test::kCoveredFrom, 48), qkgl_test::k3DChannelTolerance,
                               qkgl_test::k3DPixelShare));
  int coverPoints = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = qkgl_test::kCoveredFrom; x < 64; ++x) coverPoints += shown.pixel(x, y) == qkgl_test::kCoverColour;
  EXPECT_EQ((64 - qkgl_test::kCoveredFrom) * 48, coverPoints) << "the frame is painted over the view in front";
  EXPECT_EQ(w32::ReleaseDC(hwnd, dc), 1);
  EXPECT_TRUE(w32::wglDeleteContext(rc));
  w.win.Done();
}

TEST(WglWindow, OnlyAViewsWindowHasAWindowContext) {
  ASSERT_TRUE(view::Init_());
  w32::SetLastError(0);
  EXPECT_EQ(w32::GetDC(nullptr), nullptr);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(w32::GetDC(reinterpret_cast<w32::HWND>(std::uintptr_t{0x7FFF0010})), nullptr);
  GLWindow w;
  const w32::HWND hwnd = w.pane.GetWndHandle();
  w32::HDC got = nullptr;
  std::thread other([&] { got = w32::GetDC(hwnd); });  // views belong to the GUI thread
  other.join();
  EXPECT_EQ(got, nullptr);
  w32::HDC dc = w32::GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  std::int32_t width = 0, height = 0;
  ASSERT_TRUE(w32::GetDCExtent(dc, width, height));
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 48);
  EXPECT_EQ(w32::ReleaseDC(hwnd, dc), 1);
  EXPECT_EQ(w32::ReleaseDC(hwnd, dc), 0);  // given back already
}

}  // namespace
