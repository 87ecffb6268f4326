// The environment whose text editor keeps a find and a replace history in
// the user's settings (a person searched before): the log window's lists,
// text views too, read them as they start; SIGTERM ends qk5 with exit
// code 0, and the test build's leak check finds nothing of them (each
// view lets go of its histories as the log window ends).
#include <signal.h>

#include <fstream>
#include <string>

#include "plant_copy.h"
#include "registry_files.h"
#include "screen.h"

namespace log_window_histories_desktop {

namespace fs = std::filesystem;

class LogWindowHistories : public desktop::CDesktopTest {};

// The text editor's histories under the development environment's key.
constexpr char kHistories[] =
    "[SOFTWARE\\Brindlecote Instruments\\Quorvik Lab DEV\\5.0\\Text Editor\\Find Text]\n"
    "\"0\"=sz:\"teplota\"\n"
    "\"1\"=sz:\"flow\"\n"
    "\n"
    "[SOFTWARE\\Brindlecote Instruments\\Quorvik Lab DEV\\5.0\\Text Editor\\Replace Text]\n"
    "\"0\"=sz:\"level\"\n";

TEST_P(LogWindowHistories, SigtermEndsTheEnvironmentWithoutALeak) {
  const fs::path plant = qk5_test::CopyPlant(Folder / "app");
  const fs::path home = Folder / "qk5" / "home";
  fs::create_directories(desktop_test::UserHive(home).parent_path());
  std::ofstream(desktop_test::UserHive(home), std::ios::binary) << kHistories;
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "120", plant.string()}, {}, "qk5");
  desktop::TWindow main = 0;
  desktop::TRect at;
  ASSERT_NO_FATAL_FAILURE(desktop_test::WaitMainWindow(X, qk5, Folder, main, at));
  ASSERT_NE(0u, X.WaitWindow("Okno zpráv", qk5.Pid())) << qk5.Err();
  qk5.Signal(SIGTERM);
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
  EXPECT_EQ(std::string::npos, qk5.Err().find("LeakSanitizer")) << qk5.Err();
  // The histories were read (they are written back as the views end).
  EXPECT_EQ("sz:\"teplota\"", desktop_test::KeyValues(desktop_test::UserHive(home), "Find Text")["0"]);
}

QK_DESKTOP_CASES(LogWindowHistories);

}  // namespace log_window_histories_desktop
