// The run-once initialiser of qk_vinst, which libraries built on the core call
// in their start-up chains. The instruments' base starts with the core library.
//
// Threads: the thread that loads the library.
#pragma once

namespace qk_vinst {

// Counts its calls; the module has nothing to start.
void Init_();

}  // namespace qk_vinst
