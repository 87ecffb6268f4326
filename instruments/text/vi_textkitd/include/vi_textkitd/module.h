// The run-once initialiser of vi_textkitd, the module of the string display.
//
// Threads: the thread that loads the library.
#pragma once

namespace vi_textkitd {

// Run once (vi_frame::FirstRun): the modules the class builds on, in
// their fixed order.
void Init_();

}  // namespace vi_textkitd
