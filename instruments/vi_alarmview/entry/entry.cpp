// The plug-in's entry point: when vi_alarmview is loaded, its icons are
// loaded from its own resource table; when it is unloaded they are
// released.
//
// The icons come from the resource table that the build generates for the
// plug-in, which registers itself from a static object too; static objects
// are made in link order, so this file is linked after that table.
#include "vi_alrm_/icons.h"
#include "w32/resource.h"

namespace {

struct TAlarmLibraryEntry {
  TAlarmLibraryEntry() {
    vi_alrm_::SetIconModule(w32::ModuleOfAddress(this));
    vi_alrm_::LoadIcons();
  }
  ~TAlarmLibraryEntry() { vi_alrm_::ReleaseIcons(); }
  TAlarmLibraryEntry(const TAlarmLibraryEntry&) = delete;
  TAlarmLibraryEntry& operator=(const TAlarmLibraryEntry&) = delete;
};

const TAlarmLibraryEntry g_alarmEntry;

}  // namespace
