// The README's picture of the development environment: the plant opened
// in qk5 on the private display, the visual editor's page chosen with a
// click on its tab, the settings panel hidden by a click on its eye in
// the instruments' tree, the window's picture compared with docs/qk5_plant.png
// (QK_UPDATE_GOLDEN=1 writes it anew). Taken on the bare server, where
// the window lies at the screen's corner at its own size; the title names
// the test's temporary folder, which the tolerance of the comparison
// covers.
#include <signal.h>

#include "../../../../platform/views/tests/golden_files.h"
#include "screen.h"

namespace readme_picture_desktop {

class ReadmePicture : public desktop_test::CPlantTest {};

// Points of the window: the main panel's branch box in the instruments'
// tree, the eye of the settings panel's row below it, and the level
// meter's cyan value box on the operation panel.
constexpr int kMainBranchX = 34, kMainBranchY = 120;
constexpr int kSettingsEyeX = 66, kSettingsY = 155;
constexpr int kLevelBoxX = 395, kLevelBoxY = 305;

TEST_P(ReadmePicture, TheEnvironmentOnThePlantIsTheReadmesPicture) {
  if (WithWindowManager()) GTEST_SKIP() << "the README's picture is the bare server's";
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_TRUE(X.Click(At.X + desktop_test::kVisualTabX, At.Y + desktop_test::kTabRowY));
  // The work area's blue shows the visual page; then the picture settles.
  const desktop::fs::path file = Folder / "visual_page.png";
  ASSERT_TRUE(desktop_test::WaitScreen(X, file, [&](const QImage& p) {
    const QRgb c = p.pixel(At.X + 1000, At.Y + 600);
    return qBlue(c) > qRed(c) + 40;
  })) << qk5.Err();
  // The plant's settings panel, which lies over the operation panel, hidden
  // by its eye in the instruments' tree (the main panel opened first).
  ASSERT_TRUE(X.Click(At.X + kMainBranchX, At.Y + kMainBranchY));
  ASSERT_TRUE(desktop_test::WaitScreen(X, file, [&](const QImage& p) {
    return desktop_test::TextOnRow(p, At.Y + kSettingsY, At.X + 85, At.X + 120);
  })) << "the main panel's branch did not open";
  ASSERT_TRUE(X.Click(At.X + kSettingsEyeX, At.Y + kSettingsY));
  ASSERT_TRUE(desktop_test::WaitScreen(X, file, [&](const QImage& p) {
    const QRgb c = p.pixel(At.X + kLevelBoxX, At.Y + kLevelBoxY);
    return qRed(c) < 60 && qGreen(c) > 200 && qBlue(c) > 200;
  })) << "the settings panel still covers the operation panel";
  QImage shown;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    if (!X.ScreenshotWindow(Main, file)) return false;
    const QImage again(QString::fromStdString(file.string()));
    const bool same = !again.isNull() && again == shown;
    shown = again;
    return same;
  }));
  ExpectGoldenAt(QK_README_PICTURE, shown, 8, 0.01);
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(ReadmePicture);

}  // namespace readme_picture_desktop
