// The run-once initialiser of vi_loop0, the module of the regulator base.
//
// Threads: the thread that loads the library.
#pragma once

namespace vi_loop0 {

// Run once (vi_frame::FirstRun): the modules it builds on.
void Init_();

}  // namespace vi_loop0
