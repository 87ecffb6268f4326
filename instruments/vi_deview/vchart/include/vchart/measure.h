// The measure of one paint of a chart view: the core's profiling quantity
// 0 with owner 0, started when the guard is made and stopped with adding
// when it goes. GUI thread only.
#pragma once

#include "qk_main/profiling.h"

namespace vchart {

inline constexpr qk_main::TMeasuredValue kPaintMeasure = 0;
inline constexpr qk::DWORD kPaintOwner = 0;

class CPaintMeasure {
 public:
  CPaintMeasure() { qk_main::StartSingleMeasuring(kPaintMeasure, kPaintOwner); }
  ~CPaintMeasure() { qk_main::StopSingleMeasuring(true, kPaintMeasure, kPaintOwner); }
  CPaintMeasure(const CPaintMeasure&) = delete;
  CPaintMeasure& operator=(const CPaintMeasure&) = delete;
};

}  // namespace vchart
