// What the chart view tests share: the framework started offscreen in UTC.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "views/vview.h"

namespace chart_test {

// Pictures with text: a few pixels of a font build may differ.
inline constexpr int kTextTolerance = 48;
inline constexpr double kTextShare = 0.004;

inline void StartViews() {
  ::setenv("TZ", "UTC", 1);
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ASSERT_TRUE(view::Init_());
}

}  // namespace chart_test
