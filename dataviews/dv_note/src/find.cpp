// Find and replace in the text view: the dialog, the find, replace, find
// again, find next and find previous commands, the replace loop with its
// prompt, the find and replace histories and the registry storage of the
// histories and the recent files.
#include <algorithm>
#include <cstring>
#include <vector>

#include "dv_note/textview.h"
#include "rtbase/str.h"
#include "utilkit/regscan.h"
#include "rtbase/storage.h"
#include "utilkit/storage_new.h"
#include "views/vcont.h"
#include "views/vcore.h"
#include "views/vdlg.h"
#include "views/view.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vwin.h"
#include "w32/registry.h"

namespace dv_note {

// The leading backslash joins this to the path that EditorKey puts in front of it.
const char* const rnTextEditor = "\\Text Editor";

namespace {

// Reading and writing share these section names, so changing one leaves the lists already stored
// under the old name unread.
const char* const kFindSection = "Find Text";
const char* const kReplaceSection = "Replace Text";
const char* const kRecentSection = "MRU Files";
// Value names of the list entries, in order.
const char* const kValueNames[kMaxHistory] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                              "8", "9", "A", "B", "C", "D", "E", "F"};
// This is the highest index, not the size, so the buffer in EditorKey has one byte more for the
// closing zero.
constexpr std::uint32_t kRegistryPathHigh = 255;
constexpr std::uint32_t kFindStyle = 2818;
// AskReplace works out its own place and runs its box as it is; the find dialog is set up at 0, 0
// and relies on being centred.
constexpr std::uint32_t kModalAsIs = 0;
constexpr std::uint32_t kModalCentered = 2;
// The commands clear a whole group through its mask before they set one flag, so two scopes or two
// directions cannot remain set together.
constexpr DWORD kScopeMask = foFromCursor | foSelectedText | foWholeText;
constexpr DWORD kDirectionMask = foForward | foBackward;

std::string EditorKey() {
  // The buffer starts as zeros, so if nothing is written to it the key is just rnTextEditor.
  char path[kRegistryPathHigh + 1] = {};
  vcore::GetRegistryIniPath(0, kRegistryPathHigh, path);
  return std::string(path) + rnTextEditor;
}

// A string value, cut to the 259 characters of an entry.
bool ReadText(vscan::CRegScannerA& s, const char* name, char (&text)[kHistoryTextSize]) {
  DWORD size = 0, type = 0;
  // The first call passes no buffer and only asks for size and type; the second fetches the data.
  // A value that is not a plain string counts as missing, an empty one as found.
  if (!s.GetKeyData(1, name, nullptr, size, type) || type != w32::REG_SZ) return false;
  std::vector<char> data(std::size_t(size) + 1, '\0');
  if (size && !s.GetKeyData(1, name, data.data(), size, type)) return false;
  // The length is bounded by the stored size as well as by the entry, so data without a closing
  // zero is not read past its end. A 300-byte value gives 259 characters and a zero.
  const std::size_t n = strnlen(data.data(), std::min<std::size_t>(size, kHistoryTextSize - 1));
  std::memcpy(text, data.data(), n);
  text[n] = '\0';
  return true;
}

void ReadList(vscan::CRegScannerA& s, const char* section, vlist::CBList& list, DWORD names) {
  // The list is emptied only once the section has been opened, so a missing section leaves the
  // entries in memory as they were.
  if (!s.SetSection(DWORD(std::strlen(section)), section)) return;
  list.DisposeList();
  // The index goes straight into kValueNames, so names must not exceed kMaxHistory.
  for (DWORD i = 0; i < names; ++i) {
    char text[kHistoryTextSize] = {};
    // A gap does not end the reading: with only "0" and "2" stored, the list gets two entries, in
    // that order.
    if (!ReadText(s, kValueNames[i], text)) continue;
    auto* e = utilkit::StorageNew<CTextHistoryElem>();
    rtbase::StrCopyCut(e->text, text, kHistoryTextSize - 1);
    list.Append(e);
  }
  // The scanner goes back to the editor's key, because the next list's section is opened relative
  // to it.
  s.SetRootSection();
}

void WriteList(vscan::CRegScannerA& s, const char* section, vlist::CBList& list) {
  // An empty list writes nothing, so what the registry holds for it stays.
  if (list.IsEmpty()) return;
  if (!s.CreateSection(DWORD(std::strlen(section)), section)) return;
  DWORD i = 0;
  vlist::CBListElem* e = nullptr;
  // Entries beyond the last value name are not stored. The order is kept, so the newest text goes
  // under "0" and ReadList's Append brings it back first.
  for (bool ok = list.GetFirst(e); ok && i < kMaxHistory; ok = list.GetNext(e), ++i) {
    const char* text = static_cast<CTextHistoryElem*>(e)->text;
    s.SetKeyStr(1, kValueNames[i], DWORD(std::strlen(text)), text);
  }
  s.SetRootSection();
}

}  // namespace

// --- Histories ---------------------------------------------------------------------------------

void AddToHistory(vlist::CBList& list, const char* text) {
  if (!text || !*text) return;
  const DWORD n = DWORD(strnlen(text, kHistoryTextSize - 1));
  vlist::CBListElem* e = nullptr;
  // A text already present is not added again and keeps its old place. The comparison uses the
  // text as cut to the entry size, so two long texts that differ only after the cut count as the
  // same.
  for (bool ok = list.GetFirst(e); ok; ok = list.GetNext(e)) {
    const char* old = static_cast<CTextHistoryElem*>(e)->text;
    if (rtbase::StrCompare(n, text, DWORD(std::strlen(old)), old) == 0) return;
  }
  // Room is made before the insertion: a list of kMaxHistory entries loses its last one and is
  // full again once the new one is in.
  while (list.count > kMaxHistory - 1 && list.GetLast(e)) {
    // Remove takes no argument and depends on the GetLast just before it. The element must be out
    // of the list before its storage is freed.
    list.Remove();
    rtbase::StorageFree(e);
  }
  auto* added = utilkit::StorageNew<CTextHistoryElem>();
  std::memcpy(added->text, text, n);
  added->text[n] = '\0';
  // New texts go to the front, so the entries dropped from the end are those added longest ago.
  list.InsertFirst(added);
}

void CTextView::ReadHistories() {
  vscan::CRegScannerA s;
  const std::string key = EditorKey();
  if (!s.Init(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER)) {
    // Done is called on the scanner after a failed Init too.
    s.Done();
    return;
  }
  ReadList(s, kFindSection, FindHistory, kMaxHistory);
  ReadList(s, kReplaceSection, ReplaceHistory, kMaxHistory);
  if (Flags & tfKeepRecentFiles) {
    ReadList(s, kRecentSection, MRUList, kMaxRecentFiles);
    // The numbers in front of the recent files are not stored: they are put on after reading and
    // taken off before writing.
    AddMRUNumbers();
  }
  s.Done();
}

void CTextView::WriteHistories() {
  const bool recent = (Flags & tfKeepRecentFiles) && !MRUList.IsEmpty();
  // This test comes before Create, so a view with nothing to save does not make a registry key.
  if (FindHistory.IsEmpty() && ReplaceHistory.IsEmpty() && !recent) return;
  vscan::CRegScannerA s;
  const std::string key = EditorKey();
  if (!s.Create(0, "", DWORD(key.size()), key.c_str(), w32::HKEY_CURRENT_USER)) {
    s.Done();
    return;
  }
  WriteList(s, kFindSection, FindHistory);
  WriteList(s, kReplaceSection, ReplaceHistory);
  if (Flags & tfKeepRecentFiles) {
    // The numbers come off the list in memory itself, so MRUList is without them after this call.
    RemoveMRUNumbers();
    WriteList(s, kRecentSection, MRUList);
  }
  s.Done();
}

// --- The dialog ---------------------------------------------------------------------------------

void CFindWindow::Init(const vcore::TRect& rect, CTextView* owner, bool replace) {
  Owner = owner;
  Replace = replace;
  const std::int32_t frame = vcore::HeightOfFrame;
  vcore::TRect r = rect;
  // Only the position of rect is kept; the size depends on the variant, 468 by 185 for replace and
  // 468 by 129 for find.
  r.w = 468;
  r.h = replace ? 185 : 129;
  vwin::CWindow::Init(r, kFindStyle, replace ? dv_note_::_ReplaceTitle : dv_note_::_FindTitle);
  std::int32_t w = 0, h = 0;
  GetClientSize(w, h);
  Body.Init(vcore::TRect{0, 0, w, h});
  Register(&Body);

  // The width leaves room for the buttons. For find the box ends at 284, with OK at 295 and Cancel
  // at 381 in the same row; for replace it ends at 370 and the buttons stand one above the other
  // at 381.
  FindBox.Init(vcore::TRect{106, 10, replace ? 264 : 178, kRowHeight});
  vlist::CBListElem* e = nullptr;
  bool first = true;
  for (bool ok = owner->FindHistory.GetFirst(e); ok; ok = owner->FindHistory.GetNext(e)) {
    FindBox.AddString(static_cast<CTextHistoryElem*>(e)->text);
    if (first) FindBox.SetSel(0);
    first = false;
  }
  // This follows the filling of the list, so the field ends up showing the owner's current text
  // and not the history entry selected above.
  FindBox.SetText(owner->FindText);
  FindLabel.Init(vcore::TRect{8, frame + 10, 98, kRowHeight}, dv_note_::_Find, &FindBox);
  Body.Register(&FindLabel);
  Body.Register(&FindBox);
  if (replace) {
    ReplaceBox.Init(vcore::TRect{106, 44, 264, kRowHeight});
    first = true;
    for (bool ok = owner->ReplaceHistory.GetFirst(e); ok; ok = owner->ReplaceHistory.GetNext(e)) {
      ReplaceBox.AddString(static_cast<CTextHistoryElem*>(e)->text);
      if (first) ReplaceBox.SetSel(0);
      first = false;
    }
    ReplaceBox.SetText(owner->ReplaceText);
    ReplaceLabel.Init(vcore::TRect{8, frame + 44, 98, kRowHeight}, dv_note_::_Replace, &ReplaceBox);
    Body.Register(&ReplaceLabel);
    Body.Register(&ReplaceBox);
  }
  Ok.Init(vcore::TRect{replace ? 381 : 295, 10, 78, kButtonHeight}, vmsg_::_OK, vcore::cmOK, true);
  Cancel.Init(vcore::TRect{381, replace ? 44 : 10, 78, kButtonHeight}, vmsg_::_Cancel, vcore::cmCancel);
  Body.Register(&Ok);
  Body.Register(&Cancel);

  // The group height goes by its rows. Scope has three, at 15, 35 and 55, and needs 79 even for
  // find; the replace options have a fourth at 75 and need 99.
  const std::int32_t gy = replace ? 78 : 41, gh = replace ? 99 : 79;
  Options.Init(vcore::TRect{8, gy, 175, gh}, dv_note_::_FindOptions);
  CaseSens.Init(vcore::TRect{5, 15, 165, kRowHeight}, dv_note_::_CaseSens);
  WholeWords.Init(vcore::TRect{5, 35, 165, kRowHeight}, dv_note_::_WholeWords);
  // The boxes get no value of their own, so their order of registration has to match the order of
  // the flag bits. The same holds for Scope and Direction.
  Options.Register(&CaseSens);
  Options.Register(&WholeWords);
  if (replace) {
    Prompt.Init(vcore::TRect{5, 55, 165, kRowHeight}, dv_note_::_PromptOnRep);
    ReplaceAll.Init(vcore::TRect{5, 75, 165, kRowHeight}, dv_note_::_ReplaceAll);
    Options.Register(&Prompt);
    Options.Register(&ReplaceAll);
  }
  Scope.Init(vcore::TRect{191, gy, 140, gh}, dv_note_::_FindScope);
  FromCursor.Init(vcore::TRect{5, 15, 130, kRowHeight}, dv_note_::_FromCrsr);
  SelectedText.Init(vcore::TRect{5, 35, 130, kRowHeight}, dv_note_::_SelText);
  WholeText.Init(vcore::TRect{5, 55, 130, kRowHeight}, dv_note_::_Global);
  Scope.Register(&FromCursor);
  Scope.Register(&SelectedText);
  Scope.Register(&WholeText);
  Direction.Init(vcore::TRect{339, gy, 121, gh}, dv_note_::_FindDirection);
  Forward.Init(vcore::TRect{5, 15, 101, kRowHeight}, dv_note_::_Forward);
  Backward.Init(vcore::TRect{5, 35, 101, kRowHeight}, dv_note_::_Backward);
  Direction.Register(&Forward);
  Direction.Register(&Backward);
  Body.Register(&Options);
  Body.Register(&Scope);
  Body.Register(&Direction);

  const DWORD o = owner->FindOptions;
  // FindOptions packs the three groups: options in bits 0 to 3, scope in bits 4 to 6, direction in
  // bits 7 and 8. For 0x91 the groups get 1, 1 and 1.
  Options.SetValue(o & (foCaseSensitive | foWholeWords | foPrompt | foReplaceAll));
  Scope.SetValue((o >> 4) & 7);
  Direction.SetValue((o >> 7) & 3);
  // The text to find takes the keys; Enter in a text field, once the field
  // has it, goes on to the dialog's default button.
  vcont::PassEnterToOwners(&FindBox);
  if (replace) vcont::PassEnterToOwners(&ReplaceBox);
  FindBox.Select();
}

std::uint32_t CFindWindow::Exec() {
  std::uint32_t result = 0;
  // A result other than OK or Cancel starts the dialog again. The fields are stored only on OK, so
  // after Cancel the owner's texts and options are as they were when it opened.
  do result = vwin::CWindow::Exec();
  while (result != vcore::cmOK && result != vcore::cmCancel);
  if (result == vcore::cmOK) Store();
  return result;
}

void CFindWindow::Store() {
  auto take = [](const std::string& text, char* field, vlist::CBList& history) {
    // The text is cut to leave room for the zero, and the history gets the cut text, the same one
    // that will be searched for. AddToHistory ignores an empty one.
    const std::size_t n = std::min<std::size_t>(text.size(), kFindTextSize - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
    AddToHistory(history, field);
  };
  take(FindBox.GetText(), Owner->FindText, Owner->FindHistory);
  if (Replace) take(ReplaceBox.GetText(), Owner->ReplaceText, Owner->ReplaceHistory);
  // This is the reverse of the split in Init: 1, 1 and 1 give 0x91 again. The value is written
  // whole, so bits above the direction become zero.
  Owner->FindOptions = (Options.GetValue() & 0xF) | ((Scope.GetValue() & 7) << 4) | ((Direction.GetValue() & 3) << 7);
}

void CFindWindow::Done() {
  // The controls go before Body, and Body before the window. The replace controls are in the list
  // for both variants, so their Done must also work on a view that Init skipped.
  for (view::CView* v : std::initializer_list<view::CView*>{&CaseSens, &WholeWords, &Prompt, &ReplaceAll,
                                                            &FromCursor, &SelectedText, &WholeText, &Forward,
                                                            &Backward, &Options, &Scope, &Direction, &FindLabel,
                                                            &FindBox, &ReplaceLabel, &ReplaceBox, &Ok, &Cancel,
                                                            &Body})
    v->Done();
  vwin::CWindow::Done();
}

// --- Commands -------------------------------------------------------------------------------------

bool CTextView::SelectionHoldsNonWordChar() {
  const char* chars = nullptr;
  DWORD length = 0;
  // An empty block gives false. RunFindDialog uses the answer to tell a single selected word from
  // a longer piece of text.
  GetSelectedBlock(chars, length);
  for (DWORD i = 0; i < length; ++i)
    if (!IsWordChar(chars[i])) return true;
  return false;
}

void CTextView::RunFindDialog(bool replace) {
  const bool selection = SelectActive;
  const bool oneLine = selection && SelLine == Line;
  DWORD scope = (Flags & tfWholeTextScope) ? foWholeText : foFromCursor;
  // For find, one selected word is taken as the thing to look for, so the scope stays at the
  // cursor or the whole text. A selection such as "a b", or one over several lines, becomes the
  // scope itself. For replace, a selection does so in each case.
  if (selection && (replace || !oneLine || SelectionHoldsNonWordChar())) scope = foSelectedText;
  FindOptions = (FindOptions & ~kScopeMask) | scope;
  if (oneLine) {
    const char* chars = nullptr;
    DWORD length = 0;
    GetSelectedBlock(chars, length);
    const DWORD n = std::min(length, kFindTextSize);
    std::memcpy(FindText, chars, n);
    if (n < kFindTextSize) FindText[n] = '\0';
    // The copy may fill the array to its last byte, so that byte is forced to zero; a longer
    // selection is cut to kFindTextSize - 1 characters.
    FindText[kFindTextSize - 1] = '\0';
  }
  CFindWindow dialog;
  // The empty rectangle is enough, since Init sets the size and the modal run centres the window.
  dialog.Init(vcore::TRect{0, 0, 0, 0}, this, replace);
  std::uint32_t result = vcore::cmCancel;
  if (view::PBackground)
    result = view::PBackground->RunModal(&dialog, kModalCentered);
  else
    result = dialog.Exec();
  // The dialog is closed before the search starts. The search needs only the fields of this view,
  // which Store has filled by then.
  dialog.Done();
  // The flag carries the choice of the whole text over to the next dialog, where it picks the
  // starting scope.
  if ((FindOptions & foWholeText) != 0)
    Flags |= tfWholeTextScope;
  else
    Flags &= ~tfWholeTextScope;
  if (result == vcore::cmOK && FindText[0]) {
    if (replace)
      DoReplace();
    else
      DoFind();
  }
}

void CTextView::StepPastCursor() {
  // A match leaves the cursor on its first character, so a search from there would meet it again.
  // One step is enough: after a match at 5 the search starts at 6. At the last column the cursor
  // stays.
  if (LogColumn != kMaxLogColumn) SetLineIndex(Line, LogColumn + 1);
}

void CTextView::NotFound() {
  vdlg::DoMessageBox(this, Caption.c_str(), dv_note_::_TextNotFound, nullptr, nullptr, vdlg::mbOK,
                     vdlg::miInformation);
}

void CTextView::SelectMatch(DWORD line, DWORD column, DWORD length) {
  // PaintCursor switches the cursor between shown and hidden. It is hidden here before the text
  // moves and stays so; the caller shows it again when it has finished.
  if (CursorShown) PaintCursor();
  // A selection runs from SelLine and SelColumn to the cursor, so the old one has to end before
  // the cursor moves.
  EndSelection();
  SetLineIndex(line, column);
  FitCursor();
  SelLine = line;
  // The cursor stands at the start of the match and the other end lies behind it: three characters
  // found at column 5 give the cursor 5 and SelColumn 8.
  SelColumn = column + length;
  SetSelectActive(true);
  DisplaySelect();
}

void CTextView::DoFind() {
  // cmFindAgain reads this to choose between finding and replacing. It is set even if the text is
  // not found.
  ReplaceMode = false;
  DWORD line = 0, column = 0;
  const DWORD length = DWORD(strnlen(FindText, kFindTextSize));
  if (Find(FindText, length, FindOptions, line, column)) {
    SelectMatch(line, column, length);
    if (!CursorShown) PaintCursor();
  } else {
    NotFound();
  }
}

std::uint32_t CTextView::AskReplace() {
  vdlg::CMessageBox box;
  std::int32_t x = CursorX - kLogUnit * vdata::CDataView::LogPos.x + kTextLeftMargin;
  // The added 1 puts the box just below the cursor's line; subtracting LogPos allows for the
  // scrolling before the point is converted.
  std::int32_t y = (INT(Line) - vdata::CDataView::LogPos.y + 1) * LineHeight;
  ConvertToAbs(x, y);
  box.Init(vcore::TRect{x, y, 0, 0}, Caption.c_str(), dv_note_::_ReplaceText, nullptr, nullptr,
           (FindOptions & foReplaceAll) ? vdlg::mbYesNoCancel : vdlg::mbYesNo, vstock::iconQMark);
  // A box that would pass the bottom of the screen goes above the line. With a line height of 16,
  // a box 100 high at 716 on a 768 screen would end at 816, so it moves to 600 and ends at 700,
  // where the line begins.
  if (box.Rect.y + box.Rect.h > vgr::GetDepth()) box.MoveView(box.Rect.x, box.Rect.y - box.Rect.h - LineHeight);
  std::uint32_t answer = vcore::cmNo;
  if (view::IsHeadless() || !view::PBackground)
    answer = box.Exec();
  else
    answer = view::PBackground->RunModal(&box, kModalAsIs);
  box.Done();
  return answer;
}

void CTextView::DoReplace() {
  if (!Editable) return;
  ReplaceMode = true;
  const DWORD findLength = DWORD(strnlen(FindText, kFindTextSize));
  const DWORD replaceLength = DWORD(strnlen(ReplaceText, kFindTextSize));
  // A selection that is the scope comes back afterwards, its end moved by
  // the replacements on its last line.
  const bool keepSelection = SelectActive && (FindOptions & foSelectedText);
  // The cursor may stand at either end of the selection. The ends are sorted into start and end
  // here, and this flag remembers which one had the cursor.
  const bool cursorAtStart = SelLine > Line || (SelLine == Line && SelColumn > Column);
  DWORD startLine = cursorAtStart ? Line : SelLine, startColumn = cursorAtStart ? Column : SelColumn;
  DWORD endLine = cursorAtStart ? SelLine : Line, endColumn = cursorAtStart ? SelColumn : Column;
  DWORD line = 0, column = 0;
  if (!Find(FindText, findLength, FindOptions, line, column)) {
    NotFound();
    return;
  }
  for (;;) {
    if (CursorShown) PaintCursor();
    EndSelection();
    SetLineIndex(line, column);
    FitCursor();
    // Without the prompt each match counts as answered with yes.
    std::uint32_t answer = vcore::cmYes;
    if (FindOptions & foPrompt) {
      SelectMatch(line, column, findLength);
      answer = AskReplace();
    }
    if (answer == vcore::cmYes) {
      if (SelectActive) EndSelection();
      // Replace takes no position and works at the cursor, so the cursor is put back on the match
      // after the prompt.
      SetLineIndex(line, column);
      Replace(findLength, ReplaceText, replaceLength);
      // The difference is unsigned and wraps round when the new text is shorter, but the sum is
      // still right: replacing 5 characters by 3 takes an endColumn of 20 to 18. The start needs
      // no change, as the replacements lie after it.
      if (keepSelection && line == endLine) endColumn += replaceLength - findLength;
    }
    if (SelectActive) EndSelection();
    // A single replace ends after one match whatever the answer. With foReplaceAll the answer no
    // skips this match and goes on to the next.
    if (!(FindOptions & foReplaceAll) || answer == vcore::cmCancel) break;
    if (!ContinueFind(FindText, findLength, FindOptions, line, column)) break;
    // A key pressed meanwhile ends the loop.
    vcore::TEvent pending;
    bool stop = false;
    // The waiting events are taken out and not passed on, and that includes the key that stops the
    // loop.
    while (GetEvent(pending)) {
      if (pending.Kind == vcore::evKeyDown) {
        stop = true;
        break;
      }
    }
    if (stop) break;
  }
  // LogColumn and the cursor's x are taken again from Column, because StepPastCursor counts from
  // LogColumn.
  LogColumn = Column;
  CalcCursorX();
  if (keepSelection) {
    // The cursor returns to the end it had before, so extending the selection afterwards works
    // from the same side.
    if (cursorAtStart) {
      SetLineIndex(startLine, startColumn);
      SelLine = endLine;
      SelColumn = endColumn;
    } else {
      SetLineIndex(endLine, endColumn);
      SelLine = startLine;
      SelColumn = startColumn;
    }
    SetSelectActive(true);
    DisplaySelect();
  }
  if (!CursorShown) PaintCursor();
}

bool CTextView::FindCommand(vcore::TEvent* event) {
  switch (event->Code) {
    case cmFind:
      RunFindDialog(false);
      break;
    case cmReplace:
      // Returning false skips StopEvent, so in a view that is not editable the event is left
      // unhandled.
      if (!Editable) return false;
      RunFindDialog(true);
      break;
    case cmFindAgain:
      if (FindText[0]) {
        // Only a forward search steps on. A repeated replace goes through here too.
        if (FindOptions & foForward) StepPastCursor();
        FindOptions = (FindOptions & ~kScopeMask) | foFromCursor;
        // The search is sent as a command of its own, so a repeated replace passes the Editable
        // test of cmDoReplace again.
        Command(ReplaceMode ? cmDoReplace : cmDoFind);
      }
      break;
    case cmFindNext:
      if (FindText[0]) {
        StepPastCursor();
        // Scope and direction are both overwritten and stay in FindOptions, so a later cmFindAgain
        // follows the direction used last. cmDoFind also clears ReplaceMode, so that repeat will
        // be a find.
        FindOptions = (FindOptions & ~(kScopeMask | kDirectionMask)) | foFromCursor | foForward;
        Command(cmDoFind);
      }
      break;
    case cmFindPrev:
      if (FindText[0]) {
        // No step is taken here, as the cursor already stands at the start of the last match.
        FindOptions = (FindOptions & ~(kScopeMask | kDirectionMask)) | foFromCursor | foBackward;
        Command(cmDoFind);
      }
      break;
    case cmDoFind:
      DoFind();
      break;
    case cmDoReplace:
      if (!Editable) return false;
      DoReplace();
      break;
    default:
      return false;
  }
  StopEvent(event);
  return true;
}

void CTextView::Command(DWORD id) {
  // The event lives on the stack, so it is valid only until ReceiveEvent returns.
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = id;
  ev.Target = this;
  ReceiveEvent(&ev);
}

}  // namespace dv_note
