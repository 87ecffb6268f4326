// The CCITT strip decoders of the TIFF reader: modified Huffman (one row at
// a time, each row starting on a byte boundary) and Group 4 (each row coded
// against the one above it) into the rows of a 1-bit bitmap.
//
// The caller owns the bitmap (1 bit per pixel, its rows preset) and the
// row state; a decoder is called once per strip with the stream at the
// strip's offset and the strip's byte count, decodes until RowsPerStrip
// rows of the strip or every row of the picture are done or the data end,
// and moves the row state on by the rows it finished. Rows not decoded
// keep their bytes; nothing is written outside the bitmap's rows, whatever
// the data.
//
// Pixels: in a modified Huffman row a white pixel sets its bit when
// PhotometricInterpretation is 1 (black is zero) and a black one when it is
// 0 (white is zero); the TIFF reader inverts white-is-zero pictures
// afterwards, so both show white runs white. A Group 4 row sets the bits of
// its black runs whatever the value: its white runs show white with
// PhotometricInterpretation 0 and black with 1.
//
// Threads: GUI thread (the decoders advance the shared progress bar).
// Errors: bad codes end the strip (modified Huffman drops the bits read
// and starts the code again); nothing is reported.
#pragma once

#include <cstdint>

#include "dv_pict/bitmap.h"
#include "views/vstream.h"

namespace img_cbmp {

// TIFF's FillOrder: bits most significant first (1) or least (2).
inline constexpr std::uint32_t kFillMsbFirst = 1;
inline constexpr std::uint32_t kFillLsbFirst = 2;
// TIFF's PhotometricInterpretation of a bilevel picture.
inline constexpr std::uint32_t kWhiteIsZero = 0;
inline constexpr std::uint32_t kBlackIsZero = 1;
// A Group 4 coding line holds at most width + this many changes.
inline constexpr std::uint32_t kG4LineSlack = 25;

// The picture the strips are decoded into, and how far it is done.
struct TFaxRows {
  img_dlg::TPackedBitmap* bitmap = nullptr;  // 1 bit; its width and height are the picture's
  std::uint32_t rowsPerStrip = 0;
  std::uint32_t fillOrder = kFillMsbFirst;
  std::uint32_t photometric = kBlackIsZero;
  std::uint32_t rowsDone = 0;  // rows from the top finished so far
};

void DecodeModifiedHuffmanStrip(vstream::CStream* stream, std::uint32_t byteCount, TFaxRows& rows);
void DecodeGroup4Strip(vstream::CStream* stream, std::uint32_t byteCount, TFaxRows& rows);

}  // namespace img_cbmp
