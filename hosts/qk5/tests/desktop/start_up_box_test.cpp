// A message box shown while the environment opens its file (here a file
// that does not exist) does not hold the program: the time limit and
// SIGTERM end it within the reaction time, the box answering as its close box;
// a mouse click on its OK answers it. A file name outside code page 1250
// is told in a box before the program ends.
#include <signal.h>

#include "desktop_fixture.h"
#include "pictures.h"
#include "testkit/time_scale.h"

namespace {

class StartUpBox : public desktop::CDesktopTest {
 protected:
  // Waits for a window of the program other than Qt's hidden leader.
  bool WaitBox(const desktop::CProgram& p) {
    return desktop::WaitUntil([&] {
      for (const desktop::TWindow w : X.FindWindows(".+", p.Pid()))
        if (X.WindowName(w) != "quorvik") return true;
      return false;
    });
  }
};

TEST_P(StartUpBox, TheTimeLimitAndSigtermEndTheProgramDuringTheBox) {
  const std::string missing = (Folder / "missing.qk").string();
  constexpr int kLimitSeconds = 5;
  desktop::CProgram& limited = Start(QK_DESKTOP_QK5, {missing, "--stop-after", std::to_string(kLimitSeconds)});
  ASSERT_TRUE(WaitBox(limited)) << limited.Err();
  // The limit counts from before the box, so by the limit's length after
  // the box showed it has passed (the limit is the one the harness gave,
  // scaled as every program's when it started, so this part is not scaled
  // again); the box goes within the reaction time after that.
  const int limitMs = desktop::StopAfterSeconds(kLimitSeconds) * 1000;
  (void)testkit::PollUntil([&] { return X.FindWindows(".+", limited.Pid()).empty(); }, limitMs, 20);
  EXPECT_TRUE(X.WaitNoWindow(".+", limited.Pid(), desktop::kReactMs)) << "the time limit did not end the box";
  EXPECT_EQ(0, limited.Wait()) << limited.Err();

  desktop::CProgram& signalled = Start(QK_DESKTOP_QK5, {missing});
  ASSERT_TRUE(WaitBox(signalled)) << signalled.Err();
  signalled.Signal(SIGTERM);
  EXPECT_TRUE(X.WaitNoWindow(".+", signalled.Pid(), desktop::kReactMs)) << "SIGTERM did not end the box";
  EXPECT_EQ(0, signalled.Wait()) << signalled.Err();
}

// The box "Soubor nelze otevřít" answered by a mouse click on its OK, with
// and without a window manager: it goes, and the environment goes on to
// its start dialog.
TEST_P(StartUpBox, ItsOkButtonTakesAMouseClick) {
  // The box's OK from its bottom right corner (points of its client area).
  constexpr int kOkFromRight = 52, kOkFromBottom = 23;
  const std::string missing = (Folder / "missing.qk").string();
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {missing, "--stop-after", "120"});
  // The box is the program's narrow window with the environment's title
  // (the main window shows behind it across the screen).
  desktop::TWindow box = 0;
  ASSERT_TRUE(desktop::WaitUntil([&] {
    for (const desktop::TWindow w : X.FindWindows("^Quorvik Lab", qk5.Pid())) {
      const auto g = X.Geometry(w);
      if (g && g->Width < 600) box = w;
    }
    return box != 0;
  })) << qk5.Err();
  ASSERT_FALSE(desktop_test::SettledWindow(X, box, Folder / "box.png").isNull());
  const auto g = X.Geometry(box);
  ASSERT_TRUE(g);
  ASSERT_TRUE(X.Click(g->X + g->Width - kOkFromRight, g->Y + g->Height - kOkFromBottom));
  EXPECT_TRUE(desktop::WaitUntil([&] { return !X.IsViewable(box); })) << "the click did not answer the box";
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

// A file name with a letter that code page 1250 has not (λ): no window of
// the environment can open it, so a box over the screen says why (under
// the error icon) besides standard error, and once it is answered the
// program ends with exit code 1.
TEST_P(StartUpBox, ANameWithALetterOutsideCodePage1250IsToldInABox) {
  const std::string named = (Folder / "závod_λ.qk").string();
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {named});
  const desktop::TWindow box = X.WaitWindow("^Quorvik Lab$", qk5.Pid());
  ASSERT_NE(0u, box) << qk5.Err();
  EXPECT_TRUE(qk5.WaitError("the file name cannot be written in code page 1250")) << qk5.Err();
  const QImage shown = desktop_test::SettledWindow(X, box, Folder / "box.png");
  ASSERT_FALSE(shown.isNull());
  EXPECT_TRUE(desktop_test::ShowsErrorRed(shown)) << "the error icon: " << (Folder / "box.png");
  ASSERT_TRUE(X.Activate(box));
  ASSERT_TRUE(desktop::WaitUntil([&] { return X.FocusedWindow() == box; }));
  ASSERT_TRUE(X.Key("Return"));
  EXPECT_EQ(1, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(StartUpBox);

}  // namespace
