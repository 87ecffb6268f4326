// The framework the basic instruments' benchmarks paint with, started once
// on the offscreen platform (what the caller's environment already sets is
// kept).
#pragma once

#include <cstdlib>

#include "views/view.h"

namespace vi_basic_bench {

inline bool StartHeadlessFramework() {
  static const bool started = [] {
    ::setenv("QK_HEADLESS", "1", 0);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return view::Init_();
  }();
  return started;
}

}  // namespace vi_basic_bench
