// The generation's second module (namespace qke_gen_): its initialiser
// only counts its calls.
//
// Threads: the GUI thread.
#pragma once

namespace qke_gen_ {

void Init_();
int InitCount();

}  // namespace qke_gen_
