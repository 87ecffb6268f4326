// Dates the chart tests place their samples and windows at.
#pragma once

#include <cstdint>

#include "vchtool/chtool.h"

namespace chart_test {

inline constexpr double kJan2024 = 2460310.5;  // 2024-01-01 00:00 UTC

// ms milliseconds after kJan2024.
inline double At(std::int64_t ms) { return vchtool::JDAdd(0, kJan2024, ms); }

}  // namespace chart_test
