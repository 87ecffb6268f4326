// The main window's commands that open the environment's dialogs: the
// driver configuration, the instrument search, the preferences and the
// cross-reference.
#include "qke_cref/cross_reference.h"
#include "qke_dlg/cross_reference.h"
#include "qke_dlg/dialog_codes.h"
#include "qke_dlg/driver_manager_dialog.h"
#include "qke_dlg/find_instrument.h"
#include "qke_dlg/preferences.h"
#include "qke_main/main_ide.h"

namespace qke_main {

using namespace qke_com;

bool CmainIDE::DialogCommand(DWORD command, vcore::TEvent* event) {
  switch (command) {
    case cmDriverConfiguration:
      StopEvent(event);
      qke_dlg::RunDriverManagerDialog(this, qke_dlg::kDriversChanging, qke_dlg::kDriversChanged);
      return true;
    case cmFind:
    case cmFindAgain:
      // In the text editor the source view searches its text.
      if (TextMode()) return false;
      StopEvent(event);
      EndInPlaceEdit(false);
      if (command == cmFind) FindSettings.LastVisited = nullptr;
      qke_dlg::FindInstrument(this, command == cmFindAgain);
      Enable(qke_com::edVisual, 0, cmFindAgain);
      return true;
    case cmCrossReference: {
      StopEvent(event);
      char timer[qke_dlg::kCrossReferenceRootHigh + 1] = {}, panel[qke_dlg::kCrossReferenceRootHigh + 1] = {};
      if (qke_dlg::AskCrossReference(this, qke_dlg::kCrossReferenceRootHigh, timer, qke_dlg::kCrossReferenceRootHigh,
                                     panel) == qke_dlg::kCmOK)
        qke_cref::GenerateCrossReference(Settings.Dialogs.CrossReference, qke_dlg::kCrossReferenceRootHigh, timer,
                                         qke_dlg::kCrossReferenceRootHigh, panel);
      return true;
    }
    case cmPreferences:
    case cmPreferencesPage: {
      StopEvent(event);
      const std::int32_t page = command == cmPreferencesPage ? std::int32_t(event->Info)
                                : TextMode()                ? qke_dlg::ppText
                                                            : qke_dlg::ppVisual;
      if (qke_dlg::ShowPreferences(this, page)) {
        // The windows are laid out again after a change of the status
        // line's or the tab row's options, else the active view repaints;
        // then the editors apply the settings.
        if (State & stLayoutChanged) {
          NewRect(Rect);
          PlacePages();
        }
        InvalidateView();
        Notify(kNotifySettingsRead, 0);
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace qke_main
