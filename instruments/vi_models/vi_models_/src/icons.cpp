// The icons of the 3D model instruments library (vi_models_/icons.h).
#include "vi_models_/icons.h"

#include "vi_frame/frame.h"
#include "vi_models/library.h"

namespace vi_models_ {

vgr::TIcon IconAddresses[kIconCount] = {};

void InitIcons() {
  for (std::size_t i = 0; i < kIconCount; ++i)
    IconAddresses[i] = vgr::ResIconNum(vi_models::HThisDLLInstance, qk::DWORD(kFirstIcon + i));
}

void DoneIcons() {
  vi_frame::ClearIcons(IconAddresses, kIconCount);
}

} // namespace vi_models_
