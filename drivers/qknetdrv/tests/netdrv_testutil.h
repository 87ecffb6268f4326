// What the network driver's tests share: the library's exports as the
// kernel sees them (the test program holds the library's sources), a
// temporary folder of a test's own, a recording callback, the lines the
// driver wrote to the core's logs, and a TCP port of the loopback.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../../core/qk_main/qk_drv/tests/driver_plugin_test.h"
#include "qk_drv/driver_abi.h"
#include "qk_main/log.h"
#include "qk_net/value.h"

namespace qknetdrv_test {

namespace fs = std::filesystem;

using drvtest::kContext;
using drvtest::kFileHigh;
using drvtest::kMessageHigh;
using drvtest::WriteAll;

// A new empty folder named after the running test.
inline fs::path TestFolder(const char* kind) { return drvtest::TestFolder("qknetdrv", kind); }

// The callback codes the driver sent, with the context it gave.
inline std::vector<qk::DWORD> CallbackCodes;
inline qk::DWORD RecordingCallback(qk::DWORD context, qk::DWORD code, void*) {
  if (context != kContext) return qk_drv::kCallbackNotHandled;
  CallbackCodes.push_back(code);
  return qk_drv::kCallbackDone;
}

// The texts of the core's log since the last call: the debug list and the
// error list.
struct TLogged {
  std::vector<std::string> Debug, Errors;
};
inline TLogged TakeLogged() {
  TLogged logged;
  for (const qk_main::TLogEntry& e : qk_main::TakeLogEntries()) {
    if ((e.Flag & qk_main::kLogDebug) != 0) logged.Debug.push_back(e.Text);
    else if (e.Flag == qk_main::kLogRuntimeError) logged.Errors.push_back(e.Text);
  }
  return logged;
}

// The entries of a folder of /proc/self: the open descriptors ("fd") or
// the threads ("task") of the process.
inline std::size_t ProcessEntries(const char* folder) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(fs::path("/proc/self") / folder)) ++n;
  return n;
}
inline std::size_t OpenDescriptors() { return ProcessEntries("fd"); }
inline std::size_t Threads() { return ProcessEntries("task"); }

}  // namespace qknetdrv_test
