// A stop signal never drops an edit: the environment with an unsaved edit
// of its source gets SIGTERM or SIGHUP (a closed terminal), ends within the
// reaction time without asking, and the edit is kept in the recovery file
// beside the source, which standard error names; the source file itself
// stays as it was. Where the source's folder refuses the file (a full
// disk, a read-only folder) it goes to the user's own recovery folder,
// named the same way; where that cannot take it either, the program says
// that the edits are lost and ends with its exit code 2. A display that
// goes away (the X server killed) is such a stop too: the edit is kept
// the same way and the program ends with exit code 0.
#include <signal.h>

#include "refusing_folder.h"
#include "screen.h"

namespace stop_signal_desktop {

namespace fs = std::filesystem;

// qk5's exit codes: the window closed; a stop lost edits.
constexpr int kExitClosed = 0, kExitEditsLost = 2;
// In place of a signal: the X server goes away.
constexpr int kDisplayGone = 0;

// Where the recovery file may go: beside the source, or (the source's
// folder refusing it) in the user's folder, or nowhere (a file holds the
// name of the user's recovery folder).
enum class EPlace { Beside, UsersFolder, Nowhere };

struct TStopCase {
  int Signal;
  EPlace Place;
  desktop_test::ERefusal Refusal;
};

class StopSignal : public desktop_test::CPlantTest {
 protected:
  void StopWithAnEdit(const TStopCase& c) {
    const fs::path home = Folder / "home";
    if (c.Place == EPlace::Nowhere) {
      fs::create_directories(home);
      std::ofstream(home / "recovery") << "x";
    }
    Plant = qk5_test::CopyPlant(Folder / "app");
    const std::string source = desktop::ReadFileText(Plant);
    ASSERT_FALSE(source.empty());
    desktop_test::CRefusingFolder refusing;
    if (c.Place != EPlace::Beside && !refusing.Make(Plant.parent_path(), c.Refusal)) GTEST_SKIP() << refusing.Error;
    Qk5 = &Start(QK_DESKTOP_QK5, {"--stop-after", "300", Plant.string()}, {{"QK_HOME", home.string()}});
    ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, *Qk5, Folder, Main, At));
    desktop::CProgram& qk5 = *Qk5;
    ASSERT_NO_FATAL_FAILURE(desktop_test::ToTextPage(X, At, Folder));
    // The source's first line (17, 79 of the window).
    const int lineY = At.Y + 79;
    const QImage plain = desktop_test::Shot(X, Folder / "plain.png");
    ASSERT_TRUE(X.Click(At.X + 30, lineY));
    ASSERT_TRUE(X.Key("ctrl+Home"));
    constexpr char kTyped[] = "KEPT";
    ASSERT_TRUE(X.Type(kTyped));
    // The typed word shows before the signal comes.
    ASSERT_TRUE(desktop_test::WaitScreen(X, Folder / "edited.png", [&](const QImage& p) {
      return desktop_test::DifferingPoints(plain, p, At.X + 14, lineY - 6, 60, 12) > 0;
    })) << qk5.Err();
    if (c.Signal == kDisplayGone) {
      X.KillServer();
    } else {
      qk5.Signal(c.Signal);
      EXPECT_TRUE(X.WaitNoWindow(".+", qk5.Pid(), desktop::kReactMs)) << "the signal did not end it at once";
    }
    EXPECT_EQ(c.Place == EPlace::Nowhere ? kExitEditsLost : kExitClosed, qk5.Wait()) << qk5.Err();
    EXPECT_EQ(source, desktop::ReadFileText(Plant)) << "the source file is untouched";
    if (c.Place == EPlace::Nowhere) {
      EXPECT_NE(std::string::npos, qk5.Err().find("cannot be kept anywhere and are lost")) << qk5.Err();
      EXPECT_FALSE(fs::exists(Plant.parent_path() / "plant.recovery.qk"));
      return;
    }
    const fs::path kept =
        (c.Place == EPlace::Beside ? Plant.parent_path() : home / "recovery") / "plant.recovery.qk";
    EXPECT_NE(std::string::npos, qk5.Err().find("kept in " + kept.string())) << qk5.Err();
    EXPECT_EQ(std::string(kTyped) + source, desktop::ReadFileText(kept));
    if (c.Place != EPlace::Beside) {
      EXPECT_FALSE(fs::exists(Plant.parent_path() / "plant.recovery.qk"));
    }
  }
};

using desktop_test::ERefusal;

TEST_P(StopSignal, SigtermKeepsTheUnsavedSourceBesideIt) {
  StopWithAnEdit({SIGTERM, EPlace::Beside, ERefusal::ReadOnly});
}
TEST_P(StopSignal, SighupKeepsTheUnsavedSourceBesideIt) {
  StopWithAnEdit({SIGHUP, EPlace::Beside, ERefusal::ReadOnly});
}
TEST_P(StopSignal, OnAFullDiskTheEditGoesToTheUsersFolder) {
  StopWithAnEdit({SIGTERM, EPlace::UsersFolder, ERefusal::FullDisk});
}
TEST_P(StopSignal, InAReadOnlyFolderTheEditGoesToTheUsersFolder) {
  StopWithAnEdit({SIGHUP, EPlace::UsersFolder, ERefusal::ReadOnly});
}
TEST_P(StopSignal, ALostDisplayKeepsTheUnsavedSourceBesideIt) {
  StopWithAnEdit({kDisplayGone, EPlace::Beside, ERefusal::ReadOnly});
}
TEST_P(StopSignal, ALostDisplayOnAFullDiskKeepsTheEditInTheUsersFolder) {
  StopWithAnEdit({kDisplayGone, EPlace::UsersFolder, ERefusal::FullDisk});
}
TEST_P(StopSignal, WhereNoFileCanBeWrittenItSaysSoAndFails) {
  StopWithAnEdit({SIGTERM, EPlace::Nowhere, ERefusal::FullDisk});
}

QK_DESKTOP_CASES(StopSignal);

}  // namespace stop_signal_desktop
