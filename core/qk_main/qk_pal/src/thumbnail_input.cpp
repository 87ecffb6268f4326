// The thumbnail view's input: the selection and its keys, presses with
// the double click and the context menu, and dragging an element to a
// drop target through drag events at the root view.
//
// The framework hands a view that holds the mouse every mouse event, so
// the drag detection and the drag itself run as states of the view's
// event handling: a left press on an element holds the mouse, a move of
// more than kDragThreshold pixels starts the drag (ControlDragDrop), each
// further move sends leave and query, and the release of the left button
// drops and lets the mouse go.
#include <cstdlib>
#include <cstring>

#include "qk_pal/thumbnail_container.h"
#include "qk_pal/thumbnail_view.h"
#include "views/vmenu.h"

namespace qk_pal {

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: an element
// ending at y 0 is not redrawn in a view starting there.
bool Overlaps(const TRect& a, const TRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

}  // namespace

INT CThumbnailView::GetSelIndex() { return selected_; }

// The owner handles the command inside this call, so a scroll it makes has already taken effect
// when the call returns. Without an owner nothing is sent.
void CThumbnailView::SendToOwner(std::uint32_t code, std::int32_t y) {
  if (!Owner) return;
  vcore::TEvent ev;
  ev.Kind = vcore::evCommand;
  ev.Code = code;
  ev.Y = y;
  ev.Data = this;
  ev.Target = Owner;
  Owner->ReceiveEvent(&ev);
}

// Before the view is shown only the index is stored. Once shown, both elements are redrawn and the
// owner is asked to scroll, but cmSelectionChanged is left to the caller, as KeyPressed does.
void CThumbnailView::SetSelIndex(INT index) {
  if (elemCount_ == 0 || index < 0 || DWORD(index) >= elemCount_) return;
  if (!Shown()) {
    selected_ = index;
    return;
  }
  if (index == selected_) return;
  // CaptionHeight gives the wrapped height only to the selected element, so the old one must be
  // invalidated while selected_ still names it; later its lower caption lines would stay on
  // screen.
  InvalidateElem2(selected_);
  selected_ = index;
  TRect r;
  if (!GetRectOfElem2(index, r)) return;
  if (Overlaps(r, TRect{0, 0, Rect.w, Rect.h})) InvalidateRect(r);
  if (r.y < 0) {
    SendToOwner(cmScrollTo, verticalOffs_ + r.y);
  } else if (r.y + r.h > Rect.h) {
    // The new offset brings the bottom edge level with the view's: at offset 0, an element with y
    // 240 and height 72 in a view 300 high asks for 12.
    SendToOwner(cmScrollTo, verticalOffs_ + r.y + r.h - Rect.h);
    // The rectangle is taken again because the owner may have changed verticalOffs_ while handling
    // the scroll.
    if (GetRectOfElem2(index, r)) InvalidateRect(r);
  }
}

void CThumbnailView::DeleteElem(INT index) {
  if (index < 0 || DWORD(index) >= elemCount_ || std::size_t(index) >= records_.size()) return;
  TElemRecord& record = records_[std::size_t(index)];
  SetCellFree(record.Cell);
  record.Cell = kNoCell;
  record.Rerender = 0;
  elemCount_ = GetElemCount();
  // The records keep their places; one past the new count is never read.
  if (records_.size() < elemCount_) records_.resize(elemCount_);
  // A selection past the new count moves to the last element: with 4 selected and 4 elements left,
  // it becomes 3.
  if (elemCount_ == 0) selected_ = kNoSelection;
  else if (selected_ != kNoSelection && DWORD(selected_) >= elemCount_) SetSelIndex(INT(elemCount_) - 1);
  InvalidateView();
}

void CThumbnailView::GetThumbnailSize(INT& width, INT& height) {
  width = thumbWidth_;
  height = thumbHeight_;
}

// With 64 x 64 thumbnails and no captions the pitch is 64 + 8 + 6 = 78 both ways; captions add
// their room to the height only.
void CThumbnailView::GetThumbnailOuterSize(INT& width, INT& height) {
  const INT b = Border();
  width = thumbWidth_ + b + kSpacing;
  height = thumbHeight_ + b + CaptionRoom() + kSpacing;
}

// --- Events ---------------------------------------------------------------------------------

void CThumbnailView::ReceiveEvent(vcore::TEvent* event) {
  if (!event || event->Kind == 0) return;
  // This test comes first so that, while a press or drag is under way, mouse events reach neither
  // MousePressed nor the base class.
  if (drag_ != TDrag::None && (event->Kind & (vcore::evMouse | kDragIdleKind))) {
    DragInput(event);
    return;
  }
  // The idle-time event that RegisterException asks for arrives as evException; each one advances
  // the preparation by one step.
  if (event->Kind == vcore::evException) {
    PrepareStep();
    return;
  }
  if (event->Kind == vcore::evCommand && event->Code == cmElementReady) {
    ElementReady(event);
    StopEvent(event);
    return;
  }
  if ((event->Kind & kKeyEventKinds) && elemCount_ > 0) {
    KeyPressed(event);
    return;
  }
  if (event->Kind == vcore::evMouseDown && (event->Button() & (vcore::mbLeft | vcore::mbRight)) && elemCount_ > 0) {
    MousePressed(event);
    return;
  }
  view::CView::ReceiveEvent(event);
}

void CThumbnailView::KeyPressed(vcore::TEvent* event) {
  const INT columns = Columns();
  const INT count = INT(elemCount_);
  INT now = selected_;
  switch (event->Code) {
    case kKeyRight:
      if (now + 1 < count) ++now;
      break;
    case kKeyLeft:
      if (now > 0) --now;
      break;
    case kKeyDown:
      // Down moves only if an element lies directly below: with 7 elements in 3 columns, element 4
      // stays, since 4 + 3 is not below 7.
      if (now + columns < count) now += columns;
      break;
    case kKeyUp:
      if (now >= columns) now -= columns;
      break;
    default:
      view::CView::ReceiveEvent(event);
      return;
  }
  // Observers hear only of a real change, but the key is consumed even at the edge of the grid.
  if (now != selected_) {
    SetSelIndex(now);
    MakeEvent(vcore::evCommand, cmSelectionChanged, 0, 0, this);
  }
  StopEvent(event);
}

void CThumbnailView::MousePressed(vcore::TEvent* event) {
  view::CView::ReceiveEvent(event);
  const INT x = event->X(), y = event->Y;
  const bool doubleClick = event->DoubleClick();
  const std::uint8_t buttons = event->Button();
  const INT index = GetElemAtPos(x, y);
  if (index != kNoSelection) {
    const bool changed = index != selected_;
    // The selection is set directly, not through SetSelIndex, so a press on a partly hidden
    // element does not scroll it. The old element is again invalidated before selected_ changes.
    if (changed) {
      InvalidateElem2(selected_);
      selected_ = index;
      InvalidateElem2(index);
    }
    // A double click reports only the opening, even when it also changed the selection.
    if (doubleClick) {
      MakeEvent(vcore::evCommand, cmElementOpened, 0, 0, this);
    } else if (changed) {
      vcore::TEvent note;
      note.Kind = vcore::evCommand;
      note.Code = cmSelectionChanged;
      note.Data = this;
      LaunchEvent(&note);
    }
    // This is an exact match: a press reporting left and right together runs no menu and falls
    // through to the drag detection.
    if (buttons == vcore::mbRight) {
      if (!IsSelected()) Select();
      if (view::CPopUpMenu* menu = GetElemPopUpMenu(selected_)) {
        menu->InitItems();
        INT ax = x, ay = y;
        ConvertToAbs(ax, ay);
        menu->MoveView(ax, ay);
        // DoMenu returns the chosen command, which the view sends on under its own name; 0 sends
        // nothing.
        const std::uint32_t chosen = menu->DoMenu(ax, ay);
        if (chosen != 0) MakeEvent(vcore::evCommand, chosen, 0, 0, this);
        menu->Hide();
        menu->Done();
        delete menu;
      }
      StopEvent(event);
      return;
    }
  }
  if (index != kNoSelection && DragEnabled && !doubleClick && (buttons & vcore::mbLeft)) {
    drag_ = TDrag::Detecting;
    dragIndex_ = index;
    pressX_ = x;
    pressY_ = y;
    BeginCaptureMouse();
  }
  StopEvent(event);
}

// --- Dragging -------------------------------------------------------------------------------

TPaletteDragData* PaletteDragDataOf(const vcore::TEvent* event) {
  if (event == nullptr || event->Kind != kDragEventKind || event->Info != kDragEventInfo || event->Data == nullptr)
    return nullptr;
  // Every record sent with these events begins with a 32-bit tag.
  DWORD tag = 0;
  // Only the first four bytes are copied out, so a foreign record is not read as a
  // TPaletteDragData before its tag has matched.
  std::memcpy(&tag, event->Data, sizeof tag);
  return tag == kPaletteDragTag ? static_cast<TPaletteDragData*>(event->Data) : nullptr;
}

// The record is reset first, so no PaletteNode from an earlier drop shows up in the queries of
// this drag. No event is sent here; the first query follows with the next change of position.
void CThumbnailView::ControlDragDrop(INT index, INT x, INT y) {
  dragData_ = TPaletteDragData{};
  dragData_.SourceKind = kPaletteDragSource;
  dragData_.ClassHandle = GetElemClassHandle(index);
  GetElemRequestedWD(index, dragData_.RequestedWidth, dragData_.RequestedDepth);
  lastX_ = x;
  lastY_ = y;
  ConvertToAbs(lastX_, lastY_);
  dragIndex_ = index;
  drag_ = TDrag::Dragging;
  vgr::SetStockMouse(kCursorNoDrop);
}

void CThumbnailView::SendDragEvent(DWORD phase, INT x, INT y, bool& accepted) {
  dragData_.Phase = phase;
  dragData_.X = x;
  dragData_.Y = y;
  vcore::TEvent ev;
  ev.Kind = kDragEventKind;
  ev.Code = std::uint32_t(x);
  ev.Y = y;
  ev.Info = kDragEventInfo;
  ev.Data = &dragData_;
  RootEvent(&ev);
  // RootEvent has delivered the event by now, so a cleared kind means that some target took it.
  accepted = ev.Kind == 0;
}

// The state is cleared before the capture ends, so a mouse event arriving during EndCaptureMouse
// would no longer enter DragInput.
void CThumbnailView::EndDrag() {
  drag_ = TDrag::None;
  dragIndex_ = kNoSelection;
  EndCaptureMouse();
}

void CThumbnailView::DragInput(vcore::TEvent* event) {
  const bool release = event->Kind == vcore::evMouseUp && (event->Button() & vcore::mbLeft);
  if (drag_ == TDrag::Detecting) {
    // The distance must exceed the threshold on one axis: after a press at x 10, a move to 13 is
    // still a click and 14 starts the drag.
    if (event->Kind == vcore::evMouseMove &&
        (std::abs(event->X() - pressX_) > kDragThreshold || std::abs(event->Y - pressY_) > kDragThreshold)) {
      ControlDragDrop(dragIndex_, event->X(), event->Y);
    } else if (release) {
      EndDrag();
    }
    StopEvent(event);
    return;
  }
  // The drag: positions in absolute coordinates.
  INT ax = event->X(), ay = event->Y;
  ConvertToAbs(ax, ay);
  std::uint32_t kind = event->Kind;
  // An idle event takes the last position, so the comparison below finds no movement and no drag
  // events are sent.
  if (kind == kDragIdleKind) {
    kind = vcore::evMouseMove;
    ax = lastX_;
    ay = lastY_;
  }
  if ((kind == vcore::evMouseAuto || kind == vcore::evMouseMove) && (ax != lastX_ || ay != lastY_)) {
    dragData_.MouseEventClass = kind;
    bool accepted = false;
    // The target at the old position is told to leave before the new one is queried. The query
    // then overwrites accepted, so only its answer chooses the cursor.
    SendDragEvent(dpLeave, lastX_, lastY_, accepted);
    SendDragEvent(dpQuery, ax, ay, accepted);
    vgr::SetStockMouse(accepted ? kCursorDropAllowed : kCursorNoDrop);
    lastX_ = ax;
    lastY_ = ay;
  } else if (release) {
    vgr::SetStockMouse(kCursorBusy);
    dragData_.MouseEventClass = kind;
    dragData_.PaletteNode = Container;
    bool accepted = false;
    // The drop is handled inside this call, while drag_ is still Dragging and dragData_ still
    // valid; EndDrag must therefore come after it. When drops onto panels are refused, the drag
    // ends all the same.
    if (DropsOntoPanels()) SendDragEvent(dpDrop, ax, ay, accepted);
    vgr::SetStockMouse(kCursorNormal);
    EndDrag();
  }
  StopEvent(event);
}

}  // namespace qk_pal
