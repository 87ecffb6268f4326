// The procedure editor: one procedure's source in the core's text editor
// pane under its head, compiled into the scheduler's list on leaving or on
// the tool "Přeložit proceduru", its Edit menu and tool box.
#include "views/vmenu.h"
#include "qk_di/procedure_editor.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "dv_note/textview.h"
#include "qk_bmp/icons.h"
#include "qk_comp/compiler.h"
#include "qk_di/editor_makers.h"
#include "qk_di/editor_texts.h"
#include "qk_di/errors.h"
#include "qk_di/icons.h"
#include "qk_di/inspector.h"
#include "qk_di/kinds.h"
#include "qk_di/procedures.h"
#include "qk_di/texts.h"
#include "qk_di/tree_viewer.h"
#include "qk_err/messages.h"
#include "qk_err/record.h"
#include "qk_iprc/proc_entries.h"
#include "qk_proc/parameters.h"
#include "qk_sdi_/sdi_.h"
#include "qke_com/editor_ide.h"
#include "rtbase/str.h"
#include "utilkit/dstring.h"
#include "views/vdlg.h"
#include "w32/clipboard.h"

namespace qk_diprc {

namespace {

// The same value names the editor's command group in the IDE and the saved state that SetSaved
// changes.
constexpr DWORD kProcedureEditorGroup = qk_dicom::kDataPageSaved;
constexpr DWORD kCompileMessageHigh = 255;
// The commands disabled when a procedure is loaded, and paste.
constexpr std::uint32_t kProcedureDisabledOnLoad[] = {209, 210, 212, 1012, 1013};
constexpr std::uint32_t cmProcedurePaste = 211;

}  // namespace

// --- CProcedureTextEditor ---------------------------------------------------------------------

void CProcedureTextEditor::SetModified(bool modified) {
  qk_sdiv::CVIEditor::SetModified(modified);
  // Only a change is passed on to the IDE. Clearing the flag, as SetProcedure does after loading a
  // text, must not report the group as saved, because earlier changes may still be waiting.
  if (diIDE != nullptr && modified) diIDE->SetSaved(kProcedureEditorGroup, false);
}

// --- CProcedureEditor -------------------------------------------------------------------------

void CProcedureEditor::Init(const vcore::TRect& rect, qke_di::CdiIDE* ide, view::CEventHandler* handler,
                            qk_dicom::CInspectorSettings* inspectorSettings, bool withHead) {
  CAbstractDataEditor::Init(rect, ide, handler, inspectorSettings);
  Resize = view::rsFill;
  // Without a head the pointer is not set here, so later code tests head before using it. The
  // event procedure texts are just a start: SetHead replaces them for each item shown.
  if (withHead) {
    head = &ownHead;
    head->Init({0, 0, rect.w, qk_dicom::kCommentViewHeight}, qk_err::High(qk_di_::_EventProcedures),
               qk_di_::_EventProcedures, qk_err::High(qk_sdi_::_EventProcDescription),
               qk_sdi_::_EventProcDescription, qk_di_::PiconEventProcedure40);
    Register(head);
  }
  view::CMenuBar* menu = qk_dicom::MakeTextEditMenu();
  auto* box = new CProcedureToolBox;
  box->Init(ide);
  textEditor = &ownPane;
  textEditor->Init({0, Top(), rect.w, std::max(0, rect.h - Top())});
  qk_dicom::GiveTextToolBox(textEditor, box);
  // Gives the pane its own way to the IDE, so that typing marks the group as unsaved through
  // CProcedureTextEditor::SetModified.
  textEditor->diIDE = ide;
  Register(textEditor);
  editorContext = kProcedureContext;
  view::CView* status = textEditor->TextView != nullptr ? textEditor->TextView->InitFriendStatusBar() : nullptr;
  // The menu goes to the IDE with the registration. Without an IDE nobody takes it over, so it is
  // finished and deleted here.
  if (ide != nullptr)
    ide->RegisterEditor(kProcedureEditorGroup, editorContext, menu, &toolBoxQuery, status);
  else {
    menu->Done();
    delete menu;
  }
}

void CProcedureEditor::Done() {
  // The helpers of the text view are released first, while textEditor can still be reached through
  // this editor.
  qk_dicom::DoneTextViewFriends(textEditor);
  CAbstractDataEditor::Done();
}

// Repeats the layout of Init: the head keeps its fixed height and the pane takes what is left,
// down to a height of 0.
void CProcedureEditor::NewRect(const vcore::TRect& rect) {
  CAbstractDataEditor::NewRect(rect);
  if (head != nullptr) head->NewRect({0, 0, rect.w, qk_dicom::kCommentViewHeight});
  if (textEditor != nullptr) textEditor->NewRect({0, Top(), rect.w, std::max(0, rect.h - Top())});
}

void CProcedureEditor::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  // The save key and the save command are both stopped here. The text enters the scheduler's list
  // through CompileProcedure instead.
  if ((event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) != 0 && event->Code == kSaveKey) StopEvent(event);
  if ((event->Kind & vcore::evAnyCommand) != 0) {
    if (event->Code == cmCompileProcedure) {
      char message[kCompileMessageHigh + 1] = "";
      // Compiling by command passes must as false, so an empty text does not delete the procedure.
      // The message is dropped, and errors are shown through ntShowErrors.
      CompileProcedure(false, kCompileMessageHigh, message);
      StopEvent(event);
    } else if (event->Code == cmSave) {
      StopEvent(event);
    } else {
      qk_dicom::PassToTextView(textEditor, event);
    }
  }
  CAbstractDataEditor::ReceiveEvent(event);
}

bool CProcedureEditor::DataModified() { return textEditor != nullptr && textEditor->DataModified(); }

void CProcedureEditor::SetModified(bool modified) {
  if (textEditor != nullptr) textEditor->SetModified(modified);
  // Repeats the pane's report to the IDE, so the group is marked even when there is no pane.
  if (diIDE != nullptr && modified) diIDE->SetSaved(kProcedureEditorGroup, false);
}

void CProcedureEditor::SetHead(DWORD procedureKind) {
  if (head == nullptr) return;
  if (procedureKind == kUserProcedure)
    head->SetComment(qk_err::High(qk_di_::_UserProcedures), qk_di_::_UserProcedures,
                     qk_err::High(qk_sdi_::_UserProcDescription), qk_sdi_::_UserProcDescription,
                     qk_di_::PiconUserProcedure40);
  else
    head->SetComment(qk_err::High(qk_di_::_EventProcedures), qk_di_::_EventProcedures,
                     qk_err::High(qk_sdi_::_EventProcDescription), qk_sdi_::_EventProcDescription,
                     qk_di_::PiconEventProcedure40);
}

// Shows an item of the tree. With keepModified the text in the pane stays and is marked as
// changed, otherwise the item's source is loaded. A null item only clears the link and leaves the
// text alone.
void CProcedureEditor::SetProcedure(qk_dicom::CDITreeViewerItem* shown, qk_dicom::CDITreeViewer* viewer,
                                    bool keepModified) {
  item = shown;
  tree = viewer;
  if (item == nullptr || textEditor == nullptr) return;
  SetHead(item->procedureKind);
  if (keepModified) {
    SetModified(true);
  } else {
    std::string_view signature;
    if (item->signature != nullptr) signature = std::string_view(item->signature->Chars(), item->signature->length);
    signature = signature.substr(0, kProcedureTextHigh);
    // Drops everything up to the first dot, so "Pump.Start(x)" becomes "Start(x)". A signature
    // without a dot is used whole.
    if (const std::size_t dot = signature.find('.'); dot != std::string_view::npos) signature.remove_prefix(dot + 1);
    const std::string header(signature);
    qk_iprc::CEditorProcListElem entry;
    entry.Init(item->defined, qk_desc::TDescribeProcedureKind(item->procedureKind), qk_dicom::kProcedureNameHigh,
               item->procedureName, DWORD(header.size()), header.c_str(),
               static_cast<qk_proc::CProcedureListElem*>(item->procedure));
    // An item with no source yet gets an empty procedure built from the header, so there is
    // something to type into.
    if (entry.Text == nullptr) entry.CreateEmptyProcedure();
    textEditor->Clear();
    if (entry.Text != nullptr) textEditor->WriteProcedure(entry.Text, entry.TextLength);
    // Must follow the writing of the text. Otherwise a freshly loaded procedure could count as
    // changed and be compiled on leaving.
    textEditor->SetModified(false);
    // The entry is finished only after its text has gone to the pane.
    entry.Done();
  }
  if (diIDE == nullptr) return;
  for (std::uint32_t command : kProcedureDisabledOnLoad) diIDE->Disable(kProcedureEditorGroup, kProcedureContext, command);
  // Paste follows the state of the clipboard at the moment the procedure is shown.
  if (w32::IsClipboardFormatAvailable(w32::CF_TEXT))
    diIDE->Enable(kProcedureEditorGroup, kProcedureContext, cmProcedurePaste);
  else
    diIDE->Disable(kProcedureEditorGroup, kProcedureContext, cmProcedurePaste);
}

// Compiles the text and puts the result into the scheduler's list. True means that the editor may
// be left, which includes having no compiler, scheduler or item to work with. must is set on
// leaving: an empty text then deletes the procedure, while without it an empty pane changes
// nothing.
bool CProcedureEditor::CompileProcedure(bool must, DWORD high, char* message) {
  // Errors of the previous run are cleared before any early return, so that old ones do not
  // linger.
  Notify(qk_di::ntClearErrors);
  if (compiler == nullptr || compiler->PScheduler == nullptr || item == nullptr || textEditor == nullptr) return true;
  if (textEditor->DataEmpty()) {
    if (must) DeleteProcedure();
    return true;
  }
  const char* text = nullptr;
  DWORD length = 0;
  textEditor->GetTextBlock(text, length);
  auto* procedure = static_cast<qk_proc::CProcedureListElem*>(item->procedure);
  DWORD errors = 0;
  const TReplaceResult result = ReplaceProcedure(compiler, item->section, procedure, length, text, high, message, errors);
  // ReplaceProcedure can also find a text empty that the pane does not. Without must this result
  // falls through to the failure branch below.
  if (result == rrEmpty && must) {
    DeleteProcedure();
    return true;
  }
  if (result != rrReplaced) {
    // Nothing was replaced: the old procedure is in place, the typed text
    // stays, and the editor cannot be left until it compiles or is emptied.
    if (errors != 0) Notify(qk_di::ntShowErrors);
    // Keeps the text marked as changed, so the next DataOK compiles it again instead of letting it
    // pass.
    SetModified(true);
    return false;
  }
  // From here the item is brought in line with the new procedure: the pointer first, then name,
  // signature, display text and icon.
  item->procedure = procedure;
  const std::string_view name(procedure->Decoration, rtbase::StrLength(qk_proc::kDecorationHigh, procedure->Decoration));
  // The short name ends before the '#', so "Start#12" gives "Start". Without a '#', find returns
  // npos and the name limit applies. The view has no terminating zero, so its length is passed
  // along.
  const std::string_view shortName = name.substr(0, std::min<std::size_t>(name.find('#'), qk_dicom::kProcedureNameHigh));
  rtbase::StrAssign(qk_dicom::kProcedureNameHigh, item->procedureName, DWORD(shortName.size()), shortName.data());
  char signature[kProcedureTextHigh + 1] = "";
  GetProcedureSignature(procedure, kProcedureTextHigh, signature);
  // SetProcedure takes its header from this signature the next time the item is shown.
  utilkit::DStrAssignChars(item->signature, signature, DWORD(std::strlen(signature)));
  item->defined = true;
  char display[kProcedureTextHigh + 1] = "";
  GetProcedureDisplayName(procedure, kProcedureTextHigh, display);
  item->Text = display;
  item->Icon = item->procedureKind == kEventProcedure ? qk_bmp::piTreeProcEvent : qk_bmp::piTreeProcUser;
  if (tree != nullptr) tree->InvalidateView();
  // The compiled procedure is now in the list, but the list itself has changed and still has to be
  // saved.
  if (diIDE != nullptr) diIDE->SetSaved(kProcedureEditorGroup, false);
  return true;
}

// Takes the procedure out of the list, then treats the two kinds differently: a user procedure
// loses its tree item, while an event procedure stays in the tree as undefined. item may be null
// afterwards, so callers must not use it without a test.
void CProcedureEditor::DeleteProcedure() {
  if (item == nullptr || item->procedure == nullptr) return;
  auto* procedure = static_cast<qk_proc::CProcedureListElem*>(item->procedure);
  RemoveProcedure(compiler, item->section, procedure);
  item->procedure = nullptr;
  if (diIDE != nullptr) diIDE->SetSaved(kProcedureEditorGroup, false);
  if (item->procedureKind == kUserProcedure) {
    qk_dicom::CDITreeViewerItem* gone = item;
    // Cleared before the tree deletes the node, so the editor holds no pointer to an item that is
    // going away.
    item = nullptr;
    if (tree != nullptr) tree->Delete(gone, false, true);
    return;
  }
  // The signature is kept, so showing the event again can build an empty procedure from it.
  item->defined = false;
  item->Icon = qk_bmp::piTreeProcDisable;
  if (tree != nullptr) tree->InvalidateView();
}

// Unchanged text passes without compiling. Changed text is compiled with must set, so emptying the
// pane and leaving deletes the procedure. message may be null and is otherwise emptied first.
bool CProcedureEditor::DataOK(DWORD high, char* message) {
  if (message != nullptr) message[0] = 0;
  if (!DataModified()) return true;
  return CompileProcedure(true, high, message);
}

// Leaves the editor if DataOK agrees. On failure the base class is not called and the typed text
// stays in the pane.
bool CProcedureEditor::Deactivate(DWORD high, char* message, bool keepModified) {
  if (DataOK(high, message)) {
    CAbstractDataEditor::Deactivate(high, message, keepModified);
    item = nullptr;
    return true;
  }
  // The warning appears only when the caller asked to keep the changes.
  if (keepModified)
    vdlg::DoMessageBox(this, qk_err_::_Warning, qk_di_::_CannotSaveProcedure, nullptr, nullptr, vdlg::mbOK,
                       vdlg::miExclamation);
  // The inspector stays on the procedure and gives the item back (PutBack).
  item = nullptr;
  // While item is null, CompileProcedure returns true without compiling, so the item has to be
  // given back before this text can be checked again.
  SetModified(true);
  return false;
}

void CProcedureEditor::GoToError(qk_dicom::CErrorItem* error) {
  if (error == nullptr || textEditor == nullptr) return;
  // The error's index is used as an offset into the text. Selecting the pane then lets the user
  // type at that place.
  textEditor->GoToOffset(error->index);
  textEditor->Select();
}

// --- Maker ------------------------------------------------------------------------------------

namespace {

// Returns an editor that is already initialised, and the caller takes it over. The unnamed DWORD
// is there only to match the maker's signature.
qk_dicom::CAbstractDataEditor* MakeProcedureEditor(const vcore::TRect& rect, qke_di::CdiIDE* ide,
                                                   view::CEventHandler* handler,
                                                   qk_dicom::CInspectorSettings* settings, DWORD, bool withHead) {
  auto* e = new CProcedureEditor;
  e->Init(rect, ide, handler, settings, withHead);
  return e;
}

void ShowProcedureEditor(qk_dicom::CAbstractDataEditor* editor, const qk_di::TEditorShow& show) {
  // The cast holds because the registration below pairs this function with MakeProcedureEditor,
  // which creates this very class. The same goes for PutBackProcedureEditor.
  static_cast<CProcedureEditor*>(editor)->SetProcedure(show.item, show.tree, show.keepModified);
}

void PutBackProcedureEditor(qk_dicom::CAbstractDataEditor* editor, const qk_di::TEditorShow& show) {
  static_cast<CProcedureEditor*>(editor)->PutBack(show.item, show.tree);
}

// The maker is known as soon as the library is loaded.
struct TProcedureEditorRegistration {
  // Runs during static initialisation, so RegisterDataEditor must be able to work before main
  // starts.
  TProcedureEditorRegistration() { RegisterProcedureEditor(); }
} const g_procedureEditorRegistration;

}  // namespace

void RegisterProcedureEditor() {
  // Ties the three functions to tree items of the procedure kind. They must be changed together,
  // since the last two rely on the class that the first one creates.
  qk_di::RegisterDataEditor(qk_dicom::tikProcedure, {&MakeProcedureEditor, &ShowProcedureEditor, &PutBackProcedureEditor});
}

}  // namespace qk_diprc
