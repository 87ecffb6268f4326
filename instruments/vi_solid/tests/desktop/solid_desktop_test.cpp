// The push button and the knob at a real desktop: the runtime host runs
// the fixture solid_desktop.qk in a window of a private X display, with
// and without a window manager, and real X clicks go through the 3D base's
// pick path: a click on the button's top face toggles it (its OnOutput in
// the log with TRUE, then FALSE), and a click on the knob's face left of
// its centre turns it to the value of the sector under the pointer (its
// OnOutput in the log with a value within the range's first half).
#include <signal.h>

#include <cstdlib>
#include <string>

#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPanelW = 200, kPanelH = 100;
// Centres of the two views in the panel's window.
constexpr int kButtonX = 50, kButtonY = 50, kKnobX = 150, kKnobY = 50;
// Left of the knob's centre, on its top face (radius 0.8 of the view's half width).
constexpr int kKnobLeft = 20;

class SolidDesktop : public desktop::CDesktopTest {};

TEST_P(SolidDesktop, ClicksPushTheButtonAndTurnTheKnob) {
  const fs::path app = Folder / "app" / "solid_desktop.qk";
  fs::create_directories(app.parent_path());
  fs::copy_file(fs::path(QK_TEST_DATA_DIR) / "solid_desktop.qk", app);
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
  const auto log = [&] { return run.Out() + run.Err(); };
  const auto count = [&](const std::string& line) {
    const std::string all = log();
    std::size_t n = 0;
    for (std::size_t p = all.find(line); p != std::string::npos; p = all.find(line, p + 1))
      ++n;
    return n;
  };
  // The start writes the initial values (the knob's OnOutput too).
  ASSERT_TRUE(desktop::WaitUntil([&] { return count("] turn OnOutput") >= 1; })) << log();
  // The first frames are drawn before the picks can find the faces.
  (void)desktop::WaitUntil([] { return false; }, 1500);
  ASSERT_TRUE(X.Click(at.X + kButtonX, at.Y + kButtonY));
  EXPECT_TRUE(desktop::WaitUntil([&] {
    return count("] push OnOutput TRUE") + count("] push OnOutput true") >= 1;
  })) << log();
  (void)desktop::WaitUntil([] { return false; }, 500);
  ASSERT_TRUE(X.Click(at.X + kButtonX, at.Y + kButtonY));
  EXPECT_TRUE(desktop::WaitUntil([&] {
    return count("] push OnOutput FALSE") + count("] push OnOutput false") >= 2;
  })) << log();
  const std::size_t turns = count("] turn OnOutput");
  ASSERT_TRUE(X.Click(at.X + kKnobX - kKnobLeft, at.Y + kKnobY));
  ASSERT_TRUE(desktop::WaitUntil([&] { return count("] turn OnOutput") > turns; })) << log();
  // The sector left of the centre lies at 180 degrees: a third of the range.
  const std::string all = log();
  const std::size_t p = all.rfind("] turn OnOutput");
  const double value = std::atof(all.c_str() + p + std::string("] turn OnOutput").size());
  EXPECT_NEAR(value, 100.0 / 6, 2.0) << all.substr(p, 40);
  run.Signal(SIGTERM);
  EXPECT_EQ(0, run.Wait()) << run.Err();
  if (HasFailure()) X.Screenshot(Folder / "screen.png");
}

QK_DESKTOP_CASES(SolidDesktop);

} // namespace
