// The entry point of vi_textkit: when the library loads, its start-up chain
// runs, then its icons are set up; when it unloads, they are released.
// It is linked after the generated icon table of the library (see
// CMakeLists.txt), so its resources are known when it runs.
#include "vi_frame/frame.h"
#include "vi_textkit/frame.h"
#include "vi_textkit_/icons.h"

namespace {

const vi_frame::TLibraryEntry g_entry(vi_textkit::Init_, vi_textkit_::AttachIcons, vi_textkit_::DetachIcons);

}  // namespace
