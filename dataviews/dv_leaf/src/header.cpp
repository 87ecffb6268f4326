// The column header and the row numbers: their painting (the selected
// column and row sunken, the drop mark, the append symbol), the width drag
// at a column's edge, the optimal width on a double click, the choice of a
// column, the reordering of columns by dragging their titles, the choice
// of a row and the row-height drag at a row's border, and the cursors over
// each zone.
//
// Drags run event by event: the press makes the view hold the mouse, every
// move is held within the drag's range, and the release of the left button
// ends the drag. The line that follows the mouse is drawn across the sheet
// with exclusive-or, so that drawing it again takes it away.
#include <algorithm>
#include <cmath>
#include <string>

#include "dv_leaf/friends.h"
#include "dv_leaf/sheet.h"
#include "menus.h"
#include "views/vscreen.h"

namespace dv_leaf {

namespace {

// The stock contexts of the header's drop mark and of the friend views.
constexpr std::uint32_t kDropMarkContext = 13;
// Text room left and right of a title or a row number.
constexpr std::int32_t kTitleMargin = 4;
// The exclusive-or line.
constexpr vgr::TColor kXorInk = 0xFFFFFF;

// On a press or a release this is the button that changed, on a move it tells whether the left one
// is held; the handlers below use it for all three.
bool LeftPressed(const vcore::TEvent* e) { return (e->Button() & vcore::mbLeft) != 0; }

// Paints with a context's shadows swapped (sunken) for the time of a frame.
void ShadedFrame(vgr::TGContext& look, bool sunken, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                 std::int32_t width) {
  // The shadows are swapped back after the fill and the context is set once more. The callers
  // depend on this: they draw their text right after, without setting a context themselves.
  if (sunken) std::swap(look.TShadow, look.BShadow);
  vgr::SetGContext(&look);
  vgr::ShadedFrameFill(x, y, w, h, width);
  if (sunken) std::swap(look.TShadow, look.BShadow);
  vgr::SetGContext(&look);
}

// A vertical or horizontal exclusive-or line across a view.
void XorLineIn(view::CView* v, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // Each successful InitGC is paired with the DoneGC below; when it fails nothing is drawn and
  // nothing has to be released.
  if (v == nullptr || !v->InitGC()) return;
  // A copy is changed, so the ink and the exclusive-or mode do not leak into the view's own
  // context.
  vgr::TGContext look = *vgr::GetPGraphicsContext();
  look.InkColor = kXorInk;
  look.InkStyle = vgr::isSolid;
  look.InkWidth = 1;
  look.WriteMode = vgr::wmXor;
  vgr::SetGContext(&look);
  vgr::Line(x1, y1, x2, y2);
  v->DoneGC();
}

// Where a point of one view lies in another.
void Between(view::CView* from, view::CView* to, std::int32_t& x, std::int32_t& y) {
  from->ConvertToAbs(x, y);
  to->ConvertToRel(x, y);
}

void SelectSheet(CSheetDataView* s) {
  if (s != nullptr && !s->IsSelected()) s->Select();
}

}  // namespace

// --- The dragged header ------------------------------------------------------------------------------------

void CDraggedColumnView::Init(const vcore::TRect& rect, CColumnView* header, CColumnListElem* column) {
  view::CView::Init(rect);
  Header = header;
  Column = column;
  PGContext = nullptr;
  vgr::TGContext* own = MakeOwnContext(view::gckHeader);
  *own = *header->GetPGContext(header->GCKind);
  // The copy above replaced the flags as well, so the mark that this view owns its context is set
  // again.
  own->Flags |= vgr::gcOwned;
}

void CDraggedColumnView::PaintView() {
  vgr::TGContext look = *GetPGContext(GCKind);
  ShadedFrame(look, false, 0, 0, Rect.w, Rect.h, vcore::HeightOfMenu);
  const CSheetDataView* s = Header != nullptr ? Header->Sheet : nullptr;
  if (Column != nullptr && s != nullptr && s->currentTable != nullptr &&
      (s->currentTable->flags & tfColumnTitles) != 0)
    vgr::OutTextXYWD(kTitleMargin, vcore::HeightOfMenu, Rect.w - 2 * kTitleMargin, Rect.h - 2 * vcore::HeightOfMenu,
                     kNameHigh, Column->title);
}

// --- Column header: painting and hit tests -----------------------------------------------------------------

std::int32_t CColumnView::LeftOf(const CColumnListElem* column) const {
  // LogPos.x counts in units of kLogUnit while column->x is in pixels. With a unit of 8, a
  // LogPos.x of 5 and an x of 100, the column starts at 60. Sheet must not be null.
  return -kLogUnit * Sheet->LogPos.x + column->x;
}

// Finds the column whose right border lies near x. Going backwards lets the later column win where
// the zones of narrow columns overlap. The position counts from 1 and includes hidden columns; it
// is 0 when nothing is found. Hidden and fixed-width columns offer no edge, which also keeps them
// from the width drag and the double click.
CColumnListElem* CColumnView::EdgeAt(std::int32_t x, DWORD& position) {
  position = 0;
  if (Sheet == nullptr || Sheet->currentTable == nullptr) return nullptr;
  // From the last column to the first.
  DWORD n = Sheet->currentTable->columns.count;
  // The count goes down in the loop header, so it stays in step when a column is skipped.
  for (auto* e = Sheet->currentTable->columns.last; e != nullptr; e = e->prev, --n) {
    auto* c = static_cast<CColumnListElem*>(e);
    if (c->Hidden() || (c->contentFlags & cfFixedWidth) != 0) continue;
    const std::int32_t edge = LeftOf(c) + c->width - kEdgeInset;
    if (x >= edge && x < edge + kEdgeZone) {
      position = n;
      return c;
    }
  }
  return nullptr;
}

CColumnListElem* CColumnView::ColumnAtX(std::int32_t x, DWORD& position) {
  position = 0;
  if (Sheet == nullptr || Sheet->currentTable == nullptr) return nullptr;
  DWORD n = 0;
  for (CColumnListElem* c : Elems<CColumnListElem>(Sheet->currentTable->columns)) {
    ++n;
    if (c->Hidden()) continue;
    const std::int32_t left = LeftOf(c);
    // The range leaves out its right end, so a point on the border of two columns belongs to the
    // right one alone.
    if (x >= left && x < left + c->width) {
      position = n;
      return c;
    }
  }
  return nullptr;
}

void CColumnView::PaintView() {
  vgr::TGContext look = *GetPGContext(GCKind);
  // Both looks are local copies. The drop mark takes over font and justification, so a marked
  // title keeps its place and only the colouring changes.
  vgr::TGContext mark = *vcore::GCArray(kDropMarkContext);
  mark.Font = look.Font;
  mark.TextJustify = look.TextJustify;
  const std::int32_t frame = vcore::HeightOfMenu;
  CTableListElem* t = Sheet != nullptr ? Sheet->currentTable : nullptr;
  if (t == nullptr || t->columns.IsEmpty()) {
    ShadedFrame(look, false, 0, 0, Rect.w, Rect.h, frame);
    return;
  }
  // Starts at the scrolled left end of the table, so the filling frame below begins in the right
  // place even if all columns are hidden.
  std::int32_t right = -kLogUnit * Sheet->LogPos.x;
  DWORD position = 0;
  for (CColumnListElem* c : Elems<CColumnListElem>(t->columns)) {
    ++position;
    if (c->Hidden()) continue;
    const std::int32_t left = LeftOf(c);
    right = left + c->width;
    // Columns wholly to the left of the view are passed over but still counted, since position is
    // compared with selColumn.
    if (right >= 0) {
      vgr::TGContext& g = (c->stateFlags & csDropMark) != 0 ? mark : look;
      ShadedFrame(g, position == Sheet->selColumn, left, 0, c->width, Rect.h, frame);
      if ((t->flags & tfColumnTitles) != 0)
        vgr::OutTextXYWD(left + kTitleMargin, frame, c->width - 2 * kTitleMargin, Rect.h - 2 * frame, kNameHigh,
                         c->title);
    }
    if (right > Rect.w) break;
  }
  // The space after the last column is filled with one raised frame, which carries the drop mark
  // when the dragged column would go to the end.
  if (right < Rect.w) ShadedFrame(DropAtEnd ? mark : look, false, right, 0, Rect.w - right, Rect.h, frame);
  vgr::SetGContext(GetPGContext(GCKind));
}

// --- Column header: input ------------------------------------------------------------------------------------

void CColumnView::ShowCursor(std::int32_t x) {
  DWORD position = 0;
  // The edge is asked first, as in the press handling, so the cursor shows what a press would do.
  // A column found by ColumnAtX also proves that Sheet and its table exist, so the flag test needs
  // no check of its own.
  if (EdgeAt(x, position) != nullptr) {
    vgr::SetStockMouse(vgr::smColumnWidth);
  } else if (ColumnAtX(x, position) != nullptr && (Sheet->currentTable->flags & tfMovableColumns) != 0) {
    if (!vgr::SetResourceMouse(dv_leaf_::Module(), kColumnCursorId)) vgr::SetStockMouse(vgr::smArrow);
  } else {
    vgr::SetStockMouse(vgr::smArrow);
  }
}

// Mouse events are handled here only while there is a table; the rest goes to the base class. A
// press is tried in this order: double click on an edge, right button, width drag, choice of a
// column.
void CColumnView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  const std::uint32_t kind = event->Kind;
  CTableListElem* t = Sheet != nullptr ? Sheet->currentTable : nullptr;
  if (t == nullptr || (kind & vcore::evMouse) == 0) {
    view::CNodeView::ReceiveEvent(event);
    return;
  }
  const std::int32_t x = event->X();
  if ((kind & vcore::evMouseDown) != 0) {
    SelectSheet(Sheet);
    DWORD position = 0;
    CColumnListElem* edge = EdgeAt(x, position);
    // A double click comes before the width drag because both start on an edge. The column returns
    // to its optimal width, and ColumnsChanged lets the sheet work out the layout.
    if (edge != nullptr && (event->DoubleClickButtons() & vcore::mbLeft) != 0) {
      edge->widthMode = wmOptimal;
      edge->stateFlags &= ~csUserWidth;
      Sheet->ColumnsChanged();
    } else if ((event->Button() & vcore::mbRight) != 0) {
      CColumnListElem* c = ColumnAtX(x, position);
      if (c != nullptr && (c->contentFlags & cfNoMenu) == 0) RunColumnMenu(*this, c, position);
    } else if (edge != nullptr && LeftPressed(event)) {
      BeginWidthDrag(edge, x);
    } else if (LeftPressed(event)) {
      CColumnListElem* c = ColumnAtX(x, position);
      if (c != nullptr) {
        if ((t->flags & tfColumnSelect) != 0 && (c->contentFlags & cfNotSelectable) == 0)
          Sheet->SelColumnNumber(position);
        // The press only remembers the column and the place; the reordering starts with a later
        // move. This happens for columns that cannot be selected too, since moving has its own
        // flag.
        dragColumn_ = c;
        lastX_ = x;
      }
    }
    StopEvent(event);
    return;
  }
  if ((kind & vcore::evMouseMove) != 0) {
    if (drag_ == TDrag::kWidth) {
      const std::int32_t held = std::clamp(x, minX_, maxX_);
      // When the held position has not changed nothing is drawn, which spares flicker. Otherwise
      // the line is drawn at the old place to erase it and then at the new one.
      if (held != lineX_) {
        XorLine(lineX_);
        lineX_ = held;
        XorLine(lineX_);
      }
    } else if (drag_ == TDrag::kColumn) {
      FollowColumnDrag(x);
    } else if (LeftPressed(event) && dragColumn_ != nullptr && (t->flags & tfMovableColumns) != 0 && x != lastX_) {
      BeginColumnDrag(dragColumn_, x);
    } else {
      ShowCursor(x);
    }
    StopEvent(event);
    return;
  }
  if ((kind & vcore::evMouseUp) != 0 && LeftPressed(event)) {
    if (drag_ == TDrag::kWidth) EndWidthDrag();
    else if (drag_ == TDrag::kColumn) EndColumnDrag();
    // Cleared after the end methods because EndColumnDrag still reads it; it also forgets a press
    // that never became a drag.
    dragColumn_ = nullptr;
    StopEvent(event);
    return;
  }
  view::CNodeView::ReceiveEvent(event);
}

// The mouse position is in header coordinates but the line belongs to the sheet, so x is converted
// first. The line covers the sheet's full height, so the converted y is not needed.
void CColumnView::XorLine(std::int32_t x) {
  std::int32_t sx = x, sy = 0;
  Between(this, Sheet, sx, sy);
  XorLineIn(Sheet, sx, 0, sx, Sheet->Rect.h - 1);
}

void CColumnView::BeginWidthDrag(CColumnListElem* column, std::int32_t x) {
  drag_ = TDrag::kWidth;
  dragColumn_ = column;
  startX_ = lineX_ = x;
  // The column cannot become narrower than its minimum, and the line stays in the view.
  minX_ = x - std::max(0, column->width - column->minWidth);
  // The outer max keeps the upper limit from falling below the lower one, which std::clamp
  // requires.
  maxX_ = std::max(minX_, Rect.w - 1);
  BeginCaptureMouse();
  XorLine(lineX_);
}

// The line is erased and the drag state reset before the early return, so a drag without a result
// leaves nothing behind.
void CColumnView::EndWidthDrag() {
  XorLine(lineX_);
  EndCaptureMouse();
  drag_ = TDrag::kNone;
  const std::int32_t d = lineX_ - startX_;
  CColumnListElem* c = dragColumn_;
  dragColumn_ = nullptr;
  CTableListElem* t = Sheet->currentTable;
  if (d == 0 || c == nullptr || t == nullptr) return;
  // The width, the places of all later columns and the total have to change together, as painting
  // and hit tests use the stored x. A line dragged from 200 to 230 makes the column 30 wider and
  // moves its followers 30 to the right.
  c->width += d;
  c->userWidth = c->width;
  c->widthMode = wmUser;
  c->stateFlags &= ~csUserWidth;
  for (auto* e = c->next; e != nullptr; e = e->next) static_cast<CColumnListElem*>(e)->x += d;
  t->totalWidth += d;
  // The sheet's logical width is counted in kLogUnit, not in pixels.
  Sheet->NewLogDim({t->totalWidth / kLogUnit, Sheet->LogDim.y});
  InvalidateView();
  Sheet->InvalidateView();
}

// All changes of csDropMark in the header go through here, so at most one column is marked and
// marked_ always names it. Null only clears the mark.
void CColumnView::SetMark(CColumnListElem* column) {
  if (marked_ != nullptr) marked_->stateFlags &= ~csDropMark;
  marked_ = column;
  if (marked_ != nullptr) marked_->stateFlags |= csDropMark;
}

void CColumnView::BeginColumnDrag(CColumnListElem* column, std::int32_t x) {
  CTableListElem* t = Sheet->currentTable;
  // The selected column is remembered by its handle because its index may change with the new
  // order.
  selectedHandle_ = Sheet->GetColumnHandleByIndex(t->handle, Sheet->selColumn);
  Sheet->HideCellEditor(false);
  drag_ = TDrag::kColumn;
  dragColumn_ = column;
  dragged_ = new CDraggedColumnView;
  dragged_->Init({LeftOf(column), 0, column->width, Rect.h}, this, column);
  // Registered as the first child, and made before the capture begins, so that the copy of the
  // title can follow the mouse.
  RegisterFirst(dragged_);
  dragged_->Show();
  BeginCaptureMouse();
  vgr::SetStockMouse(vgr::smCross);
  // lastX_ still holds the place of the press, so this first call moves the copy by the whole
  // distance covered since then.
  FollowColumnDrag(x);
}

void CColumnView::FollowColumnDrag(std::int32_t x) {
  if (dragged_ == nullptr) return;
  // The copy moves by the difference to the last mouse position and keeps its height in the
  // header, so the grip point within the title stays the same.
  dragged_->MoveView(dragged_->Rect.x + x - lastX_, dragged_->Rect.y);
  lastX_ = x;
  // The column under the dragged header's top-left corner.
  const std::int32_t cx = dragged_->Rect.x, cy = dragged_->Rect.y + 1;
  DWORD position = 0;
  CColumnListElem* under = cy >= 0 && cy < Rect.h ? ColumnAtX(cx, position) : nullptr;
  if (under != nullptr) {
    DropAtEnd = false;
    // Over its own old place the dragged column gets no mark, and releasing there changes nothing.
    if (under != marked_) SetMark(under != dragColumn_ ? under : nullptr);
  } else if (marked_ != nullptr) {
    SetMark(nullptr);
    DropAtEnd = cx >= 0 && cx < Rect.w && cy >= 0 && cy < Rect.h;
  }
  InvalidateView();
}

// A column normally goes in front of the marked one. If it stands directly before the mark, that
// would change nothing, so it goes behind it. With A B C D, B dropped on C gives A C B D, and D
// dropped on B gives A D B C.
void CColumnView::EndColumnDrag() {
  CTableListElem* t = Sheet->currentTable;
  CColumnListElem* d = dragColumn_;
  if (dragged_ != nullptr) {
    dragged_->Done();
    delete dragged_;
    dragged_ = nullptr;
  }
  EndCaptureMouse();
  drag_ = TDrag::kNone;
  bool moved = false;
  vlist::CBList& list = t->columns;
  if (marked_ != nullptr && marked_ != d) {
    CColumnListElem* m = marked_;
    // Must be read before the removal, which unlinks the column from its neighbour.
    const bool follows = d->next == m;
    list.Locate(d);
    list.Remove();
    // Behind the marked column means before its successor, or at the end of the list when it has
    // none.
    if (follows && m->next != nullptr) {
      list.Locate(m->next);
      list.Insert(d);
    } else if (follows) {
      list.Append(d);
    } else {
      list.Locate(m);
      list.Insert(d);
    }
    moved = true;
  } else if (DropAtEnd && list.last != d) {
    list.Locate(d);
    list.Remove();
    list.Append(d);
    moved = true;
  }
  SetMark(nullptr);
  DropAtEnd = false;
  if (moved) {
    DWORD n = 0;
    // Positions start at 1 and include hidden columns, the same count that EdgeAt and ColumnAtX
    // report.
    for (CColumnListElem* c : Elems<CColumnListElem>(list)) c->position = ++n;
    Sheet->UpdateTable(t->handle);
    // The selection follows the column it was on.
    const DWORD at = Sheet->GetColumnIndexByHandle(t->handle, selectedHandle_);
    const DWORD kind = t->state & tsSelectionKinds;
    if (at != 0 && kind == tsColumnSelected) Sheet->SelColumnNumber(at);
    else if (at != 0 && kind == tsCellSelected) Sheet->SelCellNumber(Sheet->selRow, at);
  }
  InvalidateView();
  vgr::SetStockMouse(vgr::smArrow);
}

// When the header goes away in the middle of a drag, the copy of the title is still a child of it
// and is taken down before the base class finishes.
void CColumnView::Done() {
  if (dragged_ != nullptr) {
    dragged_->Done();
    delete dragged_;
    dragged_ = nullptr;
  }
  drag_ = TDrag::kNone;
  view::CNodeView::Done();
}

// --- Row numbers ---------------------------------------------------------------------------------------------

void CNumberView::PaintView() {
  vgr::TGContext look = *GetPGContext(GCKind);
  const std::int32_t frame = vcore::HeightOfMenu;
  CTableListElem* t = Sheet != nullptr ? Sheet->currentTable : nullptr;
  const std::int64_t rows = Sheet != nullptr ? Sheet->RowCount() : 0;
  const std::int32_t rh = Sheet != nullptr ? Sheet->rowHeight : 0;
  // Without a table, rows or a usable row height the whole view becomes one raised frame; this
  // also keeps the loop below from running with a step of 0.
  if (t == nullptr || rows == 0 || rh <= 0 || Sheet->LogSize.y <= 0) {
    ShadedFrame(look, false, 0, 0, Rect.w, Rect.h, frame);
    return;
  }
  const std::int64_t first = Sheet->LogPos.y;
  // One row more than LogSize.y is taken in for a row cut off at the bottom. With LogPos.y 10,
  // LogSize.y 5 and 100 rows, the numbers 11 to 16 are painted.
  const std::int64_t last = std::min<std::int64_t>(first + Sheet->LogSize.y, rows - 1);
  std::int32_t y = 0;
  const std::int32_t textD = vgr::GetTextD(look.Font);
  for (std::int64_t i = first; i <= last; ++i, y += rh) {
    const DWORD number = DWORD(i + 1);
    ShadedFrame(look, number == Sheet->selRow, 0, y, Rect.w, rh, frame);
    // The append row shows the symbol in place of its number, even when row numbers are switched
    // off.
    if (number == rows && (t->flags & tfAppendRow) != 0) {
      // The append symbol: a star of four strokes through the centre.
      const double h = std::min(Rect.w - 4 * frame, textD - 4 * frame) / 2.0;
      const std::int32_t hi = std::int32_t(h);
      const std::int32_t a = frame + 4, b = y + 2 * frame;
      // Pulls the ends of the slanted strokes in so that they are about as long as the straight
      // ones. For h = 10 the inset is 10 - 7 = 3, and the slanted strokes run from 3 to 17 instead
      // of 0 to 20.
      const std::int32_t k = hi - std::int32_t(h * std::sin(M_PI / 4));
      vgr::TGContext ink = look;
      ink.InkColor = look.TextColor;
      ink.InkStyle = vgr::isSolid;
      ink.InkWidth = 1;
      vgr::SetGContext(&ink);
      if (hi > 0) {
        vgr::Line(a, b + hi, a + 2 * hi, b + hi);
        vgr::Line(a + hi, b, a + hi, b + 2 * hi);
        vgr::Line(a + k, b + k, a + 2 * hi - k, b + 2 * hi - k);
        vgr::Line(a + k, b + 2 * hi - k, a + 2 * hi - k, b + k);
      }
      vgr::SetGContext(&look);
    } else if ((t->flags & tfRowNumbers) != 0) {
      const std::string text = std::to_string(number);
      vgr::OutTextXYWD(frame + kTitleMargin, y + frame, Rect.w - 2 * (frame + kTitleMargin), Rect.h - 2 * frame,
                       std::uint32_t(text.size()), text.c_str());
    }
  }
  // The part below the last row is filled with a single raised frame.
  if (y < Rect.h) ShadedFrame(look, false, 0, y, Rect.w, Rect.h - y, frame);
  vgr::SetGContext(GetPGContext(GCKind));
}

// Gives the border near y as the number of visible rows above it, not as a table row number; 0
// means none. With a row height of 20 and a kEdgeZone of 4, y from 39 to 42 gives 2 and 43 gives
// 0. The whole zone has to fit into the view.
DWORD CNumberView::BorderAt(std::int32_t y) const {
  const std::int32_t rh = Sheet != nullptr ? Sheet->rowHeight : 0;
  if (rh <= 0 || y < rh - 1) return 0;
  const std::int32_t n = (y + 1) / rh;
  const std::int32_t top = n * rh - 1;
  return y < top + kEdgeZone && top + kEdgeZone <= Rect.h ? DWORD(n) : 0;
}

// The counterpart of the header's line: y is converted to the sheet, and the line runs over its
// full width.
void CNumberView::XorLine(std::int32_t y) {
  std::int32_t sx = 0, sy = y;
  Between(this, Sheet, sx, sy);
  XorLineIn(Sheet, 0, sy, Sheet->Rect.w - 1, sy);
}

void CNumberView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr) return;
  const std::uint32_t kind = event->Kind;
  CTableListElem* t = Sheet != nullptr ? Sheet->currentTable : nullptr;
  if (t == nullptr || (kind & vcore::evMouse) == 0) {
    view::CView::ReceiveEvent(event);
    return;
  }
  const std::int32_t y = event->Y;
  if ((kind & vcore::evMouseMove) != 0) {
    if (dragging_) {
      const std::int32_t held = std::clamp(y, minY_, maxY_);
      if (held != lineY_) {
        XorLine(lineY_);
        lineY_ = held;
        XorLine(lineY_);
      }
    } else {
      vgr::SetStockMouse(BorderAt(y) != 0 ? vgr::smRowHeight : vgr::smArrow);
    }
    StopEvent(event);
    return;
  }
  if ((kind & vcore::evMouseDown) != 0) {
    SelectSheet(Sheet);
    StopEvent(event);
    // The other buttons only select the sheet.
    if (!LeftPressed(event)) return;
    const DWORD border = BorderAt(y);
    if (border == 0) {
      if ((t->flags & tfRowSelect) != 0 && Sheet->rowHeight > 0 && y >= 0)
        Sheet->SelRowNumber(DWORD(Sheet->LogPos.y + y / Sheet->rowHeight + 1));
      return;
    }
    // The row-height drag: the row keeps at least its font's height.
    dragging_ = true;
    startY_ = lineY_ = y;
    const std::int32_t rowTop = std::int32_t(border - 1) * Sheet->rowHeight;
    // For border 2, a row height of 20 and text of 13 the limit is 20 + 13 + 3 = 36. The min with
    // y keeps the starting place within the range, so the line does not jump on the first move.
    minY_ = std::min(y, rowTop + vgr::GetTextD(Sheet->SheetFont()) + 3);
    maxY_ = std::max(minY_, Rect.h - 1);
    BeginCaptureMouse();
    XorLine(lineY_);
    return;
  }
  if ((kind & vcore::evMouseUp) != 0 && dragging_ && LeftPressed(event)) {
    // Drawn once more to erase the line before the sheet is changed and painted again.
    XorLine(lineY_);
    EndCaptureMouse();
    dragging_ = false;
    const std::int32_t d = lineY_ - startY_;
    StopEvent(event);
    if (d == 0) return;
    // The distance is measured at one border, but the height applies to the sheet's rows as a
    // whole: 20 with a drag of 5 makes them 25, so the border taken at row 2 ends up 10 lower.
    Sheet->SetRowMode(rmUser, Sheet->rowHeight + d);
    InvalidateView();
    Sheet->InvalidateView();
    return;
  }
  view::CView::ReceiveEvent(event);
}

void CNumberView::Done() {
  // The mouse is given back if the view goes away during a drag; otherwise it would stay held by a
  // view that is finished.
  if (dragging_) EndCaptureMouse();
  dragging_ = false;
  view::CView::Done();
}

}  // namespace dv_leaf
