// The generation's module initialiser (namespace qke_gen).
//
// Threads: the GUI thread.
#pragma once

namespace qke_gen {

// Runs the initialisers of the modules the generation uses, once; a later
// call does nothing. InitCount: the calls so far.
void Init_();
int InitCount();

}  // namespace qke_gen
