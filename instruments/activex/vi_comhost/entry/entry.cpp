// The entry point of vi_comhost: when the library loads, its start-up chain
// runs, then its icons are set up and the information tab's remembered
// branches are cleared; when it unloads, the icons are released.
// It is linked after the generated icon table of the library (see
// CMakeLists.txt), so its resources are known when it runs.
#include "vi_frame/frame.h"
#include "vi_comhost/frame.h"
#include "vi_comhost/panes.h"
#include "vi_comhost_/icons.h"

namespace {

void AttachComhost() {
  vi_comhost_::AttachIcons();
  vi_comhost::ClearInfoBranches();
}

const vi_frame::TLibraryEntry g_entry(vi_comhost::Init_, AttachComhost, vi_comhost_::DetachIcons);

}  // namespace
