// The run-once initialiser of vi_textkitc, the module of the string control.
//
// Threads: the thread that loads the library.
#pragma once

namespace vi_textkitc {

// Counts its calls (vi_frame::FirstRun); the class's own start-up joins
// with the class.
void Init_();

}  // namespace vi_textkitc
