// Registers the drivers that ship, as an installer does:
//   qk_regsvr [--tree] [/u] LIBRARY... | --version
// loads each library and calls its DllRegisterServer (with /u its
// DllUnregisterServer), which write the machine store. With --tree the
// sections go instead to the registration of qk_regsvr's own run directory
// (qk_serv::kTreeComponentsFile there), which only the programs of that
// directory read, and the machine store stays as it is: a build registers
// its drivers so. It prints one line for each library that cannot be
// loaded, has no such entry or cannot write its section, and answers 1
// then (0 when every library was registered).
#include <cstdio>
#include <cstring>
#include <string>

#include "drvreg/registration.h"
#include "qk_serv/driver_manager.h"
#include "qk_version/version.h"
#include "views/vcore.h"
#include "w32/codepage.h"
#include "w32/module.h"
#include "w32/registry.h"

namespace {

bool IsOption(const char* argument, const char* slashForm, const char* dashForm) {
  return std::strcmp(argument, slashForm) == 0 || std::strcmp(argument, dashForm) == 0;
}

// Maps the machine's key to the run directory's own registration for the
// rest of the run; false when that file cannot be read or written.
bool RegisterIntoTheTree(const std::string& file) {
  w32::HKEY hive = nullptr;
  if (w32::RegLoadAppKeyW(w32::Utf8ToUtf16(file).c_str(), &hive, w32::KEY_ALL_ACCESS, 0, 0) != w32::ERROR_SUCCESS)
    return false;
  const bool mapped = w32::RegOverridePredefKey(w32::HKEY_LOCAL_MACHINE, hive) == w32::ERROR_SUCCESS;
  w32::RegCloseKey(hive);
  return mapped;
}

}  // namespace

int main(int argc, char** argv) {
  if (qk_version::PrintIfAsked(argc, argv, "qk_regsvr")) return 0;
  int first = 1;
  bool remove = false, tree = false;
  for (; first < argc; ++first) {
    if (IsOption(argv[first], "/u", "-u")) remove = true;
    else if (std::strcmp(argv[first], "--tree") == 0) tree = true;
    else break;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: qk_regsvr [--tree] [/u] LIBRARY... | --version\n");
    return 2;
  }
  std::string store = "the machine's registry store";
  if (tree) {
    store = vcore::RunPath() + qk_serv::kTreeComponentsFile;
    if (!RegisterIntoTheTree(store)) {
      std::fprintf(stderr, "qk_regsvr: %s cannot be read or written\n", store.c_str());
      return 1;
    }
  }
  const char* entry = remove ? drvreg::kUnregisterEntry : drvreg::kRegisterEntry;
  int result = 0;
  for (int i = first; i < argc; ++i) {
    w32::HMODULE module = w32::LoadLibraryA(argv[i]);
    if (module == nullptr) {
      std::fprintf(stderr, "qk_regsvr: %s cannot be loaded\n", argv[i]);
      result = 1;
      continue;
    }
    const auto call = w32::ProcAs<drvreg::TRegisterEntry>(w32::GetProcAddress(module, entry));
    if (call == nullptr) {
      std::fprintf(stderr, "qk_regsvr: %s has no %s\n", argv[i], entry);
      result = 1;
    } else if (call() != drvreg::kRegistered) {
      std::fprintf(stderr, "qk_regsvr: %s: %s failed (may this user write %s?)\n", argv[i], entry, store.c_str());
      result = 1;
    }
    w32::FreeLibrary(module);
  }
  return result;
}
