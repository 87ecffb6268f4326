// The frame of vi_xyplot: the class names and texts, the class table, the
// library record and the module initialiser (vi_xyplot/frame.h).
#include "vi_xyplot/frame.h"

#include "vi_xyplot/xy_recorder.h"

#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_xyplot_/icons.h"
#include "views/vgr.h"
#include "views/vini.h"

namespace vi_xyplot {

// The library's constant tables are built here and handed to the loader's side through
// ThisLibrary: the record points at the class table, whose one entry joins the class name, icons,
// flags, description and maker. The texts come first because the tables below refer to them.
QK_RECORD(kwCRT, "crt");

QK_RECORD(_LibName, "X-Y zapisovač");
QK_RECORD(htCRT, "Dvouhodnotový XY zapisovač s nastavitelnou historií");

namespace {

int gInitRuns = 0;

// The makers join with the classes' modules.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_FRAME_CLASS(kwCRT, &vi_xyplot_::Icons[vi_xyplot_::iconLibrary20], &vi_xyplot_::Icons[vi_xyplot_::iconLibrary40],
                   kFlagsCrt, htCRT, MakeXYRecorder),
};

// The two Untouched answers apply to an index or name the table doesn't have; the frame test
// expects the same pair.
const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           &vi_xyplot_::Icons[vi_xyplot_::iconLibrary20],
                                           &vi_xyplot_::Icons[vi_xyplot_::iconLibrary40],
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Untouched,
                                           vi_frame::TUnknownName::Untouched,
                                           0};

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  // The views' modules go first and the library's own resource module last; keep this order when
  // adding a module.
  vcore::Init_();
  (void)vgr::Init_();
  qk_desc::Init_();
  qk_vinst::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_proc::Init_();
  qk_tool::Init_();
  qk_msg_::Init_();
  vi_xyplot_::Init_();
}

}  // namespace vi_xyplot

const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_xyplot::kLibrary; }
