// A small library for the library item's tests, built in variants: the
// procedures it exports (A, B) and, for one, a constructor that writes the
// file named by QK_PDT_MARKER, which shows whether the library was ever
// loaded.
#include <cstdio>
#include <cstdlib>

#ifdef PDTLIB_A
extern "C" __attribute__((visibility("default"))) int A() { return 1; }
#endif
#ifdef PDTLIB_B
extern "C" __attribute__((visibility("default"))) int B() { return 2; }
#endif
#ifdef PDTLIB_MARKER
__attribute__((constructor)) static void WriteMarker() {
  if (const char* path = std::getenv("QK_PDT_MARKER")) {
    if (std::FILE* f = std::fopen(path, "w")) std::fclose(f);
  }
}
#endif
extern "C" __attribute__((visibility("default"))) int PdtLibraryPresent() { return 0; }
// A driver's component exports, its own channel list and its device
// search, by name only: the inspector looks them up and never calls them
// in these tests.
#ifdef PDTLIB_DRIVER
extern "C" __attribute__((visibility("default"))) int GetDriverInfo() { return 0; }
extern "C" __attribute__((visibility("default"))) int Version() { return 0; }
extern "C" __attribute__((visibility("default"))) int Check() { return 0; }
#endif
#ifdef PDTLIB_ENUMERATE
extern "C" __attribute__((visibility("default"))) int EnumerateChannels() { return 0; }
extern "C" __attribute__((visibility("default"))) int Init3() { return 0; }
#endif
#ifdef PDTLIB_SEARCH
extern "C" __attribute__((visibility("default"))) int LoadModulesTree() { return 0; }
#endif
