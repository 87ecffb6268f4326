// The icons of vi_trace (vi_trace_/icons.h).
#include "vi_trace_/icons.h"

#include <cassert>

#include "vi_frame/frame.h"
#include "w32/resource.h"

namespace vi_trace_ {

// Static storage keeps these addresses fixed for as long as the library is loaded; LoadIcons also
// uses this array's address to find the module.
vgr::TIcon ClassIcons[kClassIconCount] = {};
vgr::TIcon ToolIcons[kToolIconCount] = {};
vgr::TIcon ToolGrayIcons[kToolIconCount] = {};

namespace {

int gInitRuns = 0;

}  // namespace

vgr::TIcon* ClassIcon(DWORD id) {
  assert(id >= kFirstIcon && id < kFirstIcon + kClassIconCount);
  // Gives the variable's address, so a holder sees what LoadIcons and FreeIcons later store there.
  return &ClassIcons[id - kFirstIcon];
}

vgr::TIcon ToolIcon(DWORD id) {
  assert(id >= kFirstToolIcon && id <= kLastToolIcon);
  // Returned by value: a result taken before LoadIcons does not follow the later load.
  return ToolIcons[id - kFirstToolIcon];
}

vgr::TIcon ToolGrayIcon(DWORD id) {
  assert(id >= kFirstToolIcon && id <= kLastToolIcon);
  return ToolGrayIcons[id - kFirstToolIcon];
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
  // Has to come before LoadIcons, whose class icons it would otherwise wipe.
  vi_frame::ClearIcons(ClassIcons, kClassIconCount);
}

void LoadIcons() {
  // The library's own module, whatever its file is called.
  void* module = w32::ModuleOfAddress(ClassIcons);
  for (std::size_t i = 0; i < kClassIconCount; ++i) ClassIcons[i] = vgr::ResIconNum(module, DWORD(kFirstIcon + i));
  // Index 3 loads 1009 too, keeping index = id - 1006 without gaps.
  for (std::size_t i = 0; i < kToolIconCount; ++i)
    vgr::InitResIconsNum(module, DWORD(kFirstToolIcon + i), &ToolIcons[i], &ToolGrayIcons[i]);
}

void FreeIcons() {
  for (std::size_t i = 0; i < kToolIconCount; ++i) vgr::DoneIcons(ToolIcons[i], ToolGrayIcons[i]);
  // Class icons are only cleared here, with no release call like the pairs'.
  vi_frame::ClearIcons(ClassIcons, kClassIconCount);
}

}  // namespace vi_trace_
