// An application with a login block run twice from the environment with
// the real keyboard: the run opens the application's login window,
// Shift+F5 stops the run and closes that window, and F5 runs the
// application again, its login block compiled as at the first run.
#include <signal.h>

#include <fstream>

#include "plant_copy.h"
#include "screen.h"

namespace {

namespace fs = std::filesystem;

// The login block the plant is given: its window shown, and the stop
// granted to whoever is or is not logged in.
constexpr char kLoginBlock[] =
    "  login\r\n"
    "    login_system_enabled = true;\r\n"
    "    stop_access = [0..4294967295];\r\n"
    "  end_login;\r\n";
constexpr char kBeforeLogin[] = "end_settings;";
constexpr char kLoginWindow[] = "^Přihlášení uživatele";
constexpr char kRunning[] = "plant: teplota =";

class LoginRun : public desktop_test::CPlantTest {
 protected:
  // The plant copied with the login block, and qk5 on it.
  void OpenLoginPlant() {
    Plant = qk5_test::CopyPlant(Folder / "app");
    std::string text = desktop::ReadFileText(Plant);
    const std::size_t at = text.find(kBeforeLogin);
    ASSERT_NE(std::string::npos, at);
    text.insert(at, kLoginBlock);
    std::ofstream(Plant, std::ios::binary) << text;
    Qk5 = &Start(QK_DESKTOP_QK5, {"--stop-after", "300", Plant.string()});
    ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, *Qk5, Folder, Main, At));
  }
  // F5 from the environment's work area, and the run's first values.
  ::testing::AssertionResult Run() {
    const std::size_t out = Qk5->Out().size();
    X.Restore(Main);
    if (!desktop::WaitUntil([&] { return X.IsViewable(Main); }) || !X.Activate(Main) ||
        !X.Click(At.X + 600, At.Y + 500) || !X.Key("F5"))
      return ::testing::AssertionFailure() << "F5 not given";
    if (desktop::WaitUntil([&] { return Qk5->Out().find(kRunning, out) != std::string::npos; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no run after F5:\n" << Qk5->Out().substr(out) << Qk5->Err();
  }
};

TEST_P(LoginRun, AStopClosesTheLoginWindowAndTheNextRunRunsAgain) {
  ASSERT_NO_FATAL_FAILURE(OpenLoginPlant());
  ASSERT_TRUE(Run());
  // A window manager iconifies the login window with the environment's;
  // without one it stays on the screen.
  if (!WithWindowManager()) {
    EXPECT_NE(0u, X.WaitWindow(kLoginWindow, Qk5->Pid())) << "no login window while the plant runs";
  }
  X.Restore(Main);
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.IsViewable(Main); }));
  ASSERT_TRUE(X.Activate(Main));
  ASSERT_TRUE(X.Click(At.X + 600, At.Y + 500));
  ASSERT_TRUE(desktop_test::KeysStopTheRun(X, *Qk5, "shift+F5"));
  EXPECT_TRUE(X.WaitNoWindow(kLoginWindow, Qk5->Pid(), desktop::kReactMs)) << "the login window outlived the run";

  ASSERT_TRUE(Run()) << "the second run";
  EXPECT_EQ(std::string::npos, Qk5->Out().find("pouze jedna login sekce")) << Qk5->Out();
  Qk5->Signal(SIGTERM);
  EXPECT_EQ(0, Qk5->Wait()) << Qk5->Err();
}

QK_DESKTOP_CASES(LoginRun);

}  // namespace
