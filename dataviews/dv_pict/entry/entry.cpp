// The library's entry point: when dv_pict is loaded, the image view's own
// icons are made; when it is unloaded, they are freed.
//
// Three of the icons come from the resource table that the build generates
// for the library, which registers itself from a static object too. Static
// objects are made in link order, so this file is linked after that table
// (see CMakeLists.txt): when the holder below is made, the resources are
// known.
#include "dv_pict/view_icons.h"

namespace {

struct TLibraryEntry {
  TLibraryEntry() { dv_pict_::InitIcons(); }
  ~TLibraryEntry() { dv_pict_::DoneIcons(); }
  TLibraryEntry(const TLibraryEntry&) = delete;
  TLibraryEntry& operator=(const TLibraryEntry&) = delete;
};

const TLibraryEntry g_entry;

}  // namespace
