// The entry point of vi_particles: when the library loads, its module
// handle is kept and its start-up chain runs, then its icons are fetched
// from its resources; when it unloads, the icon addresses are cleared. It
// is linked after the generated icon table of the library (see
// CMakeLists.txt), so its resources are known when it runs.
#include "vi_frame/frame.h"
#include "vi_particles/library.h"
#include "vi_particles_/icons.h"
#include "w32/resource.h"

namespace {

void Start() {
  vi_particles::HThisDLLInstance = w32::ModuleOfAddress(reinterpret_cast<const void*>(&Start));
  vi_particles::Init_();
}

const vi_frame::TLibraryEntry g_entry(Start, vi_particles_::InitIcons, vi_particles_::DoneIcons);

} // namespace
