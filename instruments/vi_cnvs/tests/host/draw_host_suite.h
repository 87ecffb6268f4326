// The suites of the draw library's host tests: one test host for the
// suite, started with the libraries of the draw test folder joined to its
// run directory (the probe library, the draw plug-in).
//
// Threads: the GUI thread (the test's). Errors: the suite's set-up fails
// with the host's message.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_host.h"
#include "test_host.h"

namespace vi_cnvs_test {

class CDrawHostSuite : public ::testing::Test {
 protected:
  static vi_basic_test::CTestHost*& Host() {
    static vi_basic_test::CTestHost* host = nullptr;
    return host;
  }
  static void StartHost(const std::vector<std::string>& libraries) {
    Host() = new vi_basic_test::CTestHost;
    ASSERT_TRUE(Host()->Start()) << Host()->Error;
    std::string error;
    ASSERT_TRUE(vi_frame_test::AddLibraries(*Host(), libraries, error)) << error;
  }
  static void TearDownTestSuite() {
    delete Host();
    Host() = nullptr;
  }
};

}  // namespace vi_cnvs_test
