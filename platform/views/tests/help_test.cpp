// The help finder and the documentation controls over help folders made
// in a temporary run directory: which names are helps, a help file as the
// folder beside it, and the page a request resolves to (never outside its
// help's folder), headless and without a viewer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "views/vcore.h"
#include "views/vdata.h"
#include "views/vhelp.h"
#include "views/view.h"

namespace {

namespace fs = std::filesystem;

class HelpFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view::Init_());
    run = fs::temp_directory_path() / ("views_help_" + std::to_string(::getpid()));
    fs::remove_all(run);
    fs::create_directories(run / "help" / "Main" / "core");
    std::ofstream(run / "help" / "Main" / "core" / "c5-02.htm") << "<html></html>";
    std::ofstream(run / "secret.htm") << "<html></html>";
    saved = vcore::RunPath();
    vcore::SetRunPath(run.string() + "/");
  }
  void TearDown() override {
    vcore::SetRunPath(saved);
    fs::remove_all(run);
  }
  fs::path run;
  std::string saved;
};

TEST_F(HelpFolders, TheFinderAnswersAHelpsFolderAndNothingElse) {
  char file[vhelp::kHelpFileHigh + 1] = {};
  EXPECT_EQ(vhelp::kHelpFound, vhelp::FindHelp(4, "Main", vhelp::kHelpFileHigh, file));
  EXPECT_EQ((run / "help" / "Main").string() + "\\*", std::string(file));
  for (const char* name : {"Instruments", "", "..", "Main/core", "../help/Main"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(vhelp::kHelpNotFound, vhelp::FindHelp(qk::DWORD(std::strlen(name)), name, vhelp::kHelpFileHigh, file));
    EXPECT_STREQ("", file);
  }
  // A help file is the folder beside it without ".chm".
  EXPECT_TRUE(vhelp::HelpFileExists((run / "help" / "Main.chm").c_str()));
  EXPECT_FALSE(vhelp::HelpFileExists((run / "help" / "Other.chm").c_str()));
  EXPECT_FALSE(vhelp::HelpFileExists(""));
}

TEST_F(HelpFolders, ARequestResolvesItsPageInsideItsHelp) {
  vhelp::CLegacyDocControl control;
  ASSERT_TRUE(control.Init());
  control.ShowTopic("Main", "core/c5-02.htm#part");
  EXPECT_EQ(vhelp::rqTopic, control.LastRequest().Kind);
  EXPECT_EQ("core/c5-02.htm#part", control.LastRequest().Page);
  EXPECT_TRUE(fs::equivalent(run / "help" / "Main" / "core" / "c5-02.htm", control.LastRequest().Resolved));
  // The same page through the help file's name.
  control.ShowFile((run / "help" / "Main.chm").c_str(), "core/c5-02.htm");
  EXPECT_EQ(vhelp::rqFile, control.LastRequest().Kind);
  EXPECT_TRUE(fs::equivalent(run / "help" / "Main" / "core" / "c5-02.htm", control.LastRequest().Resolved));
  // Pages that leave the folder, or are not there, resolve to nothing.
  for (const char* page : {"../../secret.htm", "/etc/hostname", "core/missing.htm"}) {
    SCOPED_TRACE(page);
    EXPECT_FALSE(control.ShowTopic("Main", page));
    EXPECT_EQ("", control.LastRequest().Resolved);
    EXPECT_EQ(nullptr, control.Window());
  }
  control.Done();
}

// The module's start, in a process of its own: views run and the DataView
// registry is there; a second start keeps that registry.
TEST(HelpModuleDeathTest, TheStartRunsViewsAndTheRegistryOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool before = vdata::DataViewBase == nullptr;
        vhelp::Init_();
        vdata::CDataViewBase* first = vdata::DataViewBase;
        vhelp::Init_();
        std::_Exit(before && first != nullptr && vdata::DataViewBase == first && view::IsGuiThread() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
