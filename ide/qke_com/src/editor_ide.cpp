// The section editors' interface to the environment (qke_com/editor_ide.h):
// the editor table and the default operations.
#include "qke_com/editor_ide.h"

#include <algorithm>

#include "views/vmenu.h"
#include "views/vtool.h"
#include "views/vview.h"

namespace qke_di {

// --- CToolBoxViewQuery ------------------------------------------------------------------

bool CToolBoxViewQuery::GetView(DWORD, DWORD, DWORD, DWORD, TAnswer&) { return false; }
void CToolBoxViewQuery::AdjustDisabledAndCheckedItems(DWORD, DWORD, view::CMenuBar*, vtool::CToolBox*) {}
void CToolBoxViewQuery::InvalidateStructures(DWORD, DWORD) {}

// --- CdiIDE -------------------------------------------------------------------------------

CdiIDE::CdiIDE() = default;

CdiIDE::~CdiIDE() { delete[] editors; }

void CdiIDE::Done() {
  for (std::int32_t i = 0; editors != nullptr && i <= lastIndex && DWORD(i) < capacity; ++i) {
    TEditorControlRecord& e = editors[i];
    if (e.menuBar != nullptr) {
      e.menuBar->Done();
      delete e.menuBar;
      e.menuBar = nullptr;
    }
    if (e.toolBox != nullptr) {
      e.toolBox->Done();
      delete e.toolBox;
      e.toolBox = nullptr;
    }
    if (DWORD(i) >= kFirstOwnedView && DWORD(i) <= kLastOwnedView && e.view != nullptr) {
      e.view->Done();
      delete e.view;
      e.view = nullptr;
    }
  }
  delete[] editors;
  editors = nullptr;
  capacity = 0;
  lastIndex = -1;
  CIDE::Done();
}

void CdiIDE::Grow() {
  // Room for lastIndex, in steps of 8; the old entries are kept.
  const DWORD newCapacity = DWORD(lastIndex + 7) / kTableStep * kTableStep + kTableStep;
  auto* table = new TEditorControlRecord[newCapacity]();
  std::copy(editors, editors + capacity, table);
  delete[] editors;
  editors = table;
  capacity = newCapacity;
}

void CdiIDE::RegisterEditor(DWORD id, DWORD key, view::CMenuBar* menuBar, CToolBoxViewQuery* query,
                            view::CView* view) {
  if (id >= kFixedEntries) return;
  DWORD index = 0;
  if (key == 0) {
    index = id;
    // A fixed registration never hides the keyed entries after it.
    lastIndex = std::max<std::int32_t>(lastIndex, std::int32_t(kFixedEntries) - 1);
  } else {
    index = lastIndex < std::int32_t(kFixedEntries) - 1 ? kFixedEntries : DWORD(lastIndex) + 1;
    lastIndex = std::int32_t(index);
  }
  if (DWORD(lastIndex) >= capacity) Grow();
  TEditorControlRecord& e = editors[index];
  e.id = id;
  e.key = key;
  e.menuBar = menuBar;
  e.query = query;
  e.view = view;
  e.currentKey = 0;
}

bool CdiIDE::LookupEditor(DWORD id, DWORD key, TEditorControlRecord*& out) {
  if (editors == nullptr || id >= kFixedEntries || id >= capacity) return false;
  out = &editors[id];
  if (key == 0 || key == out->key) return true;
  for (std::int32_t i = std::int32_t(kFixedEntries); i <= lastIndex; ++i) {
    if (editors[i].id == id && editors[i].key == key) {
      out = &editors[i];
      return true;
    }
  }
  return false;
}

void CdiIDE::SetEnabled(DWORD id, DWORD key, DWORD command, bool on) {
  TEditorControlRecord* e = nullptr;
  if (!LookupEditor(id, key, e)) return;
  if (view::CAbstractMenu* menu = e->menuBar) {
    if (on) menu->Enable(command);
    else menu->Disable(command);
  }
  if (e->toolBox != nullptr) {
    if (on) e->toolBox->Enable(command);
    else e->toolBox->Disable(command);
  }
}

void CdiIDE::Enable(DWORD id, DWORD key, DWORD command) { SetEnabled(id, key, command, true); }
void CdiIDE::Disable(DWORD id, DWORD key, DWORD command) { SetEnabled(id, key, command, false); }

bool CdiIDE::CheckEditorChange(DWORD, DWORD) { return false; }
bool CdiIDE::BuildCodeRequest() { return false; }
void CdiIDE::DoLoginUserEditor() {}
bool CdiIDE::DriverIsConfigurable(qk_data::CDriversTreeElem*) { return false; }
void CdiIDE::ConfigureDriver(qk_data::CDriversTreeElem*) {}
void CdiIDE::DriverModified(qk_data::CDriversTreeElem*) {}
void CdiIDE::DriverWillBeDeleted(qk_data::CDriversTreeElem*) {}
void CdiIDE::OpenDriverDocumentation(qk_data::CDriversTreeElem*) {}
void CdiIDE::SetSaved(DWORD, bool) {}

}  // namespace qke_di
