// The plug-in's entry point: when vi_deview is loaded, the 2D form record
// of the section reader is installed, then the library's icons and the
// outline widget's item icons are loaded, the print page pane is given
// the library's tool icons and the viewer modules' start the icon
// module's; when it is unloaded, they are released in the reverse order.
// It does not run the module starts.
//
// The icons come from the resource table that the build generates for the
// plug-in, which registers itself from a static object too; static objects
// are made in link order, so this file is linked after that table.
#include "vi_cdeview/form.h"
#include "vi_deview_/icons.h"
#include "vi_dlg/outline.h"
#include "vi_dlg/groupchange.h"
#include "vi_dlg/printpage.h"
#include "w32/resource.h"

extern "C" {
void _INIT_DLL();
void _DONE_DLL();
}

namespace {

vgr::TIcon PageToolIcon(qk::DWORD id, bool grey) {
  return grey ? vi_deview_::GreyToolIcon(id) : vi_deview_::ToolIcon(id);
}

struct TLibraryEntry {
  TLibraryEntry() {
    vi_cdeview::SetViewerForm(vi_cdeview::DefaultViewerForm());
    _INIT_DLL();
    vi_deview_::SetIconModule(w32::ModuleOfAddress(this));
    vi_deview_::LoadIcons();
    ::InitOutlineIcons();
    vi_dlg::SetPageIconSource(PageToolIcon);
    vi_dlg::SetIconModuleStart(vi_deview_::Init_);
  }
  ~TLibraryEntry() {
    vi_dlg::SetIconModuleStart(nullptr);
    vi_dlg::SetPageIconSource(nullptr);
    _DONE_DLL();
    vi_deview_::FreeIcons();
    ::DoneOutlineIcons();
  }
  TLibraryEntry(const TLibraryEntry&) = delete;
  TLibraryEntry& operator=(const TLibraryEntry&) = delete;
};

const TLibraryEntry g_entry;

}  // namespace
