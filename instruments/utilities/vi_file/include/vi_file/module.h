// The run-once initialiser of vi_file, the module of the file instrument.
//
// Threads: the thread that loads the library.
#pragma once

namespace vi_file {

// Run once (vi_frame::FirstRun): the modules the class builds on, in
// their fixed order.
void Init_();

}  // namespace vi_file
