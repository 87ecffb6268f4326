// The run-once initialiser of vi_arithe, the module of the integrators' equations.
//
// Threads: the thread that loads the library.
#pragma once

namespace vi_arithe {

// Counts its calls (vi_frame::FirstRun); the class's own start-up joins
// with the class.
void Init_();

}  // namespace vi_arithe
