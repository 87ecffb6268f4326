// The sheet's input: keys turned into the sheet's commands (depending on
// whether the cell editor is open), the command table, mouse presses and
// double clicks on cells, the table tree's commands and the notification
// that closes the cell editor. Every handled event is consumed; the event
// then always goes on to the DataView's own handling.
#include <algorithm>

#include "dv_leaf/friends.h"
#include "dv_leaf/sheet.h"
#include "menus.h"
#include "qk/cp1250.h"
#include "views/vcore.h"
#include "views/vdlg.h"

using namespace qk::literals;

namespace dv_leaf {

namespace {

using vcore::MakeKeyCode;

// The sheet's commands.
enum : DWORD {
  cmNone = 0,
  // The insert and delete keys become commands only while a row is selected; in other cases the
  // event stays a key.
  cmInsertRowKey = 1010,
  cmDeleteRowKey = 1011,
  cmEnterKey = 1030,
  cmEditPrev = 1031,
  cmEditNext = 1032,
  cmDiscardEdit = 1033,
  cmAcceptEdit = 1034,
  cmLeft = 1050,
  cmRight = 1051,
  cmHome = 1052,
  cmEnd = 1053,
  cmUp = 1054,
  cmDown = 1055,
  cmPageUp = 1056,
  cmPageDown = 1057,
  cmFirstRow = 1058,
  cmLastRow = 1059,
  cmBackTab = 1060,
  cmTab = 1061,
  cmTreeChoose = 1070,
  cmTreeCommand74 = 1071,
  cmTreeCommand93 = 1073,
};
// The question of the font dialog when columns have fonts or colours of their own.
const char* const _FontForAllColumns = "Nastavit zvolené písmo pro všechny sloupce?"_cz;
// The notification (evSettings) that closes the editor as a discard.
constexpr std::uint32_t kCloseEditorNotice = 1;

// One key can mean two things, depending on whether the cell editor is open. The plain left arrow
// stays a key while editing, so the editor can use it, but moves the selection otherwise; with Alt
// it moves the selection in both states.
struct TKeyCommand {
  std::uint32_t key;
  DWORD editing;  // with the cell editor open (cmNone: the key stays a key)
  DWORD closed;
};
constexpr std::uint32_t kAlt = vcore::kcAlt, kCtrlAlt = vcore::kcCtrl | vcore::kcAlt;
// The shift state is part of the key code and is compared exactly, so Tab and Shift+Tab need
// entries of their own, and a combination not listed here stays a key.
const TKeyCommand kKeyCommands[] = {
    {MakeKeyCode(vcore::VK_TAB, '\t'), cmEditNext, cmTab},
    {MakeKeyCode(vcore::VK_TAB, '\t', vcore::kcShift), cmEditPrev, cmBackTab},
    {MakeKeyCode(vcore::VK_RETURN, '\r'), cmEditNext, cmEnterKey},
    {MakeKeyCode(vcore::VK_RETURN, '\r', vcore::kcShift), cmEditPrev, cmNone},
    {MakeKeyCode(vcore::VK_ESCAPE, 0x1B), cmDiscardEdit, cmDiscardEdit},
    {MakeKeyCode(vcore::VK_PRIOR, 0, kAlt), cmPageUp, cmPageUp},
    {MakeKeyCode(vcore::VK_NEXT, 0, kAlt), cmPageDown, cmPageDown},
    {MakeKeyCode(vcore::VK_END, 0, kAlt), cmEnd, cmEnd},
    {MakeKeyCode(vcore::VK_HOME, 0, kAlt), cmHome, cmHome},
    {MakeKeyCode(vcore::VK_LEFT, 0, kAlt), cmLeft, cmLeft},
    {MakeKeyCode(vcore::VK_UP, 0, kAlt), cmUp, cmUp},
    {MakeKeyCode(vcore::VK_RIGHT, 0, kAlt), cmRight, cmRight},
    {MakeKeyCode(vcore::VK_DOWN, 0, kAlt), cmDown, cmDown},
    {MakeKeyCode(vcore::VK_PRIOR, 0, kCtrlAlt), cmFirstRow, cmFirstRow},
    {MakeKeyCode(vcore::VK_NEXT, 0, kCtrlAlt), cmLastRow, cmLastRow},
    {MakeKeyCode(vcore::VK_PRIOR, 0), cmNone, cmPageUp},
    {MakeKeyCode(vcore::VK_NEXT, 0), cmNone, cmPageDown},
    {MakeKeyCode(vcore::VK_END, 0), cmNone, cmEnd},
    {MakeKeyCode(vcore::VK_HOME, 0), cmNone, cmHome},
    {MakeKeyCode(vcore::VK_LEFT, 0), cmNone, cmLeft},
    {MakeKeyCode(vcore::VK_UP, 0), cmNone, cmUp},
    {MakeKeyCode(vcore::VK_RIGHT, 0), cmNone, cmRight},
    {MakeKeyCode(vcore::VK_DOWN, 0), cmNone, cmDown},
    {MakeKeyCode(vcore::VK_PRIOR, 0, vcore::kcCtrl), cmNone, cmFirstRow},
    {MakeKeyCode(vcore::VK_NEXT, 0, vcore::kcCtrl), cmNone, cmLastRow},
    {MakeKeyCode(vcore::VK_INSERT, 0), cmNone, cmInsertRowKey},
    {MakeKeyCode(vcore::VK_DELETE, 0), cmNone, cmDeleteRowKey},
};

}  // namespace

namespace {

// The commands that need a shown table; false for any other.
bool TableCommand(CSheetDataView& s, DWORD command, DWORD kind) {
  const bool cells = kind == tsCellSelected;
  const bool rows = (s.currentTable->flags & tfRowSelect) != 0;
  const bool columns = (s.currentTable->flags & tfColumnSelect) != 0;
  const DWORD count = s.RowCount(), columnCount = s.currentTable->columns.count;
  const DWORD selRow = s.selRow, selColumn = s.selColumn;
  // A cell move with cells selected, else the row or column move its flag allows.
  const auto move = [&](auto cellMove, auto otherMove, bool allowed) {
    if (cells) cellMove();
    else if (allowed) otherMove();
  };
  switch (command) {
    case cmInsertRowKey: s.InsertRowNumber(selRow); break;
    case cmDeleteRowKey: s.DeleteRowNumber(selRow); break;
    case cmEnterKey:
      // What Enter edits follows the kind of selection; with nothing selected the command is still
      // taken but has no effect.
      if (cells) s.ShowCellEditor(selRow, selColumn);
      else if (kind == tsRowSelected) s.EditRowNumber(selRow);
      else if (kind == tsColumnSelected) s.EditColumnNumber(selColumn);
      break;
    case cmEditPrev: s.EditPrevCell(); break;
    case cmEditNext: s.EditNextCell(); break;
    // The argument true throws the typed text away; false, as in cmAcceptEdit, hands it over as
    // confirmed.
    case cmDiscardEdit: s.HideCellEditor(true); break;
    case cmWordWrap: s.SetWordWrap((s.drawFlags & dfWordWrap) == 0); break;
    case cmSheetContextMenu: RunContextMenu(s); break;
    case cmAcceptEdit:
      if (cells && s.cellEditor != nullptr) s.HideCellEditor(false);
      break;
    case cmLeft: move([&] { s.SelPrevCell(true); }, [&] { s.SelPrevColumn(); }, columns); break;
    case cmRight: move([&] { s.SelNextCell(true); }, [&] { s.SelNextColumn(); }, columns); break;
    case cmHome: move([&] { s.SelFirstCell(true); }, [&] { s.SelFirstColumn(); }, columns); break;
    case cmEnd: move([&] { s.SelLastCell(true); }, [&] { s.SelLastColumn(); }, columns); break;
    case cmUp: move([&] { s.SelPrevCell(false); }, [&] { s.SelPrevRow(); }, rows); break;
    case cmDown: move([&] { s.SelNextCell(false); }, [&] { s.SelNextRow(); }, rows); break;
    case cmPageUp:
    case cmPageDown: {
      const std::int64_t page = s.LogSize.y;
      // Calculated in signed 64 bits because row numbers are unsigned: row 5 less a page of 20
      // gives -15, which becomes row 1, instead of wrapping. Downwards, row 95 plus 20 in a table
      // of 100 rows stops at 100.
      std::int64_t r = command == cmPageUp ? std::int64_t(selRow) - page : std::int64_t(selRow) + page;
      if (command == cmPageUp && r <= 0) r = 1;
      if (command == cmPageDown) r = std::min<std::int64_t>(r, count);
      move([&] { s.SelCellNumber(DWORD(r), selColumn); }, [&] { s.SelRowNumber(DWORD(r)); }, rows);
      break;
    }
    case cmFirstRow: move([&] { s.SelFirstCell(false); }, [&] { s.SelFirstRow(); }, rows); break;
    case cmLastRow: move([&] { s.SelLastCell(false); }, [&] { s.SelLastRow(); }, rows); break;
    case cmBackTab:
      // At the first cell there is nowhere to go back to. Elsewhere, when no earlier cell is left
      // in the row, the selection goes to the last column of the row above: with 4 columns, from
      // row 3, column 1 to row 2, column 4.
      if (selRow > 1 || selColumn > 1) {
        if (cells) {
          if (!s.SelPrevCell(true)) s.SelCellNumber(selRow - 1, columnCount);
        } else if (rows) {
          s.SelPrevRow();
        }
      }
      break;
    case cmTab:
      // The mirror of the step back: with 4 columns, row 3, column 4 leads to row 4, column 1, and
      // the last cell of the table stays selected.
      if (selRow < count || selColumn < columnCount) {
        if (cells) {
          if (!s.SelNextCell(true)) s.SelCellNumber(selRow + 1, 1);
        } else if (rows) {
          s.SelNextRow();
        }
      }
      break;
    default: return false;
  }
  return true;
}

}  // namespace

// The font dialog on the sheet's font and colour; with columns of their
// own font or colour the user chooses whether they take it too. The sheet
// owns the chosen font.
void CSheetDataView::RunFontDialog() {
  vgr::HFONT chosen = nullptr;
  vgr::TColor colour = gc->TextColor;
  if (vdlg::GetFont(this, 0, gc->Font, gc->TextColor, false, false, false, nullptr, chosen, colour) != vcore::cmOK)
    return;
  bool own = false;
  for (CColumnListElem* c : Elems<CColumnListElem>(currentTable->columns))
    own = own || c->font != nullptr || c->colour != kDefaultColour;
  // The question is asked only if some column differs from the sheet. Otherwise the answer counts
  // as no, since there are no column settings to replace.
  const std::uint32_t answer =
      own ? vdlg::DoMessageBox(this, caption, _FontForAllColumns, nullptr, nullptr, vdlg::mbYesNoCancel,
                               vdlg::miQuestion)
          : vcore::cmNo;
  // Cancelling the question drops the whole choice, including the sheet's own font. Nothing has
  // taken the chosen font yet, so it is released here.
  if (answer != vcore::cmYes && answer != vcore::cmNo) {
    vgr::ReleaseFont(chosen);
    return;
  }
  // Comes before TakeFont, which may release the font the sheet has used until now.
  SetFont(chosen, colour, answer == vcore::cmYes);
  if (chosen == ownedFont_) vgr::ReleaseFont(chosen);  // the sheet holds this font already
  else TakeFont(chosen, true);
}

// The stages run in a fixed order: a key may be rewritten as a command, which the last stage then
// carries out in the same call. The selection kind is read once at the start, so later stages see
// the selection as it was before the event.
void CSheetDataView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  const bool shown = currentTable != nullptr;
  const DWORD kind = shown ? currentTable->state & tsSelectionKinds : 0;
  const bool cells = kind == tsCellSelected;

  // Keys become the sheet's commands.
  if ((event->Kind & (vcore::evKeyDown | vcore::evKeyRepeat)) != 0) {
    for (const TKeyCommand& k : kKeyCommands) {
      if (k.key != event->Code) continue;
      // The editor's state when the key arrives picks the column of the table.
      const DWORD command = cellEditor != nullptr ? k.editing : k.closed;
      const bool rowKey = command == cmInsertRowKey || command == cmDeleteRowKey;
      if (command != cmNone && (!rowKey || kind == tsRowSelected)) {
        // Rewrites the event in place, so that a key and a menu item with the same command take
        // the same path below.
        event->Kind = vcore::evCommand;
        event->Code = command;
      }
      // A key code has one entry, so the search ends here even if the key was left as it is.
      break;
    }
  }

  if (event->Kind == vcore::evSettings && event->Code == kCloseEditorNotice) HideCellEditor(true);
  // A close or a stop takes the cell still being edited as a confirming
  // key does; a value the source refuses keeps the editor open with it
  // (the source says why), and the broadcast says so as it goes on.
  if (event->Kind == vcore::evBroadcast && event->Code == vdata::cmTakeTypedEdits && cellEditor != nullptr) {
    HideCellEditor(false);
    if (cellEditor != nullptr) event->Info |= vdata::teTypedEditRefused;
  }

  if ((event->Kind & vcore::evMouseDown) != 0 && shown && !DataEmpty()) {
    // The left edge of the first column in view coordinates, moved left by the scroll position.
    // With LogPos.x 3 and a kLogUnit of 10 it is -30, so a column at x 50 with width 40 covers 20
    // to 59.
    std::int32_t x0 = -kLogUnit * LogPos.x;
    const std::int32_t mx = event->X(), my = event->Y;
    // Rows count from 1, and 0 stands for no row. With LogPos.y 10 and rows of 20, a press at y 45
    // is in row 10 + 2 + 1 = 13.
    const DWORD row = rowHeight > 0 && my >= 0 ? DWORD(LogPos.y + my / rowHeight + 1) : 0;
    DWORD position = 0, n = 0;
    CColumnListElem* hit = nullptr;
    for (CColumnListElem* c : Elems<CColumnListElem>(currentTable->columns)) {
      // Hidden columns are counted too, so position is the place in the whole list and not among
      // the visible columns.
      ++n;
      if (!c->Hidden() && mx >= x0 + c->x && mx < x0 + c->x + c->width && my >= 0 && my < Rect.h) {
        hit = c;
        position = n;
        break;
      }
    }
    // A press in the cell already being edited must neither select it again nor restart its
    // editor.
    const bool editingThere = cellEditor != nullptr && editRow == row && editColumn == position;
    // A press beside all columns confirms the edit in progress instead of discarding it.
    if (hit == nullptr) {
      HideCellEditor(false);
    } else if ((event->DoubleClickButtons() & vcore::mbLeft) != 0) {
      if ((hit->contentFlags & cfNotSelectable) == 0) {
        if (cells) {
          // With this option a double click opens the editor; without it a single press already
          // does, and the double click is reported to the data source.
          if ((options & soEditOnDoubleClick) != 0) {
            if (!editingThere) {
              ShowCellEditor(row, position);
              StopEvent(event);
            }
          } else {
            DS_Notify(snCellDoubleClick, currentHandle, row, hit->handle);
          }
        } else if (kind == tsRowSelected) {
          if (row != selRow) EditRowNumber(row);
        } else if (kind == tsColumnSelected) {
          if (position != selColumn) EditColumnNumber(position);
        }
      }
    } else if ((event->Button() & vcore::mbLeft) != 0) {
      const DWORD flags = currentTable->flags;
      // The space below the last row holds no cell, so a press there only ends the edit.
      if (row > RowCount()) {
        HideCellEditor(false);
      } else if ((flags & tfCellSelect) != 0) {
        if ((hit->contentFlags & cfNotSelectable) != 0) {
          HideCellEditor(false);
        } else if (!editingThere) {
          // Read before SelCellNumber, which may close the open editor. An edit in progress moves
          // to the pressed cell even when soEditOnDoubleClick is set, while a sheet not yet
          // editing then only selects.
          const bool wasEditing = cellEditor != nullptr;
          if (SelCellNumber(row, position) && (wasEditing || (options & soEditOnDoubleClick) == 0)) {
            ShowCellEditor(selRow, selColumn);
            // Only a press that opened the editor is consumed; one that merely selects goes on
            // unchanged to the base class.
            StopEvent(event);
          }
        }
      } else if ((flags & tfRowSelect) != 0) {
        if (row != selRow) SelRowNumber(row);
      } else if ((flags & tfColumnSelect) != 0) {
        if (hit->Selectable() && position != selColumn) SelColumnNumber(position);
      } else {
        HideCellEditor(false);
      }
    }
  }

  if ((event->Kind & vcore::evAnyCommand) != 0) {
    const DWORD command = event->Code;
    // The tree commands carry their item here; the other commands do not use it.
    const DWORD data = DWORD(event->Y);
    bool handled = true;
    switch (command) {
      case vdata::cmFileNew:
      case vdata::cmFileOpen:
      case vdata::cmFileSave:
      case vdata::cmFileSaveAs:
        // The framework's document commands: without soFileMenu the sheet swallows them.
        if ((options & soFileMenu) == 0) StopEvent(event);
        // Left unhandled, so that with soFileMenu the event reaches the base class intact.
        handled = false;
        break;
      case cmTreeChoose:
        handled = tableTree != nullptr;
        if (!handled) break;
        DS_Notify(snTreeChoose, data, 0, 0);
        // Only an end item of the tree stands for a table; the source has been told of the choice
        // in either case. The busy test stops a table from being shown while another is still
        // being shown.
        if (DS_TerminalTreeItem(data)) {
          const DWORD id = tableTree->SelectedItemId();
          if (id != kNoHandle && (busy & sbShowingTable) == 0) ShowTable(id);
        }
        break;
      case cmTreeCommand74:
        handled = tableTree != nullptr;
        if (handled) DS_Notify(snTreeCommand1071, data, 0, 0);
        break;
      case cmTreeCommand93:
        handled = tableTree != nullptr;
        if (handled) DS_Notify(snTreeCommand1073, data, 0, 0);
        break;
      case cmRebuildFriends:
        // Only a container rebuilds the friends, keeping tree, header and numbers.
        handled = dynamic_cast<vdata::CDataContainer*>(Owner) != nullptr;
        // The title view is not in the list, so it is ended and made anew, as are the corners.
        if (handled) RebuildFriends(kfTableTree | kfColumnHeader | kfRowNumbers);
        break;
      case cmFontDialog:
        handled = shown;
        if (handled) RunFontDialog();
        break;
      case cmCellsDialog:
        handled = shown;
        if (handled) CellEffectDialog();
        break;
      case cmColumnsDialog:
        handled = shown;
        if (handled) ColumnListDialog();
        break;
      default:
        // Testing for a shown table first lets TableCommand use currentTable without a check. An
        // unknown command comes back false and goes on unconsumed.
        handled = shown && TableCommand(*this, command, kind);
        break;
    }
    if (handled) StopEvent(event);
  }
  vdata::CDataView::ReceiveEvent(event);
}

}  // namespace dv_leaf
