// Registers the drivers that ship, as an installer does:
//   qk_regsvr [/u] LIBRARY... | --version
// loads each library and calls its DllRegisterServer (with /u its
// DllUnregisterServer). It prints one line for each library that cannot be
// loaded, has no such entry or cannot write its section, and answers 1 then
// (0 when every library was registered).
#include <cstdio>
#include <cstring>
#include <string>

#include "drvreg/registration.h"
#include "qk_version/version.h"
#include "w32/module.h"

int main(int argc, char** argv) {
  if (qk_version::PrintIfAsked(argc, argv, "qk_regsvr")) return 0;
  int first = 1;
  const bool remove = argc > 1 && (std::strcmp(argv[1], "/u") == 0 || std::strcmp(argv[1], "-u") == 0);
  if (remove) ++first;
  if (first >= argc) {
    std::fprintf(stderr, "usage: qk_regsvr [/u] LIBRARY... | --version\n");
    return 2;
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
      std::fprintf(stderr, "qk_regsvr: %s: %s failed (may this user write the machine's registry store?)\n",
                   argv[i], entry);
      result = 1;
    }
    w32::FreeLibrary(module);
  }
  return result;
}
