// TIFF files: the reader of the first image of a file in either byte order
// (1, 4, 8, 16 and 24 bits; uncompressed, CCITT modified Huffman and
// Group 4, LZW and PackBits; strips or tiles; CMYK; the horizontal
// predictor) and the writer in Intel order (uncompressed, LZW, PackBits).
//
// RdTIF takes a stream at the start of the file and a message buffer
// (highest index and pointer) and returns a new reader result
// (img_dlg::TOBitmap, released with img_dlg::DoneBitmap) or null. A bad
// header gives null with "Neplatný formát obrázku."
// (dv_pict_::_NotValidImage); a file it does not support (depth,
// compression, strip counts that disagree, a zero size, RowsPerStrip or
// tile side, rows above kTiffMaxRowBytes, missing strip positions, strip
// tags of another type than SHORT or LONG, tag data outside the file)
// gives null and leaves the buffer as it was. Every offset and count is
// checked against the stream and nothing is written outside the bitmap;
// short strip data are not an error (pixels not decoded stay 0xFF). The
// stream position it found after the header is restored.
//
// WrTIF writes a 1-, 4-, 8-, 16-, 24- or 32-bit bitmap; the option is the save
// box's choice (kTiffWriteNone, kTiffWriteLZW, kTiffWritePackBits; any
// other value writes uncompressed); 16- and 32-bit pictures as 24-bit RGB.
// It empties the message buffer; false for a null bitmap, for another
// depth, a side above 65535 or a file row of more than kTiffMaxRowBytes,
// which the reader refuses (each with "Nepodporovaný formát.",
// dv_pict_::_UnsupportedFormat, before anything is written), and for an
// output error while the header is written. The DateTime text is the
// framework clock's (vcore::GetDate, vcore::GetTime).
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
inline constexpr std::uint32_t kTiffHeaderSize = 8;
inline constexpr std::uint32_t kTiffMagic = 42;
inline constexpr std::uint32_t kTiffEntrySize = 12;
// Field types.
inline constexpr std::uint32_t kTiffByte = 1;
inline constexpr std::uint32_t kTiffAscii = 2;
inline constexpr std::uint32_t kTiffShort = 3;
inline constexpr std::uint32_t kTiffLong = 4;
inline constexpr std::uint32_t kTiffRational = 5;
// Tags the reader and the writer use.
inline constexpr std::uint32_t kTagNewSubfileType = 254;
inline constexpr std::uint32_t kTagImageWidth = 256;
inline constexpr std::uint32_t kTagImageLength = 257;
inline constexpr std::uint32_t kTagBitsPerSample = 258;
inline constexpr std::uint32_t kTagCompression = 259;
inline constexpr std::uint32_t kTagPhotometric = 262;
inline constexpr std::uint32_t kTagFillOrder = 266;
inline constexpr std::uint32_t kTagStripOffsets = 273;
inline constexpr std::uint32_t kTagSamplesPerPixel = 277;
inline constexpr std::uint32_t kTagRowsPerStrip = 278;
inline constexpr std::uint32_t kTagStripByteCounts = 279;
inline constexpr std::uint32_t kTagPlanarConfiguration = 284;
inline constexpr std::uint32_t kTagSoftware = 305;
inline constexpr std::uint32_t kTagDateTime = 306;
inline constexpr std::uint32_t kTagPredictor = 317;
inline constexpr std::uint32_t kTagColorMap = 320;
inline constexpr std::uint32_t kTagTileWidth = 322;
inline constexpr std::uint32_t kTagTileLength = 323;
inline constexpr std::uint32_t kTagTileOffsets = 324;
inline constexpr std::uint32_t kTagTileByteCounts = 325;
// Compression codes.
inline constexpr std::uint32_t kTiffNoCompression = 1;
inline constexpr std::uint32_t kTiffModifiedHuffman = 2;
inline constexpr std::uint32_t kTiffGroup4 = 4;
inline constexpr std::uint32_t kTiffLZW = 5;
inline constexpr std::uint32_t kTiffPackBits = 32773;
// PhotometricInterpretation values besides the bilevel ones of ccitt.h.
inline constexpr std::uint32_t kTiffRGB = 2;
inline constexpr std::uint32_t kTiffPalette = 3;
inline constexpr std::uint32_t kTiffSeparated = 5;
inline constexpr std::uint32_t kTiffPlanesSeparate = 2;
inline constexpr std::uint32_t kTiffHorizontalPredictor = 2;
// Rows of more bytes are refused.
inline constexpr std::uint32_t kTiffMaxRowBytes = 65280;

// The writer's choices.
inline constexpr std::uint32_t kTiffWriteNone = 1;
inline constexpr std::uint32_t kTiffWriteLZW = 2;
inline constexpr std::uint32_t kTiffWritePackBits = 3;
// The writer's Software text.
inline constexpr char kTiffSoftware[] = "Vistamere v2.xx";
// The writer's strips cover about this many bitmap bytes.
inline constexpr std::uint32_t kTiffStripBytes = 30000;

TOBitmap* RdTIF(vstream::CStream* stream, std::uint32_t msgHigh, char* msg);
bool WrTIF(vstream::CStream* stream, const TPackedBitmap* bitmap, std::uint32_t option, std::uint32_t msgHigh,
           char* msg);

}  // namespace img_cbmp
