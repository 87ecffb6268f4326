// The stop keys from the running application's own windows: with the plant
// run by F5, Shift+F5 and then (after another F5) Alt+R pressed in the
// plant's panel window stop the run, as they do in the environment's
// window. Alt+F4 on the environment's window is its close box (the window
// manager's close where there is one, the key itself on the bare server):
// during a run it only warns that the run must be stopped first; after
// the stop it closes the environment, which ends with exit code 0.
#include <signal.h>

#include "screen.h"

namespace {

class StopFromApplication : public desktop_test::CPlantTest {
 protected:
  // F5 from the environment's window (restored first when a run iconified
  // it), then the application's top window: the first mapped window of the
  // program that is neither the environment's nor the log window.
  desktop::TWindow RunAndFindPanel() {
    if (!desktop_test::WaitRunEnded(X, Main)) return 0;
    X.Restore(Main);
    if (!desktop::WaitUntil([&] { return X.IsViewable(Main) && !X.IsIconic(Main); })) return 0;
    if (!X.Activate(Main) || !X.Click(At.X + 600, At.Y + 500)) return 0;
    const std::size_t out = Qk5->Out().size();
    if (!X.Key("F5")) return 0;
    if (!desktop::WaitUntil([&] { return Qk5->Out().find("plant: teplota =", out) != std::string::npos; })) return 0;
    desktop::TWindow panel = 0;
    desktop::WaitUntil([&] {
      for (const desktop::TWindow w : X.FindWindows(".*", Qk5->Pid())) {
        const std::string name = X.WindowName(w);
        if (w != Main && X.IsViewable(w) && name.find("Quorvik Lab") == std::string::npos &&
            name.find("Okno zpr") == std::string::npos) {
          panel = w;
          return true;
        }
      }
      return false;
    });
    return panel;
  }
};

TEST_P(StopFromApplication, ShiftF5AndAltRInThePanelStopTheRun) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  for (const char* keys : {"shift+F5", "alt+r"}) {
    SCOPED_TRACE(keys);
    const desktop::TWindow panel = RunAndFindPanel();
    ASSERT_NE(0u, panel) << qk5.Out() << qk5.Err();
    ASSERT_TRUE(X.Activate(panel));
    ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == panel; }));
    X.Screenshot(Folder / "panel.png");
    ASSERT_TRUE(desktop_test::KeysStopTheRun(X, qk5, keys));
  }
  // The two-second bound on SIGTERM is RunAndStop's; here the end only
  // shows that the stops left nothing running.
  qk5.Signal(SIGTERM);
  EXPECT_TRUE(X.WaitNoWindow("Quorvik Lab", qk5.Pid()));
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

TEST_P(StopFromApplication, AltF4OnTheEnvironmentWarnsWhileRunningAndClosesAfterTheStop) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  ASSERT_NE(0u, RunAndFindPanel()) << qk5.Out() << qk5.Err();
  auto toMain = [&] {
    X.Restore(Main);
    return desktop::WaitUntil([&] { return X.IsViewable(Main) && !X.IsIconic(Main); }) && X.Activate(Main) &&
           desktop::WaitUntil([&] { return X.FocusedWindow() == Main; });
  };
  ASSERT_TRUE(toMain());
  // While the run goes on the close is refused with the warning "Aplikace
  // běží, nejdříve je nutné ji zastavit." (its box titled "Quorvik Lab").
  ASSERT_TRUE(X.Key("alt+F4"));
  const desktop::TWindow warning = X.WaitWindow("^Quorvik Lab$", qk5.Pid());
  ASSERT_NE(0u, warning) << qk5.Err();
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == warning; }));
  ASSERT_TRUE(X.Key("Return"));
  ASSERT_TRUE(X.WaitNoWindow("^Quorvik Lab$", qk5.Pid()));
  const std::size_t out = qk5.Out().size();
  ASSERT_TRUE(desktop::WaitUntil([&] { return qk5.Out().find("plant: teplota =", out) != std::string::npos; }))
      << "the run goes on";
  ASSERT_TRUE(toMain());
  ASSERT_TRUE(X.Click(At.X + 600, At.Y + 500));
  ASSERT_TRUE(desktop_test::KeysStopTheRun(X, qk5, "shift+F5"));
  ASSERT_TRUE(toMain());
  ASSERT_TRUE(X.Key("alt+F4"));
  EXPECT_TRUE(X.WaitNoWindow("Quorvik Lab", qk5.Pid()));
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(StopFromApplication);

}  // namespace
