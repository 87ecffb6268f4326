// The text view's own window: its menu bar, tool box and the recent-files
// list shown in the File menus, and opening a recent file.
#include <cstdio>
#include <cstring>

#include "dv_note/textview.h"
#include "rtbase/storage.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/vdlg.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "w32/clipboard.h"

namespace dv_note {

namespace {

// The letter of "Úpravy" its Alt key takes ("v").
constexpr std::int32_t kEditMnemonic = 4;

// Builds the File pop-up menu with the recent files.
view::CPopUpMenu* FileMenu(vlist::CBList& recent) {
  // Every call builds a new pop-up, so the view's own bar and the Menu member each get one of
  // their own.
  auto* m = new view::CPopUpMenu;
  m->AddItem(vmsg_::_FileNew, "Ctrl+N", 0, vstock::siconNew, vstock::siconGNew, vdata::cmFileNew);
  m->AddItem(vmsg_::_FileOpen, "Ctrl+O", 0, vstock::siconOpen, vstock::siconGOpen, vdata::cmFileOpen);
  m->AddItem(vmsg_::_FileOpenRead, nullptr, 8, nullptr, nullptr, vdata::cmFileOpenRead);
  m->AddItem(vmsg_::_FileSave, "Ctrl+S", 0, vstock::siconSave, vstock::siconGSave, vdata::cmFileSave);
  m->AddItem(vmsg_::_FileSaveAs, "Ctrl+Shift+S", 1, nullptr, nullptr, vdata::cmFileSaveAs);
  m->AddLine();
  m->AddItem(vmsg_::_FilePrint, "Ctrl+P", 0, vstock::siconPrinter, vstock::siconGPrinter, vdata::cmFilePrint);
  m->AddItem(vmsg_::_FilePrinterSetup, nullptr, 1, nullptr, nullptr, vdata::cmFilePrinterSetup);
  m->AddItem(vmsg_::_FilePageSetup, nullptr, 10, nullptr, nullptr, vdata::cmFilePageSetup);
  m->AddLine();
  m->AddItem(vmsg_::_FileExit, nullptr, 0, nullptr, nullptr, vdata::cmFileExit);
  // The separator is added only together with entries, so an empty list leaves no line at the end
  // of the menu.
  if (!recent.IsEmpty()) {
    m->AddLine();
    DWORD i = 0;
    vlist::CBListElem* e = nullptr;
    // The command carries the position in the list counted from 0: the third file gets
    // cmRecentFile + 2. The number shown in its text counts from 1, and OpenRecent adds that 1
    // back when it strips the number.
    for (bool ok = recent.GetFirst(e); ok; ok = recent.GetNext(e), ++i)
      m->AddItem(static_cast<CTextHistoryElem*>(e)->text, nullptr, 0, nullptr, nullptr, cmRecentFile + i);
  }
  return m;
}

// Puts a new File pop-up under the first top-level item titled File that
// opens a pop-up.
void ReplaceFileMenu(view::CAbstractMenu* menu, vlist::CBList& recent) {
  // Either menu may be absent, for instance before InitFriendMenu has run.
  if (!menu) return;
  std::size_t index = 0;
  for (const view::TMenuItemRec& item : menu->Items()) {
    if (item.Text == vmsg_::_File && item.Command == 0 && item.Sub) {
      // index is counted along with the loop because SetSubMenu wants a position, not the item.
      menu->SetSubMenu(index, FileMenu(recent));
      menu->InitItems();
      // Stops at the first match, so the loop does not go on over items that were just changed.
      return;
    }
    ++index;
  }
}

}  // namespace

// The same three command ids stand in the tool box, so a menu item and its button send the same
// command.
view::CPopUpMenu* CTextView::SearchMenu() {
  auto* search = new view::CPopUpMenu;
  search->AddItem(vmsg_::_SearchFind, "Ctrl+F", 0, vstock::siconFind, vstock::siconGFind, cmFind);
  search->AddItem(vmsg_::_SearchReplace, "Ctrl+H", 1, vstock::siconReplace, vstock::siconGReplace, cmReplace);
  search->AddLine();
  search->AddItem(vmsg_::_SearchAgain, "F3", 2, vstock::siconFindNext, vstock::siconGFindNext, cmFindAgain);
  return search;
}

view::CPopUpMenu* CTextView::OptionsMenu() {
  auto* options = new view::CPopUpMenu;
  options->AddItem(dv_note_::_InsertMode, vmsg_::_Ins, 0, nullptr, nullptr, cmInsertMode);
  options->AddItem(dv_note_::_AutoIndent, nullptr, 0, nullptr, nullptr, cmAutoIndent);
  options->AddItem(dv_note_::_HardTabs, nullptr, 0, nullptr, nullptr, cmHardTabs);
  options->AddItem(dv_note_::_ReadOnly, nullptr, 2, nullptr, nullptr, cmReadOnly);
  options->AddLine();
  options->AddItem(dv_note_::_Font, nullptr, 0, nullptr, nullptr, cmFont);
  // The check marks show the settings at the moment the menu is built; a later change of Flags has
  // to be carried to the menu separately.
  if (Flags & tfInsertMode) options->Check(cmInsertMode);
  if (Flags & tfAutoIndent) options->Check(cmAutoIndent);
  if (Flags & tfRealTabs) options->Check(cmHardTabs);
  // The sense is reversed here: the item is checked when the text may not be edited.
  if (!Editable) options->Check(cmReadOnly);
  return options;
}

// Undo and redo disabled; the selection commands without a selection;
// paste without text on the clipboard.
template <class T>
void CTextView::InitialStates(T& place) {
  // A template because the Edit pop-up and the tool box are different types that both offer
  // Disable by command id. Both therefore start with the same commands greyed.
  place.Disable(cmUndo);
  place.Disable(cmRedo);
  if (!SelectActive)
    for (DWORD id : {cmCut, cmCopy, cmDeleteSelection, cmIndent, cmUnindent}) place.Disable(id);
  // The clipboard is asked once, while the menu or tool box is being built.
  if (!w32::IsClipboardFormatAvailable(w32::CF_TEXT)) place.Disable(cmPaste);
}

view::CMenuBar* CTextView::InitFriendMenu() {
  // Null means that the bar exists already and FriendMenu still points to it; a second one is not
  // made.
  if (FriendMenu) return nullptr;
  auto* bar = new view::CMenuBar;
  bar->AddMenu(vmsg_::_File, 0, nullptr, nullptr, FileMenu(MRUList));

  auto* edit = new view::CPopUpMenu;
  edit->AddItem(dv_note_::_Undo, "Ctrl+Z", 0, dv_note_::PUndoIcon(), dv_note_::PGUndoIcon(), cmUndo);
  edit->AddItem(dv_note_::_Redo, "Ctrl+Y", 1, dv_note_::PRedoIcon(), dv_note_::PGRedoIcon(), cmRedo);
  edit->AddLine();
  edit->AddItem(vmsg_::_EditCut, "Ctrl+X", 1, vstock::siconCut, vstock::siconGCut, cmCut);
  edit->AddItem(vmsg_::_EditCopy, "Ctrl+C", 0, vstock::siconCopy, vstock::siconGCopy, cmCopy);
  edit->AddItem(vmsg_::_EditPaste, "Ctrl+V", 0, vstock::siconPaste, vstock::siconGPaste, cmPaste);
  edit->AddLine();
  edit->AddItem(vmsg_::_EditDelete, vmsg_::_Del, 0, vstock::siconDelete, vstock::siconGDelete, cmDeleteSelection);
  edit->AddLine();
  edit->AddItem(dv_note_::_Indent, "Tab", 1, dv_note_::PIndentIcon(), dv_note_::PGIndentIcon(), cmIndent);
  edit->AddItem(dv_note_::_Unindent, "Shift+Tab", 1, dv_note_::PUnindentIcon(), dv_note_::PGUnindentIcon(),
                cmUnindent);
  edit->AddLine();
  edit->AddItem(dv_note_::_SelectAll, "Ctrl+A", 2, nullptr, nullptr, cmSelectAll);
  // Run once the pop-up holds all its items, since they are disabled by id.
  InitialStates(*edit);
  // "Úpravy" by its "v" (Alt+V): its first letter has no key of its own.
  bar->AddMenu(vmsg_::_Edit, kEditMnemonic, nullptr, nullptr, edit);

  bar->AddMenu(vmsg_::_Search, 0, nullptr, nullptr, SearchMenu());
  bar->AddMenu(vmsg_::_Options, 1, nullptr, nullptr, OptionsMenu());
  bar->InitItems();
  // MRUFilesToFileMenus reaches the bar through this member to exchange its File menu.
  FriendMenu = bar;
  return bar;
}

view::CView* CTextView::InitFriendToolBox() {
  // As with the menu bar, null tells the caller that the tool box was made earlier.
  if (FriendToolBox) return nullptr;
  auto* box = new vtool::CToolBox;
  box->Init(vcore::TRect{});
  box->AddTool(vstock::siconNew, vstock::siconGNew, vdata::cmFileNew, vmsg_::_FileNew);
  box->AddTool(vstock::siconOpen, vstock::siconGOpen, vdata::cmFileOpen, vmsg_::_FileOpen);
  box->AddTool(vstock::siconSave, vstock::siconGSave, vdata::cmFileSave, vmsg_::_FileSave);
  // The button sends cmFilePrintTool, while the menu item sends cmFilePrint, so the two can be
  // told apart.
  box->AddTool(vstock::siconPrinter, vstock::siconGPrinter, vdata::cmFilePrintTool, vmsg_::_FilePrint);
  box->AddSpace();
  box->AddTool(dv_note_::PUndoIcon(), dv_note_::PGUndoIcon(), cmUndo, dv_note_::_Undo);
  box->AddTool(dv_note_::PRedoIcon(), dv_note_::PGRedoIcon(), cmRedo, dv_note_::_Redo);
  box->AddSpace();
  box->AddTool(vstock::siconCut, vstock::siconGCut, cmCut, vmsg_::_EditCut);
  box->AddTool(vstock::siconCopy, vstock::siconGCopy, cmCopy, vmsg_::_EditCopy);
  box->AddTool(vstock::siconPaste, vstock::siconGPaste, cmPaste, vmsg_::_EditPaste);
  box->AddTool(vstock::siconDelete, vstock::siconGDelete, cmDeleteSelection, vmsg_::_EditDelete);
  box->AddSpace();
  box->AddTool(dv_note_::PIndentIcon(), dv_note_::PGIndentIcon(), cmIndent, dv_note_::_Indent);
  box->AddTool(dv_note_::PUnindentIcon(), dv_note_::PGUnindentIcon(), cmUnindent, dv_note_::_Unindent);
  box->AddSpace();
  box->AddTool(vstock::siconFind, vstock::siconGFind, cmFind, vmsg_::_SearchFind);
  box->AddTool(vstock::siconReplace, vstock::siconGReplace, cmReplace, vmsg_::_SearchReplace);
  box->AddTool(vstock::siconFindNext, vstock::siconGFindNext, cmFindAgain, vmsg_::_SearchAgain);
  // Must follow the AddTool calls, because it refers to the tools by their command ids.
  InitialStates(*box);
  FriendToolBox = box;
  return box;
}

// --- Recent files -------------------------------------------------------------------------------------

void CTextView::MRUFilesToFileMenus() {
  // Both menus get their entries from MRUList as it stands now, so the numbers must already be in
  // the texts. A null menu is skipped.
  ReplaceFileMenu(FriendMenu, MRUList);
  ReplaceFileMenu(Menu, MRUList);
}

void CTextView::AddMRUNumbers() {
  // Puts the place in the list before each name, from 1 and in hexadecimal: the second entry
  // "a.txt" becomes "2 a.txt", the tenth gets "A ". RemoveMRUNumbers has to run before the list is
  // numbered again, or the numbers would pile up.
  DWORD i = 1;
  vlist::CBListElem* e = nullptr;
  for (bool ok = MRUList.GetFirst(e); ok; ok = MRUList.GetNext(e), ++i) {
    char* text = static_cast<CTextHistoryElem*>(e)->text;
    char prefix[16];
    // n counts the digits and the space: 2 for places 1 to 15, 3 from 16 on.
    const int n = std::snprintf(prefix, sizeof prefix, "%X ", i);
    const std::size_t len = strnlen(text, kHistoryTextSize - 1);
    // A name that would not fit with its number is left without one
    // rather than cut: the cut end could not come back.
    if (len + std::size_t(n) > kHistoryTextSize - 1) continue;
    // The name is shifted first, with its terminator (len + 1 bytes), and only then is the number
    // written over the start. The two ranges overlap, which is why it is memmove.
    std::memmove(text + n, text, len + 1);
    std::memcpy(text, prefix, std::size_t(n));
  }
}

void CTextView::RemoveMRUNumbers() {
  // The number is not stored anywhere; it is worked out again from the place in the list. This has
  // to run while the list still has the order it was numbered in, before any entry is added,
  // removed or moved.
  DWORD i = 1;
  vlist::CBListElem* e = nullptr;
  for (bool ok = MRUList.GetFirst(e); ok; ok = MRUList.GetNext(e), ++i) {
    char* text = static_cast<CTextHistoryElem*>(e)->text;
    char prefix[16];
    const int n = std::snprintf(prefix, sizeof prefix, "%X ", i);
    // Only the number this entry was given comes off (an unnumbered long
    // name keeps its spaces).
    if (std::strncmp(text, prefix, std::size_t(n)) == 0) std::memmove(text, text + n, std::strlen(text + n) + 1);
  }
}

void CTextView::AddRecentFile(const char* name) {
  // Does nothing when recent files are turned off or when the name is null or empty.
  if (!(Flags & tfKeepRecentFiles) || !name || !*name) return;
  // Must come first: the comparison below needs bare names, and the numbers fit only the old
  // order.
  RemoveMRUNumbers();
  vlist::CBListElem* e = nullptr;
  bool ok = MRUList.GetFirst(e);
  while (ok) {
    // An exact comparison, case included. The loop does not stop at a match, so every equal entry
    // goes and the name ends up in the list once, at the front.
    if (std::strcmp(static_cast<CTextHistoryElem*>(e)->text, name) == 0) {
      MRUList.Remove();
      rtbase::StorageFree(e);
      // After a removal the walk goes on from the list's new current element instead of stepping
      // with GetNext.
      ok = MRUList.GetCurrent(e);
    } else {
      ok = MRUList.GetNext(e);
    }
  }
  // Leaves at most kMaxRecentFiles - 1 entries, so that the one added below fills the list to its
  // limit. New names go in at the front, so the end holds the least recent. GetLast also sets the
  // element that Remove then takes out.
  while (MRUList.count > kMaxRecentFiles - 1 && MRUList.GetLast(e)) {
    MRUList.Remove();
    rtbase::StorageFree(e);
  }
  auto* added = utilkit::StorageNew<CTextHistoryElem>();
  std::strncpy(added->text, name, kHistoryTextSize - 1);
  MRUList.InsertFirst(added);
  // Numbers before menus: the File pop-ups are filled with the entry texts as they are.
  AddMRUNumbers();
  MRUFilesToFileMenus();
}

void CTextView::OpenRecent(DWORD index) {
  vlist::CBListElem* e = nullptr;
  bool ok = MRUList.GetFirst(e);
  // index counts from 0, as in the command cmRecentFile + index. Past the end, ok turns false and
  // nothing happens.
  for (DWORD i = 0; ok && i < index; ++i) ok = MRUList.GetNext(e);
  if (!ok) return;
  if (!Saved) {
    const std::uint32_t answer = vdlg::DoMessageBox(this, Caption.c_str(), vdata_::_NotSaved, FileName,
                                                    vdata_::_SaveIt, vdlg::mbYesNoCancel, vdlg::miQuestion);
    // Cancel keeps the present text and opens nothing. Yes sends the save command before going on,
    // and No goes straight on to opening.
    if (answer == vcore::cmCancel) return;
    if (answer == vcore::cmYes) Command(vdata::cmFileSave);
  }
  // The entry without its number.
  std::string name = static_cast<CTextHistoryElem*>(e)->text;
  char prefix[16];
  // AddMRUNumbers counts from 1, hence index + 1: for index 0 the prefix is "1 ". A long name that
  // was left unnumbered does not begin with its prefix and stays whole.
  const int n = std::snprintf(prefix, sizeof prefix, "%X ", index + 1);
  if (name.compare(0, std::size_t(n), prefix) == 0) name.erase(0, std::size_t(n));
  // kFileNameHigh is passed as the highest index, so the array has one element more.
  char err[vdata::kFileNameHigh + 1] = {};
  if (!Open(DWORD(name.size()), name.c_str(), vdata::kFileNameHigh, err))
    vdlg::DoMessageBox(this, Caption.c_str(), vdata_::_OpenFailed, name.c_str(), nullptr, vdlg::mbOK,
                       vdlg::miInformation);
  InvalidateView();
}

}  // namespace dv_note
