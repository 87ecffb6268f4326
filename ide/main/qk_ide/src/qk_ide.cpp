// The development environment's entry points and the library's own start
// and end.
#include "qk_ide/qk_ide.h"

#include <cstring>
#include <string>

#include "qk_comp/compiler.h"
#include "qke_com/icons.h"
#include "qke_dlg/driver_manager_dialog.h"
#include "qk_main/core.h"
#include "qk_main/services.h"
#include "qke_com/instrument_services.h"
#include "qke_main/main_ide.h"
#include "qke_pal/palette_window.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "w32/resource.h"

namespace qk_ide {

namespace {

// The library's start, once before the first window, and its end with the
// process.
struct TLibraryState {
  bool Attached = false;
  void* Module = nullptr;
  int FieldFrame = 0;
  ~TLibraryState() {
    if (Attached) qke_bmp::DoneIcons();
  }
};
TLibraryState& Library() {
  static TLibraryState state;
  return state;
}

void Attach() {
  TLibraryState& s = Library();
  if (s.Attached) return;
  s.Attached = true;
  s.Module = w32::ModuleOfAddress(reinterpret_cast<const void*>(&Attach));
  qke_bmp::InitModule();
  qke_bmp::InitIcons();
  qke_com::TheIDE = nullptr;
  s.FieldFrame = vcore::HeightOfFieldFrame;
}

void Empty(DWORD high, char* buffer) {
  if (buffer != nullptr && high != DWORD(-1)) buffer[0] = '\0';
}

}  // namespace

void* ModuleHandle() { return Library().Module; }
int FieldFrameHeight() { return Library().FieldFrame; }

vwin::CWindow* InitApp(DWORD cmdHigh, const char* cmdLine, DWORD msgHigh, char* msgBuf, DWORD detailHigh,
                       char* detailBuf) {
  Empty(msgHigh, msgBuf);
  Empty(detailHigh, detailBuf);
  Attach();
  if (qke_com::TheIDE != nullptr) return nullptr;
  qke_main::Init_();
  auto* ide = new qke_main::CmainIDE;
  qke_com::TheIDE = ide;
  ide->Compiler = new qk_comp::CCompiler;
  // The modules a run compiles get their compilers from the core's maker.
  ide->PreviousCompilerMaker = qk_main::GetCompilerMaker();
  if (ide->PreviousCompilerMaker == nullptr) qk_main::SetCompilerMaker(qke_main::MakeModuleCompiler);
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  vgr::GetWorkArea(x, y, w, h);
  std::string line;
  if (cmdLine != nullptr) line.assign(cmdLine, strnlen(cmdLine, cmdHigh));
  ide->SetUp(vcore::TRect{x, y, w, h}, line.c_str());
  // Nothing is selected yet.
  if (ide->InstrumentServices != nullptr) ide->InstrumentServices->UpdateEditCommands(nullptr, 0);
  if (ide->Running()) ide->ApplyRunningSet();
  else ide->ApplyStoppedSet();
  // The palette window, hidden and nobody's until 3050 shows it.
  if (ide->PaletteWindow == nullptr) qke_pal::CreatePaletteWindow(ide);
  return ide;
}

void ConfigureDrivers() { qke_dlg::RunDriverManagerDialog(qk_main::PBackground, 0, 0); }

}  // namespace qk_ide
