// The measures of a chart's views: one paint is the core's profiling
// quantity 0 with owner 0, started when the guard is made and stopped with
// adding when it goes; a shift of the sample positions by a scroll is
// quantity 4 with the same owner. GUI thread only.
#pragma once

#include "qk_main/profiling.h"

namespace vchart {

inline constexpr qk_main::TMeasuredValue kPaintMeasure = 0;
inline constexpr qk::DWORD kPaintOwner = 0;
inline constexpr qk_main::TMeasuredValue kShiftMeasure = 4;

class CPaintMeasure {
 public:
  CPaintMeasure() { qk_main::StartSingleMeasuring(kPaintMeasure, kPaintOwner); }
  ~CPaintMeasure() { qk_main::StopSingleMeasuring(true, kPaintMeasure, kPaintOwner); }
  CPaintMeasure(const CPaintMeasure&) = delete;
  CPaintMeasure& operator=(const CPaintMeasure&) = delete;
};

}  // namespace vchart
