// The tool module's run-once initialiser.
//
// Threads: the GUI thread, before the module's other functions are used.
#pragma once

namespace qk_tool {

// On its first call only: the initialisers of the modules the tool module
// uses, then the default minimum window sizes (Init measures them).
void Init_();

}  // namespace qk_tool
