// The main job's plant (examples/plant) in qk5 on the private display: on
// the visual editor's page each of the tab switch's seven panels shows in
// turn, the others hidden by real clicks on their eyes in the instruments'
// tree. Each panel's picture differs from the others' and from the empty
// work area, the 3D panel's views show their frames, and the pictures are
// kept in the test's output (plant_panels/ in the test's folder of the
// build).
//
// Where things are: plant_tree.h (the tree's eyes), screen.h (the work area).
#include <signal.h>

#include <iostream>

#include "plant_tree.h"
#include "testkit/example_files.h"

namespace plant_example_panels_desktop {

namespace fs = std::filesystem;
using desktop_test::kPanelHeight;
using desktop_test::kPanelWidth;
using desktop_test::kPlantPanels;

// A point of the 3D panel inside the gl_pointer's black dial.
constexpr int kView3d = 6, kDialX = 100, kDialY = 150;

class PlantPanels : public desktop::CDesktopTest {
 protected:
  QImage Area(const QImage& screen) const { return desktop_test::PanelArea(screen, at); }
  bool ToggleEye(int i) { return desktop_test::ToggleEye(X, at, Folder, i); }
  QImage Settled() { return desktop_test::Settled(X, Folder); }
  desktop::TRect at;
};

int Differing(const QImage& a, const QImage& b) { return desktop_test::DifferingPoints(a, b, 0, 0, a.width(), a.height()); }

TEST_P(PlantPanels, EachPanelShowsOnTheVisualPage) {
  testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", Folder / "app");
  fs::remove(Folder / "app" / "plant.sqlite");
  const fs::path plant = Folder / "app" / "plant.qk";
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "300", plant.string()});
  desktop::TWindow main = 0;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToVisualPage(X, at, Folder)) << qk5.Err();
  // The main panel's branch lists the tab switch and the seven panels.
  ASSERT_NO_FATAL_FAILURE(desktop_test::OpenMainBranch(X, at, Folder));
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(ToggleEye(i)) << kPlantPanels[i] << "'s eye";
  const QImage empty = Area(Settled());

  const fs::path kept = fs::current_path() / "plant_panels";
  fs::create_directories(kept);
  std::vector<QImage> shown;
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(kPlantPanels[i]);
    ASSERT_TRUE(ToggleEye(i));
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "panel.png", [&](const QImage& p) {
      return Differing(Area(p), empty) > kPanelWidth * kPanelHeight / 20;
    })) << "the panel does not show";
    if (i == kView3d) {
      // The 3D views' frames come from the render thread.
      EXPECT_TRUE(desktop_test::WaitScreen(X, Folder / "panel.png", [&](const QImage& p) {
        return qGray(p.pixel(at.X + desktop_test::kAreaX + kDialX, at.Y + desktop_test::kAreaY + kDialY)) < 40;
      }, 30000)) << "the gl_pointer shows no frame";
    }
    const QImage picture = Area(Settled());
    ASSERT_TRUE(picture.save(QString::fromStdString((kept / (std::string(kPlantPanels[i]) + ".png")).string())));
    for (std::size_t k = 0; k < shown.size(); ++k)
      EXPECT_GT(Differing(picture, shown[k]), kPanelWidth * kPanelHeight / 50) << "the same as " << kPlantPanels[k];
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
