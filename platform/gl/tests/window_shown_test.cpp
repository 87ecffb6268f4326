// Under a private X display: a program (this one, started with
// --show-frame) swaps one OpenGL frame in the view of a window from a
// render thread, and the real window on the screen shows it: its
// screenshot equals the golden of the headless context tests, with and
// without a window manager, and the frame lies in a native child window
// over the view. A window laid over the frame and taken away again (as a
// menu closes over a 3D view) leaves the frame as it was: the exposed
// part shows the frame, not the pixels of the window that was there. A
// view of the same window in front of the 3D view's right half (started
// with --show-covered-frame) shows over the frame, and a click on it
// reaches that view.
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
constexpr char kShowCoveredFrame[] = "--show-covered-frame";
constexpr char kTitle[] = "OpenGL frame";
// What the program prints once the frame is swapped, then the view's place
// in the window's client area.
constexpr char kSwapped[] = "swapped";
// What the program prints for each press that reaches the cover.
constexpr char kPressed[] = "cover pressed";

// The program's other part: the window with one swapped frame (with the
// cover in front of the view's right half when covered), open until it is
// ended.
int ShowFrame(bool covered) {
  if (!view::Init_()) return 2;
  view::CBackground bg;
  qkgl_test::GLWindow w(kTitle);
  bg.Register(&w.win);
  if (covered) {
    w.LayCover();
    w.cover.onPress = [] {
      std::printf("%s\n", kPressed);
      std::fflush(stdout);
    };
  }
  w.win.SetWinTitle(kTitle);  // the screen window's name
  w.PanePicture();  // painted once, so that the frame is not painted over
  const w32::HWND hwnd = w.pane.GetWndHandle();
  w32::HDC dc = w32::GetDC(hwnd);
  w32::HGLRC rc = qkgl_test::MakeWindowContext(dc);
  if (rc == nullptr) return 3;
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
  if (!swapped) return 4;
  std::int32_t x = 0, y = 0;
  w.pane.PosInTop(x, y);
  std::printf("%s %d %d\n", kSwapped, x, y);
  std::fflush(stdout);
  const int code = view::Run();
  w32::wglDeleteContext(rc);
  return code;
}

class GLWindowShown : public desktop::CDesktopTest {
 protected:
  // Starts the program in mode and reads the view's place in the window.
  desktop::CProgram& StartShowing(const char* mode, int& x, int& y) {
    desktop::CProgram& p =
        Start("/proc/self/exe", {mode}, {{"LIBGL_ALWAYS_SOFTWARE", "1"}, {"GALLIUM_DRIVER", "llvmpipe"}});
    if (!p.WaitOutput(kSwapped)) return p;
    std::istringstream out(p.Out().substr(p.Out().find(kSwapped) + std::strlen(kSwapped)));
    out >> x >> y;
    return p;
  }
};

TEST_P(GLWindowShown, TheSwappedFrameIsOnTheScreen) {
  int x = -1, y = -1;
  desktop::CProgram& p = StartShowing(kShowFrame, x, y);
  ASSERT_GE(x, 0) << p.Err();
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

TEST_P(GLWindowShown, AViewInFrontOfTheFrameShowsOverItAndTakesItsClicks) {
  int x = -1, y = -1;
  desktop::CProgram& p = StartShowing(kShowCoveredFrame, x, y);
  ASSERT_GE(x, 0) << p.Err();
  const desktop::TWindow window = X.WaitWindow(kTitle, p.Pid());
  ASSERT_NE(window, 0u) << p.Err();
  const QImage golden = vtest::LoadPng(std::string(QK_TEST_DATA_DIR) + "/golden/triangle.png");
  ASSERT_FALSE(golden.isNull());
  const int open = qkgl_test::kCoveredFrom;
  const QImage openPart = golden.copy(0, 0, open, 48);
  // The frame's left half where nothing covers it, the cover over the rest.
  const desktop::fs::path file = Folder / "window.png";
  QImage shown;
  auto asLaid = [&] {
    if (!X.ScreenshotWindow(window, file)) return false;
    shown = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32).copy(x, y, 64, 48);
    if (!vtest::SameImage(shown.copy(0, 0, open, 48), openPart, qkgl_test::k3DChannelTolerance,
                          qkgl_test::k3DPixelShare))
      return false;
    for (int yy = 0; yy < 48; ++yy)
      for (int xx = open; xx < 64; ++xx)
        if (shown.pixel(xx, yy) != qkgl_test::kCoverColour) return false;
    return true;
  };
  EXPECT_TRUE(desktop::WaitUntil(asLaid)) << "the frame shows over the view in front of it (" << file << ")";
  // The frame's native window is there, over the view's place.
  std::string children;
  ASSERT_EQ(X.Run({"xwininfo", "-children", "-id", std::to_string(window)}, &children), 0);
  EXPECT_NE(children.find("64x48+" + std::to_string(x) + "+" + std::to_string(y)), std::string::npos) << children;
  // A click on the covered part of the frame reaches the cover.
  const auto top = X.Geometry(window);
  ASSERT_TRUE(top);
  const std::size_t before = p.Out().size();
  ASSERT_TRUE(X.Click(top->X + x + open + 16, top->Y + y + 24));
  EXPECT_TRUE(desktop::WaitUntil([&] { return p.Out().find(kPressed, before) != std::string::npos; }))
      << "the click on the cover did not reach it: " << p.Out();
  p.Signal(SIGTERM);
}

QK_DESKTOP_CASES(GLWindowShown);

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], kShowFrame) == 0) return ShowFrame(false);
  if (argc > 1 && std::strcmp(argv[1], kShowCoveredFrame) == 0) return ShowFrame(true);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
