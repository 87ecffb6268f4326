// Path names: split, join, extensions and wildcards, and a name as a
// message shows it.
//
// All names are bounded strings (highest index, pointer); results are cut
// at the capacity of their destination and terminated when there is room.
// "\" and "/" both separate the components of a name, and ":" ends a drive.
#pragma once

#include <string>

#include "qk/types.h"

namespace rtbase {

using qk::BOOL;
using qk::DWORD;

// Splits path at its last separator into dir and name. A drive root or the
// root of a network share keeps its separator ("C:\x" gives "C:\" and "x",
// "C:\a\x" gives "C:\a" and "x", "\\srv\shr\x" gives "\\srv\shr\" and "x");
// "C:x" gives "C:" and "x"; a name without separator gives an empty dir.
void PathSplitName(DWORD n, const char* path, DWORD nd, char* dir, DWORD nn, char* name);
void PathSplitNameW(DWORD n, const char16_t* path, DWORD nd, char16_t* dir, DWORD nn, char16_t* name);

// Replaces the file name before its extension by "*": "dir\name.ext" gives
// "dir\*.ext", "dir\name" gives "dir\*".
void PathMakeWildcard(DWORD n, char* path);

// Appends "." and ext when the file name has no "."; otherwise nothing.
void PathAddExt(DWORD n, char* path, DWORD ne, const char* ext);

// ext := the text after the last "." of the file name (empty without one).
void PathGetExt(DWORD n, const char* path, DWORD ne, char* ext);

// Cuts path at the last "." of its file name.
void PathRemoveExt(DWORD n, char* path);

// Replaces the extension of the file name by ext ("a.txt" and "a" both give
// "a.bak"; an empty ext leaves "a."). Names that end in a root, a drive, "."
// or ".." stay unchanged.
void PathSetExt(DWORD n, char* path, DWORD ne, const char* ext);

// TRUE when path matches "*." followed by ext, ignoring case.
BOOL PathHasExt(DWORD n, const char* path, DWORD ne, const char* ext);

// path := drive + dir (+ "\" unless dir is empty or ends with a separator)
// + name (+ "." unless ext is empty or starts with ".") + ext.
void PathMake(DWORD n, char* path, DWORD ndrv, const char* drive, DWORD ndir, const char* dir,
              DWORD nname, const char* name, DWORD next, const char* ext);

// Splits path into drive (up to the ":" at index 1 or 2), dir (up to the
// last separator), name and extension (from the last "." of the file name,
// the "." included).
void PathSplit(DWORD n, const char* path, DWORD ndrv, char* drive, DWORD ndir, char* dir,
               DWORD nname, char* name, DWORD next, char* ext);

// A file's name as a message shows it, so that the user can use it as it
// stands (paste it into a shell): the native path the name stands for
// (w32/path.h: the drive mapped, "/" between the components, the case of
// the folders found), in code page 1250 as the message around it.
std::string PathForMessage(DWORD n, const char* path);

}  // namespace rtbase
