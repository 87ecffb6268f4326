// The start of the property editors' module qk_sdiv: its shared state (the
// icon directory and the four numbers the icon palette dialog remembers
// between its runs) and its run-once initialiser. The inspector module's
// InitModule and DoneModule (qk_sdi/module.h) call InitModule and
// DoneModule.
//
// Threads: the GUI thread.
#pragma once

#include <cstdint>

namespace qk_sdiv {

// The highest index of the remembered icon directory.
inline constexpr std::uint32_t kIconDirectoryHigh = 259;
// The palette numbers InitModule sets.
inline constexpr std::uint32_t kIconPaletteNumbers = 4;
inline constexpr std::uint32_t kIconPaletteDefaults[kIconPaletteNumbers] = {0, 0, 8, 40};

// The icon directory the path boxes last used (empty after InitModule).
extern char IconDirectory[kIconDirectoryHigh + 1];
// The icon palette dialog's remembered numbers.
extern std::uint32_t IconPalette[kIconPaletteNumbers];

// Empties the icon directory and sets the palette numbers to 0, 0, 8, 40.
void InitModule();
// Nothing to release.
void DoneModule();
// Run-once: the initialisers of the modules the editors use, in order.
void Init_();

}  // namespace qk_sdiv
