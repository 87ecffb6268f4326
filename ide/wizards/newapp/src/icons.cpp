// The new-application wizard's icons and the text styles of page 1's mode
// options, and the module's initialiser.
#include "qkw_newa/icons.h"

#include <atomic>

#include "dv_note/textview.h"
#include "dv_pict/imageview.h"
#include "qk_cont/controls.h"
#include "qk_serv/module.h"
#include "qk_tool/module.h"
#include "qk_wiz/wizard.h"
#include "qkw_newa/wizard.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vini.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/view.h"
#include "views/vwin_module.h"

namespace qkw_new_ {

namespace {

// Null until InitIcons has run. Unlike the placement icons it comes from ResIconNum, and DoneIcons
// just clears it without a DoneIcon call.
vgr::TIcon g_wizardIcon = nullptr;
vgr::TIcon g_placement[kPlacementIcons] = {};

}  // namespace

void Init_() {
  static std::atomic<int> calls{0};
  // fetch_add returns the count before the call, so the first caller sees 0 and goes on, while
  // later ones leave at once.
  if (calls.fetch_add(1) != 0) return;
  vgr::Init_();
}

void InitIcons(w32::HMODULE module) {
  g_wizardIcon = vgr::ResIconNum(module, kWizardIconResource);
  for (int i = 0; i < kPlacementIcons; ++i)
    g_placement[i] = vgr::InitResIconNum(module, kFirstPlacementIcon + i);
}

void DoneIcons() {
  g_wizardIcon = nullptr;
  for (vgr::TIcon& icon : g_placement)
    vgr::DoneIcon(icon);
}

vgr::TIcon WizardIcon() { return g_wizardIcon; }

// Counts from zero. An index outside the array gives null, as does an icon asked for before
// InitIcons.
vgr::TIcon PlacementIcon(int index) { return index >= 0 && index < kPlacementIcons ? g_placement[index] : nullptr; }

}  // namespace qkw_new_

namespace qkw_newa {

namespace {

// The stock text styles of the radio buttons' two states.
constexpr std::uint32_t kModeStyles[2] = {20, 21};
vgr::TGContext g_modeStyles[2];

}  // namespace

// Copies the stock entries by value, so the caption font and cleared flags change the wizard's two
// styles and leave the stock ones alone.
void SetGC() {
  for (int i = 0; i < 2; ++i) {
    g_modeStyles[i] = *vcore::GCArray(kModeStyles[i]);
    g_modeStyles[i].Font = vgr::CaptionFont();
    g_modeStyles[i].Flags = 0;
  }
}

// Page 1's radio buttons keep pointers into this array, so it has static storage and outlives the
// pages.
vgr::TGContext* ModeStyles() { return g_modeStyles; }

void Init_() {
  static std::atomic<int> calls{0};
  if (calls.fetch_add(1) != 0) return;
  view::Init_();
  vcore::Init_();
  vgr::Init_();
  vstock::Init_();
  vwin::Init_();
  vdlg::Init_();
  vcont::Init_();
  vdata::Init_();
  dv_note::Init_();
  dv_pict::Init_();
  qk_serv::Init_();
  qk_cont::Init_();
  qk_tool::Init_();
  qk_wiz::Init_();
  qk_wiz_::Init_();
  qkw_new_::Init_();
}

}  // namespace qkw_newa
