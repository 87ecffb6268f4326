// The environment's tool-box query: the table of tool-box items of each
// editor kind and part, and the adjustment of the commands that depend on
// the run state, the mode, the WinCE option, the palette window and the
// source view's selection.
#include "qke_com/toolbox_query.h"

#include <vector>

#include "dv_note/textengine.h"
#include "dv_note/textview.h"
#include "qk_bmp/icons.h"
#include "qke_com/com_ide.h"
#include "qke_com/commands.h"
#include "qke_com/icons.h"
#include "qke_com/instrument_services.h"
#include "qke_com/texts.h"
#include "views/vmsg.h"
#include "views/vstock.h"

namespace qke_com {

namespace {

using qke_di::TAnswer;

// One row of the table: kind, command, the two icons (read when asked, as
// the libraries make them on first use), the hint.
struct TItem {
  // A gap row keeps akGap here and its width in Command, so GetView hands out the width as the
  // answer's value where a button gives its command.
  DWORD Kind;
  DWORD Command;
  // This pointer, Grey and Hint are null in a gap row, so each must be tested before it is called.
  vgr::TIcon (*Icon)();
  vgr::TIcon (*Grey)();
  const char* (*Hint)();
};

// The lambdas capture nothing, which lets them convert to the plain function pointers of TItem. x
// is evaluated at each call, not when a list is built, so building the lists reads no icon or
// text.
#define QK_ICON(x) [] { return vgr::TIcon(x); }
#define QK_TEXT(x) []() -> const char* { return x; }
constexpr TItem kGap{qke_di::akGap, kToolBoxGapWidth, nullptr, nullptr, nullptr};

// Fixes the kind to akButton. The two toggles of tools3 need akToggle and are therefore written
// out as whole rows.
TItem Button(DWORD command, vgr::TIcon (*icon)(), vgr::TIcon (*grey)(), const char* (*hint)()) {
  return TItem{qke_di::akButton, command, icon, grey, hint};
}

// The part is matched first, then the editor kind, and a pair without a list gets the empty
// vector, so callers always receive a valid reference. The lists are function statics: built on
// the first call and kept until the program ends, which is what keeps the returned reference
// valid.
const std::vector<TItem>& Items(DWORD part, DWORD kind) {
  // This row and the five after it are copied into both source2 and visual2, so a change to one of
  // them shows in both editors.
  static const TItem cut = Button(cmCut, QK_ICON(vstock::siconCut), QK_ICON(vstock::siconGCut), QK_TEXT(vmsg_::_EditCut));
  static const TItem copy =
      Button(cmCopy, QK_ICON(vstock::siconCopy), QK_ICON(vstock::siconGCopy), QK_TEXT(vmsg_::_EditCopy));
  static const TItem paste =
      Button(cmPaste, QK_ICON(vstock::siconPaste), QK_ICON(vstock::siconGPaste), QK_TEXT(vmsg_::_EditPaste));
  static const TItem del =
      Button(cmDelete, QK_ICON(vstock::siconDelete), QK_ICON(vstock::siconGDelete), QK_TEXT(vmsg_::_EditDelete));
  static const TItem find =
      Button(cmFind, QK_ICON(vstock::siconFind), QK_ICON(vstock::siconGFind), QK_TEXT(vmsg_::_SearchFind));
  static const TItem findNext = Button(cmFindAgain, QK_ICON(vstock::siconFindNext), QK_ICON(vstock::siconGFindNext),
                                       QK_TEXT(vmsg_::_SearchAgain));
  static const std::vector<TItem> none;
  // The position in the list is the index GetView is asked for. Here 0 is the gap, 1 is cut, 6 is
  // find and 13 is Unindent; index 14 equals the size and gets no answer. Inserting a row moves
  // the index of those behind it.
  static const std::vector<TItem> source2 = {
      kGap, cut, copy, paste, del, kGap, find,
      Button(cmReplace, QK_ICON(vstock::siconReplace), QK_ICON(vstock::siconGReplace), QK_TEXT(vmsg_::_SearchReplace)),
      findNext, kGap,
      Button(dv_note::cmUndo, dv_note_::PUndoIcon, dv_note_::PGUndoIcon, QK_TEXT(dv_note_::_Undo)),
      Button(dv_note::cmRedo, dv_note_::PRedoIcon, dv_note_::PGRedoIcon, QK_TEXT(dv_note_::_Redo)),
      Button(dv_note::cmIndent, dv_note_::PIndentIcon, dv_note_::PGIndentIcon, QK_TEXT(dv_note_::_Indent)),
      Button(dv_note::cmUnindent, dv_note_::PUnindentIcon, dv_note_::PGUnindentIcon, QK_TEXT(dv_note_::_Unindent))};
  static const std::vector<TItem> visual2 = {
      kGap, cut, copy, paste, del,
      Button(cmDuplicate, QK_ICON(qke_bmp::piStamp), QK_ICON(qke_bmp::giStamp), QK_TEXT(qke_msg_::sDuplicate)),
      kGap, find, findNext};
  // This list opens with a button, while the other filled lists open with a gap.
  static const std::vector<TItem> main2 = {
      Button(cmFileNew, QK_ICON(vstock::siconNew), QK_ICON(vstock::siconGNew), QK_TEXT(vmsg_::_FileNew)),
      Button(cmFileOpen, QK_ICON(vstock::siconOpen), QK_ICON(vstock::siconGOpen), QK_TEXT(vmsg_::_FileOpen)),
      Button(cmFileSave, QK_ICON(vstock::siconSave), QK_ICON(vstock::siconGSave), QK_TEXT(vmsg_::_FileSave)),
      Button(cmPrintPanel, QK_ICON(vstock::siconPrinter), QK_ICON(vstock::siconGPrinter), QK_TEXT(vmsg_::_FilePrint)),
      kGap,
      Button(cmRunProject, QK_ICON(qke_bmp::piRunProject), QK_ICON(qke_bmp::giRunProject),
             QK_TEXT(qke_msg_::sRunProject)),
      Button(cmRun, QK_ICON(qke_bmp::piRun), QK_ICON(qke_bmp::giRun), QK_TEXT(qke_msg_::sRun)),
      Button(cmStop, QK_ICON(qke_bmp::piStop), QK_ICON(qke_bmp::giStop), QK_TEXT(qke_msg_::sStop))};
  static const std::vector<TItem> source3 = {
      kGap, Button(cmCompile, QK_ICON(qke_bmp::piCompile), QK_ICON(qke_bmp::giCompile), QK_TEXT(qke_msg_::sCompile))};
  // Whether these two toggles appear pressed is not part of the row; AdjustDisabledAndCheckedItems
  // sets their check marks from the Options and State bits.
  static const std::vector<TItem> tools3 = {
      kGap,
      TItem{akToggle, cmDevelopWinCE, QK_ICON(qke_bmp::piWinCE), QK_ICON(qke_bmp::giWinCE), QK_TEXT(qke_msg_::sWinCEMode)},
      TItem{akToggle, cmPalette, QK_ICON(qk_bmp::piInstruments), QK_ICON(qk_bmp::giInstruments),
            QK_TEXT(qke_msg_::sInstrumentsPalette3D)}};
  // The same kind can have a list in both parts: edText gives source2 for the edit part and
  // source3 for the mode part. edVisual and edMain have one only in the edit part, edWindowB only
  // in the mode part.
  if (part == kToolBoxPartEdit) {
    if (kind == edText) return source2;
    if (kind == edVisual) return visual2;
    if (kind == edMain) return main2;
  } else if (part == kToolBoxPartMode) {
    if (kind == edText) return source3;
    if (kind == edWindowB) return tools3;
  }
  return none;
}
#undef QK_ICON
#undef QK_TEXT

// One of the two calls is made each time, so the state left by an earlier adjustment is
// overwritten in both directions.
void SetEnabled(CcomIDE* ide, DWORD kind, DWORD item, DWORD command, bool on) {
  if (on) ide->Enable(kind, item, command);
  else ide->Disable(kind, item, command);
}

}  // namespace

// Answers one row per call. When it returns false the answer is left as the caller passed it.
bool CIDEToolBoxQuery::GetView(DWORD part, DWORD editorKind, DWORD unused, DWORD index, TAnswer& answer) {
  (void)unused;
  const std::vector<TItem>& items = Items(part, editorKind);
  // The index is unsigned, so this one test covers the whole range. For the empty list the size is
  // 0 and even index 0 is refused.
  if (index >= items.size()) return false;
  const TItem& item = items[index];
  // Cleared first because a gap sets neither icons nor text; without this, a reused answer would
  // keep those of the previous row.
  answer = TAnswer{};
  answer.kind = item.Kind;
  answer.value = item.Command;
  if (item.Icon != nullptr) answer.icon = item.Icon();
  if (item.Grey != nullptr) answer.disabledIcon = item.Grey();
  if (item.Hint != nullptr) answer.text = item.Hint();
  return true;
}

// Works from general to particular: the run state and mode first, then the two toggles, then what
// belongs to the given editor kind. The menu matters only for the source view's option marks.
void CIDEToolBoxQuery::AdjustDisabledAndCheckedItems(DWORD editorKind, DWORD item, view::CMenuBar* menu,
                                                     vtool::CToolBox* toolBox) {
  (void)toolBox;
  if (IDE == nullptr) return;
  // (1) The run state and the mode.
  if (IDE->Running()) {
    // The command set for the run state goes first and the single commands follow, so the later
    // call decides wherever both touch the same command. The same order holds in the other branch.
    IDE->ApplyRunCommandSet(true);
    IDE->Disable(edVisual, 0, cmCompile);
  } else {
    IDE->ApplyRunCommandSet(false);
    if (IDE->GraphicalMode()) {
      IDE->Disable(edVisual, 0, cmCompile);
      // Compile and cross reference trade places with the mode. In graphical mode compile is off
      // and cross reference is on, except when the query comes from edData; in text mode compile
      // is on and cross reference off. Both are set for edVisual, whatever kind is asking.
      SetEnabled(IDE, edVisual, 0, cmCrossReference, editorKind != edData);
    } else {
      IDE->Enable(edVisual, 0, cmCompile);
      IDE->Disable(edVisual, 0, cmCrossReference);
    }
  }
  // (2) WinCE mode and the palette window.
  IDE->Enable(editorKind, item, cmDevelopWinCE);
  // Both outcomes are written, since a mark set by an earlier pass would otherwise stay after the
  // option is turned off.
  if (IDE->Options & opDevelopWinCE) IDE->CheckCommand(editorKind, cmDevelopWinCE);
  else IDE->UncheckCommand(editorKind, cmDevelopWinCE);
  if (IDE->State & stPaletteShown) IDE->CheckCommand(editorKind, cmPalette);
  else IDE->UncheckCommand(editorKind, cmPalette);
  switch (editorKind) {
    case edText: {
      // (3) The source view's selection, paste and options.
      CSourceTextView* source = IDE->SourceView;
      // Without a source view this counts as no selection, so the five commands below are
      // disabled.
      const bool selected = source != nullptr && source->SelectActive;
      // The casts give the braced list a single element type, which the loop needs to deduce it.
      for (DWORD command : {DWORD(cmCut), DWORD(cmCopy), DWORD(cmDelete), dv_note::cmIndent, dv_note::cmUnindent})
        SetEnabled(IDE, editorKind, item, command, selected);
      IDE->Disable(editorKind, item, dv_note::cmUndo);
      IDE->Disable(editorKind, item, dv_note::cmRedo);
      // Missing instrument services count as an empty paste, and the test order keeps the call
      // from going through a null pointer.
      const bool pasteEmpty = IDE->InstrumentServices == nullptr || IDE->InstrumentServices->IsPasteEmpty(true);
      SetEnabled(IDE, editorKind, item, cmPaste, !pasteEmpty);
      // The marks are read from the source view's fields, so both pointers are required; with no
      // menu they stay as they were.
      if (menu != nullptr && source != nullptr) {
        const struct {
          DWORD Command;
          bool On;
        } marks[] = {{dv_note::cmInsertMode, (source->Flags & dv_note::tfInsertMode) != 0},
                     {dv_note::cmAutoIndent, (source->Flags & dv_note::tfAutoIndent) != 0},
                     {dv_note::cmHardTabs, (source->Flags & dv_note::tfRealTabs) != 0},
                     {dv_note::cmReadOnly, !source->Editable}};
        // The read-only mark is the reverse of its field: Editable false checks cmReadOnly, while
        // the other three marks follow their flag bit directly.
        for (const auto& m : marks) {
          if (m.On) IDE->CheckCommand(editorKind, m.Command);
          else IDE->UncheckCommand(editorKind, m.Command);
        }
      }
      IDE->Disable(editorKind, item, cmCrossReference);
      // The flag tells the wizard manager that the text editor is asking; the data and visual
      // cases pass false. It decides, with each wizard's own flags, which wizard commands are
      // enabled.
      IDE->UpdateWizardCommands(edText, true);
      break;
    }
    case edData:
      // (4)
      IDE->UpdateWizardCommands(edData, false);
      break;
    // The edit commands of this kind are left to the instrument services. Without them those
    // commands keep their state, but the wizard commands are still updated.
    case edVisual:
      // (5)
      if (IDE->InstrumentServices != nullptr) IDE->InstrumentServices->UpdateEditCommands(nullptr, 0);
      IDE->UpdateWizardCommands(edVisual, false);
      break;
    default:
      break;
  }
}

}  // namespace qke_com
