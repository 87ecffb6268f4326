// The test host of the library's host tests: the host of the basic
// instruments started in UTC with vi_store joined to its run directory,
// a suite that shares one such host among its tests, and the text a pane
// writes.
//
// Threads: the GUI thread (the test's). Errors: false with the reason in
// the host's Error.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frame_host.h"
#include "qk_desc/enumerators.h"

namespace vi_store_test {

// Collects the text a pane writes through a readable enumerator (without
// carriage returns).
class CPaneText : public qk_desc::CPropertiesEnumerator {
 public:
  std::string Text;
  qk::DWORD GetEnumeratorPurpose() override { return qk_desc::epHumanText; }
  void AddText(const char* text, qk::DWORD length) override {
    for (qk::DWORD i = 0; i < length; ++i)
      if (text[i] != '\r') Text += text[i];
  }
};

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
