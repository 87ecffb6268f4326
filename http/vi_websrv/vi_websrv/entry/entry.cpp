// The entry point of vi_websrv: when the library loads, its start-up chain
// runs, then its icons are set up; nothing is released when it unloads
// (the resource icons are the module's).
// It is linked after the generated icon table of the library (see
// CMakeLists.txt), so its resources are known when it runs.
#include "vi_frame/frame.h"
#include "vi_websrv/frame.h"
#include "vi_websrv_/icons.h"

namespace {

const vi_frame::TLibraryEntry g_entry(vi_websrv::Init_, vi_websrv_::AttachIcons, nullptr);

}  // namespace
