// The sample record of the chart series: one pixel column of the time axis
// with the values merged into it (also the record of a series' summary
// slot). Plain data; no threads, no errors.
#pragma once

#include <cstdint>

#include "qk_net/utc.h"

namespace vchart_ {

// A pixel field that holds no sample.
inline constexpr std::int32_t kNoPixel = 0x7FFFFFFF;
// A Julian date that stands for no date.
inline constexpr double kNoDate = -1.0;

struct TSample {
  std::int32_t X = 0;      // pixel column (TimeToPos of Start)
  std::int32_t Y = 0;      // pixel of the value; of the average for a merged sample
  std::int32_t LowY = 0;   // smallest pixel of the merged values
  std::int32_t HighY = 0;  // largest pixel of the merged values
  qk_def::CUTC Start;      // first merged value
  qk_def::CUTC End;        // last merged value
  double Value = 0;        // the last merged value
  double Minimum = 0;
  double Maximum = 0;
  double Sum = 0;
  std::uint32_t Count = 0;

  // Pixels kNoPixel, both dates kNoDate (sequence words 0), values 0.
  void Clear();
  bool IsEmpty() const { return Start.JulianDate == kNoDate || Count == 0; }
};

// Run-once initialiser of the record module: it has nothing to set up and
// counts its calls (InitCalls).
void Init_();
std::uint32_t InitCalls();

}  // namespace vchart_
