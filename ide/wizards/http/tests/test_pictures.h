// Pictures the tests write: small bitmaps in the device-independent bitmap
// format, 8-bit grey ones and 24-bit colour ones (which the GIF writer
// takes only once they are reduced to 256 colours).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace http_test {

// A bitmap file of w x h pixels of the depth (8 with a 256-entry table, or
// 24), its pixel bytes zero; rows are bottom-up, row bytes padded to 4.
struct BitmapFile {
  static constexpr int kHeadBytes = 54;
  BitmapFile(int w, int h, int bits)
      : row((w * bits / 8 + 3) / 4 * 4), offset(kHeadBytes + (bits == 8 ? 256 * 4 : 0)),
        bytes(std::size_t(offset + row * h), 0) {
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(2, std::uint32_t(bytes.size()));
    Put32(10, std::uint32_t(offset));
    Put32(14, 40);
    Put32(18, std::uint32_t(w));
    Put32(22, std::uint32_t(h));
    bytes[26] = 1;
    bytes[28] = static_cast<unsigned char>(bits);
    Put32(34, std::uint32_t(row * h));
    if (bits == 8) Put32(46, 256);
  }
  void Put32(int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes[std::size_t(at + i)] = static_cast<unsigned char>(v >> (8 * i));
  }
  // The first byte of pixel x of row y, counted from the bottom.
  unsigned char* Pixel(int x, int y, int bits) { return &bytes[std::size_t(offset + y * row + x * bits / 8)]; }
  void Write(const std::filesystem::path& p) const {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  int row, offset;
  std::vector<unsigned char> bytes;
};

inline void WriteGreyBitmap(const std::filesystem::path& p, int w, int h) {
  BitmapFile b(w, h, 8);
  for (int i = 0; i < 256; ++i)
    b.bytes[std::size_t(54 + 4 * i)] = b.bytes[std::size_t(55 + 4 * i)] = b.bytes[std::size_t(56 + 4 * i)] =
        static_cast<unsigned char>(i);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) *b.Pixel(x, y, 8) = static_cast<unsigned char>(40 * (x + 3 * y));
  b.Write(p);
}

// A 24-bit picture: red grows to the right, green downwards, blue in the
// top-left quarter.
inline void WriteColourBitmap(const std::filesystem::path& p, int w, int h) {
  BitmapFile b(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* px = b.Pixel(x, h - 1 - y, 24);
      px[0] = x < w / 2 && y < h / 2 ? 255 : 0;
      px[1] = static_cast<unsigned char>(y * 255 / (h > 1 ? h - 1 : 1));
      px[2] = static_cast<unsigned char>(x * 255 / (w > 1 ? w - 1 : 1));
    }
  b.Write(p);
}

}  // namespace http_test
