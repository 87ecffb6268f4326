// A stop signal in the middle of a drag in the visual editor: the plant's
// setpoint moved by an arrow key (an unsaved edit), then its frame's move
// box pressed and the real mouse moved with the button held; SIGTERM or
// SIGINT then closes the environment's windows within a second and it
// ends with exit code 0, the
// earlier edit kept in the recovery file beside the source and the source
// itself untouched. The drag ends as cancelled: the frame is not moved by
// it. (The places are those of visual_editor_test.cpp.)
#include <signal.h>

#include <fstream>
#include <string>

#include "desktop_fixture.h"
#include "pictures.h"
#include "plant_copy.h"

namespace stop_in_drag_desktop {

namespace fs = std::filesystem;

constexpr int kAreaX = 329, kAreaY = 72;
constexpr int kSetpointX = 10, kSetpointY = 64, kSetpointSide = 120;
constexpr int kFrameGrowth = 3, kHandle = 7;
// The environment's windows go and it ends within this of the signal
// (times the time scale).
constexpr int kEndMs = 1000;

class StopInDrag : public desktop::CDesktopTest {
 protected:
  void StopDuringADrag(int signal) {
    const fs::path plant = qk5_test::CopyPlant(Folder / "app");
    const std::string source = desktop::ReadFileText(plant);
    ASSERT_NE(std::string::npos, source.find("position = 10, 40, 120, 120;"));
    desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "170", plant.string()},
                                   {{"QK_HOME", (Folder / "home").string()}});
    const desktop::TWindow main = X.WaitWindow("Quorvik Lab", qk5.Pid());
    ASSERT_NE(0u, main) << qk5.Err();
    const auto g = X.Geometry(main);
    ASSERT_TRUE(g);
    const int areaX = g->X + kAreaX, areaY = g->Y + kAreaY;
    ASSERT_TRUE(X.Activate(main));
    // Selected and moved one grid step right: the source is changed.
    ASSERT_TRUE(X.Click(areaX + kSetpointX + 60, areaY + kSetpointY + 80));
    ASSERT_TRUE(X.Key("Right"));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.WindowName(main).find('*') != std::string::npos; }))
        << X.WindowName(main);
    // The move box held and dragged 40 points on, the button kept down.
    const int frame = kSetpointSide + 2 * kFrameGrowth;
    const int box = (frame - kHandle) / 2 + kHandle / 2;
    const int fx = areaX + kSetpointX + 5 - kFrameGrowth + box, fy = areaY + kSetpointY - kFrameGrowth + box;
    X.AfterDoubleClickTime();
    ASSERT_TRUE(X.MoveMouse(fx, fy));
    // Right of the frame, where the dragged frame comes.
    const int rightX = areaX + kSetpointX + 5 + kSetpointSide + kFrameGrowth + 2;
    const QImage still = desktop_test::Shot(X, Folder / "still.png");
    ASSERT_TRUE(X.ButtonDown());
    for (int step = 1; step <= 4; ++step) ASSERT_TRUE(X.MoveMouse(fx + 10 * step, fy));
    // The held frame follows the pointer: the editor is in its tracking.
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "dragging.png", [&](const QImage& p) {
      return desktop_test::DifferingPoints(still, p, rightX, areaY + kSetpointY, 30, kSetpointSide) > 0;
    })) << "the frame does not follow the drag (dragging.png)";
    qk5.Signal(signal);
    const bool gone = X.WaitNoWindow(".+", qk5.Pid(), kEndMs);
    const int code = qk5.Wait();
    X.ButtonUp();
    EXPECT_TRUE(gone) << "the signal did not end the environment within a second\n" << qk5.Err();
    EXPECT_EQ(0, code) << qk5.Err();
    EXPECT_EQ(source, desktop::ReadFileText(plant)) << "the source file is untouched";
    const fs::path kept = plant.parent_path() / "plant.recovery.qk";
    EXPECT_NE(std::string::npos, qk5.Err().find("kept in " + kept.string())) << qk5.Err();
    const std::string recovered = desktop::ReadFileText(kept);
    EXPECT_NE(std::string::npos, recovered.find("position = 15, 40, 120, 120;"))
        << "the edit before the drag is not kept, and the drag is not cancelled\n" << recovered;
  }
};

TEST_P(StopInDrag, SigtermEndsTheEnvironmentWithItsRecoveryFile) { StopDuringADrag(SIGTERM); }
TEST_P(StopInDrag, SigintEndsTheEnvironmentWithItsRecoveryFile) { StopDuringADrag(SIGINT); }

QK_DESKTOP_CASES(StopInDrag);

}  // namespace stop_in_drag_desktop
