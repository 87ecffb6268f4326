// Small packed bitmaps for the tests of the image library.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "dv_pict/bitmap.h"
#include "rtbase/storage.h"

namespace pict_tests {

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

}  // namespace pict_tests
