// The environment closed after a run from its text page: the log window,
// shown by the run and brought to the front with a click, outlives the
// environment's window; the program ends with exit code 0 and without a
// sanitizer report (the log window's lists let go of the environment's
// coloured words when it ends). The close comes from the window manager's
// close (Alt+F4) where there is one, from SIGTERM on the bare server.
#include <signal.h>

#include "screen.h"

namespace {

class CloseAfterRun : public desktop_test::CPlantTest {};

TEST_P(CloseAfterRun, TheLogWindowOutlivesTheEnvironmentCleanly) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, At, Folder));
  ASSERT_TRUE(X.Click(At.X + 300, At.Y + 200));
  ASSERT_TRUE(X.Key("F5"));
  ASSERT_TRUE(qk5.WaitOutput("plant: teplota =")) << qk5.Out() << qk5.Err();
  X.Restore(Main);
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.IsViewable(Main) && !X.IsIconic(Main); }));
  ASSERT_TRUE(X.Activate(Main));
  ASSERT_TRUE(X.Click(At.X + 300, At.Y + 200));
  ASSERT_TRUE(desktop_test::KeysStopTheRun(X, qk5, "shift+F5"));
  // The log window to the front, a click into its list.
  const desktop::TWindow log = X.WaitWindow("Okno zpráv", qk5.Pid());
  ASSERT_NE(0u, log);
  ASSERT_TRUE(X.Activate(log));
  const auto g = X.Geometry(log);
  ASSERT_TRUE(g);
  ASSERT_TRUE(X.Click(g->X + g->Width / 2, g->Y + g->Height / 2));
  X.Screenshot(Folder / "log_in_front.png");
  if (WithWindowManager()) {
    ASSERT_TRUE(X.Activate(Main));
    ASSERT_TRUE(X.Key("alt+F4"));
  } else {
    qk5.Signal(SIGTERM);
  }
  EXPECT_TRUE(X.WaitNoWindow("Quorvik Lab", qk5.Pid()));
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
  EXPECT_EQ(std::string::npos, qk5.Err().find("Sanitizer")) << qk5.Err();
}

QK_DESKTOP_CASES(CloseAfterRun);

}  // namespace
