// The procedure module's run-once initialiser.
//
// Threads: the thread that starts the core, before procedures are compiled.
#pragma once

#include "qk/types.h"

namespace qk_proc {

// On its first call: the initialisers of the modules procedures are
// compiled and run with (those this tree keeps no initialiser for start
// with the library); later calls only count.
void Init_();
qk::DWORD InitCallCount();

}  // namespace qk_proc
