// The main window's commands that open the environment's dialogs: the
// driver configuration, the instrument search, the preferences and the
// cross-reference.
#include "qke_dlg/driver_manager_dialog.h"
#include "qke_main/main_ide.h"

namespace qke_main {

using namespace qke_com;

bool CmainIDE::DialogCommand(DWORD command, vcore::TEvent* event) {
  switch (command) {
    case cmDriverConfiguration:
      StopEvent(event);
      qke_dlg::RunDriverManagerDialog(this, qke_dlg::kDriversChanging, qke_dlg::kDriversChanged);
      return true;
    default:
      return false;
  }
}

}  // namespace qke_main
