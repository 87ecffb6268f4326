// The frame of vi_comhost: the class names and texts, the class table, the
// library record and the module initialiser (vi_comhost/frame.h).
#include "vi_comhost/frame.h"

#include "qk_com/com.h"
#include "vi_comhost/activex.h"

#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_comhost_/icons.h"
#include "views/vcont.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vwin_module.h"

namespace vi_comhost {

QK_RECORD(kwACTIVE_X, "active_x");

QK_RECORD(_LibName, "ActiveX kontejner");
QK_RECORD(htACTIVE_X, "Obecný kontejner pro komponenty ActiveX/OLE Control");

namespace {

int gInitRuns = 0;

// The makers join with the classes' modules.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_FRAME_CLASS(kwACTIVE_X, &vi_comhost_::IconLibrary20, &vi_comhost_::IconLibrary40, kFlagsActiveX, htACTIVE_X,
                   MakeActiveX),
};

const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           &vi_comhost_::IconLibrary20,
                                           &vi_comhost_::IconLibrary40,
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Untouched,
                                           vi_frame::TUnknownName::Untouched,
                                           0};

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  qk_desc::Init_();
  qk_vinst::Init_();
  vwin::Init_();
  vcont::Init_();
  vstock::Init_();
  vdlg::Init_();
  qk_main::Init_();
  qk_comp::Init_();
  qk_proc::Init_();
  qk_tool::Init_();
  qk_keyw::Init_();
  // qk_bmp is not part of this tree.
  // qk_sdi is not part of this tree.
  qk_com::Init_();
  vi_comhost_::Init_();
}

}  // namespace vi_comhost

const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_comhost::kLibrary; }
