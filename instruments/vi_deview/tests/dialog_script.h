// The headless dialog script of a test: the answers the framework's
// dialogs (fonts, colours, files) take in turn, written to a file of the
// test's own and named by QK_DIALOG_ANSWERS while the script lives.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace chart_test {

class CDialogScript {
 public:
  explicit CDialogScript(const std::string& name)
      : path_(::testing::TempDir() + name + "_" + std::to_string(::getpid())) {}
  ~CDialogScript() {
    ::unsetenv("QK_DIALOG_ANSWERS");
    std::remove(path_.c_str());
  }
  CDialogScript(const CDialogScript&) = delete;
  CDialogScript& operator=(const CDialogScript&) = delete;
  // One answer a line; the dialogs start again from the first.
  void Answers(const std::string& lines) {
    std::ofstream(path_) << lines;
    ASSERT_EQ(0, ::setenv("QK_DIALOG_ANSWERS", path_.c_str(), 1));
  }

 private:
  std::string path_;
};

}  // namespace chart_test
