// The icons of the basic 3D instruments library (vi_solid_/icons.h).
#include "vi_solid_/icons.h"

#include "vi_frame/frame.h"
#include "vi_solid/library.h"

namespace vi_solid_ {

vgr::TIcon IconAddresses[kIconCount] = {};

void InitIcons() {
  for (std::size_t i = 0; i < kIconCount; ++i)
    IconAddresses[i] = vgr::ResIconNum(vi_solid::HThisDLLInstance, qk::DWORD(kFirstIcon + i));
}

void DoneIcons() {
  vi_frame::ClearIcons(IconAddresses, kIconCount);
}

} // namespace vi_solid_
