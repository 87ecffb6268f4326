// Little-endian fields of the drawing files, shared by the library's
// readers and writers. A read is good only when it delivers the whole
// count; a write is good only when the stream reports no I/O error after it.
#pragma once

#include <cstdint>

#include "views/vstream.h"

namespace sketch_io {

inline std::uint32_t GetU32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline bool ReadExact(vstream::CStream& s, void* buf, std::uint32_t n) { return s.RdBin(n, buf, n) == n; }
inline bool ReadU8(vstream::CStream& s, std::uint8_t& v) { return ReadExact(s, &v, 1); }
inline bool ReadU32(vstream::CStream& s, std::uint32_t& v) {
  std::uint8_t b[4];
  if (!ReadExact(s, b, 4)) return false;
  v = GetU32(b);
  return true;
}

inline bool WriteBytes(vstream::CStream& s, const void* buf, std::uint32_t n) {
  s.WrBin(n, buf, n);
  return s.IOresult() == 0;
}
inline bool WriteU8(vstream::CStream& s, std::uint8_t v) { return WriteBytes(s, &v, 1); }
inline bool WriteU32(vstream::CStream& s, std::uint32_t v) {
  std::uint8_t b[4];
  PutU32(b, v);
  return WriteBytes(s, b, 4);
}

}  // namespace sketch_io
