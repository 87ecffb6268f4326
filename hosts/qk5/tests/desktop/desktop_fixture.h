// The test fixture of the desktop tests: each test gets a folder of its
// own and a private X display, with the window manager or without it
// (the test's parameter), and starts its programs there.
//
//   class MyDesktop : public desktop::CDesktopTest {};
//   TEST_P(MyDesktop, Something) {
//     desktop::CProgram& qk5 = Start(QK_DESKTOP_QK5, {file});
//     const desktop::TWindow w = X.WaitWindow("Quorvik Lab", qk5.Pid());
//     ...
//   }
//   QK_DESKTOP_CASES(MyDesktop);   // runs it with and without openbox
//
// A test that only makes sense with a window manager (iconify and restore)
// calls RequireWindowManager() first. The folder (Folder) is removed when
// the test passes and kept, with its screenshots and program output, when
// it fails; its path is printed then. QK_DESKTOP_QK5 and QK_DESKTOP_QK5RUN
// name the built host programs (the target qk_desktop_test defines them;
// a test program that links it adds the dependencies on qk5 and qk5run).
//
// Threads: the test's. Errors: a display that cannot start fails the test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

#include "desktop.h"

namespace desktop {

class CDesktopTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    // Each test of the program, and each round of a repeated one
    // (--gtest_repeat), gets a folder of its own, so that a later one does
    // not remove what a failed one kept.
    static int round = 0;
    Folder = fs::temp_directory_path() /
             ("qk_desktop_" + name + "_" + std::to_string(::getpid()) + (round ? "_" + std::to_string(round) : ""));
    ++round;
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    ASSERT_TRUE(X.Start(Width, Height, GetParam(), Folder))
        << X.Error;
  }
  void TearDown() override {
    programs_.clear();
    if (HasFailure()) std::cout << "desktop test files kept in " << Folder << "\n";
    else fs::remove_all(Folder);
  }

  bool WithWindowManager() const { return GetParam(); }
  void RequireWindowManager() {
    if (!WithWindowManager()) GTEST_SKIP() << "needs a window manager";
  }

  // Starts a program on the display; its files go to Folder/<tag>.
  CProgram& Start(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& environment = {},
                  const std::string& tag = "") {
    const fs::path folder = Folder / (tag.empty() ? "run" + std::to_string(programs_.size()) : tag);
    fs::create_directories(folder);
    programs_.push_back(std::make_unique<CProgram>(X, folder, program, args, environment));
    return *programs_.back();
  }

  int Width = 1280, Height = 1024;
  fs::path Folder;
  CDisplay X;

 private:
  std::vector<std::unique_ptr<CProgram>> programs_;
};

}  // namespace desktop

// Runs the test suite once without and once with the window manager.
#define QK_DESKTOP_CASES(suite)                                                 \
  INSTANTIATE_TEST_SUITE_P(Desktop, suite, ::testing::Values(false, true),      \
                           [](const ::testing::TestParamInfo<bool>& p) {        \
                             return std::string(p.param ? "Openbox" : "BareX"); \
                           })
