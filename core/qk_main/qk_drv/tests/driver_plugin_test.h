// What the tests of a driver plug-in share: the driver's exports as the
// kernel sees them (the test program holds the driver's sources, so the
// names resolve to the driver under test; a driver leaves out the exports
// it does not have and its tests do not call them), the capacities and the
// driver object the kernel gives Init, and a folder of files for one test.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "qk_drv/driver_abi.h"
#include "qk_net/utc.h"
#include "qk_net/value.h"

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
void Run(qk::DWORD instance);
void Stop(qk::DWORD instance);
qk::BOOL InputFinalized(qk::DWORD instance, qk::DWORD channel, qk::DWORD* status);
qk::BOOL OutputFinalized(qk::DWORD instance, qk::DWORD channel, qk::DWORD* status);
void GetInput2(qk::DWORD instance, qk::DWORD channel, qk_def::TValue* value, qk::DWORD* status,
               qk_def::TUTCStamp* stamp);
void GetInput(qk::DWORD instance, qk::DWORD channel, qk_def::TValue* value);
void OutputRequest(qk::DWORD instance, qk::DWORD channel, qk_def::TValue value);
void DriverProc(qk::DWORD instance, qk::DWORD command, qk::DWORD p1, qk::DWORD p2, qk::DWORD p3, qk::DWORD p4);
void QueryProc3(qk::DWORD instance, qk_def::TValue name, qk_def::TValue parameter, qk_def::TValue* result);
}

namespace drvtest {

// The capacities the kernel gives Init.
inline constexpr qk::DWORD kMessageHigh = 255, kFileHigh = 259;
// The kernel's driver object as the tests give it.
inline constexpr qk::DWORD kContext = 4242;

// A new empty folder for the running test: the driver's name, what the
// folder holds, the process and the test's name.
inline std::filesystem::path TestFolder(const char* driver, const char* kind) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      (std::string(driver) + "_" + kind + "_" + std::to_string(::getpid()) + "_" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline void WriteAll(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace drvtest
