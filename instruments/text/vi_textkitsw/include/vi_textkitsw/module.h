// The run-once initialiser of vi_textkitsw, the module of the string switch.
//
// Threads: the thread that loads the library.
#pragma once

namespace vi_textkitsw {

// Counts its calls (vi_frame::FirstRun); the class's own start-up joins
// with the class.
void Init_();

}  // namespace vi_textkitsw
