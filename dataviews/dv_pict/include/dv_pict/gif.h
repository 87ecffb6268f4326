// GIF files: the reader of both versions with every further image as an
// animation frame, and the writer of a single-image "GIF87a" file.
//
// RdGIF takes a stream at the start of the file and a message buffer
// (highest index and pointer). It returns a new reader result
// (img_dlg::TOBitmap, released with img_dlg::DoneBitmap) whose first image
// is the file's first image and whose frame list holds the further ones,
// each with its place, delay, control flags and transparent index; or null
// with "Neplatný formát obrázku." (dv_pict_::_NotValidImage) in the buffer
// when the signature, the screen descriptor, the global colour table or
// the first image cannot be read. A later image that cannot be read ends
// the frame list, and so does one that would take the frames' pixel data
// together past img_dlg::kMaxPixelBytes. Short image data is not an error:
// pixels never decoded stay 0xFF.
//
// WrGIF writes a 1-, 4- or 8-bit bitmap; it empties the message buffer and
// answers false for a null bitmap, for another depth or a side above 65535
// (with "Nepodporovaný formát.", dv_pict_::_UnsupportedFormat, before
// anything is written), and for an output error while the header, screen
// descriptor, colour table or image descriptor are written.
//
// Threads: GUI thread (both advance the shared progress bar).
#pragma once

#include <cstdint>

#include "dv_pict/bitmap.h"
#include "views/vstream.h"

namespace img_cbmp {

using img_dlg::TOBitmap;
using img_dlg::TPackedBitmap;

// --- File layout ------------------------------------------------------------
inline constexpr char kGif87a[] = "GIF87a";
inline constexpr char kGif89a[] = "GIF89a";
inline constexpr std::uint32_t kGifSignatureSize = 6;
inline constexpr std::uint32_t kGifScreenSize = 7;
inline constexpr std::uint32_t kGifDescriptorSize = 9;
// Block introducers and the trailer.
inline constexpr std::uint8_t kGifExtension = 0x21;
inline constexpr std::uint8_t kGifImage = 0x2C;
inline constexpr std::uint8_t kGifTrailer = 0x3B;
// Extension labels and the sizes of their first blocks.
inline constexpr std::uint8_t kGifGraphicControl = 0xF9;
inline constexpr std::uint8_t kGifPlainText = 0x01;
inline constexpr std::uint8_t kGifApplication = 0xFF;
inline constexpr std::uint8_t kGifComment = 0xFE;
inline constexpr std::uint32_t kGifGraphicControlSize = 4;
inline constexpr std::uint32_t kGifPlainTextSize = 12;
inline constexpr std::uint32_t kGifApplicationSize = 11;
// Flag bits: of the screen descriptor and the image descriptor (colour
// table present, its size in the low three bits), the interlace flag, and
// the graphic control's transparency flag.
inline constexpr std::uint8_t kGifTableFlag = 0x80;
inline constexpr std::uint8_t kGifTableSizeMask = 0x07;
inline constexpr std::uint8_t kGifInterlaced = 0x40;
inline constexpr std::uint8_t kGifTransparent = 0x01;
// Data sub-blocks the writer makes are this long (the last may be shorter).
inline constexpr std::uint32_t kGifSubBlock = 254;
// The writer's minimum code size of a 1-bit picture.
inline constexpr std::uint32_t kGifMinCodeSize1Bit = 2;
// Minimum code sizes above this end the image's decoding (its pixels stay
// 0xFF): no palette of at most 256 colours needs more.
inline constexpr std::uint32_t kGifMaxMinCodeSize = 8;

TOBitmap* RdGIF(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);
bool WrGIF(vstream::CStream* stream, const TPackedBitmap* bitmap, std::uint32_t msgHigh, char* msg);

}  // namespace img_cbmp
