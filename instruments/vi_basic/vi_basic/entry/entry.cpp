// The library's entry point: when vi_basic is loaded, its module handle is
// stored and its icons are loaded; when it is unloaded, the icons are
// freed. It does not run the module initialisers.
//
// The icons come from the resource table that the build generates for the
// library, which registers itself from a static object too. Static objects
// are made in link order, so this file is linked after that table (see
// CMakeLists.txt): when the holder below is made, the resources are known.
#include "vi_basic/frame.h"
#include "vi_basic_/icons.h"
#include "w32/resource.h"

namespace {

struct TLibraryEntry {
  TLibraryEntry() {
    vi_basic::HThisDLLInstance = w32::ModuleOfAddress(this);
    vi_basic_::InitIcons();
  }
  ~TLibraryEntry() { vi_basic_::DoneIcons(); }
  TLibraryEntry(const TLibraryEntry&) = delete;
  TLibraryEntry& operator=(const TLibraryEntry&) = delete;
};

const TLibraryEntry g_entry;

}  // namespace
