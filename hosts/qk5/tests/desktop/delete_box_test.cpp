// The delete confirmation of the visual editor ("Potvrzení smazání
// přístroje") with the instrument inspector open, which stays on top: the
// box comes above the inspector, also where the inspector was moved over
// the place of the box, and takes the keys (Escape keeps the instrument,
// Return deletes it). While the box is open the editor's window takes no
// input: a drag of the selected setpoint and a click in the empty work
// area change nothing, and the inspector stays on the setpoint. The box's
// first drag by its title bar moves it as far as it was dragged.
//
// Where things are: the plant's setpoint in the work area as the visual
// editor's test has it (CPlantTest); its selection frame grows it by 3 on
// every side and its move box lies in the frame's middle.
#include <signal.h>

#include <string>
#include <vector>

#include "screen.h"
#include "stacking.h"

namespace delete_box_desktop {

constexpr char kBoxName[] = "^Potvrzen";
// The setpoint control in the work area, and its move box's middle.
constexpr int kSetpointX = 10, kSetpointY = 64, kSetpointSide = 120;
constexpr int kMoveBoxX = kSetpointX + kSetpointSide / 2, kMoveBoxY = kSetpointY + kSetpointSide / 2;
// A point of the empty work area right of the plant's panels.
constexpr int kEmptyX = 620, kEmptyY = 250;

class DeleteBox : public desktop_test::CPlantTest {
 protected:
  // The plant open, its setpoint's inspector open (it stays on top) and
  // moved over the middle of the main window, where the box will open.
  void OpenTheInspectorOverTheMiddle() {
    ASSERT_NO_FATAL_FAILURE(OpenPlant());
    Inspector = InspectSetpointOverTheMiddle();
    ASSERT_NE(0u, Inspector) << Qk5->Err();
  }
  // Delete pressed in the main window with the setpoint selected, and the
  // box it opens, once mapped (0 when none came).
  desktop::TWindow AskDelete() {
    X.Activate(Main);
    if (!SelectSetpoint() || !X.Key("Delete")) return 0;
    const desktop::TWindow box = X.WaitWindow(kBoxName, Qk5->Pid());
    return box != 0 && X.WaitSteady(box) ? box : 0;
  }
  // Whether the box shows painted on the screen: its picture there (the
  // part of the screen it covers) is not the black of a window nothing
  // drew in nor another window's over it, down to its button row.
  bool ShowsPainted(desktop::TWindow box) {
    return desktop_test::WaitPaintedBox(X, *Qk5, kBoxName, 0, Folder / "box.png") == box;
  }
  int SX(int x) const { return At.X + desktop_test::kAreaX + x; }
  int SY(int y) const { return At.Y + desktop_test::kAreaY + y; }
  bool Changed() { return X.WindowName(Main).find('*') != std::string::npos; }
  void End() {
    Qk5->Signal(SIGTERM);
    EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
  }
  desktop::TWindow Inspector = 0;
};

TEST_P(DeleteBox, ComesAboveTheInspectorAndTakesTheKeys) {
  ASSERT_NO_FATAL_FAILURE(OpenTheInspectorOverTheMiddle());
  desktop::TWindow box = AskDelete();
  ASSERT_NE(0u, box) << "no box\n" << Qk5->Err();
  EXPECT_TRUE(ShowsPainted(box)) << "the box is not seen (box.png)";
  X.Screenshot(Folder / "over_the_inspector.png");
  EXPECT_TRUE(desktop_test::Above(X, box, Inspector)) << "the box lies under the inspector (over_the_inspector.png)";
  EXPECT_TRUE(desktop_test::Above(X, box, Main));
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); })) << "Escape did not reach the box";
  EXPECT_FALSE(Changed()) << X.WindowName(Main);

  box = AskDelete();
  ASSERT_NE(0u, box) << "no box\n" << Qk5->Err();
  EXPECT_TRUE(ShowsPainted(box)) << "the box is not seen (box.png)";
  EXPECT_TRUE(desktop_test::Above(X, box, Inspector));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_TRUE(desktop::WaitUntil([&] { return Changed(); })) << "Return did not delete: " << X.WindowName(Main);
  End();
}

// The editor under the box takes neither a drag nor a click; the box's
// title bar then moves it as far as it is dragged.
TEST_P(DeleteBox, BlocksTheEditorAndMovesByItsTitleBar) {
  ASSERT_NO_FATAL_FAILURE(OpenTheInspectorOverTheMiddle());
  const desktop::TWindow box = AskDelete();
  ASSERT_NE(0u, box) << "no box\n" << Qk5->Err();
  ASSERT_TRUE(X.Drag(SX(kMoveBoxX), SY(kMoveBoxY), SX(kMoveBoxX + 40), SY(kMoveBoxY)));
  // A band from the empty work area around the label and the control
  // (which selects both where the editor takes it), and a click there.
  ASSERT_TRUE(X.Drag(SX(kEmptyX), SY(kEmptyY), SX(5), SY(26)));
  ASSERT_TRUE(X.Click(SX(kEmptyX), SY(kEmptyY)));
  X.Screenshot(Folder / "after_the_drag.png");
  EXPECT_TRUE(desktop::Never([&] { return Changed() || !X.IsViewable(box); }, 1500))
      << "the editor took the drag under the box (after_the_drag.png): " << X.WindowName(Main);
  EXPECT_TRUE(X.IsViewable(Inspector));
  EXPECT_EQ(1u, X.FindWindows("control setpoint", Qk5->Pid()).size());
  const auto g = X.Geometry(box);
  ASSERT_TRUE(g);
  desktop::TRect moved = *g;
  moved.X -= 120;
  moved.Y += 90;
  const int frame = desktop_test::kThinFrame;
  EXPECT_TRUE(desktop_test::DragTo(X, box, g->X + 60, desktop_test::ThinTitleY(*g, frame), -120, 90, moved))
      << "by the title bar";
  // The box keeps the keys: Escape answers it, and the setpoint is where
  // it was.
  X.Activate(box);
  ASSERT_TRUE(X.Key("Escape"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); })) << "Escape did not reach the box";
  X.Activate(Main);
  ASSERT_TRUE(X.Key("ctrl+s"));
  EXPECT_FALSE(Changed()) << X.WindowName(Main);
  EXPECT_NE(std::string::npos, desktop::ReadFileText(Plant).find("position = 10, 40, 120, 120;"))
      << desktop::ReadFileText(Plant);
  End();
}

QK_DESKTOP_CASES(DeleteBox);

}  // namespace delete_box_desktop
