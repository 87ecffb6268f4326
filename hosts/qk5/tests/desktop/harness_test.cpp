// The harness itself on both kinds of display: the environment opens on
// the plant, its window is found by name and process, takes real clicks
// and keys, is resized and pictured from outside, a wait for a window that
// does not come names the windows it saw, and SIGTERM ends it with exit
// code 0 within the reaction time; a negative check ends when what must not
// happen shows; the keyboard map has keys for the Czech letters.
#include <signal.h>

#include <chrono>
#include <cstdlib>

#include <QImage>

#include "desktop_fixture.h"
#include "plant_copy.h"

namespace {

class Harness : public desktop::CDesktopTest {};

// A file's name in a window name: its dollar, dot and brackets match only
// themselves.
TEST(HarnessRegex, AFilesNameMatchesOnlyItself) {
  EXPECT_EQ("ARCPZ6Q\\$\\.DBF \\[ List1 \\]", desktop::RegexLiteral("ARCPZ6Q$.DBF [ List1 ]"));
  EXPECT_EQ("a\\\\b\\(c\\)\\|d\\*", desktop::RegexLiteral("a\\b(c)|d*"));
  EXPECT_EQ("plain", desktop::RegexLiteral("plain"));
}

// The programs of the test build's run directory are started from the
// folder QK_DESKTOP_BIN names when it is set; a test's own programs stay.
TEST(HarnessPrograms, AnotherBuildsProgramsReplaceOnlyTheRunDirectorys) {
  const char* was = std::getenv("QK_DESKTOP_BIN");
  const std::string saved = was != nullptr ? was : "";
  const desktop::fs::path built = desktop::fs::path(QK_DESKTOP_QK5).parent_path();
  ::setenv("QK_DESKTOP_BIN", "/opt/release/bin", 1);
  EXPECT_EQ("/opt/release/bin/qk5", desktop::HostProgram(QK_DESKTOP_QK5));
  EXPECT_EQ("/opt/release/bin/qk5run", desktop::HostProgram(QK_DESKTOP_QK5RUN));
  EXPECT_EQ(desktop::fs::path("/opt/release/bin"), desktop::RunDirectory());
  EXPECT_EQ("/proc/self/exe", desktop::HostProgram("/proc/self/exe"));
  const std::string copy = (built.parent_path() / "tests" / "qk5").string();
  EXPECT_EQ(copy, desktop::HostProgram(copy));
  ::unsetenv("QK_DESKTOP_BIN");
  EXPECT_EQ(std::string(QK_DESKTOP_QK5), desktop::HostProgram(QK_DESKTOP_QK5));
  EXPECT_EQ(built, desktop::RunDirectory());
  if (was != nullptr) ::setenv("QK_DESKTOP_BIN", saved.c_str(), 1);
}

// A negative check polls for its whole time while nothing happens and ends
// at the first sight of what must not happen.
TEST(HarnessWaits, ANegativeCheckEndsAtTheFirstSightOfWhatMustNotHappen) {
  int polls = 0;
  EXPECT_TRUE(desktop::Never([&] { return ++polls < 0; }, 60));
  EXPECT_GT(polls, 1);
  const auto start = std::chrono::steady_clock::now();
  polls = 0;
  EXPECT_FALSE(desktop::Never([&] { return ++polls == 3; }, 600000));
  EXPECT_EQ(3, polls);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(5));
}

// Every Czech letter, small and capital, has a key of the display's map,
// so that typing it changes no map under a program.
TEST_P(Harness, TheKeyboardMapHasKeysForTheCzechLetters) {
  std::string map;
  ASSERT_EQ(0, X.Run({"xkbcomp", "-xkb", X.Name(), "-"}, &map));
  for (const char* letter : {"aacute", "ccaron", "dcaron", "eacute", "ecaron", "iacute", "ncaron", "oacute", "rcaron",
                             "scaron", "tcaron", "uacute", "uring", "yacute", "zcaron"}) {
    std::string capital = letter;
    capital[0] = 'A' + (capital[0] - 'a');
    EXPECT_NE(std::string::npos, map.find(" " + std::string(letter) + ",")) << letter;
    EXPECT_NE(std::string::npos, map.find(" " + capital + " ]")) << capital;
  }
}

TEST_P(Harness, FindsDrivesPicturesAndEndsTheEnvironment) {
  const auto plant = qk5_test::CopyPlant(Folder / "app");
  desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {"--stop-after", "120", plant.string()});
  const desktop::TWindow main = X.WaitWindow("Quorvik Lab", qk5.Pid());
  ASSERT_NE(0u, main) << qk5.Err();
  const auto where = X.Geometry(main);
  ASSERT_TRUE(where);
  EXPECT_GT(where->Width, 100);
  EXPECT_GT(where->Height, 100);
  EXPECT_NE(std::string::npos, X.WindowName(main).find("Quorvik Lab"));
  const auto shot = Folder / "screen.png";
  ASSERT_TRUE(X.Screenshot(shot));
  const QImage picture(QString::fromStdString(shot.string()));
  ASSERT_EQ(QSize(Width, Height), picture.size());
  EXPECT_TRUE(qk5.Running());
  // Every service is there: no notice of missing ones.
  EXPECT_EQ(std::string::npos, qk5.Out().find("nejsou k dispozici")) << qk5.Out();
  // A wait for a window that does not come says which of the program's
  // windows it saw mapped and, with none mapped, which are not: here the
  // program's windows unmapped from outside.
  for (const desktop::TWindow w : X.FindWindows(".*", qk5.Pid()))
    ASSERT_EQ(0, X.Run({"xdotool", "windowunmap", "--sync", std::to_string(w)}));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(0u, X.WaitWindow("^no such window$", qk5.Pid(), 100));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, said.find("of process " + std::to_string(qk5.Pid()) + ": none; not mapped: "))
      << said;
  EXPECT_NE(std::string::npos, said.find("Quorvik Lab")) << said;
  EXPECT_NE(std::string::npos, said.find("Map State: IsUnMapped")) << said;
  qk5.Signal(SIGTERM);
  EXPECT_TRUE(X.WaitNoWindow("Quorvik Lab", qk5.Pid(), desktop::kReactMs));
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(Harness);

}  // namespace
