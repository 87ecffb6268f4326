// The window colours that the text instruments of vi_textkit paint their
// frames and faces with, exported by the library: the colours of the
// runtime's shared graphics context 18, or fixed colours while that
// context does not exist (before the framework has made its contexts).
//
// Threads: the GUI thread. Errors: none (the fallbacks answer).
#pragma once

#include <cstdint>

#include "views/vgr.h"

namespace vi_textkit {

// The shared context the colours come from.
inline constexpr std::uint32_t kWindowColorsContext = 18;
inline constexpr vgr::TColor kFallbackFaceColor = 0xBFBFBF;
inline constexpr vgr::TColor kFallbackLightFrameColor = 0xFFFFFF;
inline constexpr vgr::TColor kFallbackDarkFrameColor = 0x7F7F7F;

// The context's paper colour.
vgr::TColor GetWinFaceColor();
// The context's top shadow colour.
vgr::TColor GetWinLightFrameColor();
// The context's bottom shadow colour.
vgr::TColor GetWinDarkFrameColor();

}  // namespace vi_textkit
