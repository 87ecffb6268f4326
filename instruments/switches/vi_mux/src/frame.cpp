// The frame of vi_mux: the class names and texts, the class table, the
// library record and the module initialiser (vi_mux/frame.h).
#include "vi_mux/frame.h"

#include "vi_mux/switch.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_panel/panel.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_basic/frame.h"
#include "vi_basic_/icons.h"
#include "vi_mux_/icons.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"

namespace vi_mux {

// The header declares these texts as references to arrays of a fixed size, so a changed text needs
// its new size there too: "multiplexer" is 11 letters and the closing zero, hence 12.
QK_RECORD(kwMULTIPLEXER, "multiplexer");
QK_RECORD(kwDEMULTIPLEXER, "demultiplexer");

// The sizes count CP1250 bytes, one for a letter with a diacritic as well: this name has 16
// characters and takes 17 bytes with its zero.
QK_RECORD(_LibName, "Datové přepínače");
QK_RECORD(htMULTIPLEXER, "Vybrání a nastavení jednoho vstupu na výstup");
QK_RECORD(htDEMULTIPLEXER, "Nastavení vstupu na jeden nebo více vybraných výstupů");

namespace {

// Run counter handed to vi_frame::FirstRun; it belongs to this library, so its first run is told
// apart from those of the other modules.
int gInitRuns = 0;

// The makers join with the classes' modules.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_FRAME_CLASS(kwMULTIPLEXER, &vi_mux_::Images[vi_mux_::imgMultiplexer20],
                   &vi_mux_::Images[vi_mux_::imgMultiplexer40], kFlagsMultiplexer, htMULTIPLEXER, MakeMultiplexer),
    VI_FRAME_CLASS(kwDEMULTIPLEXER, &vi_mux_::Images[vi_mux_::imgDemultiplexer20],
                   &vi_mux_::Images[vi_mux_::imgDemultiplexer40], kFlagsDemultiplexer, htDEMULTIPLEXER, MakeDemultiplexer),
};

// The fields are filled by position, so their order must follow TLibraryRecord. The library has no
// picture of its own and shows the multiplexer's two images.
const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           &vi_mux_::Images[vi_mux_::imgMultiplexer20],
                                           &vi_mux_::Images[vi_mux_::imgMultiplexer40],
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Untouched,
                                           vi_frame::TUnknownName::FlagsFirst,
                                           kFlagsStoredFirst};

}  // namespace

// A repeated call returns at the first line, before it reaches another module. The library's own
// icon module comes last, after the modules that it builds on.
void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vcont::Init_();
  qk_desc::Init_();
  qk_comp::Init_();
  qk_proc::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_panel::Init_();
  qk_msg_::Init_();
  vi_basic::Init_();
  vi_basic_::Init_();
  // vi_meter keeps no initialiser of its own: it starts with vi_basic.
  vi_mux_::Init_();
}

}  // namespace vi_mux

// Defined here for the shared frame code, which asks for the library's record through this
// function. The reference is to a constant with static lifetime, so it stays valid while the
// library is loaded.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_mux::kLibrary; }

extern "C" {

void _INIT_DLL() { vi_mux_::MakeIcons(); }

void _DONE_DLL() { vi_mux_::ReleaseIcons(); }

}  // extern "C"
