// The sort settings of the table view's sort command: the packed 16-byte
// record the sort dialog edits (one for the whole library, all zero at
// load and kept between sorts), and the order of two key values.
//
// Threads: the GUI thread. Ownership: plain values. Errors: none.
#pragma once

#include <cstdint>
#include <string>

namespace sw_dlg {

#pragma pack(push, 1)
struct TParamsRec {
  std::uint8_t byRows;      // non-zero: the rows move (keys are columns); zero: the columns
  std::int32_t key1;        // the absolute column (row) that decides
  std::uint8_t ascending1;  // non-zero ascending
  std::int32_t key2;        // negative: none
  std::uint8_t ascending2;
  std::int32_t key3;        // negative: none
  std::uint8_t ascending3;
};
#pragma pack(pop)
static_assert(sizeof(TParamsRec) == 16);

}  // namespace sw_dlg

namespace dv_grid {

// The library's sort settings.
sw_dlg::TParamsRec& SortParams();

// A key value of one row (column): empty, a number, a text or a logical value.
enum class TSortKind : std::uint8_t { Empty, Number, Text, Logical };
struct TSortKey {
  TSortKind kind = TSortKind::Empty;
  double number = 0;
  std::string text;  // at most 255 characters
  bool logical = false;
};
// -1, 0 or 1: numbers before texts (by the locale) before logical values
// (false before true) before empty values; a descending key is the exact
// reverse.
int CompareSortKeys(const TSortKey& a, const TSortKey& b, bool ascending);

}  // namespace dv_grid
