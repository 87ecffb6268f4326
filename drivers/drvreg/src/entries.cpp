// The self-registration entries of a shipped driver, compiled into each
// shipped driver's library (qk_shipped_driver): they register the library
// that holds them.
#include "drvreg/registration.h"

namespace {
// An address inside the library itself (a name of internal linkage is
// never bound to another library's).
const char kInsideTheLibrary = 0;
}  // namespace

extern "C" __attribute__((visibility("default"))) qk::DWORD DllRegisterServer() {
  return drvreg::RegisterComponent(&kInsideTheLibrary);
}

extern "C" __attribute__((visibility("default"))) qk::DWORD DllUnregisterServer() {
  return drvreg::UnregisterComponent(&kInsideTheLibrary);
}
