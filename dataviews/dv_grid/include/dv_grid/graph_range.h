// The data area of a graph embedded in a table, as the table and the graph
// DataView hand it to each other (module sw_cmd): the record the container
// commands 1004, 1006, 1008, 1015 and 1016 point to. Cell range 0-based,
// layer 1-based (0: the table's current one), then the three label bytes;
// byte-packed, 23 bytes. A caller that passes the whole record declares
// its size (kTC4Size) in the event's Info word; the label bytes are read
// and written only then, as older callers pass the first five fields
// alone.
//
// With seriesInRows 0 the names line is the area's first row and the
// labels line its first column; with seriesInRows 1 the reverse. A line
// that is present holds no data.
//
// Ownership: a plain record, copied by value; the sender owns the one an
// event points to. Threads: any. Errors: none.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sw_cmd {

#pragma pack(push, 1)
struct TC4 {
  std::int32_t firstRow;
  std::int32_t firstColumn;
  std::int32_t lastRow;
  std::int32_t lastColumn;
  std::int32_t layer;
  std::uint8_t categoryLabels;  // 1: the first line along the series holds the category labels
  std::uint8_t seriesNames;     // 1: the first line across the series holds the series names
  std::uint8_t seriesInRows;    // 1: each row is a series; 0: each column
};
#pragma pack(pop)
inline constexpr std::uint32_t kTC4Size = sizeof(TC4);
static_assert(kTC4Size == 23 && offsetof(TC4, layer) == 16 && offsetof(TC4, categoryLabels) == 20 &&
              offsetof(TC4, seriesInRows) == 22);

}  // namespace sw_cmd
