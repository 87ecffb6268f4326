// The procedure editors' module start (qk_iprc/module.h).
#include "qk_iprc/module.h"

#include "dbgcon/dbgcon.h"
#include "dv_leaf/sheet.h"
#include "qk_attr/attributes.h"
#include "qk_bmp/icons.h"
#include "qk_comp/module.h"
#include "qk_desc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_proc/module.h"
#include "qk_sdi_/sdi_.h"
#include "qk_sdiv/module.h"
#include "qk_serv/module.h"
#include "qk_vinst/module.h"
#include "views/vcont.h"
#include "views/vini.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/view.h"
#include "views/vsplit.h"
#include "views/vstock.h"
#include "views/vwin_module.h"

namespace qk_iprc {

namespace {
// Starts the modules the procedure editors rely on, in one fixed sequence, on the first call of
// Init_; this counter tells the first call from later ones.
int gInitCalls = 0;
}  // namespace

void Init_() {
  // The counter rises before the first module starts, so a call that comes back here from one of
  // them returns at once instead of recursing. The first call tests 0, the second tests 1.
  if (gInitCalls++ != 0) return;
  qk_comp::Init_();
  vcore::Init_();
  vgr::Init_();
  vdata::Init_();
  view::Init_();
  vwin::Init_();
  vcont::Init_();
  qk_desc::Init_();
  vdlg::Init_();
  qk_vinst::Init_();
  qk_proc::Init_();
  qk_serv::Init_();
  dv_leaf::Init_();
  qk_main::Init_();
  qk_attr::Init_();
  qk_sdiv::Init_();
  dbgcon::Init_();
  qk_bmp::Init_();
  qk_keyw::Init_();
  qk_sdi_::Init_();
  vsplit::Init_();
  vstock::Init_();
}

}  // namespace qk_iprc
