// A top-level window of the tests whose painting is the test's own: it
// fills its face white and runs what the test gives it. Pictures are the
// window's client area (of vtest::WindowImage), so the window's
// coordinates are the picture's.
//
// Threads: the GUI thread. Errors: none.
#pragma once

#include <QImage>

#include <functional>

#include "views/vgr.h"
#include "views/view.h"
#include "views/vtest.h"
#include "views/vview.h"
#include "views/vwin.h"

namespace vi_basic_test {

inline constexpr vgr::TColor kWindowFace = 0xFFFFFF;

class CPaintedWindow : public vwin::CWindow {
 public:
  std::function<void()> OnPaint;
  void PaintView() override {
    vgr::SetGCWriteMode(vgr::wmPaint);
    vgr::SetGCSolidPaper(true);
    vgr::SetGCPaperColor(kWindowFace);
    vgr::Rectangle(0, 0, Rect.w, Rect.h);
    if (OnPaint) OnPaint();
  }
};

struct TPaintedScene {
  view::CBackground Background;
  CPaintedWindow Window;

  TPaintedScene(std::int32_t width, std::int32_t height) {
    (void)view::Init_();
    Window.Init(vcore::TRect{0, 0, width, height}, 0, "test");
    Background.Register(&Window);
  }
  ~TPaintedScene() { Window.Done(); }
  // Paints what is pending and takes the picture of the client area.
  QImage Picture() {
    std::int32_t cx = 0, cy = 0;
    Window.GetClientOffset(cx, cy);
    const QImage whole = vtest::WindowImage(&Window);
    // The frame lies around the client area alike on every side but the
    // top, which may hold a title.
    return whole.copy(cx, cy, whole.width() - 2 * cx, whole.height() - cy - cx).convertToFormat(QImage::Format_RGB32);
  }
  // Runs the drawing in the window's graphics context, as an instrument
  // paints between its own paints.
  void Draw(const std::function<void()>& draw) {
    if (!Window.InitGC()) return;
    draw();
    Window.DoneGC();
  }
  // The window painted anew, whole.
  QImage Repainted() {
    Window.InvalidateView();
    return Picture();
  }
};

}  // namespace vi_basic_test
