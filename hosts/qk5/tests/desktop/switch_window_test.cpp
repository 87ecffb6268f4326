// "Přepnout okno" (Alt+W) on the visual page twice: the plant's setpoint
// goes into a window of its own and back into its panel, and stays an
// instrument like the others: a click on it in the work area and a click
// on its row of the instruments' tree select it again (Alt+Enter then
// opens its inspector), also after another instrument was selected.
//
// Where things are: the setpoint and its label in the work area as the
// visual editor's test has it (CPlantTest); the rows of the label and of
// the setpoint in the instruments' tree (points of the main window).
#include <signal.h>

#include <string>

#include "screen.h"

namespace switch_window_desktop {

constexpr int kTitleX = 30, kTitleY = 38;
constexpr int kTitleRowX = 166, kTitleRowY = 184, kSetpointRowX = 152, kSetpointRowY = 205;

class SwitchWindow : public desktop_test::CPlantTest {
 protected:
  // A click, Alt+Enter, and whether the inspector shows the instrument.
  ::testing::AssertionResult Inspects(int x, int y, const std::string& title) {
    X.Activate(Main);
    X.AfterDoubleClickTime();
    if (!X.Click(x, y) || !X.Key("alt+Return")) return ::testing::AssertionFailure() << "xdotool";
    if (desktop::WaitUntil([&] {
          const desktop::TWindow inspector = X.WaitWindow("^(control|label|panel) ", Qk5->Pid(), 10000);
          return inspector != 0 && X.WindowName(inspector) == title;
        }, 20000))
      return ::testing::AssertionSuccess();
    X.Screenshot(Folder / "inspected.png");
    return ::testing::AssertionFailure() << "the inspector shows "
                                         << X.WindowName(X.WaitWindow("^(control|label|panel) ", Qk5->Pid(), 1000))
                                         << ", not " << title << " (inspected.png)";
  }
};

TEST_P(SwitchWindow, TwiceLeavesTheInstrumentSelectableByClickAndByItsTreeRow) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  const QRect area(At.X + desktop_test::kAreaX, At.Y + desktop_test::kAreaY, desktop_test::kPanelWidth,
                   desktop_test::kPanelHeight);
  X.Activate(Main);
  ASSERT_TRUE(SelectSetpoint());
  const QImage before = desktop_test::Settled(X, Folder).copy(area);
  // Into its window (the work area changes), and back (as it was).
  ASSERT_TRUE(X.Key("alt+w"));
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "window.png", [&](const QImage& p) { return p.copy(area) != before; }))
      << "Alt+W made no window";
  ASSERT_TRUE(X.Key("alt+w"));
  ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "back.png", [&](const QImage& p) { return p.copy(area) == before; }))
      << "Alt+W did not bring it back (back.png)";
  const int titleX = At.X + desktop_test::kAreaX + kTitleX, titleY = At.Y + desktop_test::kAreaY + kTitleY;
  const int setpointX = At.X + desktop_test::kAreaX + kPlantSetpointX,
            setpointY = At.Y + desktop_test::kAreaY + kPlantSetpointY;
  EXPECT_TRUE(Inspects(titleX, titleY, "label setpoint_title"));
  EXPECT_TRUE(Inspects(setpointX, setpointY, "control setpoint")) << "by a click in the work area";
  EXPECT_TRUE(Inspects(At.X + kTitleRowX, At.Y + kTitleRowY, "label setpoint_title"));
  EXPECT_TRUE(Inspects(At.X + kSetpointRowX, At.Y + kSetpointRowY, "control setpoint")) << "by its tree row";
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

QK_DESKTOP_CASES(SwitchWindow);

}  // namespace switch_window_desktop
