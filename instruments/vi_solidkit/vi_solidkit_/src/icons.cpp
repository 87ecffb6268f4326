// The icons of the surface effects library (vi_solidkit_/icons.h).
#include "vi_solidkit_/icons.h"

#include "vi_frame/frame.h"
#include "vi_solidkit/library.h"

namespace vi_solidkit_ {

vgr::TIcon IconAddresses[kIconCount] = {};

void InitIcons() {
  for (std::size_t i = 0; i < kIconCount; ++i)
    IconAddresses[i] = vgr::ResIconNum(vi_solidkit::HThisDLLInstance, qk::DWORD(kFirstIcon + i));
}

void DoneIcons() {
  vi_frame::ClearIcons(IconAddresses, kIconCount);
}

} // namespace vi_solidkit_
