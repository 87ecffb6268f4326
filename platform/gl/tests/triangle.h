// For the context tests: the one scene whose picture is the golden
// "triangle" (a red triangle on blue, 64 x 48 pixels), and a window with a
// view of that size to show it in, and a view that may lie over it. GUI
// thread.
#pragma once

#include <QImage>

#include <functional>

#include "qkgl/gltest.h"
#include "qkgl/wgl.h"
#include "views/vtest.h"
#include "views/vwin.h"

namespace qkgl_test {

inline void DrawTriangle() {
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

// A rendering context on a window context, whose format (double
// buffered, 24 depth bits) it sets; null when that fails.
inline w32::HGLRC MakeWindowContext(w32::HDC dc) {
  w32::PIXELFORMATDESCRIPTOR want{};
  want.nSize = sizeof want;
  want.nVersion = 1;
  want.dwFlags = w32::PFD_DRAW_TO_WINDOW | w32::PFD_SUPPORT_OPENGL | w32::PFD_DOUBLEBUFFER;
  want.cDepthBits = 24;
  const int format = w32::ChoosePixelFormat(dc, &want);
  if (format == 0 || !w32::SetPixelFormat(dc, format, &want)) return nullptr;
  return w32::wglCreateContext(dc);
}

// A view of one colour (kCoverColour) that takes mouse presses, telling
// onPress of each.
inline constexpr QRgb kCoverColour = 0xFFFF00FFu;
class Cover : public view::CView {
 public:
  Cover() { MakeOwnContext(0)->PaperColor = vgr::MakeRGB(255, 0, 255); }
  void ReceiveEvent(vcore::TEvent* e) override {
    if (e->Kind == vcore::evMouseDown) {
      if (onPress) onPress();
      StopEvent(e);
      return;
    }
    view::CView::ReceiveEvent(e);
  }
  std::function<void()> onPress;
};

// A window holding a view of 64 x 48 at (10, 12) of its client area; the
// cover, once laid, lies in front of the view's right half (its columns
// from kCoveredFrom on) and reaches past it.
inline constexpr int kCoveredFrom = 32;
struct GLWindow {
  vwin::CWindow win;
  view::CView pane;
  Cover cover;
  explicit GLWindow(const char* title = "3D") {
    win.Init(vcore::TRect{40, 40, 120, 100}, vwin::wsTitle | vwin::wsFrame, title);
    pane.Init(vcore::TRect{10, 12, 64, 48});
    win.Register(&pane);
  }
  void LayCover() {
    cover.Init(vcore::TRect{10 + kCoveredFrom, 12, 40, 48});
    win.RegisterFirst(&cover);
  }
  // The view's part of the window's picture.
  QImage PanePicture() {
    const QImage all = vtest::WindowImage(&win);
    std::int32_t x = 0, y = 0;
    if (!pane.PosInTop(x, y)) return QImage();
    return all.copy(x, y, pane.Rect.w, pane.Rect.h);
  }
};

}  // namespace qkgl_test
