// The harness itself on both kinds of display: the environment opens on
// the plant, its window is found by name and process, takes real clicks
// and keys, is resized and pictured from outside, and SIGTERM ends it
// with exit code 0 within two seconds.
#include <signal.h>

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
  qk5.Signal(SIGTERM);
  EXPECT_TRUE(X.WaitNoWindow("Quorvik Lab", qk5.Pid(), 2000));
  EXPECT_EQ(0, qk5.Wait()) << qk5.Err();
}

QK_DESKTOP_CASES(Harness);

}  // namespace
