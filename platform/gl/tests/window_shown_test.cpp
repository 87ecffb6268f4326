// Under a private X display: a program (this one, started with
// --show-frame) swaps one OpenGL frame in the view of a window, and the
// real window on the screen shows it: its screenshot equals the golden of
// the headless context tests, with and without a window manager.
#include <gtest/gtest.h>

#include <QImage>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "desktop_fixture.h"
#include "qkgl/gltest.h"
#include "triangle.h"
#include "views/view.h"

namespace {

constexpr char kShowFrame[] = "--show-frame";
constexpr char kTitle[] = "OpenGL frame";
// What the program prints once the frame is swapped, then the view's place
// in the window's client area.
constexpr char kSwapped[] = "swapped";

// The program's other part: the window with one swapped frame, open until
// it is ended.
int ShowFrame() {
  if (!view::Init_()) return 2;
  view::CBackground bg;
  qkgl_test::GLWindow w(kTitle);
  bg.Register(&w.win);
  w.win.SetWinTitle(kTitle);  // the screen window's name
  w.PanePicture();  // painted once, so that the frame is not painted over
  const w32::HWND hwnd = w.pane.GetWndHandle();
  w32::HDC dc = w32::GetDC(hwnd);
  w32::PIXELFORMATDESCRIPTOR want{};
  want.nSize = sizeof want;
  want.nVersion = 1;
  want.dwFlags = w32::PFD_DRAW_TO_WINDOW | w32::PFD_SUPPORT_OPENGL | w32::PFD_DOUBLEBUFFER;
  want.cDepthBits = 24;
  const int format = w32::ChoosePixelFormat(dc, &want);
  if (format == 0 || !w32::SetPixelFormat(dc, format, &want)) return 3;
  w32::HGLRC rc = w32::wglCreateContext(dc);
  if (rc == nullptr || !w32::wglMakeCurrent(dc, rc)) return 4;
  qkgl_test::DrawTriangle();
  w32::SwapBuffers(dc);
  w32::wglMakeCurrent(nullptr, nullptr);
  w32::ReleaseDC(hwnd, dc);
  std::int32_t x = 0, y = 0;
  w.pane.PosInTop(x, y);
  std::printf("%s %d %d\n", kSwapped, x, y);
  std::fflush(stdout);
  const int code = view::Run();
  w32::wglDeleteContext(rc);
  return code;
}

class GLWindowShown : public desktop::CDesktopTest {};

TEST_P(GLWindowShown, TheSwappedFrameIsOnTheScreen) {
  desktop::CProgram& p = Start("/proc/self/exe", {kShowFrame},
                               {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "llvmpipe"}});
  ASSERT_TRUE(p.WaitOutput(kSwapped)) << p.Err();
  std::istringstream out(p.Out().substr(p.Out().find(kSwapped) + std::strlen(kSwapped)));
  int x = -1, y = -1;
  out >> x >> y;
  ASSERT_GE(x, 0);
  const desktop::TWindow window = X.WaitWindow(kTitle, p.Pid());
  ASSERT_NE(window, 0u) << p.Err();
  const QImage golden = vtest::LoadPng(std::string(QK_TEST_DATA_DIR) + "/golden/triangle.png");
  ASSERT_FALSE(golden.isNull());
  const desktop::fs::path file = Folder / "window.png";
  QImage shown;
  desktop::WaitUntil([&] {
    if (!X.ScreenshotWindow(window, file)) return false;
    shown = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32).copy(x, y, 64, 48);
    return vtest::SameImage(shown, golden, qkgl_test::k3DChannelTolerance, qkgl_test::k3DPixelShare);
  });
  qkgl_test::ExpectGolden3D("triangle", shown);
  p.Signal(SIGTERM);
}

QK_DESKTOP_CASES(GLWindowShown);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kShowFrame) == 0) return ShowFrame();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
