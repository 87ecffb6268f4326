// The icons of the 3D data viewer library (vi_deview_/icons.h).
#include "vi_deview_/icons.h"

#include "w32/module.h"

namespace vi_deview_ {

namespace {

void* gIconModule = nullptr;
vgr::TIcon gIcons[kToolIconCount] = {};
vgr::TIcon gGreyIcons[kToolIconCount] = {};

int SlotOf(qk::DWORD id) {
  for (qk::DWORD i = 0; i < kToolIconCount; ++i)
    if (kToolIcons[i] == id) return int(i);
  return -1;
}

// The library by its name; the module the entry handed in when the
// loader does not answer for it yet.
void* IconModule() {
  if (void* module = w32::GetModuleHandleA(kModuleName)) return module;
  return gIconModule;
}

}  // namespace

vgr::TIcon PiconSmall = nullptr;
vgr::TIcon PiconLarge = nullptr;

vgr::TIcon ToolIcon(qk::DWORD id) {
  const int slot = SlotOf(id);
  return slot < 0 ? nullptr : gIcons[slot];
}

vgr::TIcon GreyToolIcon(qk::DWORD id) {
  const int slot = SlotOf(id);
  return slot < 0 ? nullptr : gGreyIcons[slot];
}

void SetIconModule(void* module) { gIconModule = module; }

void LoadIcons() {
  FreeIcons();
  void* module = IconModule();
  for (qk::DWORD i = 0; i < kToolIconCount; ++i) vgr::InitResIconsNum(module, kToolIcons[i], &gIcons[i], &gGreyIcons[i]);
  PiconSmall = vgr::ResIconNum(module, kIconSmall);
  PiconLarge = vgr::ResIconNum(module, kIconLarge);
}

void FreeIcons() {
  for (qk::DWORD i = 0; i < kToolIconCount; ++i) vgr::DoneIcons(gIcons[i], gGreyIcons[i]);
  // The class pictures belong to the resource table: forgotten only.
  PiconSmall = nullptr;
  PiconLarge = nullptr;
}

void Init_() {
  static int runs = 0;
  if (runs++ != 0) return;
  (void)vgr::Init_();
}

}  // namespace vi_deview_
