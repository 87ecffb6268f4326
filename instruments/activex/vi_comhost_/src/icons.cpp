// The icons of vi_comhost (vi_comhost_/icons.h).
#include "vi_comhost_/icons.h"

#include "vi_frame/frame.h"
#include "w32/resource.h"

namespace vi_comhost_ {

vgr::TIcon IconLibrary20 = nullptr;
vgr::TIcon IconLibrary40 = nullptr;
vgr::TIcon Icons[kIconCount] = {};

namespace {

int gInitRuns = 0;

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
}

void AttachIcons() {
  // The library's own module, whatever its file is called.
  void* module = w32::ModuleOfAddress(Icons);
  IconLibrary40 = vgr::ResIconNum(module, idLibrary40);
  IconLibrary20 = vgr::ResIconNum(module, idLibrary20);
  Icons[iconLibrary20] = vgr::InitResIconNum(module, idLibrary20);
  Icons[iconPane20] = vgr::InitResIconNum(module, idPane20);
}

void DetachIcons() { vi_frame::ReleaseIcons(Icons, kIconCount); }

}  // namespace vi_comhost_
