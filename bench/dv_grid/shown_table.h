// A table view of 8192 x 256 cells shown in a data window of the
// background, its view w x h pixels: what the benchmarks that paint or
// recalculate a table on screen start from.
//
// Ownership: the window owns the view; the caller ends the window.
// Threads: the benchmark's (the GUI thread). Errors: none reported.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "dv_grid/tableview.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vwin.h"
#include "scene.h"

namespace dv_grid_bench {

struct TShownTable {
  dv_grid::CTableView* view = nullptr;
  vwin::CWindow* window = nullptr;
};

// The settings of the program, made at the start of main while its
// thread is alone (the framework's threads would read them).
inline const int shownTableSettingsAtStart = qkbench::AtBenchStart([] {
  ::setenv("QK_HEADLESS", "1", 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
});

inline TShownTable ShowTable(view::CBackground& background, std::int32_t w, std::int32_t h) {
  view::Init_();
  dv_grid::Init_();
  TShownTable shown;
  shown.view = new dv_grid::CTableView;
  shown.view->Init(8192, 256, {0, 0, w, h});
  shown.window = vdata::GetDataWindow(shown.view, {0, 0, w + 40, h + 80});
  background.RegisterFirst(shown.window);
  shown.window->Show();
  shown.view->NewRect({shown.view->Rect.x, shown.view->Rect.y, w, h});
  return shown;
}

}  // namespace dv_grid_bench
