// The frame of vi_loop: the class names and texts, the class table, the
// library record and the module initialiser (vi_loop/frame.h).
#include "vi_loop/frame.h"

#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_basic/frame.h"
#include "vi_basic_/icons.h"
#include "vi_loop/discrete_regulators.h"
#include "vi_loop/pid_regulator.h"
#include "vi_loop0/module.h"
#include "vi_loop_/icons.h"
#include "views/vcont.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vwin_module.h"

namespace vi_loop {

// Each class name is tied to its icons, flags, descriptive text and maker by its entry in
// kClasses; a new class needs all of them there.
QK_RECORD(kwPID_REGULATOR, "pid_regulator");
QK_RECORD(kwBOOLEAN_REGULATOR, "boolean_regulator");
QK_RECORD(kwSTEP_REGULATOR, "step_regulator");

QK_RECORD(_LibName, "Regulátory");
QK_RECORD(htPID_REGULATOR, "Regulátor analogové veličiny se spojitým výstupem");
QK_RECORD(htBOOLEAN_REGULATOR, "Regulátor analogové veličiny s diskrétním dvoustavovým výstupem");
QK_RECORD(htSTEP_REGULATOR, "Regulátor analogové veličiny s diskrétním inkrementálním výstupem");

namespace {

// The state that FirstRun uses to recognise the first call of Init_. It must outlive the calls and
// serve this module alone.
int gInitRuns = 0;

// The makers join with the classes' modules.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_FRAME_CLASS(kwPID_REGULATOR, &vi_loop_::Images[vi_loop_::imgPid20], &vi_loop_::Images[vi_loop_::imgPid40],
                   kFlagsPidRegulator, htPID_REGULATOR, MakePidRegulator),
    VI_FRAME_CLASS(kwBOOLEAN_REGULATOR, &vi_loop_::Images[vi_loop_::imgBoolean20],
                   &vi_loop_::Images[vi_loop_::imgBoolean40], kFlagsBooleanRegulator, htBOOLEAN_REGULATOR, MakeBooleanRegulator),
    VI_FRAME_CLASS(kwSTEP_REGULATOR, &vi_loop_::Images[vi_loop_::imgStep20], &vi_loop_::Images[vi_loop_::imgStep40],
                   kFlagsStepRegulator, htSTEP_REGULATOR, MakeStepRegulator),
};

// The array kClasses is sized by the same kClassCount that is passed here. Too small a count fails
// to compile, but one that is too large would add empty entries to the table.
const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           &vi_loop_::Images[vi_loop_::imgPid20],
                                           &vi_loop_::Images[vi_loop_::imgLibrary40],
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Untouched,
                                           vi_frame::TUnknownName::Untouched,
                                           0};

}  // namespace

// Brings up the modules that the library builds on. The guard comes before everything else, so
// repeated calls return without running the initialisers again.
void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)view::Init_();
  // The results of view::Init_ and vgr::Init_ are discarded, so neither result stops the
  // initialisers that follow.
  vcore::Init_();
  (void)vgr::Init_();
  qk_vinst::Init_();
  vwin::Init_();
  vcont::Init_();
  qk_desc::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_proc::Init_();
  qk_tool::Init_();
  qk_msg_::Init_();
  vi_loop_::Init_();
  vi_loop0::Init_();
  vi_basic::Init_();
  vi_basic_::Init_();
}

}  // namespace vi_loop

// Defined outside vi_loop because C++ allows a qualified definition only in a namespace that
// encloses vi_frame. A program can hold one such definition, hence one library record; the
// reference stays valid as long as the static kLibrary.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_loop::kLibrary; }
