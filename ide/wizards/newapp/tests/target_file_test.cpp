// The application's folder and file: a drive letter through the drive
// mapping (QK_DRIVE_D on a temporary folder), a folder below the current
// one, refused paths, a drive whose folder is missing, a file that cannot
// be made, and the extension a bare name gets. Each test puts
// the current directory and the drive setting back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "qk/cp1250.h"
#include "qkw_newa/wizard.h"
#include "rtbase/file.h"
#include "rtbase/path.h"
#include "w32/path.h"

using namespace qk::literals;
using namespace qkw_newa;

namespace target_file_tests {

namespace fs = std::filesystem;

class TargetFile : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    root_ = fs::temp_directory_path() / ("qkw_newa_target_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "drive_d");
    fs::create_directories(root_ / "work");
    fs::current_path(root_ / "work");
    ::setenv("QK_DRIVE_D", (root_ / "drive_d").c_str(), 1);
    ::setenv("QK_DRIVE_E", (root_ / "missing").c_str(), 1);
  }
  void TearDown() override {
    fs::current_path(saved_);
    ::unsetenv("QK_DRIVE_D");
    ::unsetenv("QK_DRIVE_E");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Creates the file; the message, empty when it was made.
  std::string Create(const char* directory, const char* name) {
    char message[256] = {};
    rtbase::HFILE file = rtbase::INVALID_FILE;
    const bool ok = CreateTargetFile(directory, name, 255, message, file);
    EXPECT_EQ(ok, file != rtbase::INVALID_FILE);
    if (file != rtbase::INVALID_FILE) rtbase::FileClose(file);
    return ok ? std::string() : std::string(message);
  }
  fs::path saved_, root_;
};

TEST_F(TargetFile, FoldersAreEnteredOrMadeAndLeftCurrent) {
  EXPECT_EQ("", Create("D:\\apps\\new", "abc.qk"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "drive_d" / "apps" / "new" / "abc.qk"));
  EXPECT_EQ(fs::canonical(root_ / "drive_d" / "apps" / "new"), fs::current_path());

  // Relative: below the current folder, either separator.
  fs::current_path(root_ / "work");
  EXPECT_EQ("", Create("apps/new", "x.qk"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "work" / "apps" / "new" / "x.qk"));
  // A leading separator is the root of the current drive (here D:, lower case).
  EXPECT_EQ("", Create("d:\\top", "y.qk"));
  EXPECT_EQ("", Create("\\again", "z.qk"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "drive_d" / "again" / "z.qk"));
  // An empty folder: the current one.
  EXPECT_EQ("", Create("", "here.qk"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "drive_d" / "again" / "here.qk"));
}

TEST_F(TargetFile, RefusedPathsAndFilesAnswerTheirMessages) {
  // Root-proof obstacles: a file where a folder should be, and a folder
  // where the file should be.
  std::ofstream(root_ / "work" / "plain") << "x";
  fs::create_directories(root_ / "work" / "taken" / "abc.qk");
  const struct {
    const char* directory;
    const char* name;
    const char* message;
  } cases[] = {
      {"xD:\\a", "abc.qk", "Nesprávná cesta k souboru"_cz},
      {"E:\\apps", "abc.qk", "Neznámá disková jednotka na cestě k souboru"_cz},
      {"plain\\inner", "abc.qk", "Nesprávná cesta k souboru"_cz},
      {"taken", "abc.qk", "Nelze vytvořit soubor abc.qk"_cz},
      {"", "", "Nelze vytvořit soubor "_cz},
  };
  for (const auto& c : cases) {
    fs::current_path(root_ / "work");
    EXPECT_EQ(c.message, Create(c.directory, c.name)) << c.directory;
  }
  EXPECT_TRUE(fs::is_directory(root_ / "work" / "taken" / "abc.qk"));
}

TEST_F(TargetFile, TheJoinedPathNamesTheFileTheWalkMakes) {
  const std::string target = JoinedTarget("apps\\new", "abc.qk");
  EXPECT_EQ("", Create("apps\\new", "abc.qk"));
  // Joined before the walk: still the file just made.
  EXPECT_TRUE(rtbase::FileExists(qk::DWORD(target.size()), target.c_str())) << target;
  EXPECT_EQ(fs::canonical(root_ / "work" / "apps" / "new" / "abc.qk"), fs::canonical(w32::MapPathA(target.c_str())));
}

}  // namespace target_file_tests
