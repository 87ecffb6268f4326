// The suite of the 3D data viewer plug-in under the host of the basic
// instruments: the host started once for the program, in UTC, with the
// built vi_deview3d.so beside vi_basic.so in its run directory and a class
// map naming both, so the real instrument manager loads the plug-in by
// name.
//
// Threads: the GUI thread (the test's). Errors: a failed host start fails
// the suite.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "test_host.h"

namespace vi_deview3d_test {

inline constexpr char kPluginFile[] = "vi_deview3d.so";

class CPluginSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    gHost = new vi_basic_test::CTestHost;
    gHost->RunDirFiles.push_back(std::string(QK_RUN_DIR) + "/" + kPluginFile);
    ASSERT_TRUE(gHost->Start()) << gHost->Error;
  }
  static void TearDownTestSuite() {
    delete gHost;
    gHost = nullptr;
  }
  // The loaded plug-in's module (null before a class of it was made).
  static w32::HMODULE PluginModule() {
    for (const qk_serv::TInstrumentLibrary& lib : qk_main::PInstrumentManager->Libraries)
      if (std::string(lib.Name) == "vi_deview3d") return lib.Module;
    return nullptr;
  }

  static inline vi_basic_test::CTestHost* gHost = nullptr;
};

}  // namespace vi_deview3d_test
