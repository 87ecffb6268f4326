// A user settings folder of its own for one test (QK_HOME, so the
// registry starts empty), removed afterwards; and CP1250 text as UTF-8 for
// readable failure messages and golden dumps.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "rtbase/codepage.h"

namespace di_tests {

class CTempHome {
 public:
  explicit CTempHome(const std::string& prefix) {
    // The process id keeps test runs of several checkouts at once apart.
    dir_ = ::testing::TempDir() + prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
           std::to_string(getpid());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (const char* was = std::getenv("QK_HOME")) previous_ = was;
    setenv("QK_HOME", dir_.c_str(), 1);
  }
  ~CTempHome() {
    // The home before (the test host's private one) comes back.
    if (previous_.empty()) unsetenv("QK_HOME");
    else setenv("QK_HOME", previous_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  CTempHome(const CTempHome&) = delete;
  CTempHome& operator=(const CTempHome&) = delete;

 private:
  std::string dir_;
  std::string previous_;
};

inline std::string Utf8(const std::string& cp1250) {
  std::u16string wide(cp1250.size() + 1, u'\0');
  rtbase::StrAnsiToWide(qk::DWORD(cp1250.size()), cp1250.c_str(), qk::DWORD(wide.size() - 1), wide.data());
  return QString::fromStdU16String(wide.c_str()).toStdString();
}

}  // namespace di_tests
