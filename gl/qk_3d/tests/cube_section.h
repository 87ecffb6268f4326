// What the section tests of the test cube share: the text of an
// application whose cube's section holds given entries, and a test host
// with the test plug-in and the instrument libraries in its run directory.
#pragma once

#include <filesystem>
#include <string>

#include "frame_host.h"
#include "test_host.h"

namespace qk3d_test {

inline std::string CubeApp(const std::string& entries) {
  return "instrument\n"
         "  panel main;\n"
         "    owner = background;\n"
         "    position = 0, 0, 200, 150;\n"
         "  end_panel;\n"
         "  testcube scene;\n"
         "    owner = main;\n"
         "    position = 20, 15, 160, 120;\n" +
         entries +
         "\n  end_testcube;\n"
         "end_instrument;\n";
}

// Starts the host with the test plug-in; false with the reason in error.
inline bool StartCubeHost(vi_basic_test::CTestHost& host, std::string& error) {
  if (!host.Start()) {
    error = host.Error;
    return false;
  }
  namespace fs = std::filesystem;
  fs::create_symlink(QK_TEST_PLUGIN, host.RunDir / fs::path(QK_TEST_PLUGIN).filename());
  return vi_frame_test::AddLibraries(host, {}, error);
}

}  // namespace qk3d_test
