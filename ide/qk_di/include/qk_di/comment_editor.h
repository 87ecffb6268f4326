// The comment editor of the data inspector (namespace qk_disys): the editor
// of the tree item "Komentář" (kind 2, context 2), a head above the core's
// text editor pane holding the application's free comment while it is
// shown. The text is loaded from the compiler on every Activate and stored
// back on Deactivate when it was changed; the comment mark always follows
// the stored length. The editor offers the environment the text editors'
// Edit menu and tool box and passes their commands on to the text view.
//
// Ownership: the editor owns its head and pane as members and the tool box
// it gives the pane's text view (disposed of in Done); the menu bar belongs
// to the environment once registered; the environment and the compiler
// are borrowed. Threads: the GUI thread. Errors: none; the editor never
// refuses to be left.
#pragma once

#include "qk/types.h"
#include "qk_di/editor.h"
#include "qk_di/text_editors.h"
#include "qk_sdiv/vi_editor.h"

namespace qk_disys {

inline constexpr qk::DWORD kCommentContext = 2;

// The text view's tool box: its commands' states go to the environment's
// Enable and Disable with 2, 2.
class CCommentToolBox : public qk_dicom::CTextEditorToolBox {
 public:
  void Init(qke_di::CdiIDE* ide) { qk_dicom::CTextEditorToolBox::Init(ide, kCommentContext); }
};

class CCommentEditor : public qk_dicom::CAbstractDataEditor {
 public:
  CCommentToolBoxQuery toolBoxQuery;
  qk_dicom::CCommentView* head = nullptr;  // &ownHead once made
  qk_sdiv::CVIEditor* textEditor = nullptr;  // &ownPane once made

  void Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
            qk_dicom::CInspectorSettings* inspectorSettings);
  void Done() override;
  void ReceiveEvent(vcore::TEvent* event) override;
  void NewRect(const vcore::TRect& rect) override;
  bool DataModified() override;
  void SetModified(bool modified) override;
  // Loads the compiler's comment into the pane, not marked as modified.
  void Activate(DWORD treeItemKind) override;
  // Stores a changed text into the compiler and reports it unsaved; sets
  // the comment mark from the length in any case. Always true.
  bool Deactivate(DWORD high, char* message, bool keepModified) override;

 private:
  qk_dicom::CCommentView ownHead;
  qk_sdiv::CVIEditor ownPane;
};

// Registers the editor's maker for the tree item kind 2.
void RegisterCommentEditor();

}  // namespace qk_disys
