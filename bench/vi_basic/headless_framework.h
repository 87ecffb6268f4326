// The framework the basic instruments' benchmarks paint with, started once
// on the offscreen platform (what the caller's environment already sets is
// kept).
#pragma once

#include <cstdlib>

#include "views/view.h"
#include "scene.h"

namespace vi_basic_bench {

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
inline const int headlessFrameworkSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
});

inline bool StartHeadlessFramework() {
  static const bool started = [] {
    return view::Init_();
  }();
  return started;
}

}  // namespace vi_basic_bench
