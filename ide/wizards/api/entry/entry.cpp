// The library's entry point: when qk_wiz is loaded its module handle is
// stored and its icons are loaded; when it is unloaded the icons are freed.
// The icons come from the resource table the build generates for the
// library, which registers itself from a static object too; static objects
// are made in link order, so this file is linked after that table (see
// CMakeLists.txt).
#include "qk_wiz/wizard.h"
#include "w32/resource.h"

namespace {

struct TLibraryEntry {
  TLibraryEntry() {
    qk_wiz::HThisDLLInstance = w32::ModuleOfAddress(this);
    qk_wiz_::InitIcons();
  }
  ~TLibraryEntry() { qk_wiz_::DoneIcons(); }
  TLibraryEntry(const TLibraryEntry&) = delete;
  TLibraryEntry& operator=(const TLibraryEntry&) = delete;
};

const TLibraryEntry g_entry;

}  // namespace
