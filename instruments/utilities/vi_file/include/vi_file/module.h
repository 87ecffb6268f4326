// The run-once initialiser of vi_file, the module of the file instrument.
//
// Threads: the thread that loads the library.
#pragma once

namespace vi_file {

// Counts its calls (vi_frame::FirstRun); the class's own start-up joins
// with the class.
void Init_();

}  // namespace vi_file
