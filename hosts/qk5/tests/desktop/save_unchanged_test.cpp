// The environment opens the main job's plant (examples/plant) on its
// visual page and saves it by Ctrl+S without a change: the file is byte
// for byte what it was (the old one kept as the .BAK), not the source
// generated anew from the instruments.
#include <signal.h>

#include "screen.h"

namespace {

namespace fs = std::filesystem;

class SaveUnchanged : public desktop::CDesktopTest {};

TEST_P(SaveUnchanged, OpenAndSaveLeaveThePlantByteForByte) {
  fs::copy(fs::path(QK_EXAMPLES_DIR) / "plant", Folder / "app", fs::copy_options::recursive);
  fs::remove(Folder / "app" / "plant.sqlite");
  const fs::path plant = Folder / "app" / "plant.qk";
  const std::string source = desktop::ReadFileText(plant);
  ASSERT_FALSE(source.empty());
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "300", plant.string()});
  desktop::TWindow main = 0;
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  const fs::path bak = Folder / "app" / "plant.BAK";
  ASSERT_TRUE(X.Key("ctrl+s"));
  ASSERT_TRUE(desktop::WaitUntil([&] { return fs::exists(bak) && fs::exists(plant); })) << qk5.Err();
  EXPECT_EQ(source, desktop::ReadFileText(bak));
  const std::string saved = desktop::ReadFileText(plant);
  EXPECT_EQ(source.size(), saved.size());
  EXPECT_TRUE(source == saved) << "the saved plant differs from the opened one";
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait(10000)) << qk5.Err();
  EXPECT_EQ(std::string::npos, qk5.Err().find("recovery")) << "nothing was unsaved";
}

QK_DESKTOP_CASES(SaveUnchanged);

}  // namespace
