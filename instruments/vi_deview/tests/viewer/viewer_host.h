// The suite of the data viewer plug-in under the host of the basic
// instruments: the host started once for the program, in UTC, with the
// built vi_deview.so beside vi_basic.so in its run directory and a class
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
#include "../viewer_kit.h"
#include "test_host.h"

namespace vi_deview_test {

inline constexpr char kPluginFile[] = "vi_deview.so";

inline constexpr char kLibraryName[] = "vi_deview";
using CPluginSuite = viewer_test_kit::CPluginSuiteOf<kPluginFile, kLibraryName>;

}  // namespace vi_deview_test
