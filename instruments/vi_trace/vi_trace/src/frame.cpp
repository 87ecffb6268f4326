// The frame of vi_trace: the class names and texts, the class table, the
// library record and the module initialiser (vi_trace/frame.h).
#include "vi_trace/frame.h"

#include "dbgcon/dbgcon.h"
#include "qk_arcom/arcom.h"
#include "qk_ardt/ardt.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_odbc/engine.h"
#include "qk_odbc_/icons.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "vi_trace/trend.h"
#include "vi_trace_/icons.h"
#include "vi_tvi/viewer_instrument.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/vini.h"
#include "views/vwin_module.h"

namespace vi_trace {

// The keywords of the two classes, used as their names in the class table below.
QK_RECORD(kwTREND, "trend");
QK_RECORD(kwTREND_VIEWER, "trend_viewer");

// The name of the library as the user reads it. The library record takes both the text and its
// length from here.
QK_RECORD(_LibName, "Trendy");
QK_RECORD(htTREND, "Zobrazování a archivování historických trendů analogových signálů");
QK_RECORD(htTREND_VIEWER,
          "Zobrazování, prohlížení a tisk historických trendů a statistických hodnot analogových signálů");

namespace {

using vi_trace_::ClassIcon;

// The run counter that Init_ hands to FirstRun.
int gInitRuns = 0;

// The size is fixed by kClassCount, so an entry too many does not compile, while a missing one
// would leave a zeroed record. The viewer's maker comes from vi_tvi, the trend's from this
// library.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    VI_FRAME_CLASS(kwTREND, ClassIcon(vi_trace_::idTrend20), ClassIcon(vi_trace_::idTrend40), kFlagsTrend, htTREND,
                   MakeTrend),
    VI_FRAME_CLASS(kwTREND_VIEWER, ClassIcon(vi_trace_::idViewer20), ClassIcon(vi_trace_::idViewer40),
                   kFlagsTrendViewer, htTREND_VIEWER, vi_tvi::MakeTrendViewer),
};

// Points to kClasses and does not copy it, so the table has to stand before it and live as long.
const vi_frame::TLibraryRecord kLibrary = {_LibName,
                                           qk_err::High(_LibName),
                                           ClassIcon(vi_trace_::idLibrary20),
                                           ClassIcon(vi_trace_::idLibrary40),
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Emptied,
                                           vi_frame::TUnknownName::Untouched,
                                           0};

}  // namespace

// The modules used here are initialised in the first run only. The guard comes before the calls,
// so a module that calls back into this function does not start the chain again.
void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vdata::Init_();
  vwin::Init_();
  vcont::Init_();
  vtool::Init_();
  qk_desc::Init_();
  dbgcon::Init_();
  vi_trace_::Init_();
  vi_tvi::Init_();
  qk_arcom::Init_();
  qk_ardt::Init_();
  qk_comp::Init_();
  vdlg::Init_();
  qk_proc::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_odbc::Init_();
  qk_odbc_::Init_();
  vstock::Init_();
}

}  // namespace vi_trace

// Defined outside vi_trace because it belongs to vi_frame. It returns a reference to the one
// static record, which the caller must not release.
const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_trace::kLibrary; }
