// The test host of the basic instruments (vi_basic's tests/test_host.h)
// with libraries of the frame in its run directory. The host starts on a
// run directory holding vi_basic and its map; AddLibraries then links the
// built libraries into that directory, and the host's instrument manager
// scans it and reads the new map, as a host that starts after they were
// built does. Call it after Start and before Run. The host starts with
// the map instr_vi_basic.ini of the calling test's data folder, and runs
// the fixtures of that folder.
//
// StartInUtc starts a host in UTC and joins the libraries at once.
//
// Threads: the GUI thread (the test's). Errors: false with the manager's
// message in error.
#pragma once

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "qk_err/record.h"
#include "qk_main/core.h"
#include "qk_serv/instrument_manager.h"
#include "test_host.h"

namespace vi_frame_test {

inline bool AddLibraries(vi_basic_test::CTestHost& host, const std::vector<std::string>& libraries,
                         std::string& error) {
  namespace fs = std::filesystem;
  qk_serv::CInstrumentManager* manager = qk_main::PInstrumentManager;
  if (manager == nullptr) {
    error = "the host has not started";
    return false;
  }
  for (const std::string& library : libraries)
    fs::create_symlink(fs::path(QK_RUN_DIR) / library, host.RunDir / library);
  char message[qk_serv::kErrorHigh + 1] = {}, detail[qk_serv::kErrorHigh + 1] = {};
  if (!manager->ScanInstrumentsWriteIni(sizeof message - 1, message) ||
      !manager->Init(sizeof message - 1, message, sizeof detail - 1, detail, qk_err::High(qk_serv::fileInstrIni),
                     qk_serv::fileInstrIni)) {
    error = std::string(message) + " " + detail;
    return false;
  }
  return true;
}

// Starts the host in UTC with the libraries joined to its run directory.
inline bool StartInUtc(vi_basic_test::CTestHost& host, const std::vector<std::string>& libraries) {
  setenv("TZ", "UTC", 1);
  tzset();
  if (!host.Start()) return false;
  std::string error;
  if (!AddLibraries(host, libraries, error)) {
    host.Error = error;
    return false;
  }
  return true;
}

}  // namespace vi_frame_test
