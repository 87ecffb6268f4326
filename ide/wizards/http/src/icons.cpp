// The HTTP wizard's icon records and the module's initialisers.
#include <atomic>

#include "dv_note/textview.h"
#include "dv_pict/imageview.h"
#include "qk_cont/controls.h"
#include "qk_sdi_/sdi_.h"
#include "qk_serv/module.h"
#include "qk_tool/module.h"
#include "qk_wiz/wizard.h"
#include "qkw_http/wizard.h"
#include "sheetlib/sheetview.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vini.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/view.h"
#include "views/vwin_module.h"

namespace qkw_http {

// Keeps the module's icon table and starts the modules the wizard builds on. InitIcons fills the
// table from a module's resources, IconRecord reads it by resource number and DoneIcons releases
// it, with one flag pairing loading and release. Init_ does not load this table, so InitIcons has
// to be called separately.
w32::HMODULE HThisDLLInstance = nullptr;

namespace {

constexpr std::uint32_t kIconRecords = 5;
vgr::TIcon g_icons[kIconRecords] = {};
bool g_loaded = false;

}  // namespace

vgr::TIcon IconRecord(std::uint32_t resource) {
  // The bounds check keeps the subtraction below inside the table. A number in range still gives
  // null before InitIcons has run.
  if (resource < irFirst || resource >= irFirst + kIconRecords) return nullptr;
  return g_icons[resource - irFirst];
}

void InitIcons(w32::HMODULE module) {
  // A second load would overwrite icons that were never released.
  if (g_loaded) return;
  for (std::uint32_t i = 0; i < kIconRecords; ++i)
    g_icons[i] = vgr::InitResIconNum(module, irFirst + i);
  g_loaded = true;
}

void DoneIcons() {
  if (!g_loaded) return;
  for (vgr::TIcon& icon : g_icons)
    vgr::DoneIcon(icon);
  g_loaded = false;
}

void Init_() {
  static std::atomic<int> calls{0};
  // Only the first call sees 0, so the list below runs once.
  if (calls.fetch_add(1) != 0) return;
  view::Init_();
  vcore::Init_();
  vgr::Init_();
  vstock::Init_();
  vwin::Init_();
  vdlg::Init_();
  vcont::Init_();
  vdata::Init_();
  sheetlib::Init_();
  dv_note::Init_();
  dv_pict::Init_();
  qk_serv::Init_();
  qk_cont::Init_();
  qk_tool::Init_();
  qk_sdi_::Init_();
  // These are the icons of qk_sdi_, loaded after that module's own Init_.
  qk_sdi_::InitIcons();
  qk_wiz::Init_();
  qk_wiz_::Init_();
  qkw_ht_f::Init_();
  qkw_ht_::Init_();
}

}  // namespace qkw_http

namespace qkw_ht_f {

void Init_() {
  static std::atomic<int> calls{0};
  if (calls.fetch_add(1) != 0) return;
  vgr::Init_();
}

}  // namespace qkw_ht_f

namespace qkw_ht_ {

void Init_() {
  static std::atomic<int> calls{0};
  if (calls.fetch_add(1) != 0) return;
  vgr::Init_();
}

}  // namespace qkw_ht_
