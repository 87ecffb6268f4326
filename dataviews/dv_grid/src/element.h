// The byte form of one stored cell (the element record), shared by the
// cell storage and its chunk reader: little-endian fields read from any
// address, the value bytes by type and the stored length of an element.
#pragma once

#include <cstdint>
#include <cstring>

namespace sw_dta::elem {

inline std::int16_t I16(const std::uint8_t* p) {
  std::int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline std::uint16_t U16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline std::uint32_t U32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The value bytes of a cell of the type with a text of n characters (2n
// bytes when wide); -1 for a type that is never stored.
std::int32_t ValueSize(std::uint8_t type, std::uint32_t n, bool wide);

// The stored length of the element at data + at, which must end by limit;
// 0 when it does not or its type is never stored. wideByVersion: every
// text is wide, marked or not.
std::uint32_t Length(const std::uint8_t* data, std::uint32_t at, std::uint32_t limit, bool wideByVersion);

}  // namespace sw_dta::elem
