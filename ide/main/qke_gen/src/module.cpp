// The generation's module initialiser.
#include "qke_gen/module.h"

#include "dv_pict/imageview.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_di/directories_editor.h"
#include "qk_di/module.h"
#include "qk_file/file_ops.h"
#include "qk_keyw/keywords.h"
#include "qk_logo/logo.h"
#include "qk_main/core.h"
#include "qk_serv/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "qk_wiz/wizard.h"
#include "qke_com/com_ide.h"
#include "qke_com/dwx.h"
#include "qke_com/texts.h"
#include "qke_com/wizard_frame.h"
#include "qke_gen_/module.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/vwin_module.h"

namespace qke_gen {

namespace {
// Runs the initialisers of the framework and environment modules in one fixed sequence, once per
// process. One counter serves both as the guard of that sequence and as the number of calls
// reported.
int initCalls = 0;
}  // namespace

void Init_() {
  // The test sees the old value: 0 lets the first call go on, 1 or more returns. Counting before
  // the first initialiser runs makes a nested call return at once.
  if (initCalls++ > 0) return;
  view::Init_();
  vcore::Init_();
  vgr::Init_();
  qk_main::Init_();
  vcont::Init_();
  vdata::Init_();
  vwin::Init_();
  vtool::Init_();
  dv_note::Init_();
  qk_comp::Init_();
  vdlg::Init_();
  qk_vinst::Init_();
  qk_data::Init_();
  qk_serv::Init_();
  qk_tool::Init_();
  qke_com::Init_();
  qk_wiz::Init_();
  qk_di::Init_();  // the data inspector
  qke_msg_::Init_();
  vstock::Init_();
  dv_pict::Init_();
  qk_file::Init_();
  qk_keyw::Init_();
  qk_logo::Init_();
  qk_dired::Init_();
  // This initialiser has no guard of its own, so the check above keeps its count from rising with
  // repeated calls here.
  qke_gen_::Init_();
  qke_view::Init_();
}

// Includes calls that returned early: three calls of Init_ give 3. Nonzero means the sequence has
// begun, not that it has finished.
int InitCount() { return initCalls; }

}  // namespace qke_gen
