// The frame of vi_arith: the class names and texts, the class table, the
// library record and the module initialiser (vi_arith/frame.h).
#include "vi_arith/frame.h"

#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_arith/integrators.h"
#include "vi_arith_/icons.h"
#include "vi_arithe/module.h"
#include "views/vini.h"

namespace vi_arith {

// Holds the data that describes the library to its frame: names, texts and a class table, gathered
// in kLibrary, which ThisLibrary hands out. A class entry joins a name, its flags, its
// description, two icon addresses and the function that makes the instrument. Init_ starts the
// modules this one builds on, and its counter gInitRuns lets the list run once.
QK_RECORD(kwINTEGRATOR, "integrator");
QK_RECORD(kwTIME_INTEGRATOR, "time_integrator");

// The array bounds in the header count CP1250 bytes and the terminator: 11 letters and a zero give
// 12, so a changed text needs a changed bound there.
QK_RECORD(_LibName, "Integrátory");
QK_RECORD(htINTEGRATOR, "Integrace diferenciální rovnice s užitím uživatelsky definovaného dX");
QK_RECORD(htTIME_INTEGRATOR, "Integrace differeciální rovnice s užitím času jako dX");

namespace {

int gInitRuns = 0;

// The makers join with the classes' modules.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_FRAME_CLASS(kwINTEGRATOR, &vi_arith_::Icons[vi_arith_::iconIntegrator20],
                   &vi_arith_::Icons[vi_arith_::iconIntegrator40], kFlagsIntegrator, htINTEGRATOR, MakeIntegrator),
    VI_FRAME_CLASS(kwTIME_INTEGRATOR, &vi_arith_::Icons[vi_arith_::iconTime20],
                   &vi_arith_::Icons[vi_arith_::iconTime40], kFlagsTimeIntegrator, htTIME_INTEGRATOR, MakeTimeIntegrator),
};

// The records hold the addresses of the icon slots, not their contents, so they can be constant
// while AttachIcons and DetachIcons change the slots.
const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           &vi_arith_::Icons[vi_arith_::iconLibrary20],
                                           &vi_arith_::Icons[vi_arith_::iconLibrary40],
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Untouched,
                                           vi_frame::TUnknownName::FlagsFirst,
                                           kFlagsStoredFirst};

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  qk_desc::Init_();
  qk_comp::Init_();
  qk_proc::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  vi_arith_::Init_();
  vi_arithe::Init_();
}

}  // namespace vi_arith

const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_arith::kLibrary; }
