// The entry point of vi_deview3d: when the library loads, the 3D form
// record of the viewer modules is installed (before any of them starts),
// then the library's icons and the outline widget's item icons are loaded;
// when it unloads, they are released and the default record is put back.
// It does not run the module starts (MakeInstrument does).
//
// The icons come from the resource table that the build generates for the
// plug-in, which registers itself from a static object too; static objects
// are made in link order, so this file is linked after that table.
#include "vi_deview3d/library.h"
#include "vi_deview_/icons.h"
#include "vi_dlg/outline.h"
#include "vi_frame/frame.h"
#include "w32/resource.h"

extern "C" {
void _INIT_DLL();
void _DONE_DLL();
}

namespace {

void Start() {
  vi_deview3d::InstallViewerForm();
  _INIT_DLL();
}

void Attach() {
  vi_deview_::SetIconModule(w32::ModuleOfAddress(reinterpret_cast<const void*>(&Attach)));
  vi_deview_::LoadIcons();
  ::InitOutlineIcons();
}

void Detach() {
  _DONE_DLL();
  vi_deview_::FreeIcons();
  ::DoneOutlineIcons();
  vi_deview3d::RemoveViewerForm();
}

const vi_frame::TLibraryEntry g_entry(Start, Attach, Detach);

}  // namespace
