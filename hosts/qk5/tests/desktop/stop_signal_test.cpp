// A stop signal never drops an edit: the environment with an unsaved edit
// of its source gets SIGTERM, ends within the reaction time without asking, and
// the edit is kept in the recovery file beside the source, which standard
// error names; the source file itself stays as it was.
#include <signal.h>

#include "screen.h"

namespace {

class StopSignal : public desktop_test::CPlantTest {};

TEST_P(StopSignal, KeepsTheUnsavedSourceInItsRecoveryFile) {
  ASSERT_NO_FATAL_FAILURE(OpenPlant());
  desktop::CProgram& qk5 = *Qk5;
  const std::string source = desktop::ReadFileText(Plant);
  ASSERT_FALSE(source.empty());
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
  qk5.Signal(SIGTERM);
  EXPECT_TRUE(X.WaitNoWindow(".+", qk5.Pid(), desktop::kReactMs)) << "the signal did not end it at once";
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
  const desktop::fs::path kept = Plant.parent_path() / "plant.recovery.qk";
  EXPECT_NE(std::string::npos, qk5.Err().find("kept in " + kept.string())) << qk5.Err();
  EXPECT_EQ(std::string(kTyped) + source, desktop::ReadFileText(kept));
  EXPECT_EQ(source, desktop::ReadFileText(Plant)) << "the source file is untouched";
}

QK_DESKTOP_CASES(StopSignal);

}  // namespace
