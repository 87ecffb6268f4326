// The environment's main window resized from outside, as a desktop's frame
// does: the window lays itself out to the new size, its page tabs and its
// status bar along the new bottom edge.
#include <signal.h>

#include "screen.h"

namespace {

class Resize : public desktop_test::CPlantTest {};

bool Grey(QRgb p) { return qRed(p) > 150 && qRed(p) < 240 && std::abs(qRed(p) - qBlue(p)) < 30; }

TEST_P(Resize, ThePagesTabsAndStatusBarFollowTheNewSize) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  const desktop::TWindow main = Main;
  const desktop::TRect at = At;
  constexpr int kWidth = 900, kHeight = 700;
  ASSERT_TRUE(X.Resize(main, kWidth, kHeight));
  ASSERT_TRUE(desktop::WaitUntil([&] {
    const auto g = X.Geometry(main);
    return g && g->Width == kWidth && g->Height == kHeight;
  }));
  // The status bar's face 10 points above the new bottom, the tab row's
  // 41 points above it; below and right of the window the bare screen.
  const bool laidOut = desktop_test::WaitScreen(X, Folder / "resized.png", [&](const QImage& p) {
    return Grey(p.pixel(at.X + 100, at.Y + kHeight - 10)) && Grey(p.pixel(at.X + kWidth - 30, at.Y + kHeight - 10)) &&
           Grey(p.pixel(at.X + kWidth - 200, at.Y + kHeight - 41)) && p.pixel(at.X + kWidth + 20, at.Y + 300) == qRgb(0, 0, 0) &&
           p.pixel(at.X + 100, at.Y + kHeight + 20) == qRgb(0, 0, 0);
  }, 20000);
  EXPECT_TRUE(laidOut) << "see " << (Folder / "resized.png");
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(Resize);

}  // namespace
