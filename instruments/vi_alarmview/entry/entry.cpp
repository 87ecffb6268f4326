// The plug-in's entry point: when vi_alarmview is loaded, the family
// dialogs' icons (through the data viewer's icon module built into it),
// its own icons and the outline widget's item icons (its element trees')
// are loaded from its own resource table, and the print page pane is given
// the dialogs' tool icons; when it is unloaded they are released in the
// same order, the outline's last.
//
// The icons come from the resource table that the build generates for the
// plug-in, which registers itself from a static object too; static objects
// are made in link order, so this file is linked after that table.
#include "vi_alrm_/icons.h"
#include "vi_deview_/icons.h"
#include "vi_dlg/outline.h"
#include "vi_dlg/printpage.h"
#include "w32/resource.h"

extern "C" {
void _INIT_DLL();
void _DONE_DLL();
}

namespace {

vgr::TIcon FamilyPageIcon(qk::DWORD id, bool grey) {
  return grey ? vi_deview_::GreyToolIcon(id) : vi_deview_::ToolIcon(id);
}

struct TAlarmLibraryEntry {
  TAlarmLibraryEntry() {
    _INIT_DLL();
    void* module = w32::ModuleOfAddress(this);
    vi_deview_::SetIconModule(module);
    vi_deview_::LoadDialogIcons();
    vi_dlg::SetPageIconSource(FamilyPageIcon);
    vi_alrm_::SetIconModule(module);
    vi_alrm_::LoadIcons();
    ::InitOutlineIcons();
  }
  ~TAlarmLibraryEntry() {
    _DONE_DLL();
    vi_dlg::SetPageIconSource(nullptr);
    vi_deview_::FreeIcons();
    vi_alrm_::ReleaseIcons();
    ::DoneOutlineIcons();
  }
  TAlarmLibraryEntry(const TAlarmLibraryEntry&) = delete;
  TAlarmLibraryEntry& operator=(const TAlarmLibraryEntry&) = delete;
};

const TAlarmLibraryEntry g_alarmEntry;

}  // namespace
