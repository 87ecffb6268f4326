// The run-once initialiser of vi_tscan, the module of the text scanner.
//
// Threads: the thread that loads the library.
#pragma once

namespace vi_tscan {

// Counts its calls (vi_frame::FirstRun); the class's own start-up joins
// with the class.
void Init_();

}  // namespace vi_tscan
