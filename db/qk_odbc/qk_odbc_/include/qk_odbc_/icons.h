// The archive engine's icons: the lock of a protected archive (resource
// 1000) and the button that chooses a data source (1001, and its grey form
// for the disabled button). They are loaded when the library loads and
// freed when it unloads; the library owns them. GUI thread.
#pragma once

#include "views/vgr.h"

namespace qk_odbc_ {

inline constexpr std::uint32_t kIconLock = 1000;
inline constexpr std::uint32_t kIconSelectDSN = 1001;

extern vgr::TIcon PiconLock;
extern vgr::TIcon PiconSelectDSN;
extern vgr::TIcon GiconSelectDSN;

// Run once: the framework's graphics.
void Init_();
// Loads and frees the three icons (the library's load and unload).
void AttachIcons();
void DetachIcons();

}  // namespace qk_odbc_
