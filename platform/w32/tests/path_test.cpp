#include "w32/path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "qk/cp1250.h"

namespace w32 {
namespace {

class PathMapping : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/w32_path_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    ASSERT_EQ(mkdir((root_ + "/Data").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((root_ + "/Data/Sub Dir").c_str(), 0755), 0);
    std::ofstream(root_ + "/Data/Sub Dir/Žluťoučký.TXT") << "x";
    // A dotless i (not in CP1250) folds to the ASCII I.
    ASSERT_EQ(mkdir((root_ + "/Data/Fıles").c_str(), 0755), 0);
    setenv("QK_DRIVE_C", root_.c_str(), 1);
    unsetenv("QK_DRIVE_D");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
  }
  void TearDown() override {
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    unsetenv("QK_DRIVE_C");
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string root_, oldCwd_;
};

TEST_F(PathMapping, NarrowNamesMapToNativePaths) {
  struct Case {
    std::string in;  // CP1250
    std::string out;  // relative to the drive folder unless absolute
  } cases[] = {
      {"C:\\data\\sub dir\\žluťoučký.txt"_cz, "/Data/Sub Dir/Žluťoučký.TXT"},
      {"c:/DATA/SUB DIR/", "/Data/Sub Dir/"},
      {"C:\\DATA\\Sub Dir\\ŽLUŤOUČKÝ.TXT"_cz, "/Data/Sub Dir/Žluťoučký.TXT"},
      {"C:\\data\\new\\File.txt", "/Data/new/File.txt"},  // the missing tail stays as spelled
      {"C:\\\\data//\\sub dir\\", "/Data/Sub Dir/"},
      {"C:", ""},
      {"C:data", "/Data"},
      {"C:\\data\\FILES", "/Data/Fıles"},  // an ASCII name finds a folded non-ASCII one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(MapPathA(c.in), root_ + c.out);
  }
  EXPECT_EQ(MapPathA("D:\\etc\\passwd"), "/etc/passwd");  // QK_DRIVE_D unset: the root folder
  EXPECT_EQ(MapPathA(root_ + "\\DATA"), root_ + "/Data");
  EXPECT_EQ(MapPathA("/usr/bin"), "/usr/bin");
}

TEST_F(PathMapping, WideNamesAndRelativeNames) {
  EXPECT_EQ(MapPathW(u"C:\\DATA\\SUB DIR\\žluťoučký.txt"), root_ + "/Data/Sub Dir/Žluťoučký.TXT");
  ASSERT_EQ(chdir(root_.c_str()), 0);
  EXPECT_EQ(MapPathA("data\\SUB DIR"), "Data/Sub Dir");
  EXPECT_EQ(MapPathA(".\\data\\..\\DATA\\x.txt"), "./Data/../Data/x.txt");
  EXPECT_EQ(MapPathA("nothing\\here"), "nothing/here");
}

TEST_F(PathMapping, ExactSpellingWinsOverOtherCases) {
  ASSERT_EQ(mkdir((root_ + "/data").c_str(), 0755), 0);  // both "Data" and "data" exist
  EXPECT_EQ(MapPathA("C:\\data"), root_ + "/data");
  EXPECT_EQ(MapPathA("C:\\Data\\sub dir"), root_ + "/Data/Sub Dir");
}

}  // namespace
}  // namespace w32
