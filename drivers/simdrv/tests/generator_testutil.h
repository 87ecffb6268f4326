// What the generator's tests share: the library's exports as the kernel
// sees them (the test program holds the library's sources), a temporary
// folder of a test's own, file contents, and a callback that answers the
// background view.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../../core/qk_main/qk_drv/tests/driver_plugin_test.h"
#include "qk_drv/driver_abi.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "views/view.h"

namespace simdrv_test {

namespace fs = std::filesystem;

using drvtest::kContext;
using drvtest::kFileHigh;
using drvtest::kMessageHigh;
using drvtest::WriteAll;

// A new empty folder named after the running test.
inline fs::path TestFolder(const char* kind) { return drvtest::TestFolder("simdrv", kind); }

inline std::string ReadAll(const fs::path& file) {
  std::stringstream s;
  s << std::ifstream(file, std::ios::binary).rdbuf();
  return s.str();
}

// The background view the callback answers (code 1025); the compiler
// (code 1024) is none. Every code asked is recorded.
inline view::CNodeView* Background = nullptr;
inline std::vector<qk::DWORD> CallbackCodes;
inline qk::DWORD BackgroundCallback(qk::DWORD context, qk::DWORD code, void* pointer) {
  if (context != kContext) return qk_drv::kCallbackNotHandled;
  CallbackCodes.push_back(code);
  if (code == qk_drv::cbGetView) *static_cast<void**>(pointer) = Background;
  if (code == qk_drv::cbGetCompiler) *static_cast<void**>(pointer) = nullptr;
  return qk_drv::kCallbackDone;
}

inline qk_def::TValue LongReal(double x) {
  qk_def::TValue v{};
  v.Type = qk_def::vtLongReal;
  v.LongReal = x;
  return v;
}

}  // namespace simdrv_test
