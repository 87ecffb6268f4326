// The library's load and unload: its icons. Linked after the embedded icon
// resources, so that their table is registered when this runs.
#include "qk_odbc_/icons.h"

namespace {

struct TLibraryLoad {
  TLibraryLoad() { qk_odbc_::AttachIcons(); }
  ~TLibraryLoad() { qk_odbc_::DetachIcons(); }
} gLibraryLoad;

}  // namespace
