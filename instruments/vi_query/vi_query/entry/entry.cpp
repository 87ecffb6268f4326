// The entry point of vi_query: when the library loads, its start-up chain
// runs, then its icons are loaded; when it unloads, they are released.
// It is linked after the generated icon table of the library (see
// CMakeLists.txt), so its resources are known when it runs.
#include "vi_frame/frame.h"
#include "vi_query/frame.h"
#include "vi_query_/texts.h"

namespace {

const vi_frame::TLibraryEntry g_entry(vi_query::Init_, vi_query_::LoadIcons, vi_query_::FreeIcons);

}  // namespace
