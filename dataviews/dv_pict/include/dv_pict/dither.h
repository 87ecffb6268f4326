// Colour reduction and dithering: a packed bitmap of one depth becomes a
// new packed bitmap of another, and the standard-palette lookups.
//
// Depth codes: 1 (black and white), 3 (8 colours stored at 4 bits, no
// colour table), 4 (16 colours), 8 (256 colours), 16 (5-5-5), 24, 32.
// Reducing to black and white diffuses the grey level's error by one of
// seven kernels (methods 0 to 6) or dithers it by a threshold matrix
// (methods 7 to 9, orders 2, 4 and 8); reducing to 8, 16 or 256 colours
// diffuses each channel's error (Floyd-Steinberg) against the standard
// palette; 16, 24 and 32 bits are re-encoded. Equal depths 4 and 8 are
// diffused onto the standard palette; other equal depths are copied.
//
// 16-bit sources: with BI_BITFIELDS a green mask of 0x3E0 means 5-5-5 and
// any other 5-6-5; without masks the pixels are 5-5-5.
//
// Packed colours are 0x00BBGGRR (red in the lowest byte).
//
// Threads: none kept; each call works on its own data. The result is a
// storage block the caller frees with rtbase::StorageFree.
#pragma once

#include <cstdint>

#include "dv_pict/bitmap.h"

namespace img_dth {

// Black-and-white methods (the save dialog's dither list is 1-based in
// this order).
enum : std::uint32_t {
  dmShort = 0,
  dmFloydSteinberg = 1,
  dmBurkes = 2,
  dmStucki = 3,
  dmSierra = 4,
  dmJarvis = 5,
  dmStevenson = 6,
  dmMatrix2 = 7,
  dmMatrix4 = 8,
  dmMatrix8 = 9,
};
// Depth codes of the targets.
enum : std::uint32_t { tdMono = 1, tdColors8 = 3, tdColors16 = 4, tdColors256 = 8, tdHigh = 16, tdTrue = 24,
                       tdTrue32 = 32 };

// A new bitmap of the target depth; the source depth is the caller's (the
// source's rows are computed from it). Pairs not converted leave zero pixels.
img_dlg::TPackedBitmap* ChangeDepth(const img_dlg::TPackedBitmap* source, std::uint32_t sourceDepth,
                                    std::uint32_t targetDepth, std::uint32_t method);

std::uint32_t NearestColor8(std::uint32_t colour);
std::uint32_t ClassifyColor16(std::uint32_t colour);
std::uint32_t ClassifyColor256(std::uint32_t colour);
// The standard index that a colour-table entry takes at depth 3, 4 or 8;
// other depths give the index unchanged.
std::uint32_t MapToStandardIndex(std::uint32_t depth, const std::uint8_t* table, std::uint32_t index);
// For depths 3, 4 and 8 the index becomes the standard index of the colour;
// the colour is stored in that entry of the table (32-bit entries); gives
// the index used.
std::uint32_t SetStandardColor(std::uint32_t depth, std::uint32_t* table, std::uint32_t index, std::uint32_t colour);
std::uint16_t PackRGB555(std::uint32_t red, std::uint32_t green, std::uint32_t blue);
std::int32_t ClampLevel(std::int32_t level);

// Run-once initialiser of the module: img_dlg::Init_, then the
// framework's graphics.
void Init_();

}  // namespace img_dth
