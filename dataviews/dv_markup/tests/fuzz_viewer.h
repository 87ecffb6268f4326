// The headless viewer of the fuzz targets: one for every input, started
// once with a home folder of its own. It is never ended (the process ends
// with it).
#pragma once

#include <cstdlib>

#include "dv_markup/viewer.h"
#include "qk_fuzz.h"
#include "views/vdata.h"
#include "views/view.h"

namespace dv_markup::testing {

inline CHTMLViewer& FuzzViewer() {
  static qk_fuzz::Folder home("qk_fuzz_markup");
  static CHTMLViewer* viewer = [] {
    setenv("QK_HOME", home.dir.c_str(), 1);
    setenv("QK_HEADLESS", "1", 1);
    view::Init_();
    vdata::Init_();
    auto* v = new CHTMLViewer;
    v->Init(kInitialRect);
    return v;
  }();
  return *viewer;
}

}  // namespace dv_markup::testing
