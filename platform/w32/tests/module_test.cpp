#include "w32/module.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "qk/cp1250.h"
#include "w32/codepage.h"
#include "w32/resource.h"

namespace w32 {
namespace {

using AddFn = int (*)(int, int);
using LoadsFn = int (*)();

TEST(Module, ADllNameLoadsTheLibraryFromTheRunDirectory) {
  HMODULE m = LoadLibraryA("w32_testplugin.dll");
  ASSERT_NE(m, nullptr) << GetLastError();
  auto add = ProcAs<AddFn>(GetProcAddress(m, "TestPluginAdd"));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 40), 42);
  auto loads = ProcAs<LoadsFn>(GetProcAddress(m, "TestPluginLoads"));
  ASSERT_NE(loads, nullptr);
  EXPECT_EQ(loads(), 1);  // start-up code ran once

  // Another spelling and the wide form reach the same module.
  HMODULE again = LoadLibraryW(u"W32_TESTPLUGIN.DLL");
  EXPECT_EQ(again, m);
  EXPECT_EQ(GetModuleHandleA("w32_testplugin.dll"), m);
  EXPECT_EQ(GetModuleHandleA("w32_testplugin"), m);

  char path[4096];
  DWORD n = GetModuleFileNameA(m, path, sizeof path);
  EXPECT_EQ(std::string(path, n), RunDirectory() + "/w32_testplugin.so");

  EXPECT_EQ(GetProcAddress(m, "testpluginadd"), nullptr);  // names are exact
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(GetProcAddress(m, reinterpret_cast<const char*>(5)), nullptr);  // no ordinals
  EXPECT_TRUE(FreeLibrary(again));
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_FALSE(FreeLibrary(m));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(GetProcAddress(m, "TestPluginAdd"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

extern "C" int TestBaseUnloads();
extern "C" int TestBaseAnswer();

TEST(Module, ALibraryAnswersOnlyItsOwnExportsAndItsOneFreeLibraryUnloadsIt) {
  using OwnModuleFn = HMODULE (*)();
  const int unloadsBefore = TestBaseUnloads();
  HMODULE m = LoadLibraryA("w32_testdependent.dll");
  ASSERT_NE(m, nullptr) << GetLastError();
  // Not the exports of the library it links, which dlsym would also find.
  EXPECT_EQ(GetProcAddress(m, "TestBaseAnswer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  auto own = ProcAs<OwnModuleFn>(GetProcAddress(m, "TestDependentOwnModule"));
  ASSERT_NE(own, nullptr);
  // The module it found for itself while loading is the one LoadLibrary gave.
  EXPECT_EQ(own(), m);
  EXPECT_TRUE(FreeLibrary(m));
  EXPECT_EQ(TestBaseUnloads(), unloadsBefore + 1) << "the one FreeLibrary unloads the library";
  EXPECT_EQ(GetModuleHandleA("w32_testdependent.dll"), nullptr);

  // The module of a library the program links: known, and not freed.
  HMODULE linked = ModuleOfAddress(reinterpret_cast<const void*>(&TestBaseAnswer));
  ASSERT_NE(linked, nullptr);
  EXPECT_FALSE(FreeLibrary(linked));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  // Loaded and freed by name, it keeps its handle, as it stays loaded.
  HMODULE byName = LoadLibraryA("libw32_testbase.so");
  EXPECT_EQ(byName, linked);
  EXPECT_TRUE(FreeLibrary(byName));
  EXPECT_EQ(GetModuleHandleA("libw32_testbase.so"), linked);
  EXPECT_EQ(TestBaseAnswer(), 7);
}

TEST(Module, BareNamesAreNotSearchedOnAnyPath) {
  // libm is on the system's search path, but not in the run directory.
  EXPECT_EQ(LoadLibraryA("libm.so.6"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryA("no_such_library.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  // A full name with a folder is loaded from there, through the drive mapping.
  setenv("QK_DRIVE_R", RunDirectory().c_str(), 1);
  HMODULE m = LoadLibraryExA("R:\\W32_testplugin.DLL", nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(m, nullptr);
  EXPECT_NE(GetProcAddress(m, "TestPluginAdd"), nullptr);
  FreeLibrary(m);
  unsetenv("QK_DRIVE_R");

  // A file that is not a library.
  char tmpl[] = "/tmp/w32_mod_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string bogus = std::string(tmpl) + "/bogus.so";
  std::ofstream(bogus) << "not a library";
  EXPECT_EQ(LoadLibraryA((std::string(tmpl) + "/bogus.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
  std::remove(bogus.c_str());
  rmdir(tmpl);
}

TEST(Module, TheProgramsOwnModule) {
  char path[4096];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  ASSERT_GT(n, 0u);
  char self[4096];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self);
  EXPECT_EQ(std::string(path, n), std::string(self, std::size_t(len)));
  std::string exe(path, n);
  EXPECT_EQ(RunDirectory(), exe.substr(0, exe.find_last_of('/')));  // the run directory is its folder
  EXPECT_NE(GetModuleHandleW(nullptr), nullptr);

  WCHAR small[4];
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 4u);  // truncated and terminated
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(small[3], 0);
}

}  // namespace
}  // namespace w32
