// The header views of a table in a window of its own (dv_grid/headview.h)
// and the table's InitFriendView, which lays them out with the corner
// pieces around the cells.
#include "dv_grid/headview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dv_grid/areas.h"
#include "dv_grid/smallviews.h"
#include "dv_grid/tableview.h"
#include "views/vgr.h"
#include "views/vscreen.h"
#include "view_input.h"

namespace dv_grid {

namespace {

// Used for measuring the row numbers and for painting them. Both have to take the same context, or
// the header's width would not fit its text.
constexpr std::uint32_t kHeadContext = 34;
// The shadows of a locked title's button (Windows colour values).
constexpr std::uint32_t kTitleDark = 0x8080FF;
// In these values red is the lowest byte: both are full red, with 80 and C0 of green and blue, so
// this one is the paler.
constexpr std::uint32_t kTitleLight = 0xC0C0FF;
// Room the row number needs beside its button's edges.
constexpr std::int32_t kRowTextX = 4;
// Measured across, this is the 4 on the left from kRowTextX and 4 more on the right. PaintButton
// also uses it as the spare height a row number needs to be drawn unclipped.
constexpr std::int32_t kRowTextRoom = 8;
constexpr std::int32_t kColTextRoom = 4;
constexpr std::int32_t kTextY = 1;
// A button of this size or less is drawn without text.
constexpr std::int32_t kMinTextRoom = 4;
// The row header is never narrower than four digits need.
constexpr int kRowDigitsShown = 4;

// The row header's width for rows rows: the widest row number whole in
// the header's font, with its room beside the button's edges.
std::int32_t RowNumbersWidth(std::int32_t rows) {
  // Counts by dividing: 12345 goes through 1234, 123, 12 and 1, which gives 5 digits. A table of
  // 99 rows gives 2 and is raised to 4 by the minimum below, so the sample is never empty.
  int digits = 1;
  for (std::int32_t n = rows; n >= 10; n /= 10) ++digits;
  const std::string sample(std::size_t(std::max(digits, kRowDigitsShown)), '9');
  // The same fallback as in PaintButton, so the measured font is the painted one also when the
  // context has none.
  const vgr::HFONT shown = vcore::GCArray(kHeadContext)->Font;
  const vgr::HFONT font = shown != nullptr ? shown : vgr::DefaultFont();
  // GetTextW takes the index of the last character, not the length: 3 for "9999".
  return vgr::GetTextW(font, std::uint32_t(sample.size()) - 1, sample.c_str()) + kRowTextRoom;
}

}  // namespace

// Takes two copies of the shared context. gc_ is the one painting changes, look_ keeps the
// original font and colours to start from for each button. Both are ready before the base Init, in
// case it asks for a context.
void CHeadView::Init(const vcore::TRect& rect, CTableView* table, bool horizontal) {
  look_ = *vcore::GCArray(kHeadContext);
  gc_ = look_;
  gc_.Flags = vgr::gcOwned;
  table_ = table;
  horizontal_ = horizontal;
  view::CNodeView::Init(rect);
  // Cleared after the base Init, so it stays cleared whatever the base sets.
  Options &= ~view::ofSelectable;
}

// The table is let go first; painting, hit testing and event handling test table_ and do nothing
// from then on.
void CHeadView::Done() {
  table_ = nullptr;
  view::CNodeView::Done();
}

vgr::TGContext* CHeadView::GetPGContext(std::uint32_t kind) {
  return kind == view::gckDefault ? &gc_ : view::CNodeView::GetPGContext(kind);
}

// --- Painting ----------------------------------------------------------------------------------------

void CHeadView::PaintButton(bool pressed, std::int32_t index) {
  // Expects the paint context to be entered already, as PaintView and PaintViewButton do. Nothing
  // is drawn while the table prints.
  if (table_ == nullptr || table_->Printing()) return;
  CTableView& v = *table_;
  // The end is exclusive: with TitleCol 0 and TitleCols 2 the columns 0 and 1 are titles.
  const bool title = horizontal_ ? (v.TitleCol <= index && index < v.TitleCols)
                                 : (v.TitleRow <= index && index < v.TitleRows);
  const std::int32_t first = horizontal_ ? v.LogPos.x : v.LogPos.y;
  const std::int32_t shown = horizontal_ ? v.LogSize.x : v.LogSize.y;
  // Locked titles stay in view however far the table is scrolled, so the test is for the others.
  // The last index is included: from position 10 with 5 shown, 10 to 15 are accepted, which covers
  // one that is cut off at the edge.
  if (!title && (index < first || index > first + shown)) return;
  const sw_dlg::CElemSize& sizes = horizontal_ ? v.ColSize : v.RowSize;
  const std::int32_t size = sizes.GetSize(std::uint32_t(index));
  // A hidden column or row has size 0 and gets no button.
  if (size == 0) return;
  // The table's positions count in the grid line, so the button starts one line's width earlier
  // than the cell.
  const std::int32_t at = horizontal_ ? v.GetXPos(index) - v.VGridWidth : v.GetYPos(index) - v.HGridWidth;
  std::uint32_t top = look_.TShadow, bottom = look_.BShadow, paper = look_.PaperColor;
  // A title's paper has the same colour as its dark edge, so just the light edge stands out: at
  // the bottom normally, at the top when pressed.
  if (title) {
    paper = kTitleDark;
    top = pressed ? kTitleLight : kTitleDark;
    bottom = pressed ? kTitleDark : kTitleLight;
  } else if (pressed) {
    std::swap(top, bottom);
  }
  vgr::SetGCTShadow(top);
  vgr::SetGCBShadow(bottom);
  vgr::SetGCPaperColor(paper);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCWriteMode(vgr::wmPaint);
  const std::int32_t x = horizontal_ ? at : 0, y = horizontal_ ? 0 : at;
  const std::int32_t w = horizontal_ ? size : Rect.w, h = horizontal_ ? Rect.h : size;
  vgr::Rectangle(x, y, w, h);
  vgr::ShadedFrame(x, y, w, h, 1);
  char text[16] = {};
  if (horizontal_) {
    char name[3] = {};
    sw_dlg::GetColName(index, name);
    std::snprintf(text, sizeof text, "%s", name);
  } else {
    // Rows count from 0 inside and from 1 on screen, so the last number equals Rows, the value
    // RowNumbersWidth measures for.
    std::snprintf(text, sizeof text, "%d", index + 1);
  }
  const vgr::HFONT font = look_.Font != nullptr ? look_.Font : vgr::DefaultFont();
  vgr::SetGCFont(font);
  vgr::SetGCTextColor(look_.TextColor);
  vgr::SetGCTextJustify(0);
  const std::uint32_t high = std::uint32_t(std::strlen(text)) - 1;
  const std::int32_t tw = vgr::GetTextW(font, high, text), th = vgr::GetTextD(font);
  // A column name is centred. In a button 60 wide a name of 20 starts 20 in; in one 20 wide a name
  // of 30 starts at -5 and is clipped equally at both ends.
  if (horizontal_) {
    if (tw + kColTextRoom < w) vgr::OutTextXY(x + (w - tw) / 2, kTextY, high, text);
    else if (w > kMinTextRoom) vgr::OutTextXYClip(x + (w - tw) / 2, kTextY, x, y, w, h, high, text);
  } else {
    if (th + kRowTextRoom < h) vgr::OutTextXY(kRowTextX, y + (h - th) / 2, high, text);
    // Clipped to the button's height only: the header is as wide as the
    // widest number needs.
    else if (h > kMinTextRoom) vgr::OutTextXYClip(kRowTextX, y + (h - th) / 2, x, y, w, h, high, text);
  }
}

// Paints the bare header, then the locked titles, then the scrolled part, and the current column
// or row last, over its unpressed button.
void CHeadView::PaintView() {
  if (table_ == nullptr) return;
  CTableView& v = *table_;
  const vgr::TContextHold hold = vgr::EnterPaintContext(&gc_);
  vgr::SetGCSolidPaper(true);
  vgr::SetGCPaperColor(look_.PaperColor);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  const std::int32_t count = horizontal_ ? v.Cols : v.Rows;
  const std::int32_t titleFirst = horizontal_ ? v.TitleCol : v.TitleRow;
  const std::int32_t titleEnd = horizontal_ ? v.TitleCols : v.TitleRows;
  const std::int32_t first = horizontal_ ? v.LogPos.x : v.LogPos.y;
  const std::int32_t shown = horizontal_ ? v.LogSize.x : v.LogSize.y;
  const std::int32_t actual = horizontal_ ? v.ActualCol : v.ActualRow;
  for (std::int32_t i = titleFirst; i < titleEnd && i < count; ++i) PaintButton(false, i);
  // Starts behind the titles when the scroll position lies among them, so no title is painted
  // twice. With position 0 and titles ending at 2 it begins at 2.
  for (std::int32_t i = std::max(first, titleEnd); i <= first + shown && i < count; ++i) PaintButton(false, i);
  // A current index that is scrolled out of view needs no test here, as PaintButton turns it down.
  if (actual >= 0 && actual < count) PaintButton(true, actual);
  vgr::LeavePaintContext(hold);
}

// Repaints one button outside a full paint, so it opens and closes the graphics context itself.
// The index is the table's current one at the time of the call: to move the pressed look, release
// before ActualCol or ActualRow changes and press afterwards.
void CHeadView::PaintViewButton(bool pressed) {
  if (table_ == nullptr || !InitGC()) return;
  const vgr::TContextHold hold = vgr::EnterPaintContext(&gc_);
  PaintButton(pressed, horizontal_ ? table_->ActualCol : table_->ActualRow);
  vgr::LeavePaintContext(hold);
  DoneGC();
}

// --- The mouse ---------------------------------------------------------------------------------------

std::int32_t CHeadView::HitBorder(std::int32_t pos, std::int32_t& edge) {
  // Returns the column or row whose far border lies within kBorderGrip of pos, with that border in
  // edge, or -1. Edge is also changed on a miss, so it counts only with a result of 0 or more.
  if (table_ == nullptr) return -1;
  CTableView& v = *table_;
  const sw_dlg::CElemSize& sizes = horizontal_ ? v.ColSize : v.RowSize;
  const std::int32_t count = horizontal_ ? v.Cols : v.Rows;
  const std::int32_t titleEnd = horizontal_ ? v.TitleCols : v.TitleRows;
  const std::int32_t titleSize = horizontal_ ? v.TitleWidth : v.TitleHeight;
  std::int32_t i = horizontal_ ? v.LogPos.x : v.LogPos.y;
  edge = titleSize;
  // The walk starts in one of two places: at 0 with the first title, or at the titles' end with
  // the first scrolled element. With titles 100 wide and a first scrolled column of 60, that
  // column's border lies at 160.
  if (titleEnd > 0 && pos <= titleSize) {
    i = horizontal_ ? v.TitleCol : v.TitleRow;
    edge = 0;
  }
  for (; i < count; ++i) {
    // A hidden element adds nothing to edge, so the visible one before it, tested first, is the
    // one that is found.
    edge += sizes.GetSize(std::uint32_t(i));
    if (pos >= edge - kBorderGrip && pos <= edge + kBorderGrip) return i;
    // The position lies inside this element, away from its far border, and later borders are
    // further off still.
    if (pos < edge) return -1;
  }
  return -1;
}

std::int32_t CHeadView::IndexAt(std::int32_t pos) {
  CTableView& v = *table_;
  const std::int32_t last = (horizontal_ ? v.Cols : v.Rows) - 1;
  // A position outside the cells gives the nearest valid index. In an empty table last is -1, and
  // the upper limit is raised to 0, since clamp needs limits in order.
  return std::clamp(horizontal_ ? v.GetAbsCol(pos) : v.GetAbsRow(pos), 0, std::max(last, 0));
}

// Runs the whole drag of a border in a loop of its own, then stores the new size and brings
// everything that depends on it up to date: title size, page breaks, shown cells, frames and the
// edit line's label.
void CHeadView::Resize(std::int32_t index, std::int32_t edge) {
  CTableView& v = *table_;
  sw_dlg::CElemSize& sizes = horizontal_ ? v.ColSize : v.RowSize;
  const std::int32_t size = sizes.GetSize(std::uint32_t(index));
  // The lowest position leaves a size of 1, so a drag cannot hide a column. With the border at 160
  // and a size of 60 low is 101, and a position of 180 gives 180 - 101 + 1 = 80.
  const std::int32_t low = edge - size + 1;
  const std::int32_t high = (horizontal_ ? Rect.w : Rect.h) - 1;
  // The upper limit is raised to low when the view ends before it, so the limits stay in order.
  auto clampPos = [&](const vcore::TEvent& e) { return std::clamp(horizontal_ ? e.X() : e.Y, low, std::max(low, high)); };
  auto show = [&](std::int32_t pos) {
    v.PaintShiftLine(edge, pos, !horizontal_);
    if (v.PEditLine != nullptr) v.PEditLine->ShowColumnWidth(pos - low + 1, horizontal_ ? 0 : 1);
  };
  {
    // The mouse range is in absolute coordinates, so the view's origin is added. It has to be
    // lifted again by FreeMouseRange after the loop.
    std::int32_t x = 0, y = 0;
    ConvertToAbs(x, y);
    if (horizontal_) vcore::SetMouseRange(x + low, y, std::max(high - low + 1, 1), Rect.h);
    else vcore::SetMouseRange(x, y + low, Rect.w, std::max(high - low + 1, 1));
  }
  std::int32_t pos = edge;
  show(pos);
  {
    CInputHold hold(*this);
    vcore::TEvent e;
    while (NextViewEvent(*this, e) && e.Kind != vcore::evMouseUp) {
      if (e.Kind != vcore::evMouseMove) continue;
      const std::int32_t next = clampPos(e);
      if (next == pos) continue;
      // The call at the old position takes the line away, the one after it draws the line at the
      // new position.
      show(pos);
      pos = next;
      show(pos);
    }
    if (e.Kind == vcore::evMouseUp) pos = clampPos(e);
  }
  show(pos);
  vcore::FreeMouseRange();
  const std::int32_t diff = pos - edge;
  const std::int32_t width = size + diff;
  const std::uint32_t layer = std::uint32_t(v.ActualLayer);
  // The size is stored first, so the frame list works with the new sizes and is told the
  // difference beside them.
  auto setSize = [&](std::int32_t i, std::int32_t d) {
    sizes.SetSize(std::uint32_t(i), std::uint16_t(sizes.GetSize(std::uint32_t(i)) + d));
    if (horizontal_) v.FrameList.IncXElem(v.ColSize, layer, std::uint32_t(i), d);
    else v.FrameList.IncYElem(v.RowSize, layer, std::uint32_t(i), d);
  };
  if (diff != 0) setSize(index, diff);
  const std::uint32_t whole = horizontal_ ? stMarkCols : stMarkRows;
  sw_dlg::TTableArea area;
  // With whole columns or rows marked, the new size goes to the entire first area when the dragged
  // one belongs to it. With columns 2 to 5 marked, dragging 3 to a width of 80 sets 2, 4 and 5 to
  // 80 as well; hidden ones keep their 0.
  if ((v.State & whole) && v.SelectAreas.GetFirstArea(area)) {
    const std::int32_t a = horizontal_ ? area.firstCol : area.firstRow;
    const std::int32_t b = horizontal_ ? area.lastCol : area.lastRow;
    if (index >= a && index <= b)
      for (std::int32_t i = a; i <= b; ++i) {
        const std::int32_t d = width - sizes.GetSize(std::uint32_t(i));
        if (i != index && d != 0 && sizes.GetSize(std::uint32_t(i)) != 0) setSize(i, d);
      }
  }
  // The scrolled part starts where the titles end, and HitBorder counts from there, so the titles'
  // total is taken anew when one of them changes size.
  if (horizontal_ && index >= v.TitleCol && index < v.TitleCols)
    v.TitleWidth = v.ColSize.GetAbsDist(std::uint32_t(v.TitleCol), std::uint32_t(v.TitleCols));
  if (!horizontal_ && index >= v.TitleRow && index < v.TitleRows)
    v.TitleHeight = v.RowSize.GetAbsDist(std::uint32_t(v.TitleRow), std::uint32_t(v.TitleRows));
  // The selected frame's handles go while the layout changes and come back
  // where the frame now lies (a graph area being drawn follows the cells
  // with the frames, in RecalcFrames).
  v.HidePoints();
  // From here on the steps read the new sizes, so they have to follow the changes above.
  if (horizontal_) v.CalcColPageBreaks(v.ActualLayer);
  else v.CalcRowPageBreaks(v.ActualLayer);
  vdata::TLogCoord logSize{};
  v.CalcLogSize(v.Rect.w, v.Rect.h, logSize);
  v.NewLogSize(logSize);
  v.RecalcFrames(v.FrameList, v.LogPos, false);
  InvalidateView();
  v.InvalidateView();
  // A border put back where it was does not mark the table as modified.
  if (diff != 0) v.PaintModified(true);
  v.ShowPoints();
  if (v.PToolBox != nullptr && v.PEditLine != nullptr) {
    // During the drag the label showed the size; now it gets its usual contents back.
    v.PEditLine->UpdateAddressLabel();
    v.PEditLine->InvalidateView();
    if (v.PEditLine->Box() != nullptr) v.PEditLine->Box()->PushText();
  }
}

// Marks whole columns or rows from a press, then follows the drag until the button is released.
// Shift extends the first area, Ctrl adds another one, and a plain press starts afresh.
void CHeadView::MarkWhole(vcore::TEvent* event) {
  CTableView& v = *table_;
  const std::int32_t lastOther = (horizontal_ ? v.Rows : v.Cols) - 1;
  // Sorts the two ends, so the anchor may lie on either side, and spans the other direction
  // completely.
  auto areaOf = [&](std::int32_t a, std::int32_t b) {
    sw_dlg::TTableArea area;
    if (horizontal_) sw_dlg::MakeTArea(area, 0, std::min(a, b), lastOther, std::max(a, b));
    else sw_dlg::MakeTArea(area, std::min(a, b), 0, std::max(a, b), lastOther);
    return area;
  };
  const std::uint32_t mods = vcore::FoldShift(event->Info);
  const bool extend = (mods & vcore::kcShift) != 0;
  const bool add = (mods & vcore::kcCtrl) != 0;
  std::int32_t index = IndexAt(horizontal_ ? event->X() : event->Y);
  std::int32_t anchor = index;
  vgr::SetStockMouse(kMarkMouse);
  sw_dlg::TTableArea first;
  if (extend && v.SelectAreas.GetFirstArea(first)) {
    const std::int32_t a = horizontal_ ? first.firstCol : first.firstRow;
    const std::int32_t b = horizontal_ ? first.lastCol : first.lastRow;
    // The end away from the click stays fixed. With columns 3 to 6 marked, a click on 1 keeps 6
    // and marks 1 to 6, while a click on 9 keeps 3 and marks 3 to 9.
    anchor = index < a ? b : a;
    v.PaintViewSelectBorder(false);
    v.SelectAreas.SetFirstArea(areaOf(anchor, index));
    v.InvalidateView();
  } else if (add && v.SelectAreas.first != nullptr) {
    v.PaintViewSelectBorder(false);
    // The new area becomes the first one, so the drag below changes it and leaves the older areas
    // as they are.
    v.SelectAreas.MkFirstArea(areaOf(index, index));
    v.InvalidateView();
  } else {
    v.DeselectArea();
    if (horizontal_) v.SelectCol(index);
    else v.SelectLine(index);
  }
  {
    CInputHold hold(*this);
    // The drag scrolls the table along the header as a drag over the cells
    // does (back over locked titles, on past the last shown column or
    // row), never across it: the pointer is taken into the view on the
    // first scrolled row (column header) or column (row header).
    const std::int32_t acrossRow = v.LogPos.y, acrossCol = v.LogPos.x;
    TDrag drag = StartDrag(v, horizontal_ ? acrossRow : index, horizontal_ ? index : acrossCol);
    if (horizontal_) drag.inTitleRows = drag.backUp = 0;
    else drag.inTitleCols = drag.backLeft = 0;
    vcore::TEvent e;
    bool dragged = false;
    while (NextViewEvent(*this, e) && e.Kind != vcore::evMouseUp) {
      if (e.Kind != vcore::evMouseMove && e.Kind != vcore::evMouseAuto) continue;
      const std::int32_t pos = horizontal_ ? e.X() : e.Y;
      // Outside the header plain moves are passed over, and scrolling goes on with the evMouseAuto
      // events.
      if (e.Kind == vcore::evMouseMove && (pos < 0 || pos >= (horizontal_ ? Rect.w : Rect.h))) continue;
      // Done at the first accepted drag event, so a simple click does not enter the marking state.
      if (!dragged) {
        dragged = true;
        v.Options |= opMouseMarking;
        v.PaintViewSelectBorder(false);
      }
      // The table's drag code gets a copy with the other coordinate replaced. For a row header
      // that is X, which a mouse event carries in Code.
      vcore::TEvent inView = e;
      if (horizontal_) inView.Y = v.GetYPos(acrossRow);
      else inView.Code = std::uint32_t(v.GetXPos(acrossCol));
      std::int32_t row = 0, col = 0;
      if (!DragCell(v, inView, drag, row, col)) continue;
      const std::int32_t next = horizontal_ ? col : row;
      if (next == index) continue;
      index = next;
      v.SelectAreas.SetFirstArea(areaOf(anchor, index));
      v.InvalidateView();
      if (v.PEditLine != nullptr) {
        // Both ends count: from 3 to 6 makes 4.
        const std::int32_t n = std::abs(index - anchor) + 1;
        if (horizontal_) v.PEditLine->ShowAreaSize(n, lastOther + 1);
        else v.PEditLine->ShowAreaSize(lastOther + 1, n);
      }
    }
  }
  v.Options &= ~opMouseMarking;
  // Read back from the list, because a plain click made its area in SelectCol or SelectLine.
  // SelFrom and SelTo become the single cells at its two corners.
  if (v.SelectAreas.GetFirstArea(first)) {
    v.AreaListOn = 1;
    sw_dlg::MakeTArea(v.SelFrom, first.firstRow, first.firstCol, first.firstRow, first.firstCol);
    sw_dlg::MakeTArea(v.SelTo, first.lastRow, first.lastCol, first.lastRow, first.lastCol);
    v.SelShift = first;
  }
  // One of the two flags is set and the other cleared; Resize reads them to decide whether the
  // marked block takes the new size.
  v.State = (v.State & ~(stMarkCols | stMarkRows)) | (horizontal_ ? stMarkCols : stMarkRows);
  v.PaintViewSelectBorder(true);
  InvalidateView();
  // An area is marked now, so Cut, Copy, Sort and Series may have to be enabled.
  v.SetToolBar();
  // The label shows the marked block's size from here on.
  if (v.PToolBox != nullptr && v.PEditLine != nullptr) v.PEditLine->UpdateAddressLabel();
  vgr::SetStockMouse(0);
}

// Turns mouse events into a pointer shape, a resize or a marking. The base class comes first, and
// an event it has used up arrives back with Kind 0.
void CHeadView::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0 || table_ == nullptr) return;
  // The framework's commands reach the table in any case, also when it is
  // not editable.
  if ((event->Kind & evCommands) && IsPassedFrameworkCommand(event->Code)) {
    table_->ReceiveEvent(event);
    return;
  }
  // A table that cannot be edited lets nobody mark or resize from its headers either.
  if (!table_->Editable) return;
  view::CNodeView::ReceiveEvent(event);
  if (event->Kind == 0) return;
  const std::int32_t pos = horizontal_ ? event->X() : event->Y;
  std::int32_t edge = 0;
  // Near a border the pointer shows that a press would resize; the press below makes the same
  // test.
  if (event->Kind == vcore::evMouseMove) {
    if (HitBorder(pos, edge) >= 0) vgr::SetStockMouse(horizontal_ ? kColBorderMouse : kRowBorderMouse);
    return;
  }
  if (event->Kind != vcore::evMouseDown || event->Button() != vcore::mbLeft) return;
  StopEvent(event);
  // The copy still carries the position and the shift keys, which is all MarkWhole reads; the drag
  // loops fetch their further events themselves.
  vcore::TEvent press = *event;
  if (const std::int32_t index = HitBorder(pos, edge); index >= 0) Resize(index, edge);
  else MarkWhole(&press);
}

// --- The friend views around the cells ---------------------------------------------------------------

view::CView* CTableView::InitFriendView(vcore::TRect& rect) {
  // An embedded table (in a document or an instrument) shows only its cells.
  if (Options & opEmbedded) return nullptr;
  // The first call of a round has the container's whole area.
  if (madeViews_.empty()) {
    // Each call makes at most one view, cuts its space from rect and returns it; nullptr means
    // none is left to make. The full size must be noted now, as rect shrinks from call to call.
    friendsForW_ = rect.w;
    friendsForH_ = rect.h;
    // The row numbers show whole in the font the header paints them in.
    RowHeadWidth = std::max(RowHeadWidth, RowNumbersWidth(Rows));
  }
  // The layer bar takes its space before the headers, which are laid out in what remains.
  if (view::CView* bar = InitFriendLayerBar(rect)) return bar;
  const bool cols = (PaintStatus & psColHead) != 0, rows = (PaintStatus & psRowHead) != 0;
  const std::int32_t bar = vcore::ScrollBarSize;
  if (PColHead == nullptr && cols) {
    vcore::TRect r = rect;
    // Beside a row header the column header starts further right, and it ends before the scroll
    // bar. In an area of 800 by 600 with a row header 40 wide, a column header 20 high and a bar
    // of 16, it lies at 40, 0 and is 744 wide.
    if (rows) {
      r.x += RowHeadWidth;
      r.w -= RowHeadWidth;
    }
    r.h = ColHeadHeight;
    r.w -= bar;
    auto* head = new CHeadView;
    head->Init(r, this, true);
    // The filled slot makes the next call pass on to the following view.
    PColHead = head;
    madeViews_.push_back(head);
    rect.y += ColHeadHeight;
    rect.h -= ColHeadHeight;
    return head;
  }
  if (PRowHead == nullptr && rows) {
    // Uses the rect already moved down by the column header, which is why that one is made first.
    // In the same example it lies at 0, 20 and is 564 high.
    vcore::TRect r{rect.x, rect.y, RowHeadWidth, rect.h - bar};
    auto* head = new CHeadView;
    head->Init(r, this, false);
    PRowHead = head;
    madeViews_.push_back(head);
    rect.x += RowHeadWidth;
    rect.w -= RowHeadWidth;
    return head;
  }
  // Makes a corner piece and fills its slot, so it is made once. The slot is passed by reference
  // because each corner has a member of its own.
  auto corner = [this](view::CView*& slot, const vcore::TRect& r, view::CNodeView* notify, std::uint32_t kind) {
    auto* c = new sw_dlg::CCornerView;
    c->Init(r, notify);
    c->Kind = kind;
    slot = c;
    madeViews_.push_back(c);
    return c;
  };
  // Needs both headers, as its place and size come from their rectangles. It is the one corner
  // that notifies the table; the other two pass nullptr.
  if (PCornerView == nullptr && PColHead != nullptr && PRowHead != nullptr)
    return corner(PCornerView, {PRowHead->Rect.x, PColHead->Rect.y, PRowHead->Rect.w, PColHead->Rect.h}, this,
                  sw_dlg::ckHeaders);
  // Fills the gap the column header left beside the scroll bar: at 784, 0 and 16 by 20 in the
  // example.
  if (PHScrollCorner == nullptr && PColHead != nullptr) {
    const vcore::TRect& h = PColHead->Rect;
    return corner(PHScrollCorner, {h.x + h.w, h.y, bar, h.h}, nullptr, sw_dlg::ckRightOfColumns);
  }
  // Does the same below the row header: at 0, 584 and 40 by 16.
  if (PVScrollCorner == nullptr && PRowHead != nullptr) {
    const vcore::TRect& h = PRowHead->Rect;
    return corner(PVScrollCorner, {h.x, h.y + h.h, h.w, bar}, nullptr, sw_dlg::ckBelowRows);
  }
  return nullptr;
}

}  // namespace dv_grid
