// The set operations on 32-bit, 16-bit and 8-bit sets that every module of
// the library uses. A set is a word or a byte; bit numbers count from 0 and
// are taken modulo 32. Pure functions; any thread.
#pragma once

#include <cstdint>

namespace dv_grid_ {

// A bit number counts from 0 and is taken modulo 32.
inline std::uint8_t InSet32(std::uint32_t n, std::uint32_t set) { return std::uint8_t((set >> (n & 31)) & 1); }
// Only the low 16 (8) bits are members: a higher bit number gives 0.
inline std::uint8_t InSet16(std::uint32_t n, std::uint32_t set) {
  n &= 31;
  return n < 16 ? std::uint8_t((set >> n) & 1) : 0;
}
inline std::uint8_t InSet8(std::uint32_t n, std::uint32_t set) {
  n &= 31;
  return n < 8 ? std::uint8_t((set >> n) & 1) : 0;
}
inline std::uint32_t* InclSet32(std::uint32_t& set, std::uint32_t n) {
  set |= 1u << (n & 31);
  return &set;
}
inline std::uint32_t* ExclSet32(std::uint32_t& set, std::uint32_t n) {
  set &= ~(1u << (n & 31));
  return &set;
}
// A bit number from 8 to 31 leaves the byte as it is.
inline std::uint8_t* InclSet8(std::uint8_t& set, std::uint32_t n) {
  n &= 31;
  if (n < 8) set = std::uint8_t(set | (1u << n));
  return &set;
}
inline std::uint8_t* ExclSet8(std::uint8_t& set, std::uint32_t n) {
  n &= 31;
  if (n < 8) set = std::uint8_t(set & ~(1u << n));
  return &set;
}

}  // namespace dv_grid_
