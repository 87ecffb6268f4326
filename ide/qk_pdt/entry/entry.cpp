// The library's entry point: when qk_pdt.so is loaded, its module handle is
// kept and its icons are loaded; when it is unloaded, they are released.
//
// The icons come from the resource table that the build generates for the
// plug-in, which registers itself from a static object too. Static objects
// are made in link order, so this file is linked after that table (see
// CMakeLists.txt): when the holder below is made, the resources are known.
#include "qk_pdt/icons.h"
#include "w32/resource.h"

namespace {

struct TLibraryEntry {
  TLibraryEntry() { qk_pdt_::AttachLibrary(w32::ModuleOfAddress(this)); }
  ~TLibraryEntry() { qk_pdt_::DetachLibrary(); }
  TLibraryEntry(const TLibraryEntry&) = delete;
  TLibraryEntry& operator=(const TLibraryEntry&) = delete;
};

const TLibraryEntry g_entry;

}  // namespace
