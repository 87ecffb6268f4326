// The DDE client driver library's exports: the driver contract as the
// kernel binds it by name (narrow text), over the library's table of
// instance numbers; and the run-once initialiser of the modules it uses.
//
// Every export that takes an instance number does nothing, or answers
// FALSE, when the number finds no driver object.
#include <cstring>

#include "ddeclient/driver.h"
#include "qk_err/messages.h"
#include "qk_main/core.h"
#include "rtbase/str.h"
#include "views/view.h"

#define DDECLIENT_EXPORT extern "C" __attribute__((visibility("default")))

using ddeclient::CDDEDriver;
using qk::BOOL;
using qk::DWORD;
using qk_def::TUTCStamp;
using qk_def::TValue;

namespace ddeclient {

qk_drv::TInstanceTable<CDDEDriver>& Instances() {
  static qk_drv::TInstanceTable<CDDEDriver> table;
  return table;
}

void Init_() {
  static int calls = 0;
  if (calls++ != 0) return;
  view::Init_();
  ddelink::Init_();
  qk_main::Init_();
}

}  // namespace ddeclient

namespace {

CDDEDriver* Find(DWORD instance) { return ddeclient::Instances().Find(instance); }

}  // namespace

// --- Component information ------------------------------------------------------------------

DDECLIENT_EXPORT DWORD Version() { return ddeclient::kVersion; }

DDECLIENT_EXPORT BOOL Check(DWORD high, char* message, DWORD, DWORD coreMinor, DWORD coreRelease,
                            DWORD interfaceMajor, DWORD interfaceMinor) {
  if (ddeclient::VersionAccepted(coreMinor, coreRelease, interfaceMajor, interfaceMinor)) return 1;
  if (message != nullptr)
    rtbase::StrAssign(high, message, qk_err::High(qk_err_::_Wrong_API_version), qk_err_::_Wrong_API_version);
  return 0;
}

DDECLIENT_EXPORT void GetDriverInfo(DWORD high, char* text) {
  const char* info = ddeclient::DriverInfo();
  if (text != nullptr) rtbase::StrAssign(high, text, DWORD(std::strlen(info)), info);
}

// --- Life ------------------------------------------------------------------------------------

DDECLIENT_EXPORT DWORD MakeDriver() {
  ddeclient::Init_();
  auto* driver = new CDDEDriver;
  driver->Instance = ddeclient::Instances().Add(driver);
  if (driver->Instance != 0) return driver->Instance;
  delete driver;
  return 0;
}

// The driver's Done ends the conversation, releases the number and deletes
// the object.
DDECLIENT_EXPORT void DisposeDriver(DWORD instance) {
  if (CDDEDriver* driver = Find(instance)) driver->Done();
}

DDECLIENT_EXPORT BOOL Init(DWORD instance, DWORD fileHigh, const char* file, DWORD messageHigh, char* message,
                           DWORD accessLevel, BOOL inApplication, DWORD context, qk_drv::TDriverCallback callback) {
  CDDEDriver* driver = Find(instance);
  if (driver == nullptr) return 0;
  // The message buffer holds the driver's name on entry.
  char name[ddeclient::kServerNameHigh + 1] = {};
  if (message != nullptr) rtbase::StrAssign(ddeclient::kServerNameHigh, name, messageHigh, message);
  void* application = nullptr;
  if (callback != nullptr) callback(context, qk_drv::cbGetCompiler, &application);
  return driver->Init(fileHigh, file, messageHigh, message, accessLevel, inApplication, name, context, callback,
                      static_cast<qk_comp::CCompiler*>(application));
}

// DisposeDriver does the work.
DDECLIENT_EXPORT void Done(DWORD) {}

// --- Request cycle ---------------------------------------------------------------------------

DDECLIENT_EXPORT BOOL BufferInfo(DWORD, DWORD, qk::BYTE, DWORD) { return 0; }
DDECLIENT_EXPORT void SetBufferAddr(DWORD, DWORD, void*) {}

DDECLIENT_EXPORT void InputRequest(DWORD instance, DWORD channel) {
  if (CDDEDriver* driver = Find(instance)) driver->InputRequest(channel);
}
DDECLIENT_EXPORT void InputRequestCompleted(DWORD instance) {
  if (CDDEDriver* driver = Find(instance)) driver->InputRequestCompleted();
}
DDECLIENT_EXPORT BOOL InputFinalized(DWORD instance, DWORD channel, DWORD* error) {
  CDDEDriver* driver = Find(instance);
  return driver != nullptr ? driver->InputFinalized(channel, error) : 0;
}

// The aux word is the status (500); the result and `status` the error.
DDECLIENT_EXPORT DWORD GetInput3(DWORD instance, DWORD channel, TValue* value, DWORD* aux, TUTCStamp* stamp,
                                 DWORD* status) {
  DWORD error = ddeclient::erNoChannel;
  if (CDDEDriver* driver = Find(instance)) driver->GetInput3(channel, value, aux, stamp, &error);
  if (status != nullptr) *status = error;
  return error;
}

DDECLIENT_EXPORT void OutputRequest3(DWORD instance, DWORD channel, TValue value, DWORD, const TUTCStamp*) {
  if (CDDEDriver* driver = Find(instance)) driver->OutputRequest3(channel, value);
}
DDECLIENT_EXPORT void OutputRequestCompleted(DWORD instance) {
  if (CDDEDriver* driver = Find(instance)) driver->OutputRequestCompleted();
}
DDECLIENT_EXPORT BOOL OutputFinalized(DWORD instance, DWORD channel, DWORD* error) {
  CDDEDriver* driver = Find(instance);
  return driver != nullptr ? driver->OutputFinalized(channel, error) : 0;
}

DDECLIENT_EXPORT void DriverProc(DWORD instance, DWORD command, DWORD p1, DWORD p2, DWORD p3, DWORD p4) {
  if (CDDEDriver* driver = Find(instance)) driver->WindowCommand(command, p1, p2, p3, p4);
}

DDECLIENT_EXPORT void QueryProc3(DWORD instance, TValue argument, TValue templ, TValue* result) {
  if (CDDEDriver* driver = Find(instance)) driver->QueryProc3(argument, templ, result);
}
