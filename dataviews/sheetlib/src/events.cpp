// The sheet view's events: keys become commands the view sends itself
// (so that a derived class or another view can drive the sheet the same
// way), the commands select, edit, open and close; the mouse selects,
// toggles node cells, drags and resets column widths and opens the table
// and column menus, whose choices change the columns, the fonts and the
// options.
//
// A width drag follows the mouse events that come after the press on a
// grip, until the left button is released; the mouse stays captured and
// confined meanwhile.
#include <algorithm>

#include "sheet_internal.h"
#include "sheetlib/sheetview.h"
#include "sheetlib/texts.h"
#include "utilkit/helpers.h"
#include "views/vcont.h"
#include "views/vdata.h"
#include "views/vdlg.h"
#include "views/vgr.h"
#include "views/vmenu.h"
#include "views/vscreen.h"

namespace sheetlib {

using sheetlib_::Col;
using sheetlib_::Table;
using sheetlib_::ToViewRect;

namespace {

// Key codes: the character in the low byte, the virtual key in the second
// byte, Shift in bit 16, the Ctrl forms with 0x20000, the grey-keypad forms
// with 0x40000.
constexpr std::uint32_t kShiftBit = 0x10000;
constexpr std::uint32_t kGreyBit = 0x40000;
enum : std::uint32_t {
  kTab = 0x0909,
  kShiftTab = kTab | kShiftBit,
  kEnter = 0x0D0D,
  kShiftEnter = kEnter | kShiftBit,
  kEsc = 0x1B1B,
  kUp = 0x2600,
  kDown = 0x2800,
  kLeft = 0x2500,
  kRight = 0x2700,
  kHome = 0x2400,
  kEnd = 0x2300,
  kPageUp = 0x2100,
  kPageDown = 0x2200,
  kCtrlPageUp = 0x22100,
  kCtrlHome = 0x22400,
  kCtrlPageDown = 0x22200,
  kCtrlEnd = 0x22300,
  kInsert = 0x2D00,
  kDelete = 0x2E00,
  kNumPlus = 0x6B2B,
  kNumMinus = 0x6D2D,
};
// Room a column's user menu item text has (highest index).
constexpr qk::DWORD kUserMenuTextHigh = 79;

// The commands of the keys that need no editor, by their plain forms.
std::uint32_t NavigationCommand(std::uint32_t key) {
  switch (key) {
    case kUp: return cmSelUp;
    case kDown: return cmSelDown;
    case kLeft: return cmSelLeft;
    case kRight: return cmSelRight;
    case kHome: return cmSelHome;
    case kEnd: return cmSelEnd;
    case kPageUp: return cmSelPrevPage;
    case kPageDown: return cmSelNextPage;
    case kCtrlPageUp:
    case kCtrlHome: return cmSelFirstCell;
    case kCtrlPageDown:
    case kCtrlEnd: return cmSelLastCell;
    default: return 0;
  }
}

// The items both menus share: the column list and the width modes.
void AddColumnItems(view::CPopUpMenu& menu) {
  menu.AddItem(sheetlib_::_ColumnsDot, nullptr, 0, nullptr, nullptr, cmColumnsDialog);
  menu.AddLine();
  menu.AddItem(sheetlib_::_DefaultWidth, nullptr, 1, nullptr, nullptr, cmDefaultWidth);
  menu.AddItem(sheetlib_::_OptimalWidth, nullptr, 2, nullptr, nullptr, cmOptimalWidth);
  menu.AddItem(sheetlib_::_MinimalWidth, nullptr, 0, nullptr, nullptr, cmMinimalWidth);
  menu.AddItem(sheetlib_::_MaximalWidth, nullptr, 1, nullptr, nullptr, cmMaximalWidth);
}

// Moves a menu of the given size left or up so that it stays on the screen.
void KeepOnScreen(view::CPopUpMenu& menu, std::int32_t& x, std::int32_t& y) {
  x = utilkit::MaxInt(0, utilkit::MinInt(x, vgr::GetWidth() - menu.Rect.w));
  y = utilkit::MaxInt(0, utilkit::MinInt(y, vgr::GetDepth() - menu.Rect.h));
}

}  // namespace

void CSheetView::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) {
    view::CNodeView::ReceiveEvent(event);
    return;
  }
  const std::uint32_t kind = event->Kind;
  if (kind == vcore::evBroadcast && event->Code == vdata::cmTakeTypedEdits && CellEditor != nullptr) {
    // A close or a stop takes the cell still being edited as Enter does;
    // a value the check refuses keeps the editor open with it, and the
    // broadcast says so as it goes on.
    if (CheckCellEditorData()) HideCellEditor(0);
    else event->Info |= vdata::teTypedEditRefused;
  } else if (kind & (vcore::evKeyDown | vcore::evKeyRepeat)) {
    if (KeyCommand(event)) StopEvent(event);
  } else if ((kind & vcore::evAnyCommand) && (kind == vcore::evCommand || event->Target == this)) {
    const std::uint32_t command = event->Code;
    if ((command >= cmInsertRow && command <= cmOneSubTable) || command == cmCloseEditor) {
      StopEvent(event);
      DoCommand(command);
    }
  } else if (dragColumn_ && (kind & vcore::evMouseMove)) {
    StopEvent(event);
    DragTo(event->X());
  } else if (dragColumn_ && (kind & vcore::evMouseUp) && (event->Button() & vcore::mbLeft)) {
    StopEvent(event);
    EndDrag();
  } else if (kind & vcore::evMouseMove) {
    CTableTreeElem* t = nullptr;
    qk::DWORD n = 0;
    CColumnListElem* c = nullptr;
    if (FindTableByPos(event->X(), event->Y, t) && t->EndOfColumnHeader(event->X(), event->Y, n, c)) {
      vgr::SetStockMouse(kColumnWidthCursor);
      StopEvent(event);
    }
  } else if (kind & vcore::evMouseDown) {
    const std::int32_t x = event->X(), y = event->Y;
    CTableTreeElem* t = nullptr;
    if (FindTableByPos(x, y, t)) {
      StopEvent(event);
      if (event->DoubleClickButtons() & vcore::mbLeft)
        DoubleClick(x, y);
      else if (event->Button() & vcore::mbRight)
        RightPress(x, y);
      else if (event->Button() & vcore::mbLeft)
        LeftPress(x, y);
    }
  }
  view::CNodeView::ReceiveEvent(event);
}

// --- Keys and commands ------------------------------------------------------------------------

bool CSheetView::KeyCommand(vcore::TEvent* event) {
  const std::uint32_t key = event->Code;
  const bool editing = CellEditor != nullptr;
  std::uint32_t command = 0;
  switch (key) {
    case kTab: command = editing ? cmEditNextCell : cmSelNextCell; break;
    case kShiftTab: command = editing ? cmEditPrevCell : cmSelPrevCell; break;
    case kShiftEnter: command = editing ? std::uint32_t(cmEditPrevCell) : 0; break;
    case kEsc: command = cmCloseEditor; break;
    case kEnter:
      if (editing) {
        command = cmEditNextCell;
      } else {
        CNodeCellTreeElem* cell = nullptr;
        if (SelTableElem && (SelTableElem->Status & tsCell) &&
            !DS_EditableCell(SelTableElem->Handle, SelRowNumber, SelColumnNumber) &&
            SelTableElem->FindNodeCell(SelRowNumber, SelColumnNumber, cell)) {
          ToggleNode(cell);
          return true;
        }
        command = cmEditCell;
      }
      break;
    case kInsert:
    case kDelete:
      if (!editing && SelTableElem && (SelTableElem->Status & (tsRow | tsCell)))
        command = key == kInsert ? cmInsertRow : cmDeleteRow;
      else if (editing)
        return false;
      else
        return true;
      break;
    case kNumPlus: command = editing ? 0 : std::uint32_t(cmExpandNode); break;
    case kNumMinus: command = editing ? 0 : std::uint32_t(cmCollapseNode); break;
    default: {
      const std::uint32_t plain = NavigationCommand(key & ~kGreyBit);
      if (plain == 0) return !editing && TypeIntoCell(event);
      command = editing ? 0 : plain;
      break;
    }
  }
  if (command == 0) return false;
  Send(this, vcore::evCommand, command);
  return true;
}

bool CSheetView::TypeIntoCell(vcore::TEvent* event) {
  const std::uint32_t key = event->Code;
  const unsigned char c = static_cast<unsigned char>(vcore::KeyChar(key));
  if (c < ' ' || c == 0x7F || (key & (vcore::kcCtrl | vcore::kcAlt)) != 0) return false;
  CTableTreeElem* t = SelTableElem;
  if (t == nullptr || !(t->Status & tsCell) || !DS_EditableCell(t->Handle, SelRowNumber, SelColumnNumber)) return false;
  ShowCellEditor(t->Handle, SelRowNumber, SelColumnNumber);
  if (CellEditor == nullptr) return false;
  vcont::CEditBox* box = vcont::FirstEditBox(CellEditor);
  if (box != nullptr) box->SelectText(0, std::uint32_t(box->Text().size()));
  vcore::TEvent typed = *event;
  if (box != nullptr) box->LaunchEvent(&typed);
  else CellEditor->LaunchEvent(&typed);
  return true;
}

void CSheetView::DoCommand(std::uint32_t command) {
  CTableTreeElem* t = SelTableElem;
  const bool cells = t && (t->Status & tsCell);
  switch (command) {
    case cmInsertRow: InsertRow(); return;
    case cmDeleteRow: DeleteRow(); return;
    case cmEditCell:
      if (cells) ShowCellEditor(t->Handle, SelRowNumber, SelColumnNumber);
      return;
    case cmEditPrevCell:
      if (CheckCellEditorData() && !EditPrevCell()) HideCellEditor(0);
      return;
    case cmEditNextCell:
      if (CheckCellEditorData() && !EditNextCell()) HideCellEditor(0);
      return;
    case cmCloseEditor:
      if (CheckCellEditorData()) HideCellEditor(1);
      return;
    case cmSelPrevCell: SelPrevCell(); return;
    case cmSelNextCell: SelNextCell(); return;
    case cmOneSubTable:
      Options ^= soOneSubTable;
      DS_Notify(nkOptions, kNoHandle, 0, 0);
      return;
    default: break;
  }
  if (!t) return;
  const qk::DWORD h = t->Handle;
  // The moves: along the cells with cell selection, else by rows or
  // columns when the table selects them.
  struct Move {
    std::uint32_t command;
    qk::BOOLEAN (CSheetView::*cell)(qk::DWORD, qk::BOOLEAN);
    qk::BOOLEAN alongRow;
    qk::DWORD flag;
    qk::BOOLEAN (CSheetView::*other)(qk::DWORD);
  };
  static const Move kMoves[] = {
      {cmSelUp, &CSheetView::SelPrevTableCell, 0, tfSelectRows, &CSheetView::SelPrevTableRow},
      {cmSelDown, &CSheetView::SelNextTableCell, 0, tfSelectRows, &CSheetView::SelNextTableRow},
      {cmSelLeft, &CSheetView::SelPrevTableCell, 1, tfSelectColumns, &CSheetView::SelPrevTableColumn},
      {cmSelRight, &CSheetView::SelNextTableCell, 1, tfSelectColumns, &CSheetView::SelNextTableColumn},
      {cmSelHome, &CSheetView::SelFirstTableCell, 1, tfSelectColumns, &CSheetView::SelFirstTableColumn},
      {cmSelEnd, &CSheetView::SelLastTableCell, 1, tfSelectColumns, &CSheetView::SelLastTableColumn},
  };
  for (const Move& m : kMoves) {
    if (m.command != command) continue;
    if (cells)
      (this->*m.cell)(h, m.alongRow);
    else if (t->Flags & m.flag)
      (this->*m.other)(h);
    return;
  }
  switch (command) {
    case cmSelFirstCell: SelTableCell(h, 1, 1); return;
    case cmSelLastCell: SelTableCell(h, GetTableRows(h), GetTableColumns(h)); return;
    case cmSelPrevPage: SelPrevPage(); return;
    case cmSelNextPage: SelNextPage(); return;
    case cmExpandNode:
    case cmCollapseNode: {
      CNodeCellTreeElem* cell = nullptr;
      if (!t->FindNodeCell(SelRowNumber, SelColumnNumber, cell)) return;
      if (command == cmExpandNode && !cell->IsExpanded()) ExpandTable(cell->SubTable);
      if (command == cmCollapseNode && cell->IsExpanded()) CollapseTable(cell->SubTable);
      return;
    }
    default: TableCommand(t, command); return;
  }
}

void CSheetView::ToggleNode(CNodeCellTreeElem* cell) {
  if (cell->IsExpanded())
    CollapseTable(cell->SubTable);
  else
    ExpandTable(cell->SubTable);
}

// --- The mouse -------------------------------------------------------------------------------

void CSheetView::LeftPress(std::int32_t x, std::int32_t y) {
  CTableTreeElem* t = nullptr;
  if (!FindTableByPos(x, y, t) || t->CornerRect.ContainsPoint(x, y)) return;
  bool kept = false;  // a cell was selected, or the pressed cell already was
  vcom::CRect header;
  qk::DWORD n = 0, row = 0;
  CColumnListElem* c = nullptr;
  if (t->FindColumnHeaderRectByPos(x, y, header) && t->FindColumnByPos(x, n, c)) {
    if ((t->Flags & tfSelectColumns) && !(c->Flags & cfNoSelect)) SelTableColumn(t->Handle, n);
    qk::DWORD gn = 0;
    CColumnListElem* gc = nullptr;
    if (t->EndOfColumnHeader(x, y, gn, gc)) {
      // The width drag: confined from the column's minimal width to the
      // visible edge, vertically to the header.
      if (CellEditor) CellEditor->Hide();
      dragTable_ = t;
      dragColumn_ = gc;
      dragX_ = x;
      const std::int32_t left = header.x + gc->X + gc->MinWidth;
      const std::int32_t right = Scroller ? -Rect.x + Scroller->Rect.w : Rect.w;
      std::int32_t sx = left, sy = header.y;
      ConvertToAbs(sx, sy);
      vcore::SetMouseRange(sx, sy, utilkit::MaxInt(1, right - left), header.height);
      BeginCaptureMouse();
      // The drag shows the editor again at its release.
      return;
    }
  } else if (t->RowHeaderRect.ContainsPoint(x, y) && FindRowByPos(t, x, y, row)) {
    if (t->Flags & tfSelectRows) SelTableRow(t->Handle, row);
  } else if (FindCellByPos(t, x, y, row, n, c)) {
    CNodeCellTreeElem* cell = nullptr;
    if (t->FindNodeCellByPos(x, y, cell)) {
      ToggleNode(cell);
    } else if (t->Flags & tfSelectCells) {
      const bool same = SelTableElem == t && SelRowNumber == row && SelColumnNumber == n;
      if (!CellEditor || !same) {
        const bool hadEditor = CellEditor != nullptr;
        if (SelTableCell(t->Handle, row, n)) {
          kept = true;
          if (!hadEditor && !(Options & soNoEditOnClick)) ShowCellEditor(t->Handle, SelRowNumber, SelColumnNumber);
        }
      } else {
        kept = true;
      }
    } else if (t->Flags & tfSelectRows) {
      SelTableRow(t->Handle, row);
    } else if ((t->Flags & tfSelectColumns) && !(c->Flags & cfNoSelect)) {
      SelTableColumn(t->Handle, n);
    }
  }
  if (!kept && CellEditor && CheckCellEditorData()) HideCellEditor(0);
}

void CSheetView::DragTo(std::int32_t x) {
  CTableTreeElem* t = dragTable_;
  CColumnListElem* c = dragColumn_;
  // The mouse is confined; events that come from elsewhere are held to the
  // same range (the grip is measured from the header's left edge).
  vcom::CRect header;
  t->GetColumnHeaderRect(1, header);
  const std::int32_t left = header.x + c->X;
  const std::int32_t right = Scroller ? -Rect.x + Scroller->Rect.w : Rect.w;
  const std::int32_t limit = utilkit::MaxInt(left + c->MinWidth, right);
  x = utilkit::MaxInt(left + c->MinWidth, utilkit::MinInt(x, limit));
  if (x == dragX_) return;
  c->Width = utilkit::MaxInt(c->MinWidth, c->Width + x - dragX_);
  dragX_ = x;
  c->UserWidth = c->Width;
  c->Mode = cmUser;
  c->State |= csUserSized;
  // The following columns start where their predecessor ends.
  vlist::CBListElem* e = nullptr;
  std::int32_t end = 0;
  for (bool ok = t->Columns.GetFirst(e); ok; ok = t->Columns.GetNext(e)) {
    if (Col(e)->IsHidden()) continue;
    Col(e)->X = end;
    end += Col(e)->Width;
  }
  t->Width = end;
  const std::int32_t scrolled = Rect.x;
  CalcSheetRect();
  InvalidateView();
  if (Rect.x != scrolled) {
    std::int32_t sx = left + c->MinWidth, sy = header.y;
    ConvertToAbs(sx, sy);
    vcore::SetMouseRange(sx, sy, utilkit::MaxInt(1, right - left - c->MinWidth), header.height);
  }
}

void CSheetView::EndDrag() {
  dragTable_ = nullptr;
  dragColumn_ = nullptr;
  EndCaptureMouse();
  vcore::FreeMouseRange();
  if (CellEditor) {
    MoveCellEditor();
    CellEditor->Show();
  }
}

void CSheetView::DoubleClick(std::int32_t x, std::int32_t y) {
  CTableTreeElem* t = nullptr;
  if (!FindTableByPos(x, y, t)) return;
  qk::DWORD n = 0, row = 0;
  CColumnListElem* c = nullptr;
  if (t->EndOfColumnHeader(x, y, n, c)) {
    c->Mode = cmOptimal;
    c->State &= ~csUserSizedMode;
    vgr::SetStockMouse(vgr::smArrow);
    Relayout(t);
    return;
  }
  if (!FindCellByPos(t, x, y, row, n, c)) return;
  CNodeCellTreeElem* cell = nullptr;
  if (t->FindNodeCellByPos(x, y, cell)) {
    ToggleNode(cell);
    return;
  }
  const bool same = SelTableElem == t && SelRowNumber == row && SelColumnNumber == n;
  if ((t->Flags & tfSelectCells) && (t->Status & tsCell) && (Options & soNoEditOnClick) && (!CellEditor || !same))
    ShowCellEditor(t->Handle, SelRowNumber, SelColumnNumber);
}

void CSheetView::RightPress(std::int32_t x, std::int32_t y) {
  CTableTreeElem* t = nullptr;
  if (!FindTableByPos(x, y, t)) return;
  vcom::CRect header;
  qk::DWORD n = 0;
  CColumnListElem* c = nullptr;
  if (t->CornerRect.ContainsPoint(x, y)) {
    if (!(Options & soNoTableMenu)) TableMenu(t);
  } else if (t->FindColumnHeaderRectByPos(x, y, header) && t->FindColumnByPos(x, n, c) && !(c->Flags & cfNoMenu)) {
    ColumnMenu(t, n, c, x, y);
  } else if (!(Options & soNoTableMenu)) {
    TableMenu(t);
  }
}

// --- The menus --------------------------------------------------------------------------------

void CSheetView::TableMenu(CTableTreeElem* t) {
  vtree::CAVLTreeElem* first = nullptr;
  const bool root = Tables.GetFirst(first) && Table(first) == t;
  view::CPopUpMenu menu;
  AddColumnItems(menu);
  if (root) {
    menu.AddLine();
    menu.AddItem(sheetlib_::_RightAlignColumns, nullptr, 0, nullptr, nullptr, cmAlignColumnsRight);
    menu.AddItem(sheetlib_::_LeftAlignColumns, nullptr, 1, nullptr, nullptr, cmAlignColumnsLeft);
    menu.AddLine();
    menu.AddItem(sheetlib_::_ExpandOnlyOneSubTable, nullptr, 0, nullptr, nullptr, cmOneSubTable);
    if (Options & soOneSubTable) menu.Check(cmOneSubTable);
  }
  menu.AddLine();
  menu.AddItem(sheetlib_::_FontDot, nullptr, 0, nullptr, nullptr, cmFontDialog);
  if (root) {
    menu.AddLine();
    menu.AddItem(sheetlib_::_CellsDot, nullptr, 0, nullptr, nullptr, cmCellsDialog);
  }
  menu.InitItems();
  std::int32_t x = 0, y = 0;
  vcore::GetMouseXY(x, y);
  KeepOnScreen(menu, x, y);
  const std::uint32_t command = menu.DoMenu(x, y);
  menu.DeallocateItems();
  if (command) TableCommand(t, command);
}

void CSheetView::TableCommand(CTableTreeElem* t, std::uint32_t command) {
  switch (command) {
    case cmFontDialog: {
      vgr::HFONT font = t->TableFont();
      vgr::TColor color = t->TextGC.TextColor;
      if (!AskFont(font, color)) return;
      bool own = false;
      vlist::CBListElem* e = nullptr;
      for (bool ok = t->Columns.GetFirst(e); ok && !own; ok = t->Columns.GetNext(e))
        own = Col(e)->Font || Col(e)->TextColor != kDefaultColor;
      if (!own) {
        SetTableFont(t->Handle, font, color, 0);
        return;
      }
      const std::uint32_t answer = vdlg::DoMessageBox(this, sheetlib_::_Font, sheetlib_::_SetSelFontForAllColumns,
                                                      nullptr, nullptr, vdlg::mbYesNoCancel, vdlg::miQuestion);
      if (answer == vdlg::cmYes)
        SetTableFont(t->Handle, font, color, 1);
      else if (answer == vdlg::cmNo)
        SetTableFont(t->Handle, font, color, 0);
      return;
    }
    case cmDefaultWidth:
    case cmOptimalWidth:
    case cmMinimalWidth:
    case cmMaximalWidth: {
      vlist::CBListElem* e = nullptr;
      for (bool ok = t->Columns.GetFirst(e); ok; ok = t->Columns.GetNext(e)) {
        if (Col(e)->IsHidden()) continue;
        Col(e)->Mode = TColumnMode(cmDefault + (command - cmDefaultWidth));
        Col(e)->State &= ~csUserSizedMode;
      }
      Relayout(t);
      return;
    }
    case cmCellsDialog: {
      const qk::DWORD options = Options;
      if (!CellEffectDialog(t)) return;
      if (Options != options) DS_Notify(nkOptions, kNoHandle, 0, 0);
      InvalidateView();
      return;
    }
    case cmColumnsDialog:
      if (ColumnListDialog(t)) Relayout(t);
      return;
    case cmAlignColumnsRight: AlignColumns(1); return;
    case cmAlignColumnsLeft: AlignColumns(0); return;
    case cmOneSubTable:
      Options ^= soOneSubTable;
      DS_Notify(nkOptions, kNoHandle, 0, 0);
      return;
    case cmWordWrap:
      t->RowOptions ^= roWordWrap;
      break;
    case cmDefaultDepth:
      t->RowMode = rmDefault;
      break;
    case cmOptimalDepth:
      t->RowMode = rmOptimal;
      break;
    default: return;
  }
  CalcSheetRect();
  InvalidateView();
}

void CSheetView::ColumnMenu(CTableTreeElem* t, qk::DWORD number, CColumnListElem* c, std::int32_t x, std::int32_t y) {
  view::CPopUpMenu menu;
  if (!(c->Flags & cfNoHide)) menu.AddItem(sheetlib_::_HideColumn, nullptr, 0, nullptr, nullptr, cmHideColumn);
  AddColumnItems(menu);
  menu.AddLine();
  menu.AddItem(sheetlib_::_LeftJustify, nullptr, 0, nullptr, nullptr, cmJustifyLeft);
  menu.AddItem(sheetlib_::_CenterJustify, nullptr, 1, nullptr, nullptr, cmJustifyCenter);
  menu.AddItem(sheetlib_::_RightJustify, nullptr, 2, nullptr, nullptr, cmJustifyRight);
  menu.AddLine();
  menu.AddItem(sheetlib_::_FontDot, nullptr, 0, nullptr, nullptr, cmFontDialog);
  char text[kUserMenuTextHigh + 1] = {};
  qk::DWORD letter = 0;
  vgr::TIcon icon = nullptr, icon2 = nullptr;
  view::CPopUpMenu* sub = nullptr;
  view::CEventHandler* handler = nullptr;
  if (DS_GetColumnUserMenu(t->Handle, number, kUserMenuTextHigh, text, letter, icon, icon2, sub, handler) && sub) {
    text[kUserMenuTextHigh] = '\0';
    menu.AddLine();
    menu.AddMenu(text, std::int32_t(letter), icon, icon2, sub);
  }
  menu.InitItems();
  ConvertToAbs(x, y);
  KeepOnScreen(menu, x, y);
  const std::uint32_t command = menu.DoMenu(x, y);
  // The user's submenu is the user's: it is taken out before the menu goes.
  if (sub) menu.SetSubMenu(menu.Items().size() - 1, nullptr);
  menu.DeallocateItems();
  if (command) ColumnCommand(t, c, command, handler);
}

void CSheetView::ColumnCommand(CTableTreeElem* t, CColumnListElem* c, std::uint32_t command,
                               view::CEventHandler* handler) {
  switch (command) {
    case cmFontDialog: {
      vgr::HFONT font = c->Font ? c->Font : GetPGContext(GCKind)->Font;
      vgr::TColor color = c->TextColor != kDefaultColor ? c->TextColor : GetPGContext(GCKind)->TextColor;
      if (!AskFont(font, color)) return;
      c->Font = font == GetPGContext(GCKind)->Font ? nullptr : font;
      c->TextColor = color == GetPGContext(GCKind)->TextColor ? kDefaultColor : color;
      break;
    }
    case cmHideColumn:
      c->State |= csHidden;
      break;
    case cmDefaultWidth:
    case cmOptimalWidth:
    case cmMinimalWidth:
    case cmMaximalWidth:
      c->Mode = TColumnMode(cmDefault + (command - cmDefaultWidth));
      c->State &= ~csUserSizedMode;
      break;
    case cmJustifyLeft: c->Align = alLeft; break;
    case cmJustifyCenter: c->Align = alCenter; break;
    case cmJustifyRight: c->Align = alRight; break;
    case cmColumnsDialog:
      if (!ColumnListDialog(t)) return;
      break;
    default:
      if (handler) Send(handler, kUserMenuKind, command);
      return;
  }
  Relayout(t);
}

void CSheetView::Relayout(CTableTreeElem* t) {
  t->CalcColumnsWidth(this);
  CalcSheetRect();
  MoveCellEditor();
  InvalidateView();
}

bool CSheetView::AskFont(vgr::HFONT& font, vgr::TColor& color) {
  vgr::HFONT chosen = nullptr;
  vgr::TColor chosenColor = color;
  if (vdlg::GetFont(this, 0, font, color, false, false, false, this, chosen, chosenColor) != vdlg::cmOK || !chosen)
    return false;
  KeepFont(chosen);
  font = chosen;
  color = chosenColor;
  return true;
}

}  // namespace sheetlib
