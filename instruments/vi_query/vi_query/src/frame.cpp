// The frame of vi_query: the class table, the library record, the module
// initialisers and the maker (vi_query/frame.h).
#include "vi_query/frame.h"

#include "dbgcon/dbgcon.h"
#include "dv_leaf/sheet.h"
#include "qk_attr/attributes.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_proc/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "utilkit/storage_new.h"
#include "vi_query/sql_instrument.h"
#include "vi_query_/texts.h"
#include "views/vdata.h"
#include "views/vdate.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/view.h"
#include "views/vstock.h"

namespace vi_query {

namespace {

// Each initialiser has its own counter. With a shared one, whichever of vi_query::Init_ and
// vi_odbc::Init_ ran first would make the other return at once.
int gInitRuns = 0;
int gOdbcRuns = 0;

// The lengths in the entry are computed from the texts themselves, so a changed name or hint needs
// no second edit. The last field is the maker that creates the instrument.
const vi_frame::TClassEntry kClasses[kClassCount] = {
    vi_frame::TClassEntry{kClassName, qk_err::High(kClassName), &vi_query_::LibraryIcons[1],
                          &vi_query_::LibraryIcons[0], kClassFlags, vi_query_::_ClassHint,
                          DWORD(std::char_traits<char>::length(vi_query_::_ClassHint)), MakeSqlInstrument},
};

// The record holds plain pointers to kClasses, the icons and the name. All of them have static
// storage, so the record stays valid for as long as the library is loaded.
const vi_frame::TLibraryRecord kLibrary = {vi_query_::_LibName,
                                           DWORD(std::char_traits<char>::length(vi_query_::_LibName)),
                                           &vi_query_::LibraryIcons[1],
                                           &vi_query_::LibraryIcons[0],
                                           kClasses,
                                           kClassCount,
                                           vi_frame::TUnknownIndex::Emptied,
                                           vi_frame::TUnknownName::Untouched,
                                           0};

}  // namespace

// The new instrument belongs to the caller. It already has a connection object and its defaults
// but no sheet, which comes with InitInstrument.
qk_vinst::CInstrument* MakeSqlInstrument() { return new CSQLInstrument; }

// The guard is taken before any other module is initialised, so a call that comes back here
// returns at once. Some modules are reached twice, for example qk_vinst directly and again through
// vi_odbc::Init_.
void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  qk_vinst::Init_();
  vcore::Init_();
  (void)vgr::Init_();
  (void)view::Init_();
  vdata::Init_();
  qk_desc::Init_();
  dbgcon::Init_();
  vi_odbc::Init_();
  vi_query_::Init_();
  qk_attr::Init_();
  qk_comp::Init_();
  qk_proc::Init_();
  dv_leaf::Init_();
  qk_keyw::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  vstock::Init_();
}

}  // namespace vi_query

namespace vi_odbc {

// The counter lives in the unnamed namespace of vi_query, which is reachable here because both
// initialisers are in one translation unit.
void Init_() {
  if (!vi_frame::FirstRun(vi_query::gOdbcRuns)) return;
  (void)vgr::Init_();
  (void)view::Init_();
  qk_vinst::Init_();
  dbgcon::Init_();
  vi_query_::Init_();
  qk_tool::Init_();
  vdate::Init_();
}

}  // namespace vi_odbc

const vi_frame::TLibraryRecord& vi_frame::ThisLibrary() { return vi_query::kLibrary; }
