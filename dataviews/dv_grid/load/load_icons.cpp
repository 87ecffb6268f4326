// The library's load and unload: the module's icons-loaded byte is reset
// and the icons are made; at unload they are freed. Linked after the
// embedded icon resources, so that their table is registered when this runs.
#include "dv_grid/icons.h"

namespace {

struct TLibraryLoad {
  TLibraryLoad() {
    dv_grid_::_INIT_MODULE();
    dv_grid_::InitIcons();
  }
  ~TLibraryLoad() { dv_grid_::DoneIcons(); }
  TLibraryLoad(const TLibraryLoad&) = delete;
  TLibraryLoad& operator=(const TLibraryLoad&) = delete;
};

const TLibraryLoad gLibraryLoad;

}  // namespace
