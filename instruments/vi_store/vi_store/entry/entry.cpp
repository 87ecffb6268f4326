// The entry point of vi_store: when the library loads, its start-up chain
// runs, then its icons are loaded; when it unloads, they are released.
// The chain runs here so that a host that calls vi_store::Init_ itself
// after loading the library finds it done: its first run would otherwise
// clear the description icons already loaded.
// It is linked after the generated icon table of the library (see
// CMakeLists.txt), so its resources are known when it runs.
#include "vi_frame/frame.h"
#include "vi_store/frame.h"
#include "vi_store_/icons.h"

namespace {

const vi_frame::TLibraryEntry g_entry(vi_store::Init_, vi_store_::LoadIcons, vi_store_::FreeIcons);

}  // namespace
