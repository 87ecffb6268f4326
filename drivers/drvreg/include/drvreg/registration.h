// The registration of a driver that ships (namespace drvreg): the
// component section its library writes for itself in the machine's
// registry store, as an installer would, so that the environment finds the
// driver's documentation. The section is the library's name (lower case,
// without the extension) under the installation's "\Components" key; it
// holds the library's path as its default value and "Doc", which names the
// main help beside the library with "SYSTEM:" (the environment then opens
// the page driver/<name>.htm of that help).
//
// Each shipped driver exports DllRegisterServer and DllUnregisterServer,
// which call RegisterComponent and UnregisterComponent with an address of
// the library; the program qk_regsvr (tools/qk_regsvr.cpp) calls them,
// with HKEY_LOCAL_MACHINE mapped to its run directory's own registration
// where it registers for that directory alone (--tree).
//
// Threads: any; the registry store is safe against two writers.
// Errors: a section that cannot be written (a process without the right to
// write the machine's store gets ERROR_ACCESS_DENIED) gives
// kNotRegistered; nothing is left half-written that a reader would take
// for a registration (the default value is written last).
#pragma once

#include <string>

#include "qk/types.h"

namespace drvreg {

using qk::DWORD;

// The results of the self-registration entries (S_OK, SELFREG_E_CLASS).
inline constexpr DWORD kRegistered = 0;
inline constexpr DWORD kNotRegistered = 0x80040201;

// The names of the entries.
inline constexpr char kRegisterEntry[] = "DllRegisterServer";
inline constexpr char kUnregisterEntry[] = "DllUnregisterServer";
using TRegisterEntry = DWORD (*)();

// The documentation reference of a library at that path: "SYSTEM:" and
// the main help's file beside it (<folder>/help/Main.chm).
std::string DocumentationReference(const std::string& libraryPath);
// The component section's key (below HKEY_LOCAL_MACHINE) of a library.
std::string ComponentKey(const std::string& libraryPath);

// Writes or removes the component section of the library that holds the
// address.
DWORD RegisterComponent(const void* address);
DWORD UnregisterComponent(const void* address);

}  // namespace drvreg
