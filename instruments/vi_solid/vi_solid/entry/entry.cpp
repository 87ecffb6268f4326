// The entry point of vi_solid: when the library loads, its module handle is
// kept and its start-up chain runs, then its icons are fetched from its
// resources; when it unloads, the icon addresses are cleared. It is
// linked after the generated icon table of the library (see
// CMakeLists.txt), so its resources are known when it runs.
#include "vi_frame/frame.h"
#include "vi_solid/library.h"
#include "vi_solid_/icons.h"
#include "w32/resource.h"

namespace {

void Start() {
  vi_solid::HThisDLLInstance = w32::ModuleOfAddress(reinterpret_cast<const void*>(&Start));
  vi_solid::Init_();
}

const vi_frame::TLibraryEntry g_entry(Start, vi_solid_::InitIcons, vi_solid_::DoneIcons);

} // namespace
