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

#include "qk_drv/driver_abi.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"
#include "views/view.h"

extern "C" {
qk::DWORD Version();
qk::BOOL Check(qk::DWORD high, char* message, qk::DWORD, qk::DWORD, qk::DWORD, qk::DWORD interfaceMajor,
               qk::DWORD interfaceMinor);
void GetDriverInfo(qk::DWORD high, char* text);
qk::DWORD MakeDriver();
void DisposeDriver(qk::DWORD instance);
qk::BOOL Init(qk::DWORD instance, qk::DWORD fileHigh, const char* file, qk::DWORD messageHigh, char* message,
              qk::DWORD accessLevel, qk::BOOL flag, qk::DWORD context, qk_drv::TDriverCallback callback);
void Done(qk::DWORD instance);
qk::BOOL InputFinalized(qk::DWORD instance, qk::DWORD channel, qk::DWORD* status);
qk::BOOL OutputFinalized(qk::DWORD instance, qk::DWORD channel, qk::DWORD* status);
void GetInput2(qk::DWORD instance, qk::DWORD channel, qk_def::TValue* value, qk::DWORD* status,
               qk_def::TUTCStamp* stamp);
void GetInput(qk::DWORD instance, qk::DWORD channel, qk_def::TValue* value);
void OutputRequest(qk::DWORD instance, qk::DWORD channel, qk_def::TValue value);
void DriverProc(qk::DWORD instance, qk::DWORD command, qk::DWORD p1, qk::DWORD p2, qk::DWORD p3, qk::DWORD p4);
void QueryProc3(qk::DWORD instance, qk_def::TValue name, qk_def::TValue parameter, qk_def::TValue* result);
}

namespace simdrv_test {

namespace fs = std::filesystem;

// The capacities the kernel gives Init.
inline constexpr qk::DWORD kMessageHigh = 255, kFileHigh = 259;
// The kernel's driver object as the tests give it.
inline constexpr qk::DWORD kContext = 4242;

// A new empty folder named after the running test.
inline fs::path TestFolder(const char* kind) {
  const fs::path dir = fs::temp_directory_path() / (std::string("simdrv_") + kind + "_" + std::to_string(::getpid()) +
                                                    "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

inline std::string ReadAll(const fs::path& file) {
  std::stringstream s;
  s << std::ifstream(file, std::ios::binary).rdbuf();
  return s.str();
}

inline void WriteAll(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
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
