// The icons of vi_arith (vi_arith_/icons.h).
#include "vi_arith_/icons.h"

#include "vi_frame/frame.h"
#include "w32/resource.h"

namespace vi_arith_ {

vgr::TIcon Icons[kIconCount] = {};

namespace {

int gInitRuns = 0;

}  // namespace

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
}

void AttachIcons() {
  vi_frame::ClearIcons(Icons, kIconCount);
  // The library's own module, whatever its file is called.
  vi_frame::ResourceIcons(w32::ModuleOfAddress(Icons), kIconIds, Icons, kIconCount);
}

void DetachIcons() { vi_frame::ClearIcons(Icons, kIconCount); }

}  // namespace vi_arith_
