// The icons of the data viewer plug-in (vi_deview_/icons.h).
#include "vi_deview_/icons.h"

namespace vi_deview_ {

namespace {

void* gModule = nullptr;
// Slots 0 to 57 hold resources 1002 to 1059 and slot 58 holds 1099, hence the one extra element.
// Slot 29, for 1031, is never filled and stays null.
vgr::TIcon gTool[kToolIconCount + 1] = {};
vgr::TIcon gGrey[kToolIconCount + 1] = {};
qk::DWORD gLoads = 0;
qk::DWORD gReleases = 0;

// The slot of a tool picture; kToolIconCount for 1099; -1 for none.
int Slot(qk::DWORD id) {
  if (id == kToolIconExtra) return int(kToolIconCount);
  // The range is tested before the unsigned subtraction below, so 1035 gives 33 and an id under
  // 1002 cannot wrap round.
  if (id < kToolIconFirst || id > kToolIconLast || id == kToolIconSkipped) return -1;
  return int(id - kToolIconFirst);
}

}  // namespace

vgr::TIcon PiconSmall = nullptr;
vgr::TIcon PiconLarge = nullptr;

vgr::TIcon ToolIcon(qk::DWORD id) {
  const int s = Slot(id);
  return s < 0 ? nullptr : gTool[s];
}

vgr::TIcon GreyToolIcon(qk::DWORD id) {
  const int s = Slot(id);
  return s < 0 ? nullptr : gGrey[s];
}

void SetIconModule(void* module) { gModule = module; }

vgr::TIcon LoadIcon(qk::DWORD id) { return vgr::ResIconNum(gModule, id); }

// Loads from gModule as it stands now, so SetIconModule has to come first.
void LoadIcons() {
  ++gLoads;
  for (qk::DWORD id = kToolIconFirst; id <= kToolIconLast; ++id) {
    const int s = Slot(id);
    if (s >= 0) vgr::InitResIconsNum(gModule, id, &gTool[s], &gGrey[s]);
  }
  vgr::InitResIconsNum(gModule, kToolIconExtra, &gTool[kToolIconCount], &gGrey[kToolIconCount]);
  PiconSmall = LoadIcon(kIconSmall);
  PiconLarge = LoadIcon(kIconLarge);
}

void LoadDialogIcons() {
  ++gLoads;
  for (qk::DWORD id : kDialogIcons) {
    const int s = Slot(id);
    if (s >= 0) vgr::InitResIconsNum(gModule, id, &gTool[s], &gGrey[s]);
  }
}

void FreeIcons() {
  ++gReleases;
  // The inclusive bound reaches the slot of 1099. DoneIcons also gets null pairs, such as slot 29
  // or those LoadDialogIcons left unfilled.
  for (qk::DWORD i = 0; i <= kToolIconCount; ++i) vgr::DoneIcons(gTool[i], gGrey[i]);
  // The class pictures belong to the resource table: forgotten only.
  PiconSmall = nullptr;
  PiconLarge = nullptr;
}

qk::DWORD IconLoads() { return gLoads; }
qk::DWORD IconReleases() { return gReleases; }

void Init_() {
  static int runs = 0;
  // The count rises before vgr::Init_ runs, so a nested call returns at once.
  if (runs++ != 0) return;
  (void)vgr::Init_();
}

}  // namespace vi_deview_
