// Pictures as PNG for the httpd instrument (src/png.cpp): a packed
// device-independent bitmap (a 40-byte BITMAPINFOHEADER, its colour table,
// its rows bottom-up padded to 4 bytes) encoded by the image library's PNG
// writer into memory, and the fallback picture of an instrument that has
// no size.
//
// 1, 4, 8 and 24 bits per pixel are encoded as they are (grey, palette,
// RGB); 16- and 32-bit bitmaps are first turned into 24 bits.
//
// Threads: any. Errors: a block that holds no whole packed bitmap gives
// false and no bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vi_websrv {

// A GIF89a image of 1 x 1 pixel.
inline constexpr std::uint8_t kFallbackPicture[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x77,
                                                    0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                                    0x00, 0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00, 0x3B};
static_assert(sizeof kFallbackPicture == 31);

bool PackedBitmapToPng(const void* block, std::size_t size, std::vector<std::uint8_t>& png);

}  // namespace vi_websrv
