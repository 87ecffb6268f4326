// What a layer needs that carries objects to the user's other processes on
// this machine: the user's object folder, which the named events of this
// layer use too, and notice of freed global memory blocks, so that a block
// linked with a copy in another process can let go of that copy.
#pragma once

#include <string>

#include "w32/clipboard.h"

namespace w32 {

// The user's object folder ($XDG_RUNTIME_DIR/quorvik-objects, else
// /tmp/quorvik-objects-<uid>), made when missing. Empty, with
// ERROR_ACCESS_DENIED, when it cannot be made or is not the user's own
// folder closed to everybody else (no symbolic link, owned by the user, no
// access for group or others).
std::string UserObjectFolder();

// Called after GlobalFree released a block (not for refused handles), in the
// freeing thread, with no lock of this layer held. One hook per process;
// null removes it. Answers the previous hook.
using GlobalFreeHook = void (*)(HGLOBAL freed);
GlobalFreeHook SetGlobalFreeHook(GlobalFreeHook hook);

}  // namespace w32
