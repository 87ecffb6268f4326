// The Edit menu and the tool box answers of the comment and procedure
// editors, and the command translation between their text view and the
// environment.
#include "qk_di/text_editors.h"

#include "dv_note/textview.h"
#include "qk_di/editor_texts.h"
#include "qk_di/icons.h"
#include "qk_sdiv/vi_editor.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vstock.h"

namespace qk_dicom {

namespace {

// Builds the Edit menu and the tool box entries of two text editors and carries commands between
// the environment and a pane's text view. Find and Find Again have one code in the environment and
// another in the text view, so these two are translated in each direction while other codes pass
// unchanged. Both tool box queries match group, id and context first and then answer by item index
// from one shared table, which the procedure editor extends by two items. A tool box given to a
// text view replaces and deletes the one held before.
constexpr DWORD kTextEditorGroup = 2;
constexpr DWORD kTextCommentContext = 2;
constexpr DWORD kTextProcedureContext = 23;
constexpr DWORD kTextToolGap = 8;
// Indices 0 to 13 are 11 tools and the gaps at 0, 5 and 9. A new tool therefore changes this
// limit, the gap tests and the slot formula of TextToolBoxItem together, and moves the procedure
// editor's items 14 and 15.
constexpr DWORD kTextToolItems = 13;  // the highest item of the text tools
// The codes 209 to 212 and 1009 to 1013 must stay unbroken runs, because IsTextViewCommand tests
// them as ranges.
enum : std::uint32_t {
  cmCut = 209,
  cmCopy = 210,
  cmPaste = 211,
  cmDelete = 212,
  cmSelectAll = 1009,
  cmUndo = 1010,
  cmRedo = 1011,
  cmIndent = 1012,
  cmUnindent = 1013,
};

struct TTextTool {
  std::uint32_t command;
  vgr::TIcon icon, grey;
  const char* hint;
};

}  // namespace

// Menu items and buttons are made with the environment's find codes, so a text view that enables
// cmTextFind has to reach them as cmEnvironmentFind.
std::uint32_t TextToEnvironmentCommand(std::uint32_t command) {
  return command == cmTextFind ? cmEnvironmentFind : command == cmTextFindAgain ? cmEnvironmentFindAgain : command;
}

// Inverse of TextToEnvironmentCommand for the two find codes, applied just before an event is
// handed to the text view.
std::uint32_t EnvironmentToTextCommand(std::uint32_t command) {
  return command == cmEnvironmentFind ? cmTextFind : command == cmEnvironmentFindAgain ? cmTextFindAgain : command;
}

// Expects the environment's codes: cmTextFind and cmTextFindAgain are not tested for, so the
// question has to come before the translation.
bool IsTextViewCommand(std::uint32_t command) {
  return (command >= cmCut && command <= cmDelete) || command == cmTextReplace ||
         (command >= cmSelectAll && command <= cmUnindent) || command == cmEnvironmentFind ||
         command == cmEnvironmentFindAgain;
}

// The bar is allocated here and returned to the caller with its one popup. Both InitItems calls
// follow the adding of the items they work on.
view::CMenuBar* MakeTextEditMenu() {
  auto* edit = new view::CPopUpMenu;
  edit->AddItem(dv_note_::_Undo, "Ctrl+Z", 0, dv_note_::PUndoIcon(), dv_note_::PGUndoIcon(), cmUndo);
  edit->AddItem(dv_note_::_Redo, "Ctrl+Y", 1, dv_note_::PRedoIcon(), dv_note_::PGRedoIcon(), cmRedo);
  edit->AddLine();
  edit->AddItem(vmsg_::_EditCut, "Ctrl+X", 1, vstock::siconCut, vstock::siconGCut, cmCut);
  edit->AddItem(vmsg_::_EditCopy, "Ctrl+C", 0, vstock::siconCopy, vstock::siconGCopy, cmCopy);
  edit->AddItem(vmsg_::_EditPaste, "Ctrl+V", 0, vstock::siconPaste, vstock::siconGPaste, cmPaste);
  edit->AddLine();
  edit->AddItem(vmsg_::_EditDelete, vmsg_::_Del, 0, vstock::siconDelete, vstock::siconGDelete, cmDelete);
  edit->AddLine();
  edit->AddItem(dv_note_::_Indent, "Tab", 1, dv_note_::PIndentIcon(), dv_note_::PGIndentIcon(), cmIndent);
  edit->AddItem(dv_note_::_Unindent, "Shift+Tab", 1, dv_note_::PUnindentIcon(), dv_note_::PGUnindentIcon(),
                cmUnindent);
  edit->AddLine();
  edit->AddItem(dv_note_::_SelectAll, "Ctrl+A", 2, nullptr, nullptr, cmSelectAll);
  edit->AddLine();
  edit->AddItem(vmsg_::_SearchFind, "Ctrl+F", 0, vstock::siconFind, vstock::siconGFind, cmEnvironmentFind);
  edit->AddItem(vmsg_::_SearchReplace, "Ctrl+H", 1, vstock::siconReplace, vstock::siconGReplace, cmTextReplace);
  edit->AddItem(vmsg_::_SearchAgain, "F3", 2, vstock::siconFindNext, vstock::siconGFindNext, cmEnvironmentFindAgain);
  edit->InitItems();
  auto* bar = new view::CMenuBar;
  bar->AddMenu(vmsg_::_Edit, 0, nullptr, nullptr, edit);
  bar->InitItems();
  return bar;
}

// For an index above 13 the answer is left untouched and false is returned.
bool TextToolBoxItem(DWORD index, qke_di::TAnswer& answer) {
  if (index > kTextToolItems) return false;
  if (index == 0 || index == 5 || index == 9) {
    answer = {qke_di::akGap, kTextToolGap, nullptr, nullptr, nullptr};
    return true;
  }
  const TTextTool tools[] = {
      {cmCut, vstock::siconCut, vstock::siconGCut, vmsg_::_EditCut},
      {cmCopy, vstock::siconCopy, vstock::siconGCopy, vmsg_::_EditCopy},
      {cmPaste, vstock::siconPaste, vstock::siconGPaste, vmsg_::_EditPaste},
      {cmDelete, vstock::siconDelete, vstock::siconGDelete, vmsg_::_EditDelete},
      {cmEnvironmentFind, vstock::siconFind, vstock::siconGFind, vmsg_::_SearchFind},
      {cmTextReplace, vstock::siconReplace, vstock::siconGReplace, vmsg_::_SearchReplace},
      {cmEnvironmentFindAgain, vstock::siconFindNext, vstock::siconGFindNext, vmsg_::_SearchAgain},
      {cmUndo, dv_note_::PUndoIcon(), dv_note_::PGUndoIcon(), dv_note_::_Undo},
      {cmRedo, dv_note_::PRedoIcon(), dv_note_::PGRedoIcon(), dv_note_::_Redo},
      {cmIndent, dv_note_::PIndentIcon(), dv_note_::PGIndentIcon(), dv_note_::_Indent},
      {cmUnindent, dv_note_::PUnindentIcon(), dv_note_::PGUnindentIcon(), dv_note_::_Unindent},
  };
  // The tools in item order, the gaps left out.
  const DWORD slot = index - 1 - (index > 5 ? 1 : 0) - (index > 9 ? 1 : 0);
  // Item 6 gives slot 6 - 1 - 1 = 4, Find; item 10 gives 10 - 1 - 1 - 1 = 7, Undo; item 13 gives
  // slot 10, Unindent, the last row.
  const TTextTool& t = tools[slot];
  answer = {qke_di::akButton, t.command, t.icon, t.grey, t.hint};
  return true;
}

// The environment may be null; Enable and Disable then do nothing. The context decides which
// editor's buttons they address.
void CTextEditorToolBox::Init(qke_di::CdiIDE* ide, DWORD editorContext) {
  vtool::CToolBox::Init({0, 0, 0, 0});
  diIDE = ide;
  context = editorContext;
}

void CTextEditorToolBox::Enable(std::uint32_t command) {
  if (diIDE != nullptr) diIDE->Enable(kTextEditorGroup, context, TextToEnvironmentCommand(command));
}

void CTextEditorToolBox::Disable(std::uint32_t command) {
  if (diIDE != nullptr) diIDE->Disable(kTextEditorGroup, context, TextToEnvironmentCommand(command));
}

// Takes over the box in either case: with no text view to hold it, it is finished and deleted
// here, so the caller must not use it afterwards without checking the view.
void GiveTextToolBox(qk_sdiv::CVIEditor* pane, vtool::CToolBox* box) {
  if (pane == nullptr || pane->TextView == nullptr) {
    box->Done();
    delete box;
    return;
  }
  // The former box goes before the pointer is overwritten, since no other reference to it is kept
  // here.
  if (vtool::CToolBox* old = pane->TextView->FriendToolBox) {
    old->Done();
    delete old;
  }
  pane->TextView->FriendToolBox = box;
}

void DoneTextViewFriends(qk_sdiv::CVIEditor* pane) {
  if (pane != nullptr && pane->TextView != nullptr) pane->TextView->DoneFriendWinViews();
}

void PassToTextView(qk_sdiv::CVIEditor* pane, vcore::TEvent* event) {
  if (pane == nullptr || pane->TextView == nullptr || event == nullptr) return;
  // The test reads the environment's code, so it stands before the translation below.
  if ((event->Kind & vcore::evAnyCommand) == 0 || !IsTextViewCommand(event->Code)) return;
  const std::uint32_t own = event->Code;
  event->Code = EnvironmentToTextCommand(own);
  pane->TextView->ReceiveEvent(event);
  // A Kind of zero marks the event as used up. Otherwise the environment's code is put back, so
  // that later receivers do not meet cmTextFind where cmEnvironmentFind was sent.
  if (event->Kind != 0) event->Code = own;
}

}  // namespace qk_dicom

namespace qk_disys {

bool CCommentToolBoxQuery::GetView(qk::DWORD group, qk::DWORD id, qk::DWORD key, qk::DWORD index,
                                   qke_di::TAnswer& answer) {
  if (group != qk_dicom::kTextEditorGroup || id != qk_dicom::kTextEditorGroup || key != qk_dicom::kTextCommentContext)
    return false;
  return qk_dicom::TextToolBoxItem(index, answer);
}

}  // namespace qk_disys

namespace qk_diprc {

bool CProcedureToolBoxQuery::GetView(qk::DWORD group, qk::DWORD id, qk::DWORD key, qk::DWORD index,
                                     qke_di::TAnswer& answer) {
  // These two continue straight after the shared items 0 to 13. They are answered first because
  // TextToolBoxItem refuses an index above 13.
  constexpr qk::DWORD kGapItem = 14, kCompileItem = 15;
  if (group != qk_dicom::kTextEditorGroup || id != qk_dicom::kTextEditorGroup || key != qk_dicom::kTextProcedureContext)
    return false;
  if (index == kGapItem) {
    answer = {qke_di::akGap, qk_dicom::kTextToolGap, nullptr, nullptr, nullptr};
    return true;
  }
  if (index == kCompileItem) {
    answer = {qke_di::akButton, cmCompileProcedure, qk_di_::PiconCompileProc, qk_di_::GiconCompileProc,
              qk_di_::_CompileProcedure};
    return true;
  }
  return qk_dicom::TextToolBoxItem(index, answer);
}

}  // namespace qk_diprc
