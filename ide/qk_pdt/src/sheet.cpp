// The parameter sheet: the data-source callbacks forwarded to the
// document, the disabled cross, the bubble help and the removal of a
// row's sub-table.
#include "qk_pdt/sheet.h"

#include "qk_pdt/document.h"
#include "qk_pdt/window.h"
#include "rtbase/str.h"
#include "views/vcore.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "views/view.h"
#include "views/vview.h"
#include "w32/registry.h"

namespace qk_pdt {

namespace {
// The event that closes a shown bubble.
constexpr std::uint32_t kCloseBubbleKind = 0x80;
// The framework's registry base path.
constexpr std::uint32_t kRegistryPathKind = 4;
// This is the highest index, not the size: a path buffer is declared one longer, so it holds 260
// characters.
constexpr DWORD kSheetPathHigh = 259;

// Yields null for a handle the view doesn't know, so callers must test the result before using it.
sheetlib::CTableTreeElem* TableOf(sheetlib::CSheetView* view, DWORD handle) {
  sheetlib::CTableTreeElem* t = nullptr;
  return view->FindTableByHandle(handle, t) ? t : nullptr;
}
}  // namespace

vgr::TColor GrayTextColor() { return vcore::WindowsColor[vcore::wcGrayText]; }

CParSheetView::CParSheetView() = default;

// After Done the bubble is already gone and this does nothing; it matters for a sheet destroyed
// while a bubble is still shown.
CParSheetView::~CParSheetView() { CloseBubble(); }

// The source is stored first because describing the root table asks it for the columns and whether
// rows can be appended. With a null document the sheet still opens, but no columns are described
// and no row can be appended.
void CParSheetView::Init(const vcore::TRect& rect, CParDocument* document) {
  source = document;
  sheetlib::CSheetView::Init(rect);
  Options &= ~sheetlib::soEditorOverGrid;
  Options |= sheetlib::soRefitOnExpand;
  DescribeSourceTable(kRootTable, sheetlib::kNoHandle, source && source->CanAppendRow(kRootTable));
  PrepareSheet();
}

// Drops the root table and describes it again, so the columns and the append flag are read afresh
// from the source.
void CParSheetView::Rebuild() {
  DeleteTable(kRootTable, 1, 1);
  DescribeSourceTable(kRootTable, sheetlib::kNoHandle, source && source->CanAppendRow(kRootTable));
  PrepareSheet();
}

// The append flag is fixed at the moment of describing; a later change goes through
// SetTableAppendable.
void CParSheetView::DescribeSourceTable(DWORD table, DWORD owner, bool appendable) {
  DescribeTable(table, owner, kSheetTableFlags | (appendable ? kAppendRowFlag : 0),
                sheetlib::kDefaultColor);
  if (source) source->DescribeColumns(table, this);
}

// Changes the flag in place and leaves the columns and rows as they are. An unknown handle is
// ignored.
void CParSheetView::SetTableAppendable(DWORD table, bool on) {
  if (sheetlib::CTableTreeElem* t = TableOf(this, table)) {
    if (on)
      t->Flags |= kAppendRowFlag;
    else
      t->Flags &= ~kAppendRowFlag;
  }
}

// Reading a cell can describe a sub-table and ask for another preparation, so this can be entered
// again while a pass is running. The inner call only leaves a request and returns; the outermost
// call then runs another pass. Three requests during one pass cost one extra pass, not three
// nested ones.
void CParSheetView::PrepareSheet() {
  if (preparing_ > 0) {
    prepareAgain_ = true;
    return;
  }
  do {
    // Cleared before the pass, so that a request made during it survives until the loop test.
    prepareAgain_ = false;
    preparing_++;
    sheetlib::CSheetView::PrepareSheet();
    preparing_--;
  } while (prepareAgain_);
}

// The timer and the bubble both refer to this view, so they go before the base class closes it.
void CParSheetView::Done() {
  StopBubbleTimer();
  CloseBubble();
  sheetlib::CSheetView::Done();
}

// Acts only while the bubble is waiting; one already on screen is left to CloseBubble. Calling
// both covers either state.
void CParSheetView::StopBubbleTimer() {
  if (bubbleState == bsTimer) {
    view::ForgetTimer(this);
    bubbleState = bsNone;
  }
}

void CParSheetView::CloseBubble() {
  if (bubbleState != bsShown) return;
  // The pointer can be null in the shown state, because ReceiveEvent enters that state before it
  // looks for an anchor.
  if (bubble) {
    bubble->Done();
    delete bubble;
  }
  bubble = nullptr;
  bubbleState = bsNone;
  bubbleText[0] = 0;
  EndCaptureMouse();
}

// Moves the bubble from waiting to shown on the timer, and from shown to none on the closing
// event. The base class receives the event in either case.
void CParSheetView::ReceiveEvent(vcore::TEvent* event) {
  if (event && event->Kind == vcore::evTimer && bubbleState == bsTimer) {
    view::ForgetTimer(this);
    bubbleState = bsShown;
    if (bubbleAnchor) {
      vcore::TRect r = bubbleAnchor->Rect;
      // The anchor's rectangle is moved up by half its height: an editor at y 100 and 20 high
      // gives 90. It is then converted from the owner's coordinates to absolute ones.
      r.y -= r.h / 2;
      bubbleAnchor->Owner ? bubbleAnchor->Owner->ConvertToAbs(r.x, r.y) : ConvertToAbs(r.x, r.y);
      bubble = new vbubble::CBubble;
      bubble->Init(r, bubbleText);
      if (view::PBackground) view::PBackground->RegisterFirst(bubble);
      bubble->Show();
      BeginCaptureMouse();
    }
  } else if (event && event->Kind == kCloseBubbleKind && bubbleState == bsShown) {
    CloseBubble();
  }
  sheetlib::CSheetView::ReceiveEvent(event);
}

void CParSheetView::PaintView() {
  sheetlib::CSheetView::PaintView();
  if (settingsPending == 0) return;
  // Cleared before the registry is read, so the settings are read once per request and not at each
  // paint.
  settingsPending = 0;
  char path[kSheetPathHigh + 1] = {};
  vcore::GetRegistryIniPath(kRegistryPathKind, kSheetPathHigh, path);
  rtbase::StrAppend(kSheetPathHigh, path, kTextHigh, kSheetSettingsKey);
  RegistryReadSettings(0, "", kSheetPathHigh, path, w32::HKEY_CURRENT_USER);
}

void CParSheetView::PaintCell(DWORD table, DWORD row, DWORD column, const vcom::CRect& rect,
                              qk::BOOLEAN selected) {
  sheetlib::CTableTreeElem* t = TableOf(this, table);
  // DS_ReadCellData isn't told how the cell will be painted, so the answer is left in this member
  // for the base call below. It is reset afterwards, so reads outside painting see false.
  paintingOneLine_ = t != nullptr && !(t->RowOptions & sheetlib::roWordWrap);
  sheetlib::CSheetView::PaintCell(table, row, column, rect, selected);
  paintingOneLine_ = false;
  disabledMark = 0;
}

void CParSheetView::DS_Notify(DWORD kind, DWORD table, DWORD row, DWORD) {
  if (source && (kind == sheetlib::nkCell || kind == sheetlib::nkRow)) source->RowSelected(table, row);
}

DWORD CParSheetView::DS_ReadRowsCount(DWORD table) { return source ? source->ReadRowsCount(table) : 0; }

qk::BOOLEAN CParSheetView::DS_ReadCellData(DWORD table, DWORD row, DWORD column, DWORD textHigh, char* text,
                                           vgr::TIcon&, vgr::HFONT& font, vgr::TColor& textColor,
                                           vgr::TColor&) {
  disabledMark = 0;
  if (source == nullptr) return 1;
  bool isNode = false, expandable = false, disabled = false;
  DWORD subTable = 0;
  source->ReadCellData(table, row, column, textHigh, text, isNode, subTable, expandable, disabled);
  if (disabled) {
    // A cross in the symbol font; greyed when the cell is painted on one
    // line (a paragraph keeps the cell's colour).
    disabledMark = 1;
    // Replaces whatever text the source delivered; the two writes need a textHigh of at least 1.
    text[0] = kDisabledMark;
    text[1] = 0;
    font = vgr::SymbolFont();
    if (paintingOneLine_) textColor = GrayTextColor();
  }
  // A node cell brings its sub-table into being while it is read. If a preparation pass is already
  // running, the PrepareSheet call only requests another one.
  if (column == 1 && isNode) {
    DescribeNodeCell(table, row, 1, subTable);
    DescribeSourceTable(subTable, table, expandable);
    PrepareSheet();
  }
  return 1;
}

// Adds the row at once when there is a single kind to choose. Otherwise nothing is added here, yet
// the answer is still 1.
qk::BOOLEAN CParSheetView::DS_AppendRow(DWORD table) {
  if (source == nullptr) return 0;
  if (source->HasSingleAppendChoice(table)) source->AddRow(table, kNoNumber);
  return 1;
}

qk::BOOLEAN CParSheetView::DS_DeleteRowNumber(DWORD, DWORD) { return deleteAllowed != 0; }

qk::BOOLEAN CParSheetView::DS_EditableCell(DWORD table, DWORD row, DWORD column) {
  return source && source->IsCellEditable(table, row, column);
}

qk::BOOLEAN CParSheetView::DS_CreateCellEditor(DWORD table, DWORD row, DWORD column, view::CView*& editor) {
  editor = nullptr;
  if (source == nullptr || !DS_EditableCell(table, row, column)) return 0;
  source->CreateCellEditor(table, row, column, editor);
  // The text goes to the window's hint at once, even when empty, and to the bubble only after the
  // delay, provided an editor exists.
  source->GetCellBubble(table, row, column, kTextHigh, bubbleText);
  if (source->window) source->window->SetHintText(0, kTextHigh, bubbleText);
  if (editor && bubbleText[0] != 0) {
    bubbleState = bsTimer;
    bubbleAnchor = editor;
    view::RegisterTimer(this, kBubbleDelayMs);
  }
  return 1;
}

void CParSheetView::DS_DoneCellEditor(DWORD table, DWORD, DWORD, view::CView*& editor, qk::BOOLEAN discard) {
  // The notice goes to the window, which marks the configuration modified
  // (an event made on the view itself would reach the view only).
  if (!discard && source && source->window) source->window->PostCommand(cmCellEdited, 0);
  // Stopped on discard too, and before the editor is finished, because the bubble's anchor points
  // at that editor.
  StopBubbleTimer();
  CloseBubble();
  bubbleAnchor = nullptr;
  if (editor && source) {
    if (source->DoneCellEditor(table, discard == 0)) PrepareSheet();
  }
  editor = nullptr;
}

void CParSheetView::RemoveSubTable(DWORD table) {
  HideCellEditor(0);
  sheetlib::CTableTreeElem* t = TableOf(this, table);
  if (t == nullptr) return;
  sheetlib::CTableTreeElem* owner = TableOf(this, t->Owner);
  sheetlib::CNodeCellTreeElem* cell = nullptr;
  if (owner && owner->FindNodeCellByTable(table, cell)) {
    // Copied out before DeleteTable, which can take the node cell with it.
    const DWORD row = cell->Row;
    const DWORD ownerHandle = owner->Handle;
    DeleteTable(table, 1, 1);
    RenumberNodeCells(ownerHandle, row);
  }
  PrepareSheet();
}

// Closes the gap left by a removed row. With row 3 removed, its node cells are deleted and those
// of rows 4 and 5 become rows 3 and 4.
void CParSheetView::RenumberNodeCells(DWORD table, DWORD removedRow) {
  if (CellEditor) {
    if (!CheckCellEditorData()) return;
    HideCellEditor(0);
  }
  sheetlib::CTableTreeElem* t = TableOf(this, table);
  if (t == nullptr) return;
  struct TMoved {
    DWORD row, column, subTable, flags;
  };
  // Cells are collected first and described again after the walk, so the walk can't meet a cell it
  // has already moved.
  std::vector<TMoved> moved;
  vtree::CAVLTreeElem* e = nullptr;
  bool ok = t->NodeCells.GetFirst(e);
  while (ok) {
    vtree::CAVLTreeElem* next = nullptr;
    // The successor is fetched before the current element may be deleted.
    const bool more = t->NodeCells.GetNext(e, next);
    auto* c = static_cast<sheetlib::CNodeCellTreeElem*>(e);
    if (c->Row == removedRow) {
      t->NodeCells.Delete(e);
    } else if (c->Row > removedRow) {
      moved.push_back({c->Row - 1, c->Column, c->SubTable, c->Flags});
      t->NodeCells.Delete(e);
    }
    e = next;
    ok = more;
  }
  for (const TMoved& m : moved) {
    DescribeNodeCell(table, m.row, m.column, m.subTable);
    sheetlib::CNodeCellTreeElem* c = nullptr;
    // DescribeNodeCell takes no flags, so the saved ones are put back by hand.
    if (t->FindNodeCell(m.row, m.column, c)) c->Flags = m.flags;
  }
  CalcSheetRect();
  InvalidateView();
}

}  // namespace qk_pdt
