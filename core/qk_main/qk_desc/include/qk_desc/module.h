// The run-once initialiser of qk_desc, which libraries built on the core call
// in their start-up chains. The description enumerators start with the core library.
//
// Threads: the thread that loads the library.
#pragma once

namespace qk_desc {

// Counts its calls; the module has nothing to start.
void Init_();

}  // namespace qk_desc
