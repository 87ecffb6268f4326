// The README's picture of the development environment: the main job's
// plant (examples/plant) opened in qk5 on the private display as a user
// opens it, "C:\plant\plant.qk" (a copy in the test's folder, which stands
// in as the drive C, so that the title names the example as
// "C:/plant/plant.qk" and not the test's folder), the visual editor's page
// chosen with a click on its tab, every panel but the operation panel
// hidden by clicks on their eyes in the instruments' tree, the window's
// picture compared with docs/qk5_plant.png (QK_UPDATE_GOLDEN=1 writes it
// anew). Taken on the bare server, where the window lies at the screen's
// corner at its own size.
#include <signal.h>

#include "../../../../platform/views/tests/golden_files.h"
#include "plant_tree.h"
#include "testkit/example_files.h"

namespace readme_picture_desktop {

namespace fs = std::filesystem;
using desktop_test::kPlantPanelCount;
using desktop_test::kPlantPanels;

class ReadmePicture : public desktop::CDesktopTest {};

// The panel the picture shows.
constexpr int kShownPanel = 1;  // "operation"

TEST_P(ReadmePicture, TheEnvironmentOnThePlantIsTheReadmesPicture) {
  if (WithWindowManager()) GTEST_SKIP() << "the README's picture is the bare server's";
  ASSERT_STREQ("operation", kPlantPanels[kShownPanel]);
  // A copy of the example, so that the source tree stays as it is (the
  // hidden panels are an edit, kept in a recovery file beside the source).
  const fs::path drive = Folder / "drive_c";
  const fs::path copy = drive / "plant";
  fs::create_directories(copy);
  testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", copy);
  fs::remove(copy / "plant.sqlite");
  desktop::CProgram& qk5 =
      Start(QK_DESKTOP_QK5, {"--stop-after", "300", "C:\\plant\\plant.qk"}, {{"QK_DRIVE_C", drive.string()}});
  desktop::TWindow main = 0;
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  // The title names the example by the name it was opened with, written
  // with '/' as the environment writes the names it keeps.
  EXPECT_EQ("Quorvik Lab - C:/plant/plant.qk", X.WindowName(main));
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToVisualPage(X, at, Folder)) << qk5.Err();
  ASSERT_NO_FATAL_FAILURE(desktop_test::OpenMainBranch(X, at, Folder));
  for (int i = 0; i < kPlantPanelCount; ++i) {
    if (i == kShownPanel) continue;
    ASSERT_TRUE(desktop_test::ToggleEye(X, at, Folder, i)) << kPlantPanels[i] << "'s eye";
  }
  const fs::path file = Folder / "window.png";
  QImage shown;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    if (!X.ScreenshotWindow(main, file)) return false;
    const QImage again(QString::fromStdString(file.string()));
    const bool same = !again.isNull() && again == shown;
    shown = again;
    return same;
  }));
  ExpectGoldenAt(QK_README_PICTURE, shown, 8, 0.01);
  // The hidden panels changed the application: the first stop request
  // keeps the unsaved edits in the recovery file and asks the window to
  // close; the second, once the first was taken, ends it.
  qk5.Signal(SIGTERM);
  EXPECT_TRUE(qk5.WaitError("the unsaved edits are kept in ")) << qk5.Err();
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(ReadmePicture);

}  // namespace readme_picture_desktop
