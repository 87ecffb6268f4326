// The access-rights wizard's icons, the text styles of page 1's check box
// and the module's initialiser.
#include <atomic>

#include "dv_pict/imageview.h"
#include "qk_comp/module.h"
#include "qk_cont/controls.h"
#include "qk_sdiv/module.h"
#include "qk_serv/module.h"
#include "qk_vinst/module.h"
#include "qk_wiz/wizard.h"
#include "qkw_log/wizard.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vstock.h"
#include "views/view.h"
#include "views/vwin_module.h"

namespace qkw_log_ {

namespace {

vgr::TIcon g_wizardIcon = nullptr;
vgr::TIcon g_lock = nullptr;
vgr::TIcon g_application = nullptr;
vgr::TIcon g_registry = nullptr;
vgr::TIcon g_arrow = nullptr;

}  // namespace

void Init_() {
  static std::atomic<int> calls{0};
  if (calls.fetch_add(1) != 0) return;
  g_wizardIcon = g_lock = g_application = g_registry = g_arrow = nullptr;
}

void InitIcons(w32::HMODULE module) {
  // Fetched by a different call from the four below, and treated differently at the end: DoneIcons
  // only forgets this pointer, while the others go through DoneIcon.
  g_wizardIcon = vgr::ResIconNum(module, kWizardIconResource);
  g_lock = vgr::InitResIconNum(module, kLockIconResource);
  g_application = vgr::InitResIconNum(module, kApplicationIconResource);
  g_registry = vgr::InitResIconNum(module, kRegistryIconResource);
  g_arrow = vgr::InitResIconNum(module, kArrowIconResource);
}

void DoneIcons() {
  g_wizardIcon = nullptr;
  // The list holds addresses, so DoneIcon is handed the variables themselves and not copies of
  // them.
  for (vgr::TIcon* icon : {&g_lock, &g_application, &g_registry, &g_arrow})
    vgr::DoneIcon(*icon);
}

// The getters load nothing: they give the pointer as it stands, null until InitIcons has run.
// Callers must not free it.
vgr::TIcon WizardIcon() { return g_wizardIcon; }
vgr::TIcon LockIcon() { return g_lock; }
vgr::TIcon ApplicationIcon() { return g_application; }
vgr::TIcon RegistryIcon() { return g_registry; }
vgr::TIcon ArrowIcon() { return g_arrow; }

}  // namespace qkw_log_

namespace qkw_log {

namespace {

// The stock text styles of the check box's two states.
constexpr std::uint32_t kCheckStyles[2] = {22, 23};
// Same order as kCheckStyles: element 0 comes from style 22, element 1 from style 23.
vgr::TGContext g_checkStyles[2];

}  // namespace

void SetGC() {
  for (int i = 0; i < 2; ++i) {
    // Copied by value, so the font and flags set below change only this module's style and leave
    // the shared stock one as it is.
    g_checkStyles[i] = *vcore::GCArray(kCheckStyles[i]);
    g_checkStyles[i].Font = vgr::CaptionFont();
    g_checkStyles[i].Flags = 0;
  }
}

vgr::TGContext* CheckStyles() { return g_checkStyles; }

void Init_() {
  static std::atomic<int> calls{0};
  // fetch_add returns the count before the call: 0 for the first caller, which goes on, and 1 or
  // more for later ones, which return.
  if (calls.fetch_add(1) != 0) return;
  view::Init_();
  vgr::Init_();
  vstock::Init_();
  vwin::Init_();
  vdlg::Init_();
  vcont::Init_();
  vdata::Init_();
  dv_pict::Init_();
  qk_comp::Init_();
  qk_vinst::Init_();
  qk_serv::Init_();
  qk_cont::Init_();
  qk_wiz_::Init_();
  qk_sdiv::Init_();
  qk_wiz::Init_();
  // The wizard's own part comes last, after the modules it builds on.
  qkw_log_::Init_();
}

}  // namespace qkw_log
