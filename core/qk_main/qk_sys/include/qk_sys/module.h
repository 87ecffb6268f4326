// The module of the built-in system instruments of the core (the
// scheduler, the archiving scheduler and the remote-call handler, which the
// instrument manager makes by their class handles): its initialiser.
//
// Threads: Init_ runs once, on the thread that starts the core.
#pragma once

namespace qk_sys {

// Runs the initialisers of the modules the system instruments use (once).
void Init_();

}  // namespace qk_sys
