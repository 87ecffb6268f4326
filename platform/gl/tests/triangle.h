// For the context tests: the one scene whose picture is the golden
// "triangle" (a red triangle on blue, 64 x 48 pixels), and a window with a
// view of that size to show it in. GUI thread.
#pragma once

#include <QImage>

#include "qkgl/gltest.h"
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

// A window holding a view of 64 x 48 at (10, 12) of its client area.
struct GLWindow {
  vwin::CWindow win;
  view::CView pane;
  explicit GLWindow(const char* title = "3D") {
    win.Init(vcore::TRect{40, 40, 120, 100}, vwin::wsTitle | vwin::wsFrame, title);
    pane.Init(vcore::TRect{10, 12, 64, 48});
    win.Register(&pane);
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
