// Dynamic libraries over dlopen, and the program's own module.
//
// A library name ending in ".dll" is looked up as the same name ending in
// ".so"; a name without an extension gets ".so". A bare name (no folder)
// is looked up in the run directory only - the folder of the running
// executable - never on a search path. A name with a folder goes through
// the path mapping (path.h). The library's own start-up code always runs:
// DONT_RESOLVE_DLL_REFERENCES and LOAD_LIBRARY_AS_DATAFILE only defer the
// binding of its references (RTLD_LAZY).
//
// GetProcAddress looks a name up exactly as given, so exported functions
// must have plain extern "C" names, and only among the library's own
// exports (never those of the libraries it links). Export ordinals are not
// supported.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "qk/types.h"
#include "w32/handle.h"

namespace w32 {

using qk::BOOL;
using qk::DWORD;
using qk::WCHAR;

using FARPROC = qk::INT_PTR (*)();

inline constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x1;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x2;
inline constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x8;

// Null with ERROR_MOD_NOT_FOUND (no such file) or ERROR_BAD_EXE_FORMAT
// (the file is not a loadable library, or its references do not resolve).
HMODULE LoadLibraryW(const WCHAR* name);
HMODULE LoadLibraryA(const char* name);
HMODULE LoadLibraryExW(const WCHAR* name, HANDLE file, DWORD flags);
HMODULE LoadLibraryExA(const char* name, HANDLE file, DWORD flags);
// Null with ERROR_PROC_NOT_FOUND, or ERROR_INVALID_HANDLE for a value that
// is not a loaded module. A null module looks in the program itself.
FARPROC GetProcAddress(HMODULE module, const char* name);
// An entry point as the function type its library defines it with. The
// one conversion of a looked-up entry: through the generic function
// pointer type, which converts to and from every function pointer type;
// calling it is right only when F is the type the entry was defined with.
template <class F>
F ProcAs(FARPROC proc) {
  static_assert(std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>, "F is a function pointer type");
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(proc));
}
// Each load must be matched by a FreeLibrary; the library is unloaded at
// the last.
BOOL FreeLibrary(HMODULE module);
// The module of a library this process has loaded (no new reference), or
// of the program itself for a null name.
HMODULE GetModuleHandleW(const WCHAR* name);
HMODULE GetModuleHandleA(const char* name);
// The file of a module (null: the running executable). A buffer too small
// receives the truncated, terminated name; the answer is then `size` with
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, WCHAR* buffer, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

// The run directory (UTF-8, no trailing '/'): the folder of the running
// executable.
std::string RunDirectory();
// The native file a library name is looked up as (UTF-8).
std::string LibraryPathFor(std::string_view utf8Name);

// The names a library exports (defined global or weak symbols of default
// or protected visibility), read from its file without loading it, so that
// none of its code runs. The name (CP1250) is looked up as LoadLibrary
// looks it up. False, with no names, for a file that cannot be read or is
// not an ELF64 little-endian x86-64 shared object whose tables fit it.
bool ReadLibraryExports(const char* name, std::vector<std::string>& names);
// The same over the bytes of a library file.
bool ParseLibraryExports(const std::string& file, std::vector<std::string>& names);

}  // namespace w32
