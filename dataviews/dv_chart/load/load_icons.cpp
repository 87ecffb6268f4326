// The library's load and unload: its icons. Linked after the embedded icon
// resources, so that their table is registered when this runs.
#include "dv_chart/dv_chart_.h"

namespace {

struct TLibraryLoad {
  TLibraryLoad() { dv_chart_::InitIcons(); }
  ~TLibraryLoad() { dv_chart_::DoneIcons(); }
} gLibraryLoad;

}  // namespace
