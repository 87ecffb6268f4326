// The table's text module dv_grid_: the weekday and month names of the
// number formats and the words of logical values (CP1250).
//
// The tables are made when the library loads and never change: read them
// from any thread.
#pragma once

#include <cstdint>

namespace dv_grid_ {

// A text of at most 11 characters and its terminator.
using TStr11_ = char[12];
// Twelve name slots (weekdays use the first seven).
struct TPeriod {
  TStr11_ Names[12];
};
inline constexpr std::uint32_t kDayCount = 7;
inline constexpr std::uint32_t kMonthCount = 12;

// "Pondělí" ... "Neděle" (Monday first), slots 7 to 11 empty.
extern const TPeriod _FillDay;
// "Po" ... "Ne".
extern const TPeriod _FillDay2;
// "Leden" ... "Prosinec".
extern const TPeriod _FillMonth;
// "LEDEN" ... "PROSINEC", capitals without diacritics.
extern const TPeriod _Months;

// The words of the built-in logical formats 0 to 3 (TRUE / FALSE, ANO / NE,
// A / N, 1 / 0), 80 characters and a terminator an entry.
inline constexpr std::uint32_t kLogicalFormats = 4;
extern const char CTLogical[kLogicalFormats][81];
extern const char CFLogical[kLogicalFormats][81];

// Run-once module initialiser.
void Init_();

}  // namespace dv_grid_
