// Small packed bitmaps for the tests of the image library.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dv_pict/bitmap.h"
#include "rtbase/storage.h"

namespace pict_tests {

// The message buffers of the readers and writers under test.
inline constexpr std::uint32_t kMsgHigh = 127;

// Owns a packed bitmap for a test.
struct Bitmap {
  img_dlg::TPackedBitmap* p = nullptr;
  Bitmap() = default;
  explicit Bitmap(img_dlg::TPackedBitmap* b) : p(b) {}
  Bitmap(std::uint32_t w, std::uint32_t h, std::uint32_t bits, std::uint32_t compression = w32::BI_RGB)
      : p(img_dlg::AllocPackedBitmap(w, h, bits, compression)) {}
  ~Bitmap() {
    if (p) rtbase::StorageFree(p);
  }
  Bitmap(const Bitmap&) = delete;
  Bitmap& operator=(const Bitmap&) = delete;
  Bitmap(Bitmap&& o) noexcept : p(o.p) { o.p = nullptr; }
  // Row y in memory order (0 the bottom row of the picture).
  std::uint8_t* Row(std::uint32_t y) const { return img_dlg::GetBitmapAddr(p) + std::size_t{img_dlg::GetBPL(p)} * y; }
  // Row y from the top of the picture.
  std::uint8_t* Top(std::uint32_t y) const { return Row(img_dlg::GetDepth(p) - 1 - y); }
  std::uint8_t* Table() const { return reinterpret_cast<std::uint8_t*>(p) + img_dlg::kHeaderSize; }
  void SetEntry(std::uint32_t i, std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    std::uint8_t* e = Table() + 4 * i;
    e[0] = b;
    e[1] = g;
    e[2] = r;
    e[3] = 0;
  }
  void SetMasks(std::uint32_t r, std::uint32_t g, std::uint32_t b) const {
    std::memcpy(Table(), &r, 4);
    std::memcpy(Table() + 4, &g, 4);
    std::memcpy(Table() + 8, &b, 4);
  }
  bool Bit(std::uint32_t x, std::uint32_t topY) const { return (Top(topY)[x >> 3] >> (7 - (x & 7))) & 1; }
};

// Builds the bytes of a file, little-endian.
struct Bytes {
  std::vector<std::uint8_t> b;
  Bytes& u8(std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    return *this;
  }
  Bytes& u16(std::uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& u32(std::uint32_t v) { return u16(v).u16(v >> 16); }
  Bytes& tag(const char* t) {
    b.insert(b.end(), t, t + std::strlen(t));
    return *this;
  }
  Bytes& fill(std::size_t n, std::uint8_t v = 0) {
    b.insert(b.end(), n, v);
    return *this;
  }
  Bytes& raw(std::initializer_list<std::uint8_t> v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
  std::size_t size() const { return b.size(); }
};

// The colour of pixel (x, y from the top) as 0xRRGGBB, by the table, the
// 16-bit masks (5-5-5 without) or the 24-bit bytes.
inline std::uint32_t PixelRGB(const img_dlg::TPackedBitmap* p, std::uint32_t x, std::uint32_t y) {
  const std::uint32_t bits = img_dlg::GetBPP(p);
  const std::uint8_t* row = img_dlg::GetBitmapAddr(p) + std::size_t{img_dlg::GetBPL(p)} * (img_dlg::GetDepth(p) - 1 - y);
  const std::uint8_t* table = img_dlg::GetColorAddr(p);
  if (bits <= 8) {
    const std::uint32_t perByte = 8 / bits;
    const std::uint32_t shift = (perByte - 1 - x % perByte) * bits;
    const std::uint32_t i = (row[x / perByte] >> shift) & ((1u << bits) - 1);
    return std::uint32_t{table[4 * i + 2]} << 16 | std::uint32_t{table[4 * i + 1]} << 8 | table[4 * i];
  }
  if (bits == 16) {
    const std::uint32_t d = row[2 * x] | row[2 * x + 1] << 8;
    std::uint32_t m[3] = {0x7C00, 0x03E0, 0x001F};
    if (p->biCompression == w32::BI_BITFIELDS) std::memcpy(m, table, sizeof m);
    std::uint32_t out = 0;
    for (std::uint32_t mask : m) {
      int shift = 0, n = 0;
      while (!((mask >> shift) & 1)) ++shift;
      while ((mask >> (shift + n)) & 1) ++n;
      const std::uint32_t f = (d & mask) >> shift;
      out = out << 8 | (f << (8 - n) | f >> (2 * n - 8));
    }
    return out;
  }
  const std::uint8_t* q = row + (bits / 8) * x;
  return std::uint32_t{q[2]} << 16 | std::uint32_t{q[1]} << 8 | q[0];
}

// Fills the rows with pseudo-random bytes and the table with colours.
inline void Scramble(const Bitmap& b, std::uint32_t seed) {
  std::uint32_t v = seed;
  const auto next = [&] { return static_cast<std::uint8_t>((v = v * 1103515245u + 12345u) >> 16); };
  std::uint8_t* t = img_dlg::GetColorAddr(b.p);
  if (t && img_dlg::GetBPP(b.p) <= 8)
    for (std::uint32_t i = 0; i < img_dlg::GetColorSize(b.p) / 4; ++i) b.SetEntry(i, next(), next(), next());
  std::uint8_t* px = img_dlg::GetBitmapAddr(b.p);
  for (std::uint32_t i = 0; i < img_dlg::GetDataSize(b.p); ++i) px[i] = next();
}

}  // namespace pict_tests
