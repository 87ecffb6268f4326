// The run-once initialiser of qk_msg_, which libraries built on the core call
// in their start-up chains. Its text records are constant data.
//
// Threads: the thread that loads the library.
#pragma once

namespace qk_msg_ {

// Counts its calls; the module has nothing to start.
void Init_();

}  // namespace qk_msg_
