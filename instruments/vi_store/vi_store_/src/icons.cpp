// The icons of vi_store (vi_store_/icons.h).
#include "vi_store_/icons.h"

#include <cassert>

#include "vi_frame/frame.h"
#include "w32/resource.h"

namespace vi_store_ {

vgr::TIcon DescriptionIcons[kDescriptionIconCount] = {};
vgr::TIcon DrawingIcons[kDrawingIconCount] = {};

namespace {

int gInitRuns = 0;

// The drawing icons are loaded in this order: the class pictures of the
// alarm and the archiver, the backup's, the journal's, the recipe's, then
// the instruments' own drawings in rising order.
constexpr DWORD kDrawingLoadOrder[kDrawingIconCount] = {
    1002, 1003, 1004, 1005, 1010, 1011, 1008, 1009, 1006, 1007, 1012, 1013, 1014, 1015, 1016, 1017,
    1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032};
// Init_ sets the icons 1000 to 1009 to none.
constexpr std::size_t kClearedByInit = 10;

}  // namespace

vgr::TIcon* DescriptionIcon(DWORD id) {
  assert(id >= kFirstIcon && id < kFirstIcon + kDescriptionIconCount);
  return &DescriptionIcons[id - kFirstIcon];
}

vgr::TIcon DrawingIcon(DWORD id) {
  assert(id >= kFirstDrawingIcon && id <= kLastIcon);
  return DrawingIcons[id - kFirstDrawingIcon];
}

void Init_() {
  if (!vi_frame::FirstRun(gInitRuns)) return;
  (void)vgr::Init_();
  vi_frame::ClearIcons(DescriptionIcons, kClearedByInit);
}

void LoadIcons() {
  // The library's own module, whatever its file is called.
  void* module = w32::ModuleOfAddress(DescriptionIcons);
  for (std::size_t i = 0; i < kDescriptionIconCount; ++i)
    DescriptionIcons[i] = vgr::ResIconNum(module, DWORD(kFirstIcon + i));
  for (const DWORD id : kDrawingLoadOrder)
    vgr::InitResIconsNum(module, id, &DrawingIcons[id - kFirstDrawingIcon], nullptr);
}

void FreeIcons() {
  vi_frame::ReleaseIcons(DescriptionIcons, kDescriptionIconCount);
  vi_frame::ReleaseIcons(DrawingIcons, kDrawingIconCount);
}

}  // namespace vi_store_
