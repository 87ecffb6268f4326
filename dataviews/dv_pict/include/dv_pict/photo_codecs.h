// The readers of JPEG, PNG, FLI/FLC/CEL, XBM and Targa files and the PNG
// writer of the image library.
//
// Readers take a stream at the start of the image and a message buffer
// (highest index and pointer) and return a new reader result
// (img_dlg::TOBitmap, released with img_dlg::DoneBitmap) or null. Each
// bounds the picture by img_dlg::kMaxPixelBytes from its header before
// allocating, checks every length it reads against the stream and writes
// only inside its bitmap. Which refusals leave "Neplatný formát obrázku."
// (dv_pict_::_NotValidImage) in the buffer is said at each reader; the
// others leave the buffer as it was.
//
// Ownership: the result belongs to the caller; nothing else survives a call.
// Threads: GUI thread (the codecs advance the shared progress bar, which
// does nothing while no progress bar exists).
#pragma once

#include <cstdint>

#include "dv_pict/bitmap.h"
#include "views/vstream.h"

namespace img_cbmp {

using img_dlg::TOBitmap;
using img_dlg::TPackedBitmap;

// --- JPEG -----------------------------------------------------------------------
// Grey pictures as 8 bits with the 256 grey levels, colour ones as 24 bits.
// A file the decoder cannot start, a picture that is neither grey nor RGB
// on output (CMYK, YCCK) and one above the pixel limit give null. An error
// while rows are decoded keeps the rows read so far; the rest stay white.
// The message buffer is never written.
TOBitmap* RdJPG(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);

// --- PNG ------------------------------------------------------------------------
inline constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Colour types of the header.
inline constexpr std::uint8_t kPngGrey = 0;
inline constexpr std::uint8_t kPngRGB = 2;
inline constexpr std::uint8_t kPngPalette = 3;
inline constexpr std::uint8_t kPngGreyAlpha = 4;
inline constexpr std::uint8_t kPngRGBAlpha = 6;
// IDAT chunks of the writer hold at most this many bytes.
inline constexpr std::uint32_t kPngIdatSize = 8192;

// 1, 4, 8 or 24 bits by colour type and depth; transparency and the other
// ancillary data are dropped. A wrong signature or header gives null and
// no message; a chunk that fails its order rules, its values or its CRC,
// and bad compressed data give null and the message. A file that ends
// before its image data gives a blank picture.
TOBitmap* RdPNG(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);
// 1 bit as grey, 4 and 8 bits with their palette, 16, 24 and 32 bits as
// 8-bit RGB with a filter chosen for each row; not interlaced. It empties
// the message buffer; false for a null bitmap, for a depth PNG cannot hold
// (with "Nepodporovaný formát.", dv_pict_::_UnsupportedFormat, before
// anything is written) and when the stream reports an error after the
// closing chunk.
bool WrPNG(vstream::CStream* stream, const TPackedBitmap* bitmap, std::uint32_t msgHigh, char* msg);

// --- FLI, FLC and CEL -----------------------------------------------------------
inline constexpr std::uint16_t kCelMagic = 0x9119;
inline constexpr std::uint16_t kFliFrameType = 0xF1FA;
// The first frame as an 8-bit picture; every refusal gives the message.
TOBitmap* RdFLI(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);

// --- XBM ------------------------------------------------------------------------
// A 1-bit picture, set bits of the file black; every refusal gives the
// message.
TOBitmap* RdXBM(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);

// --- Targa ----------------------------------------------------------------------
inline constexpr std::uint32_t kTgaHeaderSize = 18;
// A file of at most this many bytes is refused with the message.
inline constexpr std::uint32_t kTgaMinFileSize = 128;
// Compression codes of the result: plain and run-length image types.
inline constexpr std::uint32_t kTgaPlain = 1;
inline constexpr std::uint32_t kTgaRunLength = 2;
// Image types 1, 2, 3 (colour-mapped, true colour, grey) and the same
// with run-length packets. Only a too short file gives the message; a bad
// header or short pixel data give null without it.
TOBitmap* RdTGA(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);

}  // namespace img_cbmp
