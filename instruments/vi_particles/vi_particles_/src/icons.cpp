// The icons of the particle effects library (vi_particles_/icons.h).
#include "vi_particles_/icons.h"

#include "vi_frame/frame.h"
#include "vi_particles/library.h"

namespace vi_particles_ {

vgr::TIcon IconAddresses[kIconCount] = {};

void InitIcons() {
  for (std::size_t i = 0; i < kIconCount; ++i)
    IconAddresses[i] = vgr::ResIconNum(vi_particles::HThisDLLInstance, qk::DWORD(kFirstIcon + i));
}

void DoneIcons() {
  vi_frame::ClearIcons(IconAddresses, kIconCount);
}

} // namespace vi_particles_
