// The views framework for the fuzz targets: headless, started once.
#pragma once

#include <cstdlib>

#include "views/view.h"

inline void StartHeadlessViews() {
  static const bool ready = [] {
    setenv("QK_HEADLESS", "1", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return view::Init_();
  }();
  (void)ready;
}
