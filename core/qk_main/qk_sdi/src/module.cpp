// The inspector module's start and end (qk_sdi/module.h).
#include "qk_sdi/module.h"

#include "dbgcon/dbgcon.h"
#include "dv_note/textview.h"
#include "qk_bmp/icons.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_err/status.h"
#include "qk_ild/sheet.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_proc/module.h"
#include "qk_sdi/editor_pages.h"
#include "qk_sdi/inspector.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/module.h"
#include "qk_serv/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vsplit.h"
#include "views/vstock.h"
#include "views/vtab.h"
#include "views/vtool.h"
#include "views/view.h"
#include "views/vwin_module.h"
#include "qk_sdi/properties_sheet.h"
#include "qk_sdi/colors_page.h"
#include "qk_sdi/local_data_page.h"
#include "qk_sdi/procedures_page.h"
#include "qk_sdi/source_page.h"
#include "sheetlib/sheetview.h"

namespace qk_sdi {

namespace {
// Counts the calls of Init_, so that several users of the module can each call it and the list
// still runs once.
int gInitCalls = 0;

// This page's Init takes a third argument, passed as null here, so the plain two-argument maker
// form needs this wrapper.
CInspectorEditor* MakeTabPanePage(const vcore::TRect& rect, CInstrumentInspector* inspector) {
  auto* page = new CTabPaneEditor;
  page->Init(rect, inspector, nullptr);
  return page;
}

}  // namespace

// The inspector maker is handed to qk_vinst last: once it can be used to open an inspector, the
// page makers it relies on are already registered.
void InitModule() {
  qk_sdi_::InitIcons();
  qk_sdiv::InitModule();
  RegisterEditorMaker(ekTabPane, MakeTabPanePage);
  RegisterPropertiesPage();
  RegisterSourcePage();
  RegisterProceduresPage();
  RegisterColorsPage();
  RegisterLocalDataPage();
  qk_vinst::SetInspectorMaker(MakeInspector);
}

// Ends the icons and qk_sdiv, the two things InitModule started; the registered makers are plain
// functions and hold nothing to release.
void DoneModule() {
  qk_sdi_::DoneIcons();
  qk_sdiv::DoneModule();
}

// The modules that exist in this build, in the inspector's order (the
// sheets library serves the properties page; the procedure, expression and
// local data modules start with their own issues).
void Init_() {
  // The counter is raised before the list runs, so a module that reaches Init_ again from its own
  // start returns at once instead of recursing.
  if (gInitCalls++ != 0) return;
  qk_comp::Init_();
  vcore::Init_();
  vgr::Init_();
  vdata::Init_();
  view::Init_();
  vwin::Init_();
  vcont::Init_();
  vtool::Init_();
  dv_note::Init_();
  qk_desc::Init_();
  qk_err::Init_();
  vdlg::Init_();
  qk_vinst::Init_();
  qk_proc::Init_();
  qk_serv::Init_();
  qk_main::Init_();
  vtab::Init_();
  sheetlib::Init_();
  qk_tool::Init_();
  qk_sdiv::Init_();
  vsplit::Init_();
  dbgcon::Init_();
  qk_bmp::Init_();
  qk_keyw::Init_();
  qk_sdi_::Init_();
  vstock::Init_();
  qk_ild::Init_();
}

}  // namespace qk_sdi
