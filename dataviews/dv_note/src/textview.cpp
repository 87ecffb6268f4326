// The text view's life, its host services for the engine, and its input:
// the event handler, the key table, the commands, mouse selection, dropped
// texts and the option toggles.
#include <cstring>

#include "dv_note/textview.h"
#include "qk/cp1250.h"
#include "utilkit/clipboard.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vmsg.h"
#include "views/vscreen.h"
#include "views/vstock.h"
#include "views/vtool.h"
#include "w32/clipboard.h"

namespace dv_note {

namespace {

// Graphics context kinds and stock pointers of the framework.
constexpr std::uint32_t kTextViewContext = 12;
constexpr std::uint32_t kMouseIBeam = 6;
constexpr std::uint32_t kStockPaperPattern = 1;
constexpr std::uint32_t kSettingsChanged = 256;
constexpr DWORD kTabWidthColumns = 8;

bool IsBlank(char c) { return c == kSpace || c == kTab; }

// Exact key codes (Shift included).
struct TKeyCommand {
  std::uint32_t key;
  DWORD command;
};
// Searched before kKeys, since the Shift bit matters here: 0x17100 gives cmPrevMark, while the
// same key without Shift, 0x7100, gives cmNextMark. A key added to kKeys alone has the same
// command with and without Shift.
constexpr TKeyCommand kExactKeys[] = {
    {0x17100, cmPrevMark}, {0x17200, cmFindPrev}, {0x37100, cmClearMarks},
    {0x12E00, cmCut},      {0x12D00, cmPaste},
};
// Key codes with the Shift bit cleared.
constexpr TKeyCommand kKeys[] = {
    {0x0808, cmBackspace},  {0x0D0D, cmNewLine},    {0x2100, cmPageUp},      {0x2200, cmPageDown},
    {0x2300, cmLineEnd},    {0x2400, cmLineStart},  {0x2500, cmCharLeft},    {0x2600, cmLineUp},
    {0x2700, cmCharRight},  {0x2800, cmLineDown},   {0x2D00, cmInsMode},     {0x2E00, cmDelChar},
    {0x7100, cmNextMark},   {0x7200, cmFindNext},   {0x22100, cmTextStart},  {0x22400, cmTextStart},
    {0x22200, cmTextEnd},   {0x22300, cmTextEnd},   {0x22500, cmWordLeft},   {0x22600, cmScrollUp},
    {0x22700, cmWordRight}, {0x22800, cmScrollDown}, {0x22D00, cmCopy},      {0x24303, cmCopy},
    {0x22E00, cmDelWord},   {0x25414, cmDelWord},   {0x24101, cmSelectAll},  {0x24606, cmFind},
    {0x24808, cmReplace},   {0x24C0C, cmDelLine},   {0x25616, cmPaste},      {0x25818, cmCut},
    {0x25919, cmRedo},      {0x25A1A, cmUndo},      {0x27100, cmToggleMark},
};
constexpr std::uint32_t kTabKey = 0x0909;
constexpr std::uint32_t kShiftTabKey = 0x10909;

bool In(DWORD command, std::initializer_list<DWORD> ids) {
  for (DWORD id : ids)
    if (id == command) return true;
  return false;
}

// Commands that do not start a selection when Shift is held.
bool KeepsNoSelection(DWORD c) {
  // Zero stands for a key without a command, such as a capital letter typed with Shift, which must
  // not open a selection.
  return c == 0 || In(c, {cmCut, cmCopy, cmPaste, cmFind, cmReplace, cmUndo, cmRedo, cmIndent, cmUnindent,
                          cmNewLine, cmBackspace, cmDelChar, cmDelWord, cmPrevMark, cmNextMark, cmClearMarks,
                          cmBackTab});
}
// Commands that leave a selection when Shift is not held.
bool KeepsSelection(DWORD c) {
  // A typed character has command 0 and must leave the selection in place, because ReceiveEvent
  // deletes it just before inserting the character.
  return c == 0 ||
         In(c, {cmCut, cmCopy, cmPaste, cmFind, cmReplace, cmIndent, cmUnindent, cmNewLine, cmBackspace, cmDelChar,
                cmDelWord});
}

}  // namespace

// --- Life ------------------------------------------------------------------------------------

CTextView::CTextView() : CTextEngine(static_cast<ITextHost*>(this)) {
  Caption = dv_note_::_Title;
}

CTextView::~CTextView() = default;

// Builds the view's own graphics context first, because the font in it gives LineHeight, which the
// page size depends on. The menus, histories and file list follow, and an empty text comes last.
void CTextView::Init(const vcore::TRect& rect) {
  vgr::TGContext* gc = MakeOwnContext(kTextViewContext);
  gc->PaperMode = vgr::pmPattern;
  gc->Pattern = vgr::GetStockPattern(kStockPaperPattern);
  // The solid pattern fills with the paper's foreground: the paper itself.
  gc->PaperFColor = gc->PaperColor;
  gc->Font = vgr::FixedFont();
  LineHeight = vgr::GetTextD(gc->Font);
  PlainTextColor = gc->TextColor;
  vdata::CDataView::Init(rect);
  if (Menu) {
    Menu->Disable(cmCut);
    Menu->Disable(cmCopy);
    Menu->Disable(cmDeleteSelection);
    if (!w32::IsClipboardFormatAvailable(w32::CF_TEXT)) Menu->Disable(cmPaste);
    Menu->AddMenu(vmsg_::_Search, 0, nullptr, nullptr, SearchMenu());
    Menu->AddMenu(vmsg_::_Options, 1, nullptr, nullptr, OptionsMenu());
    Menu->InitItems();
  }
  ReadHistories();
  MRUFilesToFileMenus();
  vdata::CDataView::NewRect(rect);
  // A buffer still held is released first, so that Clear starts without one.
  if (Buffer) FreeBuffer();
  Clear();
  SetWinTitle(dv_note_::_Title);
}

// Releases what the view holds, with the base class last. The histories are written before their
// lists are disposed of further down; the other way round, empty lists would be saved.
void CTextView::Done() {
  ClearColoredIdList();
  ClearMarks();
  ClearUndoBuffer();
  if (Buffer) FreeBuffer();
  originals_.clear();
  WriteHistories();
  if (chosenFont_) {
    // The context must stop using the font before the font is released.
    if (PGContext && PGContext->Font == chosenFont_) PGContext->Font = vgr::FixedFont();
    vgr::ReleaseFont(chosenFont_);
    chosenFont_ = nullptr;
  }
  FindHistory.DisposeList();
  ReplaceHistory.DisposeList();
  MRUList.DisposeList();
  vdata::CDataView::Done();
}

// The same item can be in the view's own menu and in the window's menu, and either menu may be
// missing.
void CTextView::CheckItem(DWORD id, bool on) {
  for (view::CAbstractMenu* menu : {static_cast<view::CAbstractMenu*>(Menu), static_cast<view::CAbstractMenu*>(FriendMenu)}) {
    if (!menu) continue;
    if (on)
      menu->Check(id);
    else
      menu->Uncheck(id);
  }
}

// Selecting the view starts the timer that blinks the caret, and deselecting stops it and takes
// the caret off the screen.
void CTextView::SetSelect(bool on) {
  if (on) {
    // The clipboard may have changed while another window was in use, so the paste command is
    // brought up to date in all three places.
    const bool text = w32::IsClipboardFormatAvailable(w32::CF_TEXT);
    for (TCommandPlace place : {TCommandPlace::FriendMenu, TCommandPlace::OwnMenu, TCommandPlace::ToolBox})
      EnableCommand(place, cmPaste, text);
    view::RegisterTimer(this, vcore::CursorBlinkDelay);
  } else {
    view::ForgetTimer(this);
    // PaintCursor toggles the caret, so calling it while the caret is shown removes it. During
    // printing only the flag is cleared and nothing is drawn.
    if (CursorShown && !IsPrinting())
      PaintCursor();
    else
      CursorShown = false;
  }
  vdata::CDataView::SetSelect(on);
}

void CTextView::SetEditable(bool editable) {
  // Compared before the base class's call, which stores the new value in Editable.
  const bool changed = editable != Editable;
  vdata::CDataView::SetEditable(editable);
  if (changed && FriendStatusBar) {
    FriendStatusBar->Mode = !editable ? smReadOnly : (Flags & tfInsertMode) ? smInsert : smOverwrite;
    FriendStatusBar->RepaintPane(2);
  }
}

// --- Host services ----------------------------------------------------------------------------

INT CTextView::PosTextWidth(const char* chars, DWORD count) {
  return count ? vgr::GetTextW2(static_cast<vgr::HFONT>(const_cast<void*>(CurrentFont())), count, chars) : 0;
}
INT CTextView::CharWidth(char ch) {
  // The cast keeps characters above 127 from turning into negative codes where char is signed.
  return vgr::GetCharW(static_cast<vgr::HFONT>(const_cast<void*>(CurrentFont())), static_cast<std::uint8_t>(ch));
}
INT CTextView::TextHeight() { return vgr::GetTextD(static_cast<vgr::HFONT>(const_cast<void*>(CurrentFont()))); }
// Before the context exists, or while it has no font, measuring falls back on the fixed font, so
// callers get a font in every case.
const void* CTextView::CurrentFont() { return PGContext && PGContext->Font ? PGContext->Font : vgr::FixedFont(); }
void CTextView::InstallFont(const void* font) {
  if (PGContext) PGContext->Font = static_cast<vgr::HFONT>(const_cast<void*>(font));
  // The page's line count follows the new font's line height.
  LineHeight = TextHeight();
  vdata::CDataView::NewRect(Rect);
}
INT CTextView::ViewWidth() { return Rect.w; }
INT CTextView::ViewHeight() { return Rect.h; }
TLogCoord CTextView::LogPos() { return {vdata::CDataView::LogPos.x, vdata::CDataView::LogPos.y}; }
TLogCoord CTextView::LogPage() { return {LogSize.x, LogSize.y}; }
TLogCoord CTextView::LogDim() { return {vdata::CDataView::LogDim.x, vdata::CDataView::LogDim.y}; }
// Calls the framework's NewLogPos by its full name. The engine's function of that name ends by
// calling SetLogPos, so using it here would recurse.
void CTextView::SetLogPos(TLogCoord pos) { vdata::CDataView::NewLogPos({pos.x, pos.y}); }
void CTextView::NewLogDim(TLogCoord dim) { vdata::CDataView::NewLogDim({dim.x, dim.y}); }
void CTextView::NewLogDim(vdata::TLogCoord dim) { vdata::CDataView::NewLogDim(dim); }
// The view is painted anew instead of moving its pixels: a moved view of
// this window left the uncovered rows unpainted.
void CTextView::ShiftView(INT, INT) { InvalidateView(); }
bool CTextView::IsSelected() { return view::CView::IsSelected(); }
bool CTextView::IsPrinting() { return (State & view::sfPrinting) != 0; }
bool CTextView::IsEditable() { return Editable; }
void CTextView::InvalidateRect(const vcom::CRect& rect) {
  vdata::CDataView::InvalidateRect(vcore::TRect{rect.x, rect.y, rect.width, rect.height});
}
void CTextView::InvalidateView() { vdata::CDataView::InvalidateView(); }
void CTextView::DrawCaret(INT x, INT y, INT height) {
  // Outside a paint nothing is drawn: the caret's area is marked as invalid and this function runs
  // again, with painting_ set, when the view paints itself.
  if (!painting_) {
    // Shown or hidden by the next paint of its two columns.
    vdata::CDataView::InvalidateRect(vcore::TRect{x, y, 2, height});
    return;
  }
  vgr::SetGCInkColor(vgr::GetGCTextColor());
  vgr::Line(x, y, x, y + height - 1);
  vgr::Line(x + 1, y, x + 1, y + height - 1);
}
// The callers pass line and column counted from 1, as DropText does with Line + 1 and LogColumn +
// 1.
void CTextView::ShowCursorPosition(DWORD line, DWORD column) {
  if (!FriendStatusBar) return;
  FriendStatusBar->Line = line;
  FriendStatusBar->Column = column;
  FriendStatusBar->RepaintPane(0);
}
void CTextView::ShowMode(DWORD mode) {
  if (!FriendStatusBar) return;
  FriendStatusBar->Mode = mode;
  FriendStatusBar->RepaintPane(2);
}
void CTextView::EnableCommand(TCommandPlace place, DWORD id, bool enable) {
  // The tool box isn't a menu, so it is served apart; the two menus share the code below. A place
  // that doesn't exist is passed over silently.
  if (place == TCommandPlace::ToolBox) {
    if (!FriendToolBox) return;
    if (enable)
      FriendToolBox->Enable(id);
    else
      FriendToolBox->Disable(id);
    return;
  }
  view::CAbstractMenu* menu = place == TCommandPlace::OwnMenu ? static_cast<view::CAbstractMenu*>(Menu) : FriendMenu;
  if (!menu) return;
  if (enable)
    menu->Enable(id);
  else
    menu->Disable(id);
}
void CTextView::MessageBoxInfo(const char* text) {
  vdlg::DoMessageBox(this, Caption.c_str(), text, nullptr, nullptr, vdlg::mbOK, vdlg::miInformation);
}

// --- Events --------------------------------------------------------------------------------------

void CTextView::ReceiveEvent(vcore::TEvent* event) {
  // Mouse moves end here and don't reach the base class; the moves of a drag are read by
  // MouseSelect's own loop instead.
  if (event->Kind == vcore::evMouseMove) {
    vgr::SetStockMouse(kMouseIBeam);
    StopEvent(event);
    return;
  }
  vdata::CDataView::ReceiveEvent(event);
  // Must run before the tests that follow: it turns a key into a command within the same event,
  // which the command branches then pick up. A key it leaves alone goes on to the typing branch.
  if (view::CView::IsSelected()) TranslateEvent(event);
  if ((event->Kind & vcore::evAnyCommand) && (FindCommand(event) || FirstGroupCommand(event))) return;
  if (event->Kind == vcore::evTimer && !IsPrinting()) {
    PaintCursor();
  } else if (event->Kind == vcore::evMouseDown && (event->Button() & vcore::mbLeft)) {
    MouseSelect(event);
    return;
  } else if ((event->Kind == vcore::evKeyDown || event->Kind == vcore::evKeyRepeat) && Editable &&
             view::CView::IsSelected()) {
    const auto ch = static_cast<unsigned char>(vcore::KeyChar(event->Code));
    // Ctrl+Tab is the window's (it walks its pages), not a typed tab.
    const bool ctrlTab = ch == kTab && (event->Code & vcore::kcCtrl) != 0;
    if ((ch == kTab && !ctrlTab) || ch >= kSpace) {
      // The caret is hidden while the text changes and shown again at the new place. Without this
      // order the toggle would get out of step with what is on the screen.
      if (CursorShown) PaintCursor();
      if (SelectActive) ClipDelete();
      InsertChar(static_cast<char>(ch));
      FitCursor();
      if (!CursorShown) PaintCursor();
      StopEvent(event);
    }
    return;
  } else if (event->Kind & vcore::evAnyCommand) {
    // A command that neither group knows is not stopped, so it stays open for others to handle.
    if (SecondGroupCommand(event->Code)) StopEvent(event);
    return;
  } else if (event->Kind == vcore::evDragDrop && event->Info == vcore::ddTextDropped && event->Data) {
    DropText(event);
    return;
  }
  if (event->Kind == vcore::evSettings && event->Code == kSettingsChanged && PGContext &&
      (PGContext->Flags & vgr::gcOwned)) {
    // The copy below overwrites the whole context, including the font chosen for this view, so the
    // font is saved and put back.
    const vgr::HFONT font = PGContext->Font;
    *PGContext = *GetPGContext(kTextViewContext);
    PGContext->Font = font;
    PGContext->PaperMode = vgr::pmPattern;
    PGContext->Pattern = vgr::GetStockPattern(kStockPaperPattern);
    PGContext->PaperFColor = PGContext->PaperColor;
    // The copy has also replaced the flags. Without setting this one again, the condition above
    // could fail at the next change of settings.
    PGContext->Flags |= vgr::gcOwned;
    PlainTextColor = PGContext->TextColor;
    InvalidateView();
  }
}

// Turns a key into a command and lets Shift open or end the selection. The exact table comes
// first, then Tab, then the table without Shift.
void CTextView::TranslateEvent(vcore::TEvent* event) {
  if (event->Kind != vcore::evKeyDown && event->Kind != vcore::evKeyRepeat) return;
  const std::uint32_t key = event->Code;
  DWORD command = 0;
  for (const auto& k : kExactKeys)
    if (k.key == key) command = k.command;
  // Tab indents only when the selection spans lines. Otherwise no command is found, and the key
  // reaches ReceiveEvent as a typed tab.
  if (!command && key == kTabKey && SelectActive && SelLine != Line) command = cmIndent;
  if (!command && key == kShiftTabKey) command = SelectActive && SelLine != Line ? cmUnindent : cmBackTab;
  if (!command) {
    const std::uint32_t plain = key & ~vcore::kcShift;
    for (const auto& k : kKeys)
      if (k.key == plain) command = k.command;
  }
  const bool shift = (key & (vcore::kcShift | vcore::kcExtend)) != 0;
  if (shift && !SelectActive) {
    if (!KeepsNoSelection(command)) {
      // The anchor is set before the command moves the cursor, so the selection starts where the
      // cursor stood when Shift was first used.
      SetSelectActive(true);
      SelLine = Line;
      SelColumn = Column;
    }
  } else if (!shift && SelectActive && !KeepsSelection(command)) {
    // The selection ends here, but cmSelStart and cmSelEnd read SelLine and SelColumn afterwards,
    // so EndSelection must leave those two as they are.
    EndSelection();
    // With a selection, a plain left or right arrow goes to its start or end instead of moving by
    // one column.
    if (command == cmCharLeft) command = cmSelStart;
    if (command == cmCharRight) command = cmSelEnd;
  }
  if (command) {
    event->Kind = vcore::evCommand;
    event->Code = command & 0xFFFF;
  }
}

void CTextView::SetInsertModeChecked(bool insert) {
  SetInsertMode(insert);
  CheckItem(cmInsertMode, insert);
}

// Handles modes, marks, fonts and recent files, which work in a read-only view too. It returns
// false for other commands, and ReceiveEvent then tries SecondGroupCommand.
bool CTextView::FirstGroupCommand(vcore::TEvent* event) {
  const DWORD command = event->Code;
  switch (command) {
    case cmInsertMode:
    case cmInsMode:
      SetInsertModeChecked(!(Flags & tfInsertMode));
      break;
    case cmAutoIndent:
    case cmIndentMode:
      Flags ^= tfAutoIndent;
      CheckItem(cmAutoIndent, Flags & tfAutoIndent);
      break;
    case cmHardTabs:
      Flags ^= tfRealTabs;
      CheckItem(cmHardTabs, Flags & tfRealTabs);
      break;
    case cmReadOnly:
      SetEditable(!Editable);
      // The item is checked when the view is read-only, hence the negation.
      CheckItem(cmReadOnly, !Editable);
      if (!Editable && CursorShown) PaintCursor();
      break;
    case cmShowFileName:
      ShowFileName();
      break;
    case cmFont:
      ChooseFont();
      break;
    case cmSelectAll:
      if (CursorShown) PaintCursor();
      EndSelection();
      // The cursor goes to the last line and then to that line's end, which needs the LineLength
      // set by the first call. The anchor is then put at the start of the text.
      SetLineIndex(LineCount() + 1, 0);
      SetLineIndex(Line, LineLength);
      FitCursor();
      SelLine = 0;
      SelColumn = 0;
      SetSelectActive(true);
      DisplaySelect();
      return true;  // left for the framework too
    case cmPrevMark:
      PrevMark();
      break;
    case cmNextMark:
      NextMark();
      break;
    case cmToggleMark:
      ToggleMark(MarkColor);
      break;
    case cmClearMarks:
      // The view is repainted only if there were marks to remove; the command counts as handled
      // either way.
      if (vlist::CBListElem* first = nullptr; MarkList.GetFirst(first)) {
        ClearMarks();
        InvalidateView();
      }
      break;
    default:
      // Recent files take a run of consecutive command numbers, and the distance from cmRecentFile
      // is the index in the list.
      if (command >= cmRecentFile && command < cmRecentFile + kMaxRecentFiles) {
        OpenRecent(command - cmRecentFile);
        break;
      }
      return false;
  }
  StopEvent(event);
  return true;
}

void CTextView::ChooseFont() {
  vgr::HFONT font = static_cast<vgr::HFONT>(const_cast<void*>(CurrentFont()));
  vgr::HFONT chosen = nullptr;
  vgr::TColor color = PGContext ? PGContext->TextColor : 0;
  vgr::TColor chosenColor = color;
  if (vdlg::GetFont(this, 0, font, color, false, false, false, nullptr, chosen, chosenColor) == vdlg::cmOK &&
      chosen) {
    // The new font is installed before the old one is released, since the view draws with the old
    // one until then. A cancelled dialog changes neither.
    SetFont(chosen);
    // The view keeps the font it chose last and lets the one before go.
    if (chosenFont_) vgr::ReleaseFont(chosenFont_);
    chosenFont_ = chosen;
  }
  FitCursor();
}

// Switches between the first non-blank character and column 0. In a line indented by 4, the cursor
// goes from column 8 to 4, then to 0, then back to 4.
void CTextView::HomeKey() {
  // The cursor line's characters: before the gap, then after it.
  const DWORD lineStart = GapStart - Column;
  bool blanksBefore = true;
  for (DWORD i = lineStart; i < GapStart; ++i)
    if (!IsBlank(Buffer[i])) blanksBefore = false;
  const bool atEnd = Column >= LineLength;
  // At the line's end the byte after the gap is a line break or lies past the buffer, so atEnd is
  // tested before reading it.
  const bool onNonBlank = !atEnd && !IsBlank(Buffer[GapEnd + 1]);
  if (blanksBefore && (onNonBlank || atEnd) && LogColumn > 0) {
    SetLineIndex(Line, 0);
    return;
  }
  DWORD first = 0;
  while (first < LineLength) {
    // The line is split by the gap. With Column 3, index 5 is the third byte after the gap, at
    // GapEnd + 3.
    const char c = first < Column ? Buffer[lineStart + first] : Buffer[GapEnd + 1 + (first - Column)];
    if (!IsBlank(c)) break;
    ++first;
  }
  SetLineIndex(Line, first);
}

// Hides the caret, runs the command, then brings the cursor into view and shows the caret. In a
// read-only view the editing commands do nothing but still count as handled.
bool CTextView::SecondGroupCommand(DWORD command) {
  // These values describe the view before the command. Code that runs after an edit or a scroll
  // has to ask for them again, as the scroll commands do with LogPos.
  const DWORD lines = LineCount();
  const TLogCoord page = LogPage();
  const TLogCoord pos = LogPos();
  const DWORD top = DWORD(pos.y);
  const DWORD pageLines = DWORD(page.y);
  const bool editable = Editable;
  auto editOnly = [&](auto action) {
    if (editable) action();
  };
  if (CursorShown) PaintCursor();
  switch (command) {
    case cmCut:
      // In a read-only view cutting becomes copying, so the text still gets to the clipboard.
      if (editable)
        ClipCut();
      else
        ClipCopy();
      break;
    case cmCopy: ClipCopy(); break;
    case cmPaste: editOnly([&] { ClipPaste(); }); break;
    case cmDeleteSelection: editOnly([&] { ClipDelete(); }); break;
    case cmUndo: editOnly([&] { Undo(); }); break;
    case cmRedo: editOnly([&] { Redo(); }); break;
    case cmIndent: editOnly([&] { IndentBlock((Flags & tfRealTabs) ? 1 : 2); }); break;
    case cmUnindent: editOnly([&] { IndentBlock((Flags & tfRealTabs) ? -1 : -2); }); break;
    case cmCharLeft:
      // LogColumn may lie beyond the end of the line, so left and right move by one logical column
      // and stay on the same line.
      if (LogColumn > 0) SetLineIndex(Line, LogColumn - 1);
      break;
    case cmCharRight:
      if (LogColumn <= kMaxLogColumn - 1) SetLineIndex(Line, LogColumn + 1);
      break;
    case cmWordLeft: PrevWord(); break;
    case cmWordRight: NextWord(); break;
    case cmLineStart: HomeKey(); break;
    case cmLineEnd: SetLineIndex(Line, LineLength); break;
    case cmLineUp:
      // Moving up and down aims at the pixel column in WantedX rather than at the current column,
      // so that a short line on the way need not shift the cursor for the lines after it.
      if (Line > 0) SetLinePtIndex(Line - 1, WantedX, true);
      break;
    case cmLineDown:
      if (Line + 1 < lines) SetLinePtIndex(Line + 1, WantedX, true);
      break;
    case cmPageUp:
      if (Line > 0) {
        // The minimum keeps the unsigned subtraction from wrapping: with top 5 and a page of 20
        // lines the new top is 0.
        CTextEngine::NewLogPos({pos.x, INT(top - std::min(top, pageLines))});
        SetLinePtIndex(Line - std::min(Line, pageLines), WantedX, true);
        InvalidateView();
      }
      break;
    case cmPageDown:
      if (Line + 1 < lines) {
        SetLinePtIndex(Line + pageLines, WantedX, true);
        // The view stops when the last page is full. With 100 lines, a page of 30 and top 60, room
        // is 10 and the new top is 70.
        const DWORD room = lines > pageLines + top ? lines - pageLines - top : 0;
        CTextEngine::NewLogPos({pos.x, INT(top + std::min(pageLines, room))});
        InvalidateView();
      }
      break;
    case cmTextStart: SetLineIndex(0, 0); break;
    case cmTextEnd:
      if (lines > 0) SetLineIndex(lines - 1, 0);
      break;
    case cmNewLine:
      editOnly([&] {
        if (SelectActive) ClipDelete();
        NewLine();
      });
      break;
    case cmBackspace:
      editOnly([&] {
        if (SelectActive)
          ClipDelete();
        else
          BackspaceChar();
      });
      break;
    case cmDelChar:
    case cmDelWord:
      editOnly([&] {
        if (SelectActive)
          ClipDelete();
        else
          DeleteChar(command == cmDelWord);
      });
      break;
    case cmDelLine: editOnly([&] { DeleteLine(); }); break;
    case cmScrollUp:
    case cmScrollDown: {
      const TLogCoord before = pos;
      if (command == cmScrollUp) {
        if (top == 0) break;
        CTextEngine::NewLogPos({pos.x, INT(top - 1)});
        if (Line >= top - 1 + pageLines && Line > 0) SetLinePtIndex(Line - 1, WantedX, true);
      } else {
        if (top + pageLines >= lines) break;
        CTextEngine::NewLogPos({pos.x, INT(top + 1)});
        // The old top line has just left the page, so a cursor on it moves one line down.
        if (Line <= top && Line + 1 < lines) SetLinePtIndex(Line + 1, WantedX, true);
      }
      INT dx = 0, dy = 0;
      // False means the two positions are further apart than the view is wide or high, so nothing
      // on the screen could be reused.
      if (CTextEngine::CalcPtDiff(before, LogPos(), dx, dy))
        ShiftView(dx, dy);
      else
        InvalidateView();
      break;
    }
    case cmBackTab:
      // Goes to the previous multiple of 8. Subtracting 1 first makes a cursor that is already on
      // a stop move on: 11 goes to 8, and 8 goes to 0.
      if (LogColumn > 0) SetLineIndex(Line, (LogColumn - 1) / kTabWidthColumns * kTabWidthColumns);
      break;
    case cmSelStart:
    case cmSelEnd: {
      const bool anchorFirst = SelLine < Line || (SelLine == Line && SelColumn < Column);
      // The cursor moves only if the anchor is the edge asked for; otherwise it already stands
      // there.
      if (anchorFirst == (command == cmSelStart)) SetLineIndex(SelLine, SelColumn);
      break;
    }
    default:
      // The caret was hidden before the switch, so it has to be restored for an unknown command
      // too.
      if (!CursorShown) PaintCursor();
      return false;
  }
  if (SelectActive) DisplaySelect();
  FitCursor();
  if (!CursorShown) PaintCursor();
  return true;
}

void CTextView::PointToCursor(std::int32_t x, std::int32_t y) {
  // A point in the left margin counts as pixel 0 of the line. Elsewhere the horizontal scroll is
  // added and the margin taken off.
  const std::int32_t pixel = x < kTextLeftMargin + 1 ? 0 : x + kLogUnit * LogPos().x - kTextLeftMargin;
  // LineHeight can't be a divisor while it is 0; the first row is used then.
  const INT row = LineHeight > 0 ? y / LineHeight : 0;
  const INT line = row + LogPos().y;
  SetLinePtIndex(DWORD(line < 0 ? 0 : line), pixel, true);
}

// A double click selects the word under the cursor. A single click sets the cursor and then reads
// events in its own loop until the button is released, selecting while the mouse moves.
void CTextView::MouseSelect(vcore::TEvent* event) {
  if (CursorShown) PaintCursor();
  EndSelection();
  PointToCursor(event->X(), event->Y);
  StopEvent(event);
  if (event->DoubleClick()) {
    // Goes to the word's start, but only if the character before the cursor belongs to a word.
    // Testing Column first keeps the check from reading the line break of the line above.
    if (Column > 0 && IsWordChar(Buffer[GapStart - 1])) PrevWord();
    SetSelectActive(true);
    SelLine = Line;
    SelColumn = Column;
    // The gap now lies at the word's start, so the word's length is counted from the byte after
    // it. With no word character there, no selection remains.
    DWORD n = 0;
    while (Column + n < LineLength && IsWordChar(Buffer[GapEnd + 1 + n])) ++n;
    if (n == 0)
      SetSelectActive(false);
    else
      SetLineIndex(Line, Column + n);
    if (SelectActive) DisplaySelect();
    return;
  }
  BeginCaptureMouse();
  vcore::TEvent next;
  bool started = false;
  while (WaitForEvent(next)) {
    if (next.Kind == vcore::evMouseUp) break;
    if (next.Kind & vcore::evKeyboard) {
      // Keys pressed during the drag are given back rather than dropped.
      view::GiveBackKey(next);
      continue;
    }
    // Automatic repeats count only once the drag has begun, so holding the button still doesn't
    // start a selection.
    if (next.Kind != vcore::evMouseMove && !(started && next.Kind == vcore::evMouseAuto)) continue;
    if (!started) {
      started = true;
      SetSelectActive(true);
      SelLine = Line;
      SelColumn = Column;
    }
    std::int32_t x = next.X(), y = next.Y;
    // Outside the view each event moves the cursor by one column or line, and FitCursor scrolls
    // after it. The automatic events keep this going while the mouse rests outside.
    if (x < 0 || y < 0 || x >= Rect.w || y >= Rect.h) {
      DWORD line = Line, column = LogColumn;
      if (x < 0 && column > 0) --column;
      if (x >= Rect.w && column < kMaxLogColumn) ++column;
      if (y < 0 && line > 0) --line;
      if (y >= Rect.h && line < LineCount()) ++line;
      SetLineIndex(line, column);
      DisplaySelect();
      FitCursor();
    } else {
      if (CursorShown) PaintCursor();
      PointToCursor(x, y);
      DisplaySelect();
    }
  }
  // A drag that came back to where it began leaves no selection.
  if (started) SetSelectActive(SelLine != Line || SelColumn != Column);
  EndCaptureMouse();
}

void CTextView::DropText(vcore::TEvent* event) {
  const char* text = static_cast<const char*>(event->Data);
  // The terminator is looked for within kMaxDropLength bytes only, and a text without one in that
  // range is not inserted.
  const void* nul = std::memchr(text, 0, kMaxDropLength);
  StopEvent(event);
  if (!nul) return;
  const DWORD length = DWORD(static_cast<const char*>(nul) - text);
  if (CursorShown) PaintCursor();
  EndSelection();
  PointToCursor(event->X(), event->Y);
  // A drop beyond the end of the line is filled up with spaces: at column 12 of a line of 8
  // characters, 4 spaces go before the text.
  const DWORD pad = LogColumn > LineLength ? LogColumn - LineLength : 0;
  std::string block(pad, kSpace);
  block.append(text, length);
  // Taken before InsertText, which moves the cursor, because the undo record needs the place where
  // the block began.
  const DWORD line = Line, column = LogColumn;
  if (block.empty() || !InsertText(block.data(), DWORD(block.size()))) return;
  Do(ukInsertedBlock, DWORD(block.size()), CopyBlock(block.data(), DWORD(block.size())), 0, line, column, true);
  SetSaved(false);
  ShowCursorPosition(Line + 1, LogColumn + 1);
}

view::CView* CTextView::InitFriendStatusBar() {
  // The bar is created once; a second call returns null, so the same bar isn't handed out twice.
  if (FriendStatusBar) return nullptr;
  FriendStatusBar = new CStatusBar;
  FriendStatusBar->Init(vcore::TRect{});
  FriendStatusBar->OwnerView = this;
  // Read-only outranks insert and overwrite, the same rule as in SetEditable.
  FriendStatusBar->Mode = !Editable ? smReadOnly : (Flags & tfInsertMode) ? smInsert : smOverwrite;
  FriendStatusBar->Modified = !Saved;
  ShowFileName();
  return FriendStatusBar;
}

void CTextView::DoneFriendWinViews() {
  if (view::CMenuBar* menu = FriendMenu) {
    // The pointer is cleared before the view is taken down, so that a call such as EnableCommand
    // or ShowMode made meanwhile finds null instead of an object being destroyed. The tool box and
    // the status bar are treated alike.
    FriendMenu = nullptr;
    menu->Done();
    delete menu;
  }
  if (vtool::CToolBox* box = FriendToolBox) {
    FriendToolBox = nullptr;
    box->Done();
    delete box;
  }
  if (CStatusBar* bar = FriendStatusBar) {
    FriendStatusBar = nullptr;
    bar->OwnerView = nullptr;
    bar->Done();
    delete bar;
  }
  vdata::CDataView::DoneFriendWinViews();
}

void CTextView::ShowFileName() {
  if (!FriendStatusBar) return;
  // Copies as many bytes as the bar's field holds, so the view's FileName must be at least that
  // large.
  std::memcpy(FriendStatusBar->FileName, FileName, sizeof FriendStatusBar->FileName);
  FriendStatusBar->RepaintPane(3);
}

// --- The variant in reserved address space -----------------------------------------------------

CVMTextView::CVMTextView() {
  // The buffer grows and shrinks in units of this size, here whole memory pages, which is how the
  // system commits reserved memory.
  BufferUnit = SystemPageSize();
}
CVMTextView::~CVMTextView() {
  // The buffer must go here: once this destructor has finished, a virtual call from a base
  // destructor no longer reaches this class's FreeBuffer.
  if (Buffer) FreeBuffer();
}
// The address range is reserved with ReserveSize, and EnlargeBuffer passes the same value, so it
// must not change while a buffer exists.
void CVMTextView::AllocBuffer() { AllocReserved(ReserveSize); }
void CVMTextView::FreeBuffer() { FreeReserved(); }
bool CVMTextView::EnlargeBuffer(DWORD oldUnits, DWORD newUnits) {
  return EnlargeReserved(ReserveSize, oldUnits, newUnits);
}
void CVMTextView::ShrinkBuffer(DWORD oldUnits, DWORD newUnits) { ShrinkReserved(oldUnits, newUnits); }

}  // namespace dv_note
