// Loads the data inspectors' icons when the library is loaded and frees
// them when it is unloaded. The build links this file after the embedded
// icon resources, so that their table is registered before this object is
// made and still registered while it ends.
#include "qk_di/icons.h"

namespace {

struct TLibraryIcons {
  TLibraryIcons() { qk_di_::InitIcons(); }
  ~TLibraryIcons() { qk_di_::DoneIcons(); }
} const libraryIcons;

}  // namespace
