// The trend fuzz targets' viewer: headless, the modules started once, a
// viewer of 100 x 100 that lives as long as the process.
//
// Threads: the fuzzer's. Errors: none.
#pragma once

#include <cstdlib>

#include "dv_trend/trendview.h"
#include "views/view.h"

namespace dv_trend_fuzz {

inline dv_trend::CTrendViewer* NewViewer() {
  setenv("QK_HEADLESS", "1", 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  view::Init_();
  dv_trend::Init_();
  auto* v = new dv_trend::CTrendViewer;
  v->Init({0, 0, 100, 100});
  return v;
}

}  // namespace dv_trend_fuzz
