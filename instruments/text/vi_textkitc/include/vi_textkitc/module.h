// The run-once initialiser of vi_textkitc, the module of the string control.
//
// Threads: the thread that loads the library.
#pragma once

namespace vi_textkitc {

// Run once (vi_frame::FirstRun): the modules the class builds on, in
// their fixed order.
void Init_();

}  // namespace vi_textkitc
