// The work area's editor switch (qke_scro/work_area_tab.h): the checks of a
// page change, the data each editor is switched to, and the explicit
// activation with data.
#include "qke_scro/work_area_tab.h"

#include "qk_di/inspector.h"
#include "qke_com/com_ide.h"
#include "views/vtab.h"

namespace qke_scro {

using namespace qke_com;

DWORD CWorkAreaTab::EditorOfPage(DWORD page) {
  switch (page) {
    case pgText:
      return edText;
    case pgData:
      return edData;
    case pgVisual:
      return edVisual;
    default:
      return 0;
  }
}

void CWorkAreaTab::Init(vtab::CTab* tab, qke_com::CcomIDE* environment) {
  Tab = tab;
  Environment = environment;
  Forced = false;
  Explicit = false;
  ExplicitData = 0;
  if (Tab != nullptr)
    Tab->CanChange = [this](std::int32_t from, std::int32_t to) {
      return CheckTabChange(DWORD(from + 1), DWORD(to + 1));
    };
}

bool CWorkAreaTab::CheckTabChange(DWORD from, DWORD to) {
  if (Environment == nullptr) return true;
  const bool forced = Forced || Environment->ForcedPageChange;
  // (1) Pages held by the window: only a forced change passes.
  if (Environment->PageChangesRefused && !forced) return false;
  // (2) The window's set-up: every change passes, no editor is switched.
  if (Environment->RunState & rsSetUp) return true;
  const DWORD editor = EditorOfPage(to);
  qke_di::TEditorControlRecord* record = nullptr;
  if (editor == 0 || !Environment->LookupEditor(editor, 0, record) || record->id != editor) return false;
  // (3) The data inspector's and the window's consent; a re-activation of
  // the page shown converts nothing.
  if (from != to && !forced) {
    if (from == pgData && !qk_di::CheckIfDataInspectorCanBeLeft(Environment->DataInspector)) return false;
    if (!Environment->ChangeEditorMode(from, to)) return false;
  }
  // (4) The editors.
  return SwitchEditor(from, to);
}

bool CWorkAreaTab::SwitchEditor(DWORD from, DWORD to) {
  const DWORD editor = EditorOfPage(to);
  // The old editor's stored data is taken and cleared.
  const DWORD oldEditor = EditorOfPage(from);
  DWORD oldData = 0;
  if (oldEditor != 0) {
    oldData = Stored[oldEditor];
    Stored[oldEditor] = 0;
  }
  DWORD data = oldData;
  if (Explicit) data = ExplicitData;
  else if (from != to) data = CurrentData(editor) != 0 ? CurrentData(editor) : Stored[editor];
  if (ExchangeViews && !ExchangeViews(from, to)) {
    // Refused: the old editor keeps what it had.
    if (oldEditor != 0) Stored[oldEditor] = oldData;
    return false;
  }
  // The editor's generic entry shows the data.
  qke_di::TEditorControlRecord* record = nullptr;
  if (Environment->LookupEditor(editor, 0, record)) record->currentKey = data;
  return true;
}

bool CWorkAreaTab::ActivateWithData(DWORD page, DWORD data) {
  if (Tab == nullptr || page < pgText || page > pgVisual) return false;
  Explicit = true;
  ExplicitData = data;
  // The page shown is switched again in place; another is activated on the
  // tab (which asks CheckTabChange).
  const bool ok = Tab->GetSelected() == std::int32_t(page - 1) ? CheckTabChange(page, page)
                                                                 : Tab->ActivateTab(std::int32_t(page - 1), true);
  Explicit = false;
  ExplicitData = 0;
  return ok;
}

void CWorkAreaTab::StoreData(DWORD editor, DWORD data) {
  if (editor < kSwitchedEditors) Stored[editor] = data;
}

DWORD CWorkAreaTab::StoredData(DWORD editor) const { return editor < kSwitchedEditors ? Stored[editor] : 0; }

DWORD CWorkAreaTab::CurrentData(DWORD editor) const {
  qke_di::TEditorControlRecord* record = nullptr;
  if (Environment == nullptr || editor >= kSwitchedEditors || !Environment->LookupEditor(editor, 0, record) ||
      record->id != editor)
    return 0;
  return record->currentKey;
}

}  // namespace qke_scro
