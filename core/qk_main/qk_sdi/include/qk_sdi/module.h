// The start and end of the instrument inspector's module qk_sdi: its icons
// (qk_sdi_) and the property editors' module (qk_sdiv). qk_main::Init
// calls InitModule once and qk_main::Done calls DoneModule once; Init_ is
// the run-once initialiser of the modules the inspector uses, which
// libraries that use the edit panes or the settings page call.
//
// Threads: the GUI thread.
#pragma once

namespace qk_sdi {

// qk_sdi_::InitIcons, then qk_sdiv::InitModule; registers the tab pane
// page's maker and the inspector's maker for the compilers.
void InitModule();
// qk_sdi_::DoneIcons, then qk_sdiv::DoneModule.
void DoneModule();
// Run-once; sets no globals of its own.
void Init_();

}  // namespace qk_sdi
