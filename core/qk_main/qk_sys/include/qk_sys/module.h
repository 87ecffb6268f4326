// The module of the built-in system instruments of the core: its
// initialiser and the creators of the built-in classes it provides (the
// scheduler, the archiving scheduler and the remote-call handler).
//
// Threads: Init_ runs once, on the thread that starts the core.
#pragma once

namespace qk_sys {

// Enters the creators of the built-in classes "i SCHEDULER", "i ARCHIVING
// SCHEDULER" and "i REMOTE CALL HANDLER" into the instrument manager
// (done when the library is loaded; tests that cleared them enter them again).
void RegisterBuiltinCreators();
// Runs the initialisers of the modules the system instruments use, then
// RegisterBuiltinCreators (once).
void Init_();

}  // namespace qk_sys
