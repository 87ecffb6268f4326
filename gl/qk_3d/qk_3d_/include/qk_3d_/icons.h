// The message and icon module of the 3D support library: the two icons of
// a property button's "more" mark (three dots, 19 x 5 pixels, in normal
// and in grey colours) that the material edit pane shows, kept as
// in-memory icon records of the framework.
//
// Start-up: the library's load makes both icons (InitIcons) and its unload
// releases them (DoneIcons). Init_ keeps icons that exist: a plug-in runs
// it after the load, and the icons must survive it.
//
// Ownership: the module owns both icons. Threads: the thread that loads
// the library and the GUI thread. Errors: a record the framework refuses
// leaves its icon null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "views/vgr.h"

namespace qk_3d_ {

extern vgr::TIcon PiconProperty;
extern vgr::TIcon PiconGrayProperty;

// The size of the pictures.
inline constexpr std::uint16_t kPropertyIconWidth = 19;
inline constexpr std::uint16_t kPropertyIconHeight = 5;
// The icon record of a picture (".NIC" with an ".IBW" mask, 1 transparent,
// and an ".I04" block of standard colour indices, each block headed by its
// 16-bit width and height): the normal or the grey one.
std::vector<std::uint8_t> PropertyIconRecord(bool gray);

// Releases each icon that exists and makes it anew from its record.
void InitIcons();
// Releases both icons.
void DoneIcons();
// The framework's graphics module, once; the icons are kept.
void Init_();

}  // namespace qk_3d_
