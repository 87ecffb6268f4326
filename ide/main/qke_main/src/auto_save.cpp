// The window's automatic saving: the timer that "auto save" and
// "save period" of the settings start, stopped while an application runs
// and started again after the stop or a change of the settings, and the
// save it starts on each tick; and the recovery file a stop signal keeps.
#include "qk_comp/compiler.h"
#include "qke_com/file_services.h"
#include "qke_com/inspector_host.h"
#include "qke_com/text_views.h"
#include "qke_main/main_ide.h"
#include "views/vdata.h"
#include "views/view.h"
#include "views/vmsg.h"

namespace qke_main {

using namespace qke_com;

namespace {

// Told when the inspector's unapplied changes do not compile at a stop.
const char* const kInspectorChangesLost = "the inspector's unapplied changes do not compile and are dropped";
// Told when a value still being typed in a cell is refused at a stop.
const char* const kTypedValueLost = "a value still being typed is refused and dropped";

}  // namespace

void CmainIDE::StopAutoSaveTimer() { view::ForgetTimer(this); }

void CmainIDE::StartAutoSaveTimer(DWORD runMask) {
  if (RunState & runMask) return;
  const DWORD period = Settings.Files.SavePeriod;
  if (!Settings.Files.AutoSave || period == kNoSavePeriod || period == 0) return;
  view::RegisterTimer(this, period);
}

bool CmainIDE::AutoSave() {
  // Nothing while a run starts or runs or a save is on its way, nothing
  // for a source without a file; and nothing for one that is saved, so a
  // tick never replaces the backup of the last save with a copy of the
  // same text.
  if ((RunState & kNoAutoSaveMask) || FileServices == nullptr || SourceView == nullptr) return false;
  if (SourceView->FileName[0] == '\0' || AllSaved()) return false;
  // A source that another program (another environment) saved since it
  // was read is not written over on a tick: the user's own save asks.
  if (SourceView->FileChangedOnDisk(SourceView->FileName)) return false;
  RunState |= rsAutoSaving;
  const bool saved = FileServices->SaveCurrent(0, SourceView->FileName, vmsg::_SaveAsTitle);
  RunState &= ~rsAutoSaving;
  return saved;
}

bool CmainIDE::KeepUnsavedForStop(std::string& path, std::string& error) {
  path.clear();
  error.clear();
  // What is still being typed in a cell and what the inspector holds
  // unapplied go into the document first.
  if (!vdata::TakeTypedEdits(this)) error = kTypedValueLost;
  if (InspectorHost != nullptr && !InspectorHost->CloseInspectorForStop())
    error += (error.empty() ? "" : "; ") + std::string(kInspectorChangesLost);
  if (AllSaved() || FileServices == nullptr || SourceView == nullptr) return true;
  std::string reason;
  if (!FileServices->SaveRecovery(path, reason)) {
    error = reason + (error.empty() ? "" : "; " + error);
    return false;
  }
  SetSaved(edSource, true);
  SetSaved(edStructures, true);
  return true;
}

}  // namespace qke_main
