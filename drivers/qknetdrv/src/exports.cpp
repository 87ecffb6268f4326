// The network driver library's exports: the driver contract as the kernel
// binds it by name (narrow text, no wide forms), over the library's table
// of instance numbers, and the run-once initialiser of the modules it uses.
//
// Every export that takes an instance number does nothing, or answers
// FALSE, when the number finds no driver object.
#include <cstring>

#include "dbgcon/dbgcon.h"
#include "qk_err/messages.h"
#include "qk_main/core.h"
#include "qknetdrv/net_driver.h"
#include "rtbase/str.h"
#include "views/view.h"

#define QKNETDRV_EXPORT extern "C" __attribute__((visibility("default")))

using qk::BOOL;
using qk::DWORD;
using qk_def::TValue;
using qknetdrv::CNetDriver;

namespace qknetdrv {

qk_drv::TInstanceTable<CNetDriver>& Instances() {
  static qk_drv::TInstanceTable<CNetDriver> table;
  return table;
}

void Init_() {
  static int calls = 0;
  if (calls++ != 0) return;
  view::Init_();
  qk_main::Init_();
  dbgcon::Init_();
}

}  // namespace qknetdrv

namespace {

CNetDriver* Find(DWORD instance) { return qknetdrv::Instances().Find(instance); }

}  // namespace

// --- Component information ------------------------------------------------------------------

QKNETDRV_EXPORT DWORD Version() { return qknetdrv::kVersion; }

QKNETDRV_EXPORT BOOL Check(DWORD high, char* message, DWORD, DWORD minor, DWORD release, DWORD interfaceMajor,
                           DWORD interfaceMinor) {
  if (message != nullptr) message[0] = 0;
  qknetdrv::TCoreVersion& core = qknetdrv::CoreVersion();
  core.Minor = minor;
  core.Release = release;
  core.InterfaceMajor = interfaceMajor;
  core.InterfaceMinor = interfaceMinor;
  if (interfaceMajor == qknetdrv::kInterfaceMajor) return 1;
  if (message != nullptr)
    rtbase::StrAssign(high, message, qk_err::High(qk_err_::_Wrong_API_version), qk_err_::_Wrong_API_version);
  return 0;
}

QKNETDRV_EXPORT void GetDriverInfo(DWORD high, char* text) {
  if (text != nullptr)
    rtbase::StrAssign(high, text, DWORD(std::strlen(qknetdrv::DriverInfo())), qknetdrv::DriverInfo());
}

// --- Life ------------------------------------------------------------------------------------

// Every new driver object starts the library's log on the system's debug log.
QKNETDRV_EXPORT DWORD MakeDriver() {
  qknetdrv::Init_();
  qknetdrv::SetLogDestination(qknetdrv::TLogDestination::SystemDebugLog);
  auto* driver = new CNetDriver;
  driver->Instance = qknetdrv::Instances().Add(driver);
  if (driver->Instance != 0) return driver->Instance;
  delete driver;
  return 0;
}

QKNETDRV_EXPORT void DisposeDriver(DWORD instance) {
  CNetDriver* driver = qknetdrv::Instances().Release(instance);
  if (driver == nullptr) return;
  driver->Done();
  delete driver;
}

// The reserved argument and the flag are not looked at.
QKNETDRV_EXPORT BOOL Init(DWORD instance, DWORD fileHigh, const char* file, DWORD messageHigh, char* message, DWORD,
                          BOOL, DWORD context, qk_drv::TDriverCallback callback) {
  CNetDriver* driver = Find(instance);
  return driver != nullptr ? driver->Init(fileHigh, file, messageHigh, message, context, callback) : 0;
}

QKNETDRV_EXPORT void Done(DWORD instance) {
  if (CNetDriver* driver = Find(instance)) driver->Done();
}

QKNETDRV_EXPORT void Run(DWORD instance) {
  if (CNetDriver* driver = Find(instance)) driver->Run();
}

QKNETDRV_EXPORT void Stop(DWORD) {}

// --- Request cycle ---------------------------------------------------------------------------

// The driver offers no buffer.
QKNETDRV_EXPORT BOOL BufferInfo(DWORD, DWORD, qk::BYTE, DWORD) { return 0; }
QKNETDRV_EXPORT void SetBufferAddr(DWORD, DWORD, void*) {}

// The request cycle of the channels (exchange.cpp).
QKNETDRV_EXPORT void InputRequest(DWORD instance, DWORD channel) {
  if (CNetDriver* driver = Find(instance)) driver->InputRequest(channel);
}
QKNETDRV_EXPORT void InputRequestCompleted(DWORD instance) {
  if (CNetDriver* driver = Find(instance)) driver->InputRequestCompleted();
}
QKNETDRV_EXPORT BOOL InputFinalized(DWORD instance, DWORD channel, DWORD* status) {
  CNetDriver* driver = Find(instance);
  return driver != nullptr ? driver->InputFinalized(channel, status) : 0;
}
QKNETDRV_EXPORT void GetInput(DWORD instance, DWORD channel, TValue* value) {
  CNetDriver* driver = Find(instance);
  if (driver != nullptr && value != nullptr) driver->GetInput(channel, value);
}
QKNETDRV_EXPORT void OutputRequest(DWORD instance, DWORD channel, TValue value) {
  if (CNetDriver* driver = Find(instance)) driver->OutputRequest(channel, value);
}
QKNETDRV_EXPORT void OutputRequestCompleted(DWORD instance) {
  if (CNetDriver* driver = Find(instance)) driver->OutputRequestCompleted();
}

// Output never reports an error.
QKNETDRV_EXPORT BOOL OutputFinalized(DWORD instance, DWORD, DWORD* status) {
  if (Find(instance) == nullptr || status == nullptr) return 0;
  *status = 0;
  return 1;
}

// The driver has no commands.
QKNETDRV_EXPORT void DriverProc(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) {}

// The application's procedures by name (procedures.cpp).
QKNETDRV_EXPORT void QueryProc(DWORD instance, TValue name, TValue* argument) {
  if (CNetDriver* driver = Find(instance)) driver->QueryProc(name, argument);
}
