// Under a private X display: a program (this one, started with
// --show-frame) swaps one OpenGL frame in the view of a window from a
// render thread, and the real window on the screen shows it: its
// screenshot equals the golden of the headless context tests, with and
// without a window manager, and the frame lies in a native child window
// over the view. A window laid over the frame and taken away again (as a
// menu closes over a 3D view) leaves the frame as it was: the exposed
// part shows the frame, not the pixels of the window that was there. The
// window hidden and shown again (the key H) shows in a new native window,
// and a frame swapped through the device context taken before lies in it. A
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
#include "views/vcore.h"
#include "views/view.h"
#include "views/vwin.h"

namespace {

constexpr char kShowFrame[] = "--show-frame";
constexpr char kShowCoveredFrame[] = "--show-covered-frame";
constexpr char kTitle[] = "OpenGL frame";
// What the program prints once the frame is swapped, then the view's place
// in the window's client area.
constexpr char kSwapped[] = "swapped";
// What the program prints for each press that reaches the cover.
constexpr char kPressed[] = "cover pressed";
// What it prints once the key H hid the window, showed it again and a
// frame was swapped anew.
constexpr char kSwappedAgain[] = "shown again";

// Draws and swaps one frame from a render thread, as the 3D views do; true
// when it was swapped.
bool SwapFrame(w32::HDC dc, w32::HGLRC rc) {
  bool swapped = false;
  std::thread render([&] {
    if (!w32::wglMakeCurrent(dc, rc)) return;
    qkgl_test::DrawTriangle();
    swapped = w32::SwapBuffers(dc) != qk::FALSE_;
    w32::wglMakeCurrent(nullptr, nullptr);
  });
  render.join();
  return swapped;
}

// Sees the keys routed to the window: H hides it, shows it again and swaps
// a frame through the context the window had before.
class CHideShowKey : public view::CEventHandler {
 public:
  CHideShowKey(vwin::CWindow& window, w32::HDC dc, w32::HGLRC rc) : window_(window), dc_(dc), rc_(rc) {}
  void ReceiveEvent(vcore::TEvent* event) override {
    if (event->Kind != vcore::evKeyDown || vcore::KeyVirtual(event->Code) != 'H') return;
    StopEvent(event);
    window_.Hide();
    window_.Show();
    if (SwapFrame(dc_, rc_)) {
      std::printf("%s\n", kSwappedAgain);
      std::fflush(stdout);
    }
  }

 private:
  vwin::CWindow& window_;
  w32::HDC dc_;
  w32::HGLRC rc_;
};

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
  if (!SwapFrame(dc, rc)) return 4;
  std::int32_t x = 0, y = 0;
  w.pane.PosInTop(x, y);
  std::printf("%s %d %d\n", kSwapped, x, y);
  std::fflush(stdout);
  CHideShowKey key(w.win, dc, rc);
  view::RegisterEventHook(&key, vcore::evKeyDown);
  const int code = view::Run();
  view::ForgetEventHook(&key);
  w32::ReleaseDC(hwnd, dc);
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
  const std::string place = "64x48+" + std::to_string(x) + "+" + std::to_string(y);
  auto frameChild = [&](desktop::TWindow top) -> desktop::TWindow {
    std::string children;
    if (X.Run({"xwininfo", "-children", "-id", std::to_string(top)}, &children) != 0) return 0;
    const std::size_t at = children.find(place);
    if (at == std::string::npos) return 0;
    return std::stoul(children.substr(children.rfind('\n', at) + 1), nullptr, 16);
  };
  const desktop::TWindow child = frameChild(window);
  ASSERT_NE(0u, child) << "no child window at " << place;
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

  // Hidden and shown again: a new native window, and the frame in a child
  // of it.
  ASSERT_TRUE(X.Activate(window));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == window; }, 10000));
  ASSERT_TRUE(X.Key("h"));
  ASSERT_TRUE(p.WaitOutput(kSwappedAgain)) << p.Out() << p.Err();
  const desktop::TWindow again = X.WaitWindow(kTitle, p.Pid());
  ASSERT_NE(0u, again) << p.Err();
  EXPECT_NE(window, again);
  desktop::TWindow newChild = 0;
  ASSERT_TRUE(desktop::WaitUntil([&] { return (newChild = frameChild(again)) != 0; }, 10000))
      << "no frame window in the window shown again";
  const desktop::fs::path againFile = Folder / "child_again.png";
  ASSERT_TRUE(X.ScreenshotWindow(newChild, againFile));
  qkgl_test::ExpectGolden3D(
      "triangle", QImage(QString::fromStdString(againFile.string())).convertToFormat(QImage::Format_RGB32));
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
