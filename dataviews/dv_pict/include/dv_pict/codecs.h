// The library's own readers and writers: Windows bitmap files (BMP) and
// bare packed bitmaps, PCX, the own raster file (".I01" ... ".I24") and
// the icon forms (the own ".NIC", the older ".ICO" with its ".DIB" block,
// the ".MIC" container and Windows icons).
//
// Readers take a stream at the start of the image and a message buffer
// (highest index and pointer). They return a new reader result
// (img_dlg::TOBitmap, released with img_dlg::DoneBitmap) or null; a refused
// file leaves "Neplatný formát obrázku." (dv_pict_::_NotValidImage) in the
// buffer, and nothing of the partly read image is kept. Every length,
// offset and count a file gives is checked against the stream, and the
// pixel data is bounded by img_dlg::kMaxPixelBytes. Short pixel data are
// not an error: what was not read stays 0 (or as decoded so far).
//
// Writers take an open stream, the packed bitmap and a message buffer,
// which they empty first; they answer false for a null bitmap (and for
// what each one names below). A picture whose depth or size the format
// cannot hold is refused before anything is written, with "Nepodporovaný
// formát." (dv_pict_::_UnsupportedFormat) in the buffer.
//
// Threads: GUI thread (the readers and writers advance the shared progress
// bar, which does nothing while no progress bar exists).
#pragma once

#include <cstdint>

#include "dv_pict/bitmap.h"
#include "views/vstream.h"

namespace img_cbmp {

using img_dlg::TOBitmap;
using img_dlg::TPackedBitmap;

// The common shape of the readers, as the format registry calls them.
using TReader = TOBitmap* (*)(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);

// --- BMP ------------------------------------------------------------------
// Compression codes of a BMP file.
inline constexpr std::uint32_t kBmpNone = 0;
inline constexpr std::uint32_t kBmpRLE8 = 1;
inline constexpr std::uint32_t kBmpRLE4 = 2;
inline constexpr std::uint32_t kBmpBitFields = 3;
inline constexpr std::uint32_t kBmpFileHeaderSize = 14;
inline constexpr std::uint32_t kBmpCoreHeaderSize = 12;

// A BMP file: the 14-byte file header, then RdDIB at its data offset.
TOBitmap* RdBMP(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);
// An information header, its colour table and the pixel data from the
// stream's current position. dataOffset is the pixel data's offset from
// the start of the stream; 0 means right after the colour table (a bare
// packed bitmap). With the icon flag the stored height counts the image
// and its mask and is halved, and the pixel data follows the colour table.
// A negative height (rows stored top row first) is read with its rows
// turned over. Depths 1, 4, 8, 16, 24 and 32; 16 and 32 bits with
// compression 3 keep their masks.
TOBitmap* RdDIB(vstream::CStream* stream, std::uint32_t dataOffset, bool icon, std::uint32_t msgHigh, char* msg);
// The bare packed bitmap: RdDIB with offset 0 and no icon flag.
TOBitmap* RdPackedDIB(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);
// Data offset 54 (+ 8, 64 or 1024 for the table of 1, 4 or 8 bits; + 12
// for a 16- or 32-bit bitmap with bit-field masks, which is written with
// compression 3 and its masks). False when the stream reports an error
// after the headers.
bool WrBMP(vstream::CStream* stream, const TPackedBitmap* bitmap, std::uint32_t msgHigh, char* msg);

// --- PCX ------------------------------------------------------------------
inline constexpr std::uint32_t kPcxHeaderSize = 128;
inline constexpr std::uint8_t kPcxMaker = 10;
inline constexpr std::uint8_t kPcxMakerAlt = 0xCD;
inline constexpr std::uint8_t kPcxVersion = 5;
inline constexpr std::uint8_t kPcxVersionNoPalette = 3;
inline constexpr std::uint8_t kPcxPaletteMark = 12;
inline constexpr std::uint32_t kPcxPaletteBytes = 768;

TOBitmap* RdPCX(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);
// 1, 4 and 8 bits as one plane, 16, 24 and 32 bits as three planes of 8
// bits. Any other depth, sides above 65536 and lines above 65535 bytes,
// which the header cannot state, fail at once with "Nepodporovaný formát."
// (dv_pict_::_UnsupportedFormat).
bool WrPCX(vstream::CStream* stream, const TPackedBitmap* bitmap, std::uint32_t msgHigh, char* msg);

// --- Own raster file ----------------------------------------------------------
inline constexpr std::uint32_t kImgHeadSize = 12;
// Compression word of the raster file.
inline constexpr std::uint32_t kImgNone = 0;
inline constexpr std::uint32_t kImgRL = 1;
// Palette kinds: the standard table of the depth, 16 or 256 triples.
inline constexpr std::uint32_t kImgStandardPalette = 0;
inline constexpr std::uint32_t kImgPalette16 = 4;
inline constexpr std::uint32_t kImgPalette256 = 8;

// Null without a message when the id is not one of the raster file's.
TOBitmap* RdIMG(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);
// compression kImgRL codes the rows; any other value writes them plain.
// False for a depth other than 1, 4, 8, 16 or 24 and for a side above
// 65535 (the file keeps 16-bit sides).
bool WrIMG(vstream::CStream* stream, const TPackedBitmap* bitmap, std::uint32_t compression, std::uint32_t msgHigh,
           char* msg);

// --- Icons --------------------------------------------------------------------
// The older own icon file is refused above this size.
inline constexpr std::uint32_t kOldIconMaxSize = 65535;

// The first four bytes choose the form: ".NIC", ".ICO", ".MIC" or a
// Windows icon directory (0, 0, 1, 0); anything else is null without a
// message, and so is a container whose first entry is no ".DIC" entry.
TOBitmap* RdICO(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);
// The own icon file of a 4- or 8-bit bitmap (no mask, no palette); false
// for other depths and sides above 65535.
bool WrICO(vstream::CStream* stream, const TPackedBitmap* bitmap, std::uint32_t msgHigh, char* msg);

// Run-once initialiser of the codec module: the framework's graphics, then
// img_dlg::Init_ and img_dth::Init_.
void Init_();

}  // namespace img_cbmp
