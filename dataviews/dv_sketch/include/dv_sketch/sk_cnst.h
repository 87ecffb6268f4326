// The drawing's shared constants: the attribute record that every drawing
// object, the paper and the grid carry, the seven default records (a new
// document's paper and objects, the grid, the paper of an imported slide,
// and three records for exclusive-or feedback), the operation that makes a
// record the current graphics context, and the default colour palette.
//
// Ownership: the default records and the palette are module data that live
// as long as the library; ApplyAttributes makes a context of the module
// current, which stays valid until the next call.
// Threads: the GUI thread only (the records are plain globals and the
// graphics context belongs to the GUI thread).
// Errors: none; a null record changes nothing.
#pragma once

#include <cstdint>

#include "views/vgr.h"

namespace sk_cnst {

// The attribute record. In files it is 59 bytes, little-endian, in the order
// of these fields; the font is a run-time handle that files do not carry.
struct TAttributes {
  vgr::TColor InkColor = 0;            // bytes 0..3
  std::uint32_t LineKind = 0;          // 4..7: vgr::isSolid ... isDashDotDot
  std::uint32_t LineWidth = 0;         // 8..11
  std::uint32_t PaperMode = 0;         // 12..15: 1 paper colour, 0 raster
  vgr::TColor PaperColor = 0;          // 16..19: also the raster background
  vgr::TColor RasterColor = 0;         // 20..23: raster foreground
  std::uint8_t Raster[8] = {};         // 24..31: 8 rows of 8 bits
  std::uint8_t FrameworkBytes[2] = {}; // 32, 33: widened into the context's words
  vgr::TColor UpperShadow = 0;         // 34..37
  vgr::TColor LowerShadow = 0;         // 38..41
  vgr::HFONT Font = nullptr;           // 42..45 (0 in files)
  std::uint32_t TextAlign = 0;         // 46..49
  vgr::TColor TextColor = 0;           // 50..53
  std::uint32_t WriteMode = 0;         // 54..57: vgr::wmPaint, vgr::wmXor
  std::uint8_t Last = 0;               // 58: copied unchanged
};
inline constexpr std::uint32_t kAttributesSize = 59;

// The default records (filled by InitDefaults).
extern TAttributes PaperAttributes;
extern TAttributes NewObjectAttributes;
extern TAttributes GridAttributes;
extern TAttributes SlidePaperAttributes;
extern TAttributes HandleAttributes;
extern TAttributes XorPenAttributes;
extern TAttributes DashedXorPenAttributes;

// One palette entry: a colour and its flag (0: painted as paper colour
// through the stock solid pattern; 1: solid). 5 bytes in files.
struct TPaletteEntry {
  vgr::TColor Color = 0;
  std::uint8_t Flag = 0;
};
inline constexpr std::uint32_t kPaletteEntries = 256;
inline constexpr std::uint32_t kPaletteEntrySize = 5;
// The palette every new document receives.
extern const TPaletteEntry DefaultPalette[kPaletteEntries];

// Run once: vgr::Init_, then InitDefaults.
void Init_();
// Writes the named fields of the seven records and their last byte, with
// the framework's default font of this moment. The raster, its colour and
// the framework bytes are left as they are.
void InitDefaults();
// Makes the record the current graphics context; null changes nothing.
void ApplyAttributes(const TAttributes* attributes);

}  // namespace sk_cnst
