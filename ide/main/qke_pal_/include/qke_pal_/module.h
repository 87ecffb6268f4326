// The palette's second module (namespace qke_pal_): its initialiser only
// counts its calls, so that the modules that use it can be told apart from
// those that do not.
//
// Threads: the GUI thread.
#pragma once

namespace qke_pal_ {

void Init_();
int InitCount();

}  // namespace qke_pal_
