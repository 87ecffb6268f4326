// What the PNG reader and writer share: the chunk CRC, big-endian fields
// and zlib's allocation hooks on the runtime's storage blocks.
#pragma once

#include <cstdint>

#include <zlib.h>

#include "rtbase/storage.h"
#include "utilkit/checksum.h"

namespace img_cbmp::png {

// The CRC of a chunk starts here over its type and data and is
// complemented at the end.
inline constexpr std::uint32_t kCrcStart = 0xFFFFFFFF;
inline std::uint32_t Crc(std::uint32_t crc, const void* data, std::uint32_t n) {
  return utilkit::ChecksumUpdate(utilkit::ckCrc32, data, n, crc);
}

inline constexpr std::uint32_t kHeaderDataSize = 13;
inline constexpr std::uint32_t kTypeSize = 4;
// Channel bit depths and the header's fixed methods.
inline constexpr std::uint8_t kMethodZero = 0;
inline constexpr std::uint8_t kInterlaceAdam7 = 1;
// Row filter types.
enum : std::uint8_t {
  kFilterNone = 0,
  kFilterSub = 1,
  kFilterUp = 2,
  kFilterAverage = 3,
  kFilterPaeth = 4
};

inline std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
inline void PutBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// zlib's blocks come from the runtime's storage, zero-filled.
inline voidpf ZAlloc(voidpf, uInt items, uInt size) {
  void* p = nullptr;
  const std::size_t n = std::size_t{items} * size;
  rtbase::StorageAllocate(p, n);
  if (p) rtbase::FillBytes(p, static_cast<qk::DWORD>(n), 0);
  return p;
}
inline void ZFree(voidpf, voidpf p) {
  if (p) rtbase::StorageFree(p);
}

// Paeth's predictor of the left, upper and upper-left bytes.
inline std::uint8_t Paeth(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace img_cbmp::png
