// The library's load and unload: its icons. Linked after the embedded icon
// resources, so that their table is registered when this runs.
#include "dv_trend/texts.h"

namespace {

struct TLibraryLoad {
  TLibraryLoad() { dv_trend_::InitIcons(); }
  ~TLibraryLoad() { dv_trend_::DoneIcons(); }
} gLibraryLoad;

}  // namespace
