// Helpers the library's codecs share: little-endian fields, 16-bit pixel
// fields, the colours of deep pixels, whole reads, the readers' and the
// writers' refusal messages and the reader result of one decoded bitmap.
#pragma once

#include <cstdint>
#include <cstring>

#include "dv_pict/bitmap.h"
#include "dv_pict/images.h"
#include "dv_pict/texts.h"
#include "rtbase/storage.h"
#include "rtbase/str.h"
#include "views/vstream.h"

namespace img_cbmp::io {

// The own formats keep 16-bit sides.
inline constexpr std::uint32_t kMaxSide16 = 0xFFFF;

inline std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
inline void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}
// The 8-bit value of a 16-bit pixel's field by its mask (the field moved
// to the top).
inline std::uint8_t Field16(std::uint32_t d, std::uint32_t mask) {
  if (!mask) return 0;
  int shift = 0, bits = 0;
  while (!((mask >> shift) & 1)) ++shift;
  while (shift + bits < 32 && ((mask >> (shift + bits)) & 1)) ++bits;
  const std::uint32_t f = (d & mask) >> shift;
  return static_cast<std::uint8_t>(bits >= 8 ? f >> (bits - 8) : f << (8 - bits));
}
// The masks of 16-bit pixels without BI_BITFIELDS.
inline constexpr std::uint32_t kMasks555[3] = {0x7C00, 0x03E0, 0x001F};
// The masks of a 16- or 32-bit bitmap with BI_BITFIELDS; null otherwise.
inline const std::uint32_t* PixelMasks(const img_dlg::TPackedBitmap* b) {
  const std::uint32_t bits = img_dlg::GetBPP(b);
  if ((bits != 16 && bits != 32) || b->biCompression != w32::BI_BITFIELDS) return nullptr;
  return reinterpret_cast<const std::uint32_t*>(img_dlg::GetColorAddr(b));
}
// Red, green and blue (rgb[0..2]) of pixel x of a 16-, 24- or 32-bit row:
// by the masks where PixelMasks gives them, 16 bits as 5-5-5 without, 24
// and 32 bits from their blue, green and red bytes.
inline void PixelRGB(const std::uint8_t* row, std::uint32_t x, std::uint32_t bits, const std::uint32_t* masks,
                     std::uint8_t* rgb) {
  const std::uint8_t* p = row + std::size_t{bits / 8} * x;
  if (bits == 16 || masks) {
    const std::uint32_t d = bits == 16 ? Le16(p) : Le32(p);
    const std::uint32_t* m = masks ? masks : kMasks555;
    for (std::uint32_t c = 0; c < 3; ++c) rgb[c] = Field16(d, m[c]);
    return;
  }
  rgb[0] = p[2];
  rgb[1] = p[1];
  rgb[2] = p[0];
}
inline bool SameTag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// True when all n bytes were read.
inline bool ReadAll(vstream::CStream* s, void* buf, std::uint32_t n) { return s->RdBin(n, buf, n) == n; }
inline void WriteAll(vstream::CStream* s, const void* buf, std::uint32_t n) { s->WrBin(n, buf, n); }
// Seeks when the position lies within the stream.
inline bool SeekWithin(vstream::CStream* s, std::uint64_t pos) {
  if (pos > s->Size()) return false;
  s->Seek(static_cast<std::uint32_t>(pos));
  return true;
}

inline void ClearMessage(std::uint32_t high, char* msg) {
  if (msg) rtbase::StrAssign(high, msg, 0, "");
}
// One of the library's messages into the buffer (none without a buffer).
inline void PutMessage(std::uint32_t high, char* msg, const char* text) {
  if (msg) rtbase::StrAssign(high, msg, static_cast<qk::DWORD>(std::strlen(text)), text);
}
// The readers' refusal: the message, and null.
inline img_dlg::TOBitmap* Refuse(std::uint32_t high, char* msg) {
  PutMessage(high, msg, dv_pict_::_NotValidImage);
  return nullptr;
}
// The writers' refusal of a picture their format cannot hold (its depth
// or its size): the message, and false.
inline bool Unwritable(std::uint32_t high, char* msg) {
  PutMessage(high, msg, dv_pict_::_UnsupportedFormat);
  return false;
}

// A reader result holding the bitmap (taken over): its size, the source
// depth and the stream's size.
inline img_dlg::TOBitmap* Result(img_dlg::TPackedBitmap* b, std::uint32_t sourceBits, vstream::CStream* s,
                                 std::uint32_t compression = 0) {
  img_dlg::TOBitmap* r = img_dlg::InitBitmap();
  r->first.bitmap = b;
  r->first.width = img_dlg::GetWidth(b);
  r->first.height = img_dlg::GetDepth(b);
  r->bitsPerPixel = sourceBits;
  r->fileSize = s->Size();
  r->compression = compression;
  return r;
}

// A reader result holding the bitmap (taken over), its size and the
// stream's size; the source depth and compression stay 0.
inline img_dlg::TOBitmap* SizeResult(img_dlg::TPackedBitmap* b, vstream::CStream* s) {
  img_dlg::TOBitmap* r = img_dlg::InitBitmap();
  r->first.bitmap = b;
  r->first.width = img_dlg::GetWidth(b);
  r->first.height = img_dlg::GetDepth(b);
  r->fileSize = s->Size();
  return r;
}

// Sets pixel x of a 4-bit row whose nibble is still 0.
inline void OrNibble(std::uint8_t* row, std::uint32_t x, std::uint8_t v) {
  row[x / 2] |= static_cast<std::uint8_t>(x & 1 ? v : v << 4);
}

// Row y from the top of the picture (rows are stored bottom-up).
inline std::uint8_t* TopRow(const img_dlg::TPackedBitmap* b, std::uint32_t y) {
  return img_dlg::GetBitmapAddr(b) + std::size_t{img_dlg::GetBPL(b)} * (img_dlg::GetDepth(b) - 1 - y);
}
inline std::uint8_t* Entry(const img_dlg::TPackedBitmap* b, std::uint32_t i) {
  return img_dlg::GetColorAddr(b) + 4 * i;
}
// Copies the standard table of the bitmap's depth (1, 4 or 8 bits) into it.
inline void StandardTable(img_dlg::TPackedBitmap* b) {
  img_dlg::TQRGBTable t;
  img_dlg::MakeColorTable(img_dlg::GetBPP(b), t);
  if (std::uint8_t* c = img_dlg::GetColorAddr(b)) std::memcpy(c, t.data(), img_dlg::GetColorSize(b));
}
// Triples red, green, blue into the first n entries of the table.
inline void TriplesToTable(img_dlg::TPackedBitmap* b, const std::uint8_t* rgb, std::uint32_t n) {
  const std::uint32_t room = img_dlg::GetColorSize(b) / img_dlg::kEntrySize;
  for (std::uint32_t i = 0; i < n && i < room; ++i) {
    std::uint8_t* e = Entry(b, i);
    e[0] = rgb[3 * i + 2];
    e[1] = rgb[3 * i + 1];
    e[2] = rgb[3 * i];
    e[3] = 0;
  }
}

}  // namespace img_cbmp::io
