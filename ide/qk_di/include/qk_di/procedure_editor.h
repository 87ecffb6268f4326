// The procedure editor of the data inspector (namespace qk_diprc): the
// editor of one event or user procedure of a data section (tree item kind
// 23, context 23), a head above the core's text editor pane holding the
// procedure's source. The text is compiled into the scheduler's list when
// the editor is left or on the tool "Přeložit proceduru" (13502): a
// compiled text replaces the old procedure at its place, an emptied text
// deletes the procedure on leaving, and a text that does not compile keeps
// the old procedure and the user in the editor with the typed text.
//
// Ownership: the editor owns its head and pane as members and the tool box
// it gives the pane's text view (disposed of in Done); the menu bar belongs
// to the environment once registered; the item, tree, environment and
// compiler are borrowed. Threads: the GUI thread. Errors: CompileProcedure
// and DataOK answer false with the compiler's or the scheduler's message
// in the caller's buffer.
#pragma once

#include <cstdint>

#include "qk/types.h"
#include "qk_di/editor.h"
#include "qk_di/text_editors.h"
#include "qk_sdiv/vi_editor.h"
#include "views/vcore.h"

namespace qk_dicom {
class CDITreeViewer;
class CDITreeViewerItem;
}  // namespace qk_dicom

namespace qk_diprc {

using qk::DWORD;

inline constexpr DWORD kProcedureContext = 23;
// The environment's Save key and save command, which never reach the text.
inline constexpr std::uint32_t kSaveKey = vcore::MakeKeyCode('S', 0x13, vcore::kcCtrl);
inline constexpr std::uint32_t cmSave = 196;

// The text pane: every change marks the application unsaved at once.
class CProcedureTextEditor : public qk_sdiv::CVIEditor {
 public:
  qke_di::CdiIDE* diIDE = nullptr;
  void SetModified(bool modified) override;
};

// The text view's tool box: its commands' states go to the environment's
// Enable and Disable with 2, 23.
class CProcedureToolBox : public qk_dicom::CTextEditorToolBox {
 public:
  void Init(qke_di::CdiIDE* ide) { qk_dicom::CTextEditorToolBox::Init(ide, kProcedureContext); }
};

class CProcedureEditor : public qk_dicom::CAbstractDataEditor {
 public:
  CProcedureTextEditor* textEditor = nullptr;  // &ownPane once made
  qk_dicom::CCommentView* head = nullptr;      // &ownHead, or null without a head
  CProcedureToolBoxQuery toolBoxQuery;
  qk_dicom::CDITreeViewerItem* item = nullptr;  // the procedure edited, or null
  qk_dicom::CDITreeViewer* tree = nullptr;

  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings, bool withHead);
  void Done() override;
  // Ctrl+S and 196 are stopped; 13502 compiles; the text commands go to
  // the text view (14001 and 14002 as 224 and 226).
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const vcore::TRect& rect) override;
  bool DataModified() override;
  void SetModified(bool modified) override;
  // Compiles a modified text; false (the editor staying modified) when it
  // does not compile. keepModified (before code generation) also shows the
  // warning box on refusal.
  bool Deactivate(DWORD high, char* message, bool keepModified) override;
  bool DataOK(DWORD high, char* message) override;
  // The cursor to the error's offset in the text.
  void GoToError(qk_dicom::CErrorItem* error) override;

  // Loads the item's procedure (an empty procedure of its signature when
  // it is not defined), not modified; keepModified keeps the pane's text.
  void SetProcedure(qk_dicom::CDITreeViewerItem* shown, qk_dicom::CDITreeViewer* viewer, bool keepModified);
  // The item and tree given back after a refused leave; the text and its
  // modified mark stay as they are.
  void PutBack(qk_dicom::CDITreeViewerItem* shown, qk_dicom::CDITreeViewer* viewer) {
    item = shown;
    tree = viewer;
  }
  // must: the text is made final (leaving): an empty text deletes the
  // procedure. False with the message when the text does not compile.
  bool CompileProcedure(bool must, DWORD high, char* message);
  // Removes the item's procedure: a user procedure's item leaves the tree,
  // an event procedure's item stays undefined.
  void DeleteProcedure();

 private:
  std::int32_t Top() const { return head != nullptr ? qk_dicom::kCommentViewHeight : 0; }
  void SetHead(DWORD procedureKind);
  qk_dicom::CCommentView ownHead;
  CProcedureTextEditor ownPane;
};

// Registers the editor's maker for the tree item kind 23.
void RegisterProcedureEditor();

}  // namespace qk_diprc
