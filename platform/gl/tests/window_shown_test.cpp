// Under a private X display: a program (this one, started with
// --show-frame) swaps one OpenGL frame in the view of a window from a
// render thread, and the real window on the screen shows it: its
// screenshot equals the golden of the headless context tests, with and
// without a window manager, and the frame lies in a native child window
// over the view. A window laid over the frame and taken away again (as a
// menu closes over a 3D view) leaves the frame as it was: the exposed
// part shows the frame, not the pixels of the window that was there.
#include <gtest/gtest.h>

#include <QImage>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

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
  if (rc == nullptr) return 4;
  // A render thread draws and swaps, as the 3D views do.
  bool swapped = false;
  std::thread render([&] {
    if (!w32::wglMakeCurrent(dc, rc)) return;
    qkgl_test::DrawTriangle();
    swapped = w32::SwapBuffers(dc) != qk::FALSE_;
    w32::wglMakeCurrent(nullptr, nullptr);
  });
  render.join();
  w32::ReleaseDC(hwnd, dc);
  if (!swapped) return 5;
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

  // The frame's own native window: a child of the top-level window at the
  // view's place, of the view's size, holding the frame itself.
  std::string children;
  ASSERT_EQ(X.Run({"xwininfo", "-children", "-id", std::to_string(window)}, &children), 0);
  const std::string place = "64x48+" + std::to_string(x) + "+" + std::to_string(y);
  const std::size_t at = children.find(place);
  ASSERT_NE(at, std::string::npos) << children;
  const std::size_t line = children.rfind('\n', at) + 1;
  const desktop::TWindow child = std::stoul(children.substr(line), nullptr, 16);
  const desktop::fs::path childFile = Folder / "child.png";
  ASSERT_TRUE(X.ScreenshotWindow(child, childFile));
  qkgl_test::ExpectGolden3D(
      "triangle", QImage(QString::fromStdString(childFile.string())).convertToFormat(QImage::Format_RGB32));

  // Another program's window over the frame's right half, then gone.
  const auto top = X.Geometry(window);
  ASSERT_TRUE(top);
  const std::string over = "80x80+" + std::to_string(top->X + x + 32) + "+" + std::to_string(top->Y + y - 16);
  desktop::CProgram& cover = Start("/usr/bin/xmessage", {"-geometry", over, "-bg", "magenta", "OOOOOOOO"});
  auto frameShown = [&] {
    if (!X.ScreenshotWindow(child, childFile)) return false;
    shown = QImage(QString::fromStdString(childFile.string())).convertToFormat(QImage::Format_RGB32);
    return vtest::SameImage(shown, golden, qkgl_test::k3DChannelTolerance, qkgl_test::k3DPixelShare);
  };
  ASSERT_TRUE(desktop::WaitUntil([&] { return !frameShown(); })) << "the window over the frame does not show";
  cover.Signal(SIGTERM);
  cover.Wait();
  EXPECT_TRUE(desktop::WaitUntil(frameShown, 10000)) << "the exposed part keeps the other window's pixels";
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
