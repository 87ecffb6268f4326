// The run from the environment with the real keyboard: F5 runs the plant
// and iconifies the environment's window (with a window manager, which
// keeps it on the desktop), the desktop restores it, Shift+F5 stops the
// run, and SIGTERM afterwards ends the program with exit code 0 within two
// seconds.
#include <signal.h>

#include "screen.h"

namespace {

class RunAndStop : public desktop_test::CPlantTest {};

TEST_P(RunAndStop, F5RestoreShiftF5AndSigterm) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  const desktop::TWindow main = Main;
  const desktop::TRect at = At;
  ASSERT_TRUE(X.Click(at.X + 600, at.Y + 500));  // the work area takes the keys
  ASSERT_TRUE(X.Key("F5"));
  ASSERT_TRUE(qk5.WaitOutput("plant: teplota =")) << qk5.Out() << qk5.Err();
  if (WithWindowManager()) {
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.IsIconic(main); })) << "the environment is iconified while it runs";
    ASSERT_TRUE(X.Restore(main));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.IsViewable(main) && !X.IsIconic(main); }));
  } else {
    // Without a window manager nothing keeps an iconified window: it
    // is mapped again from outside.
    X.Restore(main);
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.IsViewable(main); }));
  }
  X.Screenshot(Folder / "restored.png");
  ASSERT_TRUE(X.Activate(main));
  ASSERT_TRUE(X.Click(at.X + 600, at.Y + 500));
  ASSERT_TRUE(desktop_test::KeysStopTheRun(X, qk5, "shift+F5"));
  // SIGTERM: the window is gone within the reaction time, the program ends with
  // exit code 0 (after the sanitizers' exit checks, which take their time
  // on a loaded machine).
  qk5.Signal(SIGTERM);
  EXPECT_TRUE(X.WaitNoWindow("Quorvik Lab", qk5.Pid(), desktop::kReactMs));
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(RunAndStop);

}  // namespace
