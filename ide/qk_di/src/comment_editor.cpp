// The comment editor: the application's free comment in the core's text
// editor pane under the head "Komentář", its Edit menu and tool box.
#include "qk_di/comment_editor.h"

#include <algorithm>

#include "dv_note/textview.h"
#include "qk_comp/compiler.h"
#include "qk_di/comment.h"
#include "qk_di/editor_makers.h"
#include "qk_di/editor_texts.h"
#include "qk_di/kinds.h"
#include "qk_di/texts.h"
#include "qk_di/tree_viewer.h"
#include "qk_err/record.h"
#include "qke_com/editor_ide.h"
#include "views/vmenu.h"

namespace qk_disys {

namespace {

// Shows the compiler's comment in a text pane below a head of fixed height and writes it back when
// the editor is left. Activate loads PComment into the pane and clears the modified state;
// Deactivate stores the text if the pane reports a change, then refreshes the comment mark. The
// maker at the end builds the editor for the comment's tree item and is registered during static
// initialisation.
constexpr DWORD kCommentEditorGroup = qk_dicom::kDataPageSaved;

// The pane gets what the head leaves over; a rect lower than the head gives it height 0, not a
// negative one.
vcore::TRect CommentPaneRect(const vcore::TRect& rect) {
  return {0, qk_dicom::kCommentViewHeight, rect.w, std::max(0, rect.h - qk_dicom::kCommentViewHeight)};
}

}  // namespace

void CCommentEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                          qk_dicom::CInspectorSettings* inspectorSettings) {
  CAbstractDataEditor::Init(rect, ide, handler, inspectorSettings);
  Resize = view::rsFill;
  // head points at a member of the editor, as textEditor does below, so neither is allocated here;
  // the tool box is.
  head = &ownHead;
  head->Init({0, 0, rect.w, qk_dicom::kCommentViewHeight}, qk_err::High(qk_di_::_Comment), qk_di_::_Comment,
             qk_err::High(qk_di_::_CommentDescription), qk_di_::_CommentDescription, dv_note_::PEditorIcon());
  Register(head);
  view::CMenuBar* menu = qk_dicom::MakeTextEditMenu();
  auto* box = new CCommentToolBox;
  box->Init(ide);
  textEditor = &ownPane;
  textEditor->Init(CommentPaneRect(rect));
  qk_dicom::GiveTextToolBox(textEditor, box);
  Register(textEditor);
  editorContext = kCommentContext;
  view::CView* status = textEditor->TextView != nullptr ? textEditor->TextView->InitFriendStatusBar() : nullptr;
  if (ide != nullptr)
    ide->RegisterEditor(kCommentEditorGroup, editorContext, menu, &toolBoxQuery, status);
  else {
    // Without an environment to register with, nobody takes the menu, so it is ended and deleted
    // here.
    menu->Done();
    delete menu;
  }
}

void CCommentEditor::Done() {
  // The friends are reached through textEditor, so they go before the base class ends the editor.
  qk_dicom::DoneTextViewFriends(textEditor);
  CAbstractDataEditor::Done();
}

void CCommentEditor::ReceiveEvent(vcore::TEvent* event) {
  qk_dicom::PassToTextView(textEditor, event);
  CAbstractDataEditor::ReceiveEvent(event);
}

void CCommentEditor::NewRect(const vcore::TRect& rect) {
  CAbstractDataEditor::NewRect(rect);
  if (head != nullptr) head->NewRect({0, 0, rect.w, qk_dicom::kCommentViewHeight});
  if (textEditor != nullptr) textEditor->NewRect(CommentPaneRect(rect));
}

bool CCommentEditor::DataModified() { return textEditor != nullptr && textEditor->DataModified(); }

void CCommentEditor::SetModified(bool modified) {
  if (textEditor != nullptr) textEditor->SetModified(modified);
}

void CCommentEditor::Activate(DWORD treeItemKind) {
  CAbstractDataEditor::Activate(treeItemKind);
  if (textEditor == nullptr) return;
  // Cleared before the compiler is checked, so an editor without a compiler shows an empty pane.
  textEditor->Clear();
  if (compiler == nullptr) return;
  textEditor->InsertText(compiler->PComment != nullptr ? compiler->PComment : "", compiler->CommentLength);
  // Loading is no edit: with the mark left set, Deactivate would store the text again and report
  // the group as unsaved.
  textEditor->SetModified(false);
}

bool CCommentEditor::Deactivate(DWORD high, char* message, bool keepModified) {
  CAbstractDataEditor::Deactivate(high, message, keepModified);
  if (textEditor == nullptr) return true;
  if (textEditor->DataModified()) {
    if (diIDE != nullptr) diIDE->SetSaved(kCommentEditorGroup, false);
    const char* text = nullptr;
    DWORD length = 0;
    textEditor->GetTextBlock(text, length);
    StoreComment(compiler, length, text);
    textEditor->SetModified(false);
  }
  // Runs for an unchanged text too, so the mark follows CommentLength either way.
  SetCommentMark(compiler);
  return true;
}

// --- Maker ------------------------------------------------------------------------------------

namespace {

qk_dicom::CAbstractDataEditor* MakeCommentEditor(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                                 view::CEventHandler* handler,
                                                 qk_dicom::CInspectorSettings* settings, DWORD, bool) {
  auto* e = new CCommentEditor;
  e->Init(rect, ide, handler, settings);
  return e;
}

// The maker is known as soon as the library is loaded.
struct TCommentEditorRegistration {
  TCommentEditorRegistration() { RegisterCommentEditor(); }
} const g_commentEditorRegistration;

}  // namespace

void RegisterCommentEditor() { qk_di::RegisterDataEditor(qk_dicom::tikComment, {&MakeCommentEditor, nullptr}); }

}  // namespace qk_disys
