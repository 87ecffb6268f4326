// The test host of the library's host tests: the host of the basic
// instruments started in UTC with vi_store joined to its run directory,
// and a suite that shares one such host among its tests.
//
// Threads: the GUI thread (the test's). Errors: false with the reason in
// the host's Error.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frame_host.h"

namespace vi_store_test {

inline bool StartStoreHost(vi_basic_test::CTestHost& host) { return vi_frame_test::StartInUtc(host, {"vi_store.so"}); }

// A suite of tests on one host, started before its first test and let go
// after its last.
class CStoreHostSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gHost = new vi_basic_test::CTestHost;
    ASSERT_TRUE(StartStoreHost(*gHost)) << gHost->Error;
  }
  static void TearDownTestSuite() {
    delete gHost;
    gHost = nullptr;
  }
  static inline vi_basic_test::CTestHost* gHost = nullptr;
};

}  // namespace vi_store_test
