// The service module's run-once initialisers.
#include "qk_serv/module.h"

#include <atomic>

#include "dv_note/textview.h"
#include "qk_data/module.h"
#include "qk_db/server.h"
#include "qk_drv/driver2.h"
#include "qk_ipc/module.h"
#include "qk_keyw/keywords.h"
#include "qk_main/core.h"
#include "qk_pal/thumbnail_container.h"
#include "qk_panel/panel.h"
#include "qk_sys/module.h"
#include "qk_tool/module.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vini.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "views/view.h"

namespace qk_serv {

namespace {
std::atomic<qk::DWORD> gServInitCalls{0};
}  // namespace

// The order is the one the core's start-up relies on. Of the modules the
// services name, the sound, window, instrument-base, driver and driver
// implementation, tree-DataView, logo, bitmap, compiler and message-text
// modules keep no state to set up here: they start with the library.
void Init_() {
  if (gServInitCalls.fetch_add(1) != 0) return;
  vcont::Init_();
  vgr::Init_();
  vcore::Init_();
  view::Init_();
  vtool::Init_();
  qk_data::Init_();
  qk_ipc::Init_();
  vdlg::Init_();
  vdata::Init_();
  dv_note::Init_();
  qk_pal::Init_();
  vstock::Init_();
  qk_sys::Init_();
  qk_db::Init_();
  qk_keyw::Init_();
  qk_panel::Init_();
  qk_main::Init_();
  qk_tool::Init_();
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
