// The entry point of vi_objmodel: when the library loads, its module
// handle is kept and its start-up chain runs, then its icons are fetched
// from its resources; when it unloads, the icon addresses are cleared. It
// is linked after the generated icon table of the library (see
// CMakeLists.txt), so its resources are known when it runs.
#include "vi_frame/frame.h"
#include "vi_objmodel/library.h"
#include "vi_objmodel_/icons.h"
#include "w32/resource.h"

namespace {

void Start() {
  vi_objmodel::HThisDLLInstance = w32::ModuleOfAddress(reinterpret_cast<const void*>(&Start));
  vi_objmodel::Init_();
}

const vi_frame::TLibraryEntry g_entry(Start, vi_objmodel_::InitIcons, vi_objmodel_::DoneIcons);

} // namespace
