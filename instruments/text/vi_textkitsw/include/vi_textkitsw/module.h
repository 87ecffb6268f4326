// The run-once initialiser of vi_textkitsw, the module of the string switch.
//
// Threads: the thread that loads the library.
#pragma once

namespace vi_textkitsw {

// Run once (vi_frame::FirstRun): the modules the class builds on, in
// their fixed order.
void Init_();

}  // namespace vi_textkitsw
