// The water at a real desktop: the runtime host runs the fixture
// solidkit_desktop.qk in a window of a private X display, with and
// without a window manager. Two quiet waters stand still; a real X click
// on the right one goes through the 3D base's pick pass to the grid's cell
// under the pointer and drops a ripple there: the screen changes around
// the click, spreading from it, while the left water stays as it was.
#include <signal.h>

#include <string>

#include "desktop_fixture.h"
#include "pictures.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPanelW = 260, kPanelH = 130;
// The two views in the panel's window.
constexpr int kLeftX = 5, kRightX = 135, kViewY = 5, kViewSide = 120;
// The click: a quarter into the right view, half way down.
constexpr int kClickX = kRightX + kViewSide / 4, kClickY = kViewY + kViewSide / 2;
// The box around the click the first rings stay in.
constexpr int kNear = 24;

class WaterDesktop : public desktop::CDesktopTest {};

TEST_P(WaterDesktop, AClickDropsARippleWhereItHits) {
  const fs::path app = Folder / "app" / "solidkit_desktop.qk";
  fs::create_directories(app.parent_path());
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "solidkit_desktop.qk", app);
  desktop::CProgram& run =
      Start(QK_DESKTOP_QK5RUN, {"--stop-after", "240", app.string()}, {{"TZ", "UTC"}});
  desktop::TRect at;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (desktop::TWindow w : X.FindWindows("^$", run.Pid())) {
      const auto g = X.Geometry(w);
      if (g && g->Width == kPanelW && g->Height == kPanelH) {
        at = *g;
        return true;
      }
    }
    return false;
  })) << run.Out()
      << run.Err();
  // Both waters drawn (their surface, neither the panel's white nor a view
  // not drawn yet) and still: two pictures apart are the same.
  const auto drawn = [&](const QImage& p, int viewX) {
    const int g = qGray(p.pixel(at.X + viewX + kViewSide / 2, at.Y + kClickY));
    return g > 40 && g < 240;
  };
  QImage before;
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "still.png", [&](const QImage& p) {
    const bool same = !before.isNull() && drawn(p, kLeftX) && drawn(p, kRightX) &&
                      desktop_test::DifferingPoints(before, p, at.X, at.Y, kPanelW, kPanelH) == 0;
    before = p;
    return same;
  })) << run.Out() << run.Err();
  ASSERT_TRUE(X.Click(at.X + kClickX, at.Y + kClickY));
  // The ripple shows around the click first.
  QImage after;
  EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "rippled.png", [&](const QImage& p) {
    after = p;
    return desktop_test::DifferingPoints(before, p, at.X + kClickX - kNear, at.Y + kClickY - kNear,
                                         2 * kNear, 2 * kNear) > 0;
  })) << run.Out() << run.Err();
  // The far side of the right water has not moved yet, nor has the left.
  EXPECT_EQ(desktop_test::DifferingPoints(before, after, at.X + kRightX + kViewSide - 20,
                                          at.Y + kClickY - 10, 15, 20),
            0);
  EXPECT_EQ(desktop_test::DifferingPoints(before, after, at.X + kLeftX, at.Y + kViewY, kViewSide,
                                          kViewSide),
            0);
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(WaterDesktop);

} // namespace
