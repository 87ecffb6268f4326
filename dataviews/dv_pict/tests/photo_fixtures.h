// What the tests of the JPEG, PNG, FLI, XBM and Targa codecs share: a
// reader result that releases itself, files read from bytes, and PNG
// files built chunk by chunk.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dv_pict/bitmap.h"
#include "dv_pict/codecs.h"
#include "dv_pict/texts.h"
#include "pict_fixtures.h"
#include "views/vstream.h"

namespace pict_tests {

struct ReadResult {
  img_dlg::TOBitmap* r = nullptr;
  std::string msg;
  ~ReadResult() { img_dlg::DoneBitmap(r); }
  const img_dlg::TPackedBitmap* bmp() const { return r ? r->first.bitmap : nullptr; }
  bool refused() const { return r == nullptr && msg == dv_pict_::_NotValidImage; }
  bool silent() const { return r == nullptr && msg.empty(); }
};

inline std::unique_ptr<ReadResult> ReadBytes(img_cbmp::TReader reader,
                                             const std::vector<std::uint8_t>& bytes) {
  auto out = std::make_unique<ReadResult>();
  vstream::CMemoryStream s;
  s.Init(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  char msg[kMsgHigh + 1] = {};
  out->r = reader(&s, kMsgHigh, msg);
  out->msg = msg;
  return out;
}

// The index (1, 4 and 8 bits) or 0xRRGGBB (24 bits) of pixel (x, y from
// the top).
inline std::uint32_t PixelValue(const img_dlg::TPackedBitmap* p, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t bits = img_dlg::GetBPP(p);
  const std::uint8_t* row =
      img_dlg::GetBitmapAddr(p) + std::size_t{img_dlg::GetBPL(p)} * (img_dlg::GetDepth(p) - 1 - y);
  if (bits <= 8) {
    const std::uint32_t perByte = 8 / bits, shift = (perByte - 1 - x % perByte) * bits;
    return (row[x / perByte] >> shift) & ((1u << bits) - 1);
  }
  return PixelRGB(p, x, y);
}

// A PNG file built chunk by chunk (CRCs by zlib's crc32).
struct PngBuilder {
  std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

  static void Be32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int s = 24; s >= 0; s -= 8)
      v.push_back(static_cast<std::uint8_t>(x >> s));
  }
  PngBuilder& Chunk(const char* type, const std::vector<std::uint8_t>& data, bool badCrc = false) {
    Be32(b, static_cast<std::uint32_t>(data.size()));
    std::vector<std::uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    b.insert(b.end(), body.begin(), body.end());
    const auto crc =
        static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    Be32(b, badCrc ? crc ^ 1 : crc);
    return *this;
  }
  PngBuilder& Header(std::uint32_t w, std::uint32_t h, std::uint8_t depth, std::uint8_t type,
                     std::uint8_t interlace = 0) {
    std::vector<std::uint8_t> d;
    Be32(d, w);
    Be32(d, h);
    d.insert(d.end(), {depth, type, 0, 0, interlace});
    return Chunk("IHDR", d);
  }
  // The filtered rows (filter bytes included), compressed as a zlib stream.
  static std::vector<std::uint8_t> Zlib(const std::vector<std::uint8_t>& raw) {
    uLongf n = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(n);
    compress2(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()), 6);
    z.resize(n);
    return z;
  }
  PngBuilder& Data(const std::vector<std::uint8_t>& raw) { return Chunk("IDAT", Zlib(raw)); }
  PngBuilder& End() { return Chunk("IEND", {}); }
};

}  // namespace pict_tests
