// The icons of vi_websrv (vi_websrv_/icons.h).
#include "vi_websrv_/icons.h"

#include "vi_frame/frame.h"
#include "w32/resource.h"

namespace vi_websrv_ {

vgr::TIcon Icons[kIconCount] = {};

namespace {

int gInitRuns = 0;

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
  vi_frame::ClearIcons(Icons, kIconCount);
}

void AttachIcons() {
  // The library's own module, whatever its file is called.
  vi_frame::ResourceIcons(w32::ModuleOfAddress(Icons), kIconIds, Icons, kIconCount);
}

}  // namespace vi_websrv_
