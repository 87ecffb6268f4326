// The run-once initialiser of vi_textkitd, the module of the string display.
//
// Threads: the thread that loads the library.
#pragma once

namespace vi_textkitd {

// Counts its calls (vi_frame::FirstRun); the class's own start-up joins
// with the class.
void Init_();

}  // namespace vi_textkitd
