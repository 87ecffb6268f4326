// The start of the procedure editors' module qk_iprc (the procedure
// entries, the procedure parameter editor and the procedure browser).
//
// Threads: the GUI thread.
#pragma once

namespace qk_iprc {

// Run-once: the first call starts the modules the procedure editors use,
// in order; later calls return at once.
void Init_();

}  // namespace qk_iprc
