// The run-once initialiser of vi_tscan, the module of the text scanner.
//
// Threads: the thread that loads the library.
#pragma once

namespace vi_tscan {

// Run once (vi_frame::FirstRun): the modules the class builds on, in
// their fixed order.
void Init_();

}  // namespace vi_tscan
