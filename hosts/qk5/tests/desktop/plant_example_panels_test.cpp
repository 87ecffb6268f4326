// The main job's plant (examples/plant) in qk5 on the private display: on
// the visual editor's page each of the tab switch's seven panels shows in
// turn, the others hidden by real clicks on their eyes in the instruments'
// tree. Each panel's picture differs from the others' and from the empty
// work area, the 3D panel's views show their frames, and the pictures are
// kept in the test's output (plant_panels/ in the test's folder of the
// build).
//
// Where things are (points of the window): the main panel's branch box in
// the tree; below it the tab switch's row, then the panels' rows in the
// order of the source, their eyes at kEyeX; the work area's origin, where
// the panels lie.
#include <signal.h>

#include <iostream>

#include "screen.h"

namespace plant_example_panels_desktop {

namespace fs = std::filesystem;

constexpr int kMainBranchX = 34, kMainBranchY = 120;
constexpr int kEyeX = 66, kFirstPanelY = 155, kPanelRowHeight = 17;
constexpr int kAreaX = 329, kAreaY = 72, kPanelWidth = 560, kPanelHeight = 354;
// The panels in the tree's order, and a point of the 3D panel inside the
// gl_pointer's black dial.
const char* const kPanels[] = {"settings", "operation", "schema", "history_panel", "trend_panel", "shift", "view3d"};
constexpr int kView3d = 6, kDialX = 100, kDialY = 150;

class PlantPanels : public desktop::CDesktopTest {
 protected:
  QImage Area(const QImage& screen) const { return screen.copy(at.X + kAreaX, at.Y + kAreaY, kPanelWidth, kPanelHeight); }
  // The eye of row i, as the screen shows it.
  QImage Eye(const QImage& screen, int i) const {
    return screen.copy(at.X + kEyeX - 8, at.Y + kFirstPanelY + i * kPanelRowHeight - 6, 16, 12);
  }
  // Clicks the eye of row i until its picture changes (a loaded machine
  // may lose a click).
  bool ToggleEye(int i) {
    const fs::path file = Folder / "eye.png";
    for (int attempt = 0; attempt < 3; ++attempt) {
      const QImage before = Eye(desktop_test::Shot(X, file), i);
      if (before.isNull() || !X.Click(at.X + kEyeX, at.Y + kFirstPanelY + i * kPanelRowHeight)) return false;
      if (desktop_test::WaitScreen(X, file, [&](const QImage& p) { return Eye(p, i) != before; }, 8000)) return true;
    }
    return false;
  }
  // The screen once two pictures in a row are the same.
  QImage Settled() {
    const fs::path file = Folder / "settled.png";
    QImage shown;
    desktop::WaitUntil([&] {
      const QImage again = desktop_test::Shot(X, file);
      const bool same = !again.isNull() && again == shown;
      shown = again;
      return same;
    }, 20000);
    return shown;
  }
  desktop::TRect at;
};

int Differing(const QImage& a, const QImage& b) { return desktop_test::DifferingPoints(a, b, 0, 0, a.width(), a.height()); }

TEST_P(PlantPanels, EachPanelShowsOnTheVisualPage) {
  fs::copy(fs::path(QK_EXAMPLES_DIR) / "plant", Folder / "app", fs::copy_options::recursive);
  fs::remove(Folder / "app" / "plant.sqlite");
  const fs::path plant = Folder / "app" / "plant.qk";
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "300", plant.string()});
  desktop::TWindow main = 0;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  ASSERT_TRUE(X.Click(at.X + desktop_test::kVisualTabX, at.Y + desktop_test::kTabRowY));
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "visual_page.png", [&](const QImage& p) {
    const QRgb c = p.pixel(at.X + 1000, at.Y + 600);
    return qBlue(c) > qRed(c) + 40;
  })) << qk5.Err();
  // The main panel's branch lists the tab switch and the seven panels.
  auto listed = [&](const QImage& p) {
    return desktop_test::TextOnRow(p, at.Y + kFirstPanelY + kView3d * kPanelRowHeight, at.X + 85, at.X + 120);
  };
  bool opened = false;
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    ASSERT_TRUE(X.Click(at.X + kMainBranchX, at.Y + kMainBranchY));
    opened = desktop_test::WaitScreen(X, Folder / "tree.png", listed, 8000);
  }
  ASSERT_TRUE(opened) << "the main panel's branch did not open (tree.png)";
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(ToggleEye(i)) << kPanels[i] << "'s eye";
  const QImage empty = Area(Settled());

  const fs::path kept = fs::current_path() / "plant_panels";
  fs::create_directories(kept);
  std::vector<QImage> shown;
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(kPanels[i]);
    ASSERT_TRUE(ToggleEye(i));
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "panel.png", [&](const QImage& p) {
      return Differing(Area(p), empty) > kPanelWidth * kPanelHeight / 20;
    })) << "the panel does not show";
    if (i == kView3d) {
      // The 3D views' frames come from the render thread.
      EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "panel.png", [&](const QImage& p) {
        return qGray(p.pixel(at.X + kAreaX + kDialX, at.Y + kAreaY + kDialY)) < 40;
      }, 30000)) << "the gl_pointer shows no frame";
    }
    const QImage picture = Area(Settled());
    ASSERT_TRUE(picture.save(QString::fromStdString((kept / (std::string(kPanels[i]) + ".png")).string())));
    for (std::size_t k = 0; k < shown.size(); ++k)
      EXPECT_GT(Differing(picture, shown[k]), kPanelWidth * kPanelHeight / 50) << "the same as " << kPanels[k];
    shown.push_back(picture);
    ASSERT_TRUE(ToggleEye(i));
  }
  std::cout << "the panels' pictures: " << kept << "\n";
  // The hidden panels changed the application: the first stop request
  // keeps the unsaved edits in the recovery file and asks the window to
  // close; the second, once the first was taken, ends it. (The end of a
  // program that showed 3D views includes the sanitizers' checks, which
  // take their time on a loaded machine: the end has the harness's wait.)
  qk5.Signal(SIGTERM);
  EXPECT_TRUE(qk5.WaitError("the unsaved edits are kept in ")) << qk5.Err();
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(PlantPanels);

}  // namespace plant_example_panels_desktop
