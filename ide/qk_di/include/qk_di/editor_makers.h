// The makers of the data inspector's section editors (namespace qk_di).
// The inspector makes its eighteen editors once, in Init, from the makers
// that the editors' modules have registered by the tree item kind they
// serve; a kind whose module registered none leaves its editor null, and
// items of that kind then show no editor.
//
// A maker makes and initialises one editor with the inspector's editor
// rectangle, the environment, the inspector as event handler, the
// inspector's settings and the extra Init arguments of its kind (context
// and flag, see kEditorSlots). Its Show hands the editor the object of the
// selected item before the inspector activates it; null does nothing.
//
// Ownership: the inspector owns the editors it made (Done, then delete).
// Threads: the GUI thread; modules register while they start.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "views/vgr.h"
#include "views/vscreen.h"

namespace qke_di {
class CdiIDE;
}
namespace view {
class CEventHandler;
}
namespace qk_dicom {
class CAbstractDataEditor;
class CDITreeViewer;
class CDITreeViewerItem;
class CInspectorSettings;
}  // namespace qk_dicom

namespace qk_di {

using qk::DWORD;

// What ShowDataEditor hands an editor before it activates it.
struct TEditorShow {
  qk_dicom::CDITreeViewerItem* item = nullptr;
  qk_dicom::CDITreeViewer* tree = nullptr;
  bool keepModified = false;
  bool expertAttributes = false;   // the buttons' states (pressed: TRUE)
  bool networkAttributes = false;
};

struct TEditorMaker {
  qk_dicom::CAbstractDataEditor* (*Make)(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                         view::CEventHandler* handler, qk_dicom::CInspectorSettings* settings,
                                         DWORD context, bool flag) = nullptr;
  void (*Show)(qk_dicom::CAbstractDataEditor* editor, const TEditorShow& show) = nullptr;
  // When the editor refused to be left: it is given its item and tree back
  // as they were, keeping what it holds; null does nothing.
  void (*PutBack)(qk_dicom::CAbstractDataEditor* editor, const TEditorShow& show) = nullptr;
};

// One editor of the inspector: the tree item kind it serves and the extra
// Init arguments of that kind.
struct TEditorSlot {
  DWORD treeItemKind;
  DWORD context;
  bool flag;
};
// The eighteen editors in the order the inspector makes them.
inline constexpr DWORD kEditorSlotCount = 18;
extern const TEditorSlot kEditorSlots[kEditorSlotCount];

// Registers (replaces) the maker of a tree item kind's editor; a maker
// without Make unregisters it. Kinds outside the table are ignored.
void RegisterDataEditor(DWORD treeItemKind, const TEditorMaker& maker);
// The maker registered for the kind, null for none.
const TEditorMaker* DataEditorMaker(DWORD treeItemKind);
// The editor slot of a tree item kind, kEditorSlotCount for a kind that
// has no editor of its own.
DWORD EditorSlotOfKind(DWORD treeItemKind);

}  // namespace qk_di
