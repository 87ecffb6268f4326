// The entry point of vi_trace: when the library loads, its start-up chain
// runs, then its icons are loaded; when it unloads, they are released.
// It is linked after the generated icon table of the library (see
// CMakeLists.txt), so its resources are known when it runs.
#include "vi_frame/frame.h"
#include "vi_trace/frame.h"
#include "vi_trace_/icons.h"

namespace {

const vi_frame::TLibraryEntry g_entry(vi_trace::Init_, vi_trace_::LoadIcons, vi_trace_::FreeIcons);

}  // namespace
