// The icon palette: its items filled through the callbacks, the flow of
// cells in rows and their scrolling, painting, selection, hovering and the
// drag of an item (views/vdlg_palette.h).
#include "views/vdlg_palette.h"

#include <algorithm>
#include <cstdlib>

#include "views/vscreen.h"

namespace vdlg {

namespace {
// The pane lies inside the palette's frame.
constexpr std::int32_t kFrame = 2;
// Between an icon and its label.
constexpr std::int32_t kLabelGap = 2;
constexpr std::int32_t kHalf = 2;
// The wheel's delta of one notch; a notch scrolls a row.
constexpr std::int32_t kWheelNotch = 120;
}  // namespace

// --- The pane ------------------------------------------------------------------------------

void CPalettePane::Init(const vcore::TRect& rect, CPalette* palette) {
  // The pointer is a back link to the palette that creates this pane. The methods that use it
  // check for null, so a pane without a palette still has a cell size and paints its bare
  // background.
  CControl::Init(rect);
  Palette = palette;
}

vgr::TGContext* CPalettePane::GetPGContext(std::uint32_t kind) {
  return Palette != nullptr ? Palette->GetPGContext(kind) : CControl::GetPGContext(kind);
}

// The maximum is taken over the hidden items too, so filtering the palette does not change the
// cell size. An item without an icon counts as 0 by 0. CellWidth and CellDepth depend on the
// result, so this has to run before the layout is computed.
void CPalettePane::CountMaxIconWidth() {
  MaxIconWidth = MaxIconDepth = 0;
  if (Palette == nullptr) return;
  for (const TPaletteItem& item : Palette->Items) {
    std::int32_t w = 0, h = 0;
    if (item.Icon != nullptr) vgr::GetIconSize(item.Icon, w, h);
    MaxIconWidth = std::max(MaxIconWidth, w);
    MaxIconDepth = std::max(MaxIconDepth, h);
  }
}

// At least 1, because Columns and Arrange divide by it. Labels do not widen a cell; PaintView cuts
// them to it.
std::int32_t CPalettePane::CellWidth() const {
  std::int32_t w = 0, d = 0;
  if (Palette != nullptr) Palette->GetSpares(w, d);
  return std::max(1, MaxIconWidth + w);
}

// With icons up to 32 high, a spare depth of 4 and a font 13 high, a cell with text is 32 + 4 + 2
// + 13 = 51 deep, and 36 without text.
std::int32_t CPalettePane::CellDepth() const {
  std::int32_t w = 0, d = 0;
  if (Palette != nullptr) Palette->GetSpares(w, d);
  std::int32_t depth = MaxIconDepth + d;
  if (Palette != nullptr && Palette->ShowText()) {
    vgr::TGContext* gc = const_cast<CPalettePane*>(this)->GetPGContext(vcont::gckList);
    depth += kLabelGap + vgr::GetTextD(gc->Font != nullptr ? gc->Font : vgr::DefaultFont());
  }
  return std::max(1, depth);
}

// A pane 100 wide with cells of 36 has 2 columns. A pane narrower than one cell still has 1, which
// GetItemRect needs as a divisor.
std::int32_t CPalettePane::Columns() const { return std::max(1, Rect.w / CellWidth()); }

void CPalettePane::PaintView() {
  vgr::TGContext* look = UseContext(vcont::gckList);
  vgr::Rectangle(0, 0, Rect.w, Rect.h);
  if (Palette == nullptr) return;
  const vgr::HFONT font = look->Font != nullptr ? look->Font : vgr::DefaultFont();
  for (std::size_t i = 0; i < Palette->Items.size(); ++i) {
    vcore::TRect cell;
    if (!Palette->GetItemRect(std::int32_t(i), cell)) continue;
    // GetItemRect answers in the palette's coordinates, while painting is relative to the pane's
    // own corner.
    cell.x -= Rect.x;
    cell.y -= Rect.y;
    const TPaletteItem& item = Palette->Items[i];
    const bool selected = std::int32_t(i) == Palette->GetSelected();
    // Each item gets its own copy of the context, so the highlight colours and the justification
    // do not leak into the shared one or the next item.
    vgr::TGContext text = *look;
    if (selected) {
      text.PaperColor = vcore::WindowsColor[vcore::wcHighlight];
      text.TextColor = vcore::WindowsColor[vcore::wcHighlightText];
      vgr::SetGContext(&text);
      vgr::Rectangle(cell.x, cell.y, cell.w, cell.h);
    }
    std::int32_t iw = 0, ih = 0;
    if (item.Icon != nullptr) {
      vgr::GetIconSize(item.Icon, iw, ih);
      std::int32_t sw = 0, sd = 0;
      Palette->GetSpares(sw, sd);
      // Half the spare depth goes above the icon, which is then centred in the height of the
      // tallest icon. With a spare of 4, a tallest icon of 32 and this one 16 high, it starts 2 +
      // 8 = 10 below the cell's top.
      vgr::PutIcon(cell.x + (cell.w - iw) / kHalf, cell.y + sd / kHalf + (MaxIconDepth - ih) / kHalf, item.Icon);
    }
    if (Palette->ShowText() && !item.Text.empty()) {
      // The label, cut to the cell, centred under the icons' row.
      const std::uint32_t fits = vgr::GetPosTextW2(font, std::uint32_t(item.Text.size()), item.Text.data(), cell.w);
      // GetPosTextW2 counts a character once its middle is passed, so the result can be one too
      // many. With advances of 6 and a cell of 28 it gives 5 characters, 30 wide, and the loop
      // goes back to 4.
      std::uint32_t count = fits;
      while (count > 0 && vgr::GetTextW2(font, count, item.Text.data()) > cell.w) --count;
      text.TextJustify = vgr::tjCenter | vgr::tjTop;
      vgr::SetGContext(&text);
      std::int32_t sw = 0, sd = 0;
      Palette->GetSpares(sw, sd);
      const std::int32_t y = cell.y + sd / kHalf + MaxIconDepth + kLabelGap;
      // The length argument is the index of the last character, hence count - 1; a count of 0
      // would wrap around.
      if (count > 0) vgr::OutTextXYWD(cell.x, y, cell.w, cell.y + cell.h - y, count - 1, item.Text.c_str());
    }
    // The shared context is put back before the local copy it may have replaced goes out of scope.
    vgr::SetGContext(look);
  }
}

// A press on a draggable item sets pressed_ and captures the mouse, moves past the start distance
// set dragging_, and the release ends both. While pressed_ is -1, moves count as hovering.
void CPalettePane::ReceiveEvent(vcore::TEvent* event) {
  if (event == nullptr || event->Kind == 0 || Palette == nullptr) return;
  // Events arrive relative to the pane; ItemAtPoint, GetItemRect and DragItem work in the
  // palette's coordinates.
  const std::int32_t px = event->X() + Rect.x, py = event->Y + Rect.y;
  if ((event->Kind & (vcore::evMouseDown | vcore::evMouseUp | vcore::evKeyboard)) != 0) Palette->InputArrived(*event);
  if (event->Kind == vcore::evMouseDown) {
    if ((Options & view::ofSelectable) != 0) Select();
    StopEvent(event);
    const std::int32_t at = Palette->ItemAtPoint(px, py);
    // The selection changes before the context menu is reported, so its receiver finds the clicked
    // item selected. A press beside the items clears the selection, as at is then -1.
    Palette->SetSelected(at, true);
    if ((event->Button() & vcore::mbRight) != 0) {
      if (at >= 0) Palette->Report(pnContextMenu);
      return;
    }
    if (at >= 0 && (Palette->Items[std::size_t(at)].Flags & pfDraggable) != 0 &&
        (event->Button() & vcore::mbLeft) != 0) {
      pressed_ = at;
      dragging_ = false;
      pressX_ = px;
      pressY_ = py;
      BeginCaptureMouse();
    }
    return;
  }
  if (event->Kind == vcore::evMouseMove) {
    StopEvent(event);
    if (pressed_ < 0) {
      Palette->Hovered(Palette->ItemAtPoint(px, py));
      return;
    }
    if ((event->Button() & vcore::mbLeft) == 0) {
      // The button was released elsewhere: no drag.
      EndCaptureMouse();
      pressed_ = -1;
      dragging_ = false;
      return;
    }
    // The larger of the two distances counts: 3 across and 5 down is 5. Once the drag has begun,
    // coming back near the starting point does not suspend it.
    if (!dragging_ && std::max(std::abs(px - pressX_), std::abs(py - pressY_)) < kPaletteDragStart) return;
    dragging_ = true;
    Palette->DragModifiers = event->Modifiers();
    Palette->DragItem(pressed_, px, py, false);
    return;
  }
  if (event->Kind == vcore::evMouseWheel) {
    StopEvent(event);
    // Info is read as a signed delta. 240 moves two rows back, and -120 makes the decrement
    // negative, which moves one row forward.
    if (Palette->Bar != nullptr && Palette->Bar->IsVisible())
      Palette->Bar->DecPosition(static_cast<std::int32_t>(event->Info) / kWheelNotch * CellDepth());
    return;
  }
  if (event->Kind == vcore::evMouseUp) {
    StopEvent(event);
    if (pressed_ < 0) return;
    EndCaptureMouse();
    const std::int32_t item = pressed_;
    const bool dropped = dragging_;
    // The state is cleared before DragItem is called, so a mouse event handled during the drop
    // finds no press pending. A release without a drag does nothing more, since the press has
    // already selected the item.
    pressed_ = -1;
    dragging_ = false;
    Palette->DragModifiers = event->Modifiers();
    if (dropped) Palette->DragItem(item, px, py, true);
    return;
  }
  CControl::ReceiveEvent(event);
}

// --- The palette ---------------------------------------------------------------------------

void CPalette::Init(const vcore::TRect& rect) {
  CView::Init(rect);
  Pane = new CPalettePane;
  Pane->Init(vcore::TRect{}, this);
  RegisterFirst(Pane);
  Bar = new view::CScrollBar;
  Bar->Init(vcore::TRect{}, false);
  // The bar's ncScrolled command comes back to the palette, whose ReceiveEvent copies the position
  // to top_.
  Bar->SetReceiver(this);
  Register(Bar);
  Bar->Hide();
  // The layout is computed here, once both children exist.
  NewRect(rect);
}

void CPalette::Done() {
  Items.clear();
  selected_ = hover_ = lastHover_ = -1;
  top_ = 0;
  CNodeView::Done();
  Pane = nullptr;
  Bar = nullptr;
}

void CPalette::NewRect(const vcore::TRect& rect) {
  CNodeView::NewRect(rect);
  Arrange();
}

// The need for a bar is judged at the full width. Ten cells of 40 by 40 in a width of 200 make 2
// rows, 80 deep; if only 60 fit, a bar of 16 leaves 184, so 4 columns and 3 rows, and the range
// ends at 119.
void CPalette::Arrange() {
  if (Pane == nullptr) return;
  const std::int32_t w = std::max(0, Rect.w - 2 * kFrame), h = std::max(0, Rect.h - 2 * kFrame);
  std::int32_t shown = 0;
  for (const TPaletteItem& item : Items)
    if (item.Visible) ++shown;
  const std::int32_t cellW = Pane->CellWidth(), cellD = Pane->CellDepth();
  const auto depthFor = [&](std::int32_t width) {
    const std::int32_t columns = std::max(1, width / cellW);
    // Rounded up, so that a partly filled last row has its full depth.
    return (shown + columns - 1) / columns * cellD;
  };
  const bool scrolls = Bar != nullptr && depthFor(w) > h && w > vcore::ScrollBarSize;
  const std::int32_t paneW = scrolls ? w - vcore::ScrollBarSize : w;
  Pane->NewRect(vcore::TRect{kFrame, kFrame, paneW, h});
  if (!scrolls) {
    // Without this reset the cells would stay shifted up after the content has shrunk to fit.
    top_ = 0;
    if (Bar != nullptr && Bar->IsVisible()) Bar->Hide();
    return;
  }
  Bar->NewRect(vcore::TRect{kFrame + paneW, kFrame, vcore::ScrollBarSize, h});
  Bar->SetParams(top_, 0, depthFor(paneW) - 1, std::max(1, h), cellD);
  // Read back, because the bar's position after the new range is set is the one the cells must
  // follow.
  top_ = Bar->Position();
  if (!Bar->IsVisible()) Bar->Show();
}

void CPalette::ReceiveEvent(vcore::TEvent* event) {
  // A relayout command that carries this palette as its data is not acted on here; it goes on to
  // the base class.
  if (event != nullptr && (event->Kind & vcore::evAnyCommand) != 0 && event->Code == pcRelayout &&
      event->Data != this) {
    Relayout();
    StopEvent(event);
    return;
  }
  if (event != nullptr && event->Kind == vcore::evCommand && event->Code == view::ncScrolled && Bar != nullptr &&
      event->Data == Bar) {
    StopEvent(event);
    top_ = Bar->Position();
    if (Pane != nullptr) Pane->InvalidateView();
    return;
  }
  CNodeView::ReceiveEvent(event);
}

std::int32_t CPalette::GetItemCount() { return 0; }
bool CPalette::GetItem(std::int32_t, TPaletteItem&) { return false; }
bool CPalette::IsItemVisible(const TPaletteItem&) { return true; }
void CPalette::DragItem(std::int32_t, std::int32_t, std::int32_t, bool) {}
void CPalette::InputArrived(const vcore::TEvent&) {}

// An item that GetItem refuses is left out, so a position in Items can differ from the callback's
// index: with index 1 of 3 refused, index 2 lands at position 1. The call at the end must pass
// false, as true would lead back here without end.
void CPalette::InitializeUsingCallBack() {
  Items.clear();
  selected_ = hover_ = lastHover_ = -1;
  const std::int32_t count = GetItemCount();
  for (std::int32_t i = 0; i < count; ++i) {
    TPaletteItem item;
    if (GetItem(i, item)) Items.push_back(std::move(item));
  }
  SetVisibility(false);
}

void CPalette::SetVisibility(bool refill) {
  if (refill) {
    InitializeUsingCallBack();
    return;
  }
  for (TPaletteItem& item : Items) item.Visible = IsItemVisible(item);
  // A selected item that becomes hidden loses the selection without a notification.
  if (selected_ >= 0 && (std::size_t(selected_) >= Items.size() || !Items[std::size_t(selected_)].Visible))
    selected_ = -1;
  Relayout();
}

void CPalette::Relayout() {
  if (Pane == nullptr) return;
  // The icons are measured first, because Arrange takes its cell sizes from the result.
  Pane->CountMaxIconWidth();
  Arrange();
  InvalidateView();
}

void CPalette::GetSpares(std::int32_t& width, std::int32_t& depth) const {
  width = spareWidth_;
  depth = spareDepth_;
}

void CPalette::SetSpares(std::int32_t width, std::int32_t depth) {
  spareWidth_ = std::max(0, width);
  spareDepth_ = std::max(0, depth);
  Relayout();
}

void CPalette::SetShowText(bool show) {
  if (show == showText_) return;
  showText_ = show;
  Relayout();
}

// A position out of range or of a hidden item means no selection. The new value is stored before
// the report, so a receiver that asks for the selection gets the new one.
void CPalette::SetSelected(std::int32_t position, bool notify) {
  if (position < 0 || std::size_t(position) >= Items.size() || !Items[std::size_t(position)].Visible) position = -1;
  const bool changed = position != selected_;
  selected_ = position;
  if (changed) InvalidateView();
  if (changed && notify) Report(pnSelectionChanged);
}

std::int32_t CPalette::ItemAtPoint(std::int32_t x, std::int32_t y) const {
  // A cell scrolled out of the pane is not under any point.
  if (Pane == nullptr || !vcore::Contains(Pane->Rect, x, y)) return -1;
  for (std::size_t i = 0; i < Items.size(); ++i) {
    vcore::TRect r;
    if (GetItemRect(std::int32_t(i), r) && vcore::Contains(r, x, y)) return std::int32_t(i);
  }
  return -1;
}

// Hidden items take no cell. With item 1 hidden and 2 columns, position 4 has 3 shown items before
// it and so stands in row 1, column 1. The result is in the palette's coordinates with the
// scrolling taken off, and empty on failure.
bool CPalette::GetItemRect(std::int32_t position, vcore::TRect& rect) const {
  rect = {};
  if (Pane == nullptr || position < 0 || std::size_t(position) >= Items.size() ||
      !Items[std::size_t(position)].Visible)
    return false;
  std::int32_t shown = 0;
  for (std::int32_t i = 0; i < position; ++i)
    if (Items[std::size_t(i)].Visible) ++shown;
  const std::int32_t columns = Pane->Columns(), w = Pane->CellWidth(), d = Pane->CellDepth();
  rect = vcore::TRect{Pane->Rect.x + (shown % columns) * w, Pane->Rect.y + (shown / columns) * d - top_, w, d};
  return true;
}

// One report is made per entry into an item; lastHover_ filters out further moves over it, and
// leaving the items resets it. hover_ is set just for the duration of the report.
void CPalette::Hovered(std::int32_t position) {
  if (position == lastHover_) return;
  lastHover_ = position;
  if (position < 0) return;
  hover_ = position;
  Report(pnMouseRest);
  hover_ = -1;
}

void CPalette::Report(std::uint32_t code) { vcont::SendNotification(vcont::ReportTarget(this, Receiver), this, code); }

}  // namespace vdlg
