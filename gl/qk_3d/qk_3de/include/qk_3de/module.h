// The value-object module of the 3D support library: its run-once
// initialiser.
//
// Threads: the GUI thread (module initialisation). Errors: none.
#pragma once

namespace qk_3de {

// The modules it uses, in order, once.
void Init_();
// How many times Init_ ran its chain (for tests).
unsigned InitChainRuns();

}  // namespace qk_3de
