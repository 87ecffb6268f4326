// The service module's run-once initialisers.
#include "qk_serv/module.h"

#include <atomic>

#include "dv_leaf/sheet.h"
#include "dv_note/textview.h"
#include "qk_bmp/icons.h"
#include "qk_comp/module.h"
#include "qk_data/module.h"
#include "qk_db/server.h"
#include "qk_drv/driver2.h"
#include "qk_ipc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_logo/logo.h"
#include "qk_main/core.h"
#include "qk_msg_/module.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_panel/panel.h"
#include "qk_sys/module.h"
#include "qk_tool/module.h"
#include "qk_vinst/module.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/view.h"
#include "views/vwin_module.h"

namespace qk_serv {

namespace {
std::atomic<qk::DWORD> gServInitCalls{0};
}  // namespace

// The order is the one the core's start-up relies on. Of the modules the
// services name, the sound player, the driver base and the core's own
// driver have no initialiser: they keep no state of the module, their
// objects are made when an application or the core asks for them. The
// busy window's pointer is not cleared here: it is null from the library's
// load on, and the first call may come from a plug-in's start-up chain
// while the core's busy window shows the check of the libraries.
void Init_() {
  if (gServInitCalls.fetch_add(1) != 0) return;
  vcont::Init_();
  vgr::Init_();
  vcore::Init_();
  view::Init_();
  vtool::Init_();
  vwin::Init_();
  qk_data::Init_();
  qk_ipc::Init_();
  vdlg::Init_();
  qk_vinst::Init_();
  vdata::Init_();
  dv_note::Init_();
  qk_pal::Init_();
  dv_leaf::Init_();
  vstock::Init_();
  qk_logo::Init_();
  qk_bmp::Init_();
  qk_comp::Init_();
  qk_sys::Init_();
  qk_db::Init_();
  qk_keyw::Init_();
  qk_panel::Init_();
  qk_main::Init_();
  qk_tool::Init_();
  qk_msg_::Init_();
  qk_serv_::Init_();
  qk_drv2::Init_();
}

qk::DWORD InitCallCount() { return gServInitCalls.load(); }

}  // namespace qk_serv

namespace qk_serv_ {

namespace {
std::atomic<qk::DWORD> gTextsInitCalls{0};
}  // namespace

void Init_() {
  if (gTextsInitCalls.fetch_add(1) != 0) return;
  vgr::Init_();
}

qk::DWORD InitCallCount() { return gTextsInitCalls.load(); }

}  // namespace qk_serv_
