// The frame of vi_websrv: the class name and texts, the class table, the
// library record and the module initialiser (vi_websrv/frame.h).
#include "vi_websrv/frame.h"

#include "httplink/server.h"
#include "qk_attr/attributes.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_websrv/httpd.h"
#include "vi_websrv_/icons.h"
#include "views/vdata.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vini.h"

namespace vi_websrv {

QK_RECORD(kwHTTPD, "httpd");
QK_RECORD(_LibName, "HTTP server");
QK_RECORD(htHTTPD, "HTTP server umožňující visualizaci a řízení procesů prostřednictvím standardního WWW prohlížeče");

namespace {

int gInitRuns = 0;

// The array length is fixed by kClassCount, so both change together: an extra entry does not
// compile, and a missing one leaves a zeroed entry. The entry ties the keyword to MakeHttpd, which
// allocates a new CHttpd.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_FRAME_CLASS(kwHTTPD, &vi_websrv_::Icons[vi_websrv_::icon20], &vi_websrv_::Icons[vi_websrv_::icon40],
                   kFlagsHttpd, htHTTPD, MakeHttpd),
};

// Initialised by position, so the values must follow the field order of TLibraryRecord. The class
// table and its count belong together, as the pointer alone carries no length.
const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           &vi_websrv_::Icons[vi_websrv_::icon20],
                                           &vi_websrv_::Icons[vi_websrv_::icon40],
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Untouched,
                                           vi_frame::TUnknownName::Untouched,
                                           0};

}  // namespace

void Init_() {
  // Every call tests the same gInitRuns, and a false answer skips the whole list below.
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vdata::Init_();
  qk_desc::Init_();
  httplink::Init_();
  qk_tool::Init_();
  qk_comp::Init_();
  qk_proc::Init_();
  qk_main::Init_();
  qk_attr::Init_();
  qk_keyw::Init_();
  vi_websrv_::Init_();
}

}  // namespace vi_websrv

// Defined outside vi_websrv because a member of vi_frame can only be defined in a namespace
// enclosing it. The record itself has internal linkage, so other sources reach it through this
// reference, which stays valid for the static lifetime of kLibrary.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_websrv::kLibrary; }
