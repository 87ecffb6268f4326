// The entry point of vi_solidkit: when the library loads, its module
// handle is kept and its start-up chain runs, then its icons are fetched
// from its resources; when it unloads, the icon addresses are cleared. It
// is linked after the generated icon table of the library (see
// CMakeLists.txt), so its resources are known when it runs.
#include "vi_frame/frame.h"
#include "vi_solidkit/library.h"
#include "vi_solidkit_/icons.h"
#include "w32/resource.h"

namespace {

void Start() {
  vi_solidkit::HThisDLLInstance = w32::ModuleOfAddress(reinterpret_cast<const void*>(&Start));
  vi_solidkit::Init_();
}

const vi_frame::TLibraryEntry g_entry(Start, vi_solidkit_::InitIcons, vi_solidkit_::DoneIcons);

} // namespace
