// The run-once initialiser of vwin, which libraries call in their start-up
// chains. Windows need nothing started beyond the framework (view::Init_).
//
// Threads: the thread that loads the library.
#pragma once

namespace vwin {

// Counts its calls; the module has nothing to start.
void Init_();

}  // namespace vwin
