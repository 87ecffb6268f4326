// A library for the dynamic-library tests that links another one
// (w32_testbase) and asks for its own module while its start-up code runs,
// as libraries that find their resources do; its unload is counted in the
// linked library.
#include "w32/resource.h"

extern "C" void TestBaseCountUnload();

namespace {
w32::HMODULE g_ownModule = nullptr;
struct Startup {
  Startup() { g_ownModule = w32::ModuleOfAddress(this); }
  ~Startup() { TestBaseCountUnload(); }
} g_startup;
}  // namespace

extern "C" __attribute__((visibility("default"))) w32::HMODULE TestDependentOwnModule() { return g_ownModule; }
