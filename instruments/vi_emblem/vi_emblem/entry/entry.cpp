// The entry point of vi_emblem: when the library loads, its module handle
// is stored and its start-up chain runs, then its icon-record pointers are
// set and its icons made; when it unloads, they are released and cleared.
// It is linked after the generated icon table of the library (see
// CMakeLists.txt), so its resources are known when it runs.
#include "vi_emblem/frame.h"
#include "vi_emblem_/icons.h"
#include "vi_frame/frame.h"

namespace {

void Start() {
  vi_emblem::HThisDLLInstance = w32::ModuleOfAddress(reinterpret_cast<const void*>(&Start));
  vi_emblem::Init_();
}

const vi_frame::TLibraryEntry g_entry(Start, vi_emblem_::AttachIcons, vi_emblem_::DetachIcons);

}  // namespace
