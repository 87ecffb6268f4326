// The palette module's initialiser (namespace qke_pal): runs the modules
// the palette builds on once, its own second module last.
//
// Threads: the GUI thread.
#pragma once

namespace qke_pal {

void Init_();
int InitCount();

}  // namespace qke_pal
