// A menu of the environment that opens over the plant's 3D views on the
// visual page and closes again leaves no pixels of its own on them: the
// part of the gl_pointer's view it covered shows the view's frame as it was
// before the menu opened (screenshots before, with and after the menu, on
// a bare X display and under openbox).
//
// Where things are: plant_tree.h (the tree's eyes), screen.h (the work area);
// the menu bar's "Aplikace" (points of the window), whose menu opens down
// over the work area's left part; the gl_pointer's view in the main panel.
#include <signal.h>

#include <algorithm>

#include "plant_tree.h"
#include "testkit/example_files.h"

namespace menu_over_3d_desktop {

namespace fs = std::filesystem;
namespace dt = desktop_test;

using desktop_test::kAppMenuX;
using desktop_test::kAppMenuY;
constexpr int kView3d = 6;
constexpr int kPointerX = 10, kPointerY = 34, kPointerSize = 200;
// A point of the gl_pointer's black dial (main panel's points).
constexpr int kDialX = 100, kDialY = 150;

class MenuOver3D : public desktop::CDesktopTest {};

TEST_P(MenuOver3D, AClosedMenuLeavesTheViewsFrameAsItWas) {
  testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", Folder / "app");
  fs::remove(Folder / "app" / "plant.sqlite");
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "300", (Folder / "app" / "plant.qk").string()});
  desktop::TWindow main = 0;
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(dt::WaitMainWindow(X, qk5, Folder, main, at));
  ASSERT_NO_FATAL_FAILURE(dt::ToVisualPage(X, at, Folder)) << qk5.Err();
  // Only the 3D panel shown, once its views have their frames.
  ASSERT_NO_FATAL_FAILURE(dt::OpenMainBranch(X, at, Folder));
  for (int i = 0; i < kView3d; ++i) ASSERT_TRUE(dt::ToggleEye(X, at, Folder, i)) << dt::kPlantPanels[i] << "'s eye";
  ASSERT_TRUE(dt::WaitScreen(X, Folder / "frames.png", [&](const QImage& p) {
    return qGray(p.pixel(at.X + dt::kAreaX + kDialX, at.Y + dt::kAreaY + kDialY)) < 40;
  })) << "the gl_pointer shows no frame";
  const QImage before = dt::Settled(X, Folder);
  ASSERT_FALSE(before.isNull());
  before.save(QString::fromStdString((Folder / "before.png").string()));

  // The menu, and the part of the view it covers.
  const std::vector<desktop::TWindow> windows = X.FindWindows(".*", qk5.Pid());
  ASSERT_TRUE(X.Click(at.X + kAppMenuX, at.Y + kAppMenuY));
  const desktop::TWindow menu = X.WaitNewWindow(windows, qk5.Pid());
  ASSERT_NE(0u, menu) << "no menu opened";
  ASSERT_TRUE(X.WaitSteady(menu));
  const auto m = X.Geometry(menu);
  ASSERT_TRUE(m);
  const int viewX = at.X + dt::kAreaX + kPointerX, viewY = at.Y + dt::kAreaY + kPointerY;
  const int x0 = std::max(m->X, viewX), y0 = std::max(m->Y, viewY);
  const int x1 = std::min(m->X + m->Width, viewX + kPointerSize), y1 = std::min(m->Y + m->Height, viewY + kPointerSize);
  ASSERT_TRUE(x0 < x1 && y0 < y1) << "the menu does not lie over the gl_pointer";
  auto covered = [&](const QImage& p) { return dt::DifferingPoints(p, before, x0, y0, x1 - x0, y1 - y0); };
  ASSERT_TRUE(dt::WaitScreen(X, Folder / "menu.png", [&](const QImage& p) { return covered(p) > 0; }))
      << "the menu does not show over the view";

  // Closed: the covered part is the frame again.
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(menu); })) << "the menu did not close";
  EXPECT_TRUE(dt::WaitScreen(X, Folder / "after.png", [&](const QImage& p) { return covered(p) == 0; }, 10000))
      << "the menu's pixels stay on the view (" << covered(dt::Shot(X, Folder / "after.png")) << " points; see "
      << Folder / "after.png" << ")";
  // The hidden panels changed the application: the stop keeps it in the
  // recovery file and ends.
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(MenuOver3D);

}  // namespace menu_over_3d_desktop
