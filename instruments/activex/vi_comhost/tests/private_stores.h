// The registry stores of one test: QK_HOME and QK_MACHINE_HOME point into
// a temporary folder while the object lives (the classes a test registers
// are its own), with OLE initialised on the test's thread; the process's
// settings come back and the folder goes when it ends.
//
// Threads: the test's. Errors: test failures.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "com/base.h"

namespace vi_comhost_test {

class CPrivateStores {
 public:
  CPrivateStores() {
    char tmpl[] = "/tmp/comhost_stores_XXXXXX";
    if (!mkdtemp(tmpl)) {
      ADD_FAILURE() << "no temporary folder";
      return;
    }
    Dir = tmpl;
    for (int i = 0; i < 2; ++i) {
      const char* v = std::getenv(kVars[i]);
      saved_[i] = v ? v : "";
    }
    setenv(kVars[0], (Dir + "/user").c_str(), 1);
    setenv(kVars[1], (Dir + "/machine").c_str(), 1);
    EXPECT_EQ(w32::OleInitialize(nullptr), w32::S_OK);
  }
  ~CPrivateStores() {
    w32::OleUninitialize();
    for (int i = 0; i < 2; ++i) {
      if (saved_[i].empty()) {
        unsetenv(kVars[i]);
      } else {
        setenv(kVars[i], saved_[i].c_str(), 1);
      }
    }
    if (!Dir.empty()) {
      EXPECT_EQ(std::system(("rm -rf '" + Dir + "'").c_str()), 0);
    }
  }
  CPrivateStores(const CPrivateStores&) = delete;
  CPrivateStores& operator=(const CPrivateStores&) = delete;

  std::string Dir;

 private:
  static constexpr const char* kVars[2] = {"QK_HOME", "QK_MACHINE_HOME"};
  std::string saved_[2];
};

}  // namespace vi_comhost_test
