// File names an application refers to: whether the application finds a
// file, paths relative to a base directory, and the user's project and
// example folders.
//
// Names are bounded strings (highest index, characters). Both '\' and '/'
// separate path components; written paths use '\'. Threads: the GUI
// thread (the compiler's redirection). Errors: false; output buffers are
// cut at their capacity.
#pragma once

#include "qk/types.h"

namespace qk_comp {
class CCompiler;
}

namespace qk_tool {

using qk::DWORD;

// GetSysPath and SetSysPath kinds.
inline constexpr DWORD kSysPathProjects = 256;
inline constexpr DWORD kSysPathExamples = 257;
// The folder of the user's projects inside the documents folder.
inline constexpr char kProjectsFolder[] = "Projekty Quorvik Lab";

// True for an empty name, for an existing file when the compiler keeps
// full paths, and for a name the redirection finds: a bare name anywhere,
// a name with a directory only where it names it (compared in lower case).
// False without a compiler.
bool FileOnPath(qk_comp::CCompiler* compiler, DWORD high, const char* fileName);

// path relative to base ("..\" for each level up, ".\" for the base
// itself): true with the empty text for equal strings, false when they
// share no directory.
bool CreateRelativePath(DWORD baseHigh, const char* base, DWORD pathHigh, const char* path, DWORD high,
                        char* result);

// 256: "ProjectRoot" of the system's user settings, else the user's
// documents folder joined with the projects folder, else the current
// directory (always true). 257: "ExamplesRoot" of the machine settings
// (false when missing). Other kinds: false.
bool GetSysPath(DWORD kind, DWORD high, char* path);
// 256 only: writes "ProjectRoot" of the user settings.
bool SetSysPath(DWORD kind, DWORD high, const char* path);

}  // namespace qk_tool
