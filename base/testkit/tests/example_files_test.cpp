// The copy of an example takes the files the repository holds and none of
// what a run left beside them: a folder made a git checkout of its own
// here, with tracked files (one in a subfolder) and a run's leftovers
// beside them; outside a checkout every file is taken.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testkit/example_files.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), folder).generic_string());
  std::sort(names.begin(), names.end());
  return names;
}

class ExampleCopy : public ::testing::Test {
 protected:
  fs::path root = fs::temp_directory_path() / ("testkit_examples_" + std::to_string(::getpid()));
  void SetUp() override { fs::remove_all(root); }
  void TearDown() override { fs::remove_all(root); }
};

TEST_F(ExampleCopy, TakesTheTrackedFilesAndLeavesWhatARunLeft) {
  const fs::path example = root / "repo" / "examples" / "plant";
  Write(example / "plant.qk", "application\n");
  Write(example / "pictures" / "tank.bmp", "BM");
  const std::string git = "git -C '" + (root / "repo").string() + "' ";
  ASSERT_EQ(0, std::system((git + "init -q && " + git + "add examples").c_str()));
  // What a run of the plant leaves beside it.
  Write(example / "smena.TBW", "saved by a run");
  Write(example / "plant.sqlite", "history");
  Write(example / "pictures" / "qk_1.log", "log");

  EXPECT_EQ(testkit::ExampleFiles(example), (std::vector<fs::path>{"pictures/tank.bmp", "plant.qk"}));
  testkit::CopyExample(example, root / "copy");
  EXPECT_EQ(Names(root / "copy"), (std::vector<std::string>{"pictures/tank.bmp", "plant.qk"}));
  std::ifstream in(root / "copy" / "plant.qk");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "application\n");
}

TEST_F(ExampleCopy, OutsideACheckoutTakesEveryFile) {
  const fs::path example = root / "loose" / "hello";
  Write(example / "hello.qk", "application\n");
  Write(example / "sub" / "hello.sqlite", "history");
  testkit::CopyExample(example, root / "copy");
  EXPECT_EQ(Names(root / "copy"), (std::vector<std::string>{"hello.qk", "sub/hello.sqlite"}));
  EXPECT_THROW(testkit::CopyExample(root / "missing", root / "copy2"), std::runtime_error);
}

}  // namespace
