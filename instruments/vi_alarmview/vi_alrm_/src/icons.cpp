// The icons of the alarm viewer plug-in (vi_alrm_/icons.h).
#include "vi_alrm_/icons.h"

namespace vi_alrm_ {

namespace {

// 1084 - 1055 + 2 = 31 slots: 30 for the consecutive numbers and one for the extra picture.
constexpr qk::DWORD kCount = kIconLast - kIconFirst + 2;  // 1055-1084 and 1099

void* gModule = nullptr;
vgr::TIcon gIcon[kCount] = {};
vgr::TIcon gGrey[kCount] = {};

// Maps 1055 to 0, 1084 to 29 and 1099 to 30; other numbers give -1, which Icon and GreyIcon turn
// into null.
int Slot(qk::DWORD id) {
  if (id == kIconExtra) return int(kCount - 1);
  if (id < kIconFirst || id > kIconLast) return -1;
  return int(id - kIconFirst);
}

// The inverse of Slot; expects a slot below kCount.
qk::DWORD IdOfSlot(qk::DWORD slot) { return slot == kCount - 1 ? kIconExtra : kIconFirst + slot; }

}  // namespace

vgr::TIcon PiconSmall = nullptr;
vgr::TIcon PiconLarge = nullptr;

vgr::TIcon Icon(qk::DWORD id) {
  const int s = Slot(id);
  return s < 0 ? nullptr : gIcon[s];
}

vgr::TIcon GreyIcon(qk::DWORD id) {
  const int s = Slot(id);
  return s < 0 ? nullptr : gGrey[s];
}

// Stores the handle and loads nothing, so it must be called before LoadIcons.
void SetIconModule(void* module) { gModule = module; }

void LoadIcons() {
  // Drops the icons of an earlier load before their slots are overwritten.
  ReleaseIcons();
  for (qk::DWORD s = 0; s < kCount; ++s) vgr::InitResIconsNum(gModule, IdOfSlot(s), &gIcon[s], &gGrey[s]);
  PiconSmall = vgr::ResIconNum(gModule, kIconSmall);
  PiconLarge = vgr::ResIconNum(gModule, kIconLarge);
}

void ReleaseIcons() {
  for (qk::DWORD s = 0; s < kCount; ++s) vgr::DoneIcons(gIcon[s], gGrey[s]);
  // The class pictures belong to the resource table: forgotten only.
  PiconSmall = nullptr;
  PiconLarge = nullptr;
}

void Init_() {
  static int runs = 0;
  if (runs++ != 0) return;
  (void)vgr::Init_();
}

}  // namespace vi_alrm_
