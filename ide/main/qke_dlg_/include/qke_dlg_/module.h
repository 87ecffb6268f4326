// The dialogs' second module (namespace qke_dlg_): its initialiser only
// counts its calls, so that the modules that use it can be told apart from
// those that do not.
//
// Threads: the GUI thread.
#pragma once

namespace qke_dlg_ {

void Init_();
int InitCount();

}  // namespace qke_dlg_
