// Looking into an application changes nothing of its source: opening the
// branches of the instruments' tree, choosing a shown panel's row and
// opening an instrument's inspector leave the main window's title without
// the mark of unsaved edits (" *"),
// and the first stop request then ends the environment with nothing to
// keep. Hiding a panel by its eye in the tree is an edit of the
// application (kept with it when it is saved) and marks it.
//
// Where things are: plant_tree.h (the tree's eyes, the main panel's
// branch), screen.h (the basic plant's setpoint and its inspector).
#include <signal.h>

#include <string>

#include "plant_tree.h"
#include "screen.h"
#include "testkit/example_files.h"

namespace unchanged_by_looking_desktop {

namespace fs = std::filesystem;

// How long a mark that would come after the action is looked for.
constexpr int kMarkWithinMs = 1500;
// From the eye's left to a point of its row's label (past the lock).
constexpr int kEyeToLabel = 40;

class UnchangedByLooking : public desktop_test::CPlantTest {
 protected:
  // The main plant (examples/plant), whose tree has panels with eyes, on
  // the visual page.
  void OpenMainPlant() {
    testkit::CopyExample(fs::path(QK_EXAMPLES_DIR) / "plant", Folder / "main_plant");
    fs::remove(Folder / "main_plant" / "plant.sqlite");
    Qk5 = &Start(QK_DESKTOP_QK5, {"--stop-after", "300", (Folder / "main_plant" / "plant.qk").string()});
    ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, *Qk5, Folder, Main, At));
    ASSERT_NO_FATAL_FAILURE(desktop_test::ToVisualPage(X, At, Folder)) << Qk5->Err();
  }
  bool Marked() const { return X.WindowName(Main).find(" *") != std::string::npos; }
  // The title stays unmarked, and one stop request ends the environment.
  void StaysUnchanged(const std::string& after) {
    EXPECT_TRUE(desktop::Never([&] { return Marked(); }, kMarkWithinMs))
        << after << " marked the source changed: " << X.WindowName(Main);
    Qk5->Signal(SIGTERM);
    EXPECT_TRUE(X.WaitNoWindow(".+", Qk5->Pid(), desktop::kReactMs)) << after << " left edits to keep\n" << Qk5->Err();
    EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
  }
};

TEST_P(UnchangedByLooking, OpeningTheTreesBranchMarksNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenMainPlant());
  ASSERT_FALSE(Marked()) << X.WindowName(Main);
  ASSERT_NO_FATAL_FAILURE(desktop_test::OpenMainBranch(X, At, Folder));
  StaysUnchanged("opening the main panel's branch");
}

// The main panel's row (a panel shown) chosen with a click, then Right
// opens its branch and Left closes it. (Walking down onto a hidden panel
// opens its eye, which is an edit.)
TEST_P(UnchangedByLooking, ChoosingAShownPanelsRowMarksNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenMainPlant());
  std::vector<QPoint> eyes;
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "tree.png", [&](const QImage& p) {
    return !(eyes = desktop_test::TreeEyes(p, At)).empty();
  }));
  ASSERT_TRUE(X.Click(eyes.front().x() + kEyeToLabel, eyes.front().y() + desktop_test::kEyeAboveRowMiddle));
  EXPECT_TRUE(desktop::Never([&] { return Marked(); }, kMarkWithinMs)) << "choosing the row: " << X.WindowName(Main);
  for (const char* keys : {"Right", "Left"}) {
    ASSERT_TRUE(X.Key(keys));
    EXPECT_TRUE(desktop::Never([&] { return Marked(); }, kMarkWithinMs)) << keys << ": " << X.WindowName(Main);
  }
  StaysUnchanged("choosing a shown panel's row");
}

TEST_P(UnchangedByLooking, OpeningAnInspectorMarksNothing) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  ASSERT_FALSE(Marked()) << X.WindowName(Main);
  ASSERT_NE(0u, InspectSetpoint()) << Qk5->Err();
  StaysUnchanged("opening the setpoint's inspector");
}

TEST_P(UnchangedByLooking, HidingAPanelByItsEyeIsAnEdit) {
  ASSERT_NO_FATAL_FAILURE(OpenMainPlant());
  ASSERT_NO_FATAL_FAILURE(desktop_test::OpenMainBranch(X, At, Folder));
  ASSERT_TRUE(desktop_test::ToggleEye(X, At, Folder, 0));
  EXPECT_TRUE(desktop::WaitUntil([&] { return Marked(); })) << X.WindowName(Main);
  // The first stop request keeps the edit and asks the window to close.
  Qk5->Signal(SIGTERM);
  EXPECT_TRUE(Qk5->WaitError("the unsaved edits are kept in ")) << Qk5->Err();
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

QK_DESKTOP_CASES(UnchangedByLooking);

}  // namespace unchanged_by_looking_desktop
