// The draw instrument at a real desktop: the runtime host runs the fixture
// draw_run.qk on a private X display, with and without a window manager,
// and real X input drives it. The screenshot shows the tank where the
// sequencer moved it; a click on the tank selects and clicks it, a second
// click only clicks it, and a press on the pipe starts the modal tracking
// whose moves the program's log shows in the drawing's zoomed coordinates
// until the release.
#include <signal.h>

#include <QImage>

#include <fstream>
#include <string>

#include "desktop_fixture.h"
#include "pictures.h"
#include "w32/codepage.h"

namespace {

namespace fs = std::filesystem;
using desktop_test::WaitScreen;

// The fixture's panel "scene" (240 x 180) and its draw instrument d at
// (10, 10), zoomed twice its drawing.
constexpr int kSceneW = 240, kSceneH = 180, kDrawX = 10, kDrawY = 10;
// The tank after the move (its paper 0, 128, 255), the pipe's line.
constexpr int kTankX = 75, kTankY = 55, kPipeX = 30, kPipeY = 20;
constexpr QRgb kTankPaper = qRgb(0, 128, 255);

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class DrawDesktop : public desktop::CDesktopTest {
 protected:
  fs::path CopyApplication() {
    const fs::path app = Folder / "app" / "draw_run.qk";
    fs::create_directories(app.parent_path());
    std::ofstream(app, std::ios::binary)
        << w32::Utf8ToCp1250(desktop::ReadFileText(fs::path(QK_TEST_DATA_DIR) / "draw_run.qk"));
    return app;
  }
};

TEST_P(DrawDesktop, ClicksSelectAndAPressTracksTheMouse) {
  const fs::path app = CopyApplication();
  desktop::CProgram& run = Start(QK_DESKTOP_QK5RUN, {"--stop-after", "240", app.string()}, {{"TZ", "UTC"}});
  desktop::TRect at;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
      const auto g = X.Geometry(w);
      if (g && g->Width == kSceneW && g->Height == kSceneH) {
        at = *g;
        return true;
      }
    }
    return false;
  })) << run.Out() << run.Err();
  const auto log = [&] { return run.Out() + run.Err(); };
  ASSERT_TRUE(desktop::WaitUntil([&] { return Count(log(), "end") > 0; })) << log();
  // The sequencer moved the tank: its paper where it went.
  ASSERT_TRUE(WaitScreen(X, Folder / "moved.png", [&](const QImage& p) {
    return p.pixel(at.X + kDrawX + kTankX, at.Y + kDrawY + kTankY) == kTankPaper;
  })) << log();

  // The tank (handle 2): selected and clicked, then only clicked.
  ASSERT_TRUE(X.Click(at.X + kDrawX + kTankX, at.Y + kDrawY + kTankY));
  ASSERT_TRUE(desktop::WaitUntil([&] { return Count(log(), "OnObjectClick 2") == 1; })) << log();
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.Click(at.X + kDrawX + kTankX, at.Y + kDrawY + kTankY));
  ASSERT_TRUE(desktop::WaitUntil([&] { return Count(log(), "OnObjectClick 2") == 2; })) << log();
  EXPECT_EQ(Count(log(), "OnObjectSelect 2"), 1u) << log();

  // The pipe answers TRUE: the tracking reports each move, zoomed twice,
  // until the button goes up.
  X.AfterDoubleClickTime();
  ASSERT_TRUE(X.MoveMouse(at.X + kDrawX + kPipeX, at.Y + kDrawY + kPipeY));
  ASSERT_TRUE(X.ButtonDown());
  ASSERT_TRUE(desktop::WaitUntil([&] { return Count(log(), "OnObjectClick 1") == 1; })) << log();
  ASSERT_TRUE(X.MoveMouse(at.X + kDrawX + 10, at.Y + kDrawY + 7));
  ASSERT_TRUE(desktop::WaitUntil([&] { return Count(log(), "OnModalMouseMove y 14") == 1; })) << log();
  ASSERT_TRUE(X.MoveMouse(at.X + kDrawX + 12, at.Y + kDrawY + 9));
  ASSERT_TRUE(desktop::WaitUntil([&] { return Count(log(), "OnModalMouseMove y 18") == 1; })) << log();
  EXPECT_EQ(Count(log(), "OnModalMouseMove x 20"), 1u) << log();
  ASSERT_TRUE(X.ButtonUp());
  // After the release a move is no tracking move (the program takes the
  // release before the motion that follows it).
  const std::size_t moves = Count(log(), "OnModalMouseMove");
  ASSERT_TRUE(X.MoveMouse(at.X + kDrawX + 40, at.Y + kDrawY + 40));
  EXPECT_TRUE(desktop::Never([&] { return Count(log(), "OnModalMouseMove") != moves; }, 300)) << log();

  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(DrawDesktop);

}  // namespace
