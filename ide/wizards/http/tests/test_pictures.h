// Pictures the tests write: small 8-bit grey bitmaps in the
// device-independent bitmap format (the GIF writer takes up to 256
// colours).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace http_test {

inline void WriteGreyBitmap(const std::filesystem::path& p, int w, int h) {
  const int row = (w + 3) / 4 * 4, palette = 256 * 4, offset = 54 + palette;
  std::vector<unsigned char> b(std::size_t(offset + row * h), 0);
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      b[std::size_t(at + i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, std::uint32_t(b.size()));
  put32(10, std::uint32_t(offset));
  put32(14, 40);
  put32(18, std::uint32_t(w));
  put32(22, std::uint32_t(h));
  b[26] = 1;
  b[28] = 8;
  put32(34, std::uint32_t(row * h));
  put32(46, 256);
  for (int i = 0; i < 256; ++i)
    b[std::size_t(54 + 4 * i)] = b[std::size_t(55 + 4 * i)] = b[std::size_t(56 + 4 * i)] = static_cast<unsigned char>(i);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b[std::size_t(offset + y * row + x)] = static_cast<unsigned char>(40 * (x + 3 * y));
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

}  // namespace http_test
