// A module's version block: the version resource (type RT_VERSION, name 1)
// in the Win32 layout - nested nodes of {length, value length, type, UTF-16
// key, value, children}, each aligned to 4 bytes - read into a caller's
// buffer and queried by a backslash path ("\", "\VarFileInfo\Translation",
// "\StringFileInfo\040504E2\FileVersion").
//
// The block is read from the module's resource table, which exists only
// while the module is loaded: GetFileVersionInfo loads the library (its
// start-up code runs) and frees it again, unless it is loaded already.
// Every node is read within the length its parent states.
#pragma once

#include "qk/types.h"

namespace w32 {

using qk::BOOL;
using qk::DWORD;
using qk::UINT;

// The room GetFileVersionInfoA needs, or 0 when the library has no
// version block (or cannot be loaded). handle receives 0.
DWORD GetFileVersionInfoSizeA(const char* name, DWORD* handle);
// Copies the block into data (len bytes of room, as the size gave).
BOOL GetFileVersionInfoA(const char* name, DWORD handle, DWORD len, void* data);
// A value of the block: binary values as stored (len in bytes), texts as
// CP1250 copies kept in the block's room (len in characters with the
// terminator). FALSE when the path names no node or the block is damaged.
BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* len);

}  // namespace w32
