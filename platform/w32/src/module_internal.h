// What the module layer offers the rest of w32 beyond its public calls.
#pragma once

#include <string>

#include "w32/handle.h"

namespace w32::detail {

// The handle of a loaded object (a library linked with the program, or one
// whose start-up code is running inside LoadLibrary) registered with the
// module layer without a reference of its own: a library being loaded
// stays unloadable by its one FreeLibrary. Null when the file is not
// loaded (ERROR_MOD_NOT_FOUND).
HMODULE RegisterLoadedObject(const std::string& utf8Path);

}  // namespace w32::detail
