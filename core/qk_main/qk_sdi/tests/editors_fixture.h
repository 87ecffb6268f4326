// The test suite base of the editors' tests: one editors' test host for
// the suite, started with the editors' environment and the compiled
// fixture (edit_host.h), and ended with the suite. A test program that uses
// it has its own main, since the host starts the core once for the process.
#pragma once

#include <gtest/gtest.h>

#include "edit_host.h"

namespace qk_edit_host {

class CEditorsSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ide = new CEditorsIDE;
    host = new CEditHost(ide, EditorsSetup());
    ASSERT_TRUE(host->Start()) << host->Error;
    ASSERT_TRUE(host->Compile(EditorsFixture())) << host->Error;
  }
  static void TearDownTestSuite() {
    delete host;
    host = nullptr;
    ide->Done();
    delete ide;
    ide = nullptr;
  }
  static inline CEditorsIDE* ide = nullptr;
  static inline CEditHost* host = nullptr;
};

}  // namespace qk_edit_host
