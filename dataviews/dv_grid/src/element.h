// The byte form of one stored cell (the element record), shared by the
// cell storage and its chunk reader: little-endian fields read from any
// address, the value bytes by type and the stored length of an element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dv_grid/items.h"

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

// A private part: its bit in privateParts, the style mask bit that
// imposes its group, where it lies in TItem and its size. In stored order.
struct TPrivatePart {
  std::uint8_t bit;
  std::uint8_t maskBit;
  std::uint32_t offset;
  std::uint32_t size;
};
inline constexpr TPrivatePart kParts[] = {
    {gr_dta::ppFont, gr_dta::ppFont, offsetof(gr_dta::TItem, font), 2},
    {gr_dta::ppFormatWord, gr_dta::ppJustify, offsetof(gr_dta::TItem, formatWord), 2},
    {gr_dta::ppJustify, gr_dta::ppJustify, offsetof(gr_dta::TItem, justify), 4},
    {gr_dta::ppBorders, gr_dta::ppBorders, offsetof(gr_dta::TItem, borders), 56},
    {gr_dta::ppPattern, gr_dta::ppPattern, offsetof(gr_dta::TItem, paper) + offsetof(gr_dta::TPaper, patternColor), 12},
    {gr_dta::ppPaper, gr_dta::ppPaper, offsetof(gr_dta::TItem, paper) + offsetof(gr_dta::TPaper, paperColor), 4},
    {gr_dta::ppTextColor, gr_dta::ppTextColor, offsetof(gr_dta::TItem, textColor), 4},
    {gr_dta::ppNumberFormat, gr_dta::ppNumberFormat, offsetof(gr_dta::TItem, numberFormat), 2},
};
// The value bytes of a cell of the type with a text of n characters (2n
// bytes when wide); -1 for a type that is never stored.
std::int32_t ValueSize(std::uint8_t type, std::uint32_t n, bool wide);

// The stored length of the element at data + at, which must end by limit;
// 0 when it does not or its type is never stored. wideByVersion: every
// text is wide, marked or not.
std::uint32_t Length(const std::uint8_t* data, std::uint32_t at, std::uint32_t limit, bool wideByVersion);

}  // namespace sw_dta::elem
